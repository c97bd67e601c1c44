#include "Api/write_outcome.h"

#include "core/json.h"

WriteOutcome WriteOutcome::storedWith(int status, QByteArray body, boost::json::object reply)
{
    WriteOutcome outcome;
    outcome.kind = Kind::Stored;
    outcome.status = status;
    outcome.body = std::move(body);
    outcome.reply = std::move(reply);
    return outcome;
}

WriteOutcome WriteOutcome::refusedWith(int status, QByteArray body, boost::json::object reply, bool rateLimited)
{
    WriteOutcome outcome;
    outcome.kind = Kind::Refused;
    outcome.status = status;
    outcome.body = std::move(body);
    if (const auto* message = reply.if_contains("message"); message && !message->is_null())
        outcome.message = json::textOf(*message);
    if (const auto* errors = json::object(reply, "errors"))
        outcome.errors = *errors;
    outcome.reply = std::move(reply);
    outcome.rateLimited = rateLimited;
    return outcome;
}

WriteOutcome WriteOutcome::notReachedFor(QString why, bool timedOut, int status, QByteArray body)
{
    WriteOutcome outcome;
    outcome.kind = Kind::NotReached;
    outcome.message = std::move(why);
    outcome.timedOut = timedOut;
    outcome.status = status;
    outcome.body = std::move(body);
    return outcome;
}
