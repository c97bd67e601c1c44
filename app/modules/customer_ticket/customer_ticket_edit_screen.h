#pragma once
// A signed-in customer changes one of their tickets: subject, content (as stored, tags included), type,
// priority and pictures. Stored pictures can be taken out; new ones, picked or photographed, go up one
// after the other on Save (a picture stored by an earlier attempt is not sent again), then the ticket is
// sent as a "CustomerTicket" edit. A missing or refused picture is left out and named once the ticket is
// stored; a picture that gets no reply ends the save. The form closes only on a stored edit (the details
// screen reads the ticket again when it goes); otherwise it stays open with everything in it.

#include "Api/api_types.h"
#include "ui/navigator.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QUrl;
class QVBoxLayout;
class TicketAttachments;

class CustomerTicketEditScreen final : public QWidget, public ui::BackRequestHandler {
    Q_OBJECT
public:
    explicit CustomerTicketEditScreen(RecordMap ticket, QWidget* parent = nullptr);

    const RecordMap& ticket() const { return ticket_; }
    QLineEdit* subjectField() const { return subject_; }
    QPlainTextEdit* contentField() const { return content_; }
    // "Types" or "Priority".
    QComboBox* choiceField(const QString& label) const;
    // What a choice list shows in place of its list ("Error: …", "No data found"); empty while it shows
    // the list or waits for its lookup.
    QString choiceNotice(const QString& label) const;
    TicketAttachments* attachments() const { return attachments_; }
    QPushButton* saveButton() const { return save_; }
    // The message under Subject; empty when it passes.
    QString subjectError() const;

    const QString baseUrl;
    const QString storageUrl;
    // The held type and priority, sent as they are unless the user chooses.
    QString chosenType;
    QString chosenPriority;
    // The stored pictures that remain.
    QStringList storedImages;
    void removeStoredImage(int index);

    // The edit: "images", "subject", "content", "list_ticket_types", "priority", in this order.
    static RecordMap editRecord(const QStringList& images, const QString& subject, const QString& content, const QString& type,
                                const QString& priority);

    QCoro::Task<> updateTicket();
    // The back request waits while a save runs.
    Answer backRequested() override { return saving_ ? Answer::Decline : Answer::Close; }

private:
    struct Choice {
        QString label;
        QString* chosen;
        QStackedWidget* stack;
        QLabel* notice;
        QComboBox* box;
    };
    QCoro::Task<> fetchTypesTicket();
    QCoro::Task<> fetchPriorityTicket();
    QCoro::Task<> fillChoice(int which);
    void readTicket();
    // A picture's row: its thumbnail beside its remove button.
    static QWidget* pictureLine(const QUrl& address, const QString& name, bool stored, std::function<void()> remove, QWidget* parent);

    RecordMap ticket_;
    QLineEdit* subject_ = nullptr;
    QPlainTextEdit* content_ = nullptr;
    QLabel* subjectError_ = nullptr;
    Choice choices_[2];
    TicketAttachments* attachments_ = nullptr;
    QList<QWidget*> storedRows_; // one per stored picture, in order
    QPushButton* save_ = nullptr;
    // Pictures stored by an earlier attempt: upload kind and local path -> what the upload answered.
    std::shared_ptr<QHash<QString, boost::json::value>> uploaded_ = std::make_shared<QHash<QString, boost::json::value>>();
    bool saving_ = false;
};
