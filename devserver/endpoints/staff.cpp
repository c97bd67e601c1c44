// The staff screens' own reads: "getEmployeesList" (employee id -> name, read by the team list) and
// "getAuthEmployeeTeams" (the teams the signed-in employee manages or belongs to, each with its manager's
// user and its members, their pictures as paths below "storage/").

#include "write_support.h"

namespace {

using namespace devserver;
using namespace devserver::support;

// {"name", "image"} of the employee with the id; an empty object when there is none.
boost::json::object personOf(Store& store, const QString& id)
{
    boost::json::object person;
    if (const boost::json::object* employee = id.isEmpty() ? nullptr : store.find(QStringLiteral("Employee"), id)) {
        if (const auto* name = employee->if_contains("name"))
            person["name"] = *name;
        if (const auto* image = employee->if_contains("image"); image && !image->is_null())
            person["image"] = *image;
    }
    return person;
}

boost::json::object employeesList(Store& store)
{
    boost::json::object names;
    for (const auto& entry : store.records(QStringLiteral("Employee")))
        if (const auto* record = entry.if_object(); record && record->contains("id") && record->contains("name"))
            names[qtext(record->at("id")).toStdString()] = record->at("name");
    return names;
}

// The caller's teams in the shape the server wraps them in: {"data": {"original": {"data": [...]}}}.
boost::json::object teamsOf(Store& store, const QString& employeeId)
{
    boost::json::array teams;
    for (const auto& entry : store.records(QStringLiteral("Team"))) {
        const auto* team = entry.if_object();
        if (!team)
            continue;
        bool member = field(*team, "manager") == employeeId;
        boost::json::array members;
        if (const auto* list = team->if_contains("employees"); list && list->is_array()) {
            for (const auto& item : list->get_array()) {
                const auto* object = item.if_object();
                if (!object)
                    continue;
                const QString id = field(*object, "id");
                member = member || id == employeeId;
                boost::json::object row = personOf(store, id);
                if (!row.contains("name") && object->contains("name"))
                    row["name"] = object->at("name");
                members.push_back(std::move(row));
            }
        }
        if (!member)
            continue;
        boost::json::object shown;
        if (const auto* name = team->if_contains("name"))
            shown["name"] = *name;
        if (const QString manager = field(*team, "manager"); !manager.isEmpty() && manager != QLatin1String("null"))
            shown["manager"] = boost::json::object{{"id", manager.toStdString()}, {"user", personOf(store, manager)}};
        shown["members"] = std::move(members);
        teams.push_back(std::move(shown));
    }
    return boost::json::object{
        {"data", boost::json::object{{"headers", boost::json::object{}}, {"original", boost::json::object{{"data", std::move(teams)}}}}}};
}

} // namespace

static devserver::EndpointSet staffEndpoints([](devserver::Server& server) {
    server.route("GET", "api/getEmployeesList", signedIn(server, [&server](const Request&, const boost::json::object&) {
                     return Response::json(200, employeesList(server.store()));
                 }));
    server.route("GET", "api/getAuthEmployeeTeams", signedIn(server, [&server](const Request&, const boost::json::object& user) {
                     return Response::json(200, teamsOf(server.store(), field(user, "id")));
                 }));
});
