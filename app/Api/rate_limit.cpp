/*
 * Recognises a refused burst by status first, then by message text, so a 429 needs no readable
 * body.
 */
#include "Api/rate_limit.h"

#include "core/json.h"

bool isRateLimited(int status, const boost::json::value& reply)
{
    if (status == 429)
        return true;
    const auto* object = reply.if_object();
    const auto* message = object ? object->if_contains("message") : nullptr;
    return message && !message->is_null() && json::textOf(*message).contains(QLatin1String("Too Many Attempts"));
}
