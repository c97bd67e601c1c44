// The devserver's chat peer as the chat screens find it: the sign-in reply points at it, it checks the
// access token and the path, and its seed covers every state of the chat screens.
#include "test_main.h"
#include "chat_fixture.h"

#include "core/json.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QWebSocket>

using namespace chattest;

namespace {

// A plain WebSocket client that keeps every frame it receives, parsed.
struct RawClient {
    QWebSocket socket;
    std::vector<boost::json::object> frames;

    // The handler is connected before open(), so the first frame cannot slip past it. It captures
    // this, so a client has to stay at one address; signedIn therefore hands clients out behind a
    // unique_ptr.
    explicit RawClient(const QString& url)
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
            // Text that is not a JSON object is dropped without a trace, so a malformed reply
            // shows up later as a timeout in next().
            if (auto value = json::parse(text.toUtf8()); value && value->is_object())
                frames.push_back(value->as_object());
        });
        socket.open(QUrl(url));
    }
    void send(const boost::json::object& frame) { socket.sendTextMessage(QString::fromStdString(json::serialize(frame))); }

    // The latest frame of the event, waiting for it; an empty object when none came.
    boost::json::object next(const char* event, std::size_t& seen)
    {
        // Up to 100 rounds of 20 ms, about two seconds. The wait has to run the event loop,
        // because textMessageReceived fires from there and fills frames.
        for (int i = 0; i < 100; ++i) {
            // The caller's cursor moves past frames of other events for good. Asking for events in
            // another order than they arrived therefore misses the earlier one, although it is
            // still in frames.
            for (; seen < frames.size(); ++seen)
                if (json::string(frames[seen], "event") == QString(event))
                    return frames[seen++];
            QTest::qWait(20);
        }
        // Callers that go on with at("data") get an exception from the empty object, so a missing
        // reply cannot pass for an empty list.
        return {};
    }
};

} // namespace

class TestChatPeer : public QObject {
    Q_OBJECT

    std::unique_ptr<ChatFixture> fixture;

    // A registered client: its frames and its session token.
    std::pair<std::unique_ptr<RawClient>, std::string> signedIn(const char* username, const char* token)
    {
        auto client = std::make_unique<RawClient>(fixture->peer->socketUrl());
        // Without a connection the pair is a null client and an empty token.
        if (!QTest::qWaitFor([&] { return client->socket.state() == QAbstractSocket::ConnectedState; }))
            return {};
        client->send({{"event", "Register"}, {"username", username}, {"token", token}});
        std::size_t seen = 0;
        const auto reply = client->next("register_success", seen);
        // A failed registration still returns the client, with an empty token: the pointer tells
        // about the connection, the token about the sign-in.
        return {std::move(client), json::string(reply, "data").value_or("").toStdString()};
    }

private slots:
    void init()
    {
        // A new fixture for each test and data row lets the tests compare exact connection counts,
        // starting from zero.
        fixture = std::make_unique<ChatFixture>(false);
        QVERIFY(fixture->ready());
    }
    void cleanup() { fixture.reset(); }

    // The sign-in reply gives the peer's own address; the chat address built from it reaches the peer.
    void signInPointsAtThePeer()
    {
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(fixture->server->apiUrl() + "login"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        QNetworkReply* reply = network.post(request, "username=admin&password=admin123");
        // Creating the spy after post() loses nothing: the reply finishes from the event loop,
        // which runs again only in wait().
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait());
        const auto body = json::parse(reply->readAll());
        reply->deleteLater();
        QVERIFY(body && body->is_object());
        const auto& data = body->as_object().at("data").as_object();
        const QString server = json::string(data, "chat_server").value_or("");
        QCOMPARE(server, QString("ws://127.0.0.1:%1").arg(fixture->peer->port()));
        // Builds the address from the reply's parts with the same helper, then compares it with
        // the peer's own, so a change in either the reply or the helper shows here.
        const QString url = chatSocketUrl(server, json::string(data, "chat_server_ws").value_or(""), fixture->peer->accessToken());
        QCOMPARE(url, fixture->peer->socketUrl());
        QCOMPARE(fixture->peer->accessToken().size(), 44);

        RawClient client(url);
        // The handshake runs in the event loop, so the count is polled rather than read once.
        QTRY_COMPARE(fixture->peer->openConnections(), 1);
    }

