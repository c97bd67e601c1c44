#pragma once
// What a write to the server came to, as one value: the record stored, the write refused by the server,
// or the server not reached. Every write call answers it; the screens turn it into what the user sees.

#include "core/server_text.h"

#include <boost/json/object.hpp>

#include <QByteArray>
#include <QString>

struct WriteOutcome {
    enum class Kind {
        Stored,     // the server stored the record (a failed refresh of the cache afterwards is only logged)
        Refused,    // the server answered another status, or refused a burst of requests
        NotReached, // no usable answer: time-out, no connection, or a reply that is not the server's answer
    };

    Kind kind = Kind::NotReached;
    int status = 0;             // the reply's HTTP status; 0 when none came
    QByteArray body;            // the reply as it came; empty when none came
    boost::json::object reply;  // the decoded reply: the stored record's answer, or the refusal as sent
    QString message;            // refused: the server's "message"; not reached: why
    boost::json::object errors; // refused: the server's field "errors" ({"field": ["text", …]}), if any
    bool rateLimited = false;   // refused: a burst refused (status 429 or "Too Many Attempts")
    bool timedOut = false;      // not reached: the server took too long
    bool unanswered = false;    // timed out once the whole request had gone: the server did not answer
    bool cancelled = false;     // not reached: the user cancelled it
    bool noReply = false;       // not reached: no reply came (no connection, the connection closed)

    bool stored() const { return kind == Kind::Stored; }
    bool refused() const { return kind == Kind::Refused; }
    bool notReached() const { return kind == Kind::NotReached; }
    // The reply body as text (empty when none came).
    QString bodyText() const { return QString::fromUtf8(body); }

    // What a bar says of the outcome, in words and never markup: for a refusal the server's "message",
    // else its first field error, else its "error" text, else a short plain reply, else a plain sentence
    // for the status (a page, an empty or unreadable body, "{}" say nothing); for a reply that was not the
    // server's answer, "The server could not be reached. Please try again."; for a time-out, that it took
    // too long; otherwise why it was not reached. The server's words as serverWords() gives them, so a
    // reply of any size fits a bar. Empty for a stored write.
    QString sentence() const;
    // The sentence of a refusal with this status and body (a call outside WriteOutcome that shows why:
    // a failed download, a refused request of a screen's own).
    static QString refusalSentence(int status, const QByteArray& body);

    // The most characters of a server's words a bar tells, the ellipsis included (a few lines).
    static constexpr qsizetype sentenceLimit = servertext::wordsLimit;
    // A text of the server as a bar tells it: servertext::words() within sentenceLimit (its white space
    // made single spaces, cut at a word's end with "…"; empty for markup, structures, "null" or nothing).
    static QString serverWords(QStringView text);

    static WriteOutcome storedWith(int status, QByteArray body, boost::json::object reply);
    // A reply with a status a call judged by its status alone takes as stored: stored when the body is
    // JSON of any kind (an object, a list, true, a number, a text; `reply` holds it when it is an object)
    // or nothing at all (an empty 200, a 204). A body that is not JSON (a proxy's or captive portal's
    // page, other text) is not the server's answer: not reached, the reason in `message`.
    static WriteOutcome storedIfAnswered(int status, QByteArray body);
    // The same for a call that reads the stored record from its reply: only a JSON object, or nothing at
    // all, is its answer; any other body (a JSON list or true as well) is not reached.
    static WriteOutcome storedIfRecord(int status, QByteArray body);
    // Takes "message" and "errors" from the reply.
    static WriteOutcome refusedWith(int status, QByteArray body, boost::json::object reply, bool rateLimited = false);
    static WriteOutcome notReachedFor(QString why, bool timedOut = false, int status = 0, QByteArray body = {});
};
