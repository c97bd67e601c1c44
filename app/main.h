#pragma once
// The application's start-up (defined with the root, in my_app.cpp).

#include <qcoro/qcorotask.h>

#include <functional>

namespace engine {
struct AppContext;
}
struct NotificationResponse;

namespace main {

// Brings the process-wide services up in order, chooses the locale and the first screen and shows the
// root in the engine's view. A failed step shows which step failed and why, logs it and ends the
// process with a non-zero code.
QCoro::Task<> main(engine::AppContext* context);

// Opens the chat room that a tapped notification names.
void _handleNotificationNavigation(const NotificationResponse& response);

// Tests: what ends the process after a failed start-up (QCoreApplication::exit by default).
void setExitHandler(std::function<void(int)> handler);

} // namespace main
