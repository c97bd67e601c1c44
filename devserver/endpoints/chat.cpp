// The chat peer: the chat protocol over a WebSocket on 127.0.0.1, with the seeded rooms and messages.
#include "chat_peer.h"

#include "devserver.h"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <QDateTime>
#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <utility>

namespace devserver {

namespace {

using boost::json::array;
using boost::json::object;
using boost::json::value;

// Epoch milliseconds of a message's "created_at": a number, a text of digits or an ISO-8601 text.
qint64 sentAt(const value* at)
{
    // A message whose time is absent or unreadable counts as sent at 0, the start of 1970, so the
    // age check on deletion takes it as far too old to delete.
    if (!at)
        return 0;
    if (at->is_int64())
        return at->get_int64();
    if (at->is_string()) {
        const QString text = QString::fromUtf8(at->get_string().data(), qsizetype(at->get_string().size()));
        bool ok = false;
        // Digits are tried before a date. An ISO text such as "2024-05-01T10:00:00.000Z" holds
        // characters toLongLong refuses, so ok turns false and the date parser gets it.
        const qint64 ms = text.toLongLong(&ok);
        if (ok)
            return ms;
        const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
        return parsed.isValid() ? parsed.toMSecsSinceEpoch() : 0;
    }
    return 0;
}

// The text of a JSON value: a string gives its contents, null or an absent value gives an empty
// text, and anything else its JSON form. The number 7 and the string "7" both give "7", so ids and
// names compare equal whichever way a client writes them.
QString str(const value* v)
{
    if (!v)
        return {};
    if (const auto* s = v->if_string())
        return QString::fromUtf8(s->data(), qsizetype(s->size()));
    if (v->is_null())
        return {};
    return QString::fromStdString(boost::json::serialize(*v));
}

// An id or count as a number, taken from a number or a text of digits. What cannot be read gives
// 0, and a fraction is cut off (3.9 gives 3). Generated ids start at 1, so callers can use 0 for
// "none given".
std::int64_t integer(const value* v)
{
    if (!v)
        return 0;
    if (v->is_int64())
        return v->get_int64();
    if (v->is_uint64())
        return std::int64_t(v->get_uint64());
    if (v->is_double())
        return std::int64_t(v->get_double());
    if (v->is_string())
        return str(v).toLongLong();
    return 0;
}

// Names are compared exactly, upper and lower case apart. A room without a "users" array has no
// members.
bool hasUser(const object& room, const QString& username)
{
    const auto* users = room.if_contains("users");
    if (!users || !users->is_array())
        return false;
    return std::any_of(users->get_array().begin(), users->get_array().end(), [&](const value& user) { return str(&user) == username; });
}

// Seeded messages plus the generated ones, alternating ISO and epoch-millisecond times.
void loadSeed(const QString& seedDir, QString& accessToken, int& pageSize, array& rooms, array& messages)
{
    QFile file(seedDir + QStringLiteral("/chat/chat.json"));
    // Without the seed file, the token, page size, rooms and messages keep the values the caller
    // passed in, and nothing is logged. A file that is there but malformed is reported below.
    if (!file.open(QIODevice::ReadOnly))
        return;
    boost::system::error_code error;
    value seed = boost::json::parse(file.readAll().toStdString(), error);
    if (error || !seed.is_object()) {
        qWarning("devserver: chat/chat.json is not a JSON object, ignored");
        return;
    }
    object& s = seed.get_object();
    accessToken = str(s.if_contains("access_token"));
    // A missing, zero or negative size keeps the page size as it was, so history() has a positive
    // number to cut by when it started with one.
    if (const auto size = integer(s.if_contains("page_size")); size > 0)
        pageSize = int(size);
    if (auto* list = s.if_contains("rooms"); list && list->is_array())
        rooms = list->get_array();
    if (auto* list = s.if_contains("messages"); list && list->is_array())
        messages = list->get_array();
    // Generated messages continue above the highest seeded id: with seeded ids 3 and 8 the first
    // generated one is 9. history() sorts and pages by id, so ids must rise in the order of
    // sending.
    std::int64_t nextId = 1;
    for (const auto& m : messages)
        nextId = std::max(nextId, integer(m.as_object().if_contains("id")) + 1);
    if (auto* generated = s.if_contains("generated"); generated && generated->is_array()) {
        for (const auto& g : generated->get_array()) {
            const object& batch = g.as_object();
            const auto* usersValue = batch.if_contains("users");
            const array users = usersValue && usersValue->is_array() ? usersValue->get_array() : array{};
            QDateTime at = QDateTime::fromString(str(batch.if_contains("start")), Qt::ISODateWithMs);
            const std::int64_t step = integer(batch.if_contains("step_minutes"));
            const QString text = str(batch.if_contains("text"));
            // i starts at 1 while the time moves on only after a pass, so message 1 is sent at
            // "start" and message 3 two steps later. The "%1" in the batch's text becomes i.
            for (std::int64_t i = 1; i <= integer(batch.if_contains("count")); ++i, at = at.addSecs(step * 60)) {
                // A message body is the Base64 of a JSON object with these four fields. The text
                // goes through the JSON serializer first, so quotes and line breaks in it cannot
                // break the object.
                const QString body = QString::fromLatin1(QByteArray(R"({"audio":null,"photo":null,"document":null,"text":)")
                                                             .append(boost::json::serialize(value(text.arg(i).toStdString())).c_str())
                                                             .append('}')
                                                             .toBase64());
                // Odd messages get an ISO text and even ones epoch milliseconds. sentAt() reads
                // both, and code that handles "created_at" must accept both too.
                value time = i % 2 ? value(Store::timeText(at).toStdString()) : value(at.toMSecsSinceEpoch());
                // The sender rotates through the batch's users from index i % size: with two
                // users, message 1 is by the second and message 2 by the first. An empty list
                // makes "admin" the sender.
                messages.push_back(object{{"id", nextId++},
                                          {"room_id", integer(batch.if_contains("room_id"))},
                                          {"username", users.empty() ? value("admin") : users[std::size_t(i) % users.size()]},
                                          {"message", body.toStdString()},
                                          {"created_at", time},
                                          {"updated_at", time}});
            }
        }
    }
}

} // namespace

// Adds a room with count messages and returns its id, one above the highest in use. The first user
// becomes the owner. With no users, "admin" owns the room and sends the messages but is not put
// among the members. Connected clients are not told; they see the room when they next ask for it.
std::int64_t ChatPeer::generateRoom(const QString& name, const QStringList& users, int count, bool oneWord)
{
    std::int64_t roomId = 1;
    for (const auto& existing : rooms_)
        roomId = std::max(roomId, integer(existing.as_object().if_contains("id")) + 1);
    std::int64_t nextId = 1;
    for (const auto& m : messages_)
        nextId = std::max(nextId, integer(m.as_object().if_contains("id")) + 1);
    array members;
    for (const QString& user : users)
        members.emplace_back(user.toStdString());
    rooms_.push_back(object{{"id", roomId},
                            {"name", name.toStdString()},
                            {"description", "Group chat"},
                            {"users", members},
                            {"owners", array{members.empty() ? value("admin") : members.front()}}});
    static const char* images[] = {"chat/site-photo.png", "chat/whiteboard.png", "carousel/portal.jpg", "carousel/support.jpg",
                                   "carousel/welcome.jpg"};
    const qint64 now = server_.store().stamp().toMSecsSinceEpoch();
    // Messages lie one minute apart and end one minute before now: for a count of 30, i = 0 is 30
    // minutes old and i = 29 is one minute old. Ids and times therefore rise together.
    for (int i = 0; i < count; ++i) {
        object body{{"audio", nullptr}, {"photo", nullptr}, {"document", nullptr}, {"text", ""}};
        if (oneWord) {
            // One-word bodies, "w1", "w2" and so on, give each message a short text that tells its
            // position.
            body["text"] = QStringLiteral("w%1").arg(i + 1).toStdString();
        } else if (i % 10 == 3) {
            array photos;
            // This branch runs for i = 3, 13, 23 and so on, where i % 5 is 3, so p goes from 0 to
            // 3 and the first four images are attached. The index must stay below the length of
            // the images array.
            for (int p = 0; p <= i % 5; ++p)
                photos.emplace_back(images[p]);
            body["photo"] = std::move(photos);
        } else if (i % 10 == 7) {
            body["document"] = array{"chat/service-agreement.pdf"};
        } else {
            // The filler repeats 0 to 12 times, so texts differ in length: i = 0 gives none, i =
            // 12 gives twelve, and i = 14 starts over with one.
            body["text"] =
                QStringLiteral("Message %1 %2").arg(i + 1).arg(QString(QStringLiteral("lorem ipsum ")).repeated(i % 13)).toStdString();
        }
        const QByteArray encoded = QByteArray::fromStdString(boost::json::serialize(body)).toBase64();
        const qint64 at = now - qint64(count - i) * 60'000;
        messages_.push_back(object{{"id", nextId++},
                                   {"room_id", roomId},
                                   {"username", members.empty() ? value("admin") : members[std::size_t(i) % members.size()]},
                                   {"message", encoded.toStdString()},
                                   {"created_at", at},
                                   {"updated_at", at}});
    }
    return roomId;
}

// Finds the peer among the server's direct children, which works because the constructor hands the
// server to QObject as parent. Gives nullptr when the server has no peer.
ChatPeer* ChatPeer::of(Server& server)
{
    return server.findChild<ChatPeer*>(QString(), Qt::FindDirectChildrenOnly);
}

ChatPeer::ChatPeer(Server& server)
    : QObject(&server)
    , server_(server)
    , wsServer_(new QWebSocketServer(QStringLiteral("devserver chat"), QWebSocketServer::NonSecureMode, this))
{
    // The seed is read before listening starts, since onNewConnection() checks the access token it
    // brings.
    loadSeed(server.seedDir(), accessToken_, pageSize_, rooms_, messages_);
    QObject::connect(wsServer_, &QWebSocketServer::newConnection, this, &ChatPeer::onNewConnection);
    // Must come before the users' records are rewritten: address() needs the port that listen()
    // stores in port_.
    listen();
    // The sign-in reply points every user at this peer.
    for (auto& entry : server.store().users())
        if (auto* user = entry.if_object())
            if (auto* data = user->if_contains("data"); data && data->is_object() && data->get_object().contains("chat_server"))
                data->get_object()["chat_server"] = address().toStdString();
}

// Runs over a copy of the keys. Each socket is cut off from this object before abort(), or its
// disconnected signal would run the handler that edits sockets_ and schedules a second deletion.
ChatPeer::~ChatPeer()
{
    for (QWebSocket* socket : sockets_.keys()) {
        socket->disconnect(this);
        socket->abort();
        delete socket;
    }
}

void ChatPeer::listen()
{
    // Stores the port actually taken, so a later listen() after a refusal asks for the same one
    // and the addresses already given to users still hold.
    if (wsServer_->listen(QHostAddress::LocalHost, port_))
        port_ = wsServer_->serverPort();
    else
        qWarning("devserver: the chat peer cannot listen: %s", qPrintable(wsServer_->errorString()));
}

QString ChatPeer::address() const
{
    return QStringLiteral("ws://127.0.0.1:%1").arg(port_);
}

QString ChatPeer::socketUrl() const
{
    return address() + QStringLiteral("/chat/ws/?token=") + accessToken_;
}

void ChatPeer::setSilentOn(const QString& event, bool silent)
{
    // A silent event is recorded and counted, but onText() returns before handling it: nothing
    // changes and no answer goes out.
    if (silent)
        silent_.insert(event);
    else
        silent_.remove(event);
}

void ChatPeer::setAnswerLostOn(const QString& event, bool lost)
{
    // Unlike a silent event, this one is carried out in full and only the frames to the asking
    // connection are dropped. A BroadcastMessage is stored and reaches the other members, while
    // its sender hears nothing.
    if (lost)
        answerLost_.insert(event);
    else
        answerLost_.remove(event);
}

void ChatPeer::setRefuseConnections(bool refuse)
{
    // Closing the listener turns away new connections; the sockets in sockets_ are not touched
    // here. dropConnections() ends those.
    if (refuse)
        wsServer_->close();
    else if (!wsServer_->isListening())
        listen();
}

void ChatPeer::dropConnections()
{
    // keys() is a copy, so the loop stays valid when abort() sets off the disconnected handler
    // that removes the entry. Sessions are kept, so a client can reconnect and go on with its old
    // session token.
    for (QWebSocket* socket : sockets_.keys())
        socket->abort();
}

// After this an old session token is answered with "Invalid session token" until the client
// registers again.
void ChatPeer::forgetSessions()
{
    dropConnections();
    sessions_.clear();
}

// Reaches each accepted connection, registered or not. It goes through sendTo(), so the frame is
// also recorded.
void ChatPeer::push(const QString& raw)
{
    for (QWebSocket* socket : sockets_.keys())
        sendTo(socket, raw);
}

void ChatPeer::push(const object& frame)
{
    push(QString::fromStdString(boost::json::serialize(frame)));
}

// The frames clients sent, in order of arrival, silent and refused events included. An empty event
// name returns them all, malformed ones too; with a name, only frames that parse as an object with
// that event count.
QStringList ChatPeer::received(const QString& event) const
{
    QStringList texts;
    for (const RawFrame& frame : frames_) {
        if (!frame.incoming)
            continue;
        if (!event.isEmpty()) {
            boost::system::error_code error;
            const value parsed = boost::json::parse(frame.text.toStdString(), error);
            if (error || !parsed.is_object() || str(parsed.get_object().if_contains("event")) != event)
                continue;
        }
        texts.append(frame.text);
    }
    return texts;
}

void ChatPeer::onNewConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    while (QWebSocket* socket = wsServer_->nextPendingConnection()) {
        // Refused connections use up a number too. Numbers only rise, so each one marks a single
        // connection even if a later socket lands at the same address in memory.
        ++accepted_;
        server_.asked().count(QStringLiteral("chat connection"));
        const QUrl url = socket->requestUrl();
        const QString token = QUrlQuery(url.query()).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
        // An empty access token, as when the seed was not loaded and none was set, refuses
        // everybody instead of letting an empty token match.
        if (url.path() != QLatin1String("/chat/ws/") || accessToken_.isEmpty() || token != accessToken_) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Invalid access token"));
            // A refused socket does not enter sockets_, so the usual handler does not cover it and
            // it has to schedule its own deletion.
            QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
            continue;
        }
        // The username stays empty until a Register succeeds or a frame brings a valid session
        // token. Until then the connection gets no chat messages.
        sockets_.insert(socket, Connection{accepted_, {}});
        QObject::connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString& text) { onText(socket, text); });
        QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            // The entry goes before the socket is deleted, so that loops over sockets_ do not meet
            // a dead pointer.
            sockets_.remove(socket);
            socket->deleteLater();
        });
    }
}

