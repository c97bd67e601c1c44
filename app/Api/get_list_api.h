#pragma once
// The small lookup lists that forms fill their pickers from and screens translate ids with. Each call
// turns one JSON object of the server into a list of LookupItem maps, one per key in the reply's order,
// and gives an empty list on any failure. None shows anything: a refused burst is answered as a fact,
// which the caller shows with ui::showRateLimitMessage.

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>

// {"id", "name"}; {"code", "name"} for languages; {"id", "username"} for chat users.
using LookupItem = boost::json::object;

// One lookup call's answer: the items (empty on any failure) and whether the server refused a burst of
// requests.
struct LookupList {
    boost::json::array items;
    bool rateLimited = false;
    bool answered = false; // the server answered 200 with a list (possibly empty)
};

class GetListApi {
public:
    // The API base (preference "link" + "api/") and the bearer token (preference "token", "" when
    // none), both read at each call, so a new sign-in is used at once.
    static QString url();
    static QString token();
    // Time-out of every lookup call (a silent server gives an empty list); tests shorten it.
    static inline std::chrono::milliseconds timeout{60'000};

    static QCoro::Task<LookupList> getChatClients();
    static QCoro::Task<LookupList> fetchLanguages();
    static QCoro::Task<LookupList> getEmployees();
    static QCoro::Task<LookupList> getRoles();
    static QCoro::Task<LookupList> getTypesTask();
    static QCoro::Task<LookupList> getStatusTask();
    static QCoro::Task<LookupList> getParentsTask();
    static QCoro::Task<LookupList> getPrioritiesTask();
    // The countries {"id": code, "name"} of "getCountries" (the whole reply) and the provinces of a country.
    static QCoro::Task<LookupList> fetchCountries();
    static QCoro::Task<LookupList> fetchProvinces(QString countryCode);
    // The fax conversation states (the reply's "data"), and the phone lists of the new-SMS form.
    static QCoro::Task<LookupList> getFaxState();
    static QCoro::Task<LookupList> getOrgPhones();
    static QCoro::Task<LookupList> getPhoneCustomers();
    static QCoro::Task<LookupList> getPhoneLeads();
};
