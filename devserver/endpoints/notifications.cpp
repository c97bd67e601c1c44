// What the notification drawer changes: read one, delete one, read all and delete all of the signed-in
// user's notifications. The list and the unread count are served with the home screen's endpoints.
#include "write_support.h"

#include <QDateTime>

namespace {

using boost::json::array;
using boost::json::object;
using boost::json::value;
using devserver::Request;
using devserver::Response;
using namespace devserver::support;

// The "id" of the signed-in user, or empty when the bearer token belongs to nobody.
QString userIdOf(devserver::Store& store, const Request& request)
{
    const object* user = caller(store, request);
    return user ? field(*user, "id") : QString();
}

// True only for objects, so callers may use get_object() on a record that passed without checking
// again.
bool belongsTo(const value& record, const QString& userId)
{
    const auto* n = record.if_object();
    return n && field(*n, "user_id") == userId;
}

// The text has whole seconds and ends in "Z", which marks it as UTC.
std::string nowUtc()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
}

Response done(std::string_view message)
{
    return Response::json(200, object{{"message", message}});
}

static devserver::EndpointSet notifications([](devserver::Server& server) {
    // The handlers copy this pointer, so the store must live as long as the routes do.
    devserver::Store* store = &server.store();
    const QString model = QStringLiteral("Notification");

    // "notifications/<id>/read" (POST) and "notifications/<id>" (DELETE).
    server.routePrefix(QStringLiteral("api/notifications/"), [store, model](const Request& request) {
        const QString userId = userIdOf(*store, request);
        if (userId.isEmpty())
            return unauthenticated();
        // "api/notifications/7/read" gives the parts "7" and "read", and "api/notifications/7"
        // gives just "7". The number of parts together with the method selects the action; a
        // trailing slash adds an empty part and so matches neither.
        const QStringList parts = request.path.mid(int(qstrlen("api/notifications/"))).split(QLatin1Char('/'));
        const bool read = parts.size() == 2 && parts[1] == QLatin1String("read") && request.method == "POST";
        const bool remove = parts.size() == 1 && request.method == "DELETE";
        if (!read && !remove)
            return Response::json(405, object{{"message", "Method not allowed"}});

        array& records = store->records(model);
        for (auto it = records.begin(); it != records.end(); ++it) {
            // Another user's notification is passed over like a wrong id, so both end in the same
            // 404 and the reply does not reveal that it exists.
            if (!belongsTo(*it, userId) || field(it->get_object(), "id") != parts[0])
                continue;
            if (remove) {
                // Erasing invalidates the iterator, so the handler has to return here and not go
                // on with the loop.
                records.erase(it);
                return done("Notification deleted");
            }
            object& n = it->get_object();
            // Absent and null both mean unread. A notification already read keeps its first time,
            // and the request still succeeds.
            if (const auto* readAt = n.if_contains("read_at"); !readAt || readAt->is_null())
                n["read_at"] = nowUtc();
            return done("Notification marked as read");
        }
        return Response::json(404, object{{"message", "Notification not found."}});
    });

    server.route("GET", "api/markAllAsRead", [store, model](const Request& request) {
        const QString userId = userIdOf(*store, request);
        if (userId.isEmpty())
            return unauthenticated();
        // Taken once, so all notifications marked by this request carry the same time.
        const std::string now = nowUtc();
        for (auto& record : store->records(model)) {
            if (!belongsTo(record, userId))
                continue;
            object& n = record.get_object();
            if (const auto* readAt = n.if_contains("read_at"); !readAt || readAt->is_null())
                n["read_at"] = now;
        }
        return done("All notifications marked as read");
    });

    server.route("GET", "api/deleteAllNotifications", [store, model](const Request& request) {
        const QString userId = userIdOf(*store, request);
        if (userId.isEmpty())
            return unauthenticated();
        array& records = store->records(model);
        // The records to keep are moved into a new array in their old order, including entries
        // that are not objects. Until the assignment below replaces it, the old array holds
        // moved-from values and must not be read.
        array kept;
        for (auto& record : records)
            if (!belongsTo(record, userId))
                kept.push_back(std::move(record));
        records = std::move(kept);
        return done("All notifications deleted");
    });
});

} // namespace
