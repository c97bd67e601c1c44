#pragma once
// A signed-in session for the home screens: both stores in a scratch folder, a devserver, the
// preferences and the user record that a sign-in of one of its seeded users leaves behind, short timer
// periods and an internet check that answers at once.

#include "core/json.h"
#include "modules/home/home_screen_base.h"
#include "modules/home/home_values.h"
#include "modules/home/signed_in/home_screen.h"
#include "modules/home/start/home_screen.h"
#include "shared/components/constants.h"
#include "scratch_stores.h"

#include <QTest>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

using namespace std::chrono_literals;

class HomeFixture {
public:
    HomeFixture()
    {
        server = testsupport::startDevServer();
        // Timers that do not fire during a test unless it shortens them.
        home::start::HomeScreen::timing = {1h, 1h, 15s, 10s, 30s};
        home::signed_in::HomeScreen::timing = {1h, 1h, std::nullopt, std::nullopt, 60s};
        setOnline(true);
        home::notificationCount.reset();
        home::unreadChatCount.reset();
        home::selectedNavIndex = 0;
        home::chatOpenFlag = false;
        constants::notifications.clear();
    }
    ~HomeFixture() { home::HomeScreenBase::setInternetResolver({}); }

    bool opened() const { return stores_.opened(); }

    // The internet check's lookup of the tenant's host answers online (an address) or offline (a
    // socket error).
    static void setOnline(bool online)
    {
        home::HomeScreenBase::setInternetResolver([online](QString) -> QCoro::Task<home::HostLookup> {
            co_await QCoro::sleepFor(1ms); // an answer on a later turn of the loop, like a real lookup
            home::HostLookup lookup;
            lookup.outcome = online ? home::HostLookup::Outcome::Addresses : home::HostLookup::Outcome::SocketError;
            if (online)
                lookup.addresses = {QHostAddress(QStringLiteral("93.184.216.34"))};
            co_return lookup;
        });
    }

    // What a sign-in of the seeded user stores; `changes` are merged into the user record first.
    void signIn(const QString& username, const boost::json::object& changes = {})
    {
        const auto* user = server->store().user(username);
        QVERIFY(user);
        boost::json::object data = user->at("data").as_object();
        for (const auto& [key, value] : changes)
            data[key] = value;
        // A host name, so that the internet check asks the resolver (an IP literal needs no lookup).
        save(QStringLiteral("link"), QStringLiteral("http://localhost:%1/").arg(server->port()));
        save(QStringLiteral("token"), json::textOf(data.at("token")));
        save(QStringLiteral("name"), json::textOf(data.at("name")));
        save(QStringLiteral("organizationName"), json::textOf(data.at("organizationName")));
        save(QStringLiteral("permissions"), QString::fromStdString(json::serialize(data.at("permissions"))));
        save(QStringLiteral("roles_name"), QString::fromStdString(json::serialize(data.at("roles_name"))));
        save(QStringLiteral("roles"), QString::fromStdString(json::serialize(data.at("roles"))));
        QCoro::waitFor(HiveService::writeData(QStringLiteral("authUser"), data));
        QCoro::waitFor(HiveService::writeData(QStringLiteral("last_sync_time"), "2000-01-01T00:00:00.000Z"));
    }

    static void save(const QString& key, const QString& value)
    {
        QVERIFY(QCoro::waitFor(CacheHelper::saveData(key, value)));
    }

    static std::optional<boost::json::value> stored(const QString& key)
    {
        return QCoro::waitFor(HiveService::readData(key));
    }

    std::unique_ptr<devserver::Server> server;

private:
    ScratchStores stores_; // open before the server starts, closed before it stops
};
