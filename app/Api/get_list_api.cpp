/*
 * Fetches small JSON objects from the server and turns them into lists of items for pickers. Each
 * public call builds an authorised request and a Lookup that says where the object sits in the
 * reply, how its pairs become items, whether the list is kept and how a failure is logged. fetch()
 * then does the common work: send, test for a refused burst, decode, check the status, convert and
 * store. A new lookup therefore needs just a request and a Lookup, unless its reply has another
 * form.
 */
#include "Api/get_list_api.h"

#include "Api/api_request.h"
#include "Api/rate_limit.h"
#include "Api/request_support.h"
#include "core/http.h"
#include "shared/local/hive_service.h"

#include <QDebug>

namespace {

// Where the key-value object sits: the reply itself, or its "data" member.
enum class Source { WholeReply, Data };
// Which side of a pair becomes which field; itemsOf() holds the mapping.
enum class Shape { IdName, CodeName, UserNameToId };

// Both pointers are given string literals by the calls below, so they stay valid for as long as
// the coroutine is suspended.
struct Lookup {
    Source source;
    Shape shape;
    const char* boxKey; // where the last list is kept; nullptr: not kept
    const char* errorText;
};

// Makes one item per pair, in the object's order. With IdName, {"3": "Open"} becomes {"id": "3",
// "name": "Open"}: the id is text, as JSON keys are. With UserNameToId, {"sam": 12} becomes {"id":
// 12, "username": "sam"}, where the id keeps the type the server gave it.
boost::json::array itemsOf(const boost::json::object& source, Shape shape)
{
    boost::json::array items;
    items.reserve(source.size());
    for (const auto& [key, value] : source) {
        switch (shape) {
        case Shape::IdName:
            items.push_back(boost::json::object{{"id", key}, {"name", value}});
            break;
        case Shape::CodeName:
            items.push_back(boost::json::object{{"code", key}, {"name", value}});
            break;
        case Shape::UserNameToId:
            items.push_back(boost::json::object{{"id", value}, {"username", key}});
            break;
        }
    }
    return items;
}

// Every early return gives a default LookupList, so `answered` stays false and the caller can tell
// a failure from an empty list.
QCoro::Task<LookupList> fetch(net::HttpRequest request, Lookup lookup, RefusalListener listener)
{
    // Captures by reference, which holds across the co_await because `lookup` lives in the
    // coroutine frame.
    const auto fail = [&](const QString& error) { qDebug().noquote() << lookup.errorText + error; };
    // Taken before the request goes out, so the store write below is tied to the session that
    // asked for the list.
    const session::Work work = session::Work::now();

    const net::HttpResponse response = co_await net::send(std::move(request));
    if (!response.hasStatus()) {
        fail(response.errorText);
        co_return {};
    }
    QString error;
    const auto reply = api::decode(response.body, &error);
    // A refused burst shows its notice whatever its body is: a 429 page of a proxy is not JSON.
    static const boost::json::value notJson;
    // For a body that is not JSON the null value stands in, which leaves the status as the one
    // thing that can match. This test comes before the decode failure, or the listener would not
    // hear of such a 429.
    if (isRateLimited(response.status, reply ? *reply : notJson)) {
        listener.refused();
        co_return {};
    }
    if (!reply) {
        fail(error);
        co_return {};
    }
    // Another status gives the empty list without a log line.
    if (response.status != 200)
        co_return {};

    const boost::json::object* object = reply->if_object();
    if (object && lookup.source == Source::Data)
        object = json::object(*object, "data");
    // A JSON list is not accepted either: a reply of [] where {} is expected is logged and counts
    // as not answered.
    if (!object) {
        fail(lookup.source == Source::Data ? QStringLiteral("\"data\" is not a JSON object")
                                           : QStringLiteral("The reply is not a JSON object"));
        co_return {};
    }
    boost::json::array items = itemsOf(*object, lookup.shape);
    // Reached after a good reply alone, so a failed call leaves the list kept earlier as it was.
    // The items are passed as a copy, since the return below still needs them.
    if (lookup.boxKey)
        co_await HiveService::writeData(QString::fromLatin1(lookup.boxKey), items, work);
    // A reply of {} ends here as well: no items, but answered.
    co_return LookupList{std::move(items), true};
}

// The path is appended as it stands, without encoding, so it has to be a plain endpoint name. The
// time-out is read at each call, which lets a changed value take effect at once.
net::HttpRequest get(const QString& path, const QString& token)
{
    net::HttpRequest request("GET", QUrl(GetListApi::url() + path));
    request.bearer(token).header("Accept", "application/json").withTimeout(GetListApi::timeout);
    return request;
}

} // namespace

QString GetListApi::url()
{
    return api::baseUrl();
}

QString GetListApi::token()
{
    return api::storedToken();
}

QCoro::Task<LookupList> GetListApi::getChatClients(RefusalListener listener)
{
    // The reply maps user names to ids, the reverse of the other lists, hence its own shape.
    return fetch(get(QStringLiteral("getClients"), token()), {Source::WholeReply, Shape::UserNameToId, nullptr, "Error fetching clients: "},
                 std::move(listener));
}

QCoro::Task<LookupList> GetListApi::fetchLanguages(RefusalListener listener)
{
    return fetch(get(QStringLiteral("getAllLanguages"), api::storedToken()),
                 {Source::Data, Shape::CodeName, nullptr, "Error in fetch language list : "}, std::move(listener));
}

QCoro::Task<LookupList> GetListApi::getEmployees(RefusalListener listener)
{
    // Kept under "employees" in the store after each good reply, as the task lists below are under
    // their own keys.
    return fetch(get(QStringLiteral("getEmployees"), token()),
                 {Source::WholeReply, Shape::IdName, "employees", "Error fetching employees: "}, std::move(listener));
}

QCoro::Task<LookupList> GetListApi::getFaxState(RefusalListener listener)
{
    return fetch(get(QStringLiteral("getFaxState"), token()), {Source::Data, Shape::IdName, nullptr, "Error fetching fax states: "},
                 std::move(listener));
}

QCoro::Task<LookupList> GetListApi::getOrgPhones(RefusalListener listener)
{
    return fetch(get(QStringLiteral("getOrgPhones"), token()), {Source::WholeReply, Shape::IdName, nullptr, "Error fetching orgPhones: "},
                 std::move(listener));
}

QCoro::Task<LookupList> GetListApi::getPhoneCustomers(RefusalListener listener)
{
    return fetch(get(QStringLiteral("getPhoneCustomers"), token()),
                 {Source::WholeReply, Shape::IdName, nullptr, "Error fetching customers: "}, std::move(listener));
}

QCoro::Task<LookupList> GetListApi::getPhoneLeads(RefusalListener listener)
{
    return fetch(get(QStringLiteral("getPhoneLeads"), token()), {Source::WholeReply, Shape::IdName, nullptr, "Error fetching customers: "},
                 std::move(listener));
}

QCoro::Task<LookupList> GetListApi::getRoles(RefusalListener listener)
{
    return fetch(get(QStringLiteral("getRoles"), token()), {Source::WholeReply, Shape::IdName, nullptr, "Error fetching getRoles: "},
                 std::move(listener));
}

QCoro::Task<LookupList> GetListApi::getTypesTask(RefusalListener listener)
{
    return fetch(get(QStringLiteral("getTypesTask"), token()), {Source::Data, Shape::IdName, "typeTask", "Error fetching types: "},
                 std::move(listener));
}

QCoro::Task<LookupList> GetListApi::getStatusTask(RefusalListener listener)
{
    return fetch(get(QStringLiteral("getStatusTask"), token()), {Source::Data, Shape::IdName, "statusTask", "Error fetching status task: "},
                 std::move(listener));
}

QCoro::Task<LookupList> GetListApi::getParentsTask(RefusalListener listener)
{
    return fetch(get(QStringLiteral("getParentsTask"), token()),
                 {Source::Data, Shape::IdName, "parentsTask", "Error fetching parents-task: "}, std::move(listener));
}

QCoro::Task<LookupList> GetListApi::getPrioritiesTask(RefusalListener listener)
{
    return fetch(get(QStringLiteral("getPrioritiesTask"), token()),
                 {Source::Data, Shape::IdName, "prioritiesTask", "Error fetching priorities task: "}, std::move(listener));
}

QCoro::Task<LookupList> GetListApi::fetchCountries(RefusalListener listener)
{
    net::HttpRequest request = get(QStringLiteral("getCountries"), token());
    // get() sets no content type, so this call adds it to its own request.
    request.header("Content-Type", "application/json");
    return fetch(std::move(request), {Source::WholeReply, Shape::IdName, nullptr, "Error fetching countries: "}, std::move(listener));
}

// Uses POST because the country travels in a JSON body: "IT" is sent as {"countryCode": "IT"}. The
// list depends on that argument and is not kept in the store.
QCoro::Task<LookupList> GetListApi::fetchProvinces(QString countryCode, RefusalListener listener)
{
    net::HttpRequest request("POST", QUrl(url() + QStringLiteral("getProvinces")));
    request.bearer(token()).jsonBody(boost::json::object{{"countryCode", countryCode.toStdString()}});
    return fetch(std::move(request), {Source::WholeReply, Shape::IdName, nullptr, "Error fetch prov "}, std::move(listener));
}
