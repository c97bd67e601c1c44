// The start screen's internet check asks about the tenant's own host, never a public one: a tenant on
// a closed network is online when its host resolves.
#include "test_main.h"
#include "../home/home_fixture.h"

#include <QHostInfo>

namespace {

// A resolver that knows only "localhost", as on a network where no public name resolves; it records
// every host it is asked for.
QStringList asked;

QCoro::Task<home::HostLookup> closedNetwork(QString host)
{
    asked << host;
    co_await QCoro::sleepFor(1ms);
    if (host == QLatin1String("localhost"))
        co_return home::HostLookup{home::HostLookup::Outcome::Addresses, {QHostAddress(QHostAddress::LocalHost)}, {}};
    co_return home::HostLookup{home::HostLookup::Outcome::SocketError, {}, QStringLiteral("Host not found")};
}

} // namespace

class TestTenantCheck : public QObject {
    Q_OBJECT
    std::unique_ptr<HomeFixture> fixture;

private slots:
    void init()
    {
        fixture = std::make_unique<HomeFixture>();
        QVERIFY(fixture->opened());
        asked.clear();
    }
    void cleanup() { fixture.reset(); }

    void checksTheTenantsHost_data()
    {
        QTest::addColumn<QString>("host");    // of the stored "link"
        QTest::addColumn<bool>("realLookup"); // the system's lookup, else the closed network's
        QTest::addColumn<bool>("online");
        QTest::addColumn<QStringList>("askedFor"); // what the closed network's resolver was asked
        QTest::newRow("IP literal, no lookup") << "127.0.0.1" << false << true << QStringList{};
        QTest::newRow("IPv6 literal, no lookup") << "[::1]" << false << true << QStringList{};
        QTest::newRow("localhost") << "localhost" << false << true << QStringList{"localhost"};
        QTest::newRow("a host that does not resolve") << "tenant.invalid" << false << false << QStringList{"tenant.invalid"};
        QTest::newRow("IP literal, system lookup") << "127.0.0.1" << true << true << QStringList{};
        QTest::newRow("localhost, system lookup") << "localhost" << true << true << QStringList{};
    }
    void checksTheTenantsHost()
    {
        QFETCH(QString, host);
        QFETCH(bool, realLookup);
        QFETCH(bool, online);
        QFETCH(QStringList, askedFor);
        fixture->signIn("admin");
        fixture->setOnline(false); // the screen's own start sequence fetches nothing
        home::start::HomeScreen screen;
        QTRY_VERIFY(screen.isInitialized);
        HomeFixture::save("link", QStringLiteral("http://%1:%2/").arg(host).arg(fixture->server->port()));
        screen.baseUrl = CacheHelper::getString("link").value_or(QString()) + "api/";
        asked.clear();
        home::HomeScreenBase::setInternetResolver(realLookup ? home::InternetResolver() : home::InternetResolver(closedNetwork));
        const auto check = QCoro::waitFor(screen._checkInternetConnection());
        QCOMPARE(check.online, online);
        QVERIFY(!check.error);
        QCOMPARE(asked, askedFor);
    }

    // After a restart with a stored session against the tenant on this machine, the start screen
    // loads the overview, the counts and the notifications, and its 30 s timer checks the change log.
    void startScreenLoadsFromALoopbackTenant()
    {
        fixture->signIn("admin");
        HomeFixture::save("link", fixture->server->baseUrl()); // http://127.0.0.1:<port>/
        home::HomeScreenBase::setInternetResolver(closedNetwork);
        home::start::HomeScreen::timing.moduleRefresh = 200ms;
        home::start::HomeScreen screen;
        QTRY_VERIFY_WITH_TIMEOUT(screen.isInitialized, 10000);
        const auto& server = *fixture->server;
        QTRY_VERIFY_WITH_TIMEOUT(!server.requestsTo("api/notifications").isEmpty(), 10000);
        QCOMPARE(server.requestsTo("api/getTicketAndTasksOverview").size(), 1);
        QCOMPARE(server.requestsTo("api/getNotificationCount").size(), 1);
        QCOMPARE(server.requestsTo("api/getUnreadMessagesCount").size(), 1);
        QVERIFY(screen.moduleTimerActive());
        // The start sequence checks the change log once; the timer goes on checking it.
        QTRY_VERIFY_WITH_TIMEOUT(server.requestsTo("api/checkUpdatesSince").size() >= 3, 10000);
        QVERIFY(asked.isEmpty());
    }
};

QUENRIDGE_TEST_MAIN(TestTenantCheck)
#include "tst_tenant_check.moc"
