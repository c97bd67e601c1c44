// What the room shows of its own sends and deletions when their answers come late, from another room's
// requests, or not at all: against the devserver's chat peer, with the user's other device on a socket
// of its own.
#include "test_main.h"
#include "chat_world.h"

#include "core/clock.h"
#include "core/json.h"
#include "modules/chatV2/chat_profile_screen.h"
#include "modules/chatV2/chat_screen.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QSignalSpy>

using namespace chattest;
using namespace std::chrono_literals;

namespace {

ChatMessageBody voiceNote()
{
    return ChatMessageBody::make(QStringLiteral("chat/voice-note.m4a"), {}, {}, {});
}

int countWhere(const ChatScreen& room, const std::function<bool(const ChatMessageEntry&)>& test)
{
    return int(std::count_if(room.messages().begin(), room.messages().end(), test));
}

int pendingCount(const ChatScreen& room)
{
    return countWhere(room, [](const ChatMessageEntry& e) { return e.isPending(); });
}

QStringList noticesOf(const QSignalSpy& spy)
{
    QStringList out;
    for (const auto& call : spy)
        out << call[0].toString();
    return out;
}

} // namespace

class TestChatSends : public QObject {
    Q_OBJECT

    std::unique_ptr<ChatWorld> chat;

    // The administrator's connection, registered; it reconnects only when the test resumes it.
    void connectAdmin()
    {
        chat->manager = std::make_unique<WebSocketManager>(WebSocketManager::Timings{1h, 1h, 1h});
        chat->manager->connect(chatSocketUrl(chat->peer().address(), QStringLiteral("chat/ws"), chat->peer().accessToken()));
        QTRY_COMPARE(chat->peer().openConnections(), 1);
        chat->manager->addListener(QStringLiteral("chat_list"), [](const boost::json::object&) {});
        chat->manager->send(WebSocketManager::registerFrame("admin", adminChatToken));
        QTRY_VERIFY(chat->manager->sessionToken().has_value());
    }

    ChatScreen* openRoom(const QString& room, std::chrono::milliseconds sendTimeout = 4s, std::chrono::milliseconds loading = 5000ms,
                         bool loaded = true)
    {
        auto* screen = chat->open(new ChatScreen(room, QStringLiteral("Room ") + room, QStringLiteral("admin"), QString(),
                                                 QStringLiteral("Group chat"), ChatScreen::Timings{10ms, loading, 10ms, 5s, sendTimeout},
                                                 chat->manager.get()));
        if (loaded)
            [&] { QTRY_VERIFY(!screen->isLoading()); }();
        return screen;
    }

    // Back from the screen on top.
    void back()
    {
        chat->navigator()->pop();
        testsupport::settle();
    }

    int countOfText(const ChatScreen& room, const QString& text)
    {
        return countWhere(room, [&](const ChatMessageEntry& e) { return e.message.text() == text; });
    }

    QString picture(const QString& name)
    {
        const QString path = chat->world.filePath(name);
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write("\x89PNG");
        return path;
    }

    // A time-out retired the connection: it comes back as the reconnect timer brings it, registered.
    void comeBack()
    {
        chat->manager->resume();
        QTRY_VERIFY(chat->manager->isConnected() && chat->manager->sessionToken().has_value());
    }

    // The connection goes and the room has not caught up yet.
    void loseConnection()
    {
        chat->peer().dropConnections();
        QTRY_VERIFY(!chat->manager->isConnected());
    }

private slots:
    void init()
    {
        chat = std::make_unique<ChatWorld>();
        QVERIFY(chat->world.ready());
        connectAdmin();
    }
    void cleanup() { chat.reset(); }

