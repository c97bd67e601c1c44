#pragma once
// One SMS conversation: its messages as bubbles (a model and view: a conversation can hold thousands),
// the reply field, and the information panel (the frame's end drawer) where the status and the owner
// are changed. The screen reads only the record the list handed over and the employees; it marks the
// conversation read once per opening. A stored reply refreshes the list and closes the screen; a
// refused or unreached one says why and keeps its text: in the reply field, or, when the conversation
// was left meanwhile, kept for when it is opened again (forms::keepUnsent). Each write's outcome is told
// on the screen the user is on, within the session that made it.

#include "core/json.h"
#include "ui/navigator.h"

#include <boost/json/array.hpp>

#include <QAbstractListModel>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QListView;
class QPlainTextEdit;
class QToolButton;
class QVariantAnimation;

namespace ui {
class ScreenFrame;
class SelectableBubbleText;
} // namespace ui

namespace faxsms {

// The messages of a conversation ("chatmsgs"), in the order given, for the bubble view. A long
// conversation opens on its newest `shown` messages; older ones come in front as the reader scrolls up
// (revealOlder), so opening lays out a page of bubbles however long the conversation is. A message is
// decoded when first shown (only the shown ones take room); the array must outlive the model (the screen
// keeps the record).
class SmsMessageModel final : public QAbstractListModel {
    Q_OBJECT
public:
    // MessageRole: the message's place in the whole conversation (0 the oldest), whatever is shown.
    enum Role { TextRole = Qt::DisplayRole, OwnSideRole = Qt::UserRole + 1, StateRole, DateRole, MessageRole };
    static constexpr int page = 300;
    // What the conversation screen opens on: a few screenfuls of the shortest bubbles.
    static constexpr int firstPage = 100;
    explicit SmsMessageModel(const boost::json::array& messages, QObject* parent = nullptr, int shown = page);
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    int messageCount() const { return int(messages_.size()); }
    // The older messages not shown yet.
    int olderCount() const { return first_; }
    // Puts up to `count` more of the older messages in front; how many came.
    int revealOlder(int count = page);

private:
    struct Message {
        QString text;
        bool ownSide;
        QString state;
        QString date; // "created_at" as it came
    };
    const Message& message(int at) const;

    std::vector<const boost::json::object*> messages_;
    mutable std::vector<std::optional<Message>> decoded_; // of the shown messages, from first_
    int first_ = 0;                                       // the first message shown
};

} // namespace faxsms

namespace forms {
class InputLock;
}

class SmschatDetailsScreen final : public QWidget, public ui::BackRequestHandler {
    Q_OBJECT
public:
    // The status choices: {"0" "New"}, {"10" "Active"}, {"20" "Finished"}.
    static const QList<std::pair<QString, QString>> statusChoices;

    SmschatDetailsScreen(RecordMap chatgroup, std::function<void()> refresh, QWidget* parent = nullptr);
    ~SmschatDetailsScreen() override;

    QCoro::Task<> markAsRead();
    QCoro::Task<> fetchEmployees();
    QCoro::Task<> sendMessage();
    // Saves an owner or a status chosen in the panel.
    QCoro::Task<> edit(std::optional<QString> selectedAssignTo, std::optional<QString> status);

    Answer backRequested() override;

    // The "Date" card's text: the date part of "last_message"."created_at" (empty when it is not a
    // date-time), "No Date" without a "last_message".
    static QString dateOf(const RecordMap& chatgroup);

    const RecordMap& record() const { return record_; }
    const boost::json::array& employees() const { return employees_; }
    bool employeesLoading() const { return employeesLoading_; }
    const std::optional<QString>& ownerId() const { return ownerId_; }
    const QString& status() const { return status_; }
    int inputLines() const { return inputLines_; }
    bool sending() const { return sending_; }

    QLabel* titleLabel() const { return title_; }
    QToolButton* closeButton() const { return close_; }
    QToolButton* moreButton() const { return more_; }
    QListView* messageList() const { return list_; }
    QPlainTextEdit* input() const { return input_; }
    // The reply's composer: its field, the lines toggle and Send (locked as a whole while a reply is on
    // its way).
    QWidget* composer() const { return composer_; }
    // Where an unsent reply of the conversation is kept (forms::keepUnsent).
    static QString replyPlace(const RecordMap& chatgroup);
    QToolButton* linesButton() const { return lines_; }
    QToolButton* sendButton() const { return send_; }
    ui::ScreenFrame* frame() const { return frame_; }
    // The running changes of the field's height (1 s) and of the send icon's scale (300 ms).
    QVariantAnimation* linesAnimation() const { return linesAnimation_; }
    QVariantAnimation* sendAnimation() const { return sendAnimation_; }
    // The selectable text over the bubble of a row (opened when the pointer or the keyboard reaches
    // it); nullptr while none is open there.
    ui::SelectableBubbleText* bubbleText(int row) const;
    void openBubbleText(int row);

    // The information panel, while open; its parts by object name ("statusChooser", "ownerChooser",
    // "dateText", "employeesSpinner").
    void openPanel();
    QWidget* panel() const { return panel_; }

private:
    QWidget* buildPanel();
    void fillPanel();
    void setInputLines(int lines, bool animated = true);
    void updateSend();
    // Near the top of the list, the older messages come in front; the bubbles in view stay in place.
    void revealOlderNearTop();

    RecordMap record_;
    std::function<void()> refresh_;
    boost::json::array employees_;
    std::optional<QString> ownerId_;
    QString status_;
    bool employeesLoading_ = true;
    int inputLines_ = 1;
    bool messageEmpty_ = true;
    bool sending_ = false;

    ui::ScreenFrame* frame_;
    QLabel* title_;
    QToolButton* close_;
    QToolButton* more_;
    QListView* list_;
    faxsms::SmsMessageModel* model_;
    QWidget* composer_;
    QPlainTextEdit* input_;
    // The composer takes no input while a reply is on its way: a sent one closes the screen.
    std::unique_ptr<forms::InputLock> inputLock_;
    QToolButton* lines_;
    QToolButton* send_;
    QVariantAnimation* linesAnimation_;
    QVariantAnimation* sendAnimation_;
    QPersistentModelIndex openText_;
    bool revealing_ = false;
    QPointer<QWidget> panel_;
};
