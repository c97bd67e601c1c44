/*
 * Defines the process-wide values, and reads the current screen through a caller-supplied reader
 * at most once, then keeps it here.
 */
#include "shared/components/constants.h"

#include <functional>

namespace constants {

QString appLocale = QStringLiteral("en");
boost::json::array notifications;

namespace {
bool g_currentScreenKnown = false;
std::optional<QString> g_currentScreen;
std::function<std::optional<QString>()> g_currentScreenSource;
} // namespace

std::optional<QString> currentScreen()
{
    // The flag, not the value, ends the lookup, because none is a valid answer. A reader set after
    // this first read is not asked.
    if (!g_currentScreenKnown) {
        g_currentScreenKnown = true;
        if (g_currentScreenSource)
            g_currentScreen = g_currentScreenSource();
    }
    return g_currentScreen;
}

void setCurrentScreen(std::optional<QString> screen)
{
    g_currentScreenKnown = true;
    g_currentScreen = std::move(screen);
}

void setCurrentScreenSource(std::function<std::optional<QString>()> reader)
{
    g_currentScreenSource = std::move(reader);
}

} // namespace constants
