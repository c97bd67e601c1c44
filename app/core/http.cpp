#include "core/http.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>

#include <cstring>

namespace net {

std::optional<boost::json::value> HttpResponse::json() const
{
    if (!hasStatus() || body.isEmpty())
        return std::nullopt;
    return json::parse(body);
}

HttpRequest& HttpRequest::header(const QByteArray& name, const QByteArray& value)
{
    for (auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return *this;
        }
    }
    headers.append({name, value});
    return *this;
}

HttpRequest& HttpRequest::bearer(const QString& token)
{
    return header("Authorization", "Bearer " + token.toUtf8());
}

HttpRequest& HttpRequest::jsonBody(const boost::json::value& value)
{
    body = json::toBytes(value);
    return header("Content-Type", "application/json");
}

HttpRequest& HttpRequest::formBody(const QList<QPair<QString, QString>>& fields)
{
    QByteArray encoded;
    for (const auto& [name, value] : fields) {
        if (!encoded.isEmpty())
            encoded += '&';
        encoded += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    body = encoded;
    return header("Content-Type", "application/x-www-form-urlencoded");
}

HttpRequest& HttpRequest::field(const QString& name, const QString& value)
{
    multipart = true;
    multipartFields.emplace_back(name, value);
    return *this;
}

HttpRequest& HttpRequest::file(MultipartFile f)
{
    multipart = true;
    multipartFiles.push_back(std::move(f));
    return *this;
}

HttpRequest& HttpRequest::withTimeout(std::chrono::milliseconds duration)
{
    timeout = duration;
    return *this;
}

HttpRequest& HttpRequest::withIdleTimeout(std::chrono::milliseconds duration)
{
    idleTimeout = duration;
    return *this;
}

HttpRequest& HttpRequest::withReplyTimeout(std::chrono::milliseconds duration)
{
    replyTimeout = duration;
    return *this;
}

HttpRequest& HttpRequest::cancelledBy(CancelHandle handle)
{
    cancel = std::move(handle);
    return *this;
}

void Cancellation::cancel()
{
    if (cancelled_)
        return;
    cancelled_ = true;
    if (auto abort = std::move(abort_))
        abort();
}

QNetworkAccessManager& networkManager()
{
    static QNetworkAccessManager* manager = [] {
        auto* m = new QNetworkAccessManager();
        m->setAutoDeleteReplies(false);
        m->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        return m;
    }();
    return *manager;
}

QUrl endpoint(const QString& base, const QString& path, const QUrlQuery& query)
{
    QUrl url(base + path);
    if (!query.isEmpty())
        url.setQuery(query);
    return url;
}

namespace {

bool isConnectionFailure(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
        return true;
    default:
        return false;
    }
}

// The body of one request, handed to the network layer once and never rewound. Qt sends a request a
// second time by itself when the connection closes before the reply and it can rewind the body; with
// this body it reports the lost connection instead, so that one action is one request.
class OneShotBody final : public QIODevice {
public:
    void append(QByteArray bytes)
    {
        const qint64 length = bytes.size();
        total_ += length;
        pieces_.push_back({std::move(bytes), nullptr, length});
    }

    // The file's content, read while the body is sent; false when it cannot be opened.
    bool appendFile(const QString& path)
    {
        auto file = std::make_unique<QFile>(path);
        if (!file->open(QIODevice::ReadOnly))
            return false;
        const qint64 length = file->size();
        total_ += length;
        pieces_.push_back({{}, std::move(file), length});
        return true;
    }

    bool start() { return open(QIODevice::ReadOnly | QIODevice::Unbuffered); }

    bool isSequential() const override { return false; } // the length is known: sent as Content-Length
    qint64 size() const override { return total_; }
    bool reset() override { return false; }
    bool seek(qint64 position) override { return position == pos() && QIODevice::seek(position); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        qint64 done = 0;
        while (done < maxSize && current_ < pieces_.size()) {
            Piece& piece = pieces_[current_];
            const qint64 wanted = std::min(piece.length - piece.sent, maxSize - done);
            if (wanted == 0) {
                ++current_;
                continue;
            }
            qint64 got = wanted;
            if (piece.file)
                got = piece.file->read(data + done, wanted);
            else
                std::memcpy(data + done, piece.bytes.constData() + piece.sent, std::size_t(wanted));
            if (got <= 0)
                return -1; // the file shrank or cannot be read: the request fails rather than sends less
            piece.sent += got;
            done += got;
        }
        return done;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    struct Piece {
        QByteArray bytes;
        std::unique_ptr<QFile> file;
        qint64 length = 0;
        qint64 sent = 0;
    };
    std::vector<Piece> pieces_;
    std::size_t current_ = 0;
    qint64 total_ = 0;
};

// A header value for a multipart part: quotes and line breaks cannot end the value or start a header.
QByteArray partValue(const QString& text)
{
    QByteArray value = text.toUtf8();
    for (char& c : value)
        if (c == '"' || c == '\r' || c == '\n')
            c = '_';
    return value;
}

// The multipart/form-data body of the request (fields, then files) and its content type; none when a
// file cannot be opened.
std::unique_ptr<OneShotBody> buildMultipart(const HttpRequest& request, QByteArray& contentType, QString& error)
{
    const QByteArray boundary = "boundary_.oOo._" + QByteArray::number(QRandomGenerator::global()->generate64(), 36) +
        QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    contentType = "multipart/form-data; boundary=\"" + boundary + '"';
    auto body = std::make_unique<OneShotBody>();
    const QByteArray delimiter = "--" + boundary + "\r\n";
    for (const auto& [name, value] : request.multipartFields)
        body->append(delimiter + "Content-Disposition: form-data; name=\"" + partValue(name) + "\"\r\n\r\n" + value.toUtf8() + "\r\n");
    for (const MultipartFile& f : request.multipartFiles) {
        const QString fileName = f.fileName.isEmpty() ? QFileInfo(f.filePath).fileName() : f.fileName;
        body->append(delimiter + "Content-Disposition: form-data; name=\"" + partValue(f.field) + "\"; filename=\"" + partValue(fileName) +
                     "\"\r\nContent-Type: " +
                     (f.contentType.isEmpty() ? QByteArray("application/octet-stream") : partValue(QString::fromLatin1(f.contentType))) +
                     "\r\n\r\n");
        if (!body->appendFile(f.filePath)) {
            error = QStringLiteral("Cannot read the file %1").arg(f.filePath);
            return nullptr;
        }
        body->append("\r\n");
    }
    body->append("--" + boundary + "--\r\n");
    return body;
}

// Whether the network layer may send the request again after the connection was lost before the
// reply: only a read without a body.
bool mayRepeat(const HttpRequest& request)
{
    return (request.method == "GET" || request.method == "HEAD") && request.body.isEmpty() && !request.multipart;
}

struct Attempt {
    HttpResponse response;
    bool lostBeforeReply = false; // the connection closed before any reply arrived
};

// Sends the request once; `deadline` bounds the wait when the request has a time-out.
QCoro::Task<Attempt> sendOnce(HttpRequest request, QDeadlineTimer deadline)
{
    Attempt attempt;
    HttpResponse& response = attempt.response;

    QNetworkRequest netRequest(request.url);
    for (const auto& [name, value] : request.headers)
        netRequest.setRawHeader(name, value);

    std::unique_ptr<OneShotBody> body;
    if (request.multipart) {
        QByteArray contentType;
        body = buildMultipart(request, contentType, response.errorText);
        if (!body)
            co_return attempt;
        netRequest.setRawHeader("Content-Type", contentType);
    } else {
        body = std::make_unique<OneShotBody>();
        body->append(request.body);
    }
    body->start();

    if (request.timeout && deadline.hasExpired()) {
        response.outcome = HttpResponse::Outcome::Timeout;
        response.errorText = QStringLiteral("The request timed out");
        co_return attempt;
    }
    if (request.cancel && request.cancel->isCancelled()) {
        response.cancelled = true;
        response.errorText = QStringLiteral("Cancelled");
        co_return attempt;
    }

    QNetworkReply* raw = networkManager().sendCustomRequest(netRequest, request.method, body.get());
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(raw, [](QNetworkReply* r) { r->deleteLater(); });
    body.release()->setParent(raw); // the body lives as long as the reply

    bool timedOut = false;
    QTimer timer;
    if (request.timeout) {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, raw, [raw, &timedOut] {
            timedOut = true;
            raw->abort();
        });
        timer.start(std::max<qint64>(0, deadline.remainingTime()));
    }
    // Every byte that moves, either way, restarts the wait for the next one.
    QTimer idle;
    bool awaitingReply = false; // the whole body is out and no answer has begun
    bool unanswered = false;    // the wait for the answer ran out
    if (request.idleTimeout) {
        idle.setSingleShot(true);
        idle.setInterval(*request.idleTimeout);
        QObject::connect(&idle, &QTimer::timeout, raw, [raw, &timedOut, &awaitingReply, &unanswered] {
            timedOut = true;
            unanswered = awaitingReply;
            raw->abort();
        });
        const std::chrono::milliseconds between = *request.idleTimeout;
        const std::chrono::milliseconds replyWait = request.replyTimeout.value_or(between);
        const auto moved = [&idle, &awaitingReply, between] {
            awaitingReply = false;
            idle.setInterval(between);
            idle.start();
        };
        // The last byte of the body is out: the server's answer may take its ordinary time.
        QObject::connect(raw, &QNetworkReply::uploadProgress, &idle,
                         [&idle, &awaitingReply, between, replyWait](qint64 sent, qint64 total) {
                             awaitingReply = total > 0 && sent >= total;
                             idle.setInterval(awaitingReply ? replyWait : between);
                             idle.start();
                         });
        QObject::connect(raw, &QNetworkReply::downloadProgress, &idle, moved);
        QObject::connect(raw, &QNetworkReply::metaDataChanged, &idle, moved);
        idle.start();
    }
    bool cancelled = false;
    if (request.cancel) {
        request.cancel->setAbort([reply = QPointer<QNetworkReply>(raw), &cancelled] {
            cancelled = true;
            if (reply)
                reply->abort();
        });
    }

    if (!raw->isFinished())
        co_await qCoro(raw).waitForFinished();
    timer.stop();
    idle.stop();
    if (request.cancel)
        request.cancel->setAbort({});

    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (cancelled) {
        response.outcome = HttpResponse::Outcome::OtherError;
        response.cancelled = true;
        response.errorText = QStringLiteral("Cancelled");
    } else if (timedOut) {
        response.outcome = HttpResponse::Outcome::Timeout;
        response.unanswered = unanswered;
        response.errorText = QStringLiteral("The request timed out");
    } else if (status.isValid()) {
        response.outcome = HttpResponse::Outcome::Status;
        response.status = status.toInt();
        response.body = raw->readAll();
        for (const auto& pair : raw->rawHeaderPairs())
            response.headers.append(pair);
    } else if (raw->error() == QNetworkReply::RemoteHostClosedError || raw->error() == QNetworkReply::ContentReSendError ||
               raw->error() == QNetworkReply::NoError) {
        // Closed before any reply: Qt could not send the request again (its body cannot be rewound)
        // and ends the reply without a status.
        attempt.lostBeforeReply = true;
        response.outcome = HttpResponse::Outcome::NoConnection;
        response.errorText = QStringLiteral("Not reached: the connection closed before the server answered");
    } else if (isConnectionFailure(raw->error())) {
        response.outcome = HttpResponse::Outcome::NoConnection;
        response.errorText = raw->errorString();
    } else {
        response.outcome = HttpResponse::Outcome::OtherError;
        response.errorText = raw->errorString();
    }
    co_return attempt;
}

} // namespace

QCoro::Task<HttpResponse> send(HttpRequest request)
{
    if (!request.url.isValid() || request.url.scheme().isEmpty()) {
        HttpResponse response;
        response.errorText = QStringLiteral("Invalid address: %1").arg(request.url.toString());
        co_return response;
    }
    const QDeadlineTimer deadline = request.timeout ? QDeadlineTimer(*request.timeout) : QDeadlineTimer(QDeadlineTimer::Forever);
    Attempt attempt = co_await sendOnce(request, deadline);
    if (attempt.lostBeforeReply && mayRepeat(request))
        attempt = co_await sendOnce(request, deadline); // a read may be repeated once
    co_return std::move(attempt.response);
}

} // namespace net
