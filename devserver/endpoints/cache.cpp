// The module list and change-log interface: "fetchData" serves one page of a model's records with
// filters, search and sorting; "isModulesUpdated" and "getModulesData" tell which cached pages changed
// and serve them; "checkUpdatesSince" reads the change log (of the records the caller may read); "getDataForChangedModels" serves the pages
// of a list of cache keys. A customer's pages hold only that customer's own records.

#include "write_support.h"

#include <QRegularExpression>

#include <boost/json/serialize.hpp>

#include <algorithm>
#include <variant>

namespace devserver {
namespace {

using namespace support;

constexpr std::int64_t perPage = 10;

QString text(const boost::json::value& value)
{
    if (value.is_string())
        return QString::fromUtf8(value.get_string().data(), qsizetype(value.get_string().size()));
    return QString::fromStdString(boost::json::serialize(value));
}

const boost::json::array* arrayAt(const boost::json::object& object, std::string_view key)
{
    const auto* value = object.if_contains(key);
    return value ? value->if_array() : nullptr;
}

// What one page of a model is made of.
struct PageQuery {
    QString model;
    std::int64_t page = 1;
    boost::json::array filters; // {"value": [texts], "attribute"}
    boost::json::array search;  // {"type": "like", "value", "attribute"}
    boost::json::array sorting; // {"attribute", "direction"}
};

void appendLists(PageQuery& query, const boost::json::object& source)
{
    for (auto [key, target] : {std::pair{"filters", &query.filters}, {"search", &query.search}, {"sorting", &query.sorting}})
        if (const auto* list = arrayAt(source, key))
            target->insert(target->end(), list->begin(), list->end());
}

// A saved filter of the store ("Filter" records) adds its criteria to the page.
void applySavedFilter(Store& store, const QString& filterId, PageQuery& query)
{
    if (filterId == QLatin1String("0"))
        return;
    if (const auto* saved = store.find(QStringLiteral("Filter"), filterId))
        if (const auto* filter = saved->if_contains("filter"); filter && filter->is_object())
            appendLists(query, filter->get_object());
}

// The ids a row holds under an attribute: its value as text, or for "employee_id" the ids of its
// "employees" objects (tasks keep their owners that way).
QStringList rowValues(const boost::json::object& row, const QString& attribute)
{
    if (attribute == QLatin1String("employee_id") && !row.contains("employee_id")) {
        QStringList ids;
        if (const auto* employees = arrayAt(row, "employees"))
            for (const auto& employee : *employees)
                if (const auto* object = employee.if_object(); object && object->contains("id"))
                    ids.append(text(object->at("id")));
        return ids;
    }
    const auto* field = row.if_contains(attribute.toStdString());
    return {field ? text(*field) : QString()};
}

// Criterion entries that carry a sort choice rather than narrow the list (the lead and task filters).
bool isSortEntry(const QString& attribute)
{
    return attribute == QLatin1String("sort_by") || attribute == QLatin1String("sort_type");
}

bool matchesFilters(const boost::json::object& row, const boost::json::array& filters)
{
    for (const auto& criterion : filters) {
        const auto* object = criterion.if_object();
        if (!object || !object->contains("attribute"))
            continue;
        const QString attribute = text(object->at("attribute"));
        const auto* values = arrayAt(*object, "value");
        if (!values || values->empty() || isSortEntry(attribute))
            continue; // nothing chosen: the criterion does not narrow the list
        const QStringList actual = rowValues(row, attribute);
        const bool hit = std::any_of(values->begin(), values->end(), [&](const boost::json::value& v) { return actual.contains(text(v)); });
        if (!hit)
            return false;
    }
    return true;
}

// {"value": "name", "attribute": "sort_by"} and {"value": "desc", "attribute": "sort_type"} among the
// filters: one sorting entry.
void appendSortEntries(PageQuery& query)
{
    QString by, direction = QStringLiteral("asc");
    for (const auto& criterion : query.filters) {
        const auto* object = criterion.if_object();
        const auto* value = object ? object->if_contains("value") : nullptr;
        if (!value || !value->is_string() || !object->contains("attribute"))
            continue;
        const QString attribute = text(object->at("attribute"));
        if (attribute == QLatin1String("sort_by"))
            by = text(*value);
        else if (attribute == QLatin1String("sort_type"))
            direction = text(*value);
    }
    if (!by.isEmpty())
        query.sorting.emplace_back(boost::json::object{{"attribute", by.toStdString()}, {"direction", direction.toStdString()}});
}

// Search terms are alternatives: a row matches when any term is found in its field.
bool matchesSearch(const boost::json::object& row, const boost::json::array& search)
{
    bool any = false;
    for (const auto& term : search) {
        const auto* object = term.if_object();
        if (!object || !object->contains("attribute") || !object->contains("value"))
            continue;
        const QString wanted = text(object->at("value"));
        if (wanted.isEmpty())
            continue;
        any = true;
        const auto* field = row.if_contains(text(object->at("attribute")).toStdString());
        if (field && !field->is_null() && text(*field).contains(wanted, Qt::CaseInsensitive))
            return true;
    }
    return !any;
}

int compareFields(const boost::json::value* a, const boost::json::value* b)
{
    const bool aNull = !a || a->is_null();
    const bool bNull = !b || b->is_null();
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    if (a->is_number() && b->is_number()) {
        const double x = a->to_number<double>();
        const double y = b->to_number<double>();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(text(*a), text(*b), Qt::CaseInsensitive);
}

void sortRows(std::vector<const boost::json::object*>& rows, const boost::json::array& sorting)
{
    struct Key {
        std::string attribute;
        bool descending;
    };
    std::vector<Key> keys;
    for (const auto& entry : sorting)
        if (const auto* object = entry.if_object(); object && object->contains("attribute"))
            keys.push_back({text(object->at("attribute")).toStdString(),
                            object->contains("direction") && text(object->at("direction")).toLower() == "desc"});
    if (keys.empty())
        keys.push_back({"id", true}); // newest first
    std::stable_sort(rows.begin(), rows.end(), [&](const boost::json::object* a, const boost::json::object* b) {
        for (const Key& key : keys) {
            const int order = compareFields(a->if_contains(key.attribute), b->if_contains(key.attribute));
            if (order != 0)
                return key.descending ? order > 0 : order < 0;
        }
        return false;
    });
}

// The records a caller may read. Staff read every record; a customer only their own: the tickets they
// created or that belong to their customer record, those tickets' notes, their customer record and the
// records of that customer ("customer_id"); nothing of any other model.
class ReadScope {
public:
    ReadScope(Store& store, const boost::json::object& user)
        : store_(store)
        , customer_(isCustomer(user))
        , userId_(QString::number(callerId(user)))
    {
        if (!customer_)
            return;
        const QString email = field(user, "email");
        for (const auto& record : store.records(QStringLiteral("Customer")))
            if (const auto* row = record.if_object(); row && !email.isEmpty() && field(*row, "email") == email)
                customerId_ = field(*row, "id");
    }

    bool allows(const QString& model, const boost::json::object& row) const
    {
        if (!customer_)
            return true;
        if (model == QLatin1String("Ticket"))
            return ownsTicket(row);
        if (model == QLatin1String("TicketNote")) {
            const auto* ticket = ticketOf(field(row, "ticket_id"));
            return ticket && ownsTicket(*ticket);
        }
        if (customerId_.isEmpty())
            return false;
        if (model == QLatin1String("Customer"))
            return field(row, "id") == customerId_;
        return row.contains("customer_id") && field(row, "customer_id") == customerId_;
    }

    // Whether the caller may know of a change-log event: a change of a record they may read (as it is
    // now); a deletion of a record they could read (as it was when it went).
    bool allowsEvent(const ChangeEvent& event) const
    {
        if (!customer_)
            return true;
        if (event.action == ChangeEvent::Deleted)
            return allows(event.model, event.removed);
        const auto* record = store_.find(event.model, text(event.modelId));
        return record && allows(event.model, *record);
    }

private:
    // The ticket as stored, or as it was when it was deleted; nullptr when there never was one.
    const boost::json::object* ticketOf(const QString& id) const
    {
        if (const auto* ticket = store_.find(QStringLiteral("Ticket"), id))
            return ticket;
        const auto& log = store_.changeLog();
        for (auto event = log.rbegin(); event != log.rend(); ++event)
            if (event->action == ChangeEvent::Deleted && event->model == QLatin1String("Ticket") && text(event->modelId) == id)
                return &event->removed;
        return nullptr;
    }

    bool ownsTicket(const boost::json::object& ticket) const
    {
        return field(ticket, "creator_id") == userId_ || (!customerId_.isEmpty() && field(ticket, "customer_id") == customerId_);
    }

    Store& store_;
    bool customer_;
    QString userId_;
    QString customerId_;
};

// The page object: {"current_page", "data", "from", "last_page", "per_page", "to", "total"}, of the
// records the scope allows.
boost::json::object pageOf(Store& store, const PageQuery& query, const ReadScope& scope)
{
    std::vector<const boost::json::object*> rows;
    for (const auto& record : store.records(query.model))
        if (const auto* row = record.if_object();
            row && scope.allows(query.model, *row) && matchesFilters(*row, query.filters) && matchesSearch(*row, query.search))
            rows.push_back(row);
    PageQuery sorted = query;
    appendSortEntries(sorted);
    sortRows(rows, sorted.sorting);

    const auto total = std::int64_t(rows.size());
    const std::int64_t page = std::max<std::int64_t>(1, query.page);
    const std::int64_t first = (page - 1) * perPage;
    boost::json::array data;
    for (std::int64_t i = first; i < std::min(total, first + perPage); ++i)
        data.emplace_back(*rows[std::size_t(i)]);
    const bool empty = data.empty();
    boost::json::object out;
    out["current_page"] = page;
    out["data"] = std::move(data);
    out["from"] = empty ? boost::json::value(nullptr) : boost::json::value(first + 1);
    out["last_page"] = std::max<std::int64_t>(1, (total + perPage - 1) / perPage);
    out["per_page"] = perPage;
    out["to"] = empty ? boost::json::value(nullptr) : boost::json::value(std::min(total, first + perPage));
    out["total"] = total;
    return out;
}

// The page a cache key stands for: "TicketF0P1" (model, saved filter, page) or
// "TicketNoteModelIdTicket_id2P1" (child model, parent attribute with a capital first letter, parent
// id, page). None for a key of another form or of an unknown model.
std::optional<PageQuery> queryOfKey(Store& store, const QString& key)
{
    static const QRegularExpression child(QStringLiteral("^(.+?)ModelId([A-Za-z_]+)(\\d+)P(\\d+)$"));
    static const QRegularExpression list(QStringLiteral("^(.+)F(\\d+)P(\\d+)$"));
    PageQuery query;
    if (const auto m = child.match(key); m.hasMatch()) {
        QString attribute = m.captured(2);
        attribute[0] = attribute[0].toLower();
        query.model = m.captured(1);
        query.page = m.captured(4).toLongLong();
        query.filters.emplace_back(boost::json::object{{"value", boost::json::array{boost::json::string(m.captured(3).toStdString())}},
                                                       {"attribute", attribute.toStdString()}});
    } else if (const auto m = list.match(key); m.hasMatch()) {
        query.model = m.captured(1);
        query.page = m.captured(3).toLongLong();
        applySavedFilter(store, m.captured(2), query);
    } else {
        return std::nullopt;
    }
    if (!store.hasModel(query.model))
        return std::nullopt;
    return query;
}

QDateTime parseTime(const boost::json::value& value)
{
    if (!value.is_string())
        return {};
    const QString t = text(value);
    QDateTime time = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(t, Qt::ISODate);
    return time.toUTC();
}

// The body as an object when the caller is signed in; otherwise the answer to give.
std::variant<boost::json::object, Response> signedInBody(Store& store, const Request& request)
{
    if (!store.userByToken(request.bearerToken()))
        return unauthenticated();
    auto body = jsonObjectBody(request);
    if (!body)
        return invalid("The request body must be a JSON object.");
    return std::move(*body);
}

QString keyOf(const boost::json::value& module)
{
    const auto* object = module.if_object();
    const auto* key = object ? object->if_contains("dataKey") : nullptr;
    return key && key->is_string() ? text(*key) : QString();
}

Response fetchData(Store& store, const ReadScope& scope, const boost::json::object& body)
{
    const auto* model = body.if_contains("model");
    if (!model || !model->is_string() || !store.hasModel(text(*model)))
        return invalid("The selected model is invalid.");
    PageQuery query;
    query.model = text(*model);
    if (const auto* page = body.if_contains("page")) {
        if (page->is_int64())
            query.page = page->get_int64();
        else if (page->is_string())
            query.page = text(*page).toLongLong();
    }
    appendLists(query, body);
    return Response::json(200, boost::json::object{{"data", pageOf(store, query, scope)}});
}

// A module changed when it was never loaded ("lastUpdated" none) or its model has a change logged
// after its "lastUpdated".
bool moduleChanged(Store& store, const boost::json::object& module, const QString& model)
{
    const auto* last = module.if_contains("lastUpdated");
    const QDateTime since = last ? parseTime(*last) : QDateTime();
    if (!since.isValid())
        return true;
    const auto& log = store.changeLog();
    return std::any_of(log.begin(), log.end(), [&](const ChangeEvent& e) { return e.model == model && e.at > since; });
}

Response isModulesUpdated(Store& store, const ReadScope&, const boost::json::object& body)
{
    const auto* modules = arrayAt(body, "listModules");
    if (!modules)
        return invalid("The list modules field is required.");
    boost::json::array changed;
    for (const auto& module : *modules) {
        const auto query = queryOfKey(store, keyOf(module));
        if (query && moduleChanged(store, module.get_object(), query->model))
            changed.push_back(module);
    }
    return Response::json(200, changed);
}

Response getModulesData(Store& store, const ReadScope& scope, const boost::json::object& body)
{
    const auto* modules = arrayAt(body, "listUpdatedModules");
    if (!modules)
        return invalid("The list updated modules field is required.");
    const std::string now = Store::timeText(store.stamp()).toStdString();
    boost::json::array out;
    for (const auto& module : *modules) {
        const QString key = keyOf(module);
        if (const auto query = queryOfKey(store, key))
            out.emplace_back(
                boost::json::object{{"dataKey", key.toStdString()}, {"data", pageOf(store, *query, scope)}, {"lastUpdated", now}});
    }
    return Response::json(200, out);
}

Response checkUpdatesSince(Store& store, const ReadScope& scope, const boost::json::object& body)
{
    const auto* value = body.if_contains("last_sync_time");
    const QDateTime since = value ? parseTime(*value) : QDateTime();
    if (!since.isValid())
        return invalid("The last sync time must be a date.");
    boost::json::array events;
    boost::json::array models;
    QStringList seen;
    for (const ChangeEvent& event : store.changeLog()) {
        if (event.at <= since || !scope.allowsEvent(event))
            continue;
        events.emplace_back(event.toJson());
        if (!seen.contains(event.model)) {
            seen.append(event.model);
            models.emplace_back(event.model.toStdString());
        }
    }
    const bool hasChanges = !events.empty();
    return Response::json(200,
                          boost::json::object{{"has_changes", hasChanges},
                                              {"events", std::move(events)},
                                              {"last_sync_time", Store::timeText(store.stamp()).toStdString()},
                                              {"updated_models", std::move(models)}});
}

Response getDataForChangedModels(Store& store, const ReadScope& scope, const boost::json::object& body)
{
    const auto* modules = arrayAt(body, "models");
    if (!modules)
        return invalid("The models field is required.");
    boost::json::array out;
    for (const auto& module : *modules) {
        const QString key = keyOf(module);
        if (const auto query = queryOfKey(store, key))
            out.emplace_back(boost::json::object{{"dataKey", key.toStdString()}, {"data", pageOf(store, *query, scope)}});
    }
    return Response::json(200, out);
}

void route(Server& server, const char* path, Response (*handler)(Store&, const ReadScope&, const boost::json::object&))
{
    server.route("POST", QStringLiteral("api/") + QLatin1String(path), [&server, handler](const Request& request) {
        auto body = signedInBody(server.store(), request);
        if (auto* answer = std::get_if<Response>(&body))
            return *answer;
        static const boost::json::object noData;
        const boost::json::object* user = caller(server.store(), request);
        const ReadScope scope(server.store(), user ? *user : noData);
        return handler(server.store(), scope, std::get<boost::json::object>(body));
    });
}

const EndpointSet cacheEndpoints([](Server& server) {
    route(server, "fetchData", fetchData);
    route(server, "isModulesUpdated", isModulesUpdated);
    route(server, "getModulesData", getModulesData);
    route(server, "checkUpdatesSince", checkUpdatesSince);
    route(server, "getDataForChangedModels", getDataForChangedModels);
});

} // namespace
} // namespace devserver
