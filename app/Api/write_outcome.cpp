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

WriteOutcome WriteOutcome::storedIfAnswered(int status, QByteArray body)
{
    if (body.trimmed().isEmpty())
        return storedWith(status, std::move(body), {});
    std::optional<boost::json::value> reply = json::parse(body);
    if (reply && reply->is_object())
        return storedWith(status, std::move(body), std::move(reply->get_object()));
    QString why = reply ? QStringLiteral("The reply is not a JSON object") : QStringLiteral("The reply is not JSON");
    return notReachedFor(std::move(why), false, status, std::move(body));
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
