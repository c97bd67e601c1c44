// What the home screens load and keep: the module registry they seed, the user's switches, the chart
// series, the start screen's internet check, and the background refresh of the module cache.
#include "test_main.h"
#include "home_fixture.h"

#include "modules/home/home_data.h"
#include "shared/local/app_logger.h"

#include <QSignalSpy>

namespace {

boost::json::value parsed(const QString& text)
{
    auto value = json::parse(text.toUtf8());
    return value ? *value : boost::json::value();
}

QStringList keysOf(const boost::json::array& registry)
{
    QStringList keys;
    for (const auto& entry : registry)
        keys << json::textOf(entry.as_object().at("dataKey"));
    return keys;
}

const QString allPermissions = "[32010, 1010, 3010, 21010, 22010, 2010, 6010, 35010, 5010, 10010, 4010, 28010, 8010]";
const QStringList allKeys{"FaxGroupF0P1",
                          "ChatgroupF0P1",
                          "CustomerF0P1",
                          "ServiceF0P1",
                          "LeadsF0P1",
                          "QuoteF0P1",
                          "EmployeeF0P1",
                          "TeamF0P1",
                          "EmployeeAvailabilityFormF0P1",
                          "ActualTimeSheetF0P1",
                          "VendorFormF0P1",
                          "ServicesContactsF0P1",
                          "TaskF0P1",
                          "TicketF0P1"};

} // namespace

class TestHomeData : public QObject {
    Q_OBJECT

    std::unique_ptr<HomeFixture> fixture;

private slots:
    void init()
    {
        fixture = std::make_unique<HomeFixture>();
        QVERIFY(fixture->opened());
    }
    void cleanup() { fixture.reset(); }

    // The registry a preparation leaves: what was stored, then the permitted modules' first pages.
    void registrySeeding_data()
    {
        QTest::addColumn<QString>("permissions");
        QTest::addColumn<QString>("stored");   // the stored "listModules"; empty: none
        QTest::addColumn<QString>("expected"); // the registry afterwards
        QString all = "[";
        for (const QString& key : allKeys)
            all += QString(R"({"dataKey":"%1","lastUpdated":null},)").arg(key);
        all.chop(1);
        all += "]";
        QTest::newRow("all fourteen, in table order") << allPermissions << "" << all;
        QTest::newRow("no permission, nothing stored") << "[]"
                                                       << ""
                                                       << "[]";
        QTest::newRow("no permission keeps what was stored") << "[]"
                                                             << R"([{"dataKey":"TicketF2P1","lastUpdated":"t"}])"
                                                             << R"([{"dataKey":"TicketF2P1","lastUpdated":"t"}])";
        QTest::newRow("a stored first page keeps its place and loses its time")
            << "[8010, 1010]"
            << R"([{"dataKey":"LeadsF0P2","lastUpdated":"x"},{"dataKey":"TicketF0P1","lastUpdated":"2026-12-01T00:00:00Z"},)"
               R"({"dataKey":"TaskNoteModelIdTask_id3P1","lastUpdated":"y","extra":1}])"
            << R"([{"dataKey":"LeadsF0P2","lastUpdated":"x"},{"dataKey":"TicketF0P1","lastUpdated":null},)"
               R"({"dataKey":"TaskNoteModelIdTask_id3P1","lastUpdated":"y","extra":1},{"dataKey":"CustomerF0P1","lastUpdated":null}])";
        QTest::newRow("entries without a dataKey and elements that are not maps leave")
            << "[]"
            << R"([{"lastUpdated":null}, 5, "TicketF0P1", {"dataKey":null}, {"dataKey":"VendorFormF0P2"}])"
            << R"([{"dataKey":"VendorFormF0P2"}])";
        QTest::newRow("a later duplicate takes the first one's place") << "[]"
                                                                       << R"([{"dataKey":"A","n":1},{"dataKey":"B"},{"dataKey":"A","n":2}])"
                                                                       << R"([{"dataKey":"A","n":2},{"dataKey":"B"}])";
        QTest::newRow("a stored value that is not a list counts as empty") << "[28010]"
                                                                           << R"({"dataKey":"TicketF0P1"})"
                                                                           << R"([{"dataKey":"TaskF0P1","lastUpdated":null}])";
        QTest::newRow("ids sent as texts permit nothing") << R"(["8010"])"
                                                          << ""
                                                          << "[]";
    }
    void registrySeeding()
    {
        QFETCH(QString, permissions);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        HomeFixture::save("permissions", permissions);
        const boost::json::value storedValue = parsed(stored);
        const auto registry = home::mergeRegistry(stored.isEmpty() ? nullptr : &storedValue, home::buildPermissionModules());
        QCOMPARE(QString::fromStdString(json::serialize(registry)), QString::fromStdString(json::serialize(parsed(expected))));
    }

