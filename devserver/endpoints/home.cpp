// What the home screen reads: bar-chart totals per year, the organisation logo, notification and
// unread-chat counts, the customer's ticket counts, carousel and customer id, and the notification list.
#include "write_support.h"

#include <QDate>
#include <QDateTime>
#include <QFile>

#include <boost/json/parse.hpp>

#include <algorithm>
#include <memory>

namespace {

using boost::json::array;
using boost::json::object;
using boost::json::value;
using devserver::Request;
using devserver::Response;
using namespace devserver::support;

// The home seed: {"organizationLogo", "carousel": [paths], "unreadMessages": {username: count}}.
object loadHomeSeed(const QString& seedDir)
{
    QFile file(seedDir + QStringLiteral("/home/home.json"));
    // A missing file is accepted silently and gives an empty seed; the endpoints then answer their
    // defaults.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // With an error code the parser reports malformed text here instead of throwing.
    boost::json::error_code ec;
    const QByteArray bytes = file.readAll();
    // The view does not own the text, so the bytes must stay alive during the parse. The length is
    // given explicitly, as no terminating zero is relied on.
    auto parsed = boost::json::parse(std::string_view(bytes.constData(), std::size_t(bytes.size())), ec);
    if (ec || !parsed.is_object()) {
        qWarning("devserver: home/home.json is not a JSON object, ignored");
        return {};
    }
    // Moves the object out of the local value, which saves copying the whole seed.
    return std::move(parsed.get_object());
}

// The customer record of a customer user: the one with the user's e-mail address.
const object* customerOf(devserver::Store& store, const object& data)
{
    const QString email = field(data, "email");
    // Without this check a user with no address would match the first customer that has none
    // either.
    if (email.isEmpty())
        return nullptr;
    // The first match wins, and the comparison is case-sensitive. The pointer returned leads into
    // the store's records, so it should be used before any customer is added or removed.
    for (const auto& record : store.records(QStringLiteral("Customer")))
        if (const auto* customer = record.if_object(); customer && field(*customer, "email") == email)
            return customer;
    return nullptr;
}

// The year of a record: from "created_at", else "start_date", else "updated_at".
QString yearOf(const object& record)
{
    // The first field that starts with a usable year decides. "2024-03-05" gives "2024"; text
    // whose first four characters are no number converts to 0 and sends the search on to the next
    // field.
    for (const char* key : {"created_at", "start_date", "updated_at"}) {
        const QString when = field(record, key);
        if (when.size() >= 4 && when.left(4).toInt() > 0)
            return when.left(4);
    }
    return {};
}

// The names must match exactly, including capitals. A record closed in this sense is not overdue,
// however old its due date.
bool isClosed(const object& record)
{
    const QString status = field(record, "status");
    return status == QLatin1String("Closed") || status == QLatin1String("Done") || status == QLatin1String("Completed");
}

// Not the opposite of isClosed: a status in neither list, such as "In Progress", is not new but
// can still be overdue.
bool isNew(const object& record)
{
    const QString status = field(record, "status");
    return status == QLatin1String("Open") || status == QLatin1String("New") || status == QLatin1String("Pending");
}

// Open records whose "due_date" (or "end_date") lies before today.
bool isOverdue(const object& record)
{
    if (isClosed(record))
        return false;
    QString due = field(record, "due_date");
    if (due.isEmpty())
        due = field(record, "end_date");
    // The first ten characters are the date, so "2024-05-01 10:00:00" is read as "2024-05-01". An
    // empty or unreadable date is invalid, and the record then does not count as overdue.
    const QDate date = QDate::fromString(due.left(10), Qt::ISODate);
    // A record due today is not overdue yet, and today is the UTC date, which can differ from the
    // local one around midnight.
    return date.isValid() && date < QDateTime::currentDateTimeUtc().date();
}

// Tallies the records that the given test accepts. The two numbers are independent: an "Open"
// record past its date adds one to both.
object counts(const array& records, const std::function<bool(const object&)>& include)
{
    std::int64_t fresh = 0, overdue = 0;
    for (const auto& record : records) {
        const auto* row = record.if_object();
        if (!row || !include(*row))
            continue;
        // The boolean adds 1 or 0.
        fresh += isNew(*row);
        overdue += isOverdue(*row);
    }
    return object{{"new", fresh}, {"overDue", overdue}};
}

// An absent "read_at" and a null one both mean unread.
bool isUnread(const object& notification)
{
    const auto* readAt = notification.if_contains("read_at");
    return !readAt || readAt->is_null();
}

// Collects copies, so sorting them leaves the order in the store as it was. The sort compares
// "created_at" as text, which needs dates written year first, and being stable it keeps the stored
// order for equal times.
array notificationsOf(devserver::Store& store, const object& data)
{
    const QString userId = field(data, "id");
    array mine;
    for (const auto& record : store.records(QStringLiteral("Notification")))
        if (const auto* n = record.if_object(); n && field(*n, "user_id") == userId)
            mine.push_back(*n);
    // Newest first.
    std::stable_sort(mine.begin(), mine.end(), [](const value& a, const value& b) {
        return field(a.get_object(), "created_at") > field(b.get_object(), "created_at");
    });
    return mine;
}

static devserver::EndpointSet home([](devserver::Server& server) {
    // The seed is read once at setup and shared by the handlers that capture it, so a change to
    // the file while the server runs has no effect.
    auto seed = std::make_shared<object>(loadHomeSeed(server.seedDir()));
    devserver::Store* store = &server.store();

    server.route("GET", "api/getModelBarChart", signedIn(*store, [store](const Request& request, const object&) {
                     const QString model = request.query.queryItemValue(QStringLiteral("model"));
                     // Only these two models are charted; anything else, an empty name included,
                     // is refused.
                     if (model != QLatin1String("Ticket") && model != QLatin1String("Task"))
                         return Response::json(422, object{{"message", "Unknown model."}});
                     // Totals per year, in order of first appearance.
                     QStringList years;
                     // A hash has no dependable order, so the list beside it remembers the order
                     // of the years. Records from 2024, 2023 and 2024 give the years 2024 and 2023
                     // with totals 2 and 1.
                     QHash<QString, std::int64_t> totals;
                     for (const auto& record : store->records(model)) {
                         const auto* row = record.if_object();
                         const QString year = row ? yearOf(*row) : QString();
                         if (year.isEmpty())
                             continue;
                         // Has to be asked before the increment below, which itself inserts the
                         // year.
                         if (!totals.contains(year))
                             years.append(year);
                         ++totals[year];
                     }
                     array data;
                     for (const QString& year : years)
                         data.push_back(object{{"year", year.toStdString()}, {"total", totals.value(year)}});
                     return Response::json(200, object{{"data", std::move(data)}});
                 }));

    server.route("GET", "api/getOrgLogo", signedIn(*store, [seed](const Request&, const object&) {
                     const auto* logo = seed->if_contains("organizationLogo");
                     // Without a logo in the seed the key is still there, holding null.
                     return Response::json(200, object{{"data", logo ? *logo : value(nullptr)}});
                 }));

    server.route("GET", "api/getNotificationCount", signedIn(*store, [store](const Request&, const object& data) {
                     std::int64_t unread = 0;
                     // The elements can be read as objects unchecked, because notificationsOf adds
                     // nothing else to its list.
                     for (const auto& n : notificationsOf(*store, data))
                         unread += isUnread(n.get_object());
                     return Response::json(200, object{{"count", unread}});
                 }));

    server.route("POST", "api/getUnreadMessagesCount", signedIn(*store, [seed](const Request&, const object& data) {
                     std::int64_t count = 0;
                     // The seed keys its counts by user name, not by id. A missing user or a count
                     // that is not an integer leaves the answer at 0.
                     if (const auto* perUser = seed->if_contains("unreadMessages"); perUser && perUser->is_object())
                         if (const auto* n = perUser->get_object().if_contains(field(data, "username").toStdString()); n && n->is_int64())
                             count = n->get_int64();
                     return Response::json(200, object{{"count", count}});
                 }));

    server.route("GET", "api/ticketStatusCounts", signedIn(*store, [store](const Request&, const object& data) {
                     // A customer counts the tickets of their own customer record; staff count every ticket.
                     const object* customer = isCustomer(data) ? customerOf(*store, data) : nullptr;
                     // A customer without a record must be answered here. Further down an empty
                     // customer id means no restriction, so they would otherwise be given the
                     // counts over everybody's tickets.
                     if (isCustomer(data) && !customer)
                         return Response::json(200, object{{"data", object{{"new", 0}, {"overDue", 0}}}});
                     // Stays empty for staff, which makes the test below accept every ticket.
                     const QString customerId = customer ? field(*customer, "id") : QString();
                     return Response::json(200, object{{"data", counts(store->records(QStringLiteral("Ticket")), [&](const object& ticket) {
                                                            return customerId.isEmpty() || field(ticket, "customer_id") == customerId;
                                                        })}});
                 }));

    server.route("GET", "api/getCarouselHomeScreen", signedIn(*store, [seed](const Request&, const object&) {
                     const auto* images = seed->if_contains("carousel");
                     // The fallback is an empty array rather than the null used for the logo, so
                     // the reader can loop over it either way.
                     return Response::json(200, object{{"data", images ? *images : value(array{})}});
                 }));

    server.route("GET", "api/getCustomerId", signedIn(*store, [store](const Request&, const object& data) {
                     // The pointer stays null for staff as well, so they get the same 404 as a
                     // customer without a record.
                     const object* customer = isCustomer(data) ? customerOf(*store, data) : nullptr;
                     if (!customer)
                         return Response::json(404, object{{"message", "No customer record for this user."}});
                     // The id is sent as text, even if the record keeps it as a number.
                     return Response::json(200, object{{"data", field(*customer, "id").toStdString()}});
                 }));

    server.route("GET", "api/notifications", signedIn(*store, [store](const Request&, const object& data) {
                     // The list is the whole body here, not wrapped under "data" as in most of the
                     // other answers.
                     return Response::json(200, notificationsOf(*store, data));
                 }));
});

} // namespace
