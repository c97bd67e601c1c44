/*
 * Sends the saved-filter requests and turns the replies into plain results. Reads go through
 * replyData and fall back to an empty list or map, while writes go through report, which gives a
 * WriteOutcome and logs failures. The calls are static coroutines that share no state, so each one
 * builds its request from its own arguments.
 */
#include "modules/filters/cubit/filter.h"

#include "Api/api_request.h"
#include "Api/request_support.h"
#include "core/http.h"
#include "shared/screen_parts/screen_writes.h"

#include <QDebug>

namespace {

// Every call, with or without a body, carries the bearer token and the JSON content type.
net::HttpRequest request(QByteArray method, QUrl url, const QString& token)
{
    net::HttpRequest out(std::move(method), std::move(url));
    out.bearer(token).header("Content-Type", "application/json");
    return out;
}

boost::json::object modelBody(const QString& model)
{
    return {{"filter_model", Filter::filterModel(model).toStdString()}};
}

// The reply's "data" when the status is 200 and the body is a JSON object; none otherwise.
std::optional<boost::json::value> replyData(const net::HttpResponse& response, const char* call)
{
    if (!response.hasStatus()) {
        qDebug().noquote() << call << response.errorText;
        return std::nullopt;
    }
    if (response.status != 200) {
        qDebug().noquote() << call << "status" << response.status;
        return std::nullopt;
    }
    QString error;
    const auto reply = api::decode(response.body, &error);
    const auto* object = reply ? reply->if_object() : nullptr;
    if (!object) {
        qDebug().noquote() << call << (reply ? QStringLiteral("The reply is not a JSON object") : error);
        return std::nullopt;
    }
    // A reply without "data" gives a JSON null rather than nothing. The callers test for an array
    // or an object, so both end in their empty result.
    const auto* data = object->if_contains("data");
    return data ? *data : boost::json::value();
}

// The write's outcome; every one but stored is reported on the debug console.
// `created`: the create endpoint, which answers a stored record with 200 or 201.
WriteOutcome report(const net::HttpResponse& response, const char* call, bool created = false)
{
    WriteOutcome outcome = created ? api::outcomeOf(response, {200, 201}) : api::outcomeOf(response);
    if (!response.hasStatus())
        qDebug().noquote() << call << response.errorText;
    else if (!outcome.stored())
        qDebug().noquote() << call << "status" << response.status;
    return outcome;
}

} // namespace

QString Filter::filterModel(const QString& model)
{
    // The doubled backslashes are C++ escapes: "Ticket" becomes App\Models\Ticket with single
    // ones.
    return QStringLiteral("App\\Models\\") + model;
}

// The strings are taken by value, so the coroutine keeps its own copies while it waits for the
// network.
QCoro::Task<boost::json::array> Filter::getFilter(QString token, QString model)
{
    auto call = request("POST", api::address(QStringLiteral("getFilter")), token);
    call.jsonBody(modelBody(model));
    const auto data = replyData(co_await net::send(std::move(call)), "getFilter:");
    if (data && data->is_array())
        co_return data->get_array();
    co_return {};
}

QCoro::Task<SavedFilter> Filter::getActiveFilter(QString token, QString model)
{
    auto call = request("POST", api::address(QStringLiteral("getActiveFilterV2")), token);
    call.jsonBody(modelBody(model));
    const auto data = replyData(co_await net::send(std::move(call)), "getActiveFilter:");
    // A "data" that is null or a list, not a map, is treated as no active filter.
    if (data && data->is_object())
        co_return data->get_object();
    co_return {};
}

QCoro::Task<WriteOutcome> Filter::createFilter(QString token, SavedFilter filter)
{
    boost::json::object body{{"model", "Filter"}};
    // The filter is this coroutine's own copy, so its values can be moved out. They are laid over
    // "model", so a member of that name in the filter would take its place.
    for (auto& [key, value] : filter)
        body[key] = std::move(value);
    auto call = request("POST", api::address(QStringLiteral("create")), token);
    call.jsonBody(body);
    co_return report(co_await net::send(std::move(call)), "createFilter:", true);
}

QCoro::Task<WriteOutcome> Filter::deleteFilter(QString token, QString filterId)
{
    // The model and the id travel with the address; this POST has no body.
    const auto url = api::address(QStringLiteral("deleteFilter"), {{"model", "Filter"}, {"id", filterId}});
    co_return report(co_await net::send(request("POST", url, token)), "deleteFilter:");
}

QCoro::Task<WriteOutcome> Filter::setActiveFilter(QString token, QString model, QString filterId)
{
    // The model name is sent as given; the "App\Models\" prefix is not added here as it is in
    // modelBody.
    const auto url = api::address(QStringLiteral("setActiveFilter"), {{"filter_model", model}, {"filter_id", filterId}});
    co_return report(co_await net::send(request("GET", url, token)), "setActiveFilter:");
}

QCoro::Task<WriteOutcome> Filter::resetAllFilter(QString filterModel)
{
    const auto url = api::address(QStringLiteral("resetAllFilter"), {{"filter_model", filterModel}});
    const QString token = api::storedToken();
    co_return report(co_await net::send(request("GET", url, token)), "resetAllFilter:");
}
