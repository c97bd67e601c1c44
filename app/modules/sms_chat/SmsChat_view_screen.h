#pragma once
// The SMS conversations list: the conversations ("Chatgroup", page 1 of the active saved filter) as a
// grid of cards, the saved-filter chips with "All" and the filter editor, and a search by the client's
// phone over the loaded rows. A card opens the conversation, which refreshes this list when it closes
// after a reply or a back request. A user without the SMS service sees SmsDisabledScreen.

#include "core/json.h"
#include "modules/sms_chat/sms_disabled_screen.h"

#include <boost/json/array.hpp>

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class ModuleListScreen;
class QLabel;
class QStackedLayout;
class SavedFilterChips;
class SavedFilterStrip;
class SearchFieldWithFilter;

class SmschatViewScreen final : public QWidget {
    Q_OBJECT
public:
    static inline const QString model = QStringLiteral("Chatgroup");

    explicit SmschatViewScreen(QWidget* parent = nullptr);
    ~SmschatViewScreen() override;

    // What a card shows of a record.
    static QString titleOf(const RecordMap& chatgroup);
    static QString ownerOf(const RecordMap& chatgroup);
    static QString senderOf(const RecordMap& chatgroup);
    static QString previewOf(const RecordMap& chatgroup);
    static QString dateOf(const RecordMap& chatgroup);

    bool isSmsEnabled = true;
    // The saved filter whose page is read ("0": none) and whether "All" is highlighted.
    QString activeFilterId() const;
    bool isAllSelected() const;

    QCoro::Task<> _initializeData();
    QCoro::Task<> _loadFilter();
    // Loads page 1 of the active saved filter; the conversation screen's refresh.
    QCoro::Task<> fetchData();
    // A chip: that saved filter becomes active (on the server too) and its page is read.
    QCoro::Task<> handleItemClick(QString filterId);
    // "All": no saved filter.
    QCoro::Task<> resetFilter();
    // A chip's confirmed delete: removed by id, the chips read again; a refused delete brings it back.
    QCoro::Task<> deleteFilter(QString filterId);

    ModuleListScreen* list() const { return list_; }
    SavedFilterStrip* strip() const { return strip_; }
    SearchFieldWithFilter* searchField() const { return search_; }
    SmsDisabledScreen* disabledPage() const { return disabled_; }
    boost::json::array shownRows() const;

    // The filter editor rises from the bottom edge over this long.
    static inline int slideDuration = 300;
    // Pushes a page that slides in from the bottom edge; nothing waits for its result.
    void slideUp(QWidget* page);

private:
    void rebuild();
    void showChips();
    void openConversation(const RecordMap& chatgroup);

    QStackedLayout* pages_;
    ModuleListScreen* list_;
    SavedFilterChips* chips_;
    SavedFilterStrip* strip_;
    SearchFieldWithFilter* search_;
    QString token_;
    QPointer<SmsDisabledScreen> disabled_;
};

// One conversation's card.
class SmsCard final : public QFrame {
    Q_OBJECT
public:
    explicit SmsCard(QWidget* parent = nullptr);
    void bind(const RecordMap& chatgroup);

    QLabel* titleLabel() const { return title_; }
    QLabel* dateLabel() const { return date_; }
    QLabel* ownerLabel() const { return owner_; }
    QLabel* statusChip() const { return status_; }
    QLabel* senderLabel() const { return sender_; }
    QLabel* previewLabel() const { return preview_; }
    // The unread badge; hidden without unread messages.
    QWidget* badge() const { return badge_; }
    QLabel* badgeCount() const { return badgeCount_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString previewText_;
    QLabel* title_;
    QLabel* date_;
    QLabel* owner_;
    QLabel* status_;
    QLabel* sender_;
    QLabel* preview_;
    QWidget* badge_;
    QLabel* badgeCount_;
};
