#pragma once
// What a write to the server came to, as one value: the record stored, the write refused by the server,
// or the server not reached. Every write call answers it; the screens turn it into what the user sees.

#include <boost/json/object.hpp>

#include <QByteArray>
#include <QString>

struct WriteOutcome {
    enum class Kind {
        Stored,     // the server stored the record (a failed refresh of the cache afterwards is only logged)
        Refused,    // the server answered another status, or refused a burst of requests
        NotReached, // no usable answer: time-out, no connection, or a reply that is not a JSON object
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

    bool stored() const { return kind == Kind::Stored; }
    bool refused() const { return kind == Kind::Refused; }
    bool notReached() const { return kind == Kind::NotReached; }
    // The reply body as text (empty when none came).
    QString bodyText() const { return QString::fromUtf8(body); }

    static WriteOutcome storedWith(int status, QByteArray body, boost::json::object reply);
    // A reply with a status the call takes as stored: stored when the body is the call's answer, a JSON
    // object, or nothing at all (a call answered by its status alone: an empty 200, a 204). Any other body
    // (a proxy's or captive portal's page, a JSON list) is not the server's answer: not reached, the
    // reason in `message`.
    static WriteOutcome storedIfAnswered(int status, QByteArray body);
    // Takes "message" and "errors" from the reply.
    static WriteOutcome refusedWith(int status, QByteArray body, boost::json::object reply, bool rateLimited = false);
    static WriteOutcome notReachedFor(QString why, bool timedOut = false, int status = 0, QByteArray body = {});
};
