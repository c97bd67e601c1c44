#include "Api/write_outcome.h"

#include "core/json.h"
#include "core/server_text.h"

#include <QStringDecoder>

#include <algorithm>

WriteOutcome WriteOutcome::storedWith(int status, QByteArray body, boost::json::object reply)
{
    WriteOutcome outcome;
    outcome.kind = Kind::Stored;
    outcome.status = status;
    outcome.body = std::move(body);
    outcome.reply = std::move(reply);
    return outcome;
}

namespace {

// A stored status's reply: stored when it is the call's answer (anything JSON, or only an object when
// `recordOnly`), else not reached.
WriteOutcome storedIfAnswer(int status, QByteArray body, bool recordOnly)
{
    if (body.trimmed().isEmpty())
        return WriteOutcome::storedWith(status, std::move(body), {});
    std::optional<boost::json::value> reply = json::parse(body);
    if (reply && reply->is_object())
        return WriteOutcome::storedWith(status, std::move(body), std::move(reply->get_object()));
    if (reply && !recordOnly)
        return WriteOutcome::storedWith(status, std::move(body), {});
    QString why = reply ? QStringLiteral("The reply is not a JSON object") : QStringLiteral("The reply is not JSON");
    return WriteOutcome::notReachedFor(std::move(why), false, status, std::move(body));
}

// The first text among a field's errors ({"field": ["text", …]} or {"field": "text"}), as words.
QString firstError(const boost::json::object& errors)
{
    return servertext::wordsOf(errors, WriteOutcome::sentenceLimit);
}

// A reply that is not JSON but a short line of plain text (a server's "Service Unavailable"): its words.
QString plainReply(const QByteArray& body)
{
    const QByteArray trimmed = body.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > 200 || trimmed.contains('\n') || json::parse(trimmed))
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(trimmed);
    if (utf8.hasError())
        return {};
    for (const QChar c : text)
        if (!c.isPrint())
            return {};
    return WriteOutcome::serverWords(text);
}

// A plain sentence for a refusal's status, when the server gave no words of its own.
QString statusSentence(int status)
{
    switch (status) {
    case 401:
        return QStringLiteral("The server did not accept your sign-in (error 401). Please sign in again.");
    case 403:
        return QStringLiteral("You are not allowed to do this (error 403).");
    case 404:
        return QStringLiteral("The server could not find it (error 404).");
    case 413:
        return QStringLiteral("The server refused it as too large (error 413).");
    case 422:
        return QStringLiteral("The server did not accept the values sent (error 422).");
    case 502:
    case 503:
    case 504:
        return QStringLiteral("The server is unavailable right now (error %1). Please try again later.").arg(status);
    default:
        break;
    }
    if (status >= 500)
        return QStringLiteral("The server ran into a problem (error %1). Please try again later.").arg(status);
    return QStringLiteral("The server refused it (error %1).").arg(status);
}

} // namespace

WriteOutcome WriteOutcome::storedIfAnswered(int status, QByteArray body)
{
    return storedIfAnswer(status, std::move(body), false);
}

WriteOutcome WriteOutcome::storedIfRecord(int status, QByteArray body)
{
    return storedIfAnswer(status, std::move(body), true);
}

QString WriteOutcome::refusalSentence(int status, const QByteArray& body)
{
    std::optional<boost::json::value> reply = json::parse(body);
    boost::json::object object;
    if (reply && reply->is_object())
        object = std::move(reply->get_object());
    return refusedWith(status, body, std::move(object), status == 429).sentence();
}

QString WriteOutcome::serverWords(QStringView text)
{
    return servertext::words(text, sentenceLimit);
}

QString WriteOutcome::sentence() const
{
    static const QString unreached = QStringLiteral("The server could not be reached. Please try again.");
    switch (kind) {
    case Kind::Stored:
        return {};
    case Kind::Refused:
        if (rateLimited)
            return QStringLiteral("Too many attempts. Please wait one minute before trying again.");
        if (QString words = serverWords(message); !words.isEmpty())
            return words;
        if (QString error = firstError(errors); !error.isEmpty())
            return error;
        if (const auto* error = reply.if_contains("error"); error && error->is_string())
            if (QString words = serverWords(json::textOf(*error)); !words.isEmpty())
                return words;
        if (QString text = plainReply(body); !text.isEmpty())
            return text;
        return statusSentence(status);
    case Kind::NotReached:
        if (timedOut)
            return QStringLiteral("The server took too long to answer. Please try again.");
        if (cancelled)
            return QStringLiteral("Cancelled.");
        // No reply, or one that is not the server's own (a proxy's page): the server was not reached.
        if (noReply || status != 0)
            return unreached;
        if (QString why = serverWords(message); !why.isEmpty())
            return why; // why the client could not send it
        return unreached;
    }
    return unreached;
}

WriteOutcome WriteOutcome::refusedWith(int status, QByteArray body, boost::json::object reply, bool rateLimited)
{
    WriteOutcome outcome;
    outcome.kind = Kind::Refused;
    outcome.status = status;
    outcome.body = std::move(body);
    // A "message" that is not text is read as field errors are: its first text, else nothing.
    if (const auto* message = reply.if_contains("message"); message && !message->is_null())
        outcome.message = message->is_string() ? json::textOf(*message) : servertext::wordsOf(*message, sentenceLimit);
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
