// Lookup lists for the pickers of the forms, and the home screen's ticket and task overview.

#include "write_support.h"

#include <QCryptographicHash>
#include <QDate>

#include <boost/json/serialize.hpp>

namespace {

using namespace devserver;
using namespace devserver::support;

using Table = std::initializer_list<std::pair<const char*, const char*>>;

// Pairs go in by assignment, so a key listed twice keeps its last name instead of failing.
boost::json::object objectOf(Table table)
{
    // The object keeps the order of the table, which is therefore the order in which the entries
    // are sent.
    boost::json::object out;
    for (const auto& [key, value] : table)
        out[key] = value;
    return out;
}

// id -> name of every record of a model that has both.
boost::json::object namesOf(Server& server, const QString& model)
{
    boost::json::object out;
    for (const auto& entry : server.store().records(model)) {
        const auto* record = entry.if_object();
        // An entry that is not an object leaves both pointers null, so the one test below skips it
        // together with records lacking a field.
        const auto* id = record ? record->if_contains("id") : nullptr;
        const auto* name = record ? record->if_contains("name") : nullptr;
        // Only presence is tested: a name stored as null is passed on as null. JSON keys are text,
        // hence the id's conversion, and of two records with the same id text the later one wins.
        if (id && name)
            out[qtext(*id).toStdString()] = *name;
    }
    return out;
}

boost::json::object provincesOf(const QString& countryCode)
{
    // Codes are compared exactly, so "ca" does not find the Canadian list.
    if (countryCode == QLatin1String("CA"))
        return objectOf({{"AB", "Alberta"},
                         {"BC", "British Columbia"},
                         {"MB", "Manitoba"},
                         {"NB", "New Brunswick"},
                         {"NL", "Newfoundland and Labrador"},
                         {"NS", "Nova Scotia"},
                         {"ON", "Ontario"},
                         {"PE", "Prince Edward Island"},
                         {"QC", "Quebec"},
                         {"SK", "Saskatchewan"}});
    if (countryCode == QLatin1String("US"))
        return objectOf(
            {{"CA", "California"}, {"FL", "Florida"}, {"IL", "Illinois"}, {"NY", "New York"}, {"TX", "Texas"}, {"WA", "Washington"}});
    if (countryCode == QLatin1String("EG"))
        return objectOf({{"ALX", "Alexandria"}, {"C", "Cairo"}, {"GZ", "Giza"}, {"LX", "Luxor"}});
    if (countryCode == QLatin1String("SA"))
        return objectOf({{"01", "Riyadh"}, {"02", "Makkah"}, {"03", "Madinah"}, {"04", "Eastern Province"}});
    // A country without a list gets an empty object, not an error. "GB" and "ZW", which
    // getCountries offers, end here.
    return {};
}

// "new": records still open or pending; "overDue": past their due or end date and not finished.
boost::json::object countsOf(Server& server, const QString& model, const QDate& today)
{
    std::int64_t fresh = 0, overDue = 0;
    for (const auto& entry : server.store().records(model)) {
        const auto* record = entry.if_object();
        if (!record)
            continue;
        // The two counters are independent: an "Open" record whose due date has passed adds one to
        // both.
        const QString status = field(*record, "status");
        if (status == QLatin1String("Open") || status == QLatin1String("New") || status == QLatin1String("Pending"))
            ++fresh;
        QString due = field(*record, "due_date");
        if (due.isEmpty())
            due = field(*record, "end_date");
        // The first ten characters are the yyyy-MM-dd part, so a stored date with a time after it
        // is judged by its day alone.
        const QDate dueDate = QDate::fromString(due.left(10), Qt::ISODate);
        const bool done = status == QLatin1String("Completed") || status == QLatin1String("Closed");
        // A record due today is not yet overdue, as the comparison is strict. The validity test is
        // needed because a missing or unreadable date gives an invalid QDate, which sorts before
        // every real date and would otherwise count as overdue.
        if (dueDate.isValid() && dueDate < today && !done)
            ++overDue;
    }
    return {{"new", fresh}, {"overDue", overDue}};
}

// Shared frame of the lookups that cannot fail: the reply is built only after the caller is known,
// so a request without a signed-in user never reads the store. It runs before this function
// returns, which lets callers pass lambdas that capture by reference.
Response lookup(Server& server, const Request& request, const std::function<boost::json::value()>& reply)
{
    if (!caller(server, request))
        return unauthenticated();
    return Response::json(200, reply());
}

} // namespace

