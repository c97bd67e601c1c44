/*
 * Builds addresses from the stored link, decodes bodies and turns a write's reply into a
 * WriteOutcome. outcomeOf() looks first for a missing reply, then for a stored status, and treats
 * what is left as a refusal.
 */
#include "Api/request_support.h"

#include "Api/rate_limit.h"
#include "core/http.h"
#include "shared/local/cache_helper.h"

#include <algorithm>

#include <boost/json/parse.hpp>

namespace api {

QString baseUrl()
{
    return CacheHelper::getString(QStringLiteral("link")).value_or(QString()) + QStringLiteral("api/");
}

QUrl address(const QString& path, std::initializer_list<std::pair<QString, QString>> query)
{
    QUrl url(baseUrl() + path);
    // Returns early so that no bare "?" is added.
    if (query.size() == 0)
        return url;
    QByteArray encoded;
    for (const auto& [name, value] : query) {
        if (!encoded.isEmpty())
            encoded += '&';
        // Encoding each part before joining keeps a value from adding parameters: "a&b" becomes
        // "a%26b".
        encoded += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    // The text is already encoded, and strict mode takes it as it is instead of trying to correct
    // it.
    url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    return url;
}

std::optional<boost::json::value> decode(const QByteArray& body, QString* error)
{
    boost::json::error_code ec;
    // Parse errors land in `ec` instead of being thrown.
    boost::json::value value = boost::json::parse(std::string_view(body.constData(), std::size_t(body.size())), ec);
    if (!ec)
        return value;
    if (error)
        *error = QStringLiteral("The reply is not JSON (%1)").arg(QString::fromStdString(ec.message()));
    return std::nullopt;
}

WriteOutcome outcomeOf(const net::HttpResponse& response, std::initializer_list<int> storedStatuses)
{
    if (!response.hasStatus()) {
        WriteOutcome failed = WriteOutcome::notReachedFor(response.errorText, response.outcome == net::HttpResponse::Outcome::Timeout);
        failed.noReply = true;
        return failed;
    }
    if (std::find(storedStatuses.begin(), storedStatuses.end(), response.status) != storedStatuses.end())
        return WriteOutcome::storedIfAnswered(response.status, response.body);
    const auto reply = json::parse(response.body);
    boost::json::object object;
    if (reply && reply->is_object())
        object = reply->get_object();
    const bool limited = reply && isRateLimited(response.status, *reply);
    // The second test catches a 429 whose body is not JSON, where `limited` is false for want of a
    // reply.
    return WriteOutcome::refusedWith(response.status, response.body, std::move(object), limited || response.status == 429);
}

WriteOutcome outcomeOf(const net::HttpResponse& response)
{
    return outcomeOf(response, {200});
}

} // namespace api