// A held event is carried out at once, but the frames it causes, to the asker and to other members
// alike, wait in held_ until releaseHeld().
void ChatPeer::setHeldOn(const QString& event, bool held)
{
    if (held)
        heldOn_.insert(event);
    else
        heldOn_.remove(event);
}

// Sends the waiting frames in the order they were made, or reversed to let answers arrive out of
// order. The list is emptied first, so a second call sends nothing twice.
void ChatPeer::releaseHeld(bool newestFirst)
{
    auto held = std::exchange(held_, {});
    if (newestFirst)
        std::reverse(held.begin(), held.end());
    for (const auto& [socket, connection, text] : held)
        if (sockets_.contains(socket) && sockets_.value(socket).number == connection)
            sendTo(socket, text);
}

// An empty text removes the error. Register is handled before this setting is looked at, so it is
// not affected by it.
void ChatPeer::setErrorOn(const QString& event, const QString& text)
{
    if (text.isEmpty())
        errorOn_.remove(event);
    else
        errorOn_.insert(event, text);
}

// The way out for frames, where muting and holding take effect. Muting is tested first, so a lost
// answer is not kept for later. A frame is recorded when it is really sent, so a held one appears
// at its release.
void ChatPeer::sendTo(QWebSocket* socket, const QString& text)
{
    if (socket == muted_)
        return;
    if (holding_) {
        held_.append({socket, sockets_.value(socket).number, text});
        return;
    }
    frames_.append(RawFrame{false, sockets_.value(socket).number, text});
    socket->sendTextMessage(text);
}

