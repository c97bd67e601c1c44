// New direct message and new group against the devserver's chat peer: the contacts shown, the room
// requests and what opens them, their refusals and time-outs, and pictures in English and Arabic.
#include "test_main.h"
#include "chat_home_world.h"

#include "core/session_work.h"
#include "modules/chatV2/chat_rows.h"
#include "modules/chatV2/chat_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

using namespace chattest;
using namespace std::chrono_literals;

class TestChatCreate : public QObject {
    Q_OBJECT

    std::unique_ptr<ChatHomeWorld> chat;

    void start(const QString& locale = QStringLiteral("en"))
    {
        chat.reset();
        chat = std::make_unique<ChatHomeWorld>(QStringLiteral("admin"), locale);
        QVERIFY(chat->world.ready());
    }

    ChatCreateScreen* openCreate(std::chrono::milliseconds creation = 5s)
    {
        auto* screen = chat->open(new ChatCreateScreen(fastCreate(creation), chat->manager.get()));
        return screen;
    }

    // The create screen registered, with its contacts listed.
    ChatCreateScreen* readyCreate(std::chrono::milliseconds creation = 5s)
    {
        auto* screen = openCreate(creation);
        [&] {
            QTRY_VERIFY(screen->sessionToken().has_value());
            QTRY_VERIFY(!screen->isLoading());
        }();
        return screen;
    }

    ChatListUsers* openGroup(ChatCreateScreen* create)
    {
        QTest::mouseClick(create->newChannelCard(), Qt::LeftButton);
        auto* group = qobject_cast<ChatListUsers*>(chat->navigator()->topScreen());
        if (group)
            [&] { QTRY_VERIFY(!group->isLoading() && group->isConnected()); }();
        return group;
    }

    QList<boost::json::object> roomRequests() const { return chat->sent("UpdateOrMakeRoom"); }

    // The group form filled in ("staff" and "customer" ticked) and its check mark tapped.
    static void askForGroup(ChatListUsers* group, const QString& name)
    {
        group->channelField()->setText(name);
        QVERIFY(ChatHomeWorld::tapRow(group->userList(), "staff"));
        QVERIFY(ChatHomeWorld::tapRow(group->userList(), "customer"));
        QTest::mouseClick(group->createButton(), Qt::LeftButton);
    }

private slots:
    void cleanup() { chat.reset(); }

    // The own record is dropped by id; a tap asks for a room named after both users and the time, own
    // name first, and the reply replaces this screen with the room.
    void directRoom()
    {
        start();
        auto* create = readyCreate();
        QCOMPARE(ChatHomeWorld::titles(create->userModel()), QStringList({"staff", "customer"}));
        QTRY_COMPARE(create->statusLine()->text(), QString("Connected • 2 users"));
        QVERIFY(ChatHomeWorld::tapRow(create->userList(), "staff"));
        QTRY_COMPARE(chat->navigator()->topScreen()->objectName(), QString("ChatScreen"));
        QCOMPARE(roomRequests().size(), 1);
        const auto request = roomRequests().first();
        QVERIFY(QRegularExpression("^admin, staff\\d{13}$").match(json::textOf(request.at("name"))).hasMatch());
        QCOMPARE(textsOf(request.at("users")), QStringList({"admin", "staff"}));
        QCOMPARE(json::textOf(request.at("description")), QString("Direct message"));
        QStringList keys;
        for (const auto& field : request)
            keys << QString::fromUtf8(field.key().data(), qsizetype(field.key().size()));
        QCOMPARE(keys, QStringList({"session_token", "name", "users", "description"}));
        auto* room = static_cast<ChatScreen*>(chat->navigator()->topScreen());
        QCOMPARE(room->roomTitle, json::textOf(request.at("name")));
        QCOMPARE(room->roomDescription, QString("Direct message"));
        QCOMPARE(chat->navigator()->depth(), 2); // in the place of the create screen
        QVERIFY(!chat->console.text().contains(room->openerSessionToken));
    }

