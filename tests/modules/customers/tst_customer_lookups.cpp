// The customer lookups against the devserver: choice lists in reply order, the account-number and
// default-language fallbacks, the shared loading flag, late and stale replies, time-outs and bad bodies.
#include "test_main.h"
#include "Api/get_list_api.h"
#include "core/json.h"
#include "modules/customer/customer_lookups.h"

#include "world.h"

#include <devserver.h>

#include <QTest>

#include <qcoro/qcorotask.h>

using namespace std::chrono_literals;

// Runs the lookup coroutines of CustomerLookups one at a time and checks the public fields they
// leave behind. Each test opens its own World, whose devserver answers with seeded data until
// setOverride replaces the reply for a path; the override must be in place before the lookup is
// started. QCoro::waitFor turns the event loop until a lookup ends, so the fields can be read
// right after it. The reply limit CustomerLookups::timeout is static and so shared by all the
// tests here.
class TestCustomerLookups : public QObject {
    Q_OBJECT

    static QString firstId(const boost::json::array& items, const char* key = "id")
    {
        // front() on an empty array is undefined, so an empty list gives a null string and the
        // caller's comparison fails instead of crashing. A missing key makes at() throw.
        return items.empty() ? QString() : json::textOf(items.front().as_object().at(key));
    }

private slots:
    // Qt Test calls this before every test function and data row. It undoes the 150 ms that
    // timeOutKeepsDefaults sets, which would otherwise cut off the replies delayed by 200 or 300
    // ms.
    void init() { CustomerLookups::timeout = 60'000ms; }

    void countriesKeepReplyOrder()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // ZW stands before CA on purpose: a lookup that sorted its keys would put Canada first and
        // fail below.
        world.server().setOverride("api/getCountries", {.body = R"({"ZW":"Zimbabwe","CA":"Canada"})"});
        CustomerLookups lookups;
        QCoro::waitFor(lookups.fetchCountries());
        QCOMPARE(lookups.countries.size(), std::size_t(2));
        QCOMPARE(firstId(lookups.countries), QStringLiteral("ZW"));
        // The comparison is on text, so it fixes the order of the keys as well: id, then name.
        QCOMPARE(json::serialize(lookups.countries.back()), std::string(R"({"id":"CA","name":"Canada"})"));
        QVERIFY(!lookups.lookupsLoading);
        // An empty lookup object: an empty list.
        world.server().setOverride("api/getCountries", {.body = "{}"});
        // The same object is used again, with two countries still in it, so the empty list shows
        // that a reply replaces the old items.
        QCoro::waitFor(lookups.fetchCountries());
        QVERIFY(lookups.countries.empty());
    }

