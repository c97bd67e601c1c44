#pragma once
// Process-wide values. They live until the process ends and only the UI thread touches them.

#include "core/session.h"

#include <boost/json/array.hpp>

#include <QString>

#include <functional>
#include <optional>

namespace constants {

// The bearer token of the signed-in user; none when signed out. (The session's token.)
inline session::Field<std::optional<QString>, &Session::token, &Session::setToken> authToken;
// The interface locale, "en" or "ar".
extern QString appLocale;
// The notification items shown by the drawer and the bell.
extern boost::json::array notifications;

// The screen the user is on ("home", "Ticket" …). The first read before any write takes the stored
// preference "current_page" through the reader given to setCurrentScreenSource.
std::optional<QString> currentScreen();
void setCurrentScreen(std::optional<QString> screen);
void setCurrentScreenSource(std::function<std::optional<QString>()> reader);

} // namespace constants