void ChatPeer::answer(QWebSocket* socket, const object& frame)
{
    sendTo(socket, QString::fromStdString(boost::json::serialize(frame)));
}

void ChatPeer::onText(QWebSocket* socket, const QString& text)
{
    // Recorded before parsing, so that received() also shows frames that are malformed or get no
    // answer.
    frames_.append(RawFrame{true, sockets_.value(socket).number, text});
    boost::system::error_code error;
    const value parsed = boost::json::parse(text.toStdString(), error);
    if (error || !parsed.is_object()) {
        answer(socket, {{"event", "error"}, {"data", "Malformed frame"}});
        return;
    }
    const QString event = str(parsed.get_object().if_contains("event"));
    server_.asked().count(QStringLiteral("chat ") + event);
    if (silent_.contains(event))
        return;
    // fates_ is an optional callback that decides per frame what becomes of an event. Register and
    // Ping skip it, so a rule for chat events does not disturb signing in or keeping the
    // connection alive.
    const Fate fate = fates_ && event != QLatin1String("Register") && event != QLatin1String("Ping") ? fates_(event, parsed.get_object())
                                                                                                     : Fate::Answer;
    if (fate == Fate::Never)
        return;
    // A refusal changes nothing and answers in the failure form the event has, or as a general
    // error where there is none.
    if (fate == Fate::Refused) {
        if (event == QLatin1String("BroadcastMessage"))
            answer(socket, {{"event", "broadcast_message_response"}, {"msgid", nullptr}, {"status", false}});
        else if (event == QLatin1String("DeleteMessageInRoom"))
            answer(socket, {{"event", "delete_messages_in_room"}, {"success", false}});
        else
            answer(socket, {{"event", "error"}, {"data", "Refused"}});
        return;
    }
    if (fate == Fate::DropBefore || fate == Fate::DropAfter) {
        // The socket goes once this frame's handling is over, not under its own signal.
        QTimer::singleShot(0, this, [this, socket] {
            // By the time the timer fires the socket may have closed and been deleted, so the
            // pointer is looked up before it is used.
            if (sockets_.contains(socket))
                socket->abort();
        });
        // DropBefore loses the request: nothing is carried out. DropAfter goes on, so the change
        // is made but its answer is muted, and the client cannot tell the two apart by what it
        // receives.
        if (fate == Fate::DropBefore)
            return;
    }
    // The condition covers both tests: the socket is muted if the event's answer is to be lost or
    // the connection drops afterwards. Both switches apply to this one handle() call and are reset
    // after it, so later pushes go out normally.
    muted_ = answerLost_.contains(event) || fate == Fate::DropAfter ? socket : nullptr;
    holding_ = heldOn_.contains(event) || fate == Fate::Held;
    handle(socket, event, parsed.get_object());
    muted_ = nullptr;
    holding_ = false;
}

