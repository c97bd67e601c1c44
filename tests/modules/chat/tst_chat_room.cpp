// The room's message flow: message bodies, timestamps and the delete rule, then the room screen against
// the devserver's chat peer: the newest page, replies of other rooms, pending entries and their
// confirmation, answers that name their room, paging, deletion, the members request and catching up
// after a reconnect.
#include "test_main.h"
#include "chat_fixture.h"

#include "core/clock.h"
#include "core/json.h"
#include "modules/chatV2/chat_message.h"
#include "modules/chatV2/chat_screen.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QWebSocket>

using namespace chattest;
using namespace std::chrono_literals;

namespace {

QString base64(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

boost::json::value jsonValue(const char* text)
{
    return *json::parse(std::string_view(text));
}

int countOfId(const QList<ChatMessageEntry>& list, std::int64_t id)
{
    return int(std::count_if(list.begin(), list.end(), [&](const auto& e) { return e.id.is_int64() && e.id.get_int64() == id; }));
}

// The own user's entries of the room, oldest first (copies: the list changes under the test).
QList<ChatMessageEntry> ownEntries(const ChatScreen& room)
{
    QList<ChatMessageEntry> own;
    for (const auto& e : room.messages())
        if (room.isOwn(e) && e.id.is_int64())
            own.append(e);
    return own;
}

int countOfText(const QList<ChatMessageEntry>& list, const QString& text)
{
    return int(std::count_if(list.begin(), list.end(), [&](const auto& e) { return e.message.text() == text; }));
}

// The chat server's answer to a send: confirmed with the stored record, or refused; the record names
// the room.
boost::json::object sendAnswer(std::optional<std::int64_t> id, int room)
{
    boost::json::object record{{"room_id", room}, {"username", "admin"}};
    if (id)
        record["id"] = *id;
    return {{"event", "broadcast_message_response"},
            {"msgid", id ? boost::json::value(*id) : boost::json::value()},
            {"status", id.has_value()},
            {"data", std::move(record)}};
}

boost::json::object chatMessage(std::int64_t id, const char* user, const QString& text, int room = 1)
{
    return {{"event", "chat_message"},
            {"data",
             boost::json::object{{"id", id},
                                 {"username", user},
                                 {"message", ChatMessageBody::make(std::nullopt, {}, {}, text).encode().toStdString()},
                                 {"created_at", Clock::nowUtc().toMSecsSinceEpoch()},
                                 {"updated_at", Clock::nowUtc().toMSecsSinceEpoch()},
                                 {"room", room}}}};
}

} // namespace

class TestChatRoom : public QObject {
    Q_OBJECT

    std::unique_ptr<ConsoleCapture> console;
    std::unique_ptr<ChatFixture> fixture;
    std::unique_ptr<WebSocketManager> manager;

    static ChatScreen::Timings fast() { return {10ms, 300ms, 10ms}; }

    // The administrator's connection, registered.
    void connectAdmin(std::chrono::milliseconds second = 1ms)
    {
        manager = std::make_unique<WebSocketManager>(WebSocketManager::Timings{1h, 1h, second});
        manager->connect(chatSocketUrl(fixture->peer->address(), "chat/ws", fixture->peer->accessToken()));
        QTRY_COMPARE(fixture->peer->openConnections(), 1);
        manager->addListener("chat_list", [](const boost::json::object&) {}); // as the chat home keeps it
        manager->send(WebSocketManager::registerFrame("admin", adminChatToken));
        QTRY_VERIFY2(manager->sessionToken().has_value(),
                     qPrintable(fixture->peer->received().join(" | ") + " // " + ConsoleCapture::matching("register").join(" | ")));
    }

    std::unique_ptr<ChatScreen> openRoom(const QString& room = QStringLiteral("1"))
    {
        return std::make_unique<ChatScreen>(room, "Support team", "admin", "", "Group chat", fast(), manager.get());
    }

private slots:
    void init()
    {
        console = std::make_unique<ConsoleCapture>();
        fixture = std::make_unique<ChatFixture>();
        QVERIFY(fixture->ready());
    }
    void cleanup()
    {
        manager.reset();
        fixture.reset();
        console.reset();
        Clock::setNow(std::nullopt);
    }

