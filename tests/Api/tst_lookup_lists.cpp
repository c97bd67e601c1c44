// The lookup lists and the overview call against the devserver.

#include "test_main.h"
#include "shared/components/constants.h"
#include "Api/get_list_api.h"
#include "Api/overview_api.h"
#include "tst_write_fixture.h"

using namespace writetest;

namespace {

using Call = QCoro::Task<LookupList> (*)(RefusalListener);

// One row of the table that lets the same test bodies drive every list call: the path selects the
// override and the recorded requests, the call starts the fetch, and the box key says where a kept
// list must turn up.
struct Lookup {
    const char* path;
    // Null for the provinces alone, whose fetch takes a country code before the listener and so
    // does not fit this signature. run() and requests() both branch on it.
    Call call;
    // Must be a string, not a null pointer: the tests dereference it, and for "" the first
    // character is the terminating zero, which reads as false.
    const char* boxKey; // empty: not kept
    bool readsData;     // the list stands under "data"
};

const std::map<QString, Lookup>& lookups()
{
    // Built on the first call and alive until the program ends, so references into it can be held.
    // The map is sorted by name, which is the order requests() walks it in.
    static const std::map<QString, Lookup> table{
        {"chat users", {"api/getClients", &GetListApi::getChatClients, "", false}},
        {"languages", {"api/getAllLanguages", &GetListApi::fetchLanguages, "", true}},
        {"employees", {"api/getEmployees", &GetListApi::getEmployees, "employees", false}},
        {"roles", {"api/getRoles", &GetListApi::getRoles, "", false}},
        {"task types", {"api/getTypesTask", &GetListApi::getTypesTask, "typeTask", true}},
        {"task states", {"api/getStatusTask", &GetListApi::getStatusTask, "statusTask", true}},
        {"parent projects", {"api/getParentsTask", &GetListApi::getParentsTask, "parentsTask", true}},
        {"priorities", {"api/getPrioritiesTask", &GetListApi::getPrioritiesTask, "prioritiesTask", true}},
        {"provinces", {"api/getProvinces", nullptr, "", false}},
    };
    return table;
}

// Runs the call with a listener that counts the refusals it hears.
QCoro::Task<LookupList> run(const QString& name, int* refusals = nullptr)
{
    // at() throws on an unknown name, so the names in the data rows must match the table's keys
    // exactly.
    const Lookup& lookup = lookups().at(name);
    // The lambda holds the caller's pointer, so the counter must outlive the call; the tests wait
    // for the task while their counter is still in scope.
    RefusalListener listener = refusals ? RefusalListener([refusals] { ++*refusals; }) : GetListApi::silent;
    return lookup.call ? lookup.call(std::move(listener)) : GetListApi::fetchProvinces("CA", std::move(listener));
}

} // namespace

// QtTest runs init() and cleanup() around each data row as well as each plain test, so each row
// works in a session opened for it. The checks for exactly one request, and for nothing in the box
// after a failure, rely on that.
class TestLookupLists : public QObject {
    Q_OBJECT
    WriteSession session;

private slots:
    void init() { session.open(); }
    void cleanup() { session.close(); }

