#pragma once
#include <qcoro/qcorotask.h>

namespace engine {
struct AppContext;
}

namespace main {
// The application's start-up: brings the process-wide services up in order and shows the first screen.
QCoro::Task<> main(engine::AppContext* context);
} // namespace main
