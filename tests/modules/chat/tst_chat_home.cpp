// The chat home: previews, order, times and initials of its rows, and the home against the devserver's
// chat peer (rooms, empty rooms, failed starts and their retries, server errors, busy contacts, reuse
// and disposal of the shared connection), with pictures in English and Arabic.
#include "test_main.h"
#include "chat_home_world.h"

#include "core/clock.h"
#include "modules/chatV2/chat_rows.h"
#include "modules/chatV2/chat_screen.h"
#include "shared/local/hive_service.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTimeZone>
#include <QToolButton>

using namespace chattest;
using namespace std::chrono_literals;

namespace {

// Takes the bytes up to the terminating null. Base64 output is plain ASCII, so reading it as
// Latin-1 loses nothing.
QString base64(const char* text)
{
    return QString::fromLatin1(QByteArray(text).toBase64());
}

// A null name leaves the key out of the object altogether, which is a different case from a name
// that is present but blank; roomNames() uses both.
boost::json::object room(std::int64_t id, const char* name)
{
    boost::json::object r{{"id", id}, {"description", "Group chat"}};
    if (name)
        r["name"] = name;
    return r;
}

} // namespace

class TestChatHome : public QObject {
    Q_OBJECT

    std::unique_ptr<ChatHomeWorld> chat;

    void start(const QString& user = QStringLiteral("admin"), const QString& locale = QStringLiteral("en"))
    {
        // The old world must be gone before the new one is built. The assignment alone would
        // construct the second while the first was still alive, which matters in pictures(), where
        // start() runs twice in one row.
        chat.reset();
        chat = std::make_unique<ChatHomeWorld>(user, locale);
        QVERIFY(chat->world.ready());
    }

private slots:
    void cleanup() { chat.reset(); }

