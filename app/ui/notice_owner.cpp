/*
 * Records who raised a notice and decides later whether that notice still holds. of() takes a
 * snapshot of user, session, screen and window, and givesWay() tests the older snapshot on its own
 * before comparing its screen with the newer one's.
 */
#include "ui/notice_owner.h"

#include "core/session.h"
#include "ui/navigator.h"
#include "ui/root.h"

namespace ui {

NoticeOwner NoticeOwner::of(const QWidget* context)
{
    NoticeOwner owner;
    owner.user = Session::instance().user().id;
    owner.root = Root::of(context);
    Navigator* navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator)
        if (Root* root = Root::of(context))
            navigator = root->navigator();
    if (!navigator)
        return owner;
    const QList<QWidget*> screens = navigator->screens();
    // Climbs to the nearest ancestor that is itself a route's widget, so a button deep in a page
    // yields the page.
    for (const QWidget* w = context; w; w = w->parentWidget())
        if (screens.contains(const_cast<QWidget*>(w))) {
            owner.screen = const_cast<QWidget*>(w);
            break;
        }
    if (!owner.screen)
        owner.screen = navigator->topScreen();
    // The pointer turns null when the screen is deleted; this flag still tells a lost screen from
    // none at all.
    owner.hadScreen = owner.screen != nullptr;
    return owner;
}

bool NoticeOwner::screenGone(const Navigator* navigator) const
{
    if (!hadScreen)
        return false;
    return !screen || (navigator && !navigator->screens().contains(screen.data()));
}

bool NoticeOwner::userGone() const
{
    return user != 0 && user != Session::instance().user().id;
}

bool givesWay(const NoticeOwner& older, const NoticeOwner& newer, bool newerReplacesOwn, const Navigator* navigator)
{
    return older.userGone() || older.sessionEnded() || older.screenGone(navigator) || (newerReplacesOwn && older.sameScreen(newer));
}

} // namespace ui
