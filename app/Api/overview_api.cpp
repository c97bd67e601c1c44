/*
 * Asks the server for the overview counts and returns the reply's "data" object, or the zero
 * record when the status is not 200 or the object is missing. On the way the reply's "eTag" is
 * written to the store as text.
 */
#include "Api/overview_api.h"

#include "Api/request_support.h"
#include "core/http.h"
#include "shared/local/hive_service.h"

QCoro::Task<RecordMap> OverviewApi::getTicketAndTasksOverview(QString token)
{
    const RecordMap zero{{"new", 0}, {"overDue", 0}};
    // Taken before the request, so the store write belongs to the session that asked.
    const session::Work work = session::Work::now();

    net::HttpRequest request("POST", api::address(QStringLiteral("getTicketAndTasksOverview")));
    request.bearer(token).header("Accept", "application/json");
    const net::HttpResponse response = co_await net::send(std::move(request));
    if (!response.isStatus(200))
        co_return zero;

    const auto reply = json::parse(response.body);
    const RecordMap* object = reply ? reply->if_object() : nullptr;
    if (!object)
        co_return zero;
    const auto* tag = object->if_contains("eTag");
    HiveService::writeData(QStringLiteral("getTicketAndTasksOverview"),
                           boost::json::value(json::stdTextOf(tag ? *tag : boost::json::value())), work);
    if (const RecordMap* data = json::object(*object, "data"))
        co_return *data;
    co_return zero;
}