    // Both screens write the registry they prepared back to the store.
    void preparationStoresTheRegistry()
    {
        fixture->signIn("admin");
        fixture->setOnline(false);
        QCoro::waitFor(
            HiveService::writeData("listModules", parsed(R"([{"dataKey":"TicketF0P1","lastUpdated":"t"},{"x":1}])"), session::Work::now()));
        home::start::HomeScreen start;
        QCoro::waitFor(start._prepareListModules());
        const QStringList expected = QStringList{"TicketF0P1"} + QStringList(allKeys.begin(), allKeys.end() - 1);
        QCOMPARE(keysOf(fixture->stored("listModules")->as_array()), expected);
        QCOMPARE(keysOf(start.modules), expected);

        QCoro::waitFor(HiveService::writeData("listModules", boost::json::array{}, session::Work::now()));
        home::signed_in::HomeScreen signedIn;
        QVERIFY(!QCoro::waitFor(signedIn.prepareListModules()));
        QCOMPARE(keysOf(fixture->stored("listModules")->as_array()), allKeys);
    }

    // Only the integer 1 switches chat and notifications on.
    void userSwitches_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("on");
        QTest::newRow("integer 1") << "1" << true;
        QTest::newRow("text 1") << R"("1")" << false;
        QTest::newRow("true") << "true" << false;
        QTest::newRow("real 1.0") << "1.0" << false;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("null") << "null" << false;
    }
    void userSwitches()
    {
        QFETCH(QString, value);
        QFETCH(bool, on);
        fixture->signIn("staff",
                        {{"active_chat", parsed(value)}, {"active_notification", parsed(value)}, {"chat_server", "wss://chat.example/"}});
        home::signed_in::HomeScreen screen;
        QCoro::waitFor(screen.loadingUserInfo());
        QCOMPARE(screen.chatActive, on);
        QCOMPARE(screen.notificationsActive, on);
        // The chat server keys are copied for the chat subsystem; a missing one is left alone.
        QCOMPARE(CacheHelper::getString("chat_server"), QString("wss://chat.example/"));
        QCOMPARE(CacheHelper::getString("chat_server_ws"), QString("chat/ws"));
    }

    // Without "active_notification" 1 the list is never requested, by the start nor by the timer.
    void notificationsOnlyWhenSwitchedOn()
    {
        home::signed_in::HomeScreen::timing.notificationRefresh = 30ms;
        fixture->signIn("staff", {{"active_notification", 0}});
        home::signed_in::HomeScreen screen;
        QTest::qWait(300);
        QVERIFY(fixture->server->requestsTo("api/notifications").isEmpty());

        fixture->signIn("staff", {{"active_notification", 1}}); // the change above stays on the server's record
        home::signed_in::HomeScreen on;
        QTRY_VERIFY(fixture->server->requestsTo("api/notifications").size() >= 2);
        QTRY_COMPARE(constants::notifications.size(),
                     std::size_t(1)); // the requests are counted as they arrive, before their replies are read
        QTRY_COMPARE(fixture->stored("notifications")->as_array().size(), std::size_t(1));
    }

    // Chart points are sorted by year as text; a total that is not an integer fails the whole chart.
    void chartSeries_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("years"); // empty: the series stay as they were
        QTest::newRow("years as text") << R"({"data":[{"year":"2024","total":3},{"year":"2023","total":1},{"year":"10","total":2}]})"
                                       << QStringList{"10", "2023", "2024"};
        QTest::newRow("years of any kind") << R"({"data":[{"year":2024,"total":3},{"year":"2023","total":1},{"year":2023.5,"total":0}]})"
                                           << QStringList{"2023", "2023.5", "2024"};
        QTest::newRow("a total that is not an integer")
            << R"({"data":[{"year":"2024","total":3},{"year":"2023","total":"1"}]})" << QStringList{};
        QTest::newRow("a real total") << R"({"data":[{"year":"2024","total":3.0}]})" << QStringList{};
        QTest::newRow("data not a list") << R"({"data":{"year":"2024"}})" << QStringList{};
    }
    void chartSeries()
    {
        QFETCH(QString, reply);
        QFETCH(QStringList, years);
        fixture->signIn("admin");
        fixture->setOnline(false); // the start screen loads nothing by itself
        home::start::HomeScreen screen;
        fixture->server->setOverride("api/getModelBarChart", {.body = reply.toUtf8()});
        QVERIFY(!QCoro::waitFor(screen._fetchTicketStats()));
        QStringList shown;
        for (const BarSeries& series : screen._seriesTicketList)
            for (const auto& bar : series.bars)
                shown << bar.domain;
        QCOMPARE(shown, years);
        if (!years.isEmpty()) {
            QCOMPARE(screen._seriesTicketList.size(), 1);
            QCOMPARE(screen._seriesTicketList.first().id, QString("Tickets"));
            QCOMPARE(screen._seriesTicketList.first().color, QColor(0, 188, 212));
        }
        // The other screen lets the failure end the operation instead.
        home::signed_in::HomeScreen other;
        QCOMPARE(QCoro::waitFor(other._fetchTasksStats()).has_value(), years.isEmpty());
    }

    // Counts the server leaves out are zero; customer ticket counts keep their map.
    void overviewAndCounts()
    {
        fixture->signIn("staff");
        fixture->server->setOverride("api/getTicketAndTasksOverview", {.body = R"({"eTag":"e","data":{"tickets":{"new":4,"overDue":2}}})"});
        fixture->server->setOverride("api/getOrgLogo", {.body = R"({"message":"no logo"})"});
        home::start::HomeScreen screen;
        QTRY_VERIFY(!screen.isLoading);
        QCOMPARE(QString::fromStdString(json::serialize(screen.ticketCounts)), QString(R"({"new":4,"overDue":2})"));
        QCOMPARE(QString::fromStdString(json::serialize(screen.taskCounts)), QString(R"({"new":0,"overDue":0})"));
        // No "data" in the logo reply: the empty text is stored and no logo is shown.
        QCOMPARE(CacheHelper::getString("organizationLogo"), QString(""));
        QVERIFY(!screen.orgLogo);
        QCOMPARE(home::notificationCount, std::optional<std::int64_t>(1));
        QCOMPARE(home::unreadChatCount, std::optional<std::int64_t>(1));
        QTRY_COMPARE(screen._seriesTasksList.size(), 1);
    }

    // The start screen offline: the progress indicator comes and goes, nothing is fetched, and the
    // timers run all the same.
    void startOffline()
    {
        fixture->signIn("admin");
        fixture->setOnline(false);
        home::start::HomeScreen screen;
        QVERIFY(screen.isLoading);
        QTRY_VERIFY(screen.isInitialized);
        QVERIFY(!screen.isLoading);
        QVERIFY(screen.moduleTimerActive());
        QVERIFY(screen.notificationTimerActive());
        for (const auto& request : fixture->server->requests())
            QVERIFY2(!request.path.startsWith("api/"), qPrintable("requested " + request.path));
    }

    // A lookup failure that is not a socket error ends the start sequence: no timers, no spinner.
    void startCheckFails()
    {
        fixture->signIn("admin");
        home::HomeScreenBase::setInternetResolver([](QString) -> QCoro::Task<home::HostLookup> {
            co_return home::HostLookup{home::HostLookup::Outcome::OtherError, {}, "resolver broke"};
        });
        home::start::HomeScreen screen;
        QTRY_VERIFY(!screen.isLoading);
        QTest::qWait(50);
        QVERIFY(!screen.isInitialized);
        QVERIFY(!screen.moduleTimerActive());
    }

    // A tick while the screen's refresh still runs does nothing; a tick after a failed one runs.
    void refreshTicks()
    {
        fixture->signIn("staff");
        fixture->setOnline(false);
        home::start::HomeScreen screen;
        QTRY_VERIFY(screen.isInitialized);
        auto& server = *fixture->server;
        server.setOverride("api/checkUpdatesSince", {.body = R"({"has_changes":false,"events":[],"last_sync_time":"t"})", .delay = 300ms});
        screen.refreshModules();
        QVERIFY(screen.isRefreshing);
        QTRY_COMPARE(server.requestsTo("api/checkUpdatesSince").size(), 1);
        screen.refreshModules(); // comes while the first one runs
        QTRY_VERIFY_WITH_TIMEOUT(!screen.isRefreshing, 5000);
        QCOMPARE(server.requestsTo("api/checkUpdatesSince").size(), 1);
        QCOMPARE(server.requestsTo("api/getDataForChangedModels").size(), 1);

        // A change log the synchroniser cannot read fails the tick; it is logged and the next runs.
        server.setOverride("api/checkUpdatesSince", {.body = R"({"has_changes":"yes"})"});
        QCoro::waitFor(screen.refreshModules());
        QVERIFY(!screen.isRefreshing);
        QVERIFY(screen.moduleTimerActive());
        server.clearOverride("api/checkUpdatesSince");
        QCoro::waitFor(screen.refreshModules());
        QCOMPARE(server.requestsTo("api/checkUpdatesSince").size(), 3);
        QTRY_VERIFY(QCoro::waitFor(AppLogger::readLogs()).text.contains("Module refresh error: "));
    }

    // After a sign-in the timers keep the permitted modules' first pages in the cache.
    void timersFillTheCache()
    {
        fixture->signIn("staff");
        home::signed_in::HomeScreen::timing.moduleRefresh = 100ms;
        home::signed_in::HomeScreen screen;
        const auto rows = [&](const QString& key) -> qsizetype {
            const auto entry = fixture->stored(key);
            const auto* page = entry && entry->is_object() ? entry->as_object().if_contains("data") : nullptr;
            const auto* list = page && page->is_object() ? page->as_object().if_contains("data") : nullptr;
            return list && list->is_array() ? qsizetype(list->as_array().size()) : -1;
        };
        QTRY_COMPARE_WITH_TIMEOUT(rows("TicketF0P1"), 10, 10000); // the first page of the seeded tickets
        QCOMPARE(rows("TaskF0P1"), 8);                            // the seeded tasks and projects
        QCOMPARE(rows("CustomerF0P1"), 10);                       // the first page of the seeded customers
        QCOMPARE(rows("LeadsF0P1"), -1);                          // not permitted
        QCOMPARE(keysOf(screen.modules).size(), 8);

        // A change on the server reaches the cached page at a later tick.
        fixture->server->store().edit("Ticket", "60", {{"title", "Printer back online"}}); // on the first page
        const auto titleOfTicket60 = [&] {
            const auto entry = fixture->stored("TicketF0P1");
            for (const auto& row : entry->at("data").at("data").as_array())
                if (json::textOf(row.at("id")) == "60")
                    return json::textOf(row.at("title"));
            return QString();
        };
        QCOMPARE(titleOfTicket60(), QString("Printer offline on floor 2"));
        QTRY_COMPARE_WITH_TIMEOUT(titleOfTicket60(), QString("Printer back online"), 10000);
    }
};

QUENRIDGE_TEST_MAIN(TestHomeData)
#include "tst_home_data.moc"