    void bodyIsDecoded_data()
    {
        QTest::addColumn<QString>("message"); // JSON text of the "message" value; empty: absent
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("photos");
        const QString object = base64(
            "{\"audio\":null,\"photo\":[\"a.jpg\",{\"imageUrl\":\"http://x/b.png\"},null],\"document\":null,\"text\":\"hi\"}");
        QTest::newRow("absent") << QString() << QString() << 0;
        QTest::newRow("null") << "null" << QString() << 0;
        QTest::newRow("plain word") << "\"hello\""
                                    << "hello" << 0;
        QTest::newRow("body object") << "\"" + object + "\""
                                     << "hi" << 2;
        // An object of each length the last group of four takes: none, two or one "=" after it.
        QTest::newRow("body object, no padding") << "\"" + base64("{\"text\":\"a\"}") + "\""
                                                 << "a" << 0;
        QTest::newRow("body object, two =") << "\"" + base64("{\"text\":\"ab\"}") + "\""
                                            << "ab" << 0;
        QTest::newRow("body object, one =") << "\"" + base64("{\"text\":\"abc\"}") + "\""
                                            << "abc" << 0;
        QTest::newRow("sentence") << "\"" + base64("Good morning, team!") + "\""
                                  << "Good morning, team!" << 0;
        QTest::newRow("json array") << "\"" + base64("[1,2]") + "\""
                                    << "[1,2]" << 0;
        QTest::newRow("text that is base64") << "\"YWJj\""
                                             << "abc" << 0;
        QTest::newRow("url-safe text") << "\"Pz8-\""
                                       << "??>" << 0;
        QTest::newRow("missing padding") << "\"YWJjZA\""
                                         << "YWJjZA" << 0;
        QTest::newRow("bad utf-8") << "\"" + base64("\xc3\x28") + "\"" << base64("\xc3\x28") << 0;
        QTest::newRow("number") << "42"
                                << "42" << 0;
    }
    void bodyIsDecoded()
    {
        QFETCH(QString, message);
        QFETCH(QString, text);
        QFETCH(int, photos);
        const auto value = message.isEmpty() ? std::optional<boost::json::value>() : json::parse(message.toUtf8());
        const ChatMessageBody body = ChatMessageBody::decode(value ? &*value : nullptr);
        QCOMPARE(body.text(), text);
        QCOMPARE(body.photos().size(), photos);
    }

    void bodyIsWritten()
    {
        const auto body = ChatMessageBody::make(std::nullopt, {}, {{"chat/a.pdf", "a.pdf"}}, "hé");
        QCOMPARE(QByteArray::fromBase64(body.encode().toLatin1()),
                 QByteArray(
                     "{\"audio\":null,\"photo\":null,\"document\":[{\"fileUrl\":\"chat/a.pdf\",\"fileName\":\"a.pdf\"}],\"text\":\"hé\"}"));
        QCOMPARE(QByteArray::fromBase64(ChatMessageBody::emptyInfo().toLatin1()), QByteArray("{}"));
        const auto raw = jsonValue(
            "{\"document\":[\"x/y/report.pdf\",{\"fileUrl\":\"u\",\"name\":\"N\"},{\"fileUrl\":\"v\"},7],\"photo\":\"one.png\"}");
        const ChatMessageBody read{raw.as_object()};
        QCOMPARE(read.documents().size(), 4);
        QCOMPARE(read.documents()[0].name, "report.pdf");
        QCOMPARE(read.documents()[1].name, "N");
        QCOMPARE(read.documents()[2].name, "Document");
        QCOMPARE(read.documents()[3].url, "7");
        QCOMPARE(read.photos(), QStringList{"one.png"});
    }

    void timestampsAreRead_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<qint64>("expected"); // -1: now
        const qint64 at = QDateTime(QDate(2026, 12, 10), QTime(9, 15), Qt::UTC).toMSecsSinceEpoch();
        QTest::newRow("number") << QString::number(at) << at;
        QTest::newRow("digits as text") << "\"" + QString::number(at) + "\"" << at;
        QTest::newRow("iso with T and zone") << "\"2026-12-10T09:15:00.000000Z\"" << at;
        QTest::newRow("iso with an offset") << "\"2026-12-10T10:45:00+01:30\"" << at;
        QTest::newRow("iso with an offset, no colon") << "\"2026-12-10T04:15:00-0500\"" << at;
        QTest::newRow("iso, milliseconds") << "\"2026-12-10T09:15:00.25Z\"" << at + 250;
        QTest::newRow("iso, microseconds") << "\"2026-12-10T09:15:00.123456Z\""
                                           << QDateTime::fromString("2026-12-10T09:15:00.123456Z", Qt::ISODateWithMs).toMSecsSinceEpoch();
        QTest::newRow("iso, no such day") << "\"2026-02-30T09:15:00Z\"" << qint64(-1);
        QTest::newRow("iso date, local") << "\"2026-12-10 09:15:00\"" << QDateTime(QDate(2026, 12, 10), QTime(9, 15)).toMSecsSinceEpoch();
        QTest::newRow("word") << "\"yesterday\"" << qint64(-1);
        QTest::newRow("null") << "null" << qint64(-1);
    }
    void timestampsAreRead()
    {
        QFETCH(QString, value);
        QFETCH(qint64, expected);
        const QDateTime now(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC);
        Clock::setNow(now);
        QCOMPARE(chatTimestamp(*json::parse(value.toUtf8())), expected < 0 ? now.toMSecsSinceEpoch() : expected);
    }