    // Each call keeps the reply's key order and shape, and the lists that are kept are in the box.
    void itemsInReplyOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("items");
        // Here the reply's key is the username and its value the id, which stays a number. "zoe"
        // comes before "adam" so that a list sorted by key would fail.
        QTest::newRow("chat users") << "chat users" << QByteArray(R"({"zoe":4,"adam":9})")
                                    << QByteArray(R"([{"id":4,"username":"zoe"},{"id":9,"username":"adam"}])");
        QTest::newRow("languages") << "languages" << QByteArray(R"({"data":{"fr":"French","ar":"Arabic"}})")
                                   << QByteArray(R"([{"code":"fr","name":"French"},{"code":"ar","name":"Arabic"}])");
        QTest::newRow("provinces") << "provinces" << QByteArray(R"({"ON":"Ontario","AB":"Alberta"})")
                                   << QByteArray(R"([{"id":"ON","name":"Ontario"},{"id":"AB","name":"Alberta"}])");
        // The key is the id in these lists and stays text. "9" stands before "2", so sorting the
        // ids as text or as numbers would both show up as a failure.
        for (const char* name : {"employees", "roles"})
            QTest::newRow(name) << name << QByteArray(R"({"9":"Zed","2":"Amy"})")
                                << QByteArray(R"([{"id":"9","name":"Zed"},{"id":"2","name":"Amy"}])");
        for (const char* name : {"task types", "task states", "parent projects", "priorities"})
            QTest::newRow(name) << name << QByteArray(R"({"data":{"9":"Zed","2":"Amy"}})")
                                << QByteArray(R"([{"id":"9","name":"Zed"},{"id":"2","name":"Amy"}])");
    }
    void itemsInReplyOrder()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, items);
        const Lookup& lookup = lookups().at(name);
        session.server->setOverride(lookup.path, answer(200, reply));

        int refusals = 0;
        const LookupList result = QCoro::waitFor(run(name, &refusals));
        // Arrays compare element by element, so this checks the order of the rows; the order of
        // the members inside a row does not count.
        QCOMPARE(boost::json::value(result.items), parse(items.toStdString()));
        if (*lookup.boxKey)
            QCOMPARE(boxValue(lookup.boxKey), std::optional(boost::json::value(result.items)));
        QCOMPARE(refusals, 0);
    }

    // The devserver's own lists, with the request each call sends.
    void requests()
    {
        // All the calls share one session here, so the requests are looked up by path, and each
        // path must have been asked exactly once.
        for (const auto& [name, lookup] : lookups()) {
            const auto list = QCoro::waitFor(run(name)).items;
            QVERIFY2(!list.empty(), qPrintable(name));
            const auto sent = session.server->requestsTo(lookup.path);
            // QCOMPARE leaves the test function when it fails, so sent[0] below is read only when
            // there is a request.
            QCOMPARE(sent.size(), 1);
            QCOMPARE(sent[0].header("Authorization"), "Bearer " + session.token.toUtf8());
            if (lookup.call) {
                QCOMPARE(sent[0].method, QByteArray("GET"));
                QCOMPARE(sent[0].header("Accept"), QByteArray("application/json"));
            } else {
                QCOMPARE(sent[0].method, QByteArray("POST"));
                QCOMPARE(sent[0].header("Content-Type"), QByteArray("application/json"));
                QCOMPARE(sent[0].json(), parse(R"({"countryCode":"CA"})"));
            }
        }
    }

    void failures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("status"); // -1: no connection
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("debugLine"); // empty: none
        QTest::addColumn<bool>("limited");

        const QByteArray limit = R"({"message":"Too Many Attempts."})";
        // A 401 gives an empty list but is not reported to the listener; in these rows only the
        // rate limit is.
        QTest::newRow("401") << "employees" << 401 << QByteArray(R"({"message":"Unauthenticated."})") << "" << false;
        // Either sign of the limit is enough: this row has the message under a 200, the next a 429
        // with another message, and a later one a 429 whose body is not JSON.
        QTest::newRow("200 with the limit message") << "employees" << 200 << limit << "" << true;
        QTest::newRow("429") << "roles" << 429 << QByteArray(R"({"message":"Slow down"})") << "" << true;
        QTest::newRow("429 on a POST") << "provinces" << 429 << limit << "" << true;
        QTest::newRow("429 page that is not JSON") << "employees" << 429 << QByteArray("<html>Too Many Requests</html>") << "" << true;
        // An empty list under "data" counts as a failure, not as an empty result: the call needs a
        // map there.
        QTest::newRow("data is a list") << "task types" << 200 << QByteArray(R"({"data":[]})") << "Error fetching types: " << false;
        QTest::newRow("reply is a list") << "chat users" << 200 << QByteArray("[]") << "Error fetching clients: " << false;
        QTest::newRow("not JSON") << "languages" << 200 << QByteArray("<html>") << "Error in fetch language list : " << false;
        QTest::newRow("no connection") << "provinces" << -1 << QByteArray() << "Error fetch prov " << false;
    }
    void failures()
    {
        QFETCH(QString, name);
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, debugLine);
        QFETCH(bool, limited);
        const Lookup& lookup = lookups().at(name);
        replyWith(session, lookup.path, status, reply);
        // Must be set up before the call runs. The final unescaped dot asks for at least one
        // character after the prefix, so some error text has to follow it, and QtTest fails the
        // test if the line never comes.
        if (!debugLine.isEmpty())
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^" + QRegularExpression::escape(debugLine) + "."));

        int refusals = 0;
        const LookupList result = QCoro::waitFor(run(name, &refusals));
        QVERIFY(result.items.empty());
        QCOMPARE(refusals, limited ? 1 : 0);
        // A failed fetch must leave no entry behind, not even an empty list.
        if (*lookup.boxKey)
            QVERIFY(!boxValue(lookup.boxKey));
    }

    // A whole-reply list takes every key, "data" too.
    void wholeReplyTakesEveryKey()
    {
        // The same body fails for "task types", which looks under "data". For roles "data" is an
        // ordinary key, so it becomes an id with the empty list as its name.
        session.server->setOverride("api/getRoles", answer(200, R"({"data":[]})"));
        QCOMPARE(boost::json::value(QCoro::waitFor(GetListApi::getRoles(GetListApi::silent)).items), parse(R"([{"id":"data","name":[]}])"));
    }

    // The address and token are read at each call: a new sign-in is used at once.
    void followsANewSignIn()
    {
        QCoro::waitFor(GetListApi::getEmployees(GetListApi::silent));
        auto other = testsupport::startDevServer();
        session.setLink(other->baseUrl());
        QVERIFY(QCoro::waitFor(CacheHelper::saveData("token", "next-user", session::Work::now())));
        // Changed together with the stored token so that the two agree before the second call.
        constants::authToken = QStringLiteral("next-user"); // a sign-in sets both
        QCoro::waitFor(GetListApi::getEmployees(GetListApi::silent));
        // Still one: the second call went to the new address and not to the first server.
        QCOMPARE(session.server->requestsTo("api/getEmployees").size(), 1);
        const auto sent = other->requestsTo("api/getEmployees");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].header("Authorization"), QByteArray("Bearer next-user"));
    }

    void overview_data()
    {
        QTest::addColumn<int>("status"); // 0: the devserver's own answer; -1: no connection
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<QString>("storedTag"); // empty: nothing stored

        // The fallback is flat, while real counts are nested under "tickets" and "tasks", so the
        // two cannot be mistaken for each other.
        const QByteArray zero = R"({"new":0,"overDue":0})";
        const QByteArray counts = R"({"tickets":{"new":2,"overDue":1},"tasks":{"new":0,"overDue":3}})";
        QTest::newRow("counts") << 200 << QByteArray(R"({"data":)" + counts + R"(,"eTag":"abc"})") << counts << "abc";
        QTest::newRow("no data") << 200 << QByteArray(R"({"eTag":"abc"})") << zero << "abc";
        QTest::newRow("no eTag") << 200 << QByteArray(R"({"data":)" + counts + "}") << counts << "null";
        // The tag is handled apart from the data: a list under "data" gives the zero result, yet
        // the tag is stored, and the number 7 reads back as the text "7".
        QTest::newRow("data is a list") << 200 << QByteArray(R"({"data":[],"eTag":7})") << zero << "7";
        // The body holds valid counts, but the status decides: they are ignored and no tag is
        // stored.
        QTest::newRow("500") << 500 << QByteArray(R"({"data":)" + counts + "}") << zero << "";
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << zero << "";
        QTest::newRow("no connection") << -1 << QByteArray() << zero << "";
    }
    void overview()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, result);
        QFETCH(QString, storedTag);
        replyWith(session, "api/getTicketAndTasksOverview", status, reply);

        QCOMPARE(boost::json::value(QCoro::waitFor(OverviewApi::getTicketAndTasksOverview(session.token))), parse(result.toStdString()));
        const auto tag = boxValue("getTicketAndTasksOverview");
        if (storedTag.isEmpty())
            QVERIFY(!tag);
        else
            QCOMPARE(json::textOf(tag.value_or(nullptr)), storedTag);
        // With no connection there is no request to inspect, so the -1 row stops at the result and
        // the tag.
        if (status >= 0) {
            const auto sent = session.server->requestsTo("api/getTicketAndTasksOverview");
            QCOMPARE(sent.size(), 1);
            QCOMPARE(sent[0].method, QByteArray("POST"));
            QVERIFY(sent[0].body.isEmpty());
            QCOMPARE(sent[0].header("Accept"), QByteArray("application/json"));
        }
    }

    void overviewFromTheDevserver()
    {
        const RecordMap data = QCoro::waitFor(OverviewApi::getTicketAndTasksOverview(session.token));
        // Checked first because at() below throws on a missing key.
        QVERIFY(data.contains("tickets") && data.contains("tasks"));
        QVERIFY(data.at("tickets").at("new").is_int64());
    }
};

QUENRIDGE_TEST_MAIN(TestLookupLists)
#include "tst_lookup_lists.moc"
