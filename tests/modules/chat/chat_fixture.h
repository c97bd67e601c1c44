#pragma once
// Scratch stores with the administrator's chat credentials, a devserver with its chat peer, and the
// console trace captured for the checks.

#include "endpoints/chat_peer.h"
#include "modules/chatV2/websocket_manager.h"
#include "scratch_stores.h"

#include <QStringList>
#include <QTest>

#include <memory>

namespace chattest {

// Every console line while a capture is alive.
class ConsoleCapture {
public:
    ConsoleCapture()
    {
        lines().clear();
        previous() = qInstallMessageHandler(&handler);
    }
    ~ConsoleCapture() { qInstallMessageHandler(previous()); }

    static QStringList& lines()
    {
        static QStringList all;
        return all;
    }
    static QStringList matching(const QString& part) { return lines().filter(part); }
    static QString text() { return lines().join(QLatin1Char('\n')); }

private:
    static QtMessageHandler& previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message) { lines().append(message); }
};

inline const QString adminChatToken = QStringLiteral("chat-admin-4e1b");

struct ChatFixture {
    ScratchStores stores;
    std::unique_ptr<devserver::Server> server = testsupport::startDevServer();
    devserver::ChatPeer* peer = server ? devserver::ChatPeer::of(*server) : nullptr;

    ChatFixture(bool withCredentials = true)
    {
        if (peer)
            qputenv("QUENRIDGE_CHAT_ACCESS_TOKEN", peer->accessToken().toUtf8());
        if (withCredentials)
            QCoro::waitFor(HiveService::writeData(
                QStringLiteral("authUser"),
                boost::json::object{{"id", 1},
                                    {"username", "admin"},
                                    {"chat_client", boost::json::object{{"username", "admin"}, {"token", adminChatToken.toStdString()}}}},
                session::Work::now()));
    }
    ~ChatFixture() { qunsetenv("QUENRIDGE_CHAT_ACCESS_TOKEN"); }

    bool ready() const { return stores.opened() && server && peer; }
};

// Reconnect and registration waits one thousandth of the real ones; heartbeat and refresh as given.
inline WebSocketManager::Timings scaled(std::chrono::milliseconds heartbeat = std::chrono::hours(1),
                                        std::chrono::milliseconds sessionRefresh = std::chrono::hours(1))
{
    return {heartbeat, sessionRefresh, std::chrono::milliseconds(1)};
}

} // namespace chattest
