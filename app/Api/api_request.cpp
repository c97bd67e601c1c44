/*
 * Turns an endpoint and a JSON body into a tenant request and sorts what comes back into an
 * answer, a refusal or an outage. postForList builds on post and storedToken, logs each failure
 * under the caller's own text, and leaves it to isOutage to decide whether the server itself
 * refused. isBusy and isOutage read the same response and consult its body only when the status
 * alone does not settle the matter.
 */
#include "Api/api_request.h"

#include "Api/rate_limit.h"
#include "core/session.h"
#include "shared/local/app_logger.h"
#include "shared/local/cache_helper.h"

#include <QDebug>

#include <algorithm>

namespace api {

net::HttpRequest post(const QString& endpoint, const QString& token, const boost::json::value& body,
                      std::optional<std::chrono::milliseconds> timeout)
{
    // Joined with no separator of its own, so the preference has to end in a slash: "x/" gives
    // "x/api/".
    const QString base = CacheHelper::getString(QString::fromUtf8("link")).value_or(QString()) + QLatin1String("api/");
    net::HttpRequest request("POST", net::endpoint(base, endpoint));
    request.bearer(token).jsonBody(body);
    // Without a timeout the request is returned as built, and a caller may still set one on it, as
    // the schedule read does.
    if (timeout)
        request.withTimeout(*timeout);
    return request;
}

QCoro::Task<ListReply> postForList(QString endpoint, boost::json::value body, std::chrono::milliseconds timeout, ListCallTexts texts)
{
    const net::HttpResponse response = co_await net::send(post(endpoint, storedToken(), body, timeout));
    QString error;
    switch (response.outcome) {
    case net::HttpResponse::Outcome::Timeout:
        log(texts.timeout);
        co_return ListReply{};
    case net::HttpResponse::Outcome::NoConnection:
        log(texts.noConnection);
        co_return ListReply{};
    case net::HttpResponse::Outcome::OtherError:
        error = response.errorText;
        break;
    case net::HttpResponse::Outcome::Status:
        if (response.status != 200) {
            log(texts.otherStatus + QString::fromUtf8(response.body));
            // A 422 with a JSON body counts as refused; a 503, or a 422 carrying an HTML page,
            // does not, because isOutage is true for both.
            co_return ListReply{std::nullopt, 300, !isOutage(response)};
        }
        if (auto reply = response.json(); !reply) {
            error = QString::fromUtf8("The reply is not JSON");
        } else if (!reply->is_array()) {
            log(texts.notList + kindOf(*reply));
            error = QString::fromUtf8("Expected a list response");
        } else if (!std::all_of(reply->get_array().begin(), reply->get_array().end(),
                                [](const boost::json::value& v) { return v.is_object(); })) {
            error = QString::fromUtf8("Expected a list of maps");
        } else {
            co_return ListReply{std::move(reply->get_array()), 200, true};
        }
        break;
    }
    log(texts.exception + error);
    co_return ListReply{}; // a 200 that is not the call's list: not the server's own refusal
}

bool isBusy(const net::HttpResponse& response)
{
    if (response.outcome != net::HttpResponse::Outcome::Status)
        return false;
    if (response.status == 503)
        return true;
    const auto reply = response.json();
    // A body that is not JSON is passed on as null, so the status can still mark the reply as rate
    // limited.
    return isRateLimited(response.status, reply ? *reply : boost::json::value());
}

bool isOutage(const net::HttpResponse& response)
{
    if (response.outcome != net::HttpResponse::Outcome::Status)
        return true;
    if (response.status == 502 || response.status == 503 || response.status == 504)
        return true;
    const auto reply = response.json();
    // The body decides last: a 404 with a JSON body is an answer, a 404 with a proxy's page is an
    // outage.
    return !reply || isRateLimited(response.status, *reply);
}

QString storedToken()
{
    return Session::instance().token().value_or(QString());
}

QString kindOf(const boost::json::value& value)
{
    switch (value.kind()) {
    case boost::json::kind::object:
        return QString::fromUtf8("object");
    case boost::json::kind::array:
        return QString::fromUtf8("list");
    case boost::json::kind::string:
        return QString::fromUtf8("text");
    case boost::json::kind::bool_:
        return QString::fromUtf8("boolean");
    case boost::json::kind::null:
        return QString::fromUtf8("null");
    default:
        return QString::fromUtf8("number");
    }
}

void log(const QString& message)
{
    AppLogger::log(message); // not waited for
}

void console(const QString& message)
{
    qDebug().noquote() << message;
}

} // namespace api
