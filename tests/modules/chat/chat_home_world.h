#pragma once
// The chat home's test world: the chat world with the chat server's preferences and the access token
// set as the home screen leaves them after a sign-in, and a chat connection that has not connected.

#include "chat_world.h"
#include "modules/chatV2/chat_list_screen.h"
#include "modules/chat/chat_create_screen.h"
#include "modules/chat/chat_list_users.h"
#include "shared/local/cache_helper.h"

#include <QListView>
#include <QStandardItemModel>

namespace chattest {

inline ChatListScreen::Timings fastHome()
{
    using namespace std::chrono_literals;
    return {3000ms, 5ms, 20ms, 10ms, 5ms, 10ms};
}

inline ChatCreateScreen::Timings fastCreate(std::chrono::milliseconds creation = std::chrono::seconds(5))
{
    using namespace std::chrono_literals;
    return {10ms, 5ms, creation};
}

class ChatHomeWorld : public ChatWorld {
public:
    explicit ChatHomeWorld(const QString& user = QStringLiteral("admin"), const QString& locale = QStringLiteral("en"),
                           QSize size = QSize(1000, 760))
        : ChatWorld(user, locale, size)
    {
        qputenv("QUENRIDGE_CHAT_ACCESS_TOKEN", peer().accessToken().toUtf8());
        QCoro::waitFor(CacheHelper::saveData(QStringLiteral("chat_server"), peer().address(), session::Work::now()));
        QCoro::waitFor(CacheHelper::saveData(QStringLiteral("chat_server_ws"), QStringLiteral("chat/ws"), session::Work::now()));
        QCoro::waitFor(CacheHelper::removeData(QStringLiteral("chat_session_token"), session::Work::now()));
        manager = std::make_unique<WebSocketManager>(scaled());
    }
    ~ChatHomeWorld() { qunsetenv("QUENRIDGE_CHAT_ACCESS_TOKEN"); }

    ChatListScreen* openHome(ChatListScreen::Timings timings = fastHome()) { return open(new ChatListScreen(timings, manager.get())); }

    // The titles of a list's rows, top first.
    static QStringList titles(const QStandardItemModel* model)
    {
        QStringList out;
        for (int row = 0; row < model->rowCount(); ++row)
            out << model->index(row, 0).data().toString();
        return out;
    }

    // Clicks the row whose title is `title`.
    static bool tapRow(QListView* list, const QString& title)
    {
        const auto* model = list->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data().toString() == title) {
                list->scrollTo(model->index(row, 0));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(model->index(row, 0)).center());
                return true;
            }
        return false;
    }
};

} // namespace chattest
