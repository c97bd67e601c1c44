#pragma once
// What every tenant request of the generic calls shares: the address is the preference "link" followed
// by "api/" and the endpoint, read at each call; the body is JSON with the bearer token.

#include "core/http.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace api {

// POST of a JSON body to the endpoint under the tenant's "api/", with the bearer token.
net::HttpRequest post(const QString& endpoint, const QString& token, const boost::json::value& body,
                      std::optional<std::chrono::milliseconds> timeout);

// What a refresh request writes to the log for each way it can fail.
struct ListCallTexts {
    QString notList;     // followed by the kind of value received
    QString otherStatus; // followed by the body
    QString timeout;
    QString noConnection;
    QString exception; // followed by the error
};

// The answer of a request whose reply is a JSON list of maps: the list, or the status of the failure
// record to answer instead (300 for another status, 400 for any other failure), already logged.
struct ListReply {
    std::optional<boost::json::array> list;
    int failureStatus = 400;
    // The server itself refused the request in its own JSON (a status other than 200 that is no outage):
    // a part of what was asked may be at fault. Any other failure is an outage (isOutage).
    bool refused = false;
};
QCoro::Task<ListReply> postForList(QString endpoint, boost::json::value body, std::chrono::milliseconds timeout, ListCallTexts texts);

// Whether a reply says the server is busy: a refused burst (isRateLimited: 429, or "Too Many Attempts"
// in the reply, whatever the status) or 503.
bool isBusy(const net::HttpResponse& response);

// Whether a reply says the server cannot be reached as it is now, whatever was asked: no reply (a
// time-out, no connection, a closed connection), a busy server (isBusy), a gateway's 502, 503 or 504, or
// a body that is not JSON (a proxy's page in front of a server that is down, whatever its status).
bool isOutage(const net::HttpResponse& response);

// The preference "token"; empty when none is stored.
QString storedToken();

// The kind of a JSON value as a word for the log: "object", "list", "text", "number", "boolean", "null".
QString kindOf(const boost::json::value& value);

// Writes a line to the log file without waiting for it.
void log(const QString& message);
// Writes a line to the debug console.
void console(const QString& message);

} // namespace api