    void deleteRule_data()
    {
        QTest::addColumn<qint64>("ageSeconds");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("15:59") << qint64(15 * 60 + 59) << false << "admin" << true;
        QTest::newRow("16:00") << qint64(16 * 60) << false << "admin" << false;
        QTest::newRow("future") << qint64(-3600) << false << "admin" << true;
        QTest::newRow("pending") << qint64(10) << true << "admin" << false;
        QTest::newRow("other user") << qint64(10) << false << "staff" << false;
    }
    void deleteRule()
    {
        QFETCH(qint64, ageSeconds);
        QFETCH(bool, pending);
        QFETCH(QString, user);
        QFETCH(bool, allowed);
        const QDateTime now(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC);
        ChatMessageEntry entry;
        entry.username = user;
        entry.id = 5;
        entry.createdAt = now.addSecs(-ageSeconds).toMSecsSinceEpoch();
        if (pending)
            entry.isOptimistic = true;
        QCOMPARE(canDeleteChatMessage(entry, "admin", now), allowed);
        entry.id = nullptr;
        QVERIFY(!canDeleteChatMessage(entry, "admin", now));
    }

    void newestPageIsSortedAndMarkedSeen()
    {
        connectAdmin();
        auto room = openRoom();
        QVERIFY(room->isLoading());
        QTRY_VERIFY(!room->isLoading());
        const auto& list = room->messages();
        QVERIFY(list.size() >= 3);
        for (int i = 1; i < list.size(); ++i)
            QVERIFY(list[i - 1].timestamp() <= list[i].timestamp());
        QTRY_COMPARE(fixture->peer->received("LastSeenMsg").size(), 1);
        // Requests carry the fresh session token and the room as an integer.
        const auto sent = json::parse(fixture->peer->received("GetLastMessagesInRoom").constLast().toUtf8())->as_object();
        QCOMPARE(json::serialize(sent.at("data").at("room")), std::string("1"));
        QCOMPARE(json::textOf(sent.at("data").at("session_token")), *manager->sessionToken());
    }

    void otherRoomsReplyKeepsTheSpinner()
    {
        connectAdmin();
        fixture->peer->setSilentOn("GetLastMessagesInRoom");
        auto room = openRoom();
        QTRY_COMPARE(fixture->peer->received("GetLastMessagesInRoom").size(), 1);
        const qsizetype pages = framesHeard(QStringLiteral("last_messages_in_room"));
        fixture->peer->push(boost::json::object{{"event", "last_messages_in_room"},
                                                {"data", jsonValue("[{\"id\":1,\"room_id\":2,\"username\":\"x\",\"message\":\"aGk=\"}]")}});
        QVERIFY(heardSince(QStringLiteral("last_messages_in_room"), pages));
        QVERIFY(room->isLoading());
        QTRY_VERIFY(!room->isLoading()); // the time-out
        QVERIFY(room->messages().isEmpty());
    }

    // A newest-page request's time-out ends its own loading only: a stale timer leaves a newer request
    // loading until that one's time-out.
    void staleTimeOutLeavesTheNewerRequestLoading()
    {
        connectAdmin();
        fixture->peer->setSilentOn("GetLastMessagesInRoom");
        auto room = std::make_unique<ChatScreen>("1", "Support team", "admin", "", "Group chat", ChatScreen::Timings{10ms, 600ms, 10ms},
                                                 manager.get());
        QTRY_COMPARE(fixture->peer->received("GetLastMessagesInRoom").size(), 1);
        QTest::qWait(300);
        room->_getLastMessages();
        QTest::qWait(450); // past the first request's time-out, before the second one's
        QVERIFY(room->isLoading());
        QTRY_VERIFY(!room->isLoading());
        QVERIFY(room->messages().isEmpty());
    }

