#include "Api/write_outcome.h"

#include "core/json.h"

#include <QStringDecoder>
#include <QTextBoundaryFinder>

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

// Whether the text holds markup: a tag's opening ("<b", "</p", "<!DOCTYPE") with a ">" after it, or,
// in a text cut short (`runsOn`), one whose ">" may lie beyond the cut. One pass, whatever the text.
bool holdsMarkup(QStringView text, bool runsOn)
{
    const qsizetype lastClose = text.lastIndexOf(u'>');
    const auto space = [&text](qsizetype at) { return at < text.size() && text[at].isSpace(); };
    for (qsizetype at = text.indexOf(u'<'); at >= 0; at = text.indexOf(u'<', at + 1)) {
        qsizetype name = at + 1;
        while (space(name))
            ++name;
        if (name < text.size() && text[name] == u'/')
            ++name;
        while (space(name))
            ++name;
        if (name >= text.size())
            break;
        const char16_t c = text[name].unicode();
        const bool opens = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'!';
        if (opens && (runsOn || name < lastClose))
            return true;
    }
    return false;
}

// `text` (already one line) cut to fewer than `limit` characters and an ellipsis: at the end of a word
// when one ends in the last third, else at the end of a character (never inside a surrogate pair or
// before a combining mark).
QString cutShort(const QString& text, qsizetype limit)
{
    qsizetype end = std::min(text.size(), limit - 1);
    if (end < text.size()) {
        if (const qsizetype space = text.lastIndexOf(u' ', end); space >= end * 2 / 3) {
            end = space;
        } else {
            QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
            characters.setPosition(end);
            if (!characters.isAtBoundary())
                end = std::max<qsizetype>(characters.toPreviousBoundary(), 0);
        }
    }
    QString shown = text.left(end);
    while (!shown.isEmpty() && shown.back().isSpace())
        shown.chop(1);
    return shown + QChar(0x2026);
}

// The first text among a field's errors ({"field": ["text", …]} or {"field": "text"}), as words.
QString firstError(const boost::json::object& errors)
{
    for (const auto& [field, value] : errors) {
        if (const auto* texts = value.if_array()) {
            for (const auto& text : *texts)
                if (text.is_string())
                    if (QString words = WriteOutcome::serverWords(json::textOf(text)); !words.isEmpty())
                        return words;
        } else if (value.is_string()) {
            if (QString words = WriteOutcome::serverWords(json::textOf(value)); !words.isEmpty())
                return words;
        }
    }
    return {};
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
    // Only the beginning is read: what is told comes from it, and a reply of any size costs the same.
    constexpr qsizetype window = sentenceLimit * 4;
    const bool runsOn = text.size() > window;
    const QStringView head = text.left(window);
    QString line;
    line.reserve(head.size());
    bool gap = false;
    for (const QChar c : head) {
        if (c.isSpace() || c.category() == QChar::Other_Control) {
            gap = !line.isEmpty();
            continue;
        }
        if (gap)
            line += u' ';
        gap = false;
        line += c;
    }
    if (line.isEmpty() || line == QLatin1String("{}") || line == QLatin1String("[]") || line == QLatin1String("null") ||
        holdsMarkup(line, runsOn))
        return {};
    if (!runsOn && line.size() <= sentenceLimit)
        return line;
    return cutShort(line, sentenceLimit);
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
