// Saved filters: model "Filter" in the store, one list per user and filter model, at most one of them
// active. "filter_model" is "App\Models\<Model>"; the activation call also takes the bare model name.

#include "write_support.h"

namespace {

using namespace devserver;
using namespace devserver::support;
using boost::json::object;

// The doubled backslashes are C++ escapes; the text itself has single ones, so "Ticket" is
// completed to "App\Models\Ticket".
const QString modelPrefix = QStringLiteral("App\\Models\\");

// Stored filters are compared by the full name, so a bare one has to be completed first. A name
// that already has the prefix is returned unchanged and does not get it twice.
QString fullFilterModel(const QString& model)
{
    return model.startsWith(modelPrefix) ? model : modelPrefix + model;
}

// Compares as text, which is why the number is converted first.
bool ownedBy(const object& filter, std::int64_t userId)
{
    return field(filter, "user_id") == QString::number(userId);
}

// The null check comes first and guards the two comparisons. A true result also proves that the
// entry is an object, and the callers rely on this when they call get_object() without checking.
bool belongs(const boost::json::value& entry, std::int64_t userId, const QString& filterModel)
{
    const auto* filter = entry.if_object();
    return filter && ownedBy(*filter, userId) && field(*filter, "filter_model") == filterModel;
}

// A filter without the field, or with any value that does not read as "1", counts as inactive.
bool isActive(const object& filter)
{
    return field(filter, "active") == QLatin1String("1");
}

// Gives nothing when the body is not JSON, is not an object, or has a missing or empty
// "filter_model", so the handlers need a single check. The name is returned as sent, without
// adding the prefix.
std::optional<QString> bodyFilterModel(const Request& request)
{
    const auto body = request.json();
    const auto* object = body ? body->if_object() : nullptr;
    const auto* model = object ? object->if_contains("filter_model") : nullptr;
    if (!model || qtext(*model).isEmpty())
        return std::nullopt;
    return qtext(*model);
}

// The caller's filters of one filter model, with "active" always present.
boost::json::array filtersOf(Server& server, std::int64_t userId, const QString& filterModel)
{
    boost::json::array out;
    // The loop takes the records by reference, so the missing "active" is filled in on the stored
    // filter itself; the list receives copies.
    for (auto& entry : server.store().records(QStringLiteral("Filter"))) {
        if (!belongs(entry, userId, filterModel))
            continue;
        auto& filter = entry.get_object();
        if (!filter.contains("active"))
            filter["active"] = 0;
        out.push_back(filter);
    }
    return out;
}

// One pass writes 1 to the matching filter and 0 to the caller's others of that model, which is
// how at most one stays active. With filters 3, 4 and 5 and id "4" the values become 0, 1, 0.
// Filters of other users or other models are not touched.
void activate(Server& server, std::int64_t userId, const QString& filterModel, const QString& id)
{
    for (auto& entry : server.store().records(QStringLiteral("Filter")))
        if (belongs(entry, userId, filterModel))
            entry.get_object()["active"] = field(entry.get_object(), "id") == id ? 1 : 0;
}

} // namespace

static devserver::EndpointSet savedFilters([](devserver::Server& server) {
    server.route("POST", "api/getFilter", signedIn(server, [&server](const Request& request, const object& user) {
                     const auto model = bodyFilterModel(request);
                     if (!model)
                         return invalid("The filter model is required.");
                     return Response::json(200, object{{"data", filtersOf(server, callerId(user), *model)}});
                 }));

    server.route("POST", "api/getActiveFilterV2", signedIn(server, [&server](const Request& request, const object& user) {
                     const auto model = bodyFilterModel(request);
                     if (!model)
                         return invalid("The filter model is required.");
                     // Stays null when no filter is active. The loop runs to the end, so if the
                     // seed marks several as active the last one is answered.
                     boost::json::value active = nullptr;
                     for (auto& filter : filtersOf(server, callerId(user), *model))
                         if (isActive(filter.get_object()))
                             active = filter;
                     return Response::json(200, object{{"data", active}});
                 }));

    server.route("POST", "api/deleteFilter", signedIn(server, [&server](const Request& request, const object& user) {
                     const QString id = request.query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
                     const auto* filter = server.store().find(QStringLiteral("Filter"), id);
                     // The order matters: ownership is checked before the removal is tried, and
                     // the pointer is not used after it. Another user's filter gets the same
                     // answer as one that does not exist.
                     if (!filter || !ownedBy(*filter, callerId(user)) || !server.store().remove(QStringLiteral("Filter"), id))
                         return notFound();
                     return Response::json(200, object{{"message", "Deleted successfully"}});
                 }));

    server.route("GET", "api/setActiveFilter", signedIn(server, [&server](const Request& request, const object& user) {
                     const QString model = request.query.queryItemValue(QStringLiteral("filter_model"), QUrl::FullyDecoded);
                     const QString id = request.query.queryItemValue(QStringLiteral("filter_id"), QUrl::FullyDecoded);
                     // An empty id has to be refused here, because in activate it would switch off
                     // the caller's filters of this model, which is the job of "resetAllFilter".
                     if (model.isEmpty() || id.isEmpty())
                         return invalid("The filter model and id are required.");
                     activate(server, callerId(user), fullFilterModel(model), id);
                     return Response::json(200, object{{"message", "Filter activated"}});
                 }));

    server.route("GET", "api/resetAllFilter", signedIn(server, [&server](const Request& request, const object& user) {
                     const QString model = request.query.queryItemValue(QStringLiteral("filter_model"), QUrl::FullyDecoded);
                     if (model.isEmpty())
                         return invalid("The filter model is required.");
                     // The empty id is meant to match no filter, so the pass sets the caller's
                     // filters of this model to 0.
                     activate(server, callerId(user), fullFilterModel(model), QString());
                     return Response::json(200, object{{"message", "Filters reset"}});
                 }));
});