// The pointer leads into sessions_ and holds only until that table changes, which is why handle()
// copies the name. An unknown or absent token gives nullptr.
const QString* ChatPeer::sessionUser(const object& data) const
{
    const auto found = sessions_.constFind(str(data.if_contains("session_token")));
    return found == sessions_.constEnd() ? nullptr : &found.value();
}

// The pointer leads into rooms_, and adding a room may move the elements, so it must be fetched
// again after a push_back.
object* ChatPeer::room(std::int64_t id)
{
    for (auto& r : rooms_)
        if (integer(r.as_object().if_contains("id")) == id)
            return &r.as_object();
    return nullptr;
}

// Lists id, name and description, with null for a missing name or description. The members are
// left out; GetUsersInRoom gives those.
array ChatPeer::roomsOf(const QString& username) const
{
    array list;
    for (const auto& r : rooms_) {
        const object& o = r.as_object();
        if (hasUser(o, username))
            list.push_back(object{{"id", o.at("id")},
                                  {"name", o.contains("name") ? o.at("name") : value()},
                                  {"description", o.contains("description") ? o.at("description") : value()}});
    }
    return list;
}

// The newest page of a room's messages, oldest first. A beforeId above 0 limits it to smaller ids,
// leaving that one out. With ids 1 to 50 and a page of 20, beforeId 0 gives 31 to 50 and beforeId
// 31 gives 11 to 30, so pages neither overlap nor leave gaps.
array ChatPeer::history(std::int64_t roomId, std::int64_t beforeId) const
{
    array inRoom;
    for (const auto& m : messages_) {
        const object& o = m.as_object();
        const std::int64_t id = integer(o.if_contains("id"));
        if (integer(o.if_contains("room_id")) == roomId && (beforeId <= 0 || id < beforeId))
            inRoom.push_back(m);
    }
    // Sorted by id, not time, because stored times come as numbers and as texts and the seed may
    // list messages in any order.
    std::stable_sort(inRoom.begin(), inRoom.end(), [](const value& a, const value& b) {
        return integer(a.as_object().if_contains("id")) < integer(b.as_object().if_contains("id"));
    });
    const std::size_t skip = inRoom.size() > std::size_t(pageSize_) ? inRoom.size() - std::size_t(pageSize_) : 0;
    return array(inRoom.begin() + std::ptrdiff_t(skip), inRoom.end());
}