    void accountNumber_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("value");
        // Status 0 stands for no override, so this row gets the devserver's own answer.
        QTest::newRow("seeded") << 0 << QByteArray() << "4036" << QByteArray("4036");
        QTest::newRow("500") << 500 << QByteArray("{}") << "4000" << QByteArray("4000");
        // A JSON reply without "data" is kept as null, while "data" of the wrong type falls back
        // to 4000.
        QTest::newRow("no data") << 200 << QByteArray(R"({"other":1})") << "null" << QByteArray("null");
        QTest::newRow("data not a number") << 200 << QByteArray(R"({"data":"x"})") << "4000" << QByteArray("4000");
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << "4000" << QByteArray("4000");
    }
    void accountNumber()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QFETCH(QByteArray, value);
        testsupport::World world;
        QVERIFY(world.ready());
        if (status)
            world.server().setOverride("api/getFinalAccountId", {.status = status, .body = body});
        CustomerLookups lookups;
        QCoro::waitFor(lookups.getAccountNumber());
        QCOMPARE(lookups.accountIdText, text);
        // Text and value are checked apart: the value must serialise without quotes, so a number
        // kept as the string "4036" would fail.
        QCOMPARE(QByteArray::fromStdString(json::serialize(lookups.accountId)), value);
    }

    void defaultLanguage_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("code");
        QTest::newRow("seeded") << 0 << QByteArray() << "en";
        // The only row expecting something other than "en", so it alone tells a code read from the
        // reply from the fallback.
        QTest::newRow("data.code") << 200 << QByteArray(R"({"data":{"id":2,"code":"ar"}})") << "ar";
        QTest::newRow("404") << 404 << QByteArray("{}") << "en";
        QTest::newRow("data not an object") << 200 << QByteArray(R"({"data":"fr"})") << "en";
        QTest::newRow("not JSON") << 200 << QByteArray("oops") << "en";
    }
    void defaultLanguage()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, code);
        testsupport::World world;
        QVERIFY(world.ready());
        if (status)
            world.server().setOverride("api/getDefaultLanguage", {.status = status, .body = body});
        CustomerLookups lookups;
        QVERIFY(lookups._selectedLanguageId.isEmpty());
        // Loading the languages also settles the default one: the selection was empty just before
        // and is set when this task ends.
        QCoro::waitFor(lookups.fetchLanguages());
        QCOMPARE(lookups._selectedLanguageId, code);
        // The language list itself is not overridden, so it must be filled even when the default
        // language could not be read.
        QCOMPARE(firstId(lookups.languages, "code"), QStringLiteral("en"));
        QVERIFY(!lookups.lookupsLoading);
    }

    void rateLimits()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        world.server().setOverride("api/getCountries", {.status = 429, .body = R"({"message":"Too Many Attempts."})"});
        world.server().setOverride("api/getProvinces", {.status = 429, .body = R"({"message":"Too Many Attempts."})"});
        // The form's own request: nothing to show, the list stays empty.
        CustomerLookups lookups;
        QCoro::waitFor(lookups.fetchCountries());
        QVERIFY(lookups.countries.empty());
        QVERIFY(!lookups.lookupsLoading);
        // The shared province call tells the refusal to the listener it was given.
        int refusals = 0;
        // The listener counts through a reference; waitFor ends the call while the counter still
        // exists.
        const LookupList provinces = QCoro::waitFor(
            GetListApi::fetchProvinces(QStringLiteral("CA"), RefusalListener([&refusals] { ++refusals; })));
        QVERIFY(provinces.items.empty());
        QCOMPARE(refusals, 1);
    }

    void sharedLoadingFlag()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // The delay keeps this request open while the undelayed one for the default language
        // starts and ends.
        world.server().setOverride("api/getCountries", {.body = R"({"CA":"Canada"})", .delay = 300ms});
        CustomerLookups lookups;
        auto countries = lookups.fetchCountries();
        // A QCoro task runs at once up to its first wait, so the flag is already up before the
        // event loop turns.
        QVERIFY(lookups.lookupsLoading);
        QCoro::waitFor(lookups.getDefaultLanguage());
        QVERIFY(!lookups.lookupsLoading); // the first to end clears the flag
        QVERIFY(lookups.countries.empty());
        // The cleared flag does not cancel the slower request: its reply is still stored.
        QCoro::waitFor(std::move(countries));
        QCOMPARE(lookups.countries.size(), std::size_t(1));
    }

    void lateAndStaleReplies()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // A province reply for a country no longer chosen is dropped.
        world.server().setOverride("api/getProvinces", {.body = R"({"XX":"Late"})", .delay = 300ms});
        CustomerLookups lookups;
        auto first = lookups.fetchProvinces(QStringLiteral("CA"));
        // The override may go only once the server has the first request; removed earlier, that
        // request would get the seeded list at once and not be late.
        QTRY_COMPARE(world.server().requestsTo("api/getProvinces").size(), 1);
        world.server().clearOverride("api/getProvinces");
        QCoro::waitFor(lookups.fetchProvinces(QStringLiteral("US")));
        QCOMPARE(firstId(lookups.provinces), QStringLiteral("CA")); // California comes first for US
        QCOMPARE(json::textOf(lookups.provinces.front().as_object().at("name")), QStringLiteral("California"));
        // The reply with XX arrives here, after the United States list, and must leave California
        // in front.
        QCoro::waitFor(std::move(first));
        QCOMPARE(json::textOf(lookups.provinces.front().as_object().at("name")), QStringLiteral("California"));

        // A reply after the screen closed changes nothing and does not crash.
        world.server().setOverride("api/getCountries", {.body = R"({"CA":"Canada"})", .delay = 200ms});
        // Deleted by hand while its request is open. The task outlives the object and must still
        // run to its end, which is all this part checks.
        auto* gone = new CustomerLookups;
        auto late = gone->fetchCountries();
        delete gone;
        QCoro::waitFor(std::move(late));
    }

    void timeOutKeepsDefaults()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // The server does not answer the three paths below, so only this limit ends each wait; one
        // after the other they take about 450 ms.
        CustomerLookups::timeout = 150ms;
        for (const char* path : {"api/getCountries", "api/getDefaultLanguage", "api/getFinalAccountId"})
            world.server().setOverride(path, {.never = true});
        CustomerLookups lookups;
        QCoro::waitFor(lookups.fetchCountries());
        QCoro::waitFor(lookups.getDefaultLanguage());
        QCoro::waitFor(lookups.getAccountNumber());
        QVERIFY(lookups.countries.empty());
        QCOMPARE(lookups._selectedLanguageId, QStringLiteral("en"));
        QCOMPARE(lookups.accountIdText, QStringLiteral("4000"));
        QVERIFY(!lookups.lookupsLoading);
    }
};

// The Q_OBJECT class stands in a .cpp file, so moc's output is included after it, where the class
// is fully defined.
QUENRIDGE_TEST_MAIN(TestCustomerLookups)
#include "tst_customer_lookups.moc"
