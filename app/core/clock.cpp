/*
 * Reads the time from the system clock, or from one fixed moment, shared by both readings, once
 * setNow has stored it.
 */
#include "core/clock.h"

namespace {
std::optional<QDateTime>& fixedTime()
{
    static std::optional<QDateTime> value;
    return value;
}
} // namespace

QDateTime Clock::now()
{
    return fixedTime() ? fixedTime()->toLocalTime() : QDateTime::currentDateTime();
}

QDateTime Clock::nowUtc()
{
    return fixedTime() ? fixedTime()->toUTC() : QDateTime::currentDateTimeUtc();
}

void Clock::setNow(std::optional<QDateTime> fixed)
{
    fixedTime() = std::move(fixed);
}
