#pragma once
// Sign-out: removes the session keys and returns to the sign-in screen.

#include <qcoro/qcorotask.h>

class QWidget;

namespace constants {

// Removes "id", "name", "token", "email", "image" and "phone", one after the other, then replaces the
// whole navigation stack of the context with a new sign-in screen. "link", "links", the roles, the
// permission ids, the language and the local document store stay.
QCoro::Task<> signOut(const QWidget* context);

} // namespace constants
