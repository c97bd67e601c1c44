// The change-log synchroniser against the devserver's change log.
#include "test_main.h"
#include "cache_fixture.h"
#include "shared/local/disk_queue.h"

#include <QSemaphore>
#include <QtConcurrent/QtConcurrentRun>

using namespace cachetest;

namespace {

QString deletionsText(const SyncCache::PreparedChanges::Deletions& deletions)
{
    QStringList parts;
    for (const auto& [model, ids] : deletions)
        parts << model + ':' + ids.join(',');
    return parts.join(';');
}

QString pageJson(std::initializer_list<const char*> rows)
{
    QStringList list;
    for (const char* row : rows)
        list << row;
    return R"({"data":{"data":[)" + list.join(',') + R"(]},"lastUpdated":null})";
}

} // namespace

class TestSyncCache : public QObject {
    Q_OBJECT
    CacheSession session;

    devserver::Server& server() { return *session.server; }

    std::optional<QString> sync(const QStringList& keys)
    {
        return QCoro::waitFor(SyncCache::loadModulesData(modules(keys), session::Work::now()));
    }

    // The cursor as a signed-in client holds it: the server's time now, so only later changes count.
    boost::json::value startCursorNow()
    {
        auto now = serverNow(server());
        write("last_sync_time", now);
        return now;
    }

    // The rows the server gives for a page now.
    boost::json::value serverRows(const QString& key)
    {
        const auto reply = post(session, "getDataForChangedModels", boost::json::object{{"models", modules({key})}});
        return reply.json().value_or(nullptr).as_array().at(0).at("data").at("data");
    }

private slots:
    void init() { session.open(); }
    void cleanup() { session.close(); }

    void withoutStoredTimeTheCheckSendsCurrentUtcTime()
    {
        Clock::setNow(QDateTime(QDate(2026, 12, 10), QTime(9, 30, 0, 250), Qt::OffsetFromUTC, 3600));
        QVERIFY(!sync({"TicketF0P1"}));
        QCOMPARE(onlyBody(server(), "api/checkUpdatesSince"), parse(R"({"last_sync_time":"2026-12-10T08:30:00.250Z"})"));
        QCOMPARE(server().requestsTo("api/checkUpdatesSince").first().bearerToken(), session.token);
        QVERIFY(read("last_sync_time").value_or(nullptr).is_string());
    }

    // No changes: every given page is refetched in one request and stored with the check's time.
    void withoutChangesEveryGivenPageIsRefetched()
    {
        startCursorNow();
        const QStringList keys{"TicketF0P1", "TaskF0P1", "TicketNoteModelIdTicket_id2P1"};
        QVERIFY(!sync(keys));
        QCOMPARE(onlyBody(server(), "api/getDataForChangedModels"), boost::json::value(boost::json::object{{"models", modules(keys)}}));
        const auto cursor = read("last_sync_time").value_or(nullptr);
        QVERIFY(cursor.is_string());
        for (const QString& key : keys) {
            const auto entry = read(key);
            QVERIFY2(entry, qPrintable(key));
            QCOMPARE(entry->at("lastUpdated"), cursor);
            QCOMPARE(cachedRows(key), serverRows(key));
        }
        QCOMPARE(idsOf(cachedRows("TicketNoteModelIdTicket_id2P1")), QStringList{"7"});
    }

    // Deleting ticket 7 removes it from the ticket pages alone, not from a ticket-notes page whose key
    // also begins with "Ticket" and holds a note 7; no page is refetched.
    void deletionRemovesRowsOnlyFromPagesOfThatModel()
    {
        server().store().records("Ticket").emplace_back(boost::json::object{{"id", 7}, {"title", "to go"}});
        write("TicketF0P1", parse(pageJson({R"({"id":7})", R"({"id":8})", R"({"title":"no id"})"}).toStdString()));
        write("TicketModelIdCreator_id5P1", parse(pageJson({R"({"id":"7"})"}).toStdString()));
        write("TicketNoteModelIdTicket_id2P1", parse(pageJson({R"({"id":7,"note":"kept"})"}).toStdString()));
        write("TaskF0P1", parse(pageJson({R"({"id":7})"}).toStdString()));
        const auto before = startCursorNow();
        QVERIFY(server().store().remove("Ticket", "7"));

        QVERIFY(!sync({"TicketF0P1", "TicketModelIdCreator_id5P1", "TicketNoteModelIdTicket_id2P1", "TaskF0P1"}));
        QCOMPARE(json::serialize(cachedRows("TicketF0P1")), std::string(R"([{"id":8},{"title":"no id"}])"));
        QCOMPARE(idsOf(cachedRows("TicketModelIdCreator_id5P1")), QStringList{});
        QCOMPARE(idsOf(cachedRows("TicketNoteModelIdTicket_id2P1")), QStringList{"7"});
        QCOMPARE(idsOf(cachedRows("TaskF0P1")), QStringList{"7"});
        QVERIFY(server().requestsTo("api/getDataForChangedModels").isEmpty());
        QVERIFY(read("last_sync_time").value_or(nullptr) != before);
    }