    void everyMessageShowsOnce()
    {
        connectAdmin();
        auto room = openRoom();
        QTRY_VERIFY(!room->isLoading());
        const int before = int(room->messages().size());
        // Sent: the peer answers, then echoes it to every connection of the room, the sender's too.
        room->messageField()->setPlainText("one");
        const qsizetype echoes = framesHeard(QStringLiteral("chat_message"));
        room->_sendMessage();
        QTRY_COMPARE(fixture->peer->received("BroadcastMessage").size(), 1);
        QTRY_VERIFY(!room->isSending());
        QCOMPARE(room->messages().constLast().message.text(), "one");
        QVERIFY(room->messages().constLast().hasId());
        const auto one = room->messages().constLast().id;
        QVERIFY(heardSince(QStringLiteral("chat_message"), echoes)); // its echo
        QCOMPARE(countOfId(room->messages(), one.as_int64()), 1);
        QCOMPARE(room->messages().size(), before + 1);
        // Its echo before its answer: the echo confirms it, the answer then changes nothing.
        fixture->peer->setSilentOn("BroadcastMessage");
        room->messageField()->setPlainText("two");
        room->_sendMessage();
        QTRY_VERIFY(room->isSending());
        fixture->peer->push(chatMessage(901, "admin", "two"));
        QTRY_COMPARE(countOfId(room->messages(), 901), 1);
        QVERIFY(!room->isSending());
        const qsizetype answers = framesHeard(QStringLiteral("broadcast_message_response"));
        fixture->peer->push(sendAnswer(901, 1));
        QVERIFY(heardSince(QStringLiteral("broadcast_message_response"), answers));
        QCOMPARE(countOfId(room->messages(), 901), 1);
        QCOMPARE(room->messages().size(), before + 2);
        QVERIFY(std::none_of(room->messages().begin(), room->messages().end(), [](const auto& e) { return e.isPending(); }));
        // A confirmation, then the same message: once. Another user's message leaves pending ones alone.
        room->messageField()->setPlainText("three");
        room->_sendMessage();
        QTRY_VERIFY(room->isSending());
        fixture->peer->push(jsonValue("{\"event\":\"broadcast_message_response\",\"msgid\":902,\"status\":true}").as_object());
        QTRY_COMPARE(countOfId(room->messages(), 902), 1);
        fixture->peer->push(chatMessage(902, "admin", "three"));
        room->messageField()->setPlainText("four");
        room->_sendMessage();
        QTRY_VERIFY(room->isSending());
        fixture->peer->push(chatMessage(903, "staff", "from staff"));
        QTRY_COMPARE(countOfId(room->messages(), 903), 1);
        QCOMPARE(countOfId(room->messages(), 902), 1);
        QCOMPARE(countOfText(room->messages(), "four"), 1);
        QCOMPARE(room->messages().size(), before + 5);

        // Another room's message is not shown.
        const qsizetype messages = framesHeard(QStringLiteral("chat_message"));
        fixture->peer->push(chatMessage(904, "staff", "elsewhere", 2));
        QVERIFY(heardSince(QStringLiteral("chat_message"), messages));
        QCOMPARE(countOfId(room->messages(), 904), 0);
    }

