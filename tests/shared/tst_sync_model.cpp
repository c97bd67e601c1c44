// Open lists following the server through the change-log synchroniser: rows that move between the
// pages of a paging list, and a seeded walk of server changes and answer kinds over home ticks that
// checks the requests of every run and, after two good ticks, every open list and cached page.
#include "test_main.h"
#include "Api/api_types.h"
#include "Api/sync_cache.h"
#include "core/http.h"
#include "core/json.h"
#include "shared/list/record_list_loader.h"
#include "shared/list/record_list_model.h"
#include "shared/local/hive_service.h"

#include "world.h"

#include <devserver.h>

#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <qcoro/qcorotask.h>

namespace syncmodel {

const QString refetchCall = QStringLiteral("api/getDataForChangedModels");
const QString checkCall = QStringLiteral("api/checkUpdatesSince");
const QString customer = QStringLiteral("Customer");
const QString ticket = QStringLiteral("Ticket");
const QString note = QStringLiteral("CustomerNote");

boost::json::array registeredPages()
{
    const auto stored = HiveService::shared(listModules);
    return stored && stored->is_array() ? stored->get_array() : boost::json::array();
}

boost::json::value cachedRows(const QString& key)
{
    const auto entry = HiveService::shared(key);
    const auto* rows = entry ? ModuleEntry::rows(*entry) : nullptr;
    return rows ? boost::json::value(*rows) : boost::json::value();
}

// The rows the server gives for a page now (asked past every override), as the cache keeps them: without
// passwords.
boost::json::value serverPage(testsupport::World& world, const QString& key)
{
    net::HttpRequest request("POST", net::endpoint(world.server().apiUrl(), QStringLiteral("getDataForChangedModels")));
    request.bearer(world.token()).jsonBody(boost::json::object{{"models", boost::json::array{moduleMap(key)}}});
    const net::HttpResponse response = QCoro::waitFor(net::send(request));
    const auto reply = response.json().value_or(nullptr);
    const auto* pages = reply.if_array();
    if (!pages || pages->empty())
        return nullptr;
    boost::json::value rows = pages->front().at("data").at("data");
    for (auto& row : rows.as_array())
        row.as_object().erase("password");
    return rows;
}

void cursorAtServerNow(devserver::Store& store)
{
    QCoro::waitFor(HiveService::writeData(QStringLiteral("last_sync_time"),
                                          boost::json::value(devserver::Store::timeText(store.stamp()).toStdString()),
                                          session::Work::now()));
}

std::optional<QString> tick()
{
    return QCoro::waitFor(SyncCache::loadModulesData(registeredPages(), session::Work::now()));
}

// The four kinds of open list: a plain list, a saved filter's list, a paging list with its second page,
// and a details screen's notes.
struct OpenLists {
    RecordListLoader plain{{.model = ticket}};
    RecordListLoader filtered{{.model = ticket}};
    RecordListLoader paged{{.model = customer, .paging = true}};
    RecordListLoader notes{{.model = note,
                            .query = [](int page) { return ListQuery::child(note, page, QStringLiteral("customer_id"), "35").toMap(); },
                            .dataKey = [](int page) { return ChildDataKey(note, QStringLiteral("customer_id"), "35", page); }}};

    OpenLists()
    {
        filtered.setFilterId(QStringLiteral("13"));
        for (RecordListLoader* loader : all())
            QCoro::waitFor(loader->fetchData());
        QCoro::waitFor(paged.loadMore());
    }
    std::vector<RecordListLoader*> all() { return {&plain, &filtered, &paged, &notes}; }

    // What differs between a list and the pages it shows: as the server gives them now, or as the cache
    // holds them (the pages' rows in order, an id met again on a later page shown once). Empty when
    // nothing does.
    static QString differences(RecordListLoader& loader, const std::function<boost::json::value(const QString&)>& pageOf)
    {
        boost::json::array expected;
        QSet<QString> seen;
        for (int page = 1; page <= loader.page(); ++page) {
            const auto rows = pageOf(loader.dataKey(page));
            if (rows.is_array())
                for (const auto& row : rows.get_array())
                    if (const QString id = json::textOf(row.at("id")); !seen.contains(id)) {
                        seen.insert(id);
                        expected.push_back(row);
                    }
        }
        if (boost::json::value(loader.model()->toArray()) == boost::json::value(expected))
            return {};
        QStringList shown;
        const auto list = loader.model()->toArray();
        for (std::size_t i = 0; i < list.size(); ++i)
            shown << json::textOf(list[i].at("id")) + (i < expected.size() && list[i] != expected[i] ? QStringLiteral("*") : QString());
        QStringList held;
        for (const auto& row : expected)
            held << json::textOf(row.at("id"));
        return loader.dataKey(1) + QStringLiteral(": the list shows ") + shown.join(QLatin1Char(',')) +
            QStringLiteral(", its pages hold ") + held.join(QLatin1Char(','));
    }
    static QString differences(testsupport::World& world, RecordListLoader& loader)
    {
        return differences(loader, [&world](const QString& key) { return serverPage(world, key); });
    }

