#pragma once
// The lookups of the customer screens: countries, provinces, languages, the organisation's default
// language and the next account number. One object per screen holds the lists and flags it fills; a
// screen's members of the same names call it, and it signals changed() after each state update. A reply
// that arrives after the object is gone changes nothing; a province reply for a country that is no
// longer the chosen one is dropped.
//
//  - Lists keep the reply's key order: {"id", "name"} items (languages {"code", "name"}).
//  - Forms (Options::forForm): every lookup but the account number sets `lookupsLoading` while it runs;
//    the first to end clears it. A failure leaves the list as it was and shows nothing.
//  - The details screen: no flag; a failed request is written to the debug console.
//  - getAccountNumber: "data" of a 200 (null when absent), else 4000; getDefaultLanguage: "data"."code"
//    of a 200, else "en".
// Every request gives up after `timeout` (60 s), which counts as a failure.

#include <boost/json/array.hpp>
#include <boost/json/value.hpp>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

namespace net {
struct HttpRequest;
struct HttpResponse;
} // namespace net

class CustomerLookups final : public QObject {
    Q_OBJECT
public:
    struct Options {
        bool forForm = true; // the forms' loading flag and silence; false: the details screen's rules
    };
    explicit CustomerLookups(Options options, QObject* parent = nullptr);
    explicit CustomerLookups(QObject* parent = nullptr)
        : CustomerLookups(Options{}, parent)
    {
    }

    // Fixed when the object is made: the preference "link" + "api/" and the preference "token".
    QString baseUrl;
    QString token;

    boost::json::array countries;
    boost::json::array provinces;
    boost::json::array languages;
    bool lookupsLoading = false;
    QString _selectedLanguageId;  // empty until the default language is settled
    boost::json::value accountId; // integer, or null; none (null) with an empty text until answered
    QString accountIdText;

    QCoro::Task<> getAccountNumber();
    QCoro::Task<> getDefaultLanguage();
    // The default language first, then the language list.
    QCoro::Task<> fetchLanguages();
    QCoro::Task<> fetchCountries();
    QCoro::Task<> fetchProvinces(QString countryCode);

    static inline std::chrono::milliseconds timeout{60'000};

signals:
    void changed();

private:
    void setLoading(bool loading);
    // One lookup request while the forms' loading flag is up: `read` gets the response and the object of
    // a 200 reply (null otherwise) unless this object went away meanwhile; then changed() follows.
    QCoro::Task<> lookup(net::HttpRequest request, std::function<void(const net::HttpResponse&, const boost::json::object* reply)> read);

    Options options_;
    QString provinceCountry_; // the country of the latest province request
};
