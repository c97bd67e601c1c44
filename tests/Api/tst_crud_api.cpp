// Module cache reads against the devserver: cached pages, new pages, the list fetch and the
// isModulesUpdated / getModulesData refresh.
#include "test_main.h"
#include "cache_fixture.h"

using namespace cachetest;

// Runs CrudApi's cached reads and refreshes against a devserver session that init opens and
// cleanup closes around each test. A test seeds the cache with write, or replaces a server reply
// with setOverride, before it makes the call, since both must be in place when the coroutine
// starts. It then compares what the call leaves behind: the returned result, the stored page, the
// registry of page keys kept under listModules, the requests the server recorded and the log.
// getData is covered first, then index, which is the list fetch alone, then the two-step refresh
// of loadModulesData and getDataModules.
class TestCrudApi : public QObject {
    Q_OBJECT
    CacheSession session;

    // Follows the session's pointer on each call, so a test that closes and reopens the session
    // does not keep a reference to the earlier server.
    devserver::Server& server() { return *session.server; }

    // Waits for the coroutine in a nested event loop, so the tests stay plain functions. The key
    // and the query are passed on separately and nothing here checks that they name the same page,
    // so the caller has to keep them matched.
    ApiResult getData(const QString& key, const ListQuery& query)
    {
        return QCoro::waitFor(CrudApi::getData(key, query.toMap(), session.token, session::Work::now()));
    }

private slots:
    void init() { session.open(); }
    void cleanup() { session.close(); }

