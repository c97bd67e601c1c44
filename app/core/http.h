#pragma once
// One HTTP helper for the whole process: builds a request, applies an optional time-out and tells the
// outcome apart (a status with its body, a time-out, no connection, another error). Never throws.
// One call sends one request: a request is never sent again by itself when the connection is lost
// before the reply, except a read without a body (GET, HEAD), which is repeated once.

#include "core/json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace net {

struct HttpResponse {
    // NoConnection: the server was not reached, or the connection closed before it answered ("not
    // reached"; the request may have arrived, so only the user's own retry sends it again).
    enum class Outcome { Status, Timeout, NoConnection, OtherError };

    Outcome outcome = Outcome::OtherError;
    int status = 0;    // with Outcome::Status
    QByteArray body;   // with Outcome::Status
    QString errorText; // what went wrong, for the log
    QList<QPair<QByteArray, QByteArray>> headers;
    bool cancelled = false;  // with Outcome::OtherError: the caller's cancel ended it
    bool unanswered = false; // with Outcome::Timeout: the whole body had gone and no answer began

    bool hasStatus() const { return outcome == Outcome::Status; }
    bool isStatus(int code) const { return hasStatus() && status == code; }
    // The body parsed as JSON; none when there is no body or it is not JSON.
    std::optional<boost::json::value> json() const;
};

struct MultipartFile {
    QString field;
    QString filePath;
    QString fileName;       // sent as the part's file name; empty: the file's own name
    QByteArray contentType; // empty: application/octet-stream
};

// Lets the caller end a request in flight (a Cancel button): cancel() aborts it, and the request
// answers OtherError with `cancelled` set. Cancelled before the request starts, nothing is sent.
class Cancellation {
public:
    void cancel();
    bool isCancelled() const { return cancelled_; }
    // The request in flight registers how to abort it (none when it ended).
    void setAbort(std::function<void()> abort) { abort_ = std::move(abort); }

private:
    bool cancelled_ = false;
    std::function<void()> abort_;
};
using CancelHandle = std::shared_ptr<Cancellation>;

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool multipart = false;
    std::vector<std::pair<QString, QString>> multipartFields;
    std::vector<MultipartFile> multipartFiles;
    std::optional<std::chrono::milliseconds> timeout;
    // No byte sent or received for this long ends the request as a time-out; a slow transfer that keeps
    // moving is never cut short.
    std::optional<std::chrono::milliseconds> idleTimeout;
    // With idleTimeout: once the whole body is sent, how long the server may take before its reply
    // begins (it may be storing what it received); the reply's bytes then move under idleTimeout again.
    std::optional<std::chrono::milliseconds> replyTimeout;
    CancelHandle cancel;

    HttpRequest() = default;
    HttpRequest(QByteArray method, QUrl url)
        : method(std::move(method))
        , url(std::move(url))
    {
    }

    HttpRequest& header(const QByteArray& name, const QByteArray& value);
    HttpRequest& bearer(const QString& token);                           // "Authorization: Bearer <token>"
    HttpRequest& jsonBody(const boost::json::value& value);              // and "Content-Type: application/json"
    HttpRequest& formBody(const QList<QPair<QString, QString>>& fields); // URL-encoded form
    HttpRequest& field(const QString& name, const QString& value);       // multipart text field
    HttpRequest& file(MultipartFile file);                               // multipart file
    HttpRequest& withTimeout(std::chrono::milliseconds duration);
    HttpRequest& withIdleTimeout(std::chrono::milliseconds duration);
    HttpRequest& withReplyTimeout(std::chrono::milliseconds duration);
    HttpRequest& cancelledBy(CancelHandle handle);
};

// The process-wide network access manager.
QNetworkAccessManager& networkManager();

// base + path + query; base ends with "/", path has no leading "/".
QUrl endpoint(const QString& base, const QString& path, const QUrlQuery& query = {});

// Sends the request. A multipart file that cannot be read sends nothing and answers OtherError. The
// time-out bounds the whole call, a repeated read included.
QCoro::Task<HttpResponse> send(HttpRequest request);

} // namespace net
