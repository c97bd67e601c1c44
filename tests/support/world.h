#pragma once
// One test's world: the known folders in a scratch folder, both stores open there, a devserver on
// 127.0.0.1 with a free port that the preference "link" points at, and a seeded user signed in the way
// the sign-in screen signs in: the real sign-in request against the devserver, its reply stored under
// the same keys. Needs no widgets.
//
//     testsupport::World world;                              // "admin" signed in
//     testsupport::World world({.user = "customer"});        // another seeded user
//     testsupport::World world({.user = {}, .server = false}); // scratch stores only
//     QVERIFY(world.ready());
//     world.server().setOverride("api/tickets", {.status = 500});

#include "test_support.h"

#include <boost/json/object.hpp>

#include <QString>
#include <QStringList>

#include <memory>

class QTemporaryDir;

namespace testsupport {

class World {
public:
    struct Options {
        QString user = QStringLiteral("admin"); // "admin", "staff", "customer"; empty: nobody signs in
        bool server = true;                     // a devserver, and "link" pointing at it
        bool stores = true;                     // both stores opened in the scratch folder
        Asking asking = Asking::AsAPerson;      // AsAWalk: one server for a whole walk; Hammers: a benchmark or load test
    };

    World();
    explicit World(Options options);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Every step that was asked for succeeded.
    bool ready() const { return ready_; }

    devserver::Server& server() const { return *server_; }
    bool hasServer() const { return server_ != nullptr; }

    // Signs the seeded user in through the devserver's sign-in request (starting the devserver when the
    // world has none yet) and stores the reply as the sign-in screen does. `changes` are merged into the
    // user's record on the server first; the server's request record is cleared afterwards.
    bool signIn(const QString& username, const boost::json::object& changes = {});

    // The signed-in user's record ("data" of the sign-in reply) and token; empty when nobody is in.
    const boost::json::object& user() const { return user_; }
    QString token() const { return token_; }

    // Replaces the preference "link" (the server's address by default).
    bool setLink(const QString& link);

    // The scratch folders.
    QString root() const;
    QString appData() const;
    QString documents() const;
    QString logs() const;
    QString filePath(const QString& name) const;

    // Every line written to any log file so far.
    QString logText() const;
    // The files under the scratch root whose bytes contain `needle` (after pending writes settled).
    QStringList filesContaining(const QByteArray& needle) const;

    // Both stores opened in the known folders / closed with the logger reset, as in a process that
    // has not started yet (the files stay).
    static bool openStores();
    static void closeStores();

    // Lets every store write and log line that was started run to its end.
    static void settle();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<devserver::Server> server_;
    Asking asking_ = Asking::AsAPerson;
    boost::json::object user_;
    QString token_;
    bool ready_ = true;
};

} // namespace testsupport
