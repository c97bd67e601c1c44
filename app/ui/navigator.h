#pragma once
// The stack of full-page screens of the interface, with the dialogs and sheets shown above them.

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

namespace ui {

// A screen that answers the back request (the mouse back button) itself derives from this beside QWidget.
class BackRequestHandler {
public:
    enum class Answer {
        Close,   // nothing of its own: the navigator closes the screen
        Handled, // the screen took care of it (it may close itself later, once)
        Decline, // nothing happens (a form while it saves)
    };
    virtual Answer backRequested() = 0;

protected:
    ~BackRequestHandler() = default;
};

// The route that holds a widget, as a caller keeps it across a wait: see Navigator::routeHolding.
class RouteHandle {
public:
    // The route's widget (a screen, or a dialog or sheet), nullptr once it has gone.
    QWidget* widget() const { return widget_; }
    // True once the route has ended, whichever way it went; for a widget that lay in no route, once
    // that widget has gone.
    bool ended() const { return ended_ ? *ended_ : named_ && !widget_; }

private:
    friend class Navigator;
    QPointer<QWidget> widget_;
    std::shared_ptr<const bool> ended_;
    bool named_ = false;
};

class Navigator final : public QWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget* parent = nullptr);
    ~Navigator() override;

    // The navigator that holds the widget (the nearest one above it), else the root's; nullptr when
    // there is neither.
    static Navigator* of(const QWidget* context);

    // Shows the screen as a new route on top of the others and takes ownership of it. Completes with
    // the value the route is closed with; an invalid QVariant when it is closed without one or removed.
    // A named route is not pushed while the route on top has the same name: the screen is deleted and
    // the task completes at once without a value.
    QCoro::Task<QVariant> push(QWidget* screen, QString name = {});
    // Puts a new route in place of the top one; the replaced route completes with `result`, and the
    // dialogs and sheets opened from it close.
    QCoro::Task<QVariant> pushReplacement(QWidget* screen, QVariant result = {}, QString name = {});
    // Pushes a new route and removes every route below it, so that it is the only one left: every dialog
    // and sheet closes too (sign-out, account deletion, a sign-in).
    QCoro::Task<QVariant> pushAndRemoveAll(QWidget* screen, QString name = {});

    // Closes, in this order, the topmost dialog or sheet, the open drawer of the top screen, or the top
    // route when it is not the only one. True when something was closed.
    bool pop(QVariant result = {});
    // Pops routes (and closes dialogs and sheets) until only the first route is left.
    void popUntilFirst();
    // Closes the route that holds the widget, wherever it lies in the stack. True when found.
    bool removeRouteOf(const QWidget* screenOrChild, QVariant result = {});

    // The back request (mouse back button): closes the top dialog or sheet unless it may not be dismissed
    // (a modal progress dialog); otherwise asks the top screen (BackRequestHandler) and, unless it handles
    // or declines the request, pops as pop() does. True when something was closed or handled.
    bool requestBack();

    int depth() const;
    bool canPop() const;
    QWidget* topScreen() const;
    QString topName() const;
    QList<QWidget*> screens() const; // bottom first
    // True when the widget lies in the top route and no dialog or sheet covers it.
    bool isCurrent(const QWidget* screenOrChild) const;

    // Dialogs and sheets: shown over every route until closed. Used by ui::showDialog and
    // ui::showBottomSheet; completes with the value the popup is closed with. A popup opened from a route
    // (`opener` lies in it: a screen, or another popup) lives no longer than that route: it closes without
    // a value whichever way the route goes (pop(), removeRouteOf(), pushReplacement(), pushAndRemoveAll(),
    // popUntilFirst(), closePopup(), the navigator's end with its window), and a value it was closed with
    // on the turn its route went reaches nobody either: nothing is picked for a screen that is gone.
    QCoro::Task<QVariant> pushPopup(QWidget* popup, const QWidget* opener = nullptr);
    bool closePopup(const QWidget* popupOrChild, QVariant result = {});
    int popupCount() const;
    QWidget* topPopup() const;

    // Windows of their own (a plug-in's file or save dialog, the phone field's country list) belong to
    // the route they are children of: when the route ends, whichever way, they close with it (the
    // message boxes they run first, such as the file dialog's "file not found"), and one whose own box
    // was waiting is deleted only once that box is gone, never under its wait. A caller that opens such
    // a window for a widget parents it to the widget of the route that holds it, and keeps the route to
    // drop an answer that comes after the route went: routeHolding(widget) gives both (the newest popup
    // holding the widget, else its screen; the widget itself when no navigator holds it).
    static RouteHandle routeHolding(const QWidget* widget);

signals:
    void routesChanged();
    // A screen or popup is about to be placed (before it is polished and shown).
    void placing();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Closes the popups opened from the route's widget, the newest first.
    void closePopupsOpenedFrom(const QWidget* route);

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui
