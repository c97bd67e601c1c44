/*
 * Asks the server for a screen's lookup data, stores the answers in public members and tells
 * listeners through changed(). The country, province and default language requests go through
 * lookup(), which raises the loading flag, waits for the response and passes it to a short reader
 * lambda; the account number is requested on its own and leaves the flag alone. fetchLanguages()
 * runs two requests in a row, so listeners hear changed() several times during one call. After
 * each co_await a QPointer check ends the coroutine if the object was deleted while it waited.
 */
#include "modules/customer/customer_lookups.h"

#include "Api/api_request.h"
#include "Api/get_list_api.h"
#include "ui/lookup_read.h"
#include "Api/request_support.h"
#include "core/http.h"
#include "core/json.h"
#include "core/logging.h"
#include "shared/local/cache_helper.h"

#include <QDebug>
#include <QPointer>
#include <QWidget>

namespace {

// A lookup object of code -> name as a choice list: {"id"|"code": key, "name": value}, in reply order.
boost::json::array choiceList(const boost::json::object& lookup, const char* idKey)
{
    // With idKey "id", {"CA": "Canada"} becomes [{"id": "CA", "name": "Canada"}]. Values are taken
    // over as they stand, and an empty object gives an empty list.
    boost::json::array items;
    items.reserve(lookup.size());
    for (const auto& [key, value] : lookup)
        items.push_back(boost::json::object{{idKey, key}, {"name", value}});
    return items;
}

void consoleFailure(const net::HttpResponse& response, const char* what)
{
    // `what` is joined directly to the error text, so callers end it with ": ".
    qCDebug(lcCustomers).noquote() << QString::fromLatin1(what) + response.errorText;
}

} // namespace

CustomerLookups::CustomerLookups(Options options, QObject* parent)
    : QObject(parent)
    , baseUrl(api::baseUrl())
    , token(api::storedToken())
    , options_(options)
{
}

void CustomerLookups::setLoading(bool loading)
{
    // On the details screen this does nothing, yet the callers still emit changed().
    if (options_.forForm)
        lookupsLoading = loading;
}

QCoro::Task<> CustomerLookups::getAccountNumber()
{
    QPointer<CustomerLookups> self(this);
    net::HttpRequest request("GET", QUrl(baseUrl + QStringLiteral("getFinalAccountId")));
    // The token is read from storage at each call here, while the country and province requests
    // send the one kept since construction.
    request.bearer(api::storedToken()).header("Content-Type", "application/json").withTimeout(timeout);
    const net::HttpResponse response = co_await net::send(std::move(request));
    if (!self)
        co_return;
    const auto reply = response.isStatus(200) ? response.json() : std::nullopt;
    const auto* object = reply ? reply->if_object() : nullptr;
    const auto* data = object ? object->if_contains("data") : nullptr;
    // {"status": "ok"} has no "data" and gives null; {"data": 4012} gives 4012. {"data": "4012"},
    // {"data": null} and a reply that is not an object all fall through to 4000.
    if (object && !data) {
        accountId = nullptr; // no "data": the number shows as "null" and is sent as null
        accountIdText = QStringLiteral("null");
    } else if (data && data->is_int64()) {
        accountId = data->get_int64();
        accountIdText = QString::number(data->get_int64());
    } else {
        // A response with another status, such as 500, is not logged but still ends in the
        // fallback number.
        if (!response.isStatus(200) && !response.hasStatus())
            consoleFailure(response, "Error fetching the account number: ");
        else if (response.isStatus(200))
            qCDebug(lcCustomers) << "Error fetching the account number: the reply holds no integer";
        accountId = 4000;
        accountIdText = QStringLiteral("4000");
    }
    emit changed();
}

QCoro::Task<> CustomerLookups::lookup(net::HttpRequest request,
                                      std::function<void(const net::HttpResponse&, const boost::json::object* reply)> read)
{
    // The readers passed in capture `this` bare, so `read` may run only after this pointer has
    // been checked.
    QPointer<CustomerLookups> self(this);
    setLoading(true);
    emit changed();
    const net::HttpResponse response = co_await net::send(std::move(request));
    if (!self)
        co_return;
    const auto reply = response.isStatus(200) ? response.json() : std::nullopt;
    // The reader runs before the flag falls and changed() goes out, so listeners see the new data
    // and the cleared flag together.
    read(response, reply ? reply->if_object() : nullptr);
    setLoading(false);
    emit changed();
}

QCoro::Task<> CustomerLookups::getDefaultLanguage()
{
    net::HttpRequest request("GET", QUrl(baseUrl + QStringLiteral("getDefaultLanguage")));
    request.bearer(api::storedToken()).header("Accept", "application/json").withTimeout(timeout);
    // This method is no coroutine itself: it returns the task of lookup(), whose frame keeps the
    // request and this lambda until the response is there.
    return lookup(std::move(request), [this](const net::HttpResponse&, const boost::json::object* reply) {
        const auto* data = reply ? reply->if_contains("data") : nullptr;
        const auto* language = data ? data->if_object() : nullptr;
        const auto* code = language ? language->if_contains("code") : nullptr;
        // A failed request, a missing or null code and an empty one all end as "en", so the
        // language is settled after every completed call.
        _selectedLanguageId = code && !code->is_null() ? json::textOf(*code) : QStringLiteral("en");
        if (_selectedLanguageId.isEmpty())
            _selectedLanguageId = QStringLiteral("en");
    });
}

QCoro::Task<> CustomerLookups::fetchLanguages()
{
    QPointer<CustomerLookups> self(this);
    co_await getDefaultLanguage();
    if (!self)
        co_return;
    // The lookup just awaited has lowered the flag, so it is raised again for the second request.
    setLoading(true);
    emit changed();
    // A refused burst is told on the screen the lookups serve.
    auto read = GetListApi::fetchLanguages(ui::speaksOn(qobject_cast<const QWidget*>(parent())));
    LookupList list = co_await read;
    if (!self)
        co_return;
    languages = std::move(list.items); // empty on any failure
    setLoading(false);
    emit changed();
}

QCoro::Task<> CustomerLookups::fetchCountries()
{
    net::HttpRequest request("GET", QUrl(baseUrl + QStringLiteral("getCountries")));
    request.bearer(token).header("Content-Type", "application/json").withTimeout(timeout);
    return lookup(std::move(request), [this](const net::HttpResponse& response, const boost::json::object* reply) {
        if (reply)
            countries = choiceList(*reply, "id");
        else if (!options_.forForm && !response.hasStatus())
            consoleFailure(response, "Error fetching countries: ");
    });
}

QCoro::Task<> CustomerLookups::fetchProvinces(QString countryCode)
{
    // Set before sending, so the latest call decides: after "CA" and then "US", a late "CA" reply
    // no longer matches and the list stays as it is.
    provinceCountry_ = countryCode;
    net::HttpRequest request("POST", QUrl(baseUrl + QStringLiteral("getProvinces")));
    request.bearer(token).jsonBody(boost::json::object{{"countryCode", countryCode.toStdString()}}).withTimeout(timeout);
    return lookup(std::move(request), [this, countryCode](const net::HttpResponse& response, const boost::json::object* reply) {
        // A reply for a country that is no longer the chosen one would list the wrong provinces.
        if (reply && countryCode == provinceCountry_)
            provinces = choiceList(*reply, "id");
        else if (!options_.forForm && !response.hasStatus())
            consoleFailure(response, "Error fetching provinces: ");
    });
}