    // Room 1 sends, the user opens room 2 and sends there: room 2's send goes out once room 1's has its
    // answer, so each answer belongs to the send out. An answer naming room 2 before its send went out,
    // or a late one naming room 1 after, settles nothing; room 2's entry takes its own id and says
    // nothing of room 1's. Room 2's deletion names its own message; a deletion's answer for room 1 leaves
    // room 2's deletion waiting for its own.
    void answersActOnTheirOwnRoom_data()
    {
        QTest::addColumn<bool>("earlyAnswer");
        QTest::newRow("an answer for room 2 before its send went out") << true;
        QTest::newRow("answers in the order sent") << false;
    }
    void answersActOnTheirOwnRoom()
    {
        QFETCH(bool, earlyAnswer);
        connectAdmin();
        fixture->peer->setSilentOn("BroadcastMessage");
        auto first = openRoom("1");
        QTRY_VERIFY(!first->isLoading());
        first->messageField()->setPlainText("for room one");
        first->_sendMessage();
        QTRY_COMPARE(fixture->peer->received("BroadcastMessage").size(), 1);
        auto second = openRoom("2");
        QTRY_VERIFY(!second->isLoading());
        QSignalSpy notices(second.get(), &ChatScreen::noticeShown);
        QSignalSpy banners(second.get(), &ChatScreen::deletedBanner);
        second->messageField()->setPlainText("for room two");
        const qsizetype keptBack = requestsKeptBack(QStringLiteral("BroadcastMessage"));
        second->_sendMessage();
        QTRY_VERIFY(second->isSending());
        QTRY_VERIFY(requestsKeptBack(QStringLiteral("BroadcastMessage")) > keptBack); // it waits for room 1's answer
        QCOMPARE(fixture->peer->received("BroadcastMessage").size(), 1);

        const auto answered = [] { return framesHeard(QStringLiteral("broadcast_message_response")); };
        if (earlyAnswer) {
            const qsizetype before = answered();
            fixture->peer->push(sendAnswer(9002, 2));
            QVERIFY(heardSince(QStringLiteral("broadcast_message_response"), before));
            QVERIFY(second->messages().constLast().isPending());
            QVERIFY(second->isSending()); // its own answer or time-out speaks for it
        }
        fixture->peer->push(sendAnswer(9001, 1));
        QTRY_COMPARE(countOfId(first->messages(), 9001), 1);
        QTRY_COMPARE(fixture->peer->received("BroadcastMessage").size(), 2);
        const qsizetype beforeLate = answered();
        fixture->peer->push(sendAnswer(std::nullopt, 1)); // late, for room 1
        QVERIFY(heardSince(QStringLiteral("broadcast_message_response"), beforeLate));
        QVERIFY(second->messages().constLast().isPending());
        fixture->peer->push(sendAnswer(9002, 2));
        QTRY_COMPARE(countOfId(second->messages(), 9002), 1); // its answer handled
        QCOMPARE(countOfId(second->messages(), 9001), 0);
        QVERIFY(!second->messages().constLast().isPending());
        QVERIFY(!second->isSending());
        QCOMPARE(notices.size(), 0);

        fixture->peer->setSilentOn("DeleteMessageInRoom");
        const ChatMessageEntry own = second->messages().constLast();
        QVERIFY(second->_canDeleteMessage(own));
        second->_deleteMessage(own);
        QTRY_COMPARE(fixture->peer->received("DeleteMessageInRoom").size(), 1);
        const auto sent = json::parse(fixture->peer->received("DeleteMessageInRoom").constLast().toUtf8())->as_object().at("data");
        QCOMPARE(json::textOf(sent.at("room")), QStringLiteral("2"));
        QCOMPARE(json::textOf(sent.at("msg_id")), QStringLiteral("9002"));
        const qsizetype deletions = framesHeard(QStringLiteral("delete_messages_in_room"));
        fixture->peer->push(jsonValue("{\"event\":\"delete_messages_in_room\",\"success\":true,\"data\":{\"room_id\":1}}").as_object());
        fixture->peer->push(jsonValue("{\"event\":\"delete_messages_in_room\",\"success\":false,\"data\":{\"room\":\"1\"}}").as_object());
        QVERIFY(heardSince(QStringLiteral("delete_messages_in_room"), deletions + 1)); // both
        QCOMPARE(banners.size(), 0);
        QCOMPARE(notices.size(), 0);
        QCOMPARE(countOfId(second->messages(), 9002), 0);
        // Room 2's own answer (without data: the open room's) refuses: the entry comes back.
        fixture->peer->push(jsonValue("{\"event\":\"delete_messages_in_room\",\"success\":false}").as_object());
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(notices[0][0].toString(), "Failed to delete message");
        QCOMPARE(countOfId(second->messages(), 9002), 1);
    }

    // A message the server stored whose answer was lost with the connection: after the reconnect's
    // catch-up it shows once, nothing is left pending and its send does not time out.
    void lostAnswerShowsOnce()
    {
        connectAdmin(1h); // no reconnect of its own: the test resumes the connection
        auto room = std::make_unique<ChatScreen>("1", "Support team", "admin", "", "Group chat",
                                                 ChatScreen::Timings{10ms, 300ms, 10ms, 60s, 4s}, manager.get());
        QTRY_VERIFY(!room->isLoading());
        QSignalSpy notices(room.get(), &ChatScreen::noticeShown);
        const int before = int(room->messages().size());
        const QString text = QStringLiteral("stored, answer lost");
        // The frame reaches the server and is stored; its answer goes with the connection.
        fixture->peer->setAnswerLostOn("BroadcastMessage");
        room->messageField()->setPlainText(text);
        QElapsedTimer sinceSent;
        sinceSent.start();
        room->_sendMessage();
        QTRY_COMPARE(fixture->peer->received("BroadcastMessage").size(), 1);
        QVERIFY(room->isSending());
        fixture->peer->setAnswerLostOn("BroadcastMessage", false);
        fixture->peer->dropConnections();
        QTRY_VERIFY(!manager->isConnected());

        const auto seen = fixture->peer->received("LastSeenMsg").size();
        manager->resume();
        QTRY_VERIFY_WITH_TIMEOUT(fixture->peer->received("LastSeenMsg").size() > seen, 5000); // caught up
        QCOMPARE(countOfText(room->messages(), text), 1);
        QVERIFY(std::none_of(room->messages().begin(), room->messages().end(), [](const auto& e) { return e.isPending(); }));
        QCOMPARE(room->messages().size(), before + 1);
        QVERIFY(!room->isSending());
        QTest::qWait(int(std::max<qint64>(0, 4200 - sinceSent.elapsed()))); // past the send time-out
        QCOMPARE(notices.size(), 0);
    }

    // A send the server refuses is not sent: its text goes back to the composer, nothing stays pending.
    void refusedSendReturnsItsText_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::newRow("status false") << "{\"event\":\"broadcast_message_response\",\"msgid\":7,\"status\":false}";
        QTest::newRow("no msgid") << "{\"event\":\"broadcast_message_response\",\"status\":true}";
        QTest::newRow("status as text") << "{\"event\":\"broadcast_message_response\",\"msgid\":7,\"status\":\"true\"}";
    }
    void refusedSendReturnsItsText()
    {
        QFETCH(QString, frame);
        connectAdmin();
        auto room = openRoom();
        QTRY_VERIFY(!room->isLoading());
        const int before = int(room->messages().size());
        QSignalSpy notices(room.get(), &ChatScreen::noticeShown);
        fixture->peer->setSilentOn("BroadcastMessage");
        room->messageField()->setPlainText("hello");
        room->_sendMessage();
        QTRY_VERIFY(room->isSending());
        room->messageField()->setPlainText("typed meanwhile");
        fixture->peer->push(frame);
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(notices[0][0].toString(), "Failed to send message");
        QVERIFY(notices[0][1].toBool());
        QCOMPARE(room->messages().size(), before);
        QCOMPARE(room->messageField()->toPlainText(), "hello\ntyped meanwhile");
        QVERIFY(!room->isSending());
    }

    // Every reply (and the time-out) ends the request; one that adds nothing holds paging for the rest of
    // the user's scroll: the next scroll at the top asks again, a message arriving asks nothing.
    void pagingEndsOnEveryReply_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("then"); // "scrolls on", "scrolls again", "a message arrives"
        QTest::addColumn<bool>("asksAgain");
        const QList<std::pair<const char*, QString>> replies{{"empty list", "[]"}, {"not a list", "\"nothing more\""}, {"no reply", {}}};
        for (const auto& [name, data] : replies) {
            QTest::addRow("%s, scrolls on", name) << data << "scrolls on" << false;
            QTest::addRow("%s, scrolls again", name) << data << "scrolls again" << true;
            QTest::addRow("%s, a message arrives", name) << data << "a message arrives" << false;
        }
    }
    void pagingEndsOnEveryReply()
    {
        QFETCH(QString, data);
        QFETCH(QString, then);
        QFETCH(bool, asksAgain);
        connectAdmin();
        auto room = openRoom();
        QTRY_VERIFY(!room->isLoading());
        const int before = int(room->messages().size());
        fixture->peer->setSilentOn("GetPrevMessagesInRoom");
        room->addPendingMessage(ChatMessageBody::make(std::nullopt, {}, {}, "pending"));
        room->onScrollIntent();
        room->onScrollPosition(40);
        QVERIFY(room->isLoadingMore());
        QTRY_COMPARE(fixture->peer->received("GetPrevMessagesInRoom").size(), 1);
        const auto sent = json::parse(fixture->peer->received("GetPrevMessagesInRoom").constLast().toUtf8())->as_object();
        QVERIFY(sent.at("data").at("last_id").is_int64());
        room->onScrollPosition(10); // already paging: nothing more
        if (!data.isEmpty())
            fixture->peer->push(QStringLiteral("{\"event\":\"prev_messages_in_room\",\"data\":%1}").arg(data));
        QTRY_VERIFY(!room->isLoadingMore());
        QCOMPARE(room->messages().size(), before + 1);
        if (data.isEmpty()) // the time-out retired the connection: it is back, registered anew
            QTRY_VERIFY(manager->isConnected() && fixture->peer->sessionCount() >= 2);

        if (then == QLatin1String("scrolls again")) {
            room->onScrollIntent();
        } else if (then == QLatin1String("a message arrives")) {
            fixture->peer->push(chatMessage(900, "staff", "news"));
            QTRY_COMPARE(room->messages().size(), before + 2);
        }
        room->onScrollPosition(0);
        if (asksAgain)
            QTRY_COMPARE(fixture->peer->received("GetPrevMessagesInRoom").size(), 2);
        else
            QTest::qWait(50);
        QCOMPARE(fixture->peer->received("GetPrevMessagesInRoom").size(), asksAgain ? 2 : 1);
        QCOMPARE(room->isLoadingMore(), asksAgain);
    }

    void olderPageGoesInFront()
    {
        connectAdmin();
        auto room = openRoom();
        QTRY_VERIFY(!room->isLoading());
        const auto first = room->messages().constFirst().id;
        fixture->peer->setSilentOn("GetPrevMessagesInRoom");
        room->_loadPreviousMessages();
        QTRY_COMPARE(fixture->peer->received("GetPrevMessagesInRoom").size(), 1);
        fixture->peer->push(
            QStringLiteral("{\"event\":\"prev_messages_in_room\",\"data\":[{\"id\":-2,\"username\":\"staff\",\"message\":\"YWJj\","
                           "\"created_at\":2}, {\"id\":-1,\"username\":\"staff\",\"message\":null,\"created_at\":1}]}"));
        QTRY_COMPARE(room->messages().constFirst().id, boost::json::value(-1));
        QCOMPARE(room->messages()[1].message.text(), "abc");
        QCOMPARE(room->messages()[2].id, first);
    }

    void deletion()
    {
        connectAdmin();
        auto room = openRoom();
        QTRY_VERIFY(!room->isLoading());
        QSignalSpy notices(room.get(), &ChatScreen::noticeShown);
        QSignalSpy banners(room.get(), &ChatScreen::deletedBanner);
        // A seeded message of the administrator is too old: the peer refuses, the entry comes back.
        const auto old = std::find_if(room->messages().begin(), room->messages().end(), [&](const auto& e) { return room->isOwn(e); });
        QVERIFY(old != room->messages().end());
        // A copy: the room's list changes under the iterator below.
        const ChatMessageEntry entry = *old; // NOLINT(performance-unnecessary-copy-initialization)
        const int at = int(old - room->messages().begin());
        const int before = int(room->messages().size());
        room->_deleteMessage(entry);
        QCOMPARE(room->messages().size(), before - 1);
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(notices[0][0].toString(), "Failed to delete message");
        QCOMPARE(room->messages().size(), before);
        QCOMPARE(room->messages()[at].id, entry.id);
        // A fresh message of the own user is deleted.
        room->messageField()->setPlainText("to delete");
        room->_sendMessage();
        QTRY_VERIFY(room->messages().constLast().hasId());
        const ChatMessageEntry fresh = room->messages().constLast();
        QVERIFY(room->_canDeleteMessage(fresh));
        room->_deleteMessage(fresh);
        QTRY_COMPARE(banners.size(), 1);
        QCOMPARE(room->messages().size(), before);
        QCOMPARE(notices.size(), 1);
        // Another user's message is refused by the peer.
        ChatMessageEntry foreign = *std::find_if(room->messages().begin(), room->messages().end(),
                                                 [&](const auto& e) { return !room->isOwn(e); });
        room->_deleteMessage(foreign);
        QTRY_COMPARE(notices.size(), 2);
        QCOMPARE(room->messages().size(), before);
    }

    // A deletion whose frame is not handed over waits for no answer: its message comes back at once, and
    // the next deletion's answer is its own.
    void unsentDeletionComesBack()
    {
        connectAdmin(1h); // no reconnect of its own: the test resumes the connection
        auto room = openRoom();
        QTRY_VERIFY(!room->isLoading());
        QSignalSpy notices(room.get(), &ChatScreen::noticeShown);
        QSignalSpy banners(room.get(), &ChatScreen::deletedBanner);
        const QList<ChatMessageEntry> own = ownEntries(*room);
        QVERIFY(own.size() >= 2);
        const int at = int(
            std::find_if(room->messages().begin(), room->messages().end(), [&](const auto& e) { return e.id == own[0].id; }) -
            room->messages().begin());
        const int before = int(room->messages().size());
        const auto sent = fixture->peer->received("DeleteMessageInRoom").size();
        fixture->peer->dropConnections();
        QTRY_VERIFY(!manager->isConnected()); // no connection: the frame is dropped
        room->_deleteMessage(own[0]);
        QCOMPARE(room->messages().size(), before);
        QCOMPARE(room->messages()[at].id, own[0].id);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices[0][0].toString(), "Failed to delete message");
        QTest::qWait(100);
        QCOMPARE(fixture->peer->received("DeleteMessageInRoom").size(), sent);

        // Connected again and caught up (the catch-up ends with a seen mark), a second deletion (refused:
        // the message is too old) gets the answer.
        const auto seen = fixture->peer->received("LastSeenMsg").size();
        manager->resume();
        QTRY_VERIFY_WITH_TIMEOUT(fixture->peer->received("LastSeenMsg").size() > seen, 5000);
        room->_deleteMessage(own[1]);
        QCOMPARE(countOfId(room->messages(), own[1].id.as_int64()), 0);
        QTRY_COMPARE(notices.size(), 2);
        QCOMPARE(fixture->peer->received("DeleteMessageInRoom").size(), sent + 1);
        QCOMPARE(countOfId(room->messages(), own[0].id.as_int64()), 1);
        QCOMPARE(countOfId(room->messages(), own[1].id.as_int64()), 1);
        QCOMPARE(room->messages().size(), before);
        QCOMPARE(banners.size(), 0);
    }

    // A deletion whose frame went out just before the connection dropped never gets an answer: once the
    // connection is back the page that holds the message says the server still has it, which is told,
    // and the next deletion's answer is its own.
    void deletionLostWithItsConnection()
    {
        connectAdmin(100ms); // the first reconnect waits 200 ms
        auto room = openRoom();
        QTRY_VERIFY(!room->isLoading());
        QSignalSpy notices(room.get(), &ChatScreen::noticeShown);
        const QList<ChatMessageEntry> own = ownEntries(*room); // both too old to delete
        QVERIFY(own.size() >= 2);
        const int before = int(room->messages().size());
        fixture->peer->setSilentOn("DeleteMessageInRoom");
        room->_deleteMessage(own[0]);
        QTRY_COMPARE(fixture->peer->received("DeleteMessageInRoom").size(), 1); // the frame went out
        QCOMPARE(room->messages().size(), before - 1);
        fixture->peer->setSilentOn("DeleteMessageInRoom", false);
        const auto seen = fixture->peer->received("LastSeenMsg").size();
        fixture->peer->dropConnections();
        QTRY_VERIFY_WITH_TIMEOUT(fixture->peer->received("LastSeenMsg").size() > seen, 5000); // caught up
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(notices[0][0].toString(), "Failed to delete message");
        QCOMPARE(countOfId(room->messages(), own[0].id.as_int64()), 1); // the server still holds it
        QCOMPARE(room->messages().size(), before);

        room->_deleteMessage(own[1]);
        QTRY_COMPARE(notices.size(), 2);
        QCOMPARE(notices[1][0].toString(), "Failed to delete message");
        QCOMPARE(countOfId(room->messages(), own[0].id.as_int64()), 1);
        QCOMPARE(countOfId(room->messages(), own[1].id.as_int64()), 1);
        QCOMPARE(room->messages().size(), before);
    }

    void membersAndStatusAnswerOnlyOwnRequests()
    {
        connectAdmin();
        auto room = openRoom();
        QTRY_VERIFY(!room->isLoading());
        QSignalSpy profiles(room.get(), &ChatScreen::roomUsersArrived);
        QSignalSpy notices(room.get(), &ChatScreen::noticeShown);
        const qsizetype statuses = framesHeard(QStringLiteral("user_status_response"));
        fixture->peer->push(jsonValue("{\"event\":\"room_users\",\"users\":[],\"owners\":[]}").as_object());
        fixture->peer->push(
            jsonValue("{\"event\":\"user_status_response\",\"data\":{\"username\":\"staff\",\"status\":true}}").as_object());
        QVERIFY(heardSince(QStringLiteral("user_status_response"), statuses)); // and the members' frame before it
        QCOMPARE(profiles.size(), 0);
        QCOMPARE(notices.size(), 0);
        room->_getRoomDetails();
        QTRY_COMPARE(profiles.size(), 1);
        QCOMPARE(profiles[0][0].value<boost::json::array>().size(), std::size_t(2));
        QCOMPARE(profiles[0][1].value<boost::json::array>().size(), std::size_t(1));
        room->_checkUserStatus("staff");
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(notices[0][0].toString(), "staff is offline");
        QVERIFY(!notices[0][1].toBool());
        // Without a connection the members cannot be asked for.
        fixture->peer->push(jsonValue("{\"event\":\"connection_status\",\"data\":{\"connected\":false}}").as_object());
        QTRY_VERIFY(!room->isConnected());
        room->_getRoomDetails();
        QCOMPARE(notices.constLast()[0].toString(), "Not connected to server");
        QTest::qWait(50);
        QCOMPARE(profiles.size(), 1);
    }

    void catchesUpAfterReconnect()
    {
        connectAdmin(100ms); // the first reconnect waits 200 ms
        auto room = openRoom();
        QTRY_VERIFY(!room->isLoading());
        const int before = int(room->messages().size());
        fixture->peer->forgetSessions();
        OtherClient staff(*fixture->peer);
        QVERIFY(staff.signIn("staff", "chat-staff-8c2a"));
        for (int i = 1; i <= 3; ++i)
            staff.post(1, QStringLiteral("outage %1").arg(i));
        QTRY_COMPARE_WITH_TIMEOUT(room->messages().size(), before + 3, 5000);
        QTest::qWait(200);
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(countOfText(room->messages(), QStringLiteral("outage %1").arg(i)), 1);
        QCOMPARE(room->messages().size(), before + 3);
    }

    void closedRoomLeavesTheTable()
    {
        connectAdmin();
        auto room = openRoom("abc");
        QVERIFY(manager->listenerKeys().contains("chat_abc"));
        QTRY_COMPARE(fixture->peer->received("GetLastMessagesInRoom").size(), 1);
        const auto sent = json::parse(fixture->peer->received("GetLastMessagesInRoom").constLast().toUtf8())->as_object();
        QCOMPARE(json::serialize(sent.at("data").at("room")), std::string("0"));
        room.reset();
        QVERIFY(!manager->listenerKeys().contains("chat_abc"));
    }
};

QUENRIDGE_TEST_MAIN(TestChatRoom)
#include "tst_chat_room.moc"
