// The generic writes: "create?model=<Model>" and "edit?model=<Model>&id=<id>". Both take the record as a
// JSON object and answer the stored record under "data". A create without a model in its query takes it
// from the body's "model" (the saved-filter editors post that way); a saved filter belongs to the caller,
// whatever "user_id" the body names; a "CustomerTicket" is stored as a "Ticket" created by the caller, and
// its edit changes only such a ticket. An edit without a query takes "model" and "id" from the body (the
// SMS conversation and the customer edit form post that way). A record is stored, and answered, in the
// shapes the screens read (storedShapes).

#include "write_support.h"

namespace {

using namespace devserver;
using namespace devserver::support;

// The employee of the id as a member: {"id", "name"}; {"id"} alone when there is none.
boost::json::object memberOf(Store& store, const boost::json::value& id)
{
    boost::json::object member{{"id", id}};
    const QString key = qtext(id);
    if (const boost::json::object* employee = key.isEmpty() ? nullptr : store.find(QStringLiteral("Employee"), key))
        if (const auto* name = employee->if_contains("name"))
            member["name"] = *name;
    return member;
}

// The forms send some fields in another shape than the server keeps and answers them in: the
// employee's flags go as true/false and are kept as 1/0; a team's or task's members go as employee ids
// and are kept as {"id", "name"}.
void storedShapes(Store& store, const QString& model, boost::json::object& fields)
{
    if (model == QLatin1String("Employee")) {
        for (auto& [key, value] : fields)
            if (value.is_bool())
                value = value.get_bool() ? 1 : 0;
    } else if (model == QLatin1String("Team") || model == QLatin1String("Task")) {
        if (auto* members = fields.if_contains("employees"); members && members->is_array())
            for (auto& member : members->get_array())
                if (!member.is_object())
                    member = memberOf(store, member);
    }
}

Response create(Server& server, const Request& request)
{
    const boost::json::object* user = caller(server, request);
    if (!user)
        return unauthenticated();
    auto body = jsonObjectBody(request);
    if (!body)
        return invalid("The given data was invalid.");
    boost::json::object fields = std::move(*body);

    QString model = request.query.queryItemValue(QStringLiteral("model"), QUrl::FullyDecoded);
    if (model.isEmpty()) {
        if (const auto* named = fields.if_contains("model"))
            model = qtext(*named);
        fields.erase("model");
    }
    if (!plausibleModel(model))
        return invalid("The model is invalid.");

    fields.erase("id"); // the server numbers its records
    if (model == QLatin1String("Filter"))
        fields["user_id"] = callerId(*user);
    // A customer's ticket is a ticket of the caller.
    if (model == QLatin1String("CustomerTicket")) {
        model = QStringLiteral("Ticket");
        fields["creator_id"] = callerId(*user);
    }
    storedShapes(server.store(), model, fields);
    const boost::json::object& record = server.store().create(model, std::move(fields));
    return Response::json(200, boost::json::object{{"status", true}, {"message", "Created successfully"}, {"data", record}});
}

// Whether the user's sign-in data lists the permission.
bool holds(const boost::json::object& user, std::int64_t permission)
{
    const auto* list = user.if_contains("permissions");
    if (!list || !list->is_array())
        return false;
    for (const auto& entry : list->get_array())
        if (entry.is_int64() && entry.get_int64() == permission)
            return true;
    return false;
}

Response edit(Server& server, const Request& request)
{
    const boost::json::object* user = caller(server, request);
    if (!user)
        return unauthenticated();
    auto body = jsonObjectBody(request);
    if (!body)
        return invalid("The given data was invalid.");
    QString model = request.query.queryItemValue(QStringLiteral("model"), QUrl::FullyDecoded);
    QString id = request.query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
    // The SMS conversation and the customer edit form name both in the body instead.
    if (model.isEmpty() && id.isEmpty()) {
        if (const auto* named = body->if_contains("model"))
            model = qtext(*named);
        if (const auto* named = body->if_contains("id"))
            id = qtext(*named);
        body->erase("model");
        body->erase("id");
    }
    if (!plausibleModel(model) || id.isEmpty())
        return invalid("The model and id are required.");
    // Approving and declining time off takes the time-off list permission.
    if (model == QLatin1String("EmployeeAvailabilityForm") && body->contains("status") && !holds(*user, 35070))
        return Response::json(403, boost::json::object{{"message", "This action is unauthorized."}});
    // A customer changes only the tickets they created.
    if (model == QLatin1String("CustomerTicket")) {
        model = QStringLiteral("Ticket");
        const boost::json::object* mine = server.store().find(model, id);
        if (!mine || field(*mine, "creator_id") != QString::number(callerId(*user)))
            return notFound();
    }
    storedShapes(server.store(), model, *body);
    const boost::json::object* record = server.store().edit(model, id, *body);
    if (!record)
        return notFound();
    return Response::json(200, boost::json::object{{"status", true}, {"message", "Updated successfully"}, {"data", *record}});
}

} // namespace

static devserver::EndpointSet genericWrites([](devserver::Server& server) {
    server.route("POST", "api/create", [&server](const Request& request) { return create(server, request); });
    server.route("POST", "api/edit", [&server](const Request& request) { return edit(server, request); });
});
