#pragma once
// Who a notice (message bar or toast) belongs to: the screen that raised it, and the user and session
// signed in at that moment. A notice never outlives its session: once that user has signed out, or
// another user has signed in, it is dropped, shown, waiting or not raised yet. A notice whose screen
// has left the navigator gives way to the next notice that is raised, and a write's outcome replaces
// the earlier outcomes of its own screen (the success of a retry takes the failure's place at once).
//
// A message that follows a wait (a reply, a dialog) belongs to the work that started it: its owner is
// taken when the work starts and handed to the message then, not taken when the reply lands.

#include "core/session_work.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>

namespace ui {

class Navigator;

struct NoticeOwner {
    QPointer<QWidget> screen;                  // the route that raised it (the screen on top when raised without context)
    bool hadScreen = false;                    // raised by a screen (which may be gone by now)
    std::int64_t user = 0;                     // the signed-in user's id then; 0 when nobody was signed in
    session::Work work = session::Work::now(); // the session then
    QPointer<QWidget> root;                    // the window it shows in (the process root once that has gone)

    // The owner of a notice raised now from `context` (the top screen of the root's navigator when
    // the context lies in no screen or is none).
    static NoticeOwner of(const QWidget* context);

    // Its screen has left the navigator.
    bool screenGone(const Navigator* navigator) const;
    // Raised by another user than the one signed in now (a notice raised while nobody was signed in,
    // as the sign-in screen's welcome, belongs to nobody in particular).
    bool userGone() const;
    // Its session has ended since (a sign-out, whoever signed in next).
    bool sessionEnded() const { return work.ended(); }
    // Both were raised by the same screen, which still exists.
    bool sameScreen(const NoticeOwner& other) const { return screen && screen == other.screen; }
};

// A notice of `older` gives way to a newer one of `newer`: its user or session has gone, its screen has
// gone, or the newer one replaces its own screen's notices and comes from the same screen.
bool givesWay(const NoticeOwner& older, const NoticeOwner& newer, bool newerReplacesOwn, const Navigator* navigator);

} // namespace ui
