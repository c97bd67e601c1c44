#pragma once
// The one rule for a refused burst of requests, and the message that tells the user.

#include <boost/json/fwd.hpp>

class QWidget;

// True when the server refused a burst of requests: status 429, or a JSON object whose "message" is
// present, not null, and whose text contains "Too Many Attempts". Callers test it before any other
// status test, so a status 200 carrying that message counts too.
bool isRateLimited(int status, const boost::json::value& reply);

namespace api {

// "Too many attempts. Please wait one minute before trying again." for 5 s on the screen's window
// (orange, floating); on the application's window when the screen has gone.
void showRateLimitMessage(const QWidget* context);

} // namespace api
