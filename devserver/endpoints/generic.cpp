// The generic writes: "create?model=<Model>" and "edit?model=<Model>&id=<id>". Both take the record as a
// JSON object and answer the stored record under "data". A create without a model in its query takes it
// from the body's "model" (the saved-filter editors post that way).

#include "write_support.h"

namespace {

using namespace devserver;
using namespace devserver::support;

bool plausibleModel(const QString& model)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,63}$"));
    return name.match(model).hasMatch();
}

Response create(Server& server, const Request& request)
{
    if (!caller(server, request))
        return unauthenticated();
    auto body = request.json();
    if (!body || !body->is_object())
        return invalid("The given data was invalid.");
    boost::json::object fields = std::move(body->get_object());

    QString model = request.query.queryItemValue(QStringLiteral("model"), QUrl::FullyDecoded);
    if (model.isEmpty()) {
        if (const auto* named = fields.if_contains("model"))
            model = qtext(*named);
        fields.erase("model");
    }
    if (!plausibleModel(model))
        return invalid("The model is invalid.");

    boost::json::object record;
    record["id"] = server.store().nextId(model);
    for (auto& [key, value] : fields)
        if (key != "id")
            record[key] = std::move(value);
    record["created_at"] = nowText();
    record["updated_at"] = record["created_at"];
    server.store().records(model).push_back(record);
    return Response::json(200, boost::json::object{{"status", true}, {"message", "Created successfully"}, {"data", record}});
}

Response edit(Server& server, const Request& request)
{
    if (!caller(server, request))
        return unauthenticated();
    const QString model = request.query.queryItemValue(QStringLiteral("model"), QUrl::FullyDecoded);
    const QString id = request.query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
    if (!plausibleModel(model) || id.isEmpty())
        return invalid("The model and id are required.");
    auto body = request.json();
    if (!body || !body->is_object())
        return invalid("The given data was invalid.");
    boost::json::object* record = server.store().find(model, id);
    if (!record)
        return notFound();
    for (auto& [key, value] : body->get_object())
        if (key != "id")
            (*record)[key] = std::move(value);
    (*record)["updated_at"] = nowText();
    return Response::json(200, boost::json::object{{"status", true}, {"message", "Updated successfully"}, {"data", *record}});
}

} // namespace

static devserver::EndpointSet genericWrites([](devserver::Server& server) {
    server.route("POST", "api/create", [&server](const Request& request) { return create(server, request); });
    server.route("POST", "api/edit", [&server](const Request& request) { return edit(server, request); });
});