// The handlers registered here capture the server by reference, so it must outlive them. They read
// the store at each request, and records added later appear without registering again.
static devserver::EndpointSet lookups([](devserver::Server& server) {
    server.route("GET", "api/getClients", [&server](const Request& request) {
        return lookup(server, request, [&server] {
            // Here the name is the key and the id the value, the reverse of namesOf. Two users
            // sharing a user name therefore leave only the later id.
            boost::json::object clients; // user name -> user id
            for (const auto& entry : server.store().users()) {
                // A user entry that is an object must have a "data" member, because at() throws
                // without one. Entries that are not objects, or whose "data" is not an object, are
                // skipped.
                const auto* data = entry.if_object() ? entry.get_object().at("data").if_object() : nullptr;
                if (data && data->contains("username") && data->contains("id"))
                    clients[qtext(data->at("username")).toStdString()] = data->at("id");
            }
            return boost::json::value(std::move(clients));
        });
    });
    server.route("GET", "api/getAllLanguages", [&server](const Request& request) {
        return lookup(server, request, [] {
            // Boost.JSON turns a braced list of pairs that start with a string into an object, so
            // this is {"data": {"en": "English", …}}. Some lookups, such as getEmployees and
            // getRoles, send the bare map instead; the shape is part of each endpoint's contract.
            return boost::json::value{{"data", objectOf({{"en", "English"}, {"ar", "Arabic"}, {"fr", "French"}, {"es", "Spanish"}})}};
        });
    });
    server.route("GET", "api/getEmployees", [&server](const Request& request) {
        return lookup(server, request, [&server] { return boost::json::value(namesOf(server, QStringLiteral("Employee"))); });
    });
    server.route("GET", "api/getRoles", [&server](const Request& request) {
        return lookup(server, request, [] {
            return boost::json::value(objectOf({{"1", "Admin"}, {"2", "Employee"}, {"3", "Customer"}, {"4", "Manager"}}));
        });
    });
    server.route("GET", "api/getTypesTask", [&server](const Request& request) {
        // The key "100" is the value getParentsTask looks for in "task_type", so the two have to
        // change together.
        return lookup(server, request, [] { return boost::json::value{{"data", objectOf({{"10", "Task"}, {"100", "Project"}})}}; });
    });
    server.route("GET", "api/getStatusTask", [&server](const Request& request) {
        return lookup(server, request, [] {
            return boost::json::value{
                {"data", objectOf({{"new", "New"}, {"pending", "Pending"}, {"in_progress", "In Progress"}, {"completed", "Completed"}})}};
        });
    });
    server.route("GET", "api/getParentsTask", [&server](const Request& request) {
        return lookup(server, request, [&server] {
            // The projects: tasks of type 100, by their titles.
            boost::json::object projects;
            for (const auto& entry : server.store().records(QStringLiteral("Task"))) {
                const auto* task = entry.if_object();
                // A project without a title stays in the list with an empty text, while one
                // without an id is left out because it would have no key.
                if (task && field(*task, "task_type") == QLatin1String("100") && task->contains("id"))
                    projects[qtext(task->at("id")).toStdString()] = task->contains("title") ? task->at("title") : boost::json::value("");
            }
            return boost::json::value{{"data", std::move(projects)}};
        });
    });
    server.route("GET", "api/getPrioritiesTask", [&server](const Request& request) {
        return lookup(server, request, [] {
            return boost::json::value{{"data", objectOf({{"low", "Low"}, {"medium", "Medium"}, {"high", "High"}, {"urgent", "Urgent"}})}};
        });
    });

    // The customer forms' lookups: countries (the whole body), the organisation's default language and the
    // account number the next customer gets.
    server.route("GET", "api/getCountries", [&server](const Request& request) {
        return lookup(server, request, [] {
            return boost::json::value(objectOf({{"CA", "Canada"},
                                                {"US", "United States"},
                                                {"EG", "Egypt"},
                                                {"SA", "Saudi Arabia"},
                                                {"GB", "United Kingdom"},
                                                {"ZW", "Zimbabwe"}}));
        });
    });
    server.route("GET", "api/getDefaultLanguage", [&server](const Request& request) {
        return lookup(server, request, [] {
            // The inner pairs become an object too, and "is_default" is sent as the number 1, not
            // as true.
            return boost::json::value{{"data", {{"id", 1}, {"code", "en"}, {"name", "English"}, {"is_default", 1}}}};
        });
    });
    server.route("GET", "api/getFinalAccountId", [&server](const Request& request) {
        return lookup(server, request, [&server] {
            // The starting value is a floor: with no customers, or only account numbers below
            // 4000, the answer is 4001. With accounts 4001 and 4007 it is 4008.
            std::int64_t last = 4000;
            for (const auto& entry : server.store().records(QStringLiteral("Customer"))) {
                const auto* record = entry.if_object();
                const auto* account = record ? record->if_contains("account_id") : nullptr;
                // Only integers count; an account number stored as text is passed over.
                if (account && account->is_int64())
                    last = std::max(last, account->get_int64());
            }
            // Nothing is reserved: asking again before a customer with this number is stored gives
            // the same number.
            return boost::json::value{{"data", last + 1}};
        });
    });

    server.route("POST", "api/getProvinces", [&server](const Request& request) {
        // This endpoint checks the caller itself, since lookup() answers 200 to every signed-in
        // user and a bad body must be refused here.
        if (!caller(server, request))
            return unauthenticated();
        const auto body = request.json();
        // A missing body, one that is not an object, and a code that is absent or not text all
        // lead to the same refusal.
        const auto* object = body ? body->if_object() : nullptr;
        const auto* code = object ? object->if_contains("countryCode") : nullptr;
        if (!code || !code->is_string())
            return invalid("The country code is required.");
        return Response::json(200, provincesOf(qtext(*code)));
    });

    server.route("POST", "api/getTicketAndTasksOverview", [&server](const Request& request) {
        if (!caller(server, request))
            return unauthenticated();
        // The date is read once so that both counts use the same day, even when midnight passes
        // between them. It is the server's local date.
        const QDate today = QDate::currentDate();
        boost::json::object data{{"tickets", countsOf(server, QStringLiteral("Ticket"), today)},
                                 {"tasks", countsOf(server, QStringLiteral("Task"), today)}};
        // The tag is a hash of the serialized counts, so it stays the same until one of the four
        // numbers changes. An edit that leaves them all equal keeps the tag.
        const QByteArray tag =
            QCryptographicHash::hash(QByteArray::fromStdString(boost::json::serialize(data)), QCryptographicHash::Sha1).toHex();
        return Response::json(200, boost::json::object{{"data", data}, {"eTag", tag.toStdString()}});
    });
});
