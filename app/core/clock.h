#pragma once
// The one clock of the application. Code asks Clock::now() instead of the system time so that tests
// can set the time.

#include <QDateTime>

#include <optional>

class Clock {
public:
    static QDateTime now(); // local time
    static QDateTime nowUtc();
    // Tests: fix the time (none: back to the system clock).
    static void setNow(std::optional<QDateTime> fixed);
};
