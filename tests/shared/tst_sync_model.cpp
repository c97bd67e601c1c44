// Open lists following the server through the change-log synchroniser: rows that move between the
// pages of a paging list, and a seeded walk of server changes and sequences of answer kinds over the
// runs the client makes (home ticks over the registry, a child list after a note, a few pages), with
// sign-outs and restarts, that checks the requests and the cursor of every run and, after every
// answered run, every open list.
#include "test_main.h"
#include "Api/api_types.h"
#include "Api/sync_cache.h"
#include "core/clock.h"
#include "core/http.h"
#include "core/json.h"
#include "shared/list/record_list_loader.h"
#include "shared/list/record_list_model.h"
#include "shared/local/hive_service.h"

#include "world.h"

#include <devserver.h>

#include <QMap>
#include <QRandomGenerator>
#include <array>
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

QSet<QString> registeredKeys()
{
    QSet<QString> keys;
    for (const auto& module : registeredPages())
        keys.insert(dataKeyOf(module));
    return keys;
}

// A run of the synchroniser over the pages: the home screen's timer gives the registry, a child list
// after a note its one page.
std::optional<QString> runOver(const boost::json::array& modules)
{
    return QCoro::waitFor(SyncCache::loadModulesData(modules, session::Work::now()));
}

std::optional<QString> tick()
{
    return runOver(registeredPages());
}

// Sign-out as the client does it (the session's work ends, the box is emptied), then the same user
// signs in again.
bool signOutAndIn(testsupport::World& world)
{
    session::Work::endAll();
    QCoro::waitFor(HiveService::deleteAllData(session::Work::device()));
    return world.signIn(QStringLiteral("admin"));
}

// A new process: the stores opened again from their files, nothing of the last one in memory.
bool restart()
{
    testsupport::World::settle();
    testsupport::World::closeStores();
    const bool opened = testsupport::World::openStores();
    session::Work::endAll();
    return opened;
}

// The four kinds of open list: a plain list, a saved filter's list, a paging list with its second page,
// and a details screen's notes.
struct OpenLists {
    RecordListLoader plain{{.model = ticket}};
    RecordListLoader filtered{{.model = ticket}};
    RecordListLoader paged{{.model = customer, .paging = true}};
    RecordListLoader notes{notesOptions()};

