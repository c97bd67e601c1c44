// The lead states ("getLeadsStatus") and the team names ("getTeamNames", read by the lead and ticket screens),
// each one object mapping an id to its name.

#include "write_support.h"

namespace {

using namespace devserver;
using namespace devserver::support;

boost::json::object leadStates()
{
    boost::json::object states;
    for (const auto& [id, name] :
         {std::pair{"1", "New"}, {"2", "Contacted"}, {"3", "Qualified"}, {"4", "Proposal Sent"}, {"5", "Won"}, {"6", "Lost"}})
        states[id] = name;
    return states;
}

boost::json::object teamNames()
{
    boost::json::object teams;
    for (const auto& [id, name] : {std::pair{"1", "Field Services"}, {"2", "Sales"}, {"3", "Support Desk"}})
        teams[id] = name;
    return teams;
}

} // namespace

static devserver::EndpointSet leadEndpoints([](devserver::Server& server) {
    server.route("GET", "api/getLeadsStatus",
                 signedIn(server, [](const Request&, const boost::json::object&) { return Response::json(200, leadStates()); }));
    server.route("GET", "api/getTeamNames",
                 signedIn(server, [](const Request&, const boost::json::object&) { return Response::json(200, teamNames()); }));
});