    // Lists that do not show the pages the cache holds.
    QString notFollowingTheCache()
    {
        QStringList out;
        for (RecordListLoader* loader : all())
            if (const QString text = differences(*loader, cachedRows); !text.isEmpty())
                out << text;
        return out.join(QStringLiteral("; "));
    }
    // Lists and cached pages that differ from the server.
    QString notFollowingTheServer(testsupport::World& world)
    {
        QStringList out;
        for (RecordListLoader* loader : all())
            if (const QString text = differences(world, *loader); !text.isEmpty())
                out << text;
        for (const auto& module : registeredPages())
            if (cachedRows(dataKeyOf(module)) != serverPage(world, dataKeyOf(module)))
                out << dataKeyOf(module) + QStringLiteral(" is not the server's page");
        return out.join(QStringLiteral("; "));
    }
};

// How the server answers one tick.
enum class Answer {
    Ok,
    CheckTooMany,     // the check refused as a burst
    TooMany,          // 429 to the refetch
    ServerErrorJson,  // 500 in the server's JSON to every set
    ServerErrorHtml,  // 500 with a proxy's page
    BadGatewayHtml,   // 502
    Unavailable,      // 503
    GatewayTimeout,   // 504 with a proxy's page
    HtmlOk,           // 200 with a proxy's page
    ConnectionClosed, // the connection closes without a reply
    MalformedPage,    // 200 with a body cut short
    RefusedAlone,     // 500 JSON to every set holding one page
    EventNotMap,      // the change log lists an event that is not a map
    HasChangesText,   // "has_changes" not a boolean
};
constexpr int answerKinds = int(Answer::HasChangesText) + 1;

// The page a RefusedAlone tick refuses: the paging list's second page.
const QString refusedPage = QStringLiteral("CustomerF0P2");

// An answer kind: its name, and the call it changes with the answer given in place of the server's
// (none for a good tick).
struct Scripted {
    const char* name;
    QString path;
    devserver::Override answer;
};

// The check's reply as the server gives it, changed.
devserver::Override changedChangeLog(std::function<void(boost::json::object&)> change)
{
    return {.reshape = [change](devserver::Response& response) {
        auto reply = json::parse(response.body.toStdString()).value_or(nullptr);
        if (!reply.is_object())
            return;
        change(reply.get_object());
        response.body = QByteArray::fromStdString(json::serialize(reply));
    }};
}

// In the order of Answer.
const std::vector<Scripted>& scripted()
{
    static const std::vector<Scripted> kinds = [] {
        const QByteArray html = "<html><body><h1>Gateway</h1></body></html>";
        const auto page = [&html](int status) { return devserver::Override{.status = status, .body = html, .contentType = "text/html"}; };
        const QByteArray tooMany = R"({"message":"Too Many Attempts."})";
        return std::vector<Scripted>{
            {"200", {}, {}},
            {"check 429", checkCall, {.status = 429, .body = tooMany}},
            {"429", refetchCall, {.status = 429, .body = tooMany}},
            {"500 JSON", refetchCall, {.status = 500, .body = R"({"message":"Server Error"})"}},
            {"500 HTML", refetchCall, page(500)},
            {"502 HTML", refetchCall, page(502)},
            {"503", refetchCall, {.status = 503, .body = R"({"message":"Service Unavailable"})"}},
            {"504 HTML", refetchCall, page(504)},
            {"200 HTML", refetchCall, page(200)},
            {"connection closed", refetchCall, {.closeWithoutReply = -1}},
            {"malformed page", refetchCall, {.status = 200, .body = R"([{"dataKey":"CustomerF0P1","data":{"data":[{"id":)"}},
            {"one page refused alone",
             refetchCall,
             {.reshape =
                  [](devserver::Response& response) {
                      if (response.body.contains(refusedPage.toUtf8()))
                          response = devserver::Response::json(500, boost::json::object{{"message", "Server Error"}});
                  }}},
            {"event not a map", checkCall, changedChangeLog([](boost::json::object& reply) {
                 reply["has_changes"] = true;
                 reply["events"].as_array().emplace_back(nullptr);
             })},
            {"has_changes text", checkCall, changedChangeLog([](boost::json::object& reply) { reply["has_changes"] = "true"; })},
        };
    }();
    return kinds;
}

// The page sets the refetches of a tick asked for, as "Key+Key".
QStringList refetchSets(const devserver::Server& server)
{
    QStringList sets;
    for (const auto& request : server.requestsTo(refetchCall)) {
        QStringList keys;
        if (const auto body = request.json(); body && body->is_object())
            for (const auto& module : body->at("models").as_array())
                keys << dataKeyOf(module);
        sets << keys.join(QLatin1Char('+'));
    }
    return sets;
}

// One change on the server: a customer, a ticket or a note of customer 35 created, edited or deleted.
// Creations and deletions move customers between the paging list's pages; ticket edits move tickets
// into and out of the saved filter's list.
QString changeServer(devserver::Store& store, QRandomGenerator& dice)
{
    const QString models[] = {customer, customer, ticket, note};
    const QString model = models[dice.bounded(4)];
    boost::json::array& records = store.records(model);
    std::vector<QString> ids;
    for (const auto& record : records)
        if (model != note || json::textOf(record.at("customer_id")) == QLatin1String("35"))
            ids.push_back(json::textOf(record.at("id")));
    const int action = dice.bounded(3);
    const QString name = QStringLiteral("Walk %1").arg(dice.bounded(100000));
    const auto fields = [&]() -> boost::json::object {
        if (model == customer)
            return {{"name", name.toStdString()}};
        if (model == ticket)
            return {{"title", name.toStdString()}, {"list_status", dice.bounded(2) ? "open" : "closed"}};
        return {{"notes", name.toStdString()}, {"customer_id", 35}};
    };
    const bool few = ids.size() < (model == note ? 2u : 15u);
    const bool many = ids.size() > (model == note ? 12u : 50u);
    if (action == 0 && !many) {
        const auto created = store.create(model, fields());
        return QStringLiteral("create %1 %2").arg(model, json::textOf(created.at("id")));
    }
    const QString id = ids[std::size_t(dice.bounded(int(ids.size())))];
    if (action == 1 || few) {
        store.edit(model, id, fields());
        return QStringLiteral("edit %1 %2").arg(model, id);
    }
    store.remove(model, id);
    return QStringLiteral("delete %1 %2").arg(model, id);
}

} // namespace syncmodel

