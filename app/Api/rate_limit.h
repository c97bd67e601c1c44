#pragma once
// The one rule for a refused burst of requests. The message that tells the user is shown by
// ui::showRateLimitMessage (ui/outcome_messages.h).

#include <boost/json/fwd.hpp>

// True when the server refused a burst of requests: status 429, or a JSON object whose "message" is
// present, not null, and whose text contains "Too Many Attempts". Callers test it before any other
// status test, so a status 200 carrying that message counts too.
bool isRateLimited(int status, const boost::json::value& reply);