    // The search filters after a pause, ignoring case, and the status line counts the shown contacts;
    // closing the search brings every contact back.
    void search()
    {
        start();
        auto* create = readyCreate();
        QTest::mouseClick(create->searchButton(), Qt::LeftButton);
        QVERIFY(create->isSearching());
        QVERIFY(create->searchField()->isVisible());
        QTest::keyClicks(create->searchField(), "TOM");
        QTRY_COMPARE(ChatHomeWorld::titles(create->userModel()), QStringList({"customer"}));
        QCOMPARE(create->statusLine()->text(), QString("Connected • 1 users"));
        create->searchField()->setText("zzz");
        QTRY_VERIFY(testsupport::findByText(create, "No users found"));
        QTest::mouseClick(create->searchButton(), Qt::LeftButton);
        QVERIFY(!create->isSearching());
        QTRY_COMPARE(ChatHomeWorld::titles(create->userModel()), QStringList({"staff", "customer"}));
        QCOMPARE(create->statusLine()->text(), QString("Connected • 2 users"));
    }

    // Taps while a request is out change nothing; the request ends with the time-out notice.
    void busyAndTimeout()
    {
        start();
        chat->peer().setSilentOn("UpdateOrMakeRoom");
        auto* create = readyCreate(300ms);
        QVERIFY(ChatHomeWorld::tapRow(create->userList(), "staff"));
        QTRY_VERIFY(create->isCreating());
        QCOMPARE(create->userModel()->index(1, 0).data(chat::TrailingKindRole).toInt(), int(chat::ChatRowTrailing::Spinner));
        QVERIFY(ChatHomeWorld::tapRow(create->userList(), "customer"));
        QTRY_COMPARE(chat->bars, QStringList({"Room creation timeout. Please try again."}));
        QCOMPARE(roomRequests().size(), 1);
        QVERIFY(!create->isCreating());
        QCOMPARE(chat->navigator()->topScreen(), create);
    }

    // A refused burst of contact requests says so on both screens, and their lists stay empty.
    void busyContacts()
    {
        start();
        chat->server().setOverride("api/getClients", {.status = 429, .body = R"({"message":"Too Many Attempts."})"});
        auto* create = openCreate();
        QTRY_VERIFY(!create->isLoading());
        const QString notice = QStringLiteral("Too many attempts. Please wait one minute before trying again.");
        QTRY_COMPARE(chat->bars, QStringList({notice}));
        QVERIFY(testsupport::findByText(create, "No users available"));
        QTRY_VERIFY(create->sessionToken().has_value());
        auto* group = openGroup(create);
        QVERIFY(group);
        // Bars take turns: the second shows once the first one's five seconds are over.
        QTRY_COMPARE_WITH_TIMEOUT(chat->bars, QStringList({notice, notice}), 10000);
        QCOMPARE(group->userModel()->rowCount(), 0);
    }

    // A room answer opens its room as the server gives it, whether or not it repeats the name asked for:
    // without a name the room is titled "Chat". One request reached the server, and the spinner has
    // stopped.
    void roomAnswerWithoutTheNameAsked_data()
    {
        QTest::addColumn<bool>("group");
        QTest::addColumn<QString>("name"); // the name the answer carries; empty: none
        for (const bool group : {false, true}) {
            QTest::addRow("%s, no name", group ? "group" : "direct") << group << QString();
            QTest::addRow("%s, another name", group ? "group" : "direct") << group << QStringLiteral("Daniel Brooks");
        }
    }
    void roomAnswerWithoutTheNameAsked()
    {
        QFETCH(bool, group);
        QFETCH(QString, name);
        start();
        if (name.isEmpty())
            chat->peer().setRoomAnswerNameless();
        else
            chat->peer().setRoomAnswerName(name);
        auto* create = readyCreate();
        if (group) {
            auto* groupScreen = openGroup(create);
            QVERIFY(groupScreen);
            askForGroup(groupScreen, "Ops");
        } else {
            QVERIFY(ChatHomeWorld::tapRow(create->userList(), "staff"));
        }
        QTRY_COMPARE(chat->navigator()->topScreen()->objectName(), QString("ChatScreen"));
        auto* room = static_cast<ChatScreen*>(chat->navigator()->topScreen());
        QCOMPARE(room->roomTitle, name.isEmpty() ? QStringLiteral("Chat") : name);
        QCOMPARE(chat->navigator()->depth(), group ? 3 : 2); // in the place of the screen that asked
        QCOMPARE(roomRequests().size(), 1);
        if (group) // the direct screen stays beneath, no longer waiting
            QVERIFY(!create->isCreating());
        QCOMPARE(chat->bars, QStringList());
    }