    void keysAndQueries()
    {
        // Key text is the address of a cached page, so a change in its form would miss pages
        // already stored. Model "Ticket", filter "0" and page 1 give Ticket + F0 + P1.
        QCOMPARE(ListDataKey("Ticket", "0", 1), QString("TicketF0P1"));
        // The attribute's first letter is raised: CustomerNote + ModelId + Customer_id + 12 + P1.
        QCOMPARE(ChildDataKey("CustomerNote", "customer_id", "12", 1), QString("CustomerNoteModelIdCustomer_id12P1"));
        // The comparison is on serialised text, so the order of the members counts too. A child
        // query wraps its value in a list and keeps the empty sorting, search and period lists.
        QCOMPARE(json::serialize(ListQuery::child("CustomerNote", 2, "customer_id", "12").toMap()),
                 std::string(R"({"model":"CustomerNote","page":2,"filters":[{"value":["12"],"attribute":"customer_id"}],)"
                             R"("sorting":[],"search":[],"period":[]})"));
        // The saved filter has a null period and an empty search. Both are missing from the
        // expected query below, while filters and sorting are carried over.
        const auto saved = parse(R"({"id":3,"filter":{"period":null,"search":[],"filters":[{"value":["Open"],"attribute":"status"}],
                                     "sorting":[{"attribute":"id","direction":"asc"}]}})")
                               .as_object();
        QCOMPARE(json::serialize(ListQuery::list("Ticket", 1, &saved).toMap()),
                 std::string(R"({"model":"Ticket","page":1,"filters":[{"value":["Open"],"attribute":"status"}],)"
                             R"("sorting":[{"attribute":"id","direction":"asc"}]})"));
        QCOMPARE(json::serialize(ListQuery::list("Ticket", 1).toMap()), std::string(R"({"model":"Ticket","page":1})"));
    }

    // A cached page is served without a request, and is registered again when the registry lost it
    // (a refused refetch takes a page out), so that later syncs keep it up to date; once only.
    void cachedPageIsServedWithoutRequest()
    {
        // A page nests twice: the outer data is the page with its total, the inner data is the
        // list of rows.
        write("TicketF0P1", parse(R"({"data":{"data":[{"id":1,"title":"a"},{"id":2}],"total":2},"lastUpdated":null})"));
        // The registry starts with another page only, so the first read has to add TicketF0P1.
        write(listModules, modules({"TaskF0P1"}));
        // The second pass would show a third key if a read appended without looking.
        for (int read = 0; read < 2; ++read) {
            const ApiResult result = getData("TicketF0P1", ListQuery::list("Ticket", 1));
            QCOMPARE(result.statusCode, 200);
            QCOMPARE(json::serialize(result.data), std::string(R"([{"id":1,"title":"a"},{"id":2}])"));
            QCOMPARE(registryKeys(), (QStringList{"TaskF0P1", "TicketF0P1"}));
        }
        QVERIFY(server().requests().isEmpty());
    }

    // A cached entry that is not a page reads as 400, is left in place, and is registered again so that
    // the next sync refetches its page.
    void malformedCachedEntryGives400_data()
    {
        QTest::addColumn<QString>("entry");
        // The three entries fail at different depths: no object at all, an object without data,
        // and a page whose rows are a number.
        QTest::newRow("list") << R"([1,2])";
        QTest::newRow("map without data") << R"({"rows":[]})";
        QTest::newRow("rows not a list") << R"({"data":{"data":5}})";
    }
    void malformedCachedEntryGives400()
    {
        QFETCH(QString, entry);
        write("TicketF0P1", parse(entry.toStdString()));
        const ApiResult result = getData("TicketF0P1", ListQuery::list("Ticket", 1));
        QCOMPARE(result.statusCode, 400);
        QVERIFY(result.data.empty());
        QVERIFY(server().requests().isEmpty());
        QVERIFY(logText().contains("⚠️ Unexpected cache format: " + json::textOf(parse(entry.toStdString()))));
        // A missing entry becomes JSON null here, so a deleted entry fails the comparison instead
        // of being read through an empty optional.
        QCOMPARE(read("TicketF0P1").value_or(nullptr), parse(entry.toStdString())); // left in place
        // Polls rather than comparing once, because the registration may complete after the read
        // has returned.
        QTRY_COMPARE(registryKeys(), QStringList{"TicketF0P1"});                    // for the next sync to refetch
    }

    // A new page comes in through the synchroniser: no list fetch, and a second read needs no request.
    void newPageIsFilledBySynchroniser()
    {
        const ApiResult result = getData("TicketF0P1", ListQuery::list("Ticket", 1));
        QCOMPARE(result.statusCode, 200);
        // Page 1 holds ten rows in descending id order, 60 down to 51, which depends on the
        // tickets the devserver starts with.
        QCOMPARE(idsOf(result.data), (QStringList{"60", "59", "58", "57", "56", "55", "54", "53", "52", "51"}));
        // One change-log request and one data request fill the page; a repeat of either fails the
        // test.
        QCOMPARE(server().requestsTo("api/checkUpdatesSince").size(), 1);
        QCOMPARE(server().requestsTo("api/getDataForChangedModels").size(), 1);
        QVERIFY(server().requestsTo("api/fetchData").isEmpty());
        QCOMPARE(registryKeys(), QStringList{"TicketF0P1"});

        // Clears the recorded requests, so the check below speaks for the second read alone.
        server().clearRequests();
        QCOMPARE(getData("TicketF0P1", ListQuery::list("Ticket", 1)).statusCode, 200);
        QVERIFY(server().requests().isEmpty());
    }

    // When the synchroniser brings nothing, the list fetch stores the reply as received.
    void newPageFallsBackToListFetch()
    {
        // An empty list is a valid reply that holds no page, so the read goes on to the list fetch
        // instead of failing.
        server().setOverride("api/getDataForChangedModels", {.status = 200, .body = "[]"});
        const auto query = ListQuery::child("TicketNote", 1, "ticket_id", "2");
        const ApiResult result = getData("TicketNoteModelIdTicket_id2P1", query);
        QCOMPARE(result.statusCode, 200);
        QCOMPARE(idsOf(result.data), QStringList{"7"});
        // The fetch must send the caller's query unchanged, child filter included.
        QCOMPARE(onlyBody(server(), "api/fetchData"), boost::json::value(query.toMap()));
        QCOMPARE(server().requestsTo("api/fetchData").first().bearerToken(), session.token);
        const auto stored = read("TicketNoteModelIdTicket_id2P1");
        // The status code belongs to the result of the call and must not end up in the stored
        // page. The test for an entry comes first because the second half dereferences it.
        QVERIFY(stored && !stored->as_object().contains("statusCode"));
        QCOMPARE(stored->at("data").at("total").as_int64(), 1);
        // Registered by the read and again by the fetch, as both append without looking.
        QCOMPARE(registryKeys(), (QStringList{"TicketNoteModelIdTicket_id2P1", "TicketNoteModelIdTicket_id2P1"}));
    }

    void newPageOfflineGives300AndStoresNothing()
    {
        // init has already opened a session, so it is closed before one is opened on an address
        // that refuses connections.
        session.close();
        session.open(testsupport::refusedBaseUrl());
        const ApiResult result = getData("TicketF0P1", ListQuery::list("Ticket", 1));
        // index called directly reports a refused connection as 400 (see indexOutcomes_data); a
        // read that ends without a page reports 300.
        QCOMPARE(result.statusCode, 300);
        QVERIFY(result.data.empty());
        QVERIFY(!read("TicketF0P1"));
        QCOMPARE(registryKeys(), QStringList{"TicketF0P1"}); // absent registry: created with the key alone
        QVERIFY(logText().contains("⚠️ Unexpected cache format:  null"));
    }

    void listFetchRefusedGives300()
    {
        // One key is registered beforehand, to show that the new one is appended after it.
        write(listModules, boost::json::array{moduleMap("TicketF0P1")});
        const ApiResult result = getData("NopeF0P1", ListQuery::list("Nope", 1));
        QCOMPARE(result.statusCode, 300);
        QVERIFY(!read("NopeF0P1"));
        // The key stays registered although no page was stored for it.
        QCOMPARE(registryKeys(), (QStringList{"TicketF0P1", "NopeF0P1"}));
        QVERIFY(logText().contains("❗ API Error: {\"message\":\"The selected model is invalid.\"}"));
    }

    // A malformed change-log reply fails the synchroniser; the read reports it as 400.
    void synchroniserFailureGives400()
    {
        // has_changes is the text "yes" here, and only a boolean is accepted.
        server().setOverride("api/checkUpdatesSince", {.status = 200, .body = R"({"has_changes":"yes","last_sync_time":"x"})"});
        // Has to be set before the call. QTest also fails the test if the message never arrives.
        QTest::ignoreMessage(QtDebugMsg, R"(Error : The change log reply has no boolean "has_changes")");
        const ApiResult result = getData("TicketF0P1", ListQuery::list("Ticket", 1));
        QCOMPARE(result.statusCode, 400);
        // A failed synchroniser ends the read. Only one that succeeds without bringing the page
        // leads to the list fetch.
        QVERIFY(server().requestsTo("api/fetchData").isEmpty());
        QVERIFY(logText().contains(R"(🚨 getData error: The change log reply has no boolean "has_changes")"));
    }

    void indexOutcomes_data()
    {
        // A status of 0 in answer means no override, so the devserver replies itself. An empty
        // console or log text means that check is skipped.
        QTest::addColumn<devserver::Override>("answer");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("console");
        QTest::addColumn<QString>("log");
        QTest::newRow("200") << devserver::Override{.status = 0} << false << 200 << ""
                             << "";
        // A reply with an error status gives 300; an unusable body, a time-out or a refused
        // connection gives 400.
        QTest::newRow("422") << devserver::Override{.status = 422, .body = R"({"message":"bad"})"} << false << 300 << ""
                             << R"(❗ API Error: {"message":"bad"})";
        QTest::newRow("not an object") << devserver::Override{.status = 200, .body = "[1]"} << false << 400 << ""
                                       << "🚨 Error Fetching: The reply is not a JSON object";
        QTest::newRow("time-out") << devserver::Override{.never = true} << false << 400 << "Timeout: Server took too long to respond"
                                  << "";
        QTest::newRow("no connection") << devserver::Override{.status = 0} << true << 400 << "No internet connection"
                                       << "";
    }
    void indexOutcomes()
    {
        QFETCH(devserver::Override, answer);
        QFETCH(bool, refused);
        QFETCH(int, status);
        QFETCH(QString, console);
        QFETCH(QString, log);
        // Done before any override is set, because an override belongs to the server of the
        // current session.
        if (refused) {
            session.close();
            session.open(testsupport::refusedBaseUrl());
        }
        if (answer.status != 0 || answer.never)
            server().setOverride("api/fetchData", answer);
        // Only the read that is never answered waits for the time-out.
        CrudApi::cacheTimeout = answer.never ? 200ms : 60s;
        if (!console.isEmpty())
            QTest::ignoreMessage(QtDebugMsg, console.toUtf8().constData());

        // Calls the list fetch directly, without the cache lookup and synchroniser of getData.
        const RecordMap result = QCoro::waitFor(
            CrudApi::index(ListQuery::list("Ticket", 1).toMap(), "TicketF0P1", session.token, session::Work::now()));
        QCOMPARE(result.at("statusCode").as_int64(), status);
        if (status == 200) {
            QCOMPARE(idsOf(result.at("data").at("data")), (QStringList{"60", "59", "58", "57", "56", "55", "54", "53", "52", "51"}));
            QCOMPARE(idsOf(cachedRows("TicketF0P1")), (QStringList{"60", "59", "58", "57", "56", "55", "54", "53", "52", "51"}));
            QCOMPARE(registryKeys(), QStringList{"TicketF0P1"});
        } else {
            // Compares the whole map as text, so a failure carries an empty list and the status
            // and nothing else, such as {"data":[],"statusCode":400}.
            QCOMPARE(json::serialize(result), std::string(R"({"data":[],"statusCode":)") + std::to_string(status) + "}");
            QVERIFY(!read("TicketF0P1"));
            // index registers the key only on success, whereas getData leaves it registered after
            // a failure.
            QVERIFY(registryKeys().isEmpty());
        }
        if (!log.isEmpty())
            QVERIFY(logText().contains(log));
    }

    // [A, B, A] refreshed with a reply for C becomes [A, B, C]; the page of C is stored.
    void loadModulesDataStoresPagesAndDeduplicatesRegistry()
    {
        write(listModules, modules({"TaskF0P1", "LeadsF0P1", "TaskF0P1"}));
        QCoro::waitFor(CrudApi::loadModulesData(modules({"CustomerF0P1"}), session::Work::now()));
        QCOMPARE(registryKeys(), (QStringList{"TaskF0P1", "LeadsF0P1", "CustomerF0P1"}));
        const auto entry = read("CustomerF0P1");
        QVERIFY(entry);
        // The module went out with a null lastUpdated and is stored with a time as text.
        QVERIFY(entry->at("lastUpdated").is_string());
        QCOMPARE(idsOf(entry->at("data").at("data")), (QStringList{"35", "34", "33", "32", "31", "30", "29", "28", "27", "26"}));
        // Only the modules passed in are sent, not the keys already in the registry.
        QCOMPARE(onlyBody(server(), "api/isModulesUpdated"), parse(R"({"listModules":[{"dataKey":"CustomerF0P1","lastUpdated":null}]})"));
    }

    // A failed first request still sends the second, with the failure list, and nothing is stored.
    void loadModulesDataPassesFailureOn_data()
    {
        QTest::addColumn<devserver::Override>("answer");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("log");
        // The status tells the failures apart: 400 for no reply or one that is not a list, 300 for
        // an error status. The dataKey is empty, as the record stands for the whole request.
        QTest::newRow("time-out") << devserver::Override{.never = true} << R"([{"statusCode":400,"dataKey":""}])"
                                  << "getChangedModules : Timeout: Server took too long to respond";
        QTest::newRow("500") << devserver::Override{.status = 500, .body = "down"} << R"([{"statusCode":300,"dataKey":""}])"
                             << "❌ Error response body: down";
        QTest::newRow("not a list") << devserver::Override{.status = 200, .body = R"({"a":1})"} << R"([{"statusCode":400,"dataKey":""}])"
                                    << "❌ Error: Expected a list response but got object";
    }
    void loadModulesDataPassesFailureOn()
    {
        QFETCH(devserver::Override, answer);
        QFETCH(QString, sent);
        QFETCH(QString, log);
        // Only the first of the two requests is overridden; the second still reaches the
        // devserver, which records its body.
        server().setOverride("api/isModulesUpdated", answer);
        CrudApi::cacheTimeout = answer.never ? 200ms : 60s;
        QCoro::waitFor(CrudApi::loadModulesData(modules({"CustomerF0P1"}), session::Work::now()));
        QCOMPARE(onlyBody(server(), "api/getModulesData"), parse(("{\"listUpdatedModules\":" + sent + "}").toStdString()));
        QVERIFY(!read("CustomerF0P1"));
        // The registry is not even created when the refresh brings no page.
        QVERIFY(!read(listModules));
        QVERIFY(logText().contains(log));
    }

    void getDataModulesFailureRecords_data()
    {
        QTest::addColumn<devserver::Override>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("log");
        QTest::newRow("500") << devserver::Override{.status = 500, .body = "down"} << 300 << "❗ Server Error: down";
        QTest::newRow("not a list") << devserver::Override{.status = 200, .body = "7"} << 400 << "❌ Expected a list but got: number";
        QTest::newRow("not JSON") << devserver::Override{.status = 200, .body = "<html>"} << 400
                                  << "🚨 Exception in getDataModules: The reply is not JSON";
    }
    void getDataModulesFailureRecords()
    {
        QFETCH(devserver::Override, answer);
        QFETCH(int, status);
        QFETCH(QString, log);
        server().setOverride("api/getModulesData", answer);
        // Calls the second request of the refresh on its own.
        const auto result = QCoro::waitFor(CrudApi::getDataModules(modules({"CustomerF0P1"})));
        // One record stands for the whole failed request, however many modules were asked for. The
        // "500" row expects [{"statusCode":300,"dataKey":"","data":[],"eTag":""}].
        QCOMPARE(json::serialize(result), "[{\"statusCode\":" + std::to_string(status) + R"(,"dataKey":"","data":[],"eTag":""}])");
        QVERIFY(logText().contains(log));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so moc's output has to be included after it.
QUENRIDGE_TEST_GUILESS_MAIN(TestCrudApi)
#include "tst_crud_api.moc"
