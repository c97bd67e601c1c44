// The chat connection against the devserver's chat peer: decoding and routing, the listener table, the
// exact frames, the heartbeat and re-registration, reconnects and their limits, the guarded connection
// rules, and that no secret reaches the console or a file.
#include "test_main.h"
#include "chat_fixture.h"

#include "core/json.h"

#include <QDirIterator>
#include <QSignalSpy>

using namespace chattest;

namespace {

// Values are compared as serialized text, so a JSON string keeps its quotes: an object reads
// {"a":1}, while the text [1,2] reads "[1,2]" with the quotes around it.
QString jsonText(const boost::json::value& value)
{
    return QString::fromStdString(json::serialize(value));
}

// The waits traced by the reconnects (or the paced registrations), in seconds.
QList<int> tracedWaits(const QString& prefix)
{
    // The number is taken from the end of the traced line, so a line ending in "4s" gives 4. A
    // matching line without such an ending still adds an entry, 0, which makes a changed trace
    // format fail the comparison instead of shortening the list.
    QList<int> waits;
    static const QRegularExpression number(QStringLiteral("(\\d+)s$"));
    for (const QString& line : ConsoleCapture::matching(prefix))
        waits.append(number.match(line).captured(1).toInt());
    return waits;
}

} // namespace

// Each test gets its own peer, stores and console capture from init(), builds its own
// WebSocketManager against that peer, and checks the result from three sides: what the listeners
// heard, which frames and sockets the peer saw, and what was traced. The traces are part of the
// contract here, since waits and attempts are counted from their text.
class TestChatConnection : public QObject {
    Q_OBJECT

    std::unique_ptr<ConsoleCapture> console;
    // Declared after the capture, so even without cleanup() it would be destroyed first, while the
    // capture is still in place.
    std::unique_ptr<ChatFixture> fixture;

    // Connects and waits until the peer holds the socket.
    void connectTo(WebSocketManager& manager, const QString& url = {})
    {
        // The count is taken before connecting because a manager that already holds a socket
        // replaces it: one more accepted connection proves the new socket, and the wait for
        // exactly one open connection proves that the old one is gone.
        const int before = fixture->peer->connectionsAccepted();
        // Without a URL the peer's own address and access token are used, built by the same
        // function that the application settings go through.
        manager.connect(url.isEmpty() ? chatSocketUrl(fixture->peer->address(), "chat/ws", fixture->peer->accessToken()) : url);
        QTRY_COMPARE(fixture->peer->connectionsAccepted(), before + 1);
        QTRY_COMPARE(fixture->peer->openConnections(), 1);
    }

    // Registers with the stored credentials and waits for the session token.
    void registerWith(WebSocketManager& manager)
    {
        // The wait is for any token, so this proves a registration only if the manager holds none
        // yet. With a token left from an earlier registration it would return before the answer
        // came.
        manager.send(WebSocketManager::registerFrame("admin", adminChatToken));
        QTRY_VERIFY(manager.sessionToken().has_value());
    }

    // An address in the form the manager accepts (ws scheme, path with its closing slash, token in
    // the query) but with nobody answering, so that connecting fails at the socket and not at the
    // address check that badAddressesOpenNothing covers.
    QString refusedUrl() const
    {
        QUrl url(testsupport::refusedBaseUrl());
        url.setScheme("ws");
        url.setPath("/chat/ws/");
        url.setQuery("token=" + fixture->peer->accessToken());
        return url.toString();
    }

private slots:
    // Qt Test runs this before each data row too, so rows share no peer, frames or traces. Counts
    // such as connectionsAccepted() therefore start afresh in each row.
    void init()
    {
        // The capture starts before the fixture, so that whatever is traced while the fixture
        // comes up is already caught.
        console = std::make_unique<ConsoleCapture>();
        fixture = std::make_unique<ChatFixture>();
        // If the peer is not ready, the failure here makes Qt Test skip the test function itself,
        // instead of letting its waits run out one after another.
        QVERIFY(fixture->ready());
    }
    void cleanup()
    {
        // The reverse of init(): the fixture goes down while the console is still captured.
        fixture.reset();
        console.reset();
    }

