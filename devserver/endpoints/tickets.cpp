// The ticket lookups: priorities, types and statuses (the last two wrapped in "data") and
// parent tickets, each an object of id -> name in a fixed order. Employees and team names are served
// with the other lookups.

#include "write_support.h"

namespace {

using namespace devserver;
using namespace devserver::support;
using boost::json::object;

// Answers the ticket form's lookups, three from fixed tables and one from the stored tickets. Each
// route builds its complete reply and hands it to the shared answer step, which decides between
// 401 and 200, so a new route must go through it or check the caller itself.
object table(std::initializer_list<std::pair<const char*, const char*>> rows)
{
    object out;
    // Boost.JSON objects keep the order of insertion, so the rows are sent in the order they are
    // written in the call. A repeated key would keep its place and take the later label.
    for (const auto& [key, value] : rows)
        out[key] = value;
    return out;
}

// The reply is an argument and so already built when the caller is checked; a refused request
// simply drops it.
Response answer(Server& server, const Request& request, const boost::json::value& reply)
{
    if (!caller(server, request))
        return unauthenticated();
    return Response::json(200, reply);
}

} // namespace

static devserver::EndpointSet ticketLookups([](devserver::Server& server) {
    // Sent without the "data" wrapper, with the highest priority first.
    server.route("GET", "api/getTicketPriority", [&server](const Request& request) {
        return answer(server, request, table({{"3", "High"}, {"2", "Medium"}, {"1", "Low"}}));
    });
    server.route("GET", "api/getTicketTypes", [&server](const Request& request) {
        return answer(server, request,
                      object{{"data",
                              table({{" repair ", "Repair"},
                                     {"installation", "Installation"},
                                     {"maintenance", "Maintenance"},
                                     {"support", "Support"},
                                     {" network setup ", "Network setup"}})}});
    });
    server.route("GET", "api/getTicketStatus", [&server](const Request& request) {
        return answer(server, request,
                      object{{"data",
                              table({{"open", "Open"},
                                     {"in_progress", "In Progress"},
                                     {"pending", "Pending"},
                                     {"resolved", "Resolved"},
                                     {"closed", "Closed"}})}});
    });
    server.route("GET", "api/getParentTicket", [&server](const Request& request) {
        object parents;
        for (const auto& entry : server.store().records(QStringLiteral("Ticket"))) {
            const auto* record = entry.if_object();
            // Tickets without an id are left out, as they would have no key. The label joins
            // number and subject with a space, and a missing one counts as empty text.
            if (record && record->contains("id"))
                parents[field(*record, "id").toStdString()] =
                    (field(*record, "ticket_number") + QStringLiteral(" ") + field(*record, "subject")).toStdString();
        }
        return answer(server, request, std::move(parents));
    });
});
