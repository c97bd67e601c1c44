#pragma once
// The notification drawer: the signed-in user's notifications as the home screen last stored them
// under "notifications", with read and delete marks per row, "Mark All As Read" and "Clear All", and
// the links in a notification's body that open the ticket or task they name. Built anew each time it
// opens; it reads the stored list and the unread count when it is built.

#include <boost/json/array.hpp>

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QListView;
class QPushButton;
class QStackedWidget;
class NotificationListModel;

class NotificationDrawer final : public QWidget {
    Q_OBJECT
public:
    explicit NotificationDrawer(QWidget* parent = nullptr);
    ~NotificationDrawer() override;

    // Reads the stored list into the drawer (showing the loading card meanwhile).
    QCoro::Task<> fetchNotifications();
    // Reads the unread count into notificationCount; 0 on any failure.
    QCoro::Task<> fetchNotificationCount();
    // Marks the item of the process-wide list whose "id" is the text `id` as read, stores the list and
    // tells the server; nothing when no such item exists.
    QCoro::Task<> readNotificationById(QString id);
    // The server side of a read mark; true on 200.
    QCoro::Task<bool> markAsRead(QString id);
    // Deletes the row at `index` on the server, then the items of `list` whose "id" is `id` locally.
    QCoro::Task<> deleteNotificationById(boost::json::array list, QString id, int index);
    // The server side of a delete, for the row at `index` of `list`; true on 200.
    QCoro::Task<bool> deleteNotification(int index, boost::json::array list);
    QCoro::Task<> markAllAsRead();
    QCoro::Task<> deleteAllNotification();
    // Follows a link of a notification's body: "…/tickets/<id>" and "…/tasks/<id>" open the record's
    // details with the record from the cached first list page, or, when that page does not hold it, the
    // record read whole by its id (an empty record when that read fails and the page was cached, nothing
    // when neither is); anything else opens nothing.
    QCoro::Task<> openLink(QString href);

    bool isLoading() const { return loading_; }
    const boost::json::array& shownList() const { return shown_; }
    QListView* listView() const { return list_; }

private:
    void rebuild();
    void onRowAction(int row, bool remove);

    QString baseUrl_;
    bool loading_ = true;
    boost::json::array shown_;

    QPushButton* clearAll_ = nullptr;
    QPushButton* markAll_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QWidget* loadingCard_ = nullptr;
    QWidget* emptyView_ = nullptr;
    QListView* list_ = nullptr;
    QWidget* listFrame_ = nullptr; // the list with its row actions
    bool refocusList_ = false;     // the list had the focus when a reload hid it
    NotificationListModel* model_ = nullptr;
};
