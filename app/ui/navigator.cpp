#include "ui/navigator.h"

#include "core/route_registry.h"
#include "ui/placeholder_screen.h"
#include "ui/root.h"
#include "ui/screen_frame.h"
#include "ui/waitless_menus.h"

#include <QApplication>
#include <QDialog>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcut>
#include <QTimer>

#include <algorithm>
#include <coroutine>
#include <deque>
#include <utility>

namespace ui {

namespace {

// Routes opened by a name nobody registered get the placeholder screen; set here, where every program
// that opens screens links it in.
[[maybe_unused]] const bool placeholderInstalled = (routes::setPlaceholderFactory(&placeholderScreen), true);

// The value a route is closed with, handed to the coroutine that waits for it. The waiter resumes on a
// later turn of the event loop, never inside the call that closed the route.
struct Completion {
    bool done = false;
    QVariant value;
    std::coroutine_handle<> waiter;

    void complete(QVariant result)
    {
        if (done)
            return;
        done = true;
        value = std::move(result);
        if (auto handle = std::exchange(waiter, {}))
            QTimer::singleShot(0, qApp, [handle] { handle.resume(); });
    }
};

// Held by name in the waiting coroutine: it keeps only a plain pointer to the completion, which the
// coroutine keeps alive.
struct CompletionAwaiter {
    Completion* completion;
    bool await_ready() const noexcept { return completion->done; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { completion->waiter = handle; }
    QVariant await_resume() const { return completion->value; }
};

struct Route {
    QPointer<QWidget> widget;
    QString name;
    std::shared_ptr<Completion> completion = std::make_shared<Completion>();
    // A popup's: the route (a screen or a popup) it was opened from, and that route's completion, which is
    // done once the route has gone.
    QPointer<QWidget> opener = {};
    std::shared_ptr<const Completion> openerClosed = {};
};

bool holds(const QWidget* ancestor, const QWidget* widget)
{
    return ancestor && widget && (ancestor == widget || ancestor->isAncestorOf(widget));
}

// The newest of the routes that holds the widget; none for no widget.
const Route* newestHolding(const std::deque<Route>& routes, const QWidget* widget)
{
    if (!widget)
        return nullptr;
    const auto at = std::find_if(routes.rbegin(), routes.rend(), [widget](const Route& route) { return holds(route.widget, widget); });
    return at == routes.rend() ? nullptr : &*at;
}

// Whether the widget lies in `owner`, across windows of their own (a menu opened over a child of it).
bool opensFrom(const QWidget* owner, const QWidget* widget)
{
    for (const QWidget* at = widget; at; at = at->parentWidget())
        if (at == owner)
            return true;
    return false;
}

// The windows of their own that hang from the widget and are shown (dialogs made with a parent in it),
// not those inside them; menus and drop-downs aside, which close as popups.
QList<QWidget*> windowsIn(const QWidget* widget)
{
    QList<QWidget*> found;
    for (QObject* child : widget->children()) {
        auto* inner = qobject_cast<QWidget*>(child);
        if (!inner)
            continue;
        if (!inner->isWindow())
            found += windowsIn(inner);
        else if (inner->isVisible() && inner->windowType() != Qt::Popup)
            found.append(inner);
    }
    return found;
}

void shut(QWidget* window)
{
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->reject();
    else
        window->close();
}

// Closes the windows a window shows (its message boxes), the newest first, each after its own; answers
// those that were open, whose wait may still be on the stack until it returns.
QList<QPointer<QWidget>> closeInner(QWidget* window)
{
    QList<QPointer<QWidget>> open;
    const QList<QWidget*> inner = windowsIn(window);
    for (auto at = inner.rbegin(); at != inner.rend(); ++at) {
        QPointer<QWidget> box(*at);
        open += closeInner(box);
        if (!box)
            continue;
        open.append(box);
        shut(box);
    }
    return open;
}

// Closes the windows that hang from a widget that goes. A window whose own box was open (Qt's file
// dialog asks "file not found" in a loop of the box's own, which runs inside the dialog's accept) is
// taken out of the widget and deleted once those boxes are gone: deleting it under their wait would
// delete the box on the stack with it.
void closeWindowsIn(QWidget* widget)
{
    const QList<QWidget*> windows = windowsIn(widget);
    for (auto at = windows.rbegin(); at != windows.rend(); ++at) {
        QPointer<QWidget> window(*at);
        QList<QPointer<QWidget>> boxes = closeInner(window);
        boxes.removeAll(nullptr);
        if (!window)
            continue;
        if (boxes.isEmpty()) {
            shut(window); // deleted on close, else with the widget
            continue;
        }
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        shut(window);
        if (!window)
            continue;
        window->setParent(nullptr, window->windowFlags());
        auto waiting = std::make_shared<qsizetype>(boxes.size());
        for (const QPointer<QWidget>& box : boxes)
            QObject::connect(box, &QObject::destroyed, window, [window = window.data(), waiting] {
                if (--*waiting == 0)
                    window->deleteLater();
            });
    }
}

void dispose(QWidget* widget)
{
    if (!widget)
        return;
    // Menus and drop-downs opened over the widget are windows of their own: they close with it, so that
    // nothing chosen in them reaches it on its way out.
    while (QWidget* open = QApplication::activePopupWidget()) {
        if (!opensFrom(widget, open->parentWidget()))
            break;
        open->close();
        if (QApplication::activePopupWidget() == open)
            break;
    }
    closeWindowsIn(widget);
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

} // namespace

struct Navigator::Impl {
    std::deque<Route> pages;
    std::deque<Route> popups;
};

Navigator::Navigator(QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Impl>())
{
    setObjectName(QStringLiteral("navigator"));
    // Nothing shown over a screen waits for itself: Qt's own menus open without a loop of their own.
    openMenusWithoutWaiting();
    auto* back = new QShortcut(QKeySequence::Back, this);
    back->setContext(Qt::WidgetWithChildrenShortcut);
    connect(back, &QShortcut::activated, this, &Navigator::requestBack);
}

Navigator::~Navigator()
{
    // The screens go first, so that a waiting caller that resumes later finds them gone.
    auto pages = std::exchange(d->pages, {});
    auto popups = std::exchange(d->popups, {});
    for (auto* routes : {&popups, &pages})
        for (auto& route : *routes)
            if (route.widget)
                closeWindowsIn(route.widget);
    for (auto& route : popups)
        delete route.widget.data();
    for (auto& route : pages)
        delete route.widget.data();
    for (auto& route : popups)
        route.completion->complete({});
    for (auto& route : pages)
        route.completion->complete({});
}

Navigator* Navigator::of(const QWidget* context)
{
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        if (auto* navigator = qobject_cast<Navigator*>(const_cast<QWidget*>(w)))
            return navigator;
    }
    if (auto* root = Root::of(context))
        return root->navigator();
    return nullptr;
}

static void showOnly(std::deque<Route>& pages, const QRect& rect)
{
    for (std::size_t i = 0; i < pages.size(); ++i) {
        QWidget* w = pages[i].widget;
        if (!w)
            continue;
        if (i + 1 == pages.size()) {
            w->setGeometry(rect);
            w->show();
            w->raise();
        } else {
            w->hide();
        }
    }
}

QCoro::Task<QVariant> Navigator::push(QWidget* screen, QString name)
{
    if (!screen)
        co_return QVariant();
    if (!name.isEmpty() && !d->pages.empty() && d->pages.back().name == name) {
        dispose(screen);
        co_return QVariant();
    }
    emit placing();
    QWidget* previousFocus = QApplication::focusWidget();
    if (previousFocus && isAncestorOf(previousFocus))
        previousFocus->clearFocus();
    Route route{screen, std::move(name)};
    auto completion = route.completion;
    // A screen made in the navigator is left where it is: setting its parent again would style each of its
    // widgets again.
    if (screen->parentWidget() != this)
        screen->setParent(this);
    d->pages.push_back(std::move(route));
    showOnly(d->pages, rect());
    for (auto& popup : d->popups)
        if (popup.widget)
            popup.widget->raise();
    emit routesChanged();
    CompletionAwaiter awaiter{completion.get()};
    QVariant result = co_await awaiter;
    co_return result;
}

QCoro::Task<QVariant> Navigator::pushReplacement(QWidget* screen, QVariant result, QString name)
{
    if (!screen)
        co_return QVariant();
    emit placing(); // while the screen it replaces is still there
    std::optional<Route> replaced;
    if (!d->pages.empty()) {
        closePopupsOpenedFrom(d->pages.back().widget);
        replaced = std::move(d->pages.back());
        d->pages.pop_back();
    }
    auto task = push(screen, std::move(name));
    if (replaced) {
        dispose(replaced->widget);
        replaced->completion->complete(std::move(result));
    }
    QVariant value = co_await task;
    co_return value;
}

QCoro::Task<QVariant> Navigator::pushAndRemoveAll(QWidget* screen, QString name)
{
    if (!screen)
        co_return QVariant();
    emit placing(); // while the screens it removes are still there
    // Nothing of the screens it removes stays over it: every dialog and sheet closes too.
    while (!d->popups.empty())
        closePopup(d->popups.back().widget);
    auto below = std::exchange(d->pages, {});
    auto task = push(screen, std::move(name));
    for (auto& route : below) {
        dispose(route.widget);
        route.completion->complete({});
    }
    QVariant value = co_await task;
    co_return value;
}

bool Navigator::pop(QVariant result)
{
    if (!d->popups.empty())
        return closePopup(d->popups.back().widget, std::move(result));
    if (QWidget* top = topScreen()) {
        if (auto* frame = qobject_cast<ScreenFrame*>(top); frame && frame->closeDrawer())
            return true;
        for (auto* frame : top->findChildren<ScreenFrame*>())
            if (frame->closeDrawer())
                return true;
    }
    if (d->pages.size() < 2)
        return false;
    closePopupsOpenedFrom(d->pages.back().widget);
    Route route = std::move(d->pages.back());
    d->pages.pop_back();
    dispose(route.widget);
    showOnly(d->pages, rect());
    emit routesChanged();
    route.completion->complete(std::move(result));
    return true;
}

void Navigator::popUntilFirst()
{
    while (!d->popups.empty())
        closePopup(d->popups.back().widget);
    if (d->pages.size() < 2)
        return;
    std::vector<Route> removed;
    while (d->pages.size() > 1) {
        removed.push_back(std::move(d->pages.back()));
        d->pages.pop_back();
    }
    for (auto& route : removed)
        dispose(route.widget);
    showOnly(d->pages, rect());
    emit routesChanged();
    for (auto& route : removed)
        route.completion->complete({});
}

bool Navigator::removeRouteOf(const QWidget* screenOrChild, QVariant result)
{
    for (auto& popup : d->popups)
        if (holds(popup.widget, screenOrChild))
            return closePopup(popup.widget, std::move(result));
    for (auto it = d->pages.begin(); it != d->pages.end(); ++it) {
        if (!holds(it->widget, screenOrChild))
            continue;
        if (d->pages.size() < 2)
            return false;
        closePopupsOpenedFrom(it->widget);
        // Closing them changes only the popups: the route is looked up again.
        it = std::find_if(d->pages.begin(), d->pages.end(),
                          [screenOrChild](const Route& page) { return holds(page.widget, screenOrChild); });
        if (it == d->pages.end())
            return false;
        Route route = std::move(*it);
        d->pages.erase(it);
        dispose(route.widget);
        showOnly(d->pages, rect());
        emit routesChanged();
        route.completion->complete(std::move(result));
        return true;
    }
    return false;
}

int Navigator::depth() const
{
    return int(d->pages.size());
}

bool Navigator::canPop() const
{
    return d->pages.size() > 1;
}

bool Navigator::requestBack()
{
    if (QWidget* popup = topPopup()) {
        // Dialogs that a tap beside does not close (a modal progress dialog) stay.
        if (const QVariant dismissible = popup->property("dismissible"); dismissible.isValid() && !dismissible.toBool())
            return false;
        return pop();
    }
    if (auto* handler = dynamic_cast<BackRequestHandler*>(topScreen())) {
        switch (handler->backRequested()) {
        case BackRequestHandler::Answer::Handled:
            return true;
        case BackRequestHandler::Answer::Decline:
            return false;
        case BackRequestHandler::Answer::Close:
            break;
        }
    }
    return pop();
}

QWidget* Navigator::topScreen() const
{
    return d->pages.empty() ? nullptr : d->pages.back().widget.data();
}

QString Navigator::topName() const
{
    return d->pages.empty() ? QString() : d->pages.back().name;
}

QList<QWidget*> Navigator::screens() const
{
    QList<QWidget*> list;
    for (const auto& route : d->pages)
        list.append(route.widget.data());
    return list;
}

bool Navigator::isCurrent(const QWidget* screenOrChild) const
{
    return d->popups.empty() && !d->pages.empty() && holds(d->pages.back().widget, screenOrChild);
}

QCoro::Task<QVariant> Navigator::pushPopup(QWidget* popup, const QWidget* opener)
{
    if (!popup)
        co_return QVariant();
    emit placing();
    Route route{popup, {}};
    // The route the opener lies in: the newest popup that holds it, else the screen.
    const Route* from = newestHolding(d->popups, opener);
    if (!from)
        from = newestHolding(d->pages, opener);
    if (from) {
        route.opener = from->widget;
        route.openerClosed = from->completion;
    }
    auto completion = route.completion;
    // Read after the wait without the navigator, which may have gone by then (its window closed).
    const std::shared_ptr<const Completion> openerClosed = route.openerClosed;
    popup->setParent(this);
    popup->setGeometry(rect());
    d->popups.push_back(std::move(route));
    popup->show();
    popup->raise();
    popup->setFocus(Qt::PopupFocusReason);
    if (QWidget* next = popup->nextInFocusChain(); next && holds(popup, next))
        next->setFocus(Qt::PopupFocusReason);
    emit routesChanged();
    CompletionAwaiter awaiter{completion.get()};
    QVariant result = co_await awaiter;
    // Picked for a screen or popup that has gone since (closed on the same turn, before this resumed):
    // nobody hears it.
    if (openerClosed && openerClosed->done)
        co_return QVariant();
    co_return result;
}

bool Navigator::closePopup(const QWidget* popupOrChild, QVariant result)
{
    for (auto it = d->popups.rbegin(); it != d->popups.rend(); ++it) {
        if (!holds(it->widget, popupOrChild))
            continue;
        QPointer<QWidget> closing = it->widget;
        closePopupsOpenedFrom(closing);
        const auto at = std::find_if(d->popups.begin(), d->popups.end(),
                                     [&closing](const Route& popup) { return popup.widget == closing; });
        if (!closing || at == d->popups.end())
            return true;
        Route route = std::move(*at);
        d->popups.erase(at);
        dispose(route.widget);
        if (!d->popups.empty() && d->popups.back().widget)
            d->popups.back().widget->setFocus(Qt::PopupFocusReason);
        else if (QWidget* top = topScreen())
            top->setFocus(Qt::OtherFocusReason);
        emit routesChanged();
        route.completion->complete(std::move(result));
        return true;
    }
    return false;
}

void Navigator::closePopupsOpenedFrom(const QWidget* route)
{
    if (!route)
        return;
    for (;;) {
        const auto opened = std::find_if(d->popups.rbegin(), d->popups.rend(),
                                         [route](const Route& popup) { return popup.widget && popup.opener.data() == route; });
        if (opened == d->popups.rend())
            return;
        closePopup(opened->widget);
    }
}

RouteHandle Navigator::routeHolding(const QWidget* widget)
{
    RouteHandle handle;
    handle.named_ = widget != nullptr;
    const Navigator* navigator = of(widget);
    const Route* route = navigator ? newestHolding(navigator->d->popups, widget) : nullptr;
    if (!route && navigator)
        route = newestHolding(navigator->d->pages, widget);
    if (!route) {
        handle.widget_ = const_cast<QWidget*>(widget);
        return handle;
    }
    handle.widget_ = route->widget;
    handle.ended_ = std::shared_ptr<const bool>(route->completion, &route->completion->done);
    return handle;
}

int Navigator::popupCount() const
{
    return int(d->popups.size());
}

QWidget* Navigator::topPopup() const
{
    return d->popups.empty() ? nullptr : d->popups.back().widget.data();
}

void Navigator::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (QWidget* top = topScreen())
        top->setGeometry(rect());
    for (auto& popup : d->popups)
        if (popup.widget)
            popup.widget->setGeometry(rect());
}

void Navigator::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::BackButton) {
        requestBack();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

} // namespace ui