    // The cursor moves past a check's deletions only once the pages without the deleted rows are in the
    // file. Each page written names the rows it lost; a page that lost none is not written.
    void deletionsAreStoredBeforeTheCursorMoves()
    {
        for (int id : {7001, 7002})
            server().store().records("Ticket").emplace_back(boost::json::object{{"id", id}, {"title", "to go"}});
        write("TicketF0P1", parse(pageJson({R"({"id":7001})", R"({"id":8})"}).toStdString()));
        write("TicketF0P2", parse(pageJson({R"({"id":"7002"})"}).toStdString()));
        write("TicketF0P3", parse(pageJson({R"({"id":11})"}).toStdString()));
        const auto before = startCursorNow();
        QVERIFY(server().store().remove("Ticket", "7001"));
        QVERIFY(server().store().remove("Ticket", "7002"));
        QStringList told;
        const auto named = connect(
            &CacheEvents::instance(), &CacheEvents::rowsChanged, this,
            [&told](const QString& key, const RowChanges& changes) { told << key + ":-" + changes.removed.join(","); });
        QStringList stored;
        const auto any = connect(&CacheEvents::instance(), &CacheEvents::stored, this, [&stored](const QString& key) { stored << key; });

        // The disk thread is held: the pages stay in memory only until it goes on.
        QSemaphore gate;
        (void)QtConcurrent::run(diskqueue::pool(), [&gate] { gate.acquire(); });
        auto run = SyncCache::loadModulesData(modules({"TicketF0P1", "TicketF0P2", "TicketF0P3"}), session::Work::now());
        QTRY_COMPARE(idsOf(cachedRows("TicketF0P2")), QStringList{});
        QTest::qWait(200);
        QCOMPARE(read("last_sync_time").value_or(nullptr), before);
        gate.release();
        QCoro::waitFor(std::move(run));
        QVERIFY(read("last_sync_time").value_or(nullptr) != before);
        QCOMPARE(idsOf(cachedRows("TicketF0P1")), QStringList{"8"});
        QCOMPARE(told, (QStringList{"TicketF0P1:-7001", "TicketF0P2:-7002"}));
        QVERIFY(!stored.contains("TicketF0P3"));
        disconnect(named);
        disconnect(any);
    }