    void wrongAddressesAreTurnedAway_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("wrong token") << "/chat/ws/?token=nope";
        QTest::newRow("no token") << "/chat/ws/";
        // Carries the valid token in place of %1, so only the path can be the ground for turning
        // it away.
        QTest::newRow("wrong path") << "/chat/?token=%1";
    }
    void wrongAddressesAreTurnedAway()
    {
        QFETCH(QString, suffix);
        // Rows without %1 pass through arg() unchanged; Qt only prints a warning about the missing
        // marker.
        RawClient client(fixture->peer->address() + suffix.arg(fixture->peer->accessToken()));
        // Waiting for the accepted count first ties the closed state below to a connection the
        // peer took, not to one that never got through.
        QTRY_COMPARE(fixture->peer->connectionsAccepted(), 1);
        QTRY_COMPARE(client.socket.state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(client.socket.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
        QCOMPARE(fixture->peer->openConnections(), 0);
    }

    // Rooms for a user with none and with several; a room without messages, one page, many pages; every
    // kind of body and both kinds of time.
    void seedCoversTheScreens()
    {
        auto [customer, customerSession] = signedIn("customer", "chat-customer-1f7d");
        QVERIFY(customer && !customerSession.empty());
        std::size_t seen = 0;
        customer->send({{"event", "GetRooms"}, {"data", boost::json::object{{"session_token", customerSession}}}});
        QVERIFY(customer->next("get_rooms", seen).at("data").as_array().empty());

        // Kept as a pair with plain variables beside it, because the page lambda captures them;
        // structured bindings can be captured only from C++20 on.
        auto signedInAdmin = signedIn("admin", adminChatToken.toUtf8().constData());
        RawClient* admin = signedInAdmin.first.get();
        const std::string session = signedInAdmin.second;
        QVERIFY(admin);
        // The admin client has its own frames, so the cursor left over from the customer must
        // start again at zero.
        seen = 0;
        admin->send({{"event", "GetRooms"}, {"data", boost::json::object{{"session_token", session}}}});
        QCOMPARE(admin->next("get_rooms", seen).at("data").as_array().size(), std::size_t(3));

        // Fetches one page of a room: the newest without lastId, otherwise the one before that
        // message. The request and the awaited reply change together. The return type is a plain
        // array, so the result does not refer into the temporary frame.
        const auto page = [&](int room, std::optional<std::int64_t> lastId) {
            boost::json::object data{{"session_token", session}, {"room", room}};
            if (lastId)
                data["last_id"] = *lastId;
            admin->send({{"event", lastId ? "GetPrevMessagesInRoom" : "GetLastMessagesInRoom"}, {"data", data}});
            return admin->next(lastId ? "prev_messages_in_room" : "last_messages_in_room", seen).at("data").as_array();
        };
        QVERIFY(page(3, std::nullopt).empty());

        const auto one = page(1, std::nullopt);
        QCOMPARE(one.size(), std::size_t(4));
        QStringList kinds;
        bool iso = false, epoch = false;
        for (const auto& message : one) {
            const auto& record = message.as_object();
            QCOMPARE(json::integer(record, "room_id").value_or(-1), std::int64_t(1));
            // Collected over the whole page: at least one message must have a text time and at
            // least one a whole number.
            iso |= record.at("created_at").is_string();
            epoch |= record.at("created_at").is_int64();
            // The message field is Base64 around a JSON object. All three kind keys must be there,
            // null when unused, because at() throws on a missing key.
            const auto body = json::parse(QByteArray::fromBase64(json::string(record, "message")->toUtf8()));
            QVERIFY(body && body->is_object());
            for (const char* kind : {"audio", "photo", "document"})
                if (!body->as_object().at(kind).is_null())
                    kinds << kind;
        }
        QVERIFY(iso && epoch);
        // Compares the order across messages too. Three entries from four messages mean that at
        // least one message has none of the three.
        QCOMPARE(kinds, (QStringList{"photo", "document", "audio"}));

        auto newest = page(2, std::nullopt);
        QCOMPARE(newest.size(), std::size_t(20));
        std::size_t total = newest.size();
        while (true) {
            // The first entry of a page serves as its oldest message, and its id asks for the page
            // before it. If the pages hold 20, the 45 messages come as 20, 20 and 5, then an empty
            // page ends the loop.
            const auto older = page(2, json::integer(newest.front().as_object(), "id").value_or(0));
            if (older.empty())
                break;
            total += older.size();
            newest = older;
        }
        QCOMPARE(total, std::size_t(45));
    }

    // A message reaches the sender's answer, then every member's socket as a live message, the sender's
    // own too.
    void messagesAreDelivered()
    {
        // Both clients are registered before the message goes out, so both sockets are there to
        // receive it.
        auto [admin, adminSession] = signedIn("admin", adminChatToken.toUtf8().constData());
        auto [staff, staffSession] = signedIn("staff", "chat-staff-8c2a");
        QVERIFY(admin && staff);
        admin->send(
            {{"event", "BroadcastMessage"},
             {"data", boost::json::object{{"session_token", adminSession}, {"room", 1}, {"message", "aGk="}, {"msginfo", "e30="}}}});
        std::size_t adminSeen = 0, staffSeen = 0;
        // The answer must be read before the echo: the cursor only moves forward, so a live
        // message arriving ahead of the answer would be skipped and the search for the echo would
        // fail.
        const auto answer = admin->next("broadcast_message_response", adminSeen);
        QVERIFY(json::boolean(answer, "status").value_or(false));
        const auto live = staff->next("chat_message", staffSeen);
        QVERIFY(json::object(live, "data"));
        QCOMPARE(json::integer(*json::object(live, "data"), "room").value_or(-1), std::int64_t(1));
        // The fallbacks differ, -1 against -2, so two missing ids do not count as equal.
        QCOMPARE(json::integer(*json::object(live, "data"), "id").value_or(-1), json::integer(answer, "msgid").value_or(-2));
        const auto echo = admin->next("chat_message", adminSeen);
        QVERIFY(json::object(echo, "data"));
        QCOMPARE(json::integer(*json::object(echo, "data"), "id").value_or(-1), json::integer(answer, "msgid").value_or(-2));

        fixture->peer->setSilentOn("Ping");
        admin->send({{"event", "Ping"}, {"data", boost::json::object{{"session_token", adminSession}}}});
        // Sent after the silenced Ping as a marker: once its reply is in, a missing ping_response
        // means something without a fixed wait.
        admin->send({{"event", "GetUserStatus"}, {"data", boost::json::object{{"session_token", adminSession}, {"user_id", "staff"}}}});
        const auto status = admin->next("user_status_response", adminSeen);
        QVERIFY(json::boolean(status, "status").value_or(false));
        // Goes through every frame kept, not just those after the cursor, since next() may have
        // stepped over a ping_response.
        for (const auto& frame : admin->frames)
            QVERIFY(json::string(frame, "event") != QString("ping_response"));

        // An unknown session token is answered with an error event instead of get_rooms, so that
        // is the event to wait for.
        admin->send({{"event", "GetRooms"}, {"data", boost::json::object{{"session_token", "forgotten"}}}});
        QCOMPARE(json::string(admin->next("error", adminSeen), "data").value_or(""), QString("Invalid session token"));
    }
};

QUENRIDGE_TEST_MAIN(TestChatPeer)
#include "tst_chat_peer.moc"