    // Before "register_success" there is no session token: the tap fails and says so.
    void beforeRegistration()
    {
        start();
        chat->peer().setSilentOn("Register");
        auto* create = openCreate();
        QTRY_VERIFY(create->isConnected());
        QTRY_VERIFY(!create->isLoading());
        QVERIFY(ChatHomeWorld::tapRow(create->userList(), "staff"));
        QTRY_COMPARE(chat->bars, QStringList({"Error: Exception: Failed to establish connection"}));
        QCOMPARE(create->errorText().value_or(QString()), QString("Failed to create chat: Exception: Failed to establish connection"));
        QVERIFY(testsupport::findByText(create, "Failed to create chat: Exception: Failed to establish connection"));
        QVERIFY(roomRequests().isEmpty());

        // Once registered, a tap succeeds.
        chat->peer().setSilentOn("Register", false);
        QTest::mouseClick(create->findChild<QPushButton*>("usersRetry"), Qt::LeftButton);
        QTRY_VERIFY(!create->isLoading());
        QVERIFY(ChatHomeWorld::tapRow(create->userList(), "staff"));
        QTRY_COMPARE(chat->navigator()->topScreen()->objectName(), QString("ChatScreen"));
    }

    // The group: counts, refusals, order of the members, the hidden member sent, and the room opened in
    // the group screen's place; back from it, a tap on a contact opens a room again.
    void groupRoom()
    {
        start();
        auto* create = readyCreate();
        auto* group = openGroup(create);
        QVERIFY(group);
        QCOMPARE(group->membersLine()->text(), QString("1 members selected"));
        QCOMPARE(ChatHomeWorld::titles(group->userModel()), QStringList({"staff", "customer"}));

        // An empty name stops at the field.
        QTest::mouseClick(group->createButton(), Qt::LeftButton);
        QVERIFY(group->channelFieldError()->isVisible());
        QVERIFY(chat->bars.isEmpty());

        // One member is not enough; a name of spaces is refused.
        QTest::keyClicks(group->channelField(), "   ");
        QVERIFY(ChatHomeWorld::tapRow(group->userList(), "customer"));
        QCOMPARE(group->membersLine()->text(), QString("2 members selected"));
        QTest::mouseClick(group->createButton(), Qt::LeftButton);
        QVERIFY(ChatHomeWorld::tapRow(group->userList(), "staff"));
        QTest::mouseClick(group->createButton(), Qt::LeftButton);
        QTRY_COMPARE(chat->bars, QStringList({"Please select at least two users", "Please enter a channel name"}));

        // Untick and tick again: the member moves to the end. The search hides a ticked member.
        QVERIFY(ChatHomeWorld::tapRow(group->userList(), "customer"));
        QVERIFY(ChatHomeWorld::tapRow(group->userList(), "customer"));
        QCOMPARE(group->selection(), QStringList({"admin", "staff", "customer"}));
        QTest::keyClicks(group->searchField(), "CUST");
        QCOMPARE(ChatHomeWorld::titles(group->userModel()), QStringList({"customer"}));
        group->channelField()->setText("  Night shift  ");
        QTest::mouseClick(group->createButton(), Qt::LeftButton);
        QTRY_COMPARE(chat->navigator()->topScreen()->objectName(), QString("ChatScreen"));
        const auto request = roomRequests().last();
        QCOMPARE(json::textOf(request.at("name")), QString("Night shift"));
        QCOMPARE(textsOf(request.at("users")), QStringList({"admin", "staff", "customer"}));
        QCOMPARE(json::textOf(request.at("description")), QString("Group chat"));
        QCOMPARE(chat->navigator()->screens().at(chat->navigator()->depth() - 2), create);
        QCOMPARE(static_cast<ChatScreen*>(chat->navigator()->topScreen())->roomTitle, QString("Night shift"));

        // Back from the group room: the handler is registered again, so a tap opens a room.
        chat->navigator()->pop();
        QTRY_COMPARE(chat->navigator()->topScreen(), create);
        QVERIFY(chat->manager->listenerKeys().contains("chat_create"));
        QVERIFY(ChatHomeWorld::tapRow(create->userList(), "staff"));
        QTRY_COMPARE(chat->navigator()->topScreen()->objectName(), QString("ChatScreen"));
        QCOMPARE(roomRequests().size(), 2);
    }