    // A refetched page names the rows the change log changed and the rows that came or went.
    void rowChanges_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<QString>("upserted");
        QTest::addColumn<QString>("removed");
        QTest::newRow("one changed, same rows") << R"([{"id":1},{"id":2},{"id":3}])"
                                                << R"([{"id":1},{"id":2,"n":1},{"id":3}])" << QStringList{"2"} << "2@1"
                                                << "";
        QTest::newRow("text and number ids") << R"([{"id":"1"},{"id":2}])"
                                             << R"([{"id":"1"},{"id":2}])" << QStringList{"1", "2", "5"} << "1@0,2@1"
                                             << "";
        QTest::newRow("one came, one went") << R"([{"id":1},{"id":2},{"id":3}])"
                                            << R"([{"id":4},{"id":1},{"id":3}])" << QStringList{"3"} << "3@2,4@0"
                                            << "2";
        QTest::newRow("a row without an id") << R"([{"id":1}])"
                                             << R"([{"id":1},{"x":2}])" << QStringList{} << "none"
                                             << "";
        QTest::newRow("no page before") << "null"
                                        << R"([{"id":1}])" << QStringList{"1"} << "none"
                                        << "";
    }
    void rowChanges()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QStringList, changed);
        QFETCH(QString, upserted);
        QFETCH(QString, removed);
        const auto old = parse(before.toStdString());
        const boost::json::value entry = old.is_null() ? old : ModuleEntry::make(boost::json::object{{"data", old}}, nullptr);
        const auto changes = SyncCache::rowChanges(old.is_null() ? nullptr : &entry, parse(after.toStdString()).as_array(), changed);
        if (upserted == QLatin1String("none")) {
            QVERIFY(!changes);
            return;
        }
        QVERIFY(changes);
        QStringList named;
        for (const auto& [id, position] : changes->upserted)
            named << id + '@' + QString::number(position);
        QCOMPARE(named.join(','), upserted);
        QCOMPARE(changes->removed.join(','), removed);
    }

    void prepareModels_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("status");
        QTest::addColumn<QString>("deletions");
        QTest::addColumn<QStringList>("changed");
        const QString time = R"("last_sync_time":"2026-12-10T08:30:00.000Z")";
        QTest::newRow("deletion as number and as text")
            << "{" + time + R"(,"has_changes":true,"events":[{"action_type":20,"model":"Ticket","model_id":7},
                                {"action_type":"20","model":"Ticket","model_id":"8"},{"action_type":20,"model":"Task","model_id":1}]})"
            << true << "Ticket:7,8;Task:1" << QStringList{};
        QTest::newRow("other actions, each model once")
            << "{" + time + R"(,"events":[{"action_type":15,"model":"Task","model_id":1},{"action_type":10,"model":"Leads","model_id":2},
                                {"action_type":15,"model":"Task","model_id":3},{"action_type":20.0,"model":"Vendor","model_id":3}]})"
            << true << "" << QStringList{"Task", "Leads", "Vendor"};
        QTest::newRow("no events") << "{" + time + "}" << true << "" << QStringList{};
        QTest::newRow("event not a map") << "{" + time + R"(,"events":[5]})" << false << "" << QStringList{};
        QTest::newRow("events not a list") << "{" + time + R"(,"events":"x"})" << false << "" << QStringList{};
        QTest::newRow("time not text") << R"({"last_sync_time":5,"events":[]})" << false << "" << QStringList{};
    }
    void prepareModels()
    {
        QFETCH(QString, reply);
        QFETCH(bool, status);
        QFETCH(QString, deletions);
        QFETCH(QStringList, changed);
        if (!status)
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^'prepareModels ->'Error : "));
        const auto prepared = SyncCache::prepareModels(parse(reply.toStdString()).as_object());
        QCOMPARE(prepared.status, status);
        QCOMPARE(deletionsText(prepared.deletedEventModels), deletions);
        QCOMPARE(prepared.notDeletedEventModels, changed);
        if (status)
            QCOMPARE(prepared.lastCreatedAt, QString("2026-12-10T08:30:00.000Z"));
    }

    // Two "Task" changes and one "Leads" change: one refetch of the pages beginning with either name,
    // then the cursor is stored.
    void changedModelsAreRefetchedInOneRequest()
    {
        const auto before = startCursorNow();
        server().store().edit("Task", "1", {{"name", "Patch the servers"}});
        server().store().edit("Task", "2", {{"status", "Done"}});
        server().store().create("Leads", {{"name", "Acme"}});

        QVERIFY(!sync({"TaskF0P1", "TicketF0P1", "LeadsF0P1", "TaskNoteModelIdTask_id1P1"}));
        QCOMPARE(onlyBody(server(), "api/getDataForChangedModels"),
                 boost::json::value(boost::json::object{{"models", modules({"TaskF0P1", "LeadsF0P1", "TaskNoteModelIdTask_id1P1"})}}));
        QCOMPARE(cachedRows("TaskF0P1"), serverRows("TaskF0P1"));
        // The seeded leads' first page, newest first: the new lead (after the ten seeded ones) on top.
        QCOMPARE(cachedRows("LeadsF0P1"), serverRows("LeadsF0P1"));
        QCOMPARE(idsOf(cachedRows("LeadsF0P1")).value(0), QStringLiteral("11"));
        QVERIFY(!read("TicketF0P1"));
        const auto cursor = read("last_sync_time").value_or(nullptr);
        QVERIFY(cursor != before);
        QCOMPARE(read("TaskF0P1")->at("lastUpdated"), cursor);
    }

    // An outage is not a bad page: a run in which the server answers no page keeps the cached rows, the
    // registry and the cursor, and after a refusal that says the server is busy it asks for nothing more
    // (a set refused otherwise is asked for page by page). The next run asks for every page again.
    void outageChangesNothing_data()
    {
        QTest::addColumn<QStringList>("refusing");
        QTest::addColumn<devserver::Override>("answer");
        QTest::addColumn<QString>("log");
        QTest::addColumn<int>("requests"); // every request of the run
        const QStringList refetch{"api/getDataForChangedModels"};
        const QStringList check{"api/checkUpdatesSince"};
        const QByteArray tooMany = R"({"message":"Too Many Attempts."})";
        QTest::newRow("500 to the set and each page")
            << refetch << devserver::Override{.status = 500, .body = "broken"} << "❗ Server Error: broken" << 4;
        QTest::newRow("429") << refetch << devserver::Override{.status = 429, .body = "slow down"} << "❗ Server Error: slow down" << 2;
        QTest::newRow("503") << refetch << devserver::Override{.status = 503, .body = "down"} << "❗ Server Error: down" << 2;
        QTest::newRow("Too Many Attempts in a 200")
            << refetch << devserver::Override{.status = 200, .body = tooMany} << "❌ Expected a list but got: object" << 2;
        QTest::newRow("time-out") << refetch << devserver::Override{.never = true}
                                  << "getDataForChangedModels : Timeout: Server took too long to respond" << 2;
        QTest::newRow("check 429") << check << devserver::Override{.status = 429, .body = tooMany}
                                   << "❌ Error response body: " + QString::fromUtf8(tooMany) << 1;
        QTest::newRow("check Too Many Attempts in a 200")
            << check << devserver::Override{.status = 200, .body = tooMany} << "❌ Error response body: " + QString::fromUtf8(tooMany) << 1;
        QTest::newRow("503 to everything") << (check + refetch) << devserver::Override{.status = 503, .body = "down"}
                                           << "❌ Error response body: down" << 1;
    }
    void outageChangesNothing()
    {
        QFETCH(QStringList, refusing);
        QFETCH(devserver::Override, answer);
        QFETCH(QString, log);
        QFETCH(int, requests);
        SyncCache::refetchTimeout = 200ms;
        const QStringList keys{"TaskF0P1", "LeadsF0P1"};
        const std::string task = R"([{"id":1,"name":"old"}])";
        const std::string leads = R"([{"id":1}])";
        write("TaskF0P1", ModuleEntry::make(boost::json::object{{"data", parse(task)}}, nullptr));
        write("LeadsF0P1", ModuleEntry::make(boost::json::object{{"data", parse(leads)}}, nullptr));
        write(listModules, modules(keys));
        const auto before = startCursorNow();
        server().store().edit("Task", "1", {{"name", "new"}});
        server().store().create("Leads", {{"name", "Acme"}});

        for (const QString& path : refusing)
            server().setOverride(path, answer);
        server().clearRequests();
        QVERIFY(!sync(keys));
        QCOMPARE(server().requests().size(), requests);
        QCOMPARE(read("last_sync_time").value_or(nullptr), before);
        QCOMPARE(json::serialize(cachedRows("TaskF0P1")), task);
        QCOMPARE(json::serialize(cachedRows("LeadsF0P1")), leads);
        QCOMPARE(registryKeys(), keys);
        QVERIFY(logText().contains(log));

        server().clearOverrides();
        server().clearRequests();
        QVERIFY(!sync(keys));
        QCOMPARE(onlyBody(server(), "api/getDataForChangedModels"), boost::json::value(boost::json::object{{"models", modules(keys)}}));
        QCOMPARE(cachedRows("TaskF0P1"), serverRows("TaskF0P1"));
        QCOMPARE(cachedRows("LeadsF0P1"), serverRows("LeadsF0P1"));
        QVERIFY(read("last_sync_time").value_or(nullptr) != before);
    }

    // A page stored while its refetch was on its way to a refusal (a list read fetched it meanwhile) was
    // answered since: it stays registered, although the server refused it alone and answered another.
    void pageStoredDuringARefusedRefetchStaysRegistered()
    {
        const QString refetch = "api/getDataForChangedModels";
        write(listModules, modules({"TaskF0P1", "LeadsF0P1"}));
        server().setOverride(refetch, {.reshape = [](devserver::Response& response) {
                                 if (response.body.contains("TaskF0P1"))
                                     response.status = 500;
                             }});
        server().hold(refetch);
        auto run = SyncCache::loadModulesData(modules({"TaskF0P1", "LeadsF0P1"}), session::Work::now());
        QTRY_COMPARE(server().heldCount(refetch), 1);
        write("TaskF0P1", parse(pageJson({R"({"id":1})"}).toStdString()));
        server().release(refetch);
        QVERIFY(!QCoro::waitFor(std::move(run)));
        QCOMPARE(server().requestsTo(refetch).size(), 3);
        QCOMPARE(registryKeys(), (QStringList{"TaskF0P1", "LeadsF0P1"}));
        QCOMPARE(idsOf(cachedRows("TaskF0P1")), QStringList{"1"});
        QVERIFY(read("LeadsF0P1"));
    }

    // A run started for one new page applies its check to every registered page: deletions reach a
    // cached page of the registry (past one that is registered but not cached) and changed pages of the
    // registry are refetched.
    void runAppliesItsChangesToTheWholeRegistry()
    {
        write("TicketF0P1", parse(pageJson({R"({"id":4})", R"({"id":3})", R"({"id":2})"}).toStdString()));
        write("TaskF0P1", parse(pageJson({R"({"id":1,"name":"old"})"}).toStdString()));
        write(listModules, modules({"TicketF5P1", "TicketF0P1", "TaskF0P1"}));
        startCursorNow();
        QVERIFY(server().store().remove("Ticket", "3"));
        server().store().edit("Task", "1", {{"name", "new"}});

        QVERIFY(!sync({"CustomerF0P1"}));
        QCOMPARE(onlyBody(server(), "api/getDataForChangedModels"),
                 boost::json::value(boost::json::object{{"models", modules({"TaskF0P1"})}}));
        QCOMPARE(idsOf(cachedRows("TicketF0P1")), (QStringList{"4", "2"}));
        QCOMPARE(cachedRows("TaskF0P1"), serverRows("TaskF0P1"));
        QVERIFY(!read("TicketF5P1"));
    }

    void changeLogWithoutBooleanFailsTheRun()
    {
        server().setOverride("api/checkUpdatesSince", {.status = 200, .body = R"({"events":[],"last_sync_time":"x"})"});
        QVERIFY(sync({"TicketF0P1"}));
        QVERIFY(server().requestsTo("api/getDataForChangedModels").isEmpty());
    }

    // Read a page, change tickets on the server, synchronise: the cached page is what a fresh fetch
    // gives.
    void cachedPageFollowsTheServer()
    {
        write("last_sync_time", boost::json::value(Clock::nowUtc().toString(Qt::ISODateWithMs).toStdString()));
        const ApiResult first = QCoro::waitFor(
            CrudApi::getData("TicketF0P1", ListQuery::list("Ticket", 1).toMap(), session.token, session::Work::now()));
        QCOMPARE(first.statusCode, 200);
        QCOMPARE(idsOf(first.data), (QStringList{"60", "59", "58", "57", "56", "55", "54", "53", "52", "51"}));

        devserver::Store& store = server().store();
        QVERIFY(store.edit("Ticket", "1", {{"title", "Printer replaced"}, {"status", "Closed"}}));
        QVERIFY(store.remove("Ticket", "2"));
        store.create("Ticket", {{"title", "Badge reader broken"}, {"status", "Open"}, {"customer_id", 2}});

        const auto registry = read(listModules).value_or(nullptr).as_array();
        QVERIFY(!QCoro::waitFor(SyncCache::loadModulesData(registry, session::Work::now())));

        const auto fresh = post(session, "fetchData", ListQuery::list("Ticket", 1).toMap());
        QCOMPARE(cachedRows("TicketF0P1"), fresh.json().value_or(nullptr).at("data").at("data"));
        QCOMPARE(idsOf(cachedRows("TicketF0P1")),
                 (QStringList{"61", "60", "59", "58", "57", "56", "55", "54", "53", "52"})); // 61 new, 2 gone

        server().clearRequests();
        const ApiResult again = QCoro::waitFor(
            CrudApi::getData("TicketF0P1", ListQuery::list("Ticket", 1).toMap(), session.token, session::Work::now()));
        QCOMPARE(boost::json::value(again.data), cachedRows("TicketF0P1"));
        QVERIFY(server().requests().isEmpty());
    }
};

QUENRIDGE_TEST_GUILESS_MAIN(TestSyncCache)
#include "tst_sync_cache.moc"