    void previews_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("preview");
        // A field that is null counts as absent, so only the photo label appears, with no empty
        // text or separator before it.
        QTest::newRow("photo only") << base64(R"({"audio":null,"photo":["a.png"],"document":null,"text":""})") << "📷 Photo";
        QTest::newRow("text and voice") << base64(R"({"audio":"v.m4a","photo":null,"document":null,"text":"hi"})") << "hi 🎵 Voice message";
        // The labels come in a fixed order, photo, document, voice, although the JSON names the
        // audio first.
        QTest::newRow("all media") << base64(R"({"audio":"v","photo":["p"],"document":["d"],"text":""})")
                                   << "📷 Photo 📄 Document 🎵 Voice message";
        QTest::newRow("nothing") << base64(R"({"audio":null,"photo":null,"document":null,"text":""})") << "Media message";
        // The space and the exclamation mark are outside the base64 alphabet, so the message is
        // taken as plain text and shown as it came.
        QTest::newRow("not base64") << "hello there!"
                                    << "hello there!";
        // This one decodes, but the result is not JSON, so the decoded words themselves are the
        // preview.
        QTest::newRow("base64 of plain text") << base64("plain words") << "plain words";
        // Valid JSON whose text is a number has no words to show; the preview falls back to the
        // whole decoded string.
        QTest::newRow("text not a text") << base64(R"({"text":5})") << R"({"text":5})";
        QTest::newRow("arabic") << QString::fromLatin1(QByteArray(R"({"text":"مرحبا"})").toBase64()) << "مرحبا";
    }
    void previews()
    {
        QFETCH(QString, message);
        QFETCH(QString, preview);
        const boost::json::value value(message.toStdString());
        QCOMPARE(ChatListScreen::_decodeMessage(&value), preview);
        // A room may have no message at all: a null pointer is allowed and gives an empty preview.
        QCOMPARE(ChatListScreen::_decodeMessage(nullptr), QString());
    }

    void messageTime_data()
    {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("shown");
        const QTimeZone berlin("Europe/Berlin");
        QTest::newRow("today") << QDateTime(QDate(2024, 3, 10), QTime(15, 7), berlin) << "3:07 PM";
        // 23:30 UTC on 9 March is 00:30 on 10 March in Berlin, which is one hour ahead in winter.
        // The day must be judged in the zone of the current time, or this would read "Yesterday".
        QTest::newRow("today, just after midnight in the zone")
            << QDateTime(QDate(2024, 3, 9), QTime(23, 30), QTimeZone::utc()) << "12:30 AM";
        QTest::newRow("yesterday") << QDateTime(QDate(2024, 3, 9), QTime(8, 0), berlin) << "Yesterday";
        QTest::newRow("older") << QDateTime(QDate(2024, 3, 5), QTime(8, 0), berlin) << "Mar 05";
        // The year is not shown, even when it differs from the current one.
        QTest::newRow("last year") << QDateTime(QDate(2023, 12, 25), QTime(8, 0), berlin) << "Dec 25";
    }
    void messageTime()
    {
        QFETCH(QDateTime, at);
        QFETCH(QString, shown);
        // The current time is passed in rather than read from the clock, so the rows stay valid on
        // whatever day the test runs. It also brings the zone, because the message time is handed
        // over as bare milliseconds since the epoch.
        const QDateTime now(QDate(2024, 3, 10), QTime(16, 0), QTimeZone("Europe/Berlin"));
        QCOMPARE(ChatListScreen::_formatMessageTime(at.toMSecsSinceEpoch(), now), shown);
    }

    void summaries()
    {
        // Summaries: sender and preview, "You: " for one's own, times of both forms.
        const boost::json::object mine{
            {"username", "admin"}, {"message", base64(R"({"text":"see you"})").toStdString()}, {"created_at", "2024-03-10T14:07:00.000Z"}};
        // The second argument is the time to fall back on. Here created_at can be parsed and the 1
        // is ignored; further down "not a date" cannot, and the 42 is taken.
        const auto summary = ChatListScreen::_parseMessage(mine, 1);
        // The same summary is read by two users: "You: " appears only when the reader's name
        // equals the sender's.
        QCOMPARE(ChatListScreen::_formatLastMessage(summary, "admin"), QString("You: see you"));
        QCOMPARE(ChatListScreen::_formatLastMessage(summary, "staff"), QString("admin: see you"));
        QCOMPARE(json::integer(summary, "created_at").value(),
                 QDateTime(QDate(2024, 3, 10), QTime(14, 7), QTimeZone::utc()).toMSecsSinceEpoch());
        const auto anonymous = ChatListScreen::_parseMessage(boost::json::object{{"created_at", "not a date"}}, 42);
        QCOMPARE(json::textOf(anonymous.at("username")), QString("Unknown"));
        QCOMPARE(json::integer(anonymous, "created_at").value(), 42);

        // Order: summaries first, newest first; the rest keep their order.
        const boost::json::array rooms{room(1, "a"), room(2, "b"), room(3, "c"), room(4, "d")};
        // Keyed by the room's id as text, so the number 2 in a room matches the key "2" here.
        QHash<QString, boost::json::object> last;
        last.insert("2", {{"created_at", 100}});
        last.insert("4", {{"created_at", 300}});
        QStringList order;
        for (const auto& r : ChatListScreen::orderedRooms(rooms, last))
            order << json::textOf(r.as_object().at("name"));
        // Room 4 at 300 comes before room 2 at 100; rooms 1 and 3 have no summary and follow in
        // the order they had in the array.
        QCOMPARE(order, QStringList({"d", "b", "a", "c"}));
    }

    // The admin's rooms: the one with the newest message first, the room without messages last, and
    // the list shown although that room's reply was empty.
    void fullHome()
    {
        start();
        auto* home = chat->openHome();
        QTRY_VERIFY(home->roomsLoaded());
        QCOMPARE(home->chatsPage()->objectName(), QString("roomList"));
        QCOMPARE(ChatHomeWorld::titles(home->roomModel()), QStringList({"Support team", "Daniel Brooks", "Quiet corner"}));
        const auto index = home->roomModel()->index(0, 0);
        QVERIFY(index.data(chat::SubtitleRole).toString().startsWith("You: "));
        // A screen reader hears the tile as it is seen: name, last message, time.
        QCOMPARE(index.data(Qt::AccessibleTextRole).toString(),
                 QStringList({"Support team", index.data(chat::SubtitleRole).toString(),
                              index.data(chat::TrailingTextRole).toString().remove(QChar(0x2068)).remove(QChar(0x2069))})
                     .join(", "));
        // Without a message and a time the spoken text is the name alone, with no stray commas for
        // the missing parts.
        QCOMPARE(home->roomModel()->index(2, 0).data(Qt::AccessibleTextRole).toString(), QString("Quiet corner"));
        QCOMPARE(index.data(chat::AvatarTextRole).toString(), QString("ST"));
        QVERIFY(!home->roomModel()->index(0, 0).data(chat::TrailingTextRole).toString().isEmpty());
        QVERIFY(home->roomModel()->index(2, 0).data(chat::SubtitleRole).toString().isEmpty());
        // One request for each of the three rooms, the one without messages included, and no
        // repeats.
        QCOMPARE(chat->sent("GetLastMessagesInRoom").size(), 3);
        QVERIFY(home->newChatButton()->isVisible());

        // Contacts with their presence: the administrator is online, the others are not.
        QTRY_COMPARE(home->contactModel()->rowCount(), 3);
        // Presence is asked for contact by contact and arrives after the rows, hence the wait.
        QTRY_VERIFY(home->userStatus().value("admin"));
        QVERIFY(!home->userStatus().value("staff"));
        QTRY_COMPARE(chat->sent("GetUserStatus").size(), 3);

        // A live message moves its room to the top with its preview.
        chat->peer().push(boost::json::object{{"event", "chat_message"},
                                              {"data",
                                               boost::json::object{{"id", 900},
                                                                   {"room", 3},
                                                                   {"username", "staff"},
                                                                   {"message", base64(R"({"text":"","photo":["x.png"]})").toStdString()},
                                                                   {"created_at", Clock::nowUtc().toMSecsSinceEpoch()}}}});
        // Room 3 had no message until now, so it climbs from last place to first. The time in this
        // frame is a number of milliseconds, the other form beside the ISO text used in
        // summaries().
        QTRY_COMPARE(ChatHomeWorld::titles(home->roomModel()).first(), QString("Quiet corner"));
        QCOMPARE(home->roomModel()->index(0, 0).data(chat::SubtitleRole).toString(), QString("staff: 📷 Photo"));
        // What the chat writes to the console must not carry the credentials of the connection,
        // neither the access token nor the session token.
        QCOMPARE(chat->console.text().contains(chat->peer().accessToken()), false);
        QVERIFY(!chat->console.text().contains("chat-admin-4e1b"));
        QVERIFY(!chat->console.text().contains(home->sessionToken().value()));

        // A room opens in the room screen; returning asks for the rooms again.
        QVERIFY(ChatHomeWorld::tapRow(home->roomList(), "Support team"));
        QTRY_COMPARE(chat->navigator()->topScreen()->objectName(), QString("ChatScreen"));
        // The cast is unchecked; it relies on the object name compared in the line above.
        auto* roomScreen = static_cast<ChatScreen*>(chat->navigator()->topScreen());
        QCOMPARE(roomScreen->roomIdText, QString("1"));
        QCOMPARE(roomScreen->roomTitle, QString("Support team"));
        // Counted before the pop, so that the request made on returning shows up as exactly one
        // more.
        const int asked = chat->sent("GetRooms").size();
        chat->navigator()->pop();
        QTRY_COMPARE(chat->sent("GetRooms").size(), asked + 1);
        QTRY_VERIFY(home->roomsLoaded());
    }

    // Rooms of every name form: their initials and titles.
    void roomNames()
    {
        start();
        // Must be set before the home opens. With the peer's own answer held back, the list pushed
        // below is the only one the home receives.
        chat->peer().setSilentOn("GetRooms");
        auto* home = chat->openHome();
        // The peer can push only over an open connection, so the frame has to wait for it.
        QTRY_VERIFY(home->isConnected());
        boost::json::array rooms{room(7, nullptr), room(8, "   "), room(9, "alice, bob1712345678901")};
        chat->peer().push(boost::json::object{{"event", "get_rooms"}, {"data", rooms}});
        QTRY_VERIFY(home->roomsLoaded());
        // Only a missing name is replaced by "Unnamed Room"; a name made of blanks is kept as the
        // title.
        QCOMPARE(ChatHomeWorld::titles(home->roomModel()), QStringList({"Unnamed Room", "   ", "alice, bob1712345678901"}));
        QStringList initials;
        for (int row = 0; row < 3; ++row)
            initials << home->roomModel()->index(row, 0).data(chat::AvatarTextRole).toString();
        // The initials of the unnamed room come from its replacement title, UR. Blanks offer no
        // letter and give R, and "alice, bob1712345678901" gives one letter for each of the two
        // people, with the digits ignored.
        QCOMPARE(initials, QStringList({"UR", "R", "AB"}));
    }

    void emptyHome()
    {
        start(QStringLiteral("customer"));
        auto* home = chat->openHome();
        // An empty answer counts as loaded too; otherwise the page could not tell "no rooms" from
        // "still waiting".
        QTRY_VERIFY(home->roomsLoaded());
        QCOMPARE(home->chatsPage()->objectName(), QString("chatsEmpty"));
        QVERIFY(testsupport::findByText(home, "No rooms yet"));
        QVERIFY(home->createRoomButton()->isEnabled());
    }

    // Without chat credentials every start fails; the home tries again after 2, 4, 8, 16 and 30 s, then
    // stops.
    void missingCredentials()
    {
        start();
        // The removal has to be finished before the home opens, or its first start could still
        // find the record.
        QCoro::waitFor(HiveService::deleteData(QStringLiteral("authUser"), session::Work::now()));
        QElapsedTimer clock;
        clock.start();
        auto* home = chat->openHome({3000ms, 20ms, 20ms, 10ms, 5ms, 10ms});
        // Six failures are the first start and its five retries.
        QTRY_COMPARE_WITH_TIMEOUT(chat->console.matching("[ChatList] Connection failed").size(), 6, 10000);
        QCOMPARE(home->errorMessage().value_or(QString()), QString("Connection failed: User authentication data not found"));
        QCOMPARE(home->errorText()->text(), QString("Connection failed: User authentication data not found"));
        QTRY_VERIFY(home->errorBanner()->isVisible());
        // At 20 ms for a second, the longest delay of 30 s lasts 600 ms. After 900 ms a further
        // retry at that delay would have shown itself, so the count must still be six.
        QTest::qWait(900);
        QCOMPARE(chat->console.matching("[ChatList] Connection failed").size(), 6);
        // The log tells the nominal seconds, although the test runs the waits much shorter.
        QCOMPARE(chat->console.matching("[ChatList] Retrying in").join('|'),
                 QString("🔄 [ChatList] Retrying in 2 s|🔄 [ChatList] Retrying in 4 s|🔄 [ChatList] Retrying in 8 s|"
                         "🔄 [ChatList] Retrying in 16 s|🔄 [ChatList] Retrying in 30 s"));
        // The delays add up to 60 s, which is 1200 ms at this rate. Finishing sooner would mean
        // that a retry did not wait its turn.
        QVERIFY(clock.elapsed() >= (2 + 4 + 8 + 16 + 30) * 20);
        // The start fails on the missing record before a socket is opened.
        QCOMPARE(chat->peer().connectionsAccepted(), 0);
        QVERIFY(!home->newChatButton()->isVisible());

        // The banner closes on its button.
        QTest::mouseClick(home->errorBanner()->findChild<QToolButton*>("chatHomeErrorClose"), Qt::LeftButton);
        // The close button clears the stored message itself, not just the banner that shows it.
        QVERIFY(!home->errorMessage());
    }

    void serverError()
    {
        start();
        auto* home = chat->openHome();
        QTRY_VERIFY(home->roomsLoaded());
        chat->peer().push(boost::json::object{{"event", "error"}, {"data", "Room service unavailable"}});
        QTRY_COMPARE(home->errorText()->text(), QString("Room service unavailable"));
        // This frame has no data field at all. The fallback words must replace the previous error,
        // not leave it standing.
        chat->peer().push(boost::json::object{{"event", "error"}});
        QTRY_COMPARE(home->errorText()->text(), QString("Unknown error"));
        QVERIFY(home->errorBanner()->isVisible());
    }

    void busyContacts()
    {
        start();
        // Set before the home opens, so that its first request for contacts already meets the 429.
        chat->server().setOverride("api/getClients", {.status = 429, .body = R"({"message":"Too Many Attempts."})"});
        auto* home = chat->openHome();
        // The rooms come over the chat connection and load even though the contacts were refused.
        QTRY_VERIFY(home->roomsLoaded());
        // The user reads the app's own sentence for a 429, not the message in the reply's body.
        QTRY_VERIFY(chat->bars.contains("Too many attempts. Please wait one minute before trying again."));
        home->tabBar()->setCurrentIndex(1);
        QTRY_COMPARE(home->contactsPage()->objectName(), QString("contactsEmpty"));
        QVERIFY(testsupport::findByText(home, "No contacts available"));
    }

    // An open shared connection is taken over: no second socket, with or without a stored session
    // token; closing the home puts the connection to rest.
    void sharedConnection_data()
    {
        QTest::addColumn<bool>("tokenStored");
        QTest::newRow("token stored") << true;
        QTest::newRow("no token stored") << false;
    }
    void sharedConnection()
    {
        QFETCH(bool, tokenStored);
        start();
        QVERIFY(chat->connect("admin", adminChatToken));
        // Removed only after connect() has registered: the connection stays open and registered
        // while the stored token is gone.
        if (!tokenStored)
            QCoro::waitFor(CacheHelper::removeData(QStringLiteral("chat_session_token"), session::Work::now()));
        QCOMPARE(chat->peer().connectionsAccepted(), 1);
        // Built by hand to give it the manager that already holds the open connection.
        auto* home = new ChatListScreen(fastHome(), chat->manager.get());
        chat->open(home);
        QTRY_VERIFY(home->roomsLoaded());
        // The accepted count includes sockets closed since, so it also rules out a reconnect; the
        // open count alone would not.
        QCOMPARE(chat->peer().connectionsAccepted(), 1);
        QCOMPARE(chat->peer().openConnections(), 1);
        // With a stored token the one registration made by connect() is enough. Without it the
        // home registers again over the same socket, which makes two.
        QCOMPARE(chat->peer().received("Register").size(), tokenStored ? 1 : 2);

        chat->navigator()->pop();
        QTRY_COMPARE(chat->peer().openConnections(), 0);
        QVERIFY(!chat->manager->isConnected());
        // The home must take its listeners off the manager when it closes, because the manager
        // outlives it.
        QVERIFY(chat->manager->listenerKeys().isEmpty());
    }

    // Taps before the list is complete, and a new chat while not registered, are refused with a notice.
    void notReady()
    {
        start();
        // The registration request arrives but gets no answer, which holds the home between
        // connected and registered for the whole test.
        chat->peer().setSilentOn("Register");
        auto* home = chat->openHome();
        QTRY_COMPARE(chat->peer().received("Register").size(), 1);
        // The three calls run back to back; their notices are expected one after another in the
        // same order, as listed in the loop.
        home->_createRoom();
        home->_navigateToChat(room(1, "Support team"));
        home->_getRooms();
        for (const char* notice : {"Not connected to server", "Please wait, loading chats...", "Not connected to server"}) {
            // While no bar has been shown the index is -1, for which value() returns an empty
            // string, so the wait simply goes on.
            QTRY_COMPARE(chat->bars.value(chat->bars.size() - 1), QString(notice));
            // Clearing the record keeps an old notice from satisfying the next wait, and hiding
            // the bar on screen lets the next one appear.
            chat->bars.clear();
            ui::hideCurrentSnackBar(home);
        }
        // Still the root and the home: none of the refused calls has opened a screen.
        QCOMPARE(chat->navigator()->depth(), 2);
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
        start(QStringLiteral("admin"), locale);
        auto* home = chat->openHome();
        QTRY_VERIFY(home->roomsLoaded());
        QTRY_COMPARE(home->contactModel()->rowCount(), 3);
        QTRY_VERIFY(home->userStatus().value("admin"));
        // Rooms, contacts and presence are all in place by now; the pause lets the window come to
        // rest, so that the picture does not catch it halfway.
        testsupport::settle(700);
        auto* back = home->findChild<QToolButton*>("chatHomeBack");
        QUENRIDGE_VERIFY_PICTURE(chat->root.get(), "chat_home_rooms_" + locale, home->roomList(), back);
        home->tabBar()->setCurrentIndex(1);
        testsupport::settle(100);
        QUENRIDGE_VERIFY_PICTURE(chat->root.get(), "chat_home_contacts_" + locale, home->contactList(), back);
        // The error arrives while the contacts tab is open, so this picture shows the banner above
        // the contacts.
        chat->peer().push(boost::json::object{{"event", "error"}, {"data", "Room service unavailable"}});
        QTRY_VERIFY(home->errorBanner()->isVisible());
        testsupport::settle(400);
        QUENRIDGE_VERIFY_PICTURE(chat->root.get(), "chat_home_error_" + locale, home->errorText(), back);

        // Replaces the whole world, so the widgets taken from the first home, back among them,
        // must not be used past this line.
        start(QStringLiteral("customer"), locale);
        // Set after start(), since the server belongs to the new world. An empty object with
        // status 200 is a successful reply that holds no contacts, unlike the refusal in
        // busyContacts().
        chat->server().setOverride("api/getClients", {.status = 200, .body = "{}"});
        auto* empty = chat->openHome();
        QTRY_VERIFY(empty->roomsLoaded());
        testsupport::settle(100);
        QUENRIDGE_VERIFY_PICTURE(chat->root.get(), "chat_home_empty_" + locale, empty->createRoomButton(),
                                 empty->findChild<QToolButton*>("chatHomeBack"));
        empty->tabBar()->setCurrentIndex(1);
        QTest::keyClick(empty, Qt::Key_F5);
        QTRY_COMPARE(empty->contactsPage()->objectName(), QString("contactsEmpty"));
        QUENRIDGE_VERIFY_PICTURE(chat->root.get(), "chat_home_contacts_empty_" + locale, empty->contactsPage());
    }
};

// The class is defined in a .cpp file, so its Q_OBJECT code comes from the .moc included below,
// which has to follow the class definition.
QUENRIDGE_TEST_MAIN(TestChatHome)
#include "tst_chat_home.moc"