    // A group request times out; then the form is checked before anything is asked or waited for.
    void groupTimeout()
    {
        start();
        chat->peer().setSilentOn("UpdateOrMakeRoom");
        auto* create = readyCreate(300ms);
        auto* group = openGroup(create);
        QVERIFY(group);
        askForGroup(group, "Ops");
        QVERIFY(group->isCreating());
        QVERIFY(!group->createButton()->isEnabled());
        QTRY_COMPARE(chat->bars, QStringList({"Room creation timeout. Please try again."}));
        QVERIFY(group->createButton()->isEnabled());
        QCOMPARE(chat->navigator()->topScreen(), group);

        // The form is checked, in its order, before a room asked for earlier is waited for again.
        QVERIFY(ChatHomeWorld::tapRow(group->userList(), "customer"));
        QTest::mouseClick(group->createButton(), Qt::LeftButton);
        QVERIFY(ChatHomeWorld::tapRow(group->userList(), "customer"));
        group->channelField()->setText("   ");
        QTest::mouseClick(group->createButton(), Qt::LeftButton);
        group->channelField()->setText("");
        QTest::mouseClick(group->createButton(), Qt::LeftButton);
        QVERIFY(group->channelFieldError()->isVisible());
        // Bars take turns, four seconds each.
        QTRY_COMPARE_WITH_TIMEOUT(
            chat->bars,
            QStringList({"Room creation timeout. Please try again.", "Please select at least two users", "Please enter a channel name"}),
            15000);
        QVERIFY(!group->isCreating());
        QCOMPARE(roomRequests().size(), 1);
        // The form as first asked: the room asked for may still come, and is waited for.
        group->channelField()->setText("Ops");
        QTest::mouseClick(group->createButton(), Qt::LeftButton);
        QVERIFY(group->isCreating());
        QTest::qWait(100);
        QCOMPARE(roomRequests().size(), 1);
    }

