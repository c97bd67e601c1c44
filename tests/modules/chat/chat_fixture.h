#pragma once
// Scratch stores with the administrator's chat credentials, a devserver with its chat peer, and the
// console trace captured for the checks.

#include "core/json.h"
#include "endpoints/chat_peer.h"
#include "modules/chatV2/chat_message.h"
#include "modules/chatV2/websocket_manager.h"
#include "scratch_stores.h"
#include "test_main.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTest>
#include <QWebSocket>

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

// The frames the client has received (and, the line written first, handled) whose text holds `part`;
// needs a ConsoleCapture. The peer's frames come in order: a test that shows a frame changes nothing
// pushes it, then waits until the client has heard it (or a frame pushed after it), not for a fixed
// time.
inline qsizetype framesHeard(const QString& part)
{
    qsizetype count = 0;
    for (const QString& line : ConsoleCapture::matching(QStringLiteral("[WebSocket] Received: ")))
        count += line.contains(part) ? 1 : 0;
    return count;
}

// Waits until the client has heard more frames holding `part` than `before`, and lets what they
// started run.
inline bool heardSince(const QString& part, qsizetype before)
{
    if (!QTest::qWaitFor([&] { return framesHeard(part) > before; }, testsupport::room))
        return false;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return true;
}

// How many requests of `event` ("BroadcastMessage") the client has kept back behind one of their kind
// still out, in place of sending them (needs a ConsoleCapture): the moment a request that must wait
// would otherwise have gone.
inline qsizetype requestsKeptBack(const QString& event)
{
    return ConsoleCapture::matching(QStringLiteral("[WebSocket] %1 waits for the answer of the one before").arg(event)).size();
}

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

// Another chat client on a socket of its own: another user, or the same user's other device.
class OtherClient {
public:
    explicit OtherClient(devserver::ChatPeer& peer)
    {
        QObject::connect(&socket_, &QWebSocket::textMessageReceived, [this](const QString& text) {
            const auto frame = json::parse(text.toUtf8());
            if (frame && frame->is_object() && json::string(frame->get_object(), "event") == QStringLiteral("register_success"))
                session_ = json::string(frame->get_object(), "data").value_or(QString());
        });
        socket_.open(QUrl(peer.socketUrl()));
    }
    bool signIn(const QString& username, const QString& chatToken)
    {
        if (!QTest::qWaitFor([&] { return socket_.state() == QAbstractSocket::ConnectedState; }, 5000))
            return false;
        socket_.sendTextMessage(QString::fromStdString(json::serialize(WebSocketManager::registerFrame(username, chatToken))));
        return QTest::qWaitFor([&] { return !session_.isEmpty(); }, 5000);
    }
    void post(int room, const ChatMessageBody& body)
    {
        const boost::json::object frame{{"event", "BroadcastMessage"},
                                        {"data",
                                         boost::json::object{{"session_token", session_.toStdString()},
                                                             {"room", room},
                                                             {"message", body.encode().toStdString()},
                                                             {"msginfo", ChatMessageBody::emptyInfo().toStdString()}}}};
        socket_.sendTextMessage(QString::fromStdString(json::serialize(frame)));
    }
    void post(int room, const QString& text) { post(room, ChatMessageBody::make(std::nullopt, {}, {}, text)); }

private:
    QWebSocket socket_;
    QString session_;
};

// Reconnect and registration waits one thousandth of the real ones; heartbeat and refresh as given.
inline WebSocketManager::Timings scaled(std::chrono::milliseconds heartbeat = std::chrono::hours(1),
                                        std::chrono::milliseconds sessionRefresh = std::chrono::hours(1))
{
    return {heartbeat, sessionRefresh, std::chrono::milliseconds(1)};
}

} // namespace chattest
