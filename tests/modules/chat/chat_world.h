#pragma once
// A signed-in test world for the chat screens: an interface root on a home placeholder, the texts of
// every message bar, the console captured, and a chat connection registered with the devserver's chat
// peer as the signed-in user.

#include "chat_fixture.h"
#include "core/channels.h"
#include "core/json.h"
#include "modules/chatV2/chat_images.h"
#include "modules/chatV2/websocket_manager.h"
#include "screenshot.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "world.h"

#include <QLabel>
#include <QTest>

namespace chattest {

class ChatWorld {
public:
    explicit ChatWorld(const QString& user = QStringLiteral("admin"), const QString& locale = QStringLiteral("en"),
                       QSize size = QSize(1000, 760))
        : world({.user = user})
    {
        ChatImages::instance().clear();
        root = testsupport::makeRoot(size, locale);
        auto* home = new QLabel(QStringLiteral("home"));
        home->setObjectName(QStringLiteral("homePlaceholder"));
        root->setHome(home, QStringLiteral("home"));
        QObject::connect(root->messageBar(), &ui::MessageBar::barShown, root.get(), [this](const QString& text) { bars << text; });
    }
    ~ChatWorld()
    {
        root.reset();
        manager.reset();
        ChatImages::instance().clear();
        testsupport::World::settle();
    }

    devserver::Server& server() const { return world.server(); }
    devserver::ChatPeer& peer() const { return *devserver::ChatPeer::of(world.server()); }
    ui::Navigator* navigator() const { return root->navigator(); }
    QString storage() const { return world.server().baseUrl() + QStringLiteral("storage/"); }

    // A chat connection registered as the user with the chat token.
    bool connect(const QString& user, const QString& chatToken)
    {
        manager = std::make_unique<WebSocketManager>(scaled());
        manager->connect(chatSocketUrl(peer().address(), QStringLiteral("chat/ws"), peer().accessToken()));
        if (!QTest::qWaitFor([&] { return peer().openConnections() == 1; }, 5000))
            return false;
        manager->addListener(QStringLiteral("chat_list"), [](const boost::json::object&) {});
        manager->send(WebSocketManager::registerFrame(user, chatToken));
        return QTest::qWaitFor([&] { return manager->sessionToken().has_value(); }, 5000);
    }

    // The world started, and a chat connection registered as the administrator.
    bool readyAsAdmin() { return world.ready() && connect(QStringLiteral("admin"), adminChatToken); }

    template <class Screen>
    Screen* open(Screen* screen)
    {
        navigator()->push(screen);
        testsupport::settle();
        return screen;
    }

    // The "data" of the frames the peer received with that event, oldest first.
    QList<boost::json::object> sent(const QString& event) const
    {
        QList<boost::json::object> out;
        for (const QString& raw : peer().received(event)) {
            const auto frame = json::parse(raw.toUtf8());
            if (frame && frame->is_object())
                if (const auto* data = frame->get_object().if_contains("data"); data && data->is_object())
                    out << data->get_object();
        }
        return out;
    }

    ConsoleCapture console;
    testsupport::World world;
    std::unique_ptr<ui::Root> root;
    std::unique_ptr<WebSocketManager> manager;
    QStringList bars;
};

inline QStringList textsOf(const boost::json::value& list)
{
    QStringList out;
    if (list.is_array())
        for (const auto& v : list.get_array())
            out << json::textOf(v);
    return out;
}

} // namespace chattest