    // A room request that timed out may still be answered on the connection that carried it: a tap
    // then waits for it again rather than ask for a second room, and its late answer opens the room.
    // Once that connection is gone, a tap asks anew.
    void lateRoomAnswer_data()
    {
        QTest::addColumn<bool>("group");
        QTest::addColumn<bool>("tapAgain");
        QTest::addColumn<bool>("connectionLost");
        QTest::newRow("direct") << false << true << false;
        QTest::newRow("group") << true << true << false;
        QTest::newRow("direct, no second tap") << false << false << false;
        QTest::newRow("group, no second tap") << true << false << false;
        QTest::newRow("direct, connection lost") << false << true << true;
    }
    void lateRoomAnswer()
    {
        QFETCH(bool, group);
        QFETCH(bool, tapAgain);
        QFETCH(bool, connectionLost);
        start();
        chat->peer().setSilentOn("UpdateOrMakeRoom");
        auto* create = readyCreate(300ms);
        ChatListUsers* groupScreen = group ? openGroup(create) : nullptr;
        if (group) {
            QVERIFY(groupScreen);
            groupScreen->channelField()->setText("Ops");
            QVERIFY(ChatHomeWorld::tapRow(groupScreen->userList(), "staff"));
            QVERIFY(ChatHomeWorld::tapRow(groupScreen->userList(), "customer"));
        }
        const auto ask = [&] {
            if (group)
                QTest::mouseClick(groupScreen->createButton(), Qt::LeftButton);
            else
                ChatHomeWorld::tapRow(create->userList(), "staff");
        };
        const auto creating = [&] { return group ? groupScreen->isCreating() : create->isCreating(); };
        ask();
        QTRY_COMPARE(roomRequests().size(), 1);
        QTRY_COMPARE(chat->bars, QStringList({"Room creation timeout. Please try again."}));
        QVERIFY(!creating());
        if (connectionLost) {
            const int accepted = chat->peer().connectionsAccepted();
            chat->peer().dropConnections();
            QTRY_VERIFY(chat->peer().connectionsAccepted() > accepted && chat->manager->isConnected());
        }
        if (tapAgain) {
            ask();
            QTRY_VERIFY(creating());
            QTest::qWait(100);
        }
        QCOMPARE(roomRequests().size(), connectionLost ? 2 : 1);
        const QString name = json::textOf(roomRequests().last().at("name"));
        chat->peer().push(boost::json::object{
            {"event", "update_or_make_room"},
            {"data",
             boost::json::object{{"room", 3}, {"name", name.toStdString()}, {"description", group ? "Group chat" : "Direct message"}}}});
        QTRY_COMPARE(chat->navigator()->topScreen()->objectName(), QString("ChatScreen"));
        QCOMPARE(static_cast<ChatScreen*>(chat->navigator()->topScreen())->roomTitle, name);
        QCOMPARE(chat->navigator()->depth(), group ? 3 : 2); // in the place of the screen that asked
        QCOMPARE(roomRequests().size(), connectionLost ? 2 : 1);
    }

