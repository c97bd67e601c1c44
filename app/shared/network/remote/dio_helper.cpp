/*
 * Posts a JSON body to the tenant's API and turns the reply into a DioResponse. init() checks the
 * address given to the object and copies it into one string shared by the whole process; the
 * static postData() reads that string only when the preference "link" is absent, so with a link
 * set it works before init() too.
 */
#include "shared/network/remote/dio_helper.h"

#include "build_settings.h"
#include "core/http.h"
#include "core/logging.h"
#include "shared/local/cache_helper.h"

namespace {

QString& clientBase()
{
    static QString base;
    return base;
}

} // namespace

DioHelper::DioHelper(QString baseUrl)
    : baseUrl_(std::move(baseUrl))
{
}

QCoro::Task<bool> DioHelper::init()
{
    const QUrl url(baseUrl_);
    // A host written without a scheme still parses as a valid URL, but a relative one, hence the
    // extra checks. A refusal leaves the address recorded earlier in place.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) {
        qCWarning(lcHttp).noquote() << "The API address is not an absolute address:" << baseUrl_;
        co_return false;
    }
    clientBase() = baseUrl_;
    co_return true;
}

QString DioHelper::startBaseUrl()
{
    const std::optional<QString> link = CacheHelper::getString(QStringLiteral("link"));
    return (link ? *link : QString::fromUtf8(build_settings::defaultLink)) + QStringLiteral("api/");
}

QString DioHelper::baseUrl()
{
    return clientBase();
}

QCoro::Task<DioResponse> DioHelper::postData(boost::json::object data, QString token, QString path)
{
    DioResponse response;
    // The tenant signed in to now, not the one of the last start: the token must go to its own server.
    const std::optional<QString> link = CacheHelper::getString(QStringLiteral("link"));
    const QString base = link ? *link + QStringLiteral("api/") : clientBase();
    if (base.isEmpty()) {
        response.error = QStringLiteral("The account client was not initialised");
        co_return response;
    }

    net::HttpRequest request("POST", net::endpoint(base, path));
    request.jsonBody(data).bearer(token);
    if (const auto lang = CacheHelper::getData(QStringLiteral("lang")))
        request.header("lang", CacheHelper::textOf(*lang).toUtf8());

    const net::HttpResponse reply = co_await net::send(std::move(request));
    // Without a status the reply never reached HTTP level: statusCode stays 0 and data stays null.
    if (!reply.hasStatus()) {
        response.error = reply.errorText;
        co_return response;
    }
    response.statusCode = reply.status;
    if (!reply.body.isEmpty()) {
        if (auto decoded = json::parse(reply.body))
            response.data = std::move(*decoded);
        else
            response.data = json::toJson(QString::fromUtf8(reply.body));
    }
    // A 404 therefore gives ok = true, and callers must look at statusCode as well; a 500 gives ok
    // = false but keeps its status and body.
    response.ok = reply.status < 500;
    if (!response.ok)
        response.error = QStringLiteral("The server answered with status %1").arg(reply.status);
    co_return response;
}
