#include "modules/leads/lead_lookups.h"

#include "Api/get_list_api.h"
#include "core/http.h"
#include "core/json.h"

#include <QDebug>

namespace leads {

QCoro::Task<boost::json::object> fetchLeadStates(QString token)
{
    net::HttpRequest request("GET", net::endpoint(GetListApi::url(), QStringLiteral("getLeadsStatus")));
    request.bearer(token).header("Accept", "application/json");
    const net::HttpResponse response = co_await net::send(std::move(request));
    boost::json::object states;
    if (response.isStatus(200)) {
        if (auto json = response.json(); json && json->is_object())
            states = std::move(json->get_object());
    }
    co_return states;
}

QString stateName(const boost::json::object& states, const QString& id)
{
    const auto* name = states.if_contains(id.toStdString());
    return name ? json::textOf(*name) : QStringLiteral("N/A");
}

} // namespace leads