    // Every way a room request ends, on both screens. After each end a tap for the same room and one for
    // another (another contact, a changed group form) do what the user expects: the same room is waited
    // for once more only after a time-out, anything else sends at once; the first request's late answer
    // opens nothing once it is replaced, and the last request's answer opens its room.
    void everyEndOfARoomRequest_data()
    {
        QTest::addColumn<bool>("group");
        QTest::addColumn<QString>("end");
        for (const bool group : {false, true})
            for (const char* end :
                 {"answer", "unrelated error", "time-out", "no answer at all", "another tap", "screen left", "reconnect", "sign-out"})
                QTest::addRow("%s, %s", group ? "group" : "direct", end) << group << QString::fromLatin1(end);
    }
    void everyEndOfARoomRequest()
    {
        QFETCH(bool, group);
        QFETCH(QString, end);
        start();
        chat->peer().setSilentOn("UpdateOrMakeRoom");
        // The rows need a request's time-out to come, and the steps between a request and its answer to
        // stay within it on a busy machine.
        const auto creation = 1000ms;
        ChatCreateScreen* create = readyCreate(creation);
        QPointer<ChatListUsers> groupScreen;
        const auto openAsker = [&] {
            if (!group)
                return;
            groupScreen = openGroup(create);
            QVERIFY(groupScreen);
            QVERIFY(ChatHomeWorld::tapRow(groupScreen->userList(), "staff"));
            QVERIFY(ChatHomeWorld::tapRow(groupScreen->userList(), "customer"));
        };
        // The screens are gone: the user opens them again (a fresh new-direct-message screen, or only the
        // group screen above the one still there).
        const auto reopen = [&](bool fresh) {
            while (chat->navigator()->depth() > (fresh || !group ? 1 : 2)) {
                chat->navigator()->pop();
                testsupport::settle();
            }
            if (fresh || !group)
                create = readyCreate(creation);
            QTRY_COMPARE(chat->navigator()->topScreen(), create);
            openAsker();
        };
        // A tap for the first room ("staff", the group "Ops") or for another ("customer", "Sales").
        const auto ask = [&](bool first) {
            if (group) {
                groupScreen->channelField()->setText(first ? "Ops" : "Sales");
                QTest::mouseClick(groupScreen->createButton(), Qt::LeftButton);
            } else {
                QVERIFY(ChatHomeWorld::tapRow(create->userList(), first ? "staff" : "customer"));
            }
        };
        const auto creating = [&] { return group ? groupScreen && groupScreen->isCreating() : create->isCreating(); };
        const auto answer = [&](const QString& name) {
            chat->peer().push(boost::json::object{{"event", "update_or_make_room"},
                                                  {"data",
                                                   boost::json::object{{"room", 3},
                                                                       {"name", name.toStdString()},
                                                                       {"description", group ? "Group chat" : "Direct message"}}}});
        };
        const auto timeouts = [&] { return chat->bars.count("Room creation timeout. Please try again."); };
        // Nothing opens: the screen that asked stays on top.
        const auto opensNothing = [&](const QString& name) {
            QWidget* top = chat->navigator()->topScreen();
            const qsizetype before = framesHeard(QStringLiteral("update_or_make_room"));
            answer(name);
            QVERIFY(heardSince(QStringLiteral("update_or_make_room"), before));
            testsupport::settle();
            QCOMPARE(chat->navigator()->topScreen(), top);
        };

        openAsker();
        ask(true);
        QTRY_COMPARE(roomRequests().size(), 1);
        QVERIFY(creating());
        const QString first = json::textOf(roomRequests().first().at("name"));

        if (end == "answer") {
            answer(first);
            QTRY_COMPARE(chat->navigator()->topScreen()->objectName(), QString("ChatScreen"));
            reopen(false);
        } else if (end == "unrelated error") {
            // Another request's error (a ping's, another screen's send) names no request: the screens show
            // it, the request stays out, and taps meanwhile ask for no second room; its answer opens it.
            chat->peer().push(boost::json::object{{"event", "error"}, {"data", "Invalid session token"}});
            if (group)
                QTRY_VERIFY(chat->bars.contains("Error: Invalid session token"));
            else
                QTRY_COMPARE(create->errorText().value_or(QString()), QString("Invalid session token"));
            QVERIFY(creating());
            ask(false);
            ask(true);
            QTest::qWait(100);
            QVERIFY(creating());
            QCOMPARE(roomRequests().size(), 1);
            answer(first);
            QTRY_COMPARE(chat->navigator()->topScreen()->objectName(), QString("ChatScreen"));
            QCOMPARE(static_cast<ChatScreen*>(chat->navigator()->topScreen())->roomTitle, first);
            QCOMPARE(roomRequests().size(), 1);
            reopen(false);
        } else if (end == "time-out" || end == "no answer at all" || end == "another tap") {
            QTRY_COMPARE(timeouts(), 1);
            QVERIFY(!creating());
            if (end == "no answer at all") {
                ask(true); // waits once more for the first answer
                QVERIFY(creating());
                QTRY_VERIFY(!creating());
                QCOMPARE(roomRequests().size(), 1);
            } else if (end == "another tap") {
                ask(false);
                QTRY_COMPARE(roomRequests().size(), 2);
                QTRY_VERIFY(!creating());
            }
        } else if (end == "screen left") {
            reopen(false);
            opensNothing(first);
        } else if (end == "reconnect") {
            const int accepted = chat->peer().connectionsAccepted();
            chat->peer().dropConnections();
            QTRY_VERIFY(chat->peer().connectionsAccepted() > accepted && chat->manager->isConnected());
            // No answer can come on the connection that carried it: the request ends at once, without
            // its time-out, and its name opens nothing.
            QTRY_VERIFY(!creating());
            opensNothing(first);
            QTest::qWait(int(creation.count()) + 200); // past the time-out it would have had
            QCOMPARE(timeouts(), 0);
        } else if (end == "sign-out") {
            session::Work::endAll();
            opensNothing(first);
            reopen(true);
        }
        QVERIFY(!creating());
        const qsizetype sent = roomRequests().size();

        // A tap for the same room.
        ask(true);
        if (end == "time-out") {
            QVERIFY(creating()); // waits once more for the first answer, asking for no second room
            QTest::qWait(100);
            QCOMPARE(roomRequests().size(), sent);
            QTRY_VERIFY(!creating());
            ask(true); // that wait is over too: this tap asks
        }
        QTRY_COMPARE(roomRequests().size(), sent + 1);
        QVERIFY(creating());
        QTRY_VERIFY(!creating());

        // A tap for another room.
        ask(false);
        QTRY_COMPARE(roomRequests().size(), sent + 2);
        QVERIFY(creating());
        const QString last = json::textOf(roomRequests().last().at("name"));
        opensNothing(first);
        answer(last);
        QTRY_COMPARE(chat->navigator()->topScreen()->objectName(), QString("ChatScreen"));
        QCOMPARE(static_cast<ChatScreen*>(chat->navigator()->topScreen())->roomTitle, last);
    }