    void chatSocketUrlIsBuilt_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("https") << "https://h"
                               << "p"
                               << "wss://h/p/?token=T";
        // The scheme is replaced once. Replacing each occurrence would also turn the https inside
        // the rest of the address into wss.
        QTest::newRow("only the first https") << "https://h/https://x"
                                              << "p"
                                              << "wss://h/https://x/p/?token=T";
        QTest::newRow("ws kept") << "ws://127.0.0.1:8080"
                                 << "chat/ws"
                                 << "ws://127.0.0.1:8080/chat/ws/?token=T";
        // An http address is not turned into ws. It is built as it stands and turned away later,
        // on connecting (see badAddressesOpenNothing).
        QTest::newRow("http kept") << "http://h"
                                   << "p"
                                   << "http://h/p/?token=T";
        // Empty settings are not an error here: the two separators and the query remain, giving
        // "//?token=T", which has no scheme and no host.
        QTest::newRow("nothing") << ""
                                 << ""
                                 << "//?token=T";
    }
    void chatSocketUrlIsBuilt()
    {
        QFETCH(QString, server);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(chatSocketUrl(server, path, "T"), expected);
    }

    // From the preferences and the access token setting: the environment first, else the file.
    void chatSocketUrlReadsItsSettings()
    {
        // waitFor runs the saving coroutine to its end, so the preference is there before the URL
        // is built from it.
        QVERIFY(QCoro::waitFor(CacheHelper::saveData("chat_server", "https://chat.example", session::Work::now())));
        QVERIFY(QCoro::waitFor(CacheHelper::saveData("chat_server_ws", "chat/ws", session::Work::now())));
        // The token is looked up at each call and not remembered: the same call gives ENV, then
        // nothing, then FILE as the sources change below.
        qputenv("QUENRIDGE_CHAT_ACCESS_TOKEN", "ENV");
        QCOMPARE(chatSocketUrl(), QString("wss://chat.example/chat/ws/?token=ENV"));
        qunsetenv("QUENRIDGE_CHAT_ACCESS_TOKEN");
        // With neither source the URL is still built, with an empty token. The missing token is
        // not reported by this function.
        QCOMPARE(chatSocketUrl(), QString("wss://chat.example/chat/ws/?token="));
        QDir().mkpath(folders::appData());
        QFile file(QDir(folders::appData()).filePath("chat_access_token"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file ends in a newline, as one written by an editor would, and the expected URL has
        // none: the content must be trimmed, or the line break would end up in the query.
        file.write("FILE\n");
        // Closing flushes the token to disk. Without it the next call could read an empty file.
        file.close();
        QCOMPARE(chatSocketUrl(), QString("wss://chat.example/chat/ws/?token=FILE"));
    }

    void framesAreDecodedAndRouted_data()
    {
        QTest::addColumn<QStringList>("keys");     // registered in this order
        QTest::addColumn<QString>("raw");          // pushed by the peer as it stands
        QTest::addColumn<QStringList>("received"); // the keys called, in order
        QTest::addColumn<QString>("data");         // "data" as the first listener saw it; empty: not checked
        const QStringList all{"chat_list", "chat_create", "chat_5", "last_msg_5"};
        // The whole frame is a JSON string whose content is again JSON, so it takes two decodings
        // to reach the object. "custom" is an event without a route of its own, and such events go
        // to all listeners in the order of registration.
        QTest::newRow("double-encoded") << all << "\"{\\\"event\\\":\\\"custom\\\",\\\"data\\\":{\\\"a\\\":1}}\"" << all << R"({"a":1})";
        QTest::newRow("data text holding an object") << all << "{\"event\":\"custom\",\"data\":\"{\\\"a\\\":1}\"}" << all << R"({"a":1})";
        // Text in "data" is replaced by what it holds only if that is an object. A list stays
        // text, which is why the expected value keeps its outer quotes.
        QTest::newRow("data text holding a list") << all << R"({"event":"custom","data":"[1,2]"})" << all << R"("[1,2]")";
        // A frame must come down to an object. Lists, numbers and broken JSON are dropped without
        // calling a listener, and the connection goes on.
        QTest::newRow("a list") << all << "[1,2]" << QStringList() << "";
        QTest::newRow("a number") << all << "42" << QStringList() << "";
        QTest::newRow("not JSON") << all << "{not json" << QStringList() << "";
        // Event names are matched with their case. "Chat_Message" is therefore an unknown event
        // that everyone hears, and its room 5 plays no part, unlike in the chat_message row below.
        QTest::newRow("case-variant name") << all << R"({"event":"Chat_Message","data":{"room":5}})" << all << "";
        // Without a room there is no listener to pick, and the frame is dropped as a whole: the
        // home's "chat_list" does not hear it either.
        QTest::newRow("chat_message without room") << all << R"({"event":"chat_message","data":{"id":1}})" << QStringList() << "";
        // The room is served before the home, although "chat_list" was registered first. The order
        // comes from the route here and not from the table.
        QTest::newRow("chat_message") << all << R"({"event":"chat_message","data":{"id":1,"room":5}})" << QStringList{"chat_5", "chat_list"}
                                      << "";
        // This answer goes round the whole table and then to "chat_list" once more, so the home
        // hears it twice and its listener has to stand the repetition.
        QTest::newRow("broadcast_message_response") << all << R"({"event":"broadcast_message_response","msgid":3,"status":true})"
                                                    << QStringList{"chat_list", "chat_create", "chat_5", "last_msg_5", "chat_list"} << "";
        // A page naming no room that no request waits for answers nothing: nobody hears it (an open room
        // would take it for its own).
        QTest::newRow("empty history asked by none, a room open")
            << QStringList{"chat_list", "chat_5", "last_msg_5"} << R"({"event":"last_messages_in_room","data":[]})" << QStringList() << "";
        QTest::newRow("empty history asked by none, no room open")
            << QStringList{"chat_list", "last_msg_5"} << R"({"event":"last_messages_in_room","data":[]})" << QStringList() << "";
        // The room comes from "room_id" in the page's record, here 9, so the page goes to "chat_9"
        // and then the home. "last_msg_5" belongs to neither and stays silent.
        QTest::newRow("history of a room") << QStringList{"chat_list", "chat_9", "last_msg_5"}
                                           << R"({"event":"prev_messages_in_room","data":[{"id":1,"room_id":9}]})"
                                           << QStringList{"chat_9", "chat_list"} << "";
        // A session token is text. With an object in "data" the event is still routed as a
        // success, but no token is taken from it, as the last check of the test shows.
        QTest::newRow("register_success with object data") << all << R"({"event":"register_success","data":{"token":"x"}})"
                                                           << QStringList{"chat_list", "chat_create"} << R"({"token":"x"})";
        QTest::newRow("get_rooms") << all << R"({"event":"get_rooms","data":[]})" << QStringList{"chat_list"} << "";
        // The room named in the data does not matter for this event: it goes to "chat_create"
        // alone.
        QTest::newRow("update_or_make_room") << all << R"({"event":"update_or_make_room","data":{"room":4}})" << QStringList{"chat_create"}
                                             << "";
        QTest::newRow("ping_response") << all << R"({"event":"ping_response"})" << QStringList() << "";
        QTest::newRow("connection_status") << all << R"({"event":"connection_status","data":{"connected":false}})" << all << "";
        QTest::newRow("error") << all << R"({"event":"error","data":"Room not found"})" << all << R"("Room not found")";
        // A frame without an event is treated like one with an unknown event and goes to everyone.
        QTest::newRow("no event") << all << R"({"data":1})" << all << "1";
    }
    void framesAreDecodedAndRouted()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, raw);
        QFETCH(QStringList, received);
        QFETCH(QString, data);

        // The manager is never registered here, so it holds no token at the start and any token at
        // the end would have come from the pushed frame.
        WebSocketManager manager(scaled());
        QStringList calls;
        QStringList seen;
        bool sentinel = false;
        for (const QString& key : keys)
            manager.addListener(key, [&, key](const boost::json::object& frame) {
                // The sentinel is an unknown event, so it reaches whichever listeners the row
                // registered. It is kept out of the records, which hold the tested frame alone.
                if (json::string(frame, "event") == QString("zz_sentinel")) {
                    sentinel = true;
                    return;
                }
                calls.append(key);
                // Kept in step with the calls, one entry for each. A frame without "data" adds an
                // empty text, so the first entry belongs to the first listener called.
                seen.append(frame.contains("data") ? jsonText(frame.at("data")) : QString());
            });
        connectTo(manager);
        // Frames on one socket arrive in order. Once the sentinel behind it is heard, the tested
        // frame has been dealt with, so "nobody was called" can be checked without waiting some
        // fixed time.
        fixture->peer->push(raw);
        fixture->peer->push(R"({"event":"zz_sentinel"})"); // listening goes on after a dropped frame
        QTRY_VERIFY(sentinel);
        QCOMPARE(calls, received);
        if (!data.isEmpty())
            QCOMPARE(seen.value(0), data);
        QVERIFY(!manager.sessionToken()); // object data keeps the token as it was
    }

    void listenerTable()
    {
        WebSocketManager manager(scaled());
        QStringList calls;
        // The name is captured by value because the returned listener outlives this call: a
        // reference to the parameter would dangle by the time a frame arrives.
        const auto recorder = [&](const QString& name) { return [&calls, name](const boost::json::object&) { calls.append(name); }; };
        for (const char* key : {"chat_list", "chat_create", "chat_5", "last_msg_5", "chat_list_users"})
            manager.addListener(key, recorder(key));

        // Adding under a key that is taken replaces the listener and keeps its place, so
        // "chat_create" stays second, in the key list and in the round below.
        manager.addListener("chat_create", recorder("replaced"));
        QCOMPARE(manager.listenerKeys(), (QStringList{"chat_list", "chat_create", "chat_5", "last_msg_5", "chat_list_users"}));
        // Removing first gives up the place: the same key added again goes to the end. Since
        // broadcasts follow the table, this changes the order of the calls as well.
        manager.removeListener("chat_5");
        manager.addListener("chat_5", recorder("chat_5"));
        QCOMPARE(manager.listenerKeys(), (QStringList{"chat_list", "chat_create", "last_msg_5", "chat_list_users", "chat_5"}));

        connectTo(manager);
        // An event without a route, so the round shows both the order of the table and that the
        // replaced listener is no longer called.
        fixture->peer->push(R"({"event":"anything"})");
        QTRY_COMPARE(calls, (QStringList{"chat_list", "replaced", "last_msg_5", "chat_list_users", "chat_5"}));

        // Two keys survive: the home's "chat_list" and "last_msg_5". "chat_list_users" goes,
        // although it begins like the home's key, so the home is matched by its full name.
        manager.removeAllChatListeners();
        QCOMPARE(manager.listenerKeys(), (QStringList{"chat_list", "last_msg_5"}));
    }

    // A listener that throws is removed: at once when called by key, after the round in a broadcast.
    void failingListenersAreRemoved()
    {
        // Covers the two ways a listener is called, by a round over the whole table and by key,
        // since a removal during a round must not disturb the listeners still to come.
        WebSocketManager manager(scaled());
        QStringList calls;
        manager.addListener("chat_list", [&](const boost::json::object&) { calls.append("chat_list"); });
        manager.addListener("chat_5", [&](const boost::json::object&) {
            calls.append("chat_5");
            throw std::runtime_error("room closed");
        });
        manager.addListener("last_msg_5", [&](const boost::json::object&) { calls.append("last_msg_5"); });
        connectTo(manager);
        // This event goes to everyone. "chat_5" throws in the middle of the round and "last_msg_5"
        // is still called after it, and the table has lost the key once the round is over.
        fixture->peer->push(R"({"event":"user_status_response","user_id":"staff","status":true})");
        QTRY_COMPARE(calls, (QStringList{"chat_list", "chat_5", "last_msg_5"}));
        QCOMPARE(manager.listenerKeys(), (QStringList{"chat_list", "last_msg_5"}));

        // This listener records nothing before it throws, so the frame below adds one call and not
        // two: three so far, and the fourth is the home's.
        manager.addListener("chat_5", [&](const boost::json::object&) { throw std::logic_error("again"); });
        fixture->peer->push(R"({"event":"chat_message","data":{"room":5}})");
        QTRY_COMPARE(calls.size(), 4);
        QCOMPARE(calls.last(), QString("chat_list")); // the home is still served after the room failed
        QCOMPARE(manager.listenerKeys(), (QStringList{"chat_list", "last_msg_5"}));
    }

    // Of each kind whose answer may name no request (sends, deletions) one at a time is out: the next
    // waits until the one out has its answer. A time-out retires the connection: the one out of every
    // kind ends lost, those waiting end unsent, and none goes out on it; so does a loss. An answer of that kind
    // settles the one out, unless it names another room or holds another message's record (an earlier
    // request's late answer); an "error" settles nothing. The listeners hear every answer and can tell
    // one a request has had.
    void answersSettleTheirRequests_data()
    {
        QTest::addColumn<QString>("answer"); // pushed by the peer; empty: the connection drops; "wait": none comes
        QTest::addColumn<QStringList>("settled");
        QTest::addColumn<int>("sendsOut"); // BroadcastMessage frames the peer received in the end
        QTest::addColumn<int>("deletionsOut");
        // An answer without data can contradict nothing, so it settles the send that is out. That
        // lets send 2 go, hence two sends, while the deletions are untouched: the second still
        // waits, hence one.
        QTest::newRow("send, no data") << R"({"event":"broadcast_message_response","msgid":1,"status":true})"
                                       << QStringList{"send 1: answered"} << 2 << 1;
        // A refusal is an answer too. The request ends as answered, and telling success from
        // refusal is left to whoever reads the frame.
        QTest::newRow("refused send, no data") << R"({"event":"broadcast_message_response","msgid":null,"status":false})"
                                               << QStringList{"send 1: answered"} << 2 << 1;
        QTest::newRow("send holding its record") << R"({"event":"broadcast_message_response","msgid":1,"status":true,)"
                                                    R"("data":{"id":1,"room_id":1,"message":"m1"}})"
                                                 << QStringList{"send 1: answered"} << 2 << 1;
        // The send that is out carries "m1" for room 1. This record has the right room but the
        // text "m2", so it belongs to another message: send 1 stays out, send 2 stays held, and
        // one send has reached the peer.
        QTest::newRow("send holding another message's record") << R"({"event":"broadcast_message_response","msgid":1,"status":true,)"
                                                                  R"("data":{"id":1,"room_id":1,"message":"m2"}})"
                                                               << QStringList{} << 1 << 1;
        QTest::newRow("send, room 2") << R"({"event":"broadcast_message_response","msgid":1,"status":true,"data":{"room_id":2}})"
                                      << QStringList{} << 1 << 1;
        // The mirror of the first row. Deletions are settled apart from sends, so delete 2 goes
        // out and send 2 does not.
        QTest::newRow("deletion, no room") << R"({"event":"delete_messages_in_room","success":false})" << QStringList{"delete 1: answered"}
                                           << 1 << 2;
        QTest::newRow("deletion, room 2") << R"({"event":"delete_messages_in_room","success":true,"data":{"room_id":2}})" << QStringList{}
                                          << 1 << 1;
        QTest::newRow("an error") << R"({"event":"error","data":"Invalid session token"})" << QStringList{} << 1 << 1;
        // Send 1 runs out of time first and takes the connection with it. Delete 1 had been sent,
        // so its fate is unknown and it ends lost; the other two never left and end unsent. The
        // entries are in sorted order, as the log is sorted before comparing.
        QTest::newRow("no answer in time") << "wait"
                                           << QStringList{"delete 1: lost", "delete 2: unsent", "send 1: timed out", "send 2: unsent"} << 1
                                           << 1;
        QTest::newRow("connection lost") << QString() << QStringList{"delete 1: lost", "delete 2: unsent", "send 1: lost", "send 2: unsent"}
                                         << 1 << 1;
    }
    void answersSettleTheirRequests()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, settled);
        QFETCH(int, sendsOut);
        QFETCH(int, deletionsOut);
        WebSocketManager::Timings timings = scaled();
        // 300 ms where the time-out is the subject, an hour in the other rows, so that a slow run
        // cannot end a request by time when the row is about something else.
        timings.answerWait = answer == QLatin1String("wait") ? std::chrono::milliseconds(300)
                                                             : std::chrono::milliseconds(std::chrono::hours(1));
        WebSocketManager manager(timings);
        // Tells an answer that settled a request from one that settled none, by asking the manager
        // from within the listener, while the frame is being handed out.
        QList<bool> heard; // per answer a listener heard: a request had it
        manager.addListener("chat_5", [&](const boost::json::object& frame) {
            // Picks out the answers to sends by the ending of their event and those to deletions
            // by their "success" member. An "error" frame has neither and is not recorded, which
            // is why it is waited for in another way below.
            if (json::string(frame, "event").value_or(QString()).endsWith("_response") || frame.contains("success"))
                heard.append(manager.answeredRequest(frame));
        });
        connectTo(manager);
        registerWith(manager);
        // The peer takes these frames without answering, so each request stays out until the test
        // pushes an answer, drops the connection or lets the time run out.
        fixture->peer->setSilentOn("BroadcastMessage");
        fixture->peer->setSilentOn("DeleteMessageInRoom");
        QStringList log;
        // Indexed by the numeric value of ChatRequestEnd, so the order here must follow the
        // enumeration. A value added in its middle would shift the labels.
        const QStringList ends{"answered", "timed out", "lost", "unsent"};
        // The order of sending is send 1, delete 1, send 2, delete 2. Both requests for room 1 go
        // out at once because they are of different kinds, and both for room 2 have to wait.
        for (const int room : {1, 2})
            for (const char* event : {"BroadcastMessage", "DeleteMessageInRoom"}) {
                const QString label = QString(event == std::string_view("BroadcastMessage") ? "send %1" : "delete %1").arg(room);
                boost::json::object data{{"room", room}};
                if (event == std::string_view("BroadcastMessage"))
                    data["message"] = QString("m%1").arg(room).toStdString();
                // A deletion waits twice as long as a send: the send's time-out comes first.
                const auto wait = event == std::string_view("BroadcastMessage") ? timings.answerWait : 2 * timings.answerWait;
                // The result is true for all four, including the two that are held back: it means
                // that the request was taken, not that it is on the wire.
                QVERIFY(manager.send(
                    {{"event", event}, {"data", data}},
                    [&log, &ends, label](ChatRequestEnd end, const boost::json::object*) { log << label + ": " + ends[int(end)]; }, wait));
            }
        // Send 1 went out ahead of this deletion on the same socket, so once the deletion has
        // arrived the sends can be counted without another wait.
        QTRY_COMPARE(fixture->peer->received("DeleteMessageInRoom").size(), 1);
        QCOMPARE(fixture->peer->received("BroadcastMessage").size(), 1); // the second waits for the first's answer
        // Counts the request that is out together with the one held behind it.
        QCOMPARE(manager.requestsAwaiting("BroadcastMessage"), 2);
        if (answer.isEmpty()) {
            fixture->peer->dropConnections();
            QTRY_VERIFY(!manager.isConnected());
        } else if (answer != QLatin1String("wait")) {
            // The count is taken before the push, so that the wait below is for this frame and not
            // for an equal one heard earlier.
            const qsizetype before = framesHeard(answer);
            fixture->peer->push(answer);
            if (answer.contains("error"))
                QVERIFY(heardSince(answer, before));
            else
                QTRY_COMPARE(heard.size(), 1);
            // For an "error" the list is empty and value(0) gives false, which fits, as such a row
            // settles nothing. An answer for room 2 gives one entry that is false as well, and an
            // answer that settles gives true.
            QCOMPARE(heard.value(0), !settled.isEmpty());
        }
        // Rows that settle nothing pass this at once, with zero entries on both sides. The pause
        // that follows gives a wrong, late ending the time to show itself.
        QTRY_COMPARE_WITH_TIMEOUT(log.size(), settled.size(), 3000);
        QTest::qWait(50);
        // The order in which the requests of a dying connection are told is not part of the rule,
        // so the log is sorted before it is compared.
        log.sort();
        QCOMPARE(log, settled);
        if (sendsOut >= 0) {
            // The frames at the peer confirm what the log says: where send 2 ended unsent, the
            // count must still be one, even if the manager has connected again meanwhile.
            QCOMPARE(fixture->peer->received("BroadcastMessage").size(), sendsOut);
            QCOMPARE(fixture->peer->received("DeleteMessageInRoom").size(), deletionsOut);
        }
    }

    // A history page goes to the request it answers: one page request of each kind is out at a time, an
    // empty page (naming no room) reaches only the asker that is waiting for it, not the open room,
    // and the home's own request (no asker of its own) hears it on "chat_list".
    void historyPagesReachTheirAsker()
    {
        WebSocketManager manager(scaled());
        QStringList heard; // "<key>: <data>"
        // Two listeners stand for the home and for an open room 5. The room must not hear pages
        // that another asker is waiting for.
        for (const char* key : {"chat_list", "chat_5"})
            manager.addListener(key, [&heard, key](const boost::json::object& frame) {
                if (json::string(frame, "event") == QString("last_messages_in_room"))
                    heard << QString("%1: %2").arg(key, jsonText(frame.at("data")));
            });
        connectTo(manager);
        registerWith(manager);
        fixture->peer->setSilentOn("GetLastMessagesInRoom");
        // Without an asker the request carries an empty handler, which is how the home asks: its
        // page then has to come by way of the listener table.
        const auto ask = [&](int room, const QString& asker) {
            ChatAnswerHandler onAnswer;
            if (!asker.isEmpty())
                onAnswer = [&heard, asker](ChatRequestEnd end, const boost::json::object* answer) {
                    // The answer is null when the request ended without one, so the pointer is
                    // tested before it is read, and the way it ended is noted instead.
                    heard << asker + ": " +
                            (answer ? jsonText(answer->at("data")) : QString(end == ChatRequestEnd::Lost ? "lost" : "timed out"));
                };
            QVERIFY(manager.send({{"event", "GetLastMessagesInRoom"}, {"data", boost::json::object{{"room", room}}}}, onAnswer));
        };
        // Room 7 has no listener in the table and room 5 has one, so the two askers show both
        // cases. The third request is queued behind them.
        ask(7, "room 7");
        ask(5, "room 5");
        ask(9, QString()); // the home's
        QTRY_COMPARE(fixture->peer->received("GetLastMessagesInRoom").size(), 1);
        // The page names no room, so nothing but the request that is out can tell whose it is.
        // Room 7 gets it, and neither the open room 5 nor the home does.
        fixture->peer->push(R"({"event":"last_messages_in_room","data":[]})");
        // The page ends the request for room 7, and that is what lets the one for room 5 leave.
        QTRY_COMPARE(fixture->peer->received("GetLastMessagesInRoom").size(), 2);
        QCOMPARE(heard, QStringList({"room 7: []"}));
        // This page names room 5. The asker hears it and then the home, but no "chat_5" entry
        // appears in the list: the room is not told twice.
        fixture->peer->push(R"({"event":"last_messages_in_room","data":[{"id":1,"room_id":5}]})");
        QTRY_COMPARE(fixture->peer->received("GetLastMessagesInRoom").size(), 3);
        QCOMPARE(heard, QStringList({"room 7: []", R"(room 5: [{"id":1,"room_id":5}])", R"(chat_list: [{"id":1,"room_id":5}])"}));
        const QString empty = QStringLiteral(R"({"event":"last_messages_in_room","data":[]})");
        // Both pushes have the same text, so they are told apart by count: one more than before
        // for the first, two more for the second.
        const qsizetype before = framesHeard(empty);
        fixture->peer->push(empty);
        fixture->peer->push(empty);             // asked by none: nobody
        QVERIFY(heardSince(empty, before + 1)); // both
        // Two empty pages arrived and one entry was added. The first answered the home's request;
        // the second found no request out and was dropped.
        QCOMPARE(heard.size(), 4);
        QCOMPARE(heard.constLast(), QString("chat_list: []"));
        QCOMPARE(heard.size(), 4);
        QCOMPARE(fixture->peer->received("GetLastMessagesInRoom").size(), 3);
    }

    // The bytes on the wire: "Register" at the top level, the heartbeat "Ping", a data frame.
    void framesGoOutExactly()
    {
        // A heartbeat every 20 ms, so that a ping comes soon after registering.
        WebSocketManager manager(scaled(std::chrono::milliseconds(20)));
        manager.addListener("chat_list", [](const boost::json::object&) {});
        connectTo(manager);
        QVERIFY(manager.send(WebSocketManager::registerFrame("admin", adminChatToken)));
        QTRY_VERIFY(manager.sessionToken().has_value());
        const QString session = *manager.sessionToken();
        // The caller puts the session token into the data itself. The exact comparison below shows
        // that nothing is added to a frame or reordered on its way out.
        QVERIFY(manager.send(
            {{"event", "GetLastMessagesInRoom"}, {"data", boost::json::object{{"session_token", session.toStdString()}, {"room", 7}}}}));
        QTRY_VERIFY(!fixture->peer->received("Ping").isEmpty());
        QTRY_VERIFY(!fixture->peer->received("GetLastMessagesInRoom").isEmpty());
        // The literal spells out the value of adminChatToken, so the two have to change together.
        // Unlike the other frames, this one has no "data" member.
        QCOMPARE(fixture->peer->received("Register").value(0),
                 QString(R"({"event":"Register","username":"admin","token":"chat-admin-4e1b"})"));
        QCOMPARE(fixture->peer->received("Ping").value(0), QString(R"({"event":"Ping","data":{"session_token":"%1"}})").arg(session));
        QCOMPARE(fixture->peer->received("GetLastMessagesInRoom").value(0),
                 QString(R"({"event":"GetLastMessagesInRoom","data":{"session_token":"%1","room":7}})").arg(session));
        QCOMPARE(CacheHelper::getString("chat_session_token"), session);
    }

    void getUserStatusNeedsASession()
    {
        WebSocketManager manager(scaled());
        manager.addListener("chat_list", [](const boost::json::object&) {});
        connectTo(manager);
        // No session yet, so this call sends nothing, and it is not kept for later either: after
        // registering, the single frame at the peer is the one from the second call.
        manager.getUserStatus("staff");
        registerWith(manager);
        manager.getUserStatus("staff");
        QTRY_COMPARE(fixture->peer->received("GetUserStatus").size(), 1);
        QCOMPARE(fixture->peer->received("GetUserStatus").value(0),
                 QString(R"({"event":"GetUserStatus","data":{"username":"staff","session_token":"%1"}})").arg(*manager.sessionToken()));
    }

    // Every registration restarts the refresh, which sends "Register" with the stored credentials.
    void registrationIsRefreshed()
    {
        // The heartbeat is put an hour away and the refresh brought down to 30 ms, so the repeated
        // frames can come from the refresh alone.
        WebSocketManager manager(scaled(std::chrono::hours(1), std::chrono::milliseconds(30)));
        manager.addListener("chat_list", [](const boost::json::object&) {});
        connectTo(manager);
        registerWith(manager);
        // The first is the one sent by registerWith, so three mean that the refresh has come round
        // at least twice, and thus that it starts again after its own registration.
        QTRY_VERIFY(fixture->peer->received("Register").size() >= 3);
        for (const QString& frame : fixture->peer->received("Register"))
            QCOMPARE(frame, QString(R"({"event":"Register","username":"admin","token":"chat-admin-4e1b"})"));
        // Disposing has to stop the refresh: the 100 ms that follow would hold three more rounds
        // of it.
        manager.dispose();
        const int sent = fixture->peer->received("Register").size();
        QTest::qWait(100);
        QCOMPARE(fixture->peer->received("Register").size(), sent);
    }

    void noPingWithoutASession()
    {
        WebSocketManager manager(scaled(std::chrono::milliseconds(5)));
        connectTo(manager);
        // The heartbeat goes on ticking without a session and traces each ping that it leaves out.
        // Waiting for three of those proves that the timer ran, so the empty list at the peer
        // means something.
        QTRY_VERIFY(ConsoleCapture::matching("Ping skipped").size() >= 3);
        QVERIFY(fixture->peer->received("Ping").isEmpty());
    }

    void reconnectsBackOffThenStop()
    {
        WebSocketManager manager(scaled());
        // Connects directly, as connectTo would wait for the peer to accept a socket, which does
        // not happen at this address.
        manager.connect(refusedUrl());
        QTRY_VERIFY_WITH_TIMEOUT(!ConsoleCapture::matching("Max reconnect attempts reached.").isEmpty(), 10000);
        // The wait doubles from 2 s and is capped at 30, which the fifth would pass with 32. The
        // traced waits add up to 210 s; the scaled timings run them much faster, so the trace
        // shows the nominal values and not the time spent.
        QCOMPARE(tracedWaits("Reconnecting in"), (QList<int>{2, 4, 8, 16, 30, 30, 30, 30, 30, 30}));
        // The first connect is not counted as a reconnect, so the limit of ten means eleven tries
        // in all. The pause afterwards shows that none follows.
        QCOMPARE(ConsoleCapture::matching("Reconnect attempt").size(), 10);
        QTest::qWait(100);
        QCOMPARE(ConsoleCapture::matching("Reconnect attempt").size(), 10);
        QVERIFY(!manager.isConnected());
    }

    // A completed handshake sets the count back; the next loss starts from 2 s again.
    void handshakeResetsTheCount()
    {
        WebSocketManager manager({std::chrono::hours(1), std::chrono::hours(1), std::chrono::milliseconds(3)});
        manager.addListener("chat_list", [](const boost::json::object&) {});
        fixture->peer->setRefuseConnections(true);
        manager.connect(fixture->peer->socketUrl());
        // Lets the waits grow past 2 s first. Otherwise a count that was never set back would go
        // unnoticed at the end.
        QTRY_VERIFY(manager.reconnectAttempts() >= 3);
        fixture->peer->setRefuseConnections(false);
        QTRY_COMPARE(fixture->peer->openConnections(), 1);
        QTRY_COMPARE(manager.reconnectAttempts(), 0);
        QVERIFY(manager.isConnected());
        // The number of waits traced so far is also the index of the next one, so value(waits)
        // below is the first wait after the new loss, and it must be 2 again.
        const int waits = tracedWaits("Reconnecting in").size();
        fixture->peer->dropConnections();
        QTRY_VERIFY(tracedWaits("Reconnecting in").size() > waits);
        QCOMPARE(tracedWaits("Reconnecting in").value(waits), 2);
        QTRY_COMPARE(fixture->peer->openConnections(), 1);
    }

    void badAddressesOpenNothing_data()
    {
        QTest::addColumn<QString>("url");
        // The same kind of address that chatSocketUrl leaves as http: it is refused here, before a
        // socket is opened.
        QTest::newRow("http") << "http://127.0.0.1:1/chat/ws/";
        QTest::newRow("no scheme") << "127.0.0.1/chat/ws/";
        // Plain ws is accepted for the test's own peer, but not for a different host.
        QTest::newRow("ws to another host") << "ws://chat.invalid/chat/ws/?token=x";
    }
    // Tried once more after 2 s, then given up; no socket is held meanwhile.
    void badAddressesOpenNothing()
    {
        QFETCH(QString, url);
        WebSocketManager manager(scaled());
        manager.connect(url);
        QVERIFY(!manager.isConnected());
        // The first try and one more. A refused connection gets ten retries, a bad address gets
        // one.
        QTRY_COMPARE(ConsoleCapture::matching("Connect failed").size(), 2);
        QTest::qWait(60);
        QCOMPARE(ConsoleCapture::matching("Connecting to").size(), 2);
        QCOMPARE(tracedWaits("Reconnecting in"), QList<int>{2});
        QVERIFY(!manager.isConnected());
    }

    void sendWithoutAChannelOpensNothing()
    {
        {
            // This manager was never given an address, so the send has nothing to open and reports
            // the frame as not taken.
            WebSocketManager fresh(scaled());
            QVERIFY(!fresh.send({{"event", "GetRooms"}, {"data", boost::json::object{}}}));
        }
        WebSocketManager manager(scaled());
        connectTo(manager);
        manager.dispose();
        // Waits until the peer has seen the socket close, so that a connection opened by the send
        // below would show in the counts.
        QTRY_COMPARE(fixture->peer->openConnections(), 0);
        // After dispose a send is refused and opens nothing. This differs from a manager that has
        // run out of attempts, where a send starts a new one (see neverTwoOpenSockets).
        QVERIFY(!manager.send({{"event", "GetRooms"}, {"data", boost::json::object{}}}));
        QTest::qWait(60);
        QCOMPARE(fixture->peer->connectionsAccepted(), 1);
        QVERIFY(fixture->peer->received().isEmpty());
        // Closing on purpose is not a loss, so no reconnect may be planned for it.
        QVERIFY(ConsoleCapture::matching("Reconnecting in").isEmpty());
    }

    // Connect, replace and send-without-channel cycles never leave the peer two sockets of ours.
    void neverTwoOpenSockets()
    {
        WebSocketManager manager(scaled());
        manager.addListener("chat_list", [](const boost::json::object&) {});
        for (int i = 1; i <= 3; ++i) {
            // From the second round on, this replaces a live socket. The pause after it gives a
            // surplus connection, such as one from a reconnect, the time to appear.
            connectTo(manager);
            QTest::qWait(20);
            QCOMPARE(fixture->peer->openConnections(), 1);
        }
        // Out of attempts, then a send: the frame is dropped and exactly one attempt opens a socket.
        fixture->peer->setRefuseConnections(true);
        // The peer is refusing by now, so each reconnect that follows this drop fails and the
        // attempts run out.
        fixture->peer->dropConnections();
        QTRY_VERIFY_WITH_TIMEOUT(!ConsoleCapture::matching("Max reconnect attempts reached.").isEmpty(), 10000);
        fixture->peer->setRefuseConnections(false);
        // Taken after the refusals, so that the comparison below counts nothing but what the two
        // sends cause.
        const int accepted = fixture->peer->connectionsAccepted();
        // False, because there is no channel to take the frame, yet the call starts a new attempt.
        // The second send finds that attempt under way and is queued for it, so one GetRooms
        // arrives and not two.
        QVERIFY(!manager.send({{"event", "GetRooms"}, {"data", boost::json::object{}}}));
        QVERIFY(manager.send({{"event", "GetRooms"}, {"data", boost::json::object{}}})); // opening: queued
        QTRY_COMPARE(fixture->peer->openConnections(), 1);
        QTest::qWait(60);
        QCOMPARE(fixture->peer->connectionsAccepted(), accepted + 1);
        QCOMPARE(fixture->peer->openConnections(), 1);
        QCOMPARE(fixture->peer->received("GetRooms").size(), 1);
    }

    // A peer that always refuses gets "Register" at the reconnect waits, ten times, then no more.
    void refusedRegistrationIsPacedAndBounded()
    {
        WebSocketManager manager(scaled());
        manager.addListener("chat_list", [](const boost::json::object&) {});
        connectTo(manager);
        fixture->peer->setRefuseRegistration(true);
        // Not registerWith, whose wait for a token could not succeed against a peer that refuses.
        manager.send(WebSocketManager::registerFrame("admin", adminChatToken));
        QTRY_VERIFY_WITH_TIMEOUT(!ConsoleCapture::matching("Registration refused 10 times").isEmpty(), 10000);
        QTest::qWait(100);
        // The one sent above and ten repeats, which matches the ten waits traced below.
        QCOMPARE(fixture->peer->received("Register").size(), 11);
        QCOMPARE(tracedWaits("Registering again in"), (QList<int>{2, 4, 8, 16, 30, 30, 30, 30, 30, 30}));
        QVERIFY(!manager.sessionToken());

        // A later success counts again from the start.
        fixture->peer->setRefuseRegistration(false);
        // Holding no token at this point, checked above, makes the wait inside registerWith a real
        // one.
        registerWith(manager);
        fixture->peer->setRefuseRegistration(true);
        // Refusing was switched on first, so the registration that this error sets off is refused
        // too and the pacing begins anew.
        fixture->peer->push(R"({"event":"register_error","data":"expired"})");
        // Eleven from the first series, one from registerWith and at least one set off by the
        // error. The first series left waits 0 to 9, so index 10 is the first of the new one and
        // must be 2 s again.
        QTRY_VERIFY(fixture->peer->received("Register").size() >= 13);
        QCOMPARE(tracedWaits("Registering again in").value(10), 2);
    }

    // The peer restarts: it drops every socket and forgets every session.
    void restartOfThePeer()
    {
        WebSocketManager manager(scaled());
        QStringList roomFrames;
        manager.addListener("chat_list", [](const boost::json::object&) {});
        manager.addListener("chat_1",
                            [&](const boost::json::object& frame) { roomFrames.append(json::string(frame, "event").value_or("")); });
        // The signal marks the end of the recovery: a new connection and a new session on it. It
        // must come once for one restart.
        QSignalSpy reregistered(&manager, &WebSocketManager::reregistered);
        connectTo(manager);
        registerWith(manager);
        const QString before = *manager.sessionToken();

        // Frames sent while the new handshake runs: the new channel is there, the peer has not taken it yet.
        const int opened = ConsoleCapture::matching("Channel opening").size();
        bool sentDuringHandshake = false;
        QTimer poll;
        // An interval of 0 fires on each pass of the event loop, which is needed to hit the short
        // time between the new channel and its acceptance by the peer.
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Sends once, and only while a new channel is opening and the peer holds no socket.
            // Outside that window the frames would test a plain send or a dropped one.
            if (sentDuringHandshake || ConsoleCapture::matching("Channel opening").size() == opened ||
                fixture->peer->openConnections() != 0)
                return;
            for (int n = 1; n <= 3; ++n)
                QVERIFY(manager.send({{"event", "Probe"}, {"data", boost::json::object{{"n", n}}}}));
            sentDuringHandshake = true;
        });
        // Cleared before the restart, so that the frames counted below all belong to the time
        // after it.
        fixture->peer->clearFrames();
        fixture->peer->forgetSessions();
        poll.start();
        QTRY_VERIFY(sentDuringHandshake);
        QTRY_COMPARE(reregistered.size(), 1);
        // The peer has forgotten the old session, so keeping the old token would leave the manager
        // with one that is worth nothing.
        QVERIFY(manager.sessionToken() && *manager.sessionToken() != before);

        QStringList incoming = fixture->peer->received();
        // "Register" and the three probes. It comes first although the probes were sent earlier,
        // so queued frames are held until it has gone, and then leave in the order they were sent.
        QCOMPARE(incoming.size(), 4);
        QVERIFY(incoming.takeFirst().contains(R"("event":"Register")"));
        QCOMPARE(incoming,
                 (QStringList{R"({"event":"Probe","data":{"n":1}})", R"({"event":"Probe","data":{"n":2}})",
                              R"({"event":"Probe","data":{"n":3}})"}));
        // Connections are numbered as they are accepted, so the latest number on each incoming
        // frame shows that none slipped out on the old socket.
        for (const auto& frame : fixture->peer->frames())
            if (frame.incoming)
                QCOMPARE(frame.connection, fixture->peer->connectionsAccepted());

        // The listeners were added before the restart and are not added again: the table has to
        // outlive the connection.
        fixture->peer->push(R"({"event":"chat_message","data":{"id":9,"room":1}})");
        QTRY_VERIFY(roomFrames.contains("chat_message"));
    }

    // A whole run: no access token, chat credential or session token on the console or in any file.
    void noSecretLeaks()
    {
        QStringList secrets{fixture->peer->accessToken(), adminChatToken};
        {
            // A ping every 50 ms (fewer than a burst a second however long the run) and a session refresh
            // every 40 ms: the token each registration gives is read as the list hears of it, before the
            // next refresh can replace it.
            WebSocketManager manager(scaled(std::chrono::milliseconds(50), std::chrono::milliseconds(40)));
            QStringList tokens;
            // Reading the token inside the listener relies on the manager storing it before it
            // calls the listeners for the same frame.
            manager.addListener("chat_list", [&manager, &tokens](const boost::json::object& frame) {
                if (json::string(frame, "event") == QLatin1String("register_success") && manager.sessionToken())
                    tokens << *manager.sessionToken();
            });
            manager.addListener("chat_1", [](const boost::json::object&) {});
            connectTo(manager);
            registerWith(manager);
            // These frames carry the token in their own text, so whatever is traced about outgoing
            // frames has to leave it out.
            manager.send({{"event", "GetRooms"}, {"data", boost::json::object{{"session_token", manager.sessionToken()->toStdString()}}}});
            manager.send({{"event", "GetLastMessagesInRoom"},
                          {"data", boost::json::object{{"session_token", manager.sessionToken()->toStdString()}, {"room", 1}}}});
            manager.getUserStatus("staff");
            QTRY_VERIFY(fixture->peer->received("Ping").size() >= 2);
            // Two unusual shapes of the same event, one encoded twice and one with the data ahead
            // of the event name. Both hold a token that the trace must not show.
            fixture->peer->push("\"{\\\"event\\\":\\\"register_success\\\",\\\"data\\\":\\\"sess-double-encoded-1\\\"}\"");
            fixture->peer->push(R"({"data":"sess-data-first-2","event":"register_success"})");
            // Waiting for the second is enough, as the first went ahead of it on the same socket.
            QTRY_VERIFY(tokens.contains(QString("sess-data-first-2")));
            // Takes the run through a refused registration as well, and forgetSessions below
            // through a restart, so the traces of both recoveries are searched too.
            fixture->peer->push(R"({"event":"register_error","data":"expired"})");
            QTRY_VERIFY(fixture->peer->received("Register").size() >= 3);
            QTRY_VERIFY(manager.sessionToken().has_value());
            fixture->peer->forgetSessions();
            QTRY_VERIFY(!ConsoleCapture::matching("Registered again").isEmpty());
            manager.dispose();
        }
        // Named by hand, since the loop below reads only frames that are objects and would pass
        // over the one encoded twice.
        secrets << "sess-double-encoded-1"
                << "sess-data-first-2";
        // Collects the tokens that the peer itself gave out during the run, refreshes included,
        // from the frames it sent.
        for (const auto& frame : fixture->peer->frames())
            if (const auto value = json::parse(frame.text.toUtf8());
                !frame.incoming && value && value->is_object() && json::string(value->as_object(), "event") == QString("register_success"))
                secrets << json::string(value->as_object(), "data").value_or("");
        // Two fixed secrets, the two pushed ones and at least two from the frames. This keeps the
        // search from passing because the loop found nothing.
        QVERIFY(secrets.size() >= 6);

        const QString console = ConsoleCapture::text();
        // An empty capture would hold no secret either. These two checks prove that the connection
        // did trace, heartbeat included, before its text is searched.
        QVERIFY(console.contains("[WebSocket]"));
        QVERIFY(console.contains("Ping"));
        // The stores are closed before the search, so that the files are read after the last
        // writes to them.
        testsupport::closeStores();
        for (const QString& secret : secrets) {
            QVERIFY2(!console.contains(secret), qPrintable(secret));
            // Goes through the whole tree under the fixture's stores, so a file added by a later
            // change is searched without being listed here.
            QDirIterator files(fixture->stores.path(), QDir::Files, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                QFile file(files.next());
                // A file that cannot be opened fails the test: passing over it would leave it
                // unsearched.
                QVERIFY(file.open(QIODevice::ReadOnly));
                QVERIFY2(!file.readAll().contains(secret.toUtf8()), qPrintable(file.fileName()));
            }
        }
    }
};

// The class is declared in a .cpp, so the code that moc generates for it is included below, after
// the full class.
QUENRIDGE_TEST_MAIN(TestChatConnection)
#include "tst_chat_connection.moc"
