#pragma once
// The small lookup lists that forms fill their pickers from and screens translate ids with. Each call
// turns one JSON object of the server into a list of LookupItem maps, one per key in the reply's order,
// and gives an empty list on any failure. Each call is told at the call who hears a refused burst: the
// screen the list is for, which then shows the rate-limit message itself, or nobody.

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

// {"id", "name"}; {"code", "name"} for languages; {"id", "username"} for chat users.
using LookupItem = boost::json::object;

// One lookup call's answer: the items (empty on any failure).
struct LookupList {
    boost::json::array items;
    bool answered = false; // the server answered 200 with a list (possibly empty)
};

// Who hears that the server refused a burst of lookup requests (status 429, or "Too Many Attempts"):
// the screen the list is for, which shows the rate-limit message on itself (ui::speaksOn(screen) makes
// that one, as the call starts: this layer links no widgets), or nobody (GetListApi::silent, for a
// screen that makes its own request for the list and shows nothing when it is refused).
class RefusalListener {
public:
    RefusalListener() = default; // nobody
    explicit RefusalListener(std::function<void()> refused)
        : refused_(std::move(refused))
    {
    }
    void refused() const
    {
        if (refused_)
            refused_();
    }

private:
    std::function<void()> refused_;
};

class GetListApi {
public:
    // The API base (preference "link" + "api/") and the bearer token (preference "token", "" when
    // none), both read at each call, so a new sign-in is used at once.
    static QString url();
    static QString token();
    // Time-out of every lookup call (a silent server gives an empty list); tests shorten it.
    static inline std::chrono::milliseconds timeout{60'000};
    // For a screen that makes its own request for a list: a refused burst gives the empty list, unsaid.
    static inline const RefusalListener silent{};

    static QCoro::Task<LookupList> getChatClients(RefusalListener listener);
    static QCoro::Task<LookupList> fetchLanguages(RefusalListener listener);
    static QCoro::Task<LookupList> getEmployees(RefusalListener listener);
    static QCoro::Task<LookupList> getRoles(RefusalListener listener);
    static QCoro::Task<LookupList> getTypesTask(RefusalListener listener);
    static QCoro::Task<LookupList> getStatusTask(RefusalListener listener);
    static QCoro::Task<LookupList> getParentsTask(RefusalListener listener);
    static QCoro::Task<LookupList> getPrioritiesTask(RefusalListener listener);
    // The countries {"id": code, "name"} of "getCountries" (the whole reply) and the provinces of a country.
    static QCoro::Task<LookupList> fetchCountries(RefusalListener listener);
    static QCoro::Task<LookupList> fetchProvinces(QString countryCode, RefusalListener listener);
    // The fax conversation states (the reply's "data"), and the phone lists of the new-SMS form.
    static QCoro::Task<LookupList> getFaxState(RefusalListener listener);
    static QCoro::Task<LookupList> getOrgPhones(RefusalListener listener);
    static QCoro::Task<LookupList> getPhoneCustomers(RefusalListener listener);
    static QCoro::Task<LookupList> getPhoneLeads(RefusalListener listener);
};
