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
#include "core/cache_events.h"
#include "shared/local/hive_service.h"

#include "world.h"

#include <devserver.h>

#include <QMap>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QTest>

#include <array>
#include <ctime>

#include <qcoro/qcorotask.h>

namespace syncmodel {

const QString refetchCall = QStringLiteral("api/getDataForChangedModels");
const QString checkCall = QStringLiteral("api/checkUpdatesSince");
const QString customer = QStringLiteral("Customer");
const QString ticket = QStringLiteral("Ticket");
const QString note = QStringLiteral("CustomerNote");
const QString task = QStringLiteral("Task"); // a model no page of the walk holds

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

// The pages the client owes, as it stored them.
QSet<QString> owedKeys()
{
    QSet<QString> keys;
    if (const auto stored = HiveService::shared(QStringLiteral("sync_refused_pages")); stored && stored->is_array())
        for (const auto& key : stored->get_array())
            keys.insert(json::textOf(key));
    return keys;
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

// A row's id as text; empty for a row without one.
QString idText(const boost::json::value& row)
{
    const auto* object = row.if_object();
    const auto* id = object ? object->if_contains("id") : nullptr;
    return id && !id->is_null() ? json::textOf(*id) : QString();
}

// The four kinds of open list: a plain list, a saved filter's list (paging, sorted by creation, so
// that its row without an id moves between its pages), a paging list with its second page, and a
// details screen's notes.
struct OpenLists {
    RecordListLoader plain{{.model = ticket}};
    RecordListLoader filtered{{.model = ticket, .paging = true}};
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
        QCoro::waitFor(filtered.loadMore());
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
                    if (const QString id = idText(row); id.isEmpty() || !seen.contains(id)) { // a row without an id always shows
                        seen.insert(id);
                        expected.push_back(row);
                    }
        }
        if (boost::json::value(loader.model()->toArray()) == boost::json::value(expected))
            return {};
        const auto named = [](const boost::json::value& row) {
            const QString id = idText(row);
            return id.isEmpty() ? QStringLiteral("(no id)") : id;
        };
        QStringList shown;
        const auto list = loader.model()->toArray();
        for (std::size_t i = 0; i < list.size(); ++i)
            shown << named(list[i]) + (i < expected.size() && list[i] != expected[i] ? QStringLiteral("*") : QString());
        QStringList held;
        for (const auto& row : expected)
            held << named(row);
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
    UnappliedOutage,  // an event that is not a map, and the refetch meets a 502 (drawn in place of EventNotMap)
};
constexpr int answerKinds = int(Answer::RefusedMixed) + 1; // the kinds drawn
constexpr int scriptedKinds = int(Answer::UnappliedOutage) + 1;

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
    case Answer::UnappliedOutage:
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

// An answer kind: its name, and the calls it changes with the answer given in place of the server's
// (none for a good tick).
struct Scripted {
    const char* name;
    QString path;
    devserver::Override answer;
    QString otherPath;
    devserver::Override otherAnswer;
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
            {"event not a map, 502 to the refetch", checkCall, changedChangeLog([](boost::json::object& reply) {
                 reply["has_changes"] = true;
                 reply["events"].as_array().emplace_back(nullptr);
             }),
             refetchCall, page(502)},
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

// The ids of a model's records (rows without one left out), of customer 35 alone for notes.
std::vector<QString> idsOf(devserver::Store& store, const QString& model)
{
    std::vector<QString> ids;
    for (const auto& record : store.records(model))
        if (const QString id = idText(record);
            !id.isEmpty() && (model != note || json::textOf(record.as_object().at("customer_id")) == QLatin1String("35")))
            ids.push_back(id);
    return ids;
}

// One change on the server: a customer, a ticket or a note of customer 35 created, edited or deleted.
// Creations and deletions move customers between the paging list's pages; ticket edits move tickets
// into and out of the saved filter's list. `elsewhere`: a task edited, which no page of the walk holds.
QString changeServer(devserver::Store& store, QRandomGenerator& dice, bool elsewhere = false)
{
    if (elsewhere) {
        const std::vector<QString> tasks = idsOf(store, task);
        const QString id = tasks[std::size_t(dice.bounded(int(tasks.size())))];
        store.edit(task, id, {{"name", QStringLiteral("Walk %1").arg(dice.bounded(100000)).toStdString()}});
        return QStringLiteral("edit %1 %2").arg(task, id);
    }
    const QString models[] = {customer, customer, ticket, note};
    const QString model = models[dice.bounded(4)];
    const std::vector<QString> ids = idsOf(store, model);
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

// The rule the synchroniser keeps at rest: the stored cursor never passes a change the cache has not
// applied or owes. Each registered page holds the server's rows now, or is owed, or a change of its
// model (a model whose name begins its key) is logged after the cursor, so the next check reports it.
// The pages that break it, empty when none does.
QString pagesPassedByTheCursor(testsupport::World& world)
{
    const auto stored = HiveService::shared(QStringLiteral("last_sync_time"));
    const QDateTime cursor = stored && stored->is_string() ? QDateTime::fromString(json::textOf(*stored), Qt::ISODateWithMs) : QDateTime();
    if (!cursor.isValid())
        return QStringLiteral("the cursor is not a date");
    const QSet<QString> owed = owedKeys();
    const auto& log = world.server().store().changeLog();
    QStringList passed;
    for (const QString& key : registeredKeys()) {
        const bool reported = owed.contains(key) || std::any_of(log.begin(), log.end(), [&](const devserver::ChangeEvent& event) {
                                  return event.at > cursor && key.startsWith(event.model);
                              });
        if (!reported && cachedRows(key) != serverPage(world, key))
            passed << key;
    }
    return passed.isEmpty() ? QString()
                            : QStringLiteral("the cursor (%1) passed changes of %2, not owed\n")
                                  .arg(cursor.toString(Qt::ISODateWithMs), passed.join(QLatin1Char('+')));
}

// Edits a row the server shows on the page (of a ticket, customer or note list), so that the page
// misses a change while it is refused.
QString editRowOf(testsupport::World& world, const QString& key, QRandomGenerator& dice)
{
    const QString model = key.startsWith(note) ? note : key.startsWith(customer) ? customer : ticket;
    QStringList ids;
    if (const auto rows = serverPage(world, key); rows.is_array())
        for (const auto& row : rows.get_array())
            if (const QString id = idText(row); !id.isEmpty())
                ids << id;
    if (ids.isEmpty())
        return QStringLiteral("nothing to edit on %1").arg(key);
    const QString id = ids[dice.bounded(int(ids.size()))];
    const char* field = model == note ? "notes" : model == customer ? "name" : "title";
    world.server().store().edit(model, id, {{field, QStringLiteral("Refused walk %1").arg(dice.bounded(100000)).toStdString()}});
    return QStringLiteral("edit %1 %2 (on %3)").arg(model, id, key);
}

// Where a process is killed during a run: once the store write of that kind is issued (it reaches the
// file), nothing more of the process is stored; the stores are then opened again from their files.
enum class Kill { None, FirstPage, SecondPage, Owed, Cursor };

const char* killName(Kill at)
{
    switch (at) {
    case Kill::FirstPage:
        return "the first page's write";
    case Kill::SecondPage:
        return "the second page's write";
    case Kill::Owed:
        return "the owed pages' write";
    case Kill::Cursor:
        return "the cursor's write";
    case Kill::None:
        break;
    }
    return "nothing";
}

// Kills the process (ends every session's work, so that no later write is stored) at the write of its
// kind while it lives.
class Killer {
public:
    explicit Killer(Kill at)
    {
        if (at == Kill::None)
            return;
        connection_ = QObject::connect(&CacheEvents::instance(), &CacheEvents::stored, [this, at](const QString& key) {
            if (killed_)
                return;
            const bool cursor = key == QLatin1String("last_sync_time");
            const bool owed = key == QLatin1String("sync_refused_pages");
            pages_ += cursor || owed ? 0 : 1;
            killed_ = at == Kill::Cursor ? cursor : at == Kill::Owed ? owed : at == Kill::FirstPage ? pages_ == 1 : pages_ == 2;
            if (killed_)
                session::Work::endAll();
        });
    }
    ~Killer() { QObject::disconnect(connection_); }
    Killer(const Killer&) = delete;
    Killer& operator=(const Killer&) = delete;
    bool killed() const { return killed_; }

private:
    QMetaObject::Connection connection_;
    int pages_ = 0;
    bool killed_ = false;
};

// A run over the registry with the reply of `path` held; while it is out the user signs out and
// `user` signs in. Nothing of the run is stored after that, and it asks nothing more. What went
// wrong, empty when nothing did.
QString signOutWhileARunIsOut(testsupport::World& world, const QString& path, const QString& user, const QSet<QString>& pageKeys)
{
    devserver::Server& server = world.server();
    server.hold(path);
    auto run = SyncCache::loadModulesData(registeredPages(), session::Work::now());
    (void)QTest::qWaitFor([&server, &path] { return server.heldCount(path) > 0; }, 5000); // a run may end before it
    session::Work::endAll();
    QCoro::waitFor(HiveService::deleteAllData(session::Work::device()));
    if (!world.signIn(user))
        return QStringLiteral("%1 cannot sign in").arg(user);
    const auto cursor = HiveService::shared(QStringLiteral("last_sync_time"));
    server.clearRequests();
    server.release(path);
    QCoro::waitFor(std::move(run));
    QStringList wrong;
    for (const auto& request : server.requests())
        wrong << QStringLiteral("asked %1 after the sign-out").arg(request.path);
    for (const QString& key : pageKeys)
        if (HiveService::shared(key))
            wrong << QStringLiteral("stored %1 after the sign-out").arg(key);
    if (HiveService::shared(QStringLiteral("last_sync_time")) != cursor)
        wrong << QStringLiteral("moved the new user's cursor");
    if (!owedKeys().isEmpty())
        wrong << QStringLiteral("owes pages to the new user");
    return wrong.join(QStringLiteral("; "));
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
    // refused alone for up to nine, a mixed refusal for nine to fifteen) is drawn, and before each tick
    // the server changes (in a sequence of refusals, a customer and a ticket are edited before every
    // tick, so that every run meets the refused pages; now and then a tick's changes are all to tasks,
    // which no page holds); the pages a refusal refuses are drawn among the registered ones. Each tick
    // runs the synchroniser as the client does: over the registry (the home screen's timer), over one
    // open list's page (a child list after a note) or over a few. Besides: between sequences the user
    // may sign out and in again (now and then while a run's check or refetch is out, another user
    // signing in), or the client restart (more often while pages may be owed); the process may be
    // killed at a store write of a run (a page's, the owed pages', the cursor's) and start again from
    // its files; a check's reply may be held past a second while the server changes; an unappliable
    // reply may meet an outage of its refetch; the server holds rows without an id (one moves between
    // the saved filter's pages); the computer's clock may be hours off the server's and its zone UTC or
    // America/St_Johns. What is checked, from the walk's own count:
    //  - requests, by the cost table, the pages owed being those the client stored before the run: a
    //    busy check 1; an outage 2; an answered tick 2, or 3 while pages are owed; a refusal 3, or
    //    2 + N (N the pages not owed, and 1 more while pages are owed) when a refused set holding a page
    //    not owed is asked for page by page, which happens at most once in any three ticks of refusals
    //    (two, after a split that may have found every page refused); a refusal of pages all owed 3,
    //    whatever their number (they are asked for together, or one alone);
    //  - the pages owed: only pages refused since they were last answered (none after a sign-out);
    //  - the cursor: every check sends a date no earlier than the start of the last answered tick;
    //  - the registry keeps its pages; a run out at a sign-out asks and stores nothing more;
    //  - after every tick, and whenever lists open again, each open list shows the pages the cache
    //    holds; after an answered tick, each open list equals what the server then holds for it, but
    //    for the first answered tick after refusals of two pages or more: the pages owed may be asked
    //    for one alone in place of the set, and the others are then asked for on the next tick; and but
    //    for a tick whose reply was slow, whose changes made meanwhile are the next tick's to show. Else
    //    the walk changes the server only between ticks, so it allows no other difference;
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
        // Fixed seeds that found faults; together they find every fault the walk is known to catch
        // (scripts/mutate-sync.py puts each back).
        for (const quint32 found : {8u, 1u, 2207918762u, 509697623u})
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(found))) << found;
    }
    void walkFollowsTheServer()
    {
        QFETCH(quint32, seed);
        qInfo().noquote() << "walk seed" << seed << "(QUENRIDGE_SYNC_SEED replays it)";
        QRandomGenerator dice(seed);
        // The events beside the answers (kills, slow replies, sign-outs while a run is out, changes
        // elsewhere, the time zone) have dice of their own: the answers a seed draws stay as they were.
        QRandomGenerator events(seed ^ 0x9e3779b9u);
        QCOMPARE(int(scripted().size()), scriptedKinds);
        testsupport::World& world = *world_;
        devserver::Server& server = world.server();
        // Rows without an id: an open ticket created in the middle of the saved filter's pages (sorted
        // by creation), and a note of customer 35.
        server.store().records(ticket).emplace_back(boost::json::object{
            {"title", "Without an id"}, {"list_status", "open"}, {"created_at", "2026-12-05T00:00:00Z"}, {"customer_id", 35}});
        server.store().records(note).emplace_back(boost::json::object{{"notes", "Without an id"}, {"customer_id", 35}});
        // The computer's zone: UTC, or three and a half hours behind it.
        const QByteArray zoneBefore = qgetenv("TZ");
        const bool farZone = events.bounded(2) == 0;
        const auto restoreZone = qScopeGuard([&zoneBefore, farZone] {
            if (!farZone)
                return;
            if (zoneBefore.isNull())
                qunsetenv("TZ");
            else
                qputenv("TZ", zoneBefore);
            tzset();
        });
        if (farZone) {
            qputenv("TZ", "America/St_Johns");
            tzset();
        }
        auto lists = std::make_unique<OpenLists>();
        QCOMPARE(lists->paged.model()->rowCount(), 20);
        const QSet<QString> pageKeys = registeredKeys();
        const int pages = int(pageKeys.size());
        QCOMPARE(pages, 6);
        QCOMPARE(lists->notFollowingTheServer(world), QString());
        // The computer's clock: right, or hours ahead of or behind the server's.
        const int skew = std::array{0, 3, -3}[std::size_t(dice.bounded(3))];
        if (skew != 0)
            Clock::setNow(QDateTime::currentDateTimeUtc().addSecs(skew * 3600));

        QSet<QString> mayBeKnown;      // pages the client may owe: refused since they were last answered
        int answersSinceRefusal = 0;   // answered ticks since the last tick of refusals
        int refusalsSinceSplit = 2;    // ticks of refusals since one that split a refused set
        bool splitMayBeWasted = false; // that split may have found every page refused: the next may come a tick sooner
        QDateTime lastAnswered;        // when the last answered tick began
        bool answeredBefore = false;   // the tick before was answered
        int slowLeft = 1;              // slow replies left to the walk (each costs its wait)
        QStringList walk;              // what happened, for the message of a failure
        walk << QStringLiteral("clock %1 h%2").arg(skew).arg(farZone ? QStringLiteral(", zone America/St_Johns") : QString());
        QMap<QString, int> tally; // what the walk met, told at its end
        const auto tail = [&walk] { return walk.mid(std::max<qsizetype>(0, walk.size() - 14)).join(QStringLiteral("\n  ")); };
        // A new process or session: the lists open again from the cache, and the requests' spreading
        // starts again.
        const auto reopened = [&] {
            refusalsSinceSplit = 2;
            answeredBefore = false;
            lists = std::make_unique<OpenLists>();
            QCOMPARE(registeredKeys(), pageKeys);
            // A list opened shows the pages the cache holds (its second page's rows without an id too).
            const QString differences = lists->notFollowingTheCache();
            QVERIFY2(differences.isEmpty(), qPrintable(differences + QStringLiteral("\nseed %1; walk:\n  ").arg(seed) + tail()));
        };
        for (int step = 0; step < 300;) {
            // Between sequences the user may sign out and in again (now and then while a run is out), or
            // the client restart: more often while pages may be owed.
            const int between = dice.bounded(mayBeKnown.isEmpty() ? 25 : 6);
            if (const bool whileOut = events.bounded(25) == 0; between < 2 || whileOut) {
                lists.reset();
                if (whileOut) {
                    const QString path = events.bounded(2) ? checkCall : refetchCall;
                    const QString user = events.bounded(2) ? QStringLiteral("staff") : QStringLiteral("admin");
                    walk << QStringLiteral("sign-out while %1 is out, %2 signs in").arg(path, user);
                    ++tally[QStringLiteral("sign-outs while a run is out")];
                    const QString wrong = signOutWhileARunIsOut(world, path, user, pageKeys);
                    QVERIFY2(wrong.isEmpty(), qPrintable(wrong + QStringLiteral("\nseed %1; walk:\n  ").arg(seed) + tail()));
                    mayBeKnown.clear();
                } else if (between == 0) {
                    walk << QStringLiteral("sign-out and sign-in");
                    ++tally[QStringLiteral("sign-outs")];
                    QVERIFY(signOutAndIn(world));
                    mayBeKnown.clear();
                } else {
                    walk << QStringLiteral("restart");
                    ++tally[QStringLiteral("restarts")];
                    QVERIFY(restart());
                    if (!mayBeKnown.isEmpty())
                        answersSinceRefusal = 0; // the pages owed may be asked one alone again
                }
                reopened();
                if (QTest::currentTestFailed())
                    return;
            }
            Answer kind = dice.bounded(5) < 2 ? Answer::Ok : Answer(dice.bounded(answerKinds));
            const int length = kind == Answer::Ok                            ? dice.bounded(1, 4)
                : kind == Answer::RefusedMixed                               ? dice.bounded(9, 16)
                : kind == Answer::RefusedAlone || kind == Answer::RefusedTwo ? dice.bounded(1, 10)
                                                                             : dice.bounded(1, 7);
            if (kind == Answer::EventNotMap && events.bounded(2) == 0)
                kind = Answer::UnappliedOutage;
            const QStringList refusedInSequence = drawRefused(kind, dice);
            int sinceRestart = 0; // ticks of the sequence since it began, or since the process started again
            for (int inSequence = 0; inSequence < length; ++inSequence, ++step, ++sinceRestart) {
                // A mixed sequence refuses everything on every third tick.
                const bool everything = kind == Answer::RefusedMixed && inSequence % 3 == 2;
                const Scripted& scripting = scripted()[std::size_t(everything ? Answer::ServerErrorJson : kind)];
                const QStringList refused = everything ? QStringList() : refusedInSequence;
                // About every other tick follows changes on the server; the others are quiet. Now and
                // then every change is to a model that no page holds.
                int changes = dice.bounded(2) ? dice.bounded(1, 4) : 0;
                const bool elsewhere = changes > 0 && events.bounded(4) == 0;
                for (int change = 0; change < changes; ++change)
                    walk << changeServer(server.store(), elsewhere ? events : dice, elsewhere);
                if (meets(kind) == Meets::Refusal) {
                    for (const QString& model : {customer, ticket}) {
                        const std::vector<QString> ids = idsOf(server.store(), model);
                        const QString id = ids[std::size_t(dice.bounded(int(ids.size())))];
                        server.store().edit(model, id, {{model == customer ? "name" : "title", "Refused walk"}});
                        walk << QStringLiteral("edit %1 %2").arg(model, id);
                    }
                    // And a row of each refused page, which then misses it.
                    for (const QString& key : refused)
                        walk << editRowOf(world, key, events);
                    changes += 2 + int(refused.size());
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
                // The process may be killed at a store write of the run (more often while pages are
                // refused); a check's reply may be slow, with changes made on the server meanwhile.
                const Kill killAt = events.bounded(meets(kind) == Meets::Refusal ? 3 : 8) == 0 ? Kill(events.bounded(1, 5)) : Kill::None;
                const int slowFor = meets(kind) == Meets::Answer && slowLeft > 0 &&
                        events.bounded(kind == Answer::UnreadableTime ? 3 : 40) == 0
                    ? (kind == Answer::UnreadableTime ? 2100 : 1100)
                    : 0;
                ++tally[given.size() == 1                      ? QStringLiteral("one-page runs")
                            : run == QLatin1String("registry") ? QStringLiteral("registry runs")
                                                               : QStringLiteral("few-page runs")];
                if (inSequence == 0)
                    ++tally[QLatin1String(scripting.name)];
                if (elsewhere)
                    ++tally[QStringLiteral("ticks changing only other models")];
                walk << QStringLiteral("tick %1: %2 (%3 of %4), refusing %5, run over %6%7")
                            .arg(step)
                            .arg(QLatin1String(scripting.name))
                            .arg(inSequence + 1)
                            .arg(length)
                            .arg(refused.join(QLatin1Char('+')), run,
                                 killAt != Kill::None ? QStringLiteral(", killed at %1").arg(QLatin1String(killName(killAt)))
                                     : slowFor        ? QStringLiteral(", the check's reply %1 ms on its way").arg(slowFor)
                                                      : QString());
                if (!refused.isEmpty())
                    server.setOverride(refetchCall, refusing(refused));
                else if (!scripting.path.isEmpty())
                    server.setOverride(scripting.path, scripting.answer);
                if (!scripting.otherPath.isEmpty())
                    server.setOverride(scripting.otherPath, scripting.otherAnswer);
                // The pages owed as the runs before decided: never one the walk has not seen refused
                // since it was last answered (nor any after a sign-out).
                const QSet<QString> owed = owedKeys();
                QVERIFY2(mayBeKnown.contains(owed),
                         qPrintable(QStringList(owed.begin(), owed.end()).join(QLatin1Char('+')) +
                                    QStringLiteral(" owed; seed %1, walk:\n  ").arg(seed) + tail()));
                server.clearRequests();
                const QDateTime began = QDateTime::currentDateTimeUtc();
                Killer killer(killAt);
                std::optional<QString> failed;
                if (slowFor > 0) {
                    server.hold(checkCall);
                    auto running = SyncCache::loadModulesData(given, session::Work::now());
                    QVERIFY(QTest::qWaitFor([&server] { return server.heldCount(checkCall) > 0; }, 5000));
                    for (int change = events.bounded(1, 3); change > 0; --change, ++changes)
                        walk << changeServer(server.store(), events) + QStringLiteral(" (while the reply is on its way)");
                    QTest::qWait(slowFor);
                    server.release(checkCall);
                    failed = QCoro::waitFor(std::move(running));
                    ++tally[QStringLiteral("slow replies")];
                    --slowLeft;
                } else {
                    failed = runOver(given);
                }
                const bool killed = killer.killed();
                if (!killed) // that error is the caller's to log
                    QCOMPARE(bool(failed), kind == Answer::HasChangesText);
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
                    allowance = owed.isEmpty() ? 2 : 3;
                    break;
                case Meets::Refusal:
                    // Refused pages all owed: the others answered, the owed asked (3). Else a refused set
                    // of the N pages not owed may be split in its turn: 2 + N, and the owed 1 more.
                    split = requests > 3;
                    allowance = 3;
                    if (refused.isEmpty() || !owed.contains(QSet(refused.begin(), refused.end())))
                        allowance = split && refusalsSinceSplit >= (splitMayBeWasted ? 1 : 2)
                            ? 2 + pages - int(owed.size()) + (owed.isEmpty() ? 0 : 1)
                            : 3;
                    break;
                }
                const auto context = [&] {
                    return QStringLiteral("seed %1, %2 requests (allowed %3: %6), refetched %4; walk:\n  %5")
                        .arg(seed)
                        .arg(requests)
                        .arg(allowance)
                        .arg(sets.join(QStringLiteral(", ")), tail(), paths.join(QLatin1Char(',')));
                };
                QVERIFY2(requests <= allowance, qPrintable(context()));
                if (lastAnswered.isValid())
                    QVERIFY2(cursor.isValid() && cursor >= lastAnswered,
                             qPrintable(QStringLiteral("the check sent %1, the last answered tick began %2\n")
                                            .arg(cursor.toString(Qt::ISODateWithMs), lastAnswered.toString(Qt::ISODateWithMs)) +
                                        context()));
                QVERIFY2(registeredKeys() == pageKeys, qPrintable(QStringLiteral("the registry lost pages\n") + context()));
                const QSet<QString> refusedSet(refused.begin(), refused.end());
                if (killed) {
                    // The pages refused may be owed now; the new process asks for what the file holds.
                    walk << QStringLiteral("killed; restart");
                    ++tally[QStringLiteral("kills")];
                    mayBeKnown.unite(refusedSet);
                    if (!mayBeKnown.isEmpty())
                        answersSinceRefusal = 0;
                    lists.reset();
                    QVERIFY(restart());
                    reopened();
                    if (QTest::currentTestFailed())
                        return;
                    // What the file held when the process died keeps the rule.
                    const QString passed = pagesPassedByTheCursor(world);
                    QVERIFY2(passed.isEmpty(), qPrintable(passed + context()));
                    sinceRestart = -1;
                    continue;
                }
                // A tick that answers every page may ask for one of the pages owed alone.
                const bool oneAlone = meets(kind) == Meets::Answer && answersSinceRefusal == 0 && owed.size() >= 2;
                const QStringList leftOutAnswered = oneAlone ? QStringList(owed.begin(), owed.end()) : QStringList();
                if (meets(kind) == Meets::Refusal) {
                    QSet<QString> answerableBefore = pageKeys - owed;
                    if (split)
                        splitMayBeWasted = refused.isEmpty() || answerableBefore.subtract(refusedSet).isEmpty();
                    mayBeKnown.unite(refusedSet);
                    refusalsSinceSplit = split ? 0 : refusalsSinceSplit + 1;
                    answersSinceRefusal = 0;
                } else if (meets(kind) == Meets::Answer) {
                    ++answersSinceRefusal;
                    if (!oneAlone)
                        mayBeKnown.clear();
                }

                // The cursor passed no change the cache has not applied or owes: checked where it is
                // at stake (each tick costs a read of every page).
                if (meets(kind) == Meets::Refusal || slowFor > 0) {
                    const QString passed = pagesPassedByTheCursor(world);
                    QVERIFY2(passed.isEmpty(), qPrintable(passed + context()));
                }
                // Every open list shows the rows its cached pages hold, whatever the run met.
                QString differences;
                QTRY_VERIFY2_WITH_TIMEOUT((differences = lists->notFollowingTheCache()).isEmpty(),
                                          qPrintable(differences + QLatin1Char('\n') + context()), 2000);
                if (meets(kind) == Meets::Answer && slowFor == 0) {
                    QTRY_VERIFY2_WITH_TIMEOUT((differences = lists->notFollowingTheServer(world, leftOutAnswered, false)).isEmpty(),
                                              qPrintable(differences + QLatin1Char('\n') + context()), 2000);
                    if (answeredBefore && changes == 0)
                        QVERIFY2((differences = lists->notFollowingTheServer(world)).isEmpty(),
                                 qPrintable(differences + QLatin1Char('\n') + context()));
                } else if (meets(kind) == Meets::Refusal && !refusedInSequence.isEmpty() && !everything) {
                    // A mixed sequence may have its splits fall on the ticks refusing everything twice
                    // before one looks into the refused set (on its eighth tick at the latest).
                    const bool mixed = kind == Answer::RefusedMixed;
                    QStringList leftOut = refused;
                    if (sinceRestart < (mixed ? 8 : 0) + 3 * int(mayBeKnown.size()) - 1)
                        leftOut += QStringList(mayBeKnown.begin(), mayBeKnown.end());
                    if (sinceRestart >= (mixed ? 8 : 2))
                        QTRY_VERIFY2_WITH_TIMEOUT((differences = lists->notFollowingTheServer(world, leftOut, false)).isEmpty(),
                                                  qPrintable(differences + QLatin1Char('\n') + context()), 2000);
                }
                if (meets(kind) == Meets::Answer) {
                    // A reply without a time of its own moves the cursor to the server's time when the
                    // check was sent (its "Date" less the wait) less a second; the "Date" counts whole
                    // seconds: up to two seconds before the tick.
                    lastAnswered = kind == Answer::UnreadableTime ? std::max(lastAnswered, began.addSecs(-2)) : began;
                }
                // A slow reply's tick: changes made after the check are the next tick's to show.
                answeredBefore = meets(kind) == Meets::Answer && slowFor == 0;
            }
        }
        QStringList met;
        for (auto it = tally.cbegin(); it != tally.cend(); ++it)
            met << QStringLiteral("%1 %2").arg(it.value()).arg(it.key());
        qInfo().noquote() << "the walk met:" << walk.first() + QStringLiteral(", ") + met.join(QStringLiteral(", "));
    }
};

QUENRIDGE_TEST_MAIN(TestSyncModel)
#include "tst_sync_model.moc"