bool ChatPeer::holdsMessage(std::int64_t id) const
{
    return std::any_of(messages_.begin(), messages_.end(), [&](const value& m) { return integer(m.as_object().if_contains("id")) == id; });
}

// Derived from the open connections, so a user with two of them stays online until both are gone.
bool ChatPeer::isOnline(const QString& username) const
{
    for (const Connection& c : sockets_)
        if (c.username == username)
            return true;
    return false;
}

QString ChatPeer::newSessionToken()
{
    // The counter keeps tokens distinct; the random part is padded with zeros to sixteen hex
    // digits.
    return QStringLiteral("sess-%1-%2").arg(++sessionCounter_).arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

// The order of the checks matters. Register comes first because it needs no session yet; then a
// configured error, an unknown event name and the session token are checked, and only then is the
// event carried out. "data" that is not an object counts as empty.
void ChatPeer::handle(QWebSocket* socket, const QString& event, const object& frame)
{
    static const object empty;
    const auto* dataValue = frame.if_contains("data");
    const object& data = dataValue && dataValue->is_object() ? dataValue->get_object() : empty;

    if (event == QLatin1String("Register")) {
        // Register carries its username and token at the top level of the frame, while the other
        // events put their fields under "data".
        const QString username = str(frame.if_contains("username"));
        const QString token = str(frame.if_contains("token"));
        bool known = false;
        for (const auto& entry : server_.store().users()) {
            const auto* d = entry.as_object().if_contains("data");
            const auto* client = d && d->is_object() ? d->get_object().if_contains("chat_client") : nullptr;
            if (client && client->is_object() && str(client->get_object().if_contains("username")) == username &&
                str(client->get_object().if_contains("token")) == token && !username.isEmpty() && !token.isEmpty())
                known = true;
        }
        if (refuseRegistration_ || !known) {
            answer(socket, {{"event", "register_error"}, {"data", "Invalid chat credentials"}});
            return;
        }
        const QString session = newSessionToken();
        // Registering again adds a session; earlier tokens of the same user stay valid until
        // forgetSessions().
        sessions_.insert(session, username);
        sockets_[socket].username = username;
        answer(socket, {{"event", "register_success"}, {"data", session.toStdString()}});
        return;
    }

    if (const auto error = errorOn_.constFind(event); error != errorOn_.constEnd()) {
        answer(socket, {{"event", "error"}, {"data", error->toStdString()}});
        return;
    }
    // An event handled below must also be named here, or it is answered as unknown before its
    // branch is reached.
    static const QStringList known{"Ping",
                                   "GetRooms",
                                   "GetLastMessagesInRoom",
                                   "GetPrevMessagesInRoom",
                                   "GetUsersInRoom",
                                   "LastSeenMsg",
                                   "DeleteMessageInRoom",
                                   "BroadcastMessage",
                                   "GetUserStatus",
                                   "UpdateOrMakeRoom",
                                   "LeaveRoom"};
    if (!known.contains(event)) {
        answer(socket, {{"event", "error"}, {"data", ("Unknown event: " + event).toStdString()}});
        return;
    }
    const QString* user = sessionUser(data);
    if (!user) {
        answer(socket, {{"event", "error"}, {"data", "Invalid session token"}});
        return;
    }
    const QString me = *user;
    // A valid session token ties this connection to its user, so a client that reconnects with its
    // old token gets chat messages again without a new Register.
    sockets_[socket].username = me;
    const std::int64_t roomId = integer(data.if_contains("room"));

    if (event == QLatin1String("Ping")) {
        answer(socket, {{"event", "ping_response"}});
    } else if (event == QLatin1String("GetRooms")) {
        answer(socket, {{"event", "get_rooms"}, {"data", roomsOf(me)}});
    } else if (event == QLatin1String("GetLastMessagesInRoom") || event == QLatin1String("GetPrevMessagesInRoom")) {
        const bool previous = event == QLatin1String("GetPrevMessagesInRoom");
        const object* r = room(roomId);
        // An unknown room or one the caller does not belong to gives an empty page, not an error.
        // A previous-page request without "last_id" reads as 0 and gives the newest page.
        array page = r && hasUser(*r, me) ? history(roomId, previous ? integer(data.if_contains("last_id")) : 0) : array{};
        answer(socket, {{"event", previous ? "prev_messages_in_room" : "last_messages_in_room"}, {"data", std::move(page)}});
    } else if (event == QLatin1String("GetUsersInRoom")) {
        array users, owners;
        if (const object* r = room(roomId)) {
            // The id comes from the store's user record; a name with no such record gets null, so
            // the member is still listed.
            const auto idOf = [this](const QString& name) -> value {
                const auto* u = server_.store().user(name);
                const auto* d = u ? u->if_contains("data") : nullptr;
                return d && d->is_object() && d->get_object().contains("id") ? d->get_object().at("id") : value();
            };
            for (const auto& u : r->at("users").as_array())
                users.push_back(object{{"id", idOf(str(&u))}, {"username", u}, {"online", isOnline(str(&u))}});
            if (const auto* o = r->if_contains("owners"); o && o->is_array())
                for (const auto& u : o->get_array())
                    owners.push_back(object{{"id", idOf(str(&u))}, {"username", u}});
        }
        answer(socket, {{"event", "room_users"}, {"users", std::move(users)}, {"owners", std::move(owners)}});
    } else if (event == QLatin1String("LastSeenMsg")) {
        // Noted; the protocol has no answer.
    } else if (event == QLatin1String("DeleteMessageInRoom")) {
        // Only the sender deletes, and only while the message is less than 16 minutes old.
        const QString id = str(data.if_contains("msg_id"));
        const qint64 now = server_.store().stamp().toMSecsSinceEpoch();
        const auto before = messages_.size();
        // Ids are compared as text, so "msg_id" may be a number or a string. The division drops
        // the seconds: an age of 15 min 59 s gives 15 and passes, 16 min gives 16 and does not.
        messages_.erase(std::remove_if(messages_.begin(), messages_.end(),
                                       [&](const value& m) {
                                           const object& o = m.as_object();
                                           return str(o.if_contains("id")) == id && integer(o.if_contains("room_id")) == roomId &&
                                               str(o.if_contains("username")) == me &&
                                               (now - sentAt(o.if_contains("created_at"))) / 60'000 <= 15;
                                       }),
                        messages_.end());
        // Success means that something was removed; a wrong id, room or sender and an expired time
        // all give the same false.
        answer(socket, {{"event", "delete_messages_in_room"}, {"success", messages_.size() != before}});
    } else if (event == QLatin1String("BroadcastMessage")) {
        const object* r = room(roomId);
        if (!r || !hasUser(*r, me)) {
            answer(socket, {{"event", "broadcast_message_response"}, {"msgid", nullptr}, {"status", false}});
            return;
        }
        std::int64_t id = 1;
        for (const auto& m : messages_)
            id = std::max(id, integer(m.as_object().if_contains("id")) + 1);
        // stampSkew_ shifts the time by that many milliseconds, so the message can look earlier or
        // later than the store's clock.
        const std::string at = Store::timeText(server_.store().stamp().addMSecs(stampSkew_)).toStdString();
        object record{{"id", id},
                      {"room_id", roomId},
                      {"username", me.toStdString()},
                      {"message", data.contains("message") ? data.at("message") : value("")},
                      {"created_at", at},
                      {"updated_at", at}};
        messages_.push_back(record);
        // The sender's confirmation goes out before the live message, so the sender knows the new
        // id when its own chat_message arrives.
        answer(socket, {{"event", "broadcast_message_response"}, {"msgid", id}, {"status", true}, {"data", record}});
        // The live form names the room "room", where the stored record and the history have
        // "room_id".
        object live{
            {"id", id},      {"username", me.toStdString()}, {"message", record.at("message")}, {"created_at", at}, {"updated_at", at},
            {"room", roomId}};
        // Every registered connection of the room's members has it, the sender's own among them.
        for (auto it = sockets_.constBegin(); it != sockets_.constEnd(); ++it)
            if (!it->username.isEmpty() && hasUser(*r, it->username))
                answer(it.key(), {{"event", "chat_message"}, {"data", live}});
    } else if (event == QLatin1String("GetUserStatus")) {
        // The answer follows the form of the question: asked by "user_id", the status stands at
        // the top level; asked by username, it lies under "data". Both are looked up by connection
        // username.
        if (data.contains("user_id")) {
            const QString who = str(data.if_contains("user_id"));
            answer(socket, {{"event", "user_status_response"}, {"user_id", who.toStdString()}, {"status", isOnline(who)}});
        } else {
            const QString who = str(data.if_contains("username"));
            answer(socket,
                   {{"event", "user_status_response"}, {"data", object{{"username", who.toStdString()}, {"status", isOnline(who)}}}});
        }
    } else if (event == QLatin1String("UpdateOrMakeRoom")) {
        // The list sent is the whole new membership, not an addition: without "users" the caller
        // is left as the only member. The caller is added if absent and so cannot be dropped this
        // way.
        array users;
        if (const auto* u = data.if_contains("users"); u && u->is_array())
            users = u->get_array();
        if (!std::any_of(users.begin(), users.end(), [&](const value& u) { return str(&u) == me; }))
            users.push_back(value(me.toStdString()));
        // An id that matches no room creates one under a fresh id: asking for 99 when the highest
        // is 4 makes room 5, and the reply tells the real id.
        object* r = roomId > 0 ? room(roomId) : nullptr;
        if (!r) {
            std::int64_t id = 1;
            for (const auto& existing : rooms_)
                id = std::max(id, integer(existing.as_object().if_contains("id")) + 1);
            rooms_.push_back(object{{"id", id},
                                    {"name", data.contains("name") ? data.at("name") : value()},
                                    {"description", data.contains("description") ? data.at("description") : value()},
                                    {"users", users},
                                    {"owners", array{value(me.toStdString())}}});
            // Taken after the push_back, since growing the array may move the rooms. The other
            // connected members are then told; the asking connection gets the reply below instead.
            r = &rooms_.back().as_object();
            for (auto it = sockets_.constBegin(); it != sockets_.constEnd(); ++it)
                if (it.key() != socket && !it->username.isEmpty() && hasUser(*r, it->username))
                    answer(it.key(), {{"event", "room_created"}});
        } else {
            // Only an owner changes the members of a room.
            const auto* owners = r->if_contains("owners");
            const bool owner = owners && owners->is_array() &&
                std::any_of(owners->get_array().begin(), owners->get_array().end(), [&](const value& o) { return str(&o) == me; });
            // Returns before anything is written, so a refused request leaves the members, name
            // and description as they were. A room without owners cannot be changed here.
            if (!owner) {
                answer(socket, {{"event", "error"}, {"data", "Only owners change the members"}});
                return;
            }
            (*r)["users"] = users;
            if (data.contains("name"))
                (*r)["name"] = data.at("name");
            if (data.contains("description"))
                (*r)["description"] = data.at("description");
        }
        object reply{{"room", r->at("id")}, {"name", r->at("name")}, {"description", r->at("description")}};
        // These switches alter the reply alone: the stored room keeps its name, and GetRooms still
        // shows it.
        if (roomAnswerNameless_)
            reply.erase("name");
        else if (!roomAnswerName_.isEmpty())
            reply["name"] = roomAnswerName_.toStdString();
        answer(socket, {{"event", "update_or_make_room"}, {"data", std::move(reply)}});
    } else if (event == QLatin1String("LeaveRoom")) {
        // Leaving has no answer. The "owners" list is not touched, and a room whose last member
        // leaves stays in rooms_.
        if (object* r = room(roomId)) {
            auto& users = (*r)["users"].as_array();
            users.erase(std::remove_if(users.begin(), users.end(), [&](const value& u) { return str(&u) == me; }), users.end());
        }
    }
}

namespace {
// The peer is not kept in a variable: the server becomes its QObject parent and deletes it, and
// ChatPeer::of() finds it.
const EndpointSet chat([](Server& server) { new ChatPeer(server); });
} // namespace

} // namespace devserver
