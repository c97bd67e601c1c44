#include "core/http.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>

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

// Builds the multipart body; none when a file cannot be opened.
std::unique_ptr<QHttpMultiPart> buildMultipart(const HttpRequest& request, QString& error)
{
    auto multi = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    for (const auto& [name, value] : request.multipartFields) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(name));
        part.setBody(value.toUtf8());
        multi->append(part);
    }
    for (const MultipartFile& f : request.multipartFiles) {
        auto* file = new QFile(f.filePath, multi.get());
        if (!file->open(QIODevice::ReadOnly)) {
            error = QStringLiteral("Cannot read the file %1").arg(f.filePath);
            return nullptr;
        }
        QString fileName = f.fileName.isEmpty() ? QFileInfo(f.filePath).fileName() : f.fileName;
        fileName.replace('"', '_');
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(f.field, fileName));
        part.setHeader(QNetworkRequest::ContentTypeHeader,
                       f.contentType.isEmpty() ? QByteArray("application/octet-stream") : f.contentType);
        part.setBodyDevice(file);
        multi->append(part);
    }
    return multi;
}

} // namespace

QCoro::Task<HttpResponse> send(HttpRequest request)
{
    HttpResponse response;
    if (!request.url.isValid() || request.url.scheme().isEmpty()) {
        response.errorText = QStringLiteral("Invalid address: %1").arg(request.url.toString());
        co_return response;
    }

    QNetworkRequest netRequest(request.url);
    for (const auto& [name, value] : request.headers)
        netRequest.setRawHeader(name, value);

    std::unique_ptr<QHttpMultiPart> multipart;
    if (request.multipart) {
        multipart = buildMultipart(request, response.errorText);
        if (!multipart)
            co_return response;
    }

    QNetworkAccessManager& manager = networkManager();
    QNetworkReply* raw = multipart ? manager.sendCustomRequest(netRequest, request.method, multipart.get())
                                   : manager.sendCustomRequest(netRequest, request.method, request.body);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(raw, [](QNetworkReply* r) { r->deleteLater(); });
    if (multipart)
        multipart.release()->setParent(raw); // the body lives as long as the reply

    bool timedOut = false;
    QTimer timer;
    if (request.timeout) {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, raw, [raw, &timedOut] {
            timedOut = true;
            raw->abort();
        });
        timer.start(*request.timeout);
    }

    if (!raw->isFinished())
        co_await qCoro(raw).waitForFinished();
    timer.stop();

    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (timedOut) {
        response.outcome = HttpResponse::Outcome::Timeout;
        response.errorText = QStringLiteral("The request timed out");
    } else if (status.isValid()) {
        response.outcome = HttpResponse::Outcome::Status;
        response.status = status.toInt();
        response.body = raw->readAll();
        for (const auto& pair : raw->rawHeaderPairs())
            response.headers.append(pair);
    } else if (isConnectionFailure(raw->error())) {
        response.outcome = HttpResponse::Outcome::NoConnection;
        response.errorText = raw->errorString();
    } else {
        response.outcome = HttpResponse::Outcome::OtherError;
        response.errorText = raw->errorString();
    }
    co_return response;
}

} // namespace net
