#pragma once
// The top bars of the module screens, each 80 high on the dark main colour with white icons:
//  - CustomScreenBar for list screens: menu, module icon, refresh, chat, bell, add;
//  - DetailsAppBar for details screens: back (to a fresh list screen), title, edit;
//  - EditAppBar for create and edit forms: back (closes the form), title;
//  - ScheduleAppBar for stand-alone screens: back (closes the screen), title, chat, bell.
// A bar only turns taps into navigation. The menu opens the start drawer and the bell the end drawer of
// the nearest ScreenFrame above the bar. Builders are called at the moment of the tap, so every tap
// opens a new screen.
//
//     frame->setTopBar(new CustomScreenBar({
//         .iconPath = "assets/icons/ticket.svg",
//         .addScreenBuilder = [] { return new TicketCreateScreen; },
//         .showAddButton = true,
//         .badgeCount = unreadCount,
//     }));

#include <boost/json/object.hpp>

#include <QString>
#include <QWidget>

#include <functional>

#include <qcoro/qcorotask.h>

class NotificationIconWithCount;
class QToolButton;

using ScreenBuilder = std::function<QWidget*()>;

// The part every bar shares: the height, the colour, and the row of start controls, title and end
// controls, the title centred between equally wide sides where the bar asks for it.
class ScreenBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 80;

    // The bell of the bar, when it has one.
    NotificationIconWithCount* bell() const { return bell_; }
    void setBadgeCount(int count);

protected:
    explicit ScreenBar(QWidget* parent);

    QToolButton* addIconButton(const QString& objectName, const QString& iconPath, const QString& accessibleName,
                               std::function<void()> onTap);
    QToolButton* addBackButton(std::function<void()> onTap);
    QToolButton* addBellButton(int badgeCount);
    // Lays the bar out: `start` at the start edge, `title` next to it or centred, `end` at the end edge.
    void arrange(const QList<QWidget*>& start, QWidget* title, const QList<QWidget*>& end, bool centreTitle);

    // Tap actions shared by the bars.
    void openChat();
    void openNotifications();
    void goBack();

    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QToolButton* back_ = nullptr;
    NotificationIconWithCount* bell_ = nullptr;

protected:
    bool closeMark_ = false; // the back button shows a close mark
};

class CustomScreenBar final : public ScreenBar {
    Q_OBJECT
public:
    struct Options {
        QString iconPath;               // the module's icon, shown as the title; empty: no title
        ScreenBuilder addScreenBuilder; // the module's create form
        // Once the create form stored a record (its pop value): the list reloads.
        std::function<void(const boost::json::object&)> onCreated;
        bool showAddButton = false;
        bool showChatIcon = true;
        int badgeCount = 0; // the number on the bell
        // When given: a refresh button before the chat shortcut that reloads the list (F5 does the same).
        std::function<void()> onRefresh;
    };
    explicit CustomScreenBar(Options options, QWidget* parent = nullptr);

private:
    Options options_;
};

// The bar holds the record its details screen shows, and every edit follows one rule: the edit form
// opens on that record; each record the form stores (whether it closes with it or stays open) is laid
// over it, so that the bar then holds what the server holds; once the form has gone, `onEdited` hands
// that record to the details screen to show, and the next edit opens on it. Nothing is read back from
// a cached list page, which a record opened under a filter, from the schedule or from a link is not on.
class DetailsAppBar final : public ScreenBar {
    Q_OBJECT
public:
    struct Options {
        QString title;                   // shown upper-cased
        ScreenBuilder backScreenBuilder; // the module's list screen, shown when the user goes back
        boost::json::object record;      // the record shown
        // The record's edit form, made on the record as the bar holds it at the tap.
        std::function<QWidget*(const boost::json::object&)> editForm;
        bool showEditButton = true;
        // An edit stored the record and its form has gone: the record as now stored, for the details
        // screen to show in place of the former one.
        std::function<void(const boost::json::object&)> onEdited;
    };
    explicit DetailsAppBar(Options options, QWidget* parent = nullptr);

private:
    // Puts a new list screen in place of the details screen. When the route below is a list screen of
    // the same kind, it goes too, so going back and forth does not pile up list screens.
    void backToList();
    // Opens the edit form on the record and follows what it stores.
    QCoro::Task<> edit();

    Options options_;
};

class EditAppBar : public ScreenBar {
    Q_OBJECT
public:
    explicit EditAppBar(const QString& title, QWidget* parent = nullptr);
    // With a close mark in place of the back arrow (a form that discards what was typed); taps alike.
    struct WithCloseMark { };
    EditAppBar(const QString& title, WithCloseMark, QWidget* parent = nullptr);
};

class ScheduleAppBar final : public ScreenBar {
    Q_OBJECT
public:
    struct Options {
        QString title;      // shown as given
        int badgeCount = 0; // the number on the bell
    };
    explicit ScheduleAppBar(Options options, QWidget* parent = nullptr);

    QSize sizeHint() const override;
};
