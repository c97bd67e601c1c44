// The change-log synchroniser: deletions reach every page form of a model, and a page the server can
// never answer does not hold back the rest of the change log.
#include "test_main.h"
#include "../Api/cache_fixture.h"

using namespace cachetest;

namespace {

QString pageJson(std::initializer_list<const char*> rows)
{
    QStringList list;
    for (const char* row : rows)
        list << row;
    return R"({"data":{"data":[)" + list.join(',') + R"(]},"lastUpdated":null})";
}

} // namespace

class TestMendsSync : public QObject {
    Q_OBJECT
    CacheSession session;

    devserver::Server& server() { return *session.server; }

    std::optional<QString> sync(const QStringList& keys)
    {
        return QCoro::waitFor(SyncCache::loadModulesData(modules(keys), session::Work::now()));
    }

    boost::json::value startCursorNow()
    {
        auto now = serverNow(server());
        write("last_sync_time", now);
        return now;
    }

private slots:
    void init() { session.open(); }
    void cleanup() { session.close(); }

    // The time-off calendar's own pages ("EmployeeAvailabilityFormDate…") lose a deleted request in a
    // change check made before any screen's code is loaded (this program has none of the modules); a
    // longer model name that begins with the model's is not its page.
    void deletionReachesTheTimeOffCalendar()
    {
        const QString model = "EmployeeAvailabilityForm";
        server().store().records(model).emplace_back(boost::json::object{{"id", 7001}, {"status", "pending"}});
        write(model + "DateAll", parse(pageJson({R"({"id":7001})", R"({"id":8})"}).toStdString()));
        write(model + "DateMe", parse(pageJson({R"({"id":7001})"}).toStdString()));
        write(model + "F0P1", parse(pageJson({R"({"id":7001})"}).toStdString()));
        write(model + "NoteDateAll", parse(pageJson({R"({"id":7001})"}).toStdString()));
        startCursorNow();
        QVERIFY(server().store().remove(model, "7001"));

        QVERIFY(!sync({model + "DateAll", model + "DateMe", model + "F0P1", model + "NoteDateAll"}));
        QCOMPARE(idsOf(cachedRows(model + "DateAll")), QStringList{"8"});
        QCOMPARE(idsOf(cachedRows(model + "DateMe")), QStringList{});
        QCOMPARE(idsOf(cachedRows(model + "F0P1")), QStringList{});
        QCOMPARE(idsOf(cachedRows(model + "NoteDateAll")), QStringList{"7001"});
    }

    // One page answered 500 forever: the other model's change is applied, the page stays registered
    // with its cached rows kept and holds back no later run, and the cursor moves on. A time-out still
    // keeps the cursor.
    void aPageThatNeverAnswersHoldsBackNoOther()
    {
        const std::string bad = "LeadsF0P1";
        server().route("POST", "api/getDataForChangedModels", [bad](const devserver::Request& request) {
            const auto body = request.json();
            boost::json::array pages;
            for (const auto& module : body->at("models").as_array()) {
                if (module.at("dataKey").as_string() == bad)
                    return devserver::Response::json(500, boost::json::object{{"message", "Server Error"}});
                pages.emplace_back(boost::json::object{
                    {"dataKey", module.at("dataKey")},
                    {"data", boost::json::object{{"data", boost::json::array{boost::json::object{{"id", 1}, {"name", "fresh"}}}}}}});
            }
            return devserver::Response::json(200, pages);
        });
        write("TaskF0P1", parse(pageJson({R"({"id":1,"name":"old"})"}).toStdString()));
        write("LeadsF0P1", parse(pageJson({R"({"id":1})"}).toStdString()));
        write(listModules, modules({"LeadsF0P1", "TaskF0P1"}));
        const auto before = startCursorNow();
        server().store().edit("Task", "1", {{"name", "new"}});
        server().store().create("Leads", {{"name", "Acme"}});

        QVERIFY(!sync({"TaskF0P1"}));
        QCOMPARE(json::serialize(cachedRows("TaskF0P1")), std::string(R"([{"id":1,"name":"fresh"}])"));
        QCOMPARE(json::serialize(cachedRows("LeadsF0P1")), std::string(R"([{"id":1}])"));
        QCOMPARE(registryKeys(), (QStringList{"LeadsF0P1", "TaskF0P1"}));
        const auto cursor = read("last_sync_time").value_or(nullptr);
        QVERIFY(cursor != before);

        // A later change still arrives.
        server().store().edit("Task", "1", {{"name", "newer"}});
        write("TaskF0P1", parse(pageJson({R"({"id":1,"name":"old"})"}).toStdString()));
        QVERIFY(!sync({"TaskF0P1"}));
        QCOMPARE(json::serialize(cachedRows("TaskF0P1")), std::string(R"([{"id":1,"name":"fresh"}])"));
        QVERIFY(read("last_sync_time").value_or(nullptr) != cursor);

        // A whole request that is never answered keeps the cursor and the pages.
        SyncCache::refetchTimeout = 200ms;
        server().setOverride("api/getDataForChangedModels", {.never = true});
        write("LeadsF0P1", parse(pageJson({R"({"id":1})"}).toStdString()));
        const auto kept = read("last_sync_time").value_or(nullptr);
        server().store().create("Leads", {{"name", "Beta"}});
        QVERIFY(!sync({"LeadsF0P1", "TaskF0P1"}));
        QCOMPARE(read("last_sync_time").value_or(nullptr), kept);
        QVERIFY(read("LeadsF0P1"));
    }
};

QUENRIDGE_TEST_GUILESS_MAIN(TestMendsSync)
#include "tst_mends_sync.moc"