using namespace syncmodel;

class TestSyncModel : public QObject {
    Q_OBJECT

private slots:
    // Two customers on the first page deleted and one on the second edited, then one tick: the rows that
    // moved up from the second page stay in the open paging list, where the first page now holds them.
    void pagingListKeepsRowsThatMovePages()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        devserver::Store& store = world.server().store();
        RecordListLoader paged({.model = customer, .paging = true});
        QCoro::waitFor(paged.fetchData());
        QCoro::waitFor(paged.loadMore());
        QCOMPARE(paged.model()->rowCount(), 20);
        cursorAtServerNow(store);
        const auto idAt = [&paged](int row) { return json::textOf(paged.model()->record(row).at("id")); };
        QVERIFY(store.remove(customer, idAt(2)));
        QVERIFY(store.remove(customer, idAt(5)));
        QVERIFY(store.edit(customer, idAt(14), {{"name", "Renamed"}}));

        QVERIFY(!tick());
        QTRY_COMPARE(OpenLists::differences(world, paged), QString());
        QCOMPARE(paged.model()->rowCount(), 20);
    }

    // A seeded walk: before each tick the server changes and is set to answer one way; the tick runs as
    // the home screen's timer runs it, over the registry. Every run keeps within its requests, and after
    // two good ticks every open list and cached page equals the server.
    void walkFollowsTheServer_data()
    {
        QTest::addColumn<quint32>("seed");
        const QByteArray given = qgetenv("QUENRIDGE_SYNC_SEED");
        const quint32 seed = given.isEmpty() ? QRandomGenerator::global()->generate() : given.toUInt();
        QTest::newRow("random") << seed;
        // Seeds that found faults: a "has_changes" of the wrong type that stopped synchronisation (8), a
        // gateway's page split page by page (3), a row shown twice while the page it moved from was
        // refused (2952404695, 2207918762), and a page answered again after refusals whose changed rows
        // its write did not name (10).
        for (const quint32 found : {8u, 3u, 2952404695u, 2207918762u, 10u})
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(found))) << found;
    }
    void walkFollowsTheServer()
    {
        QFETCH(quint32, seed);
        qInfo().noquote() << "walk seed" << seed << "(QUENRIDGE_SYNC_SEED replays it)";
        QRandomGenerator dice(seed);
        QCOMPARE(int(scripted().size()), answerKinds);
        // A load test: 300 runs of the synchronisation back to back, where its timer would space them.
        testsupport::World world({.asking = testsupport::Asking::Hammers});
        QVERIFY(world.ready());
        devserver::Server& server = world.server();
        OpenLists lists;
        QCOMPARE(lists.paged.model()->rowCount(), 20);
        const int pages = int(registeredPages().size());
        QCOMPARE(pages, 5);
        QCOMPARE(lists.notFollowingTheServer(world), QString());

        bool refusedKnown = false;      // a split found the refused page: later runs ask for it alone
        bool splitAnsweredNone = false; // the last split got no page answered
        Answer before = Answer::Ok;
        QStringList walk; // what happened, for the message of a failure
        for (int step = 0; step < 300; ++step) {
            // About every other tick follows changes on the server; the others are quiet.
            const int changes = dice.bounded(2) ? dice.bounded(1, 4) : 0;
            for (int change = 0; change < changes; ++change)
                walk << changeServer(server.store(), dice);
            const Answer kind = dice.bounded(5) < 2 ? Answer::Ok : Answer(dice.bounded(answerKinds));
            const Scripted& scripting = scripted()[std::size_t(kind)];
            walk << QStringLiteral("tick %1: %2").arg(step).arg(QLatin1String(scripting.name));
            if (!scripting.path.isEmpty())
                server.setOverride(scripting.path, scripting.answer);
            server.clearRequests();
            QCOMPARE(bool(tick()), kind == Answer::HasChangesText); // that error is the caller's to log
            const int requests = int(server.requests().size());
            QStringList paths;
            for (const auto& request : server.requests())
                paths << request.path;
            const QStringList sets = refetchSets(server);
            server.clearOverrides();

            int allowance = 2;
            switch (kind) {
            case Answer::CheckTooMany:
                allowance = 1;
                break;
            case Answer::ServerErrorJson:
                allowance = splitAnsweredNone ? 2 : 2 + pages;
                break;
            case Answer::RefusedAlone:
                allowance = refusedKnown ? 3 : 2 + pages;
                break;
            case Answer::Ok:
            case Answer::EventNotMap:
            case Answer::HasChangesText:
                allowance = refusedKnown ? 3 : 2;
                break;
            default:
                break;
            }
            const auto context = [&] {
                return QStringLiteral("seed %1, %2 requests (allowed %3: %6), refetched %4; walk:\n  %5")
                    .arg(seed)
                    .arg(requests)
                    .arg(allowance)
                    .arg(sets.join(QStringLiteral(", ")), walk.mid(std::max<qsizetype>(0, walk.size() - 12)).join(QStringLiteral("\n  ")),
                         paths.join(QLatin1Char(',')));
            };
            QVERIFY2(requests <= allowance, qPrintable(context()));

            // What the run learnt of the refused page and of splits.
            const bool answeredSet = std::any_of(sets.begin(), sets.end(), [kind](const QString& set) {
                return kind == Answer::Ok || kind == Answer::EventNotMap || kind == Answer::HasChangesText ||
                    (kind == Answer::RefusedAlone && !set.contains(refusedPage));
            });
            if (kind == Answer::RefusedAlone && sets.size() > 1 && sets.contains(refusedPage) && answeredSet)
                refusedKnown = true;
            if (kind != Answer::RefusedAlone && kind != Answer::CheckTooMany && sets.contains(refusedPage) && answeredSet)
                refusedKnown = false;
            if (kind == Answer::ServerErrorJson && sets.size() > 1)
                splitAnsweredNone = true;
            if (answeredSet)
                splitAnsweredNone = false;

            // Every open list shows the rows its cached pages hold, whatever the run met (a deletion leaves
            // a page short until its model's pages are refetched); after a good tick, a quiet one brings
            // every page and list to the server's.
            QString differences;
            QTRY_VERIFY2_WITH_TIMEOUT((differences = lists.notFollowingTheCache()).isEmpty(),
                                      qPrintable(differences + QLatin1Char('\n') + context()), 2000);
            if (kind == Answer::Ok && before == Answer::Ok && changes == 0)
                QVERIFY2((differences = lists.notFollowingTheServer(world)).isEmpty(),
                         qPrintable(differences + QLatin1Char('\n') + context()));
            before = kind;
        }
    }
};

QUENRIDGE_TEST_MAIN(TestSyncModel)
#include "tst_sync_model.moc"