    // A pending message is matched to a stored copy by all it holds, and only one the server stored
    // between the send and the loss of the connection that carried it: a voice note or the same text
    // sent from the user's other device meanwhile is another message, which leaves the pending one (and
    // its time-out) alone; the copy of a message whose answer was lost shows once, confirmed.
    void storedCopyStandsInOnlyForItsMessage_data()
    {
        QTest::addColumn<QString>("mine");   // "photo" or a text
        QTest::addColumn<bool>("stored");    // stored by the server before its answer was lost; else never received
        QTest::addColumn<QString>("theirs"); // the other device's message: "", "voice" or a text
        QTest::addColumn<bool>("outage");    // the other device sends while the connection is away
        QTest::newRow("photo lost, a voice note during the outage") << "photo" << false << "voice" << true;
        // The same text by the same user, stored after the send was made, is taken for the message sent:
        // the server's stamps cannot tell it from a copy stored before the connection went.
        QTest::newRow("ok lost, ok from the other device during the outage") << "ok" << false << "ok" << true;
        QTest::newRow("photo pending, a voice note meanwhile") << "photo" << false << "voice" << false;
        QTest::newRow("ok stored, its answer lost") << "ok" << true << "" << true;
        QTest::newRow("photo stored, its answer lost, a voice note during the outage") << "photo" << true << "voice" << true;
    }
    void storedCopyStandsInOnlyForItsMessage()
    {
        QFETCH(QString, mine);
        QFETCH(bool, stored);
        QFETCH(QString, theirs);
        QFETCH(bool, outage);
        auto* room = openRoom(QStringLiteral("1"));
        QSignalSpy notices(room, &ChatScreen::noticeShown);
        const int before = int(room->messages().size());

        if (stored)
            chat->peer().setAnswerLostOn(QStringLiteral("BroadcastMessage"));
        else
            chat->peer().setSilentOn(QStringLiteral("BroadcastMessage"));
        if (mine == QLatin1String("photo"))
            room->addSelectedImages({picture(QStringLiteral("site.png"))});
        else
            room->messageField()->setPlainText(mine);
        room->_sendMessage();
        QTRY_COMPARE(pendingCount(*room), 1);
        QTRY_COMPARE(chat->peer().received(QStringLiteral("BroadcastMessage")).size(), 1);
        const ChatMessageBody sent = room->messages().constLast().message;
        QVERIFY(room->isSending());
        chat->peer().setAnswerLostOn(QStringLiteral("BroadcastMessage"), false);
        chat->peer().setSilentOn(QStringLiteral("BroadcastMessage"), false);

        if (outage) {
            loseConnection();
            QTest::qWait(20);
        }
        OtherClient other(chat->peer()); // the user's other device
        QVERIFY(other.signIn("admin", adminChatToken));
        const ChatMessageBody body = theirs == QLatin1String("voice") ? voiceNote() : ChatMessageBody::make(std::nullopt, {}, {}, theirs);
        if (!theirs.isEmpty()) {
            const auto posted = chat->peer().received(QStringLiteral("BroadcastMessage")).size();
            other.post(1, body);
            QTRY_COMPARE(chat->peer().received(QStringLiteral("BroadcastMessage")).size(), posted + 1);
        }
        if (outage)
            chat->manager->resume();

        // Caught up (or, live, the other device's message has come): each message is listed once.
        const auto isTheirs = [&](const ChatMessageEntry& e) { return e.hasId() && e.message.fields == body.fields; };
        const auto isMine = [&](const ChatMessageEntry& e) { return e.message.fields == sent.fields; };
        if (!theirs.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(countWhere(*room, isTheirs), 1, 5000);
        const bool settled = stored || theirs == mine;
        if (settled)
            QTRY_COMPARE_WITH_TIMEOUT(pendingCount(*room), 0, 5000);
        QTest::qWait(100);
        if (settled) {
            QCOMPARE(countWhere(*room, isMine), stored && theirs == mine ? 2 : 1);
            QVERIFY(!room->isSending());
            QCOMPARE(room->messages().size(), before + (stored && !theirs.isEmpty() ? 2 : 1));
            QTest::qWait(4300); // past the send's time-out: it is over, nothing more is said
            QCOMPARE(noticesOf(notices), QStringList());
            return;
        }
        // Never stored: live, the pending message stays until its own time-out speaks for it; after an
        // outage the catch-up that does not find it does. Then a photo goes back into the composer's
        // pictures, a text into its field.
        if (!outage) {
            QCOMPARE(pendingCount(*room), 1);
            QCOMPARE(countWhere(*room, [&](const ChatMessageEntry& e) { return e.isPending() && isMine(e); }), 1);
            QCOMPARE(room->messages().size(), before + 2);
        }
        QTRY_COMPARE_WITH_TIMEOUT(noticesOf(notices), QStringList({"Message send timeout"}), 6000);
        QVERIFY(!room->isSending());
        QCOMPARE(pendingCount(*room), 0);
        if (mine == QLatin1String("photo"))
            QCOMPARE(room->selectedImages(), QStringList({picture(QStringLiteral("site.png"))}));
        else
            QCOMPARE(room->messageField()->toPlainText(), mine);
    }

    // Two "dup" messages: the first stored by the server but its answer lost, so it times out and its
    // text goes back to the composer; its time-out retires the connection, and once it is back the
    // stored copy settles the first (listed once, confirmed, the composer empty again). The second, typed
    // the same, is never stored, then the connection drops: the copy already listed is not taken for it,
    // and the catch-up that does not find it gives its text back.
    void standInSettlesOnlyItsOwnSend()
    {
        auto* room = openRoom(QStringLiteral("1"), 2500ms);
        QSignalSpy notices(room, &ChatScreen::noticeShown);
        chat->peer().setAnswerLostOn(QStringLiteral("BroadcastMessage"));
        room->messageField()->setPlainText(QStringLiteral("dup"));
        room->_sendMessage();
        QTRY_COMPARE(pendingCount(*room), 1);
        QTRY_COMPARE(noticesOf(notices), QStringList({"Message send timeout"}));
        QCOMPARE(pendingCount(*room), 0);
        QCOMPARE(room->messageField()->toPlainText(), QStringLiteral("dup"));
        chat->peer().setAnswerLostOn(QStringLiteral("BroadcastMessage"), false);
        comeBack();
        const auto dup = [](const ChatMessageEntry& e) { return e.message.text() == QLatin1String("dup"); };
        QTRY_COMPARE(countWhere(*room, [&](const ChatMessageEntry& e) { return dup(e) && e.hasId(); }), 1);
        QCOMPARE(room->messageField()->toPlainText(), QString());

        chat->peer().setSilentOn(QStringLiteral("BroadcastMessage"));
        room->messageField()->setPlainText(QStringLiteral("dup"));
        room->_sendMessage();
        QTRY_COMPARE(pendingCount(*room), 1);
        QVERIFY(room->isSending());
        QTRY_COMPARE(chat->peer().received(QStringLiteral("BroadcastMessage")).size(), 2);

        loseConnection();
        chat->manager->resume();
        QTRY_COMPARE(noticesOf(notices), QStringList({"Message send timeout", "Message send timeout"}));
        QVERIFY(!room->isSending());
        QCOMPARE(countWhere(*room, [&](const ChatMessageEntry& e) { return dup(e) && e.hasId(); }), 1);
        QCOMPARE(countWhere(*room, dup), 1);
        QCOMPARE(room->messageField()->toPlainText(), QStringLiteral("dup"));
    }

    // Answers that name no room find the request they answer, whichever room is open: one send and one
    // deletion are out at a time, the next waits for the answer before it. A send confirmation without
    // data confirms room 1's message, not room 2's; room 2's deletion goes out only once room 1's refused
    // deletion is answered, which brings room 1's message back and says so there, while room 2's deleted
    // message stays deleted.
    void answersFindTheirRequests()
    {
        // The user's other device has just written in room 2.
        OtherClient other(chat->peer()); // the user's other device
        QVERIFY(other.signIn("admin", adminChatToken));
        other.post(2, QStringLiteral("fresh in room two"));
        QTRY_COMPARE(chat->peer().received(QStringLiteral("BroadcastMessage")).size(), 1);

        auto* first = openRoom(QStringLiteral("1"));
        QSignalSpy firstNotices(first, &ChatScreen::noticeShown);
        chat->peer().setSilentOn(QStringLiteral("BroadcastMessage"));
        first->messageField()->setPlainText(QStringLiteral("for room one"));
        first->_sendMessage();
        QTRY_COMPARE(pendingCount(*first), 1);
        // Room 1's own message, too old to delete: the peer refuses; its answer is held back.
        const auto old = std::find_if(first->messages().begin(), first->messages().end(),
                                      [&](const ChatMessageEntry& e) { return first->isOwn(e) && e.hasId(); });
        QVERIFY(old != first->messages().end());
        const ChatMessageEntry oldEntry = *old; // the list changes under the iterator
        chat->peer().setHeldOn(QStringLiteral("DeleteMessageInRoom"));
        first->_deleteMessage(oldEntry);
        QTRY_COMPARE(chat->peer().received(QStringLiteral("DeleteMessageInRoom")).size(), 1);

        auto* second = openRoom(QStringLiteral("2"));
        QSignalSpy secondNotices(second, &ChatScreen::noticeShown);
        QSignalSpy banners(second, &ChatScreen::deletedBanner);
        second->messageField()->setPlainText(QStringLiteral("for room two"));
        second->_sendMessage();
        QTRY_COMPARE(pendingCount(*second), 1);

        // Confirmations without data, in the order sent.
        chat->peer().push(boost::json::object{{"event", "broadcast_message_response"}, {"msgid", 9001}, {"status", true}});
        QTRY_COMPARE(pendingCount(*first), 0);
        QCOMPARE(first->messages().constLast().id, boost::json::value(9001));
        QCOMPARE(pendingCount(*second), 1);
        QVERIFY(second->isSending());
        chat->peer().push(boost::json::object{{"event", "broadcast_message_response"}, {"msgid", 9002}, {"status", true}});
        QTRY_COMPARE(pendingCount(*second), 0);
        QCOMPARE(second->messages().constLast().id, boost::json::value(9002));
        QVERIFY(!second->isSending());

        // Room 2's deletion goes out after room 1's; the peer answers both in that order.
        const auto fresh = std::find_if(second->messages().begin(), second->messages().end(), [](const ChatMessageEntry& e) {
            return e.message.text() == QLatin1String("fresh in room two") && e.hasId();
        });
        QVERIFY(fresh != second->messages().end());
        const ChatMessageEntry freshEntry = *fresh;
        QVERIFY(second->_canDeleteMessage(freshEntry));
        const qsizetype keptBack = requestsKeptBack(QStringLiteral("DeleteMessageInRoom"));
        second->_deleteMessage(freshEntry);
        QTRY_VERIFY(requestsKeptBack(QStringLiteral("DeleteMessageInRoom")) > keptBack); // it waits for room 1's answer
        QCOMPARE(chat->peer().received(QStringLiteral("DeleteMessageInRoom")).size(), 1);
        const qsizetype answers = framesHeard(QStringLiteral("delete_messages_in_room"));
        chat->peer().setHeldOn(QStringLiteral("DeleteMessageInRoom"), false);
        chat->peer().releaseHeld();
        QTRY_COMPARE(chat->peer().received(QStringLiteral("DeleteMessageInRoom")).size(), 2);
        QTRY_COMPARE(noticesOf(firstNotices), QStringList({"Failed to delete message"}));
        QTRY_COMPARE(banners.size(), 1);
        QVERIFY(heardSince(QStringLiteral("delete_messages_in_room"), answers + 1)); // both answers handled
        QCOMPARE(noticesOf(secondNotices), QStringList());
        QCOMPARE(countWhere(*second, [&](const ChatMessageEntry& e) { return e.id == freshEntry.id; }), 0);
        QCOMPARE(countWhere(*first, [&](const ChatMessageEntry& e) { return e.id == oldEntry.id; }), 1);
    }

    // A send the server answers with "error" (here its session was refused) has no answer of its own:
    // it ends with its time-out, shown as not sent, its text back in the composer. The next sends find
    // their own answers: each is listed once, with the id the server gave it.
    void sendAnsweredWithAnErrorIsNotSent()
    {
        auto* room = openRoom(QStringLiteral("1"), 1500ms);
        QSignalSpy notices(room, &ChatScreen::noticeShown);
        const int before = int(room->messages().size());
        chat->peer().setErrorOn(QStringLiteral("BroadcastMessage"));
        room->messageField()->setPlainText(QStringLiteral("first"));
        room->_sendMessage();
        QTRY_COMPARE(pendingCount(*room), 1);
        QTRY_COMPARE(noticesOf(notices), QStringList({"Message send timeout"}));
        QCOMPARE(pendingCount(*room), 0);
        QCOMPARE(room->messageField()->toPlainText(), QStringLiteral("first"));
        QVERIFY(!room->isSending());

        chat->peer().clearErrorOn(QStringLiteral("BroadcastMessage"));
        comeBack();
        for (const QString text : {QStringLiteral("second"), QStringLiteral("third")}) {
            room->messageField()->setPlainText(text);
            room->_sendMessage();
            QTRY_VERIFY(!room->isSending());
        }
        QTest::qWait(200);
        const QList<boost::json::object> sent = chat->sent(QStringLiteral("BroadcastMessage"));
        QCOMPARE(sent.size(), 3);
        // The server stored the last two, under the ids its answers gave.
        QList<std::int64_t> stored;
        for (const auto& frame : chat->peer().frames())
            if (const auto value = json::parse(frame.text.toUtf8()); !frame.incoming && value && value->is_object() &&
                json::string(value->as_object(), "event") == QStringLiteral("broadcast_message_response"))
                stored << value->as_object().at("msgid").as_int64();
        QCOMPARE(stored.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const QString text = i == 0 ? QStringLiteral("second") : QStringLiteral("third");
            QCOMPARE(countOfText(*room, text), 1);
            QCOMPARE(
                countWhere(*room,
                           [&](const ChatMessageEntry& e) { return e.message.text() == text && e.id == boost::json::value(stored[i]); }),
                1);
        }
        QCOMPARE(countOfText(*room, QStringLiteral("first")), 0);
        QCOMPARE(pendingCount(*room), 0);
        QCOMPARE(room->messages().size(), before + 2);
        QCOMPARE(noticesOf(notices), QStringList({"Message send timeout"}));
    }

    // A deletion's answer names no message. Answered out of the order asked (room 2's success before
    // room 1's refusal), or after an "error", each deletion still has its own answer: a refused message
    // comes back where it was asked, a deleted one stays deleted, and an "error" settles none (its
    // deletion ends with its own time-out).
    void deletionsFindTheirOwnAnswers_data()
    {
        QTest::addColumn<bool>("afterError");
        QTest::newRow("answers out of order") << false;
        QTest::newRow("after an error") << true;
    }
    void deletionsFindTheirOwnAnswers()
    {
        QFETCH(bool, afterError);
        OtherClient other(chat->peer()); // the user's other device has just written in room 2
        QVERIFY(other.signIn("admin", adminChatToken));
        other.post(2, QStringLiteral("fresh in room two"));
        QTRY_COMPARE(chat->peer().received(QStringLiteral("BroadcastMessage")).size(), 1);

        auto* first = openRoom(QStringLiteral("1"), 4s, 1500ms);
        QSignalSpy firstNotices(first, &ChatScreen::noticeShown);
        QSignalSpy firstBanners(first, &ChatScreen::deletedBanner);
        const QList<ChatMessageEntry> old = [&] {
            QList<ChatMessageEntry> own;
            for (const auto& e : first->messages())
                if (first->isOwn(e) && e.hasId())
                    own << e;
            return own;
        }();
        QVERIFY(old.size() >= 2); // too old to delete: the server refuses
        if (afterError)
            chat->peer().setErrorOn(QStringLiteral("DeleteMessageInRoom"));
        else
            chat->peer().setHeldOn(QStringLiteral("DeleteMessageInRoom"));
        first->_deleteMessage(old[0]);
        QTRY_COMPARE(chat->peer().received(QStringLiteral("DeleteMessageInRoom")).size(), 1);
        QCOMPARE(countWhere(*first, [&](const ChatMessageEntry& e) { return e.id == old[0].id; }), 0);

        ChatScreen* second = first;
        ChatMessageEntry target = old[1];
        if (!afterError) {
            second = openRoom(QStringLiteral("2"), 4s, 1500ms);
            const auto fresh = std::find_if(second->messages().begin(), second->messages().end(), [](const ChatMessageEntry& e) {
                return e.message.text() == QLatin1String("fresh in room two") && e.hasId();
            });
            QVERIFY(fresh != second->messages().end());
            target = *fresh;
            QVERIFY(second->_canDeleteMessage(target));
        }
        QSignalSpy secondNotices(second, &ChatScreen::noticeShown);
        QSignalSpy secondBanners(second, &ChatScreen::deletedBanner);
        const qsizetype keptBack = requestsKeptBack(QStringLiteral("DeleteMessageInRoom"));
        second->_deleteMessage(target);
        QTRY_VERIFY(requestsKeptBack(QStringLiteral("DeleteMessageInRoom")) > keptBack); // it waits for the first's answer
        QCOMPARE(chat->peer().received(QStringLiteral("DeleteMessageInRoom")).size(), 1);
        QCOMPARE(countWhere(*second, [&](const ChatMessageEntry& e) { return e.id == target.id; }), 0);
        const qsizetype answers = framesHeard(QStringLiteral("delete_messages_in_room"));
        if (afterError) {
            chat->peer().clearErrorOn(QStringLiteral("DeleteMessageInRoom"));
        } else {
            chat->peer().setHeldOn(QStringLiteral("DeleteMessageInRoom"), false);
            chat->peer().releaseHeld(true);
        }
        if (afterError) {
            // The first's time-out retires the connection: the second, which never went out, is back at
            // once; once the connection is back the server, which still holds the first, says so. Both
            // back, each said once.
            QTRY_COMPARE_WITH_TIMEOUT(noticesOf(firstNotices), QStringList({"Failed to delete message"}), 4000);
            QCOMPARE(countWhere(*first, [&](const ChatMessageEntry& e) { return e.id == old[1].id; }), 1);
            comeBack();
            QTRY_COMPARE(noticesOf(firstNotices), QStringList({"Failed to delete message", "Failed to delete message"}));
            QCOMPARE(countWhere(*first, [&](const ChatMessageEntry& e) { return e.id == old[0].id; }), 1);
            QCOMPARE(firstBanners.size(), 0);
            QCOMPARE(chat->peer().received(QStringLiteral("DeleteMessageInRoom")).size(), 1);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(chat->peer().received(QStringLiteral("DeleteMessageInRoom")).size(), 2, 4000);
        QTRY_COMPARE(countWhere(*first, [&](const ChatMessageEntry& e) { return e.id == old[0].id; }), 1);
        QTRY_COMPARE(secondBanners.size(), 1);
        QVERIFY(heardSince(QStringLiteral("delete_messages_in_room"), answers + 1)); // both answers handled
        QCOMPARE(noticesOf(firstNotices), QStringList({"Failed to delete message"}));
        QCOMPARE(firstBanners.size(), 0);
        QCOMPARE(noticesOf(secondNotices), QStringList());
        QCOMPARE(countWhere(*second, [&](const ChatMessageEntry& e) { return e.id == target.id; }), 0);
    }

    // "room_users" names no room: the members of room 1, asked for while the server was slow and
    // answered after the user went back and asked in another room, open no profile; the other room's
    // profile shows its own members and owners.
    void lateMembersOpenNoOtherProfile()
    {
        chat->peer().setHeldOn(QStringLiteral("GetUsersInRoom"));
        auto* support = openRoom(QStringLiteral("1"));
        support->_getRoomDetails();
        QTRY_COMPARE(chat->peer().received(QStringLiteral("GetUsersInRoom")).size(), 1);
        back();
        auto* quiet = openRoom(QStringLiteral("3"));
        const int depth = chat->navigator()->depth();
        const qsizetype keptBack = requestsKeptBack(QStringLiteral("GetUsersInRoom"));
        quiet->_getRoomDetails();
        QTRY_COMPARE(requestsKeptBack(QStringLiteral("GetUsersInRoom")), keptBack + 1); // it waits for room 1's answer
        quiet->_getRoomDetails();                                                       // a second tap while it is out asks nothing more
        QCOMPARE(requestsKeptBack(QStringLiteral("GetUsersInRoom")), keptBack + 1);
        QCOMPARE(chat->peer().received(QStringLiteral("GetUsersInRoom")).size(), 1);
        chat->peer().setHeldOn(QStringLiteral("GetUsersInRoom"), false);
        chat->peer().releaseHeld();
        QTRY_COMPARE(chat->peer().received(QStringLiteral("GetUsersInRoom")).size(), 2);
        QTRY_COMPARE(chat->navigator()->depth(), depth + 1);
        auto* profile = qobject_cast<ChatProfileScreen*>(chat->navigator()->topScreen());
        QVERIFY(profile);
        QCOMPARE(profile->roomId, QStringLiteral("3"));
        QStringList owners;
        for (const auto& owner : profile->owners())
            owners << json::textOf(owner.as_object().at("username"));
        QCOMPARE(owners, QStringList({"staff"}));
        QVERIFY(!profile->isOwner());
        QTest::qWait(200);
        QCOMPARE(chat->navigator()->depth(), depth + 1);
        QCOMPARE(chat->peer().received(QStringLiteral("GetUsersInRoom")).size(), 2);
    }

    // The stored copy of a message whose answer was lost stands in for it whatever the server's clock
    // says: its stamps a few seconds ahead of this machine's or behind it, the message is listed once,
    // nothing stays pending, and no time-out is told.
    void standInIgnoresTheServersClock_data()
    {
        QTest::addColumn<int>("skew"); // milliseconds the server's stamps run ahead
        QTest::newRow("5 s ahead") << 5000;
        QTest::newRow("3 s behind") << -3000;
    }
    void standInIgnoresTheServersClock()
    {
        QFETCH(int, skew);
        auto* room = openRoom(QStringLiteral("1"), 2500ms);
        QSignalSpy notices(room, &ChatScreen::noticeShown);
        const int before = int(room->messages().size());
        chat->peer().setStampSkew(skew);
        chat->peer().setAnswerLostOn(QStringLiteral("BroadcastMessage"));
        room->messageField()->setPlainText(QStringLiteral("stamped elsewhere"));
        room->_sendMessage();
        QTRY_COMPARE(chat->peer().received(QStringLiteral("BroadcastMessage")).size(), 1);
        chat->peer().setAnswerLostOn(QStringLiteral("BroadcastMessage"), false);
        loseConnection();
        chat->manager->resume();
        QTRY_COMPARE_WITH_TIMEOUT(
            countWhere(*room, [](const ChatMessageEntry& e) { return e.hasId() && e.message.text() == "stamped elsewhere"; }), 1, 5000);
        QCOMPARE(pendingCount(*room), 0);
        QCOMPARE(room->messages().size(), before + 1);
        QVERIFY(!room->isSending());
        QTest::qWait(2700); // past the send's time-out
        QCOMPARE(noticesOf(notices), QStringList());
        QCOMPARE(room->messageField()->toPlainText(), QString());
        QCOMPARE(chat->peer().received(QStringLiteral("BroadcastMessage")).size(), 1);
    }

    // A history page naming no room (an empty room's newest page) belongs to the request that asked for
    // it: an empty room's page that comes after the user went back and opened another room leaves that
    // room's list as loaded.
    void emptyRoomsLatePageEmptiesNoOtherRoom()
    {
        const std::int64_t empty = chat->peer().generateRoom(QStringLiteral("Nothing yet"), {"admin", "staff"}, 0);
        chat->peer().setHeldOn(QStringLiteral("GetLastMessagesInRoom"));
        openRoom(QString::number(empty), 4s, 5000ms, false);
        QTRY_COMPARE(chat->peer().received(QStringLiteral("GetLastMessagesInRoom")).size(), 1);
        back();
        chat->peer().setHeldOn(QStringLiteral("GetLastMessagesInRoom"), false);
        auto* support = openRoom(QStringLiteral("1"), 4s, 5000ms, false);
        QTest::qWait(100);
        chat->peer().releaseHeld();
        QTRY_VERIFY(!support->isLoading());
        const int loaded = int(support->messages().size());
        QVERIFY(loaded > 0);
        QTest::qWait(200);
        QCOMPARE(support->messages().size(), loaded);
        QCOMPARE(chat->peer().received(QStringLiteral("GetLastMessagesInRoom")).size(), 2);
    }

    // A send with a photo or a document that is answered with "error" or not at all ends with its
    // time-out: nothing stays pending, its caption, pictures and files are back in the composer (before
    // what was chosen meanwhile) and a new send carries them. A confirmation that comes after all lists
    // it once and takes back what the untouched composer was given.
    void sendWithFilesNotSentGoesBackToTheComposer_data()
    {
        QTest::addColumn<QString>("attached"); // "photo" or "document"
        QTest::addColumn<QString>("outcome");  // "error", "silence" or "late"
        for (const char* attached : {"photo", "document"})
            for (const char* outcome : {"error", "silence", "late"})
                QTest::addRow("%s, %s", attached, outcome) << attached << outcome;
    }
    void sendWithFilesNotSentGoesBackToTheComposer()
    {
        QFETCH(QString, attached);
        QFETCH(QString, outcome);
        const bool photo = attached == QLatin1String("photo");
        auto* room = openRoom(QStringLiteral("1"), 1500ms);
        QSignalSpy notices(room, &ChatScreen::noticeShown);
        const int before = int(room->messages().size());
        const QString event = QStringLiteral("BroadcastMessage");
        if (outcome == QLatin1String("error"))
            chat->peer().setErrorOn(event);
        else if (outcome == QLatin1String("silence"))
            chat->peer().setSilentOn(event);
        else
            chat->peer().setHeldOn(event);
        const QString file = picture(photo ? QStringLiteral("site.png") : QStringLiteral("invoice.pdf"));
        const auto choose = [&](const QString& path) {
            if (photo)
                room->addSelectedImages({path});
            else
                room->addSelectedFiles({path});
        };
        const auto chosen = [&] { return photo ? room->selectedImages() : room->selectedFiles(); };
        choose(file);
        room->messageField()->setPlainText(QStringLiteral("see attached"));
        room->_sendMessage();
        QTRY_COMPARE(pendingCount(*room), 1);
        QVERIFY(chosen().isEmpty());
        QTRY_COMPARE(noticesOf(notices), QStringList({"Message send timeout"}));
        QVERIFY(!room->isSending());
        QCOMPARE(pendingCount(*room), 0);
        QCOMPARE(room->messages().size(), before);
        QCOMPARE(chosen(), QStringList({file}));
        QCOMPARE(room->messageField()->toPlainText(), QStringLiteral("see attached"));
        QCOMPARE(chat->peer().received(event).size(), 1);

        chat->peer().setHeldOn(event, false);
        chat->peer().releaseHeld(); // its connection is gone: the late answer reaches nobody
        comeBack();
        if (outcome == QLatin1String("late")) {
            // The server stored it: the catch-up lists it once and the composer is empty again.
            const auto isIt = [&](const ChatMessageEntry& e) {
                return e.hasId() && e.message.text() == QLatin1String("see attached") &&
                    (photo ? e.message.photoCount() : e.message.documentCount()) == 1;
            };
            QTRY_COMPARE(countWhere(*room, isIt), 1);
            QTest::qWait(100);
            QCOMPARE(room->messages().size(), before + 1);
            QCOMPARE(pendingCount(*room), 0);
            QVERIFY(chosen().isEmpty());
            QCOMPARE(room->messageField()->toPlainText(), QString());
            QCOMPARE(noticesOf(notices), QStringList({"Message send timeout"}));
            return;
        }
        // Never stored: what came back is sent again as it was, with a file chosen meanwhile after it.
        chat->peer().clearErrorOn(event);
        chat->peer().setSilentOn(event, false);
        const QString another = picture(photo ? QStringLiteral("site-2.png") : QStringLiteral("invoice-2.pdf"));
        choose(another);
        QCOMPARE(chosen(), QStringList({file, another}));
        room->_sendMessage();
        QTRY_VERIFY(!room->isSending());
        const auto isIt = [&](const ChatMessageEntry& e) {
            return e.hasId() && e.message.text() == QLatin1String("see attached") &&
                (photo ? e.message.photoCount() : e.message.documentCount()) == 2;
        };
        QTRY_COMPARE(countWhere(*room, isIt), 1);
        QCOMPARE(room->messages().size(), before + 1);
        QVERIFY(chosen().isEmpty());
        QCOMPARE(chat->peer().received(event).size(), 2);
        QCOMPARE(noticesOf(notices), QStringList({"Message send timeout"}));
    }

    // A send shown as not sent that the server stored after all is listed once, confirmed, from the
    // catch-up once the connection its time-out retired is back, and the text it gave back goes.
    void lateConfirmationConfirmsItsMessage()
    {
        auto* room = openRoom(QStringLiteral("1"), 1500ms);
        QSignalSpy notices(room, &ChatScreen::noticeShown);
        const int before = int(room->messages().size());
        chat->peer().setHeldOn(QStringLiteral("BroadcastMessage"));
        room->messageField()->setPlainText(QStringLiteral("late"));
        room->_sendMessage();
        QTRY_COMPARE(noticesOf(notices), QStringList({"Message send timeout"}));
        QCOMPARE(room->messageField()->toPlainText(), QStringLiteral("late"));
        QCOMPARE(pendingCount(*room), 0);
        chat->peer().setHeldOn(QStringLiteral("BroadcastMessage"), false);
        chat->peer().releaseHeld(); // its connection is gone: the late answer reaches nobody
        comeBack();
        QTRY_COMPARE(countWhere(*room, [](const ChatMessageEntry& e) { return e.hasId() && e.message.text() == "late"; }), 1);
        QTest::qWait(100);
        QCOMPARE(room->messages().size(), before + 1);
        QCOMPARE(room->messageField()->toPlainText(), QString());
        QCOMPARE(noticesOf(notices), QStringList({"Message send timeout"}));
        QCOMPARE(chat->peer().received(QStringLiteral("BroadcastMessage")).size(), 1);
    }
};

QUENRIDGE_TEST_MAIN(TestChatSends)
#include "tst_chat_sends.moc"