    // A contact's picture: its stored image, else the avatar service with the percent-encoded name, else
    // none (the initials are drawn here).
    void avatarAddresses_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("address");
        QTest::newRow("no service") << ""
                                    << ""
                                    << "";
        QTest::newRow("service") << "http://127.0.0.1:9/avatar"
                                 << ""
                                 << "http://127.0.0.1:9/avatar?name=ali%20b%26c";
        QTest::newRow("stored image") << "http://127.0.0.1:9/avatar"
                                      << "users/7.png"
                                      << "http://t/storage/users/7.png";
    }
    void avatarAddresses()
    {
        QFETCH(QString, service);
        QFETCH(QString, image);
        QFETCH(QString, address);
        qputenv("QUENRIDGE_CHAT_AVATAR_SERVICE", service.toUtf8());
        boost::json::object contact{{"id", 4}, {"username", "ali b&c"}};
        if (!image.isEmpty())
            contact["image"] = image.toStdString();
        const QString url = chat::contactAvatarUrl(contact, "http://t/storage/");
        qunsetenv("QUENRIDGE_CHAT_AVATAR_SERVICE");
        QCOMPARE(url, address);
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en") << "en";
        QTest::newRow("ar") << "ar";
    }
    void pictures()
    {
        QFETCH(QString, locale);
        start(locale);
        auto* create = readyCreate();
        testsupport::settle(100);
        QUENRIDGE_VERIFY_PICTURE(chat->root.get(), "chat_new_direct_" + locale, create->userList(),
                                 create->findChild<QToolButton*>("chatCreateBack"));
        auto* group = openGroup(create);
        QVERIFY(group);
        group->channelField()->setText(locale == "ar" ? QStringLiteral("فريق الليل") : QStringLiteral("Night shift"));
        QVERIFY(ChatHomeWorld::tapRow(group->userList(), "staff"));
        testsupport::settle(100);
        QUENRIDGE_VERIFY_PICTURE(chat->root.get(), "chat_new_group_" + locale, group->userList(),
                                 group->findChild<QToolButton*>("chatGroupBack"));
    }
};

QUENRIDGE_TEST_MAIN(TestChatCreate)
#include "tst_chat_create.moc"