    static RecordListLoader::Options notesOptions()
    {
        return {.model = note,
                .query = [](int page) { return ListQuery::child(note, page, QStringLiteral("customer_id"), "35").toMap(); },
                .dataKey = [](int page) { return ChildDataKey(note, QStringLiteral("customer_id"), "35", page); }};
    }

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
    // Lists (but those that show one of the pages left out), and with `pagesToo` every cached page, that
    // differ from the server.
    QString notFollowingTheServer(testsupport::World& world, const QStringList& leftOut = {}, bool pagesToo = true)
    {
        QStringList out;
        for (RecordListLoader* loader : all()) {
            bool shows = false;
            for (int page = 1; page <= loader->page(); ++page)
                shows = shows || leftOut.contains(loader->dataKey(page));
            if (const QString text = shows ? QString() : differences(world, *loader); !text.isEmpty())
                out << text;
        }
        if (pagesToo)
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
    RefusedAlone,     // 500 JSON to every set holding one page, drawn for the sequence
    RefusedTwo,       // 500 JSON to every set holding either of two pages, drawn for the sequence
    EventNotMap,      // the change log lists an event that is not a map
    HasChangesText,   // "has_changes" not a boolean
    UnreadableTime,   // "last_sync_time" text that is not a date
    RefusedMixed,     // as RefusedAlone or RefusedTwo, and 500 JSON to every set on every third tick
};
constexpr int answerKinds = int(Answer::RefusedMixed) + 1;

// What a tick of each answer kind is, for the user and for the requests it may cost.
enum class Meets {
    Answer,  // the check and the refetch are answered (a reply that cannot be applied included)
    Busy,    // the check is refused as a burst: nothing more is asked
    Outage,  // the refetch meets an outage: nothing is stored
    Refusal, // the server refuses sets in its own JSON
};
Meets meets(Answer kind)
{
    switch (kind) {
    case Answer::Ok:
    case Answer::EventNotMap:
    case Answer::HasChangesText:
    case Answer::UnreadableTime:
        return Meets::Answer;
    case Answer::CheckTooMany:
        return Meets::Busy;
    case Answer::ServerErrorJson:
    case Answer::RefusedAlone:
    case Answer::RefusedTwo:
    case Answer::RefusedMixed:
        return Meets::Refusal;
    default:
        return Meets::Outage;
    }
}

// The pages a sequence of RefusedAlone (one), RefusedTwo or RefusedMixed (one or two) refuses, drawn
// among the registered pages.
QStringList drawRefused(Answer kind, QRandomGenerator& dice)
{
    if (kind != Answer::RefusedAlone && kind != Answer::RefusedTwo && kind != Answer::RefusedMixed)
        return {};
    const QSet<QString> registered = registeredKeys();
    QStringList keys(registered.begin(), registered.end());
    keys.sort();
    const int count = kind == Answer::RefusedAlone ? 1 : kind == Answer::RefusedTwo ? 2 : dice.bounded(1, 3);
    QStringList drawn;
    while (drawn.size() < count && drawn.size() < keys.size()) {
        const QString key = keys[dice.bounded(int(keys.size()))];
        if (!drawn.contains(key))
            drawn << key;
    }
    return drawn;
}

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

// 500 in the server's JSON to every set that holds one of the pages.
devserver::Override refusing(QStringList pages)
{
    return {.reshape = [pages](devserver::Response& response) {
        for (const QString& page : pages)
            if (response.body.contains(page.toUtf8()))
                response = devserver::Response::json(500, boost::json::object{{"message", "Server Error"}});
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
            {"one page refused alone", refetchCall, {}},  // refusing() the sequence's page
            {"two pages refused alone", refetchCall, {}}, // refusing() the sequence's pages
            {"event not a map", checkCall, changedChangeLog([](boost::json::object& reply) {
                 reply["has_changes"] = true;
                 reply["events"].as_array().emplace_back(nullptr);
             })},
            {"has_changes text", checkCall, changedChangeLog([](boost::json::object& reply) { reply["has_changes"] = "true"; })},
            {"last_sync_time not a date", checkCall,
             changedChangeLog([](boost::json::object& reply) { reply["last_sync_time"] = "not a date"; })},
            {"pages refused alone, everything every third tick", refetchCall, {}},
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

// The cursor a tick's check sent, as a time; invalid when none was sent or it is not a date.
QDateTime sentCursor(const devserver::Server& server)
{
    const auto checks = server.requestsTo(checkCall);
    if (checks.isEmpty())
        return {};
    const auto body = checks.first().json().value_or(nullptr);
    const auto* map = body.if_object();
    const auto* cursor = map ? map->if_contains("last_sync_time") : nullptr;
    return cursor && cursor->is_string() ? QDateTime::fromString(json::textOf(*cursor), Qt::ISODateWithMs) : QDateTime();
}

} // namespace syncmodel

using namespace syncmodel;

class TestSyncModel : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::World> world_;

private slots:
    // Each test starts signed in on a server and stores of its own, with nothing of an earlier test in
    // memory or in the stores. A load test: runs of the synchronisation back to back, where its timer
    // would space them.
    void init()
    {
        world_ = std::make_unique<testsupport::World>(testsupport::World::Options{.asking = testsupport::Asking::Hammers});
        QVERIFY(world_->ready());
    }
    void cleanup() { world_.reset(); }

    // Two customers on the first page of an open paging list deleted (with or without an edit on the
    // second page), then one run: the list shows every row the server's two pages hold, the rows that
    // moved up from the second page and those that moved up into it from the third included. The run is
    // the home screen's over the registry, or the notes list's after a note is added (given its page
    // alone): the deletions shift the paging list's pages all the same.
    void pagingListFollowsRowsThatMovePages_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("afterNote");
        QTest::newRow("deletions and an edit") << true << false;
        QTest::newRow("deletions only") << false << false;
        QTest::newRow("deletions and an edit, a note added") << true << true;
        QTest::newRow("deletions only, a note added") << false << true;
    }
    void pagingListFollowsRowsThatMovePages()
    {
        QFETCH(bool, edit);
        QFETCH(bool, afterNote);
        testsupport::World& world = *world_;
        devserver::Store& store = world.server().store();
        RecordListLoader paged({.model = customer, .paging = true});
        QCoro::waitFor(paged.fetchData());
        QCoro::waitFor(paged.loadMore());
        QCOMPARE(paged.model()->rowCount(), 20);
        std::unique_ptr<RecordListLoader> notes;
        if (afterNote) {
            notes = std::make_unique<RecordListLoader>(OpenLists::notesOptions());
            QCoro::waitFor(notes->fetchData());
        }
        cursorAtServerNow(store);
        const auto idAt = [&paged](int row) { return json::textOf(paged.model()->record(row).at("id")); };
        QVERIFY(store.remove(customer, idAt(2)));
        QVERIFY(store.remove(customer, idAt(5)));
        if (edit)
            QVERIFY(store.edit(customer, idAt(14), {{"name", "Renamed"}}));

        world.server().clearRequests();
        if (afterNote) {
            store.create(note, {{"notes", "Called back"}, {"customer_id", 35}});
            QVERIFY(!runOver(boost::json::array{moduleMap(notes->dataKey(1))}));
            QCOMPARE(world.server().requestsTo(refetchCall).size(), 1);
            QTRY_COMPARE(OpenLists::differences(world, *notes), QString());
        } else {
            QVERIFY(!tick());
            QCOMPARE(refetchSets(world.server()), QStringList{QStringLiteral("CustomerF0P1+CustomerF0P2")});
        }
        QTRY_COMPARE(OpenLists::differences(world, paged), QString());
        QCOMPARE(paged.model()->rowCount(), 20);
    }

    // The first page of an open paging list refused alone (owed: its rows stay) while a customer created
    // moves its last row, edited, down onto the second page, which is stored: both cached pages then
    // hold that row, the first as it was. The open list shows it once, where and as the first page has
    // it; after a restart the list opened again shows the same rows, and the next answered run the
    // server's pages.
    void pagingListOpenedAgainShowsItsPagesAsBefore()
    {
        testsupport::World& world = *world_;
        devserver::Store& store = world.server().store();
        const QString first = QStringLiteral("CustomerF0P1");
        auto paged = std::make_unique<RecordListLoader>(RecordListLoader::Options{.model = customer, .paging = true});
        QCoro::waitFor(paged->fetchData());
        QCoro::waitFor(paged->loadMore());
        QCOMPARE(paged->model()->rowCount(), 20);
        cursorAtServerNow(store);
        const QString moved = json::textOf(paged->model()->record(9).at("id"));
        QVERIFY(store.edit(customer, moved, {{"name", "Moved down"}}));
        store.create(customer, {{"name", "Newest"}});

        world.server().setOverride(refetchCall, refusing({first}));
        const auto owed = [&first] {
            const auto stored = HiveService::shared(QStringLiteral("sync_refused_pages"));
            return stored && stored->is_array() &&
                std::any_of(stored->get_array().begin(), stored->get_array().end(),
                            [&first](const auto& key) { return json::textOf(key) == first; });
        };
        for (int run = 0; run < 3 && !owed(); ++run) // a refused set is asked for page by page within three runs
            QVERIFY(!tick());
        QVERIFY(owed());
        world.server().clearOverrides();
        const auto heldBy = [&moved](const QString& key) {
            const boost::json::value rows = cachedRows(key);
            for (const auto& row : rows.as_array())
                if (json::textOf(row.at("id")) == moved)
                    return json::textOf(row.at("name"));
            return QString();
        };
        QVERIFY(heldBy(first) != QLatin1String("Moved down"));
        QCOMPARE(heldBy(QStringLiteral("CustomerF0P2")), QStringLiteral("Moved down"));
        QTRY_COMPARE(OpenLists::differences(*paged, cachedRows), QString());
        const boost::json::array shown = paged->model()->toArray();

        paged.reset();
        QVERIFY(restart());
        RecordListLoader again({.model = customer, .paging = true});
        QCoro::waitFor(again.fetchData());
        QCoro::waitFor(again.loadMore());
        QCOMPARE(OpenLists::differences(again, cachedRows), QString());
        QVERIFY(again.model()->toArray() == shown);

        QVERIFY(!tick());
        QTRY_COMPARE(OpenLists::differences(world, again), QString());
        QCOMPARE(json::textOf(again.model()->record(10).at("name")), QStringLiteral("Moved down"));
    }

    // A seeded walk over sequences of answer kinds: each sequence (one kind for one to six ticks, pages
    // refused alone for up to nine, a mixed refusal for nine to fifteen) is drawn, and before each tick the server changes (in a sequence
    // of refusals, a customer and a ticket are edited before every tick, so that every run meets the refused pages); the pages a refusal
    // refuses are drawn among the registered ones. Each tick runs the synchroniser as the client does: over the registry (the home screen's
    // timer), over one open list's page (a child list after a note) or over a few. Between sequences the user may sign out and in again, or
    // the client restart (more often while pages may be owed); the computer's clock may be hours off the server's. What is checked, from
    // the walk's own count:
    //  - requests: a busy check 1; an outage 2; an answered tick 2, or 3 while pages refused may still be
    //    owed; a refusal 3, or 3 + the pages when a refused set holding a page not owed is asked for page
    //    by page, which happens at most once in any three ticks of refusals (two, after a split that may
    //    have found every page refused); a refusal of pages all owed
    //    3, whatever their number (they are asked for together, or one alone);
    //  - the cursor: every check sends a date no earlier than the start of the last answered tick;
    //  - the registry keeps its pages;
    //  - after every tick each open list shows the pages the cache holds; after an answered tick, each
    //    open list equals what the server then holds for it, but for the first answered tick after
    //    refusals of two pages or more: the pages owed may be asked for one alone in place of the set,
    //    and the others are then asked for on the next tick. The walk changes the server only between
    //    ticks, so it allows no other difference: a change made after a tick's check is met by the next;
    //  - from the third tick of a sequence of refusals, each open list that shows no refused page
    //    equals the server (a refused set is split within three runs that meet it), but for a page owed
    //    that the sequence does not refuse: of k such pages one is asked alone in every three runs, in
    //    turn, so from the 3k-th tick (in a mixed sequence, whose ticks refusing everything answer no
    //    page, from the eighth tick and the 3k-th after it);
    //  - after a quiet answered tick that follows an answered one, every cached page equals the server.
    void walkFollowsTheServer_data()
    {
        QTest::addColumn<quint32>("seed");
        const QByteArray given = qgetenv("QUENRIDGE_SYNC_SEED");
        const quint32 seed = given.isEmpty() ? QRandomGenerator::global()->generate() : given.toUInt();
        QTest::newRow("random") << seed;
        // Fixed seeds that found faults; together they find every fault the walk is known to catch.
        for (const quint32 found : {8u, 3u, 2952404695u, 2207918762u, 10u, 1u})
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(found))) << found;
    }
    void walkFollowsTheServer()
    {
        QFETCH(quint32, seed);
        qInfo().noquote() << "walk seed" << seed << "(QUENRIDGE_SYNC_SEED replays it)";
        QRandomGenerator dice(seed);
        QCOMPARE(int(scripted().size()), answerKinds);
        testsupport::World& world = *world_;
        devserver::Server& server = world.server();
        auto lists = std::make_unique<OpenLists>();
        QCOMPARE(lists->paged.model()->rowCount(), 20);
        const QSet<QString> pageKeys = registeredKeys();
        const int pages = int(pageKeys.size());
        QCOMPARE(pages, 5);
        QCOMPARE(lists->notFollowingTheServer(world), QString());
        // The computer's clock: right, or hours ahead of or behind the server's.
        const int skew = std::array{0, 3, -3}[std::size_t(dice.bounded(3))];
        if (skew != 0)
            Clock::setNow(QDateTime::currentDateTimeUtc().addSecs(skew * 3600));

        QSet<QString> mayBeKnown;      // pages the client may owe: an answered tick asks for them too
        QSet<QString> knownRefused;    // pages the client owes, for certain
        int answersSinceRefusal = 0;   // answered ticks since the last tick of refusals
        int refusalsSinceSplit = 2;    // ticks of refusals since one that split a refused set
        bool splitMayBeWasted = false; // that split may have found every page refused: the next may come a tick sooner
        QDateTime lastAnswered;        // when the last answered tick began
        bool answeredBefore = false;   // the tick before was answered
        QStringList walk;              // what happened, for the message of a failure
        walk << QStringLiteral("clock %1 h").arg(skew);
        QMap<QString, int> tally; // what the walk met, told at its end
        for (int step = 0; step < 300;) {
            // Between sequences the user may sign out and in again, or the client restart: more often
            // while pages may be owed.
            if (const int between = dice.bounded(mayBeKnown.isEmpty() ? 25 : 6); between < 2) {
                lists.reset();
                if (between == 0) {
                    walk << QStringLiteral("sign-out and sign-in");
                    ++tally[QStringLiteral("sign-outs")];
                    QVERIFY(signOutAndIn(world));
                    mayBeKnown.clear();
                    knownRefused.clear();
                } else {
                    walk << QStringLiteral("restart");
                    ++tally[QStringLiteral("restarts")];
                    QVERIFY(restart());
                    if (!mayBeKnown.isEmpty())
                        answersSinceRefusal = 0; // the pages owed may be asked one alone again
                }
                refusalsSinceSplit = 2; // the requests' spreading starts again
                answeredBefore = false;
                lists = std::make_unique<OpenLists>();
                QCOMPARE(registeredKeys(), pageKeys);
            }
            const Answer kind = dice.bounded(5) < 2 ? Answer::Ok : Answer(dice.bounded(answerKinds));
            const int length = kind == Answer::Ok                            ? dice.bounded(1, 4)
                : kind == Answer::RefusedMixed                               ? dice.bounded(9, 16)
                : kind == Answer::RefusedAlone || kind == Answer::RefusedTwo ? dice.bounded(1, 10)
                                                                             : dice.bounded(1, 7);
            const QStringList refusedInSequence = drawRefused(kind, dice);
            for (int inSequence = 0; inSequence < length; ++inSequence, ++step) {
                // A mixed sequence refuses everything on every third tick.
                const bool everything = kind == Answer::RefusedMixed && inSequence % 3 == 2;
                const Scripted& scripting = scripted()[std::size_t(everything ? Answer::ServerErrorJson : kind)];
                const QStringList refused = everything ? QStringList() : refusedInSequence;
                // About every other tick follows changes on the server; the others are quiet.
                int changes = dice.bounded(2) ? dice.bounded(1, 4) : 0;
                for (int change = 0; change < changes; ++change)
                    walk << changeServer(server.store(), dice);
                if (meets(kind) == Meets::Refusal) {
                    for (const QString& model : {customer, ticket}) {
                        const auto& records = server.store().records(model);
                        const QString id = json::textOf(records[std::size_t(dice.bounded(int(records.size())))].at("id"));
                        server.store().edit(model, id, {{model == customer ? "name" : "title", "Refused walk"}});
                        walk << QStringLiteral("edit %1 %2").arg(model, id);
                    }
                    changes += 2;
                }
                // The run: over the registry, one open list's page, or a few pages.
                boost::json::array given = registeredPages();
                QString run = QStringLiteral("registry");
                if (const int over = dice.bounded(10); over >= 5) {
                    QStringList keys(pageKeys.begin(), pageKeys.end());
                    keys.sort();
                    given.clear();
                    for (int page = over < 8 ? 1 : dice.bounded(2, 4); page > 0; --page)
                        if (const QString key = keys[dice.bounded(int(keys.size()))];
                            std::none_of(given.begin(), given.end(), [&key](const auto& module) { return dataKeyOf(module) == key; }))
                            given.emplace_back(moduleMap(key));
                    QStringList named;
                    for (const auto& module : given)
                        named << dataKeyOf(module);
                    run = named.join(QLatin1Char('+'));
                }
                ++tally[given.size() == 1                      ? QStringLiteral("one-page runs")
                            : run == QLatin1String("registry") ? QStringLiteral("registry runs")
                                                               : QStringLiteral("few-page runs")];
                if (inSequence == 0)
                    ++tally[QLatin1String(scripting.name)];
                walk << QStringLiteral("tick %1: %2 (%3 of %4), refusing %5, run over %6")
                            .arg(step)
                            .arg(QLatin1String(scripting.name))
                            .arg(inSequence + 1)
                            .arg(length)
                            .arg(refused.join(QLatin1Char('+')), run);
                if (!refused.isEmpty())
                    server.setOverride(refetchCall, refusing(refused));
                else if (!scripting.path.isEmpty())
                    server.setOverride(scripting.path, scripting.answer);
                server.clearRequests();
                const QDateTime began = QDateTime::currentDateTimeUtc();
                QCOMPARE(bool(runOver(given)), kind == Answer::HasChangesText); // that error is the caller's to log
                const int requests = int(server.requests().size());
                QStringList paths;
                for (const auto& request : server.requests())
                    paths << request.path;
                const QStringList sets = refetchSets(server);
                const QDateTime cursor = sentCursor(server);
                server.clearOverrides();

                int allowance = 2;
                bool split = false;
                switch (meets(kind)) {
                case Meets::Busy:
                    allowance = 1;
                    break;
                case Meets::Outage:
                    break;
                case Meets::Answer:
                    allowance = mayBeKnown.isEmpty() ? 2 : 3;
                    break;
                case Meets::Refusal:
                    split = requests > 3;
                    allowance = 3;
                    if (refused.isEmpty() || !knownRefused.contains(QSet(refused.begin(), refused.end())))
                        allowance = split && refusalsSinceSplit >= (splitMayBeWasted ? 1 : 2) ? 3 + pages : 3;
                    break;
                }
                const auto context = [&] {
                    return QStringLiteral("seed %1, %2 requests (allowed %3: %6), refetched %4; walk:\n  %5")
                        .arg(seed)
                        .arg(requests)
                        .arg(allowance)
                        .arg(sets.join(QStringLiteral(", ")),
                             walk.mid(std::max<qsizetype>(0, walk.size() - 14)).join(QStringLiteral("\n  ")), paths.join(QLatin1Char(',')));
                };
                QVERIFY2(requests <= allowance, qPrintable(context()));
                if (lastAnswered.isValid())
                    QVERIFY2(cursor.isValid() && cursor >= lastAnswered,
                             qPrintable(QStringLiteral("the check sent %1, the last answered tick began %2\n")
                                            .arg(cursor.toString(Qt::ISODateWithMs), lastAnswered.toString(Qt::ISODateWithMs)) +
                                        context()));
                QVERIFY2(registeredKeys() == pageKeys, qPrintable(QStringLiteral("the registry lost pages\n") + context()));
                // A tick that answers every page may ask for one of the pages owed alone.
                const bool oneAlone = meets(kind) == Meets::Answer && answersSinceRefusal == 0 && mayBeKnown.size() >= 2;
                const QStringList leftOutAnswered = oneAlone ? QStringList(mayBeKnown.begin(), mayBeKnown.end()) : QStringList();
                if (meets(kind) == Meets::Refusal) {
                    const QSet<QString> refusedSet(refused.begin(), refused.end());
                    QSet<QString> answerableBefore = pageKeys - mayBeKnown;
                    if (!refused.isEmpty()) {
                        // Pages it does not refuse may have been answered alone; those it does are found when split.
                        knownRefused.intersect(refusedSet);
                        if (split)
                            knownRefused.unite(refusedSet);
                    }
                    if (split)
                        splitMayBeWasted = refused.isEmpty() || answerableBefore.subtract(refusedSet).isEmpty();
                    mayBeKnown.unite(refusedSet);
                    refusalsSinceSplit = split ? 0 : refusalsSinceSplit + 1;
                    answersSinceRefusal = 0;
                } else if (meets(kind) == Meets::Answer) {
                    ++answersSinceRefusal;
                    knownRefused.clear();
                    if (!oneAlone)
                        mayBeKnown.clear();
                }

                // Every open list shows the rows its cached pages hold, whatever the run met.
                QString differences;
                QTRY_VERIFY2_WITH_TIMEOUT((differences = lists->notFollowingTheCache()).isEmpty(),
                                          qPrintable(differences + QLatin1Char('\n') + context()), 2000);
                if (meets(kind) == Meets::Answer) {
                    QTRY_VERIFY2_WITH_TIMEOUT((differences = lists->notFollowingTheServer(world, leftOutAnswered, false)).isEmpty(),
                                              qPrintable(differences + QLatin1Char('\n') + context()), 2000);
                    if (answeredBefore && changes == 0)
                        QVERIFY2((differences = lists->notFollowingTheServer(world)).isEmpty(),
                                 qPrintable(differences + QLatin1Char('\n') + context()));
                    // A reply without a time of its own moves the cursor to the server's "Date" less a
                    // second (the header counts whole seconds): up to two seconds before the tick.
                    lastAnswered = kind == Answer::UnreadableTime ? std::max(lastAnswered, began.addSecs(-2)) : began;
                } else if (!refusedInSequence.isEmpty() && !everything) {
                    // A mixed sequence may have its splits fall on the ticks refusing everything twice
                    // before one looks into the refused set (on its eighth tick at the latest).
                    const bool mixed = kind == Answer::RefusedMixed;
                    QStringList leftOut = refused;
                    if (inSequence < (mixed ? 8 : 0) + 3 * int(mayBeKnown.size()) - 1)
                        leftOut += QStringList(mayBeKnown.begin(), mayBeKnown.end());
                    if (inSequence >= (mixed ? 8 : 2))
                        QTRY_VERIFY2_WITH_TIMEOUT((differences = lists->notFollowingTheServer(world, leftOut, false)).isEmpty(),
                                                  qPrintable(differences + QLatin1Char('\n') + context()), 2000);
                }
                answeredBefore = meets(kind) == Meets::Answer;
            }
        }
        QStringList met;
        for (auto it = tally.cbegin(); it != tally.cend(); ++it)
            met << QStringLiteral("%1 %2").arg(it.value()).arg(it.key());
        qInfo().noquote() << "the walk met:" << met.join(QStringLiteral(", "));
    }
};

QUENRIDGE_TEST_MAIN(TestSyncModel)
#include "tst_sync_model.moc"
