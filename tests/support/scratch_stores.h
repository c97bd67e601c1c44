#pragma once
// Short forms of the test world for suites that predate it: scratch stores alone, and a world whose
// seeded administrator is signed in, opened and closed per test.

#include "shared/local/app_logger.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/local/known_folders.h"
#include "world.h"

#include "devserver.h"

#include <QTest>

#include <qcoro/qcorotask.h>

#include <memory>

namespace testsupport {

inline bool openStores()
{
    return World::openStores();
}

inline void closeStores()
{
    World::closeStores();
}

} // namespace testsupport

// Both stores open in a scratch folder for one test; no server, nobody signed in.
class ScratchStores : public testsupport::World {
public:
    ScratchStores()
        : World({.user = {}, .server = false})
    {
    }
    bool opened() const { return ready(); }
    QString path() const { return root(); }
};

namespace testsupport {

// A world per test whose seeded administrator is signed in.
struct SignedInSession {
    std::unique_ptr<World> world;
    devserver::Server* server = nullptr;
    QString token;

    // `link` replaces the server's address.
    void open(const QString& link = {}, Asking asking = Asking::AsAPerson)
    {
        world = std::make_unique<World>(World::Options{.asking = asking});
        QVERIFY(world->ready());
        server = &world->server();
        token = world->token();
        if (!link.isEmpty())
            setLink(link);
    }

    void close()
    {
        server = nullptr;
        world.reset();
    }

    // A file in the scratch folder.
    QString filePath(const QString& name) const { return world->filePath(name); }

    void setLink(const QString& link) { QVERIFY(world->setLink(link)); }

    // Today's log text.
    static QString logText() { return QCoro::waitFor(AppLogger::readLogs()).text; }
};

} // namespace testsupport
