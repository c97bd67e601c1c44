#pragma once
// The replies the client has received in full (or ended: a time-out, a cancel), per path. A test that
// shows an answer is dropped waits until the client has had it and has done with it, not for a fixed
// time that a busy machine may overrun:
//
//     const testsupport::RepliesSeen replies(world.server());
//     ... the screen asks; a newer answer comes first, the older one late ...
//     QVERIFY(replies.allAnswered("api/fetchData", 2)); // every request since, the late one included
//     QCOMPARE(..., the newer answer still shown);

#include "core/http.h"
#include "devserver.h"
#include "test_main.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QStringList>

#include <algorithm>

namespace testsupport {

class RepliesSeen {
public:
    // Counts from now on: the replies the client receives and the requests `server` is sent. A test that
    // clears the server's record of requests (World::signIn does) makes a new one after that.
    explicit RepliesSeen(const devserver::Server& server)
        : server_(server)
        , firstRequest_(server.requests().size())
    {
        // The client's own handling of a reply runs in the same signal as this one, after it (and may post
        // more): a reply counts once the event loop has come back after it.
        connection_ = QObject::connect(&net::networkManager(), &QNetworkAccessManager::finished, &context_, [this](QNetworkReply* reply) {
            const QString path = reply->url().path();
            QMetaObject::invokeMethod(
                &context_, [this, path] { seen_ << path; }, Qt::QueuedConnection);
        });
    }
    ~RepliesSeen() { QObject::disconnect(connection_); }
    RepliesSeen(const RepliesSeen&) = delete;
    RepliesSeen& operator=(const RepliesSeen&) = delete;

    // How many replies to `path` ("api/fetchData") have ended on the client.
    int to(const QString& path) const
    {
        const QString tail = QLatin1Char('/') + path;
        return int(std::count_if(seen_.cbegin(), seen_.cend(), [&tail](const QString& seen) { return seen.endsWith(tail); }));
    }

    // How many requests to `path` the server has been sent.
    int asked(const QString& path) const
    {
        const auto& requests = server_.requests();
        const qsizetype from = std::min(firstRequest_, requests.size());
        return int(
            std::count_if(requests.cbegin() + from, requests.cend(), [&path](const devserver::Request& r) { return r.path == path; }));
    }

    // Waits until `count` replies to `path` have ended and the client has handled them, then lets what
    // that handling posted run.
    bool waitFor(const QString& path, int count = 1, int timeout = room) const
    {
        if (!QTest::qWaitFor([&] { return to(path) >= count; }, timeout))
            return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return true;
    }

    // Waits until the server has been sent at least `atLeast` requests to `path` and the client has had
    // (and handled) the reply to every one of them: the late answers the server sends after a delay
    // included. With `atLeast` 0, no request at all also holds.
    bool allAnswered(const QString& path, int atLeast = 1, int timeout = room) const
    {
        if (!QTest::qWaitFor([&] { return to(path) >= std::max(atLeast, asked(path)); }, timeout))
            return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return true;
    }

private:
    const devserver::Server& server_;
    qsizetype firstRequest_;
    QObject context_;
    QMetaObject::Connection connection_;
    QStringList seen_;
};

} // namespace testsupport
