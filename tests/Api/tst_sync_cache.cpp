// The change-log synchroniser against the devserver's change log.
#include "test_main.h"
#include "cache_fixture.h"
#include "shared/local/disk_queue.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QtConcurrent/QtConcurrentRun>

#include <ctime>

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

    // The page sets the refetches asked for, as "Key+Key".
    QStringList refetchedSets()
    {
        QStringList sets;
        for (const auto& request : server().requestsTo("api/getDataForChangedModels")) {
            QStringList asked;
            const auto body = request.json().value_or(nullptr);
            for (const auto& module : body.at("models").as_array())
                asked << dataKeyOf(module);
            sets << asked.join('+');
        }
        return sets;
    }

    // The rows the server gives for a page now, as the cache keeps them (without passwords).
    boost::json::value serverRows(const QString& key)
    {
        const auto reply = post(session, "getDataForChangedModels", boost::json::object{{"models", modules({key})}});
        boost::json::value rows = reply.json().value_or(nullptr).as_array().at(0).at("data").at("data");
        for (auto& row : rows.as_array())
            row.as_object().erase("password");
        return rows;
    }

private slots:
    void init() { session.open({}, testsupport::Asking::Hammers); }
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

    // A refetched page names the rows the change log changed, the rows that came or went, and the rows
    // that differ from their cached copy (changed after the check read its log).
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
        QTest::newRow("one changed that the log does not name")
            << R"([{"id":1},{"id":2},{"id":3}])"
            << R"([{"id":1,"n":1},{"id":2,"n":1},{"id":3}])" << QStringList{"2"} << "2@1,1@0"
            << "";
        QTest::newRow("one moved and changed") << R"([{"id":1},{"id":2},{"id":3}])"
                                               << R"([{"id":2},{"id":1,"n":1},{"id":3}])" << QStringList{} << "1@1"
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

    // An outage is an outage whatever its status: a run in which the server answers no page keeps the
    // cached rows, the registry and the cursor. After a refusal that says the server is busy, a gateway's
    // answer or anything that is not the call's JSON the run asks for nothing more; a set the server
    // refuses in its own JSON is asked for page by page once, and while it answers no page, later runs
    // do not split it again. Once the server answers, the next run asks for every page again.
    void outageChangesNothing_data()
    {
        QTest::addColumn<QStringList>("refusing");
        QTest::addColumn<devserver::Override>("answer");
        QTest::addColumn<QString>("log");
        QTest::addColumn<int>("requests"); // every request of the run
        QTest::addColumn<int>("again");    // every request of the next run, the server as it was
        const QStringList refetch{"api/getDataForChangedModels"};
        const QStringList check{"api/checkUpdatesSince"};
        const QByteArray tooMany = R"({"message":"Too Many Attempts."})";
        const QByteArray html = "<html><body><h1>Bad Gateway</h1></body></html>";
        const QByteArray serverError = R"({"message":"Server Error"})";
        const auto page = [&html](int status) { return devserver::Override{.status = status, .body = html, .contentType = "text/html"}; };
        QTest::newRow("500 JSON to the set and each page") << refetch << devserver::Override{.status = 500, .body = serverError}
                                                           << "❗ Server Error: " + QString::fromUtf8(serverError) << 4 << 2;
        QTest::newRow("500 HTML") << refetch << page(500) << "❗ Server Error: <html>" << 2 << 2;
        QTest::newRow("502 HTML") << refetch << page(502) << "❗ Server Error: <html>" << 2 << 2;
        QTest::newRow("503 HTML") << refetch << page(503) << "❗ Server Error: <html>" << 2 << 2;
        QTest::newRow("504 HTML") << refetch << page(504) << "❗ Server Error: <html>" << 2 << 2;
        QTest::newRow("502 JSON") << refetch << devserver::Override{.status = 502, .body = serverError} << "❗ Server Error: " << 2 << 2;
        QTest::newRow("200 HTML") << refetch << page(200) << "🚨 Exception in getDataForChangedModels: " << 2 << 2;
        QTest::newRow("malformed page") << refetch << devserver::Override{.status = 200, .body = R"([{"dataKey":"TaskF0P1","data":)"}
                                        << "🚨 Exception in getDataForChangedModels: " << 2 << 2;
        QTest::newRow("a page that is not a map") << refetch << devserver::Override{.status = 200, .body = R"([{"dataKey":"TaskF0P1"},5])"}
                                                  << "🚨 Exception in getDataForChangedModels: Expected a list of maps" << 2 << 2;
        QTest::newRow("connection closed") << refetch << devserver::Override{.closeWithoutReply = -1}
                                           << "getDataForChangedModels : No internet connection" << 2 << 2;
        QTest::newRow("429") << refetch << devserver::Override{.status = 429, .body = "slow down"} << "❗ Server Error: slow down" << 2 << 2;
        QTest::newRow("503") << refetch << devserver::Override{.status = 503, .body = "down"} << "❗ Server Error: down" << 2 << 2;
        QTest::newRow("Too Many Attempts in a 200")
            << refetch << devserver::Override{.status = 200, .body = tooMany} << "❌ Expected a list but got: object" << 2 << 2;
        QTest::newRow("Too Many Attempts in a 500")
            << refetch << devserver::Override{.status = 500, .body = tooMany} << "❗ Server Error: " + QString::fromUtf8(tooMany) << 2 << 2;
        QTest::newRow("time-out") << refetch << devserver::Override{.never = true}
                                  << "getDataForChangedModels : Timeout: Server took too long to respond" << 2 << 2;
        QTest::newRow("check 429") << check << devserver::Override{.status = 429, .body = tooMany}
                                   << "❌ Error response body: " + QString::fromUtf8(tooMany) << 1 << 1;
        QTest::newRow("check Too Many Attempts in a 200") << check << devserver::Override{.status = 200, .body = tooMany}
                                                          << "❌ Error response body: " + QString::fromUtf8(tooMany) << 1 << 1;
        QTest::newRow("503 to everything") << (check + refetch) << devserver::Override{.status = 503, .body = "down"}
                                           << "❌ Error response body: down" << 1 << 1;
        QTest::newRow("502 HTML to everything") << (check + refetch) << page(502) << "❌ Error response body: <html>" << 2 << 2;
    }
    void outageChangesNothing()
    {
        QFETCH(QStringList, refusing);
        QFETCH(devserver::Override, answer);
        QFETCH(QString, log);
        QFETCH(int, requests);
        QFETCH(int, again);
        // Only a refetch that is never answered waits out its time-out, shortened for it alone: every
        // other answer comes at once, however loaded the machine.
        const auto timeout = SyncCache::refetchTimeout;
        const auto restore = qScopeGuard([timeout] { SyncCache::refetchTimeout = timeout; });
        if (answer.never)
            SyncCache::refetchTimeout = 1000ms;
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
        for (int expected : {requests, again}) {
            server().clearRequests();
            QVERIFY(!sync(keys));
            QCOMPARE(server().requests().size(), expected);
            QCOMPARE(read("last_sync_time").value_or(nullptr), before);
            QCOMPARE(json::serialize(cachedRows("TaskF0P1")), task);
            QCOMPARE(json::serialize(cachedRows("LeadsF0P1")), leads);
            QCOMPARE(registryKeys(), keys);
        }
        QVERIFY2(logText().contains(log), qPrintable(logText().right(400)));

        server().clearOverrides();
        server().clearRequests();
        QVERIFY(!sync(keys));
        QCOMPARE(onlyBody(server(), "api/getDataForChangedModels"), boost::json::value(boost::json::object{{"models", modules(keys)}}));
        QCOMPARE(cachedRows("TaskF0P1"), serverRows("TaskF0P1"));
        QCOMPARE(cachedRows("LeadsF0P1"), serverRows("LeadsF0P1"));
        QVERIFY(read("last_sync_time").value_or(nullptr) != before);
    }

    // A page the server refuses alone while it answers the others stays registered with its cached rows
    // and holds back no other page; later runs ask for the others together and for it alone, and once
    // the server answers it, it follows the server again. A page stored meanwhile (a list read) is kept.
    void pageRefusedAloneStaysRegistered()
    {
        const QString refetch = "api/getDataForChangedModels";
        const QStringList keys{"TaskF0P1", "LeadsF0P1", "TicketF0P1"};
        write("TaskF0P1", parse(pageJson({R"({"id":1,"name":"old"})"}).toStdString()));
        write(listModules, modules(keys));
        startCursorNow();
        bool refusing = true;
        server().setOverride(refetch, {.reshape = [&refusing](devserver::Response& response) {
                                 if (refusing && response.body.contains("TaskF0P1"))
                                     response = devserver::Response::json(500, boost::json::object{{"message", "Server Error"}});
                             }});
        const auto bodies = [this] { return refetchedSets(); };

        server().hold(refetch);
        auto run = SyncCache::loadModulesData(modules(keys), session::Work::now());
        QTRY_COMPARE(server().heldCount(refetch), 1);
        write("TaskF0P1", parse(pageJson({R"({"id":1,"name":"read meanwhile"})"}).toStdString()));
        server().release(refetch);
        QVERIFY(!QCoro::waitFor(std::move(run)));
        QCOMPARE(bodies(), (QStringList{"TaskF0P1+LeadsF0P1+TicketF0P1", "TaskF0P1", "LeadsF0P1", "TicketF0P1"}));
        QCOMPARE(registryKeys(), keys);
        QCOMPARE(json::serialize(cachedRows("TaskF0P1")), std::string(R"([{"id":1,"name":"read meanwhile"}])"));
        QCOMPARE(cachedRows("LeadsF0P1"), serverRows("LeadsF0P1"));

        for (int run = 0; run < 2; ++run) {
            server().store().edit("Leads", "1", {{"name", QString("Renamed %1").arg(run).toStdString()}});
            server().store().edit("Task", "1", {{"name", QString("Renamed %1").arg(run).toStdString()}});
            server().clearRequests();
            const auto cursor = read("last_sync_time").value_or(nullptr);
            QVERIFY(!sync(registryKeys()));
            QCOMPARE(bodies(), (QStringList{"LeadsF0P1", "TaskF0P1"}));
            QCOMPARE(cachedRows("LeadsF0P1"), serverRows("LeadsF0P1"));
            QCOMPARE(json::serialize(cachedRows("TaskF0P1")), std::string(R"([{"id":1,"name":"read meanwhile"}])"));
            QVERIFY(read("last_sync_time").value_or(nullptr) != cursor);
            QCOMPARE(registryKeys(), keys);
        }

        refusing = false;
        server().store().edit("Task", "1", {{"name", "answered"}});
        server().clearRequests();
        QVERIFY(!sync(keys));
        QCOMPARE(bodies(), QStringList{"TaskF0P1"});
        QCOMPARE(cachedRows("TaskF0P1"), serverRows("TaskF0P1"));
        server().store().edit("Task", "1", {{"name", "together again"}});
        server().store().edit("Leads", "1", {{"name", "together again"}});
        server().clearRequests();
        QVERIFY(!sync(keys));
        QCOMPARE(bodies(), QStringList{"TaskF0P1+LeadsF0P1"});
    }

    // After a run the server refused wholly in its own JSON, it refuses only the sets that hold one
    // page: a refused set is asked for page by page again within three runs, so that the page is found
    // and the others follow the server from then on, three requests a run, the cursor moving.
    void refusedSetIsSplitAgain()
    {
        const QString refetch = "api/getDataForChangedModels";
        const QStringList keys{"TicketF0P1", "TicketF13P1", "CustomerF0P1"};
        write(listModules, modules(keys));
        startCursorNow();
        const QString ticket = idsOf(serverRows("TicketF0P1")).first();
        const QString customer = idsOf(serverRows("CustomerF0P1")).first();
        bool everything = true;
        server().setOverride(refetch, {.reshape = [&everything](devserver::Response& response) {
                                 if (everything || response.body.contains("TicketF13P1"))
                                     response = devserver::Response::json(500, boost::json::object{{"message", "Server Error"}});
                             }});
        int followedFrom = -1;
        for (int run = 1; run <= 8; ++run) {
            const QString name = QString("Run %1").arg(run);
            QVERIFY(server().store().edit("Ticket", ticket, {{"title", name.toStdString()}}));
            QVERIFY(server().store().edit("Customer", customer, {{"name", name.toStdString()}}));
            const auto cursor = read("last_sync_time").value_or(nullptr);
            server().clearRequests();
            QVERIFY(!sync(registryKeys()));
            const auto requests = server().requests().size();
            everything = false;
            const bool follows = cachedRows("TicketF0P1") == serverRows("TicketF0P1") &&
                cachedRows("CustomerF0P1") == serverRows("CustomerF0P1");
            if (follows && followedFrom < 0)
                followedFrom = run;

            if (followedFrom > 0 && run > followedFrom) {
                QVERIFY2(follows, qPrintable(QString("run %1").arg(run)));
                QCOMPARE(requests, 3);
                QVERIFY(read("last_sync_time").value_or(nullptr) != cursor);
            }
        }
        QVERIFY2(followedFrom > 1 && followedFrom <= 4, qPrintable(QString("followed from run %1").arg(followedFrom)));
        QCOMPARE(registryKeys(), keys);
    }

    // Pages refused alone are asked for together, in one request after the others: three requests a
    // run whatever their number. Every third run that meets them refused together asks for one of them
    // alone in place of the set, each in turn by name, so that one the server answers again is stored
    // and leaves them within three runs for each; when the server answers them all again, the set is.
    void refusedPagesAreAskedTogether_data()
    {
        QTest::addColumn<QStringList>("refused");      // on the first run
        QTest::addColumn<QStringList>("refusedLater"); // from the second run on
        QTest::addColumn<QList<QStringList>>("expected");
        const QStringList all{"TaskF0P1+LeadsF0P1+TicketF0P1+CustomerF0P1", "TaskF0P1", "LeadsF0P1", "TicketF0P1", "CustomerF0P1"};
        const auto runs = [](const QStringList& others, const QList<QStringList>& known) {
            QList<QStringList> out;
            for (const QStringList& asked : known)
                out << others + asked;
            return out;
        };
        const QStringList two{"TaskF0P1+LeadsF0P1"};
        QTest::newRow("two, the second in turn answered again")
            << QStringList{"TaskF0P1", "LeadsF0P1"} << QStringList{"LeadsF0P1"}
            << QList<QStringList>{all} + runs({"TicketF0P1+CustomerF0P1"}, {two, two, {"LeadsF0P1"}, two, two, {"TaskF0P1"}}) +
                runs({"TaskF0P1+TicketF0P1+CustomerF0P1"}, {{"LeadsF0P1"}, {"LeadsF0P1"}});
        const QStringList three{"TaskF0P1+LeadsF0P1+TicketF0P1"};
        QTest::newRow("three, the last in turn answered again")
            << QStringList{"TaskF0P1", "LeadsF0P1", "TicketF0P1"} << QStringList{"TaskF0P1", "LeadsF0P1"}
            << QList<QStringList>{all} +
                runs({"CustomerF0P1"}, {three, three, {"LeadsF0P1"}, three, three, {"TaskF0P1"}, three, three, {"TicketF0P1"}}) +
                runs({"TicketF0P1+CustomerF0P1"}, {two, two, {"LeadsF0P1"}, two});
        QTest::newRow("two, both answered again")
            << QStringList{"TaskF0P1", "LeadsF0P1"} << QStringList{}
            << QList<QStringList>{all, {"TicketF0P1+CustomerF0P1", "TaskF0P1+LeadsF0P1"}, {all.first()}};
    }
    void refusedPagesAreAskedTogether()
    {
        QFETCH(QStringList, refused);
        QFETCH(QStringList, refusedLater);
        QFETCH(QList<QStringList>, expected);
        const QString refetch = "api/getDataForChangedModels";
        const QStringList keys{"TaskF0P1", "LeadsF0P1", "TicketF0P1", "CustomerF0P1"};
        write(listModules, modules(keys));
        startCursorNow();
        server().setOverride(refetch, {.reshape = [&refused](devserver::Response& response) {
                                 for (const QString& key : refused)
                                     if (response.body.contains(key.toUtf8()))
                                         response = devserver::Response::json(500, boost::json::object{{"message", "Server Error"}});
                             }});
        for (int run = 0; run < expected.size(); ++run) {
            if (run == 1)
                refused = refusedLater;
            server().clearRequests();
            QVERIFY(!sync(keys));
            QCOMPARE(refetchedSets(), expected[run]);
            QCOMPARE(server().requests().size(), expected[run].size() + 1);
            if (run > 0)
                QVERIFY(server().requests().size() <= 3);
        }
        for (const QString& key : keys)
            QCOMPARE(cachedRows(key), refusedLater.contains(key) ? boost::json::value() : serverRows(key));
    }

    // The cursor is the server's time, never the computer's: with the computer's clock three hours
    // ahead and its zone three and a half hours behind UTC, a reply whose "last_sync_time" is not a date
    // moves the cursor to the time the check was sent by the server's clock (the reply's "Date" less
    // the wait) less a second: at least a second before the check reached the server; without a "Date"
    // it stays where it was. A ticket edited after that run is reported by the next check of a busy
    // tenant (a task edited too), and the ticket list follows the server.
    void cursorIsTheServersTime_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<bool>("changes");
        QTest::addColumn<bool>("date");
        for (const char* time : {"not a date", "", "2026-13-45T99:00:00Z"})
            for (const bool changes : {true, false})
                for (const bool date : {true, false})
                    QTest::newRow(qPrintable(QString("\"%1\"%2%3").arg(time, changes ? " with changes" : "", date ? "" : ", no Date")))
                        << QString(time) << changes << date;
    }
    void cursorIsTheServersTime()
    {
        QFETCH(QString, time);
        QFETCH(bool, changes);
        QFETCH(bool, date);
        const QByteArray zone = qgetenv("TZ");
        const auto restoreZone = qScopeGuard([&zone] {
            if (zone.isNull())
                qunsetenv("TZ");
            else
                qputenv("TZ", zone);
            tzset();
        });
        qputenv("TZ", "America/St_Johns");
        tzset();
        const QStringList keys{"TicketF0P1", "TaskF0P1"};
        write(listModules, modules(keys));
        // Ten seconds back, so that the server's time moves it.
        const boost::json::value before(devserver::Store::timeText(server().store().stamp().addSecs(-10)).toStdString());
        write("last_sync_time", before);
        server().sendDate(date);
        Clock::setNow(QDateTime::currentDateTimeUtc().addSecs(3 * 3600));
        if (changes)
            QVERIFY(server().store().edit("Ticket", "60", {{"title", "Edited"}}));
        QDateTime reached; // when the check reached the server
        server().setOverride("api/checkUpdatesSince", {.reshape = [time, &reached](devserver::Response& response) {
                                 reached = QDateTime::currentDateTimeUtc();
                                 auto reply = json::parse(response.body.toStdString())->as_object();
                                 reply["last_sync_time"] = time.toStdString();
                                 response.body = QByteArray::fromStdString(json::serialize(reply));
                             }});
        QVERIFY(!sync(keys));
        const auto cursor = read("last_sync_time").value_or(nullptr);
        const QDateTime moved = QDateTime::fromString(json::textOf(cursor), Qt::ISODateWithMs);
        QVERIFY2(moved.isValid(), json::serialize(cursor).c_str());
        if (date) {
            QVERIFY(cursor != before);
            QVERIFY2(moved <= reached.addSecs(-1), qPrintable(json::textOf(cursor) + " against " + reached.toString(Qt::ISODateWithMs)));
        } else {
            QCOMPARE(cursor, before);
        }

        server().clearOverrides();
        for (int tick = 0; tick < 3; ++tick) {
            QVERIFY(server().store().edit("Ticket", "59", {{"title", QString("Tick %1").arg(tick).toStdString()}}));
            QVERIFY(server().store().edit("Task", "1", {{"name", QString("Tick %1").arg(tick).toStdString()}}));
            QVERIFY(!sync(keys));
            QCOMPARE(cachedRows("TicketF0P1"), serverRows("TicketF0P1"));
            QCOMPARE(cachedRows("TaskF0P1"), serverRows("TaskF0P1"));
        }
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

    // A change-log reply the run cannot apply is logged once (by the caller when "has_changes" is not a
    // boolean), and the run refetches every page its changes may touch: the page it was given (a child
    // list after a note) and every registered page, in one request; then the cursor moves (to a time of
    // the server's), so that the same reply, met again by every later run, holds back no edit.
    void unappliedReplyMovesOn_data()
    {
        QTest::addColumn<QString>("shape");
        for (const char* shape : {"has_changes null", "has_changes text", "has_changes number", "has_changes absent", "event null",
                                  "event a list", "events text", "time a number"})
            QTest::newRow(shape) << QString::fromLatin1(shape);
    }
    void unappliedReplyMovesOn()
    {
        QFETCH(QString, shape);
        server().setOverride("api/checkUpdatesSince", {.reshape = [shape](devserver::Response& response) {
                                 auto reply = json::parse(response.body.toStdString())->as_object();
                                 if (shape == "has_changes null")
                                     reply["has_changes"] = nullptr;
                                 else if (shape == "has_changes text")
                                     reply["has_changes"] = "true";
                                 else if (shape == "has_changes number")
                                     reply["has_changes"] = 1;
                                 else if (shape == "has_changes absent")
                                     reply.erase("has_changes");
                                 else if (shape == "events text")
                                     reply["events"] = "none";
                                 else if (shape == "time a number")
                                     reply["last_sync_time"] = 5;
                                 if (shape.startsWith("event") || shape == "time a number")
                                     reply["has_changes"] = true;
                                 if (shape == "event null" || shape == "event a list")
                                     reply["events"].as_array().emplace_back(
                                         shape == "event null" ? boost::json::value() : boost::json::value(boost::json::array{1}));
                                 response.body = QByteArray::fromStdString(json::serialize(reply));
                             }});
        const bool unreadable = shape.startsWith("has_changes");
        const QStringList keys{"TicketF0P1", "TaskF0P1"};
        write(listModules, modules(keys));
        const auto before = startCursorNow();
        for (int run = 0; run < 3; ++run) {
            const auto cursor = read("last_sync_time").value_or(nullptr);
            QVERIFY(server().store().edit("Ticket", "60", {{"title", QString("Edit %1").arg(run).toStdString()}}));
            QVERIFY(server().store().remove("Task", QString::number(run + 1)));
            server().clearRequests();
            QTest::qWait(5);                                // the run's own time is later than the cursor it starts from
            QCOMPARE(bool(sync({"TaskF0P1"})), unreadable); // the caller logs the run's error
            QCOMPARE(server().requests().size(), 2);
            QCOMPARE(onlyBody(server(), "api/getDataForChangedModels"),
                     boost::json::value(boost::json::object{{"models", modules({"TaskF0P1", "TicketF0P1"})}}));
            for (const QString& key : keys)
                QCOMPARE(cachedRows(key), serverRows(key));
            const auto moved = read("last_sync_time").value_or(nullptr);
            QVERIFY(moved.is_string());
            if (shape != "time a number")
                QVERIFY(moved != cursor);
            else // a reply without a time of its own: the server's "Date", never later than the server
                QVERIFY(QDateTime::fromString(json::textOf(moved), Qt::ISODateWithMs) <= QDateTime::currentDateTimeUtc());
        }
        QCOMPARE(logText().count("The change log reply cannot be applied"), unreadable ? 0 : 3);
        if (shape != "time a number")
            QVERIFY(read("last_sync_time").value_or(nullptr) != before);
    }

    // A page refused alone that missed changes is owed in the store with the cache: after a restart
    // the first tick of a tenant whose tickets alone change asks for it (and it follows the server
    // once answered); after a sign-out nothing is owed, and a tick costs two requests.
    void owedPageOutlivesRestartNotSignOut_data()
    {
        QTest::addColumn<bool>("signOut");
        QTest::newRow("restart") << false;
        QTest::newRow("sign-out") << true;
    }
    void owedPageOutlivesRestartNotSignOut()
    {
        QFETCH(bool, signOut);
        const QString refetch = "api/getDataForChangedModels";
        const QStringList keys{"TaskF0P1", "LeadsF0P1", "TicketF0P1"};
        write(listModules, modules(keys));
        startCursorNow();
        bool refusing = true;
        server().setOverride(refetch, {.reshape = [&refusing](devserver::Response& response) {
                                 if (refusing && response.body.contains("TaskF0P1"))
                                     response = devserver::Response::json(500, boost::json::object{{"message", "Server Error"}});
                             }});
        QVERIFY(!sync(keys));
        QCOMPARE(refetchedSets(), (QStringList{"TaskF0P1+LeadsF0P1+TicketF0P1", "TaskF0P1", "LeadsF0P1", "TicketF0P1"}));
        QVERIFY(server().store().edit("Task", "1", {{"name", "Missed while refused"}}));
        QVERIFY(server().store().edit("Ticket", "60", {{"title", "Edited"}}));
        QVERIFY(!sync(keys)); // the cursor moves past the task's change
        refusing = false;

        testsupport::World::settle();
        if (signOut) {
            // As sign-out does: the work of the session ends, the box is emptied; the next user signs in.
            session::Work::endAll();
            QCoro::waitFor(HiveService::deleteAllData(session::Work::device()));
            write(listModules, modules(keys));
            startCursorNow();
        } else {
            // A new process: the stores opened again from their files, nothing of the last one in memory.
            testsupport::World::closeStores();
            QVERIFY(testsupport::World::openStores());
            session::Work::endAll();
        }
        for (int tick = 0; tick < 5; ++tick) {
            QVERIFY(server().store().edit("Ticket", "60", {{"title", QString("Tick %1").arg(tick).toStdString()}}));
            server().clearRequests();
            QVERIFY(!sync(registryKeys()));
            QCOMPARE(server().requests().size(), signOut || tick > 0 ? 2 : 3);
            QCOMPARE(refetchedSets().contains("TaskF0P1"), !signOut && tick == 0);
            QCOMPARE(cachedRows("TicketF0P1"), serverRows("TicketF0P1"));
            if (!signOut)
                QCOMPARE(cachedRows("TaskF0P1"), serverRows("TaskF0P1"));
        }
    }

    // Two pages owed; the server answers one of them again, refuses the other, and refuses everything
    // on every third or every second tick (which has the other pages split): the page answered again
    // follows the server within 3k + 3 ticks (k = 2), every tick costing 3 requests but the splits.
    void owedPageAnsweredAgainWithinBound_data()
    {
        QTest::addColumn<int>("every");
        QTest::newRow("everything refused every third tick") << 3;
        QTest::newRow("everything refused every second tick") << 2;
    }
    void owedPageAnsweredAgainWithinBound()
    {
        QFETCH(int, every);
        const QString refetch = "api/getDataForChangedModels";
        const QStringList keys{"TaskF0P1", "LeadsF0P1", "TicketF0P1", "CustomerF0P1"};
        write(listModules, modules(keys));
        startCursorNow();
        QStringList refused{"TaskF0P1", "LeadsF0P1"};
        bool everything = false;
        server().setOverride(refetch, {.reshape = [&refused, &everything](devserver::Response& response) {
                                 for (const QString& key : refused)
                                     if (everything || response.body.contains(key.toUtf8()))
                                         response = devserver::Response::json(500, boost::json::object{{"message", "Server Error"}});
                             }});
        QVERIFY(!sync(keys));               // both owed
        refused = QStringList{"LeadsF0P1"}; // the task, answered again, has its turn alone last
        const QString customer = idsOf(serverRows("CustomerF0P1")).first();
        int followedFrom = -1;
        for (int tick = 1; tick <= 15; ++tick) {
            everything = tick % every == 0;
            QVERIFY(server().store().edit("Task", "1", {{"name", QString("Tick %1").arg(tick).toStdString()}}));
            QVERIFY(server().store().edit("Ticket", "60", {{"title", QString("Tick %1").arg(tick).toStdString()}}));
            QVERIFY(server().store().edit("Customer", customer, {{"name", QString("Tick %1").arg(tick).toStdString()}}));
            server().clearRequests();
            QVERIFY(!sync(registryKeys()));
            const auto requests = server().requests().size();
            QVERIFY2(requests <= 3 || (everything && requests <= 2 + keys.size() - 1),
                     qPrintable(QString("tick %1: %2 requests").arg(tick).arg(requests)));
            everything = false;
            const bool follows = cachedRows("TaskF0P1") == serverRows("TaskF0P1");
            if (follows && followedFrom < 0)
                followedFrom = tick;
        }
        QVERIFY2(followedFrom > 0 && followedFrom <= 3 * 2 + 3, qPrintable(QString("followed from tick %1").arg(followedFrom)));
    }

    // k pages owed cost 3 requests a tick, whatever k: the check, the other pages, and the owed pages
    // together (or one of them alone in its turn).
    void owedPagesCostThreeATick_data()
    {
        QTest::addColumn<int>("owed");
        for (const int k : {1, 2, 5, 20})
            QTest::newRow(qPrintable(QString("k = %1").arg(k))) << k;
    }
    void owedPagesCostThreeATick()
    {
        QFETCH(int, owed);
        const QString refetch = "api/getDataForChangedModels";
        QStringList refused;
        for (int page = 1; page <= owed; ++page)
            refused << QString("TaskF0P%1").arg(page);
        const QStringList keys = refused + QStringList{"TicketF0P1"};
        write(listModules, modules(keys));
        startCursorNow();
        server().setOverride(refetch, {.reshape = [&refused](devserver::Response& response) {
                                 for (const QString& key : refused)
                                     if (response.body.contains(('"' + key + '"').toUtf8()))
                                         response = devserver::Response::json(500, boost::json::object{{"message", "Server Error"}});
                             }});
        QVERIFY(!sync(keys));
        QCOMPARE(server().requests().size(), 2 + keys.size());
        for (int tick = 0; tick < 7; ++tick) {
            if (tick % 2)
                QVERIFY(server().store().edit("Ticket", "60", {{"title", QString("Tick %1").arg(tick).toStdString()}}));
            server().clearRequests();
            QVERIFY(!sync(registryKeys()));
            QCOMPARE(server().requests().size(), 3);
            QCOMPARE(cachedRows("TicketF0P1"), serverRows("TicketF0P1"));
        }
    }

    // Forty cached pages of one list, a row of its first page deleted: the run costs two requests (the
    // check and one refetch of the pages the deletion shifted), and every page follows the server.
    void fortyPagesWithADeletionCostTwo()
    {
        QStringList keys;
        for (int page = 1; page <= 40; ++page)
            keys << QString("TicketF0P%1").arg(page);
        write(listModules, modules(keys));
        startCursorNow();
        QVERIFY(!sync(keys)); // no changes: every page cached
        QVERIFY(server().store().remove("Ticket", idsOf(cachedRows("TicketF0P1")).at(3)));
        server().clearRequests();
        QVERIFY(!sync(keys));
        QCOMPARE(server().requests().size(), 2);
        for (const QString& key : keys)
            QCOMPARE(cachedRows(key), serverRows(key));
    }

    // A reply whose "last_sync_time" is not a date, reporting a task change, held 2.7 s on its way (its
    // "Date" written as it goes) while a ticket is edited: the cursor is never later than the server's read of its change log,
    // so the next checks of a tenant whose tasks alone change still report the edit, and the ticket list
    // follows the server.
    void slowReplyPassesNoChange()
    {
        const QStringList keys{"TicketF0P1", "TaskF0P1"};
        write(listModules, modules(keys));
        startCursorNow();
        QVERIFY(!sync(keys));
        const QString check = "api/checkUpdatesSince";
        server().setOverride(check, {.reshape = [](devserver::Response& response) {
                                 auto reply = json::parse(response.body.toStdString())->as_object();
                                 reply["last_sync_time"] = "not a date";
                                 response.body = QByteArray::fromStdString(json::serialize(reply));
                             }});
        QVERIFY(server().store().edit("Task", "1", {{"name", "Before the check"}})); // the run refetches tasks alone
        server().hold(check);
        auto run = SyncCache::loadModulesData(modules(keys), session::Work::now());
        QTRY_COMPARE(server().heldCount(check), 1);
        QVERIFY(server().store().edit("Ticket", "60", {{"title", "Edited while the reply was on its way"}}));
        QTest::qWait(2700);
        server().release(check);
        QVERIFY(!QCoro::waitFor(std::move(run)));
        server().clearOverrides();
        for (int tick = 0; tick < 3; ++tick) {
            QVERIFY(server().store().edit("Task", "1", {{"name", QString("Tick %1").arg(tick).toStdString()}}));
            QVERIFY(!sync(keys));
            QCOMPARE(cachedRows("TaskF0P1"), serverRows("TaskF0P1"));
            QCOMPARE(cachedRows("TicketF0P1"), serverRows("TicketF0P1"));
        }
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
