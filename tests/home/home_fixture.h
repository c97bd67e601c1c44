#pragma once
// The home screens' test world: scratch stores, a devserver where a test signs one of the seeded users
// in, timer periods that do not fire by themselves and an internet check that answers at once.

#include "core/json.h"
#include "modules/home/home_screen_base.h"
#include "modules/home/home_values.h"
#include "modules/home/signed_in/home_screen.h"
#include "modules/home/start/home_screen.h"
#include "shared/components/constants.h"
#include "devserver.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "world.h"

#include <QTest>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

using namespace std::chrono_literals;

class HomeFixture {
public:
    HomeFixture()
    {
        server = &world_.server();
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

    bool opened() const { return world_.ready(); }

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

    // Signs the seeded user in through the test world; `changes` are merged into the user record first.
    // The last synchronisation lies far back so that a refresh asks for every change.
    void signIn(const QString& username, const boost::json::object& changes = {})
    {
        QVERIFY(world_.signIn(username, changes));
        // A host name, so that the internet check asks the resolver (an IP literal needs no lookup).
        world_.setLink(QStringLiteral("http://localhost:%1/").arg(world_.server().port()));
        QCoro::waitFor(HiveService::writeData(QStringLiteral("last_sync_time"), "2000-01-01T00:00:00.000Z", session::Work::now()));
    }

    static void save(const QString& key, const QString& value)
    {
        QVERIFY(QCoro::waitFor(CacheHelper::saveData(key, value, session::Work::now())));
    }

    static std::optional<boost::json::value> stored(const QString& key) { return QCoro::waitFor(HiveService::readData(key)); }

    testsupport::World& world() { return world_; }

private:
    testsupport::World world_{{.user = {}}}; // first: stores and server outlive everything below

public:
    devserver::Server* server = nullptr;
};
