/*
 * Keeps one chat websocket alive and passes its frames to listeners held under text keys. open()
 * builds the channel, whose texts run through onMessage and route to a request's handler, dispatch
 * or broadcast; a loss runs through detachChannel and reconnect, whose timer leads back to open().
 * Five kinds of request each have a line with one request out and the rest waiting, as an answer
 * may not name its request. A null _channel means no connection. Routing starts with the first
 * listener, so one has to be added before any answer is due.
 */
#include "modules/chatV2/websocket_manager.h"

#include "core/json.h"
#include "modules/chatV2/chat_channel.h"
#include "modules/chatV2/chat_message.h"
#include "shared/local/cache_helper.h"

#include <boost/json/array.hpp>
#include <boost/json/serialize.hpp>

#include <QDebug>
#include <QHostAddress>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <exception>

namespace {

constexpr const char* chatListKey = "chat_list";
constexpr const char* chatCreateKey = "chat_create";

QString text(const boost::json::object& frame)
{
    return QString::fromStdString(json::serialize(frame));
}

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Calls a listener; false when it threw.
bool call(const ChatListener& listener, const boost::json::object& frame, QString& error)
{
    try {
        listener(frame);
        return true;
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    } catch (...) {
        error = QStringLiteral("unknown error");
    }
    return false;
}

// The requests whose answers may name no request, and their answers: one line each.
struct LineKind {
    std::string_view request;
    std::string_view answer;
};
// The position in this table is the line number used for lines_, the timers and lineOfAnswer.
// sendLine has to stay the position of BroadcastMessage, or the message comparison in
// settleRequest would apply to another kind.
constexpr LineKind lineKinds[] = {
    {"BroadcastMessage", "broadcast_message_response"},
    {"DeleteMessageInRoom", "delete_messages_in_room"},
    {"GetUsersInRoom", "room_users"},
    {"GetLastMessagesInRoom", "last_messages_in_room"},
    {"GetPrevMessagesInRoom", "prev_messages_in_room"},
};
constexpr int sendLine = 0;
constexpr int lineCount = int(std::size(lineKinds));

// Gives -1 for an event outside the table; send() then transmits the frame without tracking an
// answer.
int lineOfRequest(std::string_view event)
{
    for (int i = 0; i < lineCount; ++i)
        if (lineKinds[i].request == event)
            return i;
    return -1;
}

int lineOfAnswer(const QString& event)
{
    // The bytes need a named holder, since the views compared below point into them.
    const QByteArray name = event.toUtf8();
    for (int i = 0; i < lineCount; ++i)
        if (lineKinds[i].answer == std::string_view(name.constData(), std::size_t(name.size())))
            return i;
    return -1;
}

QString nameOf(std::string_view event)
{
    // The size is passed along because a string_view need not end in a null character.
    return QString::fromLatin1(event.data(), qsizetype(event.size()));
}

const boost::json::object* dataOf(const boost::json::object& frame)
{
    const auto* data = frame.if_contains("data");
    return data ? data->if_object() : nullptr;
}

// The message a send carries, or the record of its answer holds; none when there is none.
std::optional<std::string> messageOf(const boost::json::object* fields)
{
    const auto* message = fields ? fields->if_contains("message") : nullptr;
    if (!message || !message->is_string())
        return std::nullopt;
    return std::string(message->get_string());
}

} // namespace

// Looks at "room_id" first and falls back to "room" when the former is missing or null:
// {"room_id": null, "room": 7} yields the text of 7. Data that is not an object, such as a page of
// history, yields none.
std::optional<QString> chatAnswerRoom(const boost::json::object& answer)
{
    const auto* data = answer.if_contains("data");
    const auto* fields = data ? data->if_object() : nullptr;
    if (!fields)
        return std::nullopt;
    for (const std::string_view key : {"room_id", "room"})
        if (const auto* room = fields->if_contains(key); room && !room->is_null())
            return json::textOf(*room);
    return std::nullopt;
}

// Works in two passes: the patterns hide values by where they stand, then the known secrets are
// replaced wherever else they occur, for instance inside an error text. "?token=abc&x=1" becomes
// "?token=***&x=1", since the value ends at the "&".
QString maskChatSecrets(const QString& text, const QStringList& knownSecrets)
{
    static const QString mask = QStringLiteral("***");
    // "token=…" in an address; "token" and "session_token" fields, with their quotes escaped once when
    // the frame is double-encoded; the text data of "register_success".
    static const QRegularExpression address(QStringLiteral(R"(([?&]token=)[^&#\s"\\]*)"));
    static const QRegularExpression field(QStringLiteral(R"((\\?"(?:token|session_token)\\?"\s*:\s*\\?")[^"\\]*)"));
    static const QRegularExpression registered(
        QStringLiteral(R"((\\?"event\\?"\s*:\s*\\?"register_success\\?".*?\\?"data\\?"\s*:\s*\\?")[^"\\]*)"));
    // Covers the field order the pattern above cannot, data before event. The lookahead checks for
    // the event without consuming it, so the replacement touches the data value alone.
    static const QRegularExpression registeredDataFirst(
        QStringLiteral(R"((\\?"data\\?"\s*:\s*\\?")[^"\\]*(?=\\?".*?\\?"event\\?"\s*:\s*\\?"register_success))"));
    QString out = text;
    out.replace(address, QStringLiteral("\\1") + mask);
    out.replace(field, QStringLiteral("\\1") + mask);
    out.replace(registered, QStringLiteral("\\1") + mask);
    out.replace(registeredDataFirst, QStringLiteral("\\1") + mask);
    // The length limit matters: replacing an empty text would put the mask between all characters,
    // and a very short one would blot out ordinary words. An address without a token puts such an
    // empty entry in the list.
    for (const QString& secret : knownSecrets)
        if (secret.size() >= 4)
            out.replace(secret, mask);
    return out;
}

WebSocketManager& WebSocketManager::instance()
{
    // Created on the first call and never deleted, so its timers and channel are not torn down
    // during static destruction at exit.
    static WebSocketManager* manager = new WebSocketManager;
    return *manager;
}

WebSocketManager::WebSocketManager()
    : WebSocketManager(Timings{})
{
}

// Wires the timers but starts none: the heartbeat starts in open(), the session refresh after a
// token arrives, and the others when there is something to wait for.
WebSocketManager::WebSocketManager(Timings timings, QObject* parent)
    : QObject(parent)
    , timings_(timings)
{
    _heartbeatTimer.setInterval(timings_.heartbeat);
    // Qualified because the class's own connect(url) hides QObject::connect.
    QObject::connect(&_heartbeatTimer, &QTimer::timeout, this, &WebSocketManager::heartbeatTick);
    _reconnectTimer.setSingleShot(true);
    QObject::connect(&_reconnectTimer, &QTimer::timeout, this, [this] {
        if (_isDisposed) {
            _isReconnecting = false;
            return;
        }
        // Counted before opening, so that a further failure waits longer. While _isReconnecting is
        // still set, an address that open() refuses comes back through reconnect() without arming
        // another wait.
        ++_reconnectAttempts;
        if (_lastUrl) {
            trace(QStringLiteral("🔄 [WebSocket] Reconnect attempt %1 of %2").arg(_reconnectAttempts).arg(maxReconnectAttempts));
            open(*_lastUrl, Origin::Attempt);
        }
        _isReconnecting = false;
    });
    _sessionRefreshTimer.setInterval(timings_.sessionRefresh);
    QObject::connect(&_sessionRefreshTimer, &QTimer::timeout, this, [this] {
        // Clearing the token does not stop this timer; its ticks just do nothing until there is a
        // session again.
        if (!_sessionToken || _isDisposed)
            return;
        send(registerFrame(refreshCredentials_.username, refreshCredentials_.token));
        trace(QStringLiteral("🔑 [WebSocket] Session refreshed: Register sent"));
    });
    // One timer per line, each bound to its index. The timers are children of the manager, so
    // clearing the vector leaks nothing. The vector keeps its size until the destructor, so
    // references into it stay valid while handlers send further requests.
    lines_.resize(std::size_t(lineCount));
    for (int i = 0; i < lineCount; ++i) {
        auto* timer = new QTimer(this);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, this, [this, i] { requestTimedOut(i); });
        lines_[std::size_t(i)].timer = timer;
    }
    registerRetryTimer_.setSingleShot(true);
    QObject::connect(&registerRetryTimer_, &QTimer::timeout, this, [this] {
        if (_isDisposed)
            return;
        // registerAgain stored these credentials when it started the wait, so nothing has to be
        // read here.
        send(registerFrame(retryCredentials_.username, retryCredentials_.token));
        trace(
            QStringLiteral("🔑 [WebSocket] Register sent again after a refusal (%1 of %2)").arg(registerRefusals_).arg(maxRegisterRefusals));
    });
}

WebSocketManager::~WebSocketManager()
{
    // Emptied before the channel is detached, so that detachChannel finds no requests to end and
    // no handler is called on a manager that is being destroyed.
    lines_.clear();
    detachChannel(true);
}

// The credentials stand at the top level of this frame, not under "data" as in a ping. Register
// has no entry in lineKinds, so it is sent at once, and its result is handled in route().
boost::json::object WebSocketManager::registerFrame(const QString& username, const QString& token)
{
    return {{"event", "Register"}, {"username", username.toStdString()}, {"token", token.toStdString()}};
}

// ---- connecting ---------------------------------------------------------------------------------

void WebSocketManager::connect(const QString& url)
{
    // Opening as a screen resets the counts of failed attempts and refusals, and sends no Register
    // from here on the handshake.
    open(url, Origin::Screen);
}

void WebSocketManager::open(const QString& url, Origin origin)
{
    // Stored before the address is checked; the reconnect timer, resume() and a send without a
    // channel all open this one.
    _lastUrl = url;
    trace(QStringLiteral("🔌 [WebSocket] Connecting to %1").arg(url));

    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("ws") && scheme != QLatin1String("wss"))) {
        failConnect(QStringLiteral("not a ws or wss address"));
        return;
    }
    // An unencrypted connection would show the tokens in the address and frames to the network, so
    // plain ws passes for a loopback host alone.
    if (scheme == QLatin1String("ws") && !isLoopbackHost(address.host())) {
        failConnect(QStringLiteral("ws is only taken to this machine; use wss"));
        return;
    }

    // A channel that is being replaced is closed once its handlers are gone.
    detachChannel(true);
    _channel = new ChatChannel(this);
    ++channelNumber_;
    // Each connection has this manager as its receiver or context, which is what lets
    // detachChannel drop them together with disconnect(this).
    QObject::connect(_channel, &ChatChannel::opened, this, &WebSocketManager::onOpened);
    QObject::connect(_channel, &ChatChannel::textReceived, this, &WebSocketManager::onMessage);
    QObject::connect(_channel, &ChatChannel::failed, this, [this](const QString& error) {
        trace(QStringLiteral("❌ [WebSocket] Connection error: %1").arg(error));
        handleConnectionError(error);
    });
    QObject::connect(_channel, &ChatChannel::closed, this, [this] {
        trace(QStringLiteral("🔌 [WebSocket] Connection closed"));
        handleConnectionClosed();
    });

    // Closed at first and again after dispose(). Listeners added in the meantime are picked up
    // here; with none yet, addListener turns the routing on.
    if (!_frameStreamOpen) {
        _frameStreamOpen = true;
        _routerSubscription = !_listeners.empty();
    }

    // Opening brings a disposed manager back to use.
    _isDisposed = false;
    _isReconnecting = false;
    // An automatic attempt must keep its counts: resetting them here would hold the waits at their
    // shortest and the attempt limit would never be reached.
    if (origin == Origin::Screen) {
        _reconnectAttempts = 0;
        registerRefusals_ = 0;
        registerRetryTimer_.stop();
    }
    // An automatic attempt has no screen behind it to register, so onOpened does that once the
    // handshake is through.
    registerOnOpen_ = origin == Origin::Attempt;

    trace(QStringLiteral("✅ [WebSocket] Channel opening; heartbeat started"));
    startHeartbeat();
    // Comes last, so that the handlers and flags are in place before the channel can report
    // anything.
    _channel->open(address);
}

// Treats a refused address like a lost connection: a channel still in place is detached, and
// reconnect() is asked for unless the manager is disposed.
void WebSocketManager::failConnect(const QString& reason)
{
    trace(QStringLiteral("❌ [WebSocket] Connect failed: %1").arg(reason));
    handleConnectionError(reason);
}

void WebSocketManager::detachChannel(bool close)
{
    if (!_channel)
        return;
    // The member is cleared first, so that whatever runs from here on sees no connection.
    ChatChannel* channel = std::exchange(_channel, nullptr);
    // Has to precede close(): a closed signal arriving here would be taken for a new loss and
    // start a second reconnect.
    channel->disconnect(this);
    if (close)
        channel->close();
    // Deletion is deferred because this can run inside one of the channel's own signals.
    channel->deleteLater();
    // What that channel carried is answered on it or not at all; what waited to go out on it never went.
    std::vector<std::pair<AwaitedAnswer, ChatRequestEnd>> ended;
    for (RequestLine& line : lines_) {
        line.timer->stop();
        if (line.out)
            ended.emplace_back(*std::exchange(line.out, std::nullopt), ChatRequestEnd::Lost);
        for (auto& request : std::exchange(line.waiting, {}))
            ended.emplace_back(std::move(request), ChatRequestEnd::Unsent);
    }
    // The rooms ask again for what went with it once the next channel is registered.
    awaitingReregistration_ = true;
    if (!ended.empty())
        trace(QStringLiteral("⚠️ [WebSocket] %1 request(s) ended with the connection").arg(ended.size()));
    // Handlers run after all lines are emptied, so one that calls back into the manager meets no
    // half-cleared queue and no request is ended twice.
    for (auto& [request, end] : ended)
        endRequest(std::move(request), end, nullptr);
    emit channelGone();
}

void WebSocketManager::onOpened()
{
    // A completed handshake restores the full number of attempts and the shortest wait.
    _reconnectAttempts = 0;
    trace(QStringLiteral("🤝 [WebSocket] Handshake completed"));
    if (registerOnOpen_) {
        registerOnOpen_ = false;
        registerAgain(false);
    }
}

bool WebSocketManager::isConnected() const
{
    // True from the moment open() creates the channel, before the handshake is done, until
    // detachChannel drops it.
    return _channel && !_isDisposed;
}

// Starts again with a full set of attempts, also after reconnect() has given up. It does nothing
// while a channel exists, before a first address is known or after dispose(). Opening as an
// attempt makes the manager register by itself.
void WebSocketManager::resume()
{
    if (_channel || !_lastUrl || _isDisposed)
        return;
    trace(QStringLiteral("▶️ [WebSocket] Resuming"));
    _reconnectAttempts = 0;
    open(*_lastUrl, Origin::Attempt);
}

// ---- losing the connection ----------------------------------------------------------------------

void WebSocketManager::handleConnectionError(const QString& error)
{
    Q_UNUSED(error);
    stopHeartbeat();
    // Detaching has to come before reconnect(), so that the requests on the old channel are ended
    // and the next attempt starts with empty lines.
    detachChannel(true); // the orphaned channel is closed, not left open
    if (!_isDisposed)
        reconnect();
}

// Gives up a channel that may still be open and goes the way of a connection error, so a new
// attempt follows. Without a channel there is nothing to retire, and no reconnect is asked for.
void WebSocketManager::retire(const QString& reason)
{
    if (!_channel)
        return;
    trace(QStringLiteral("♻️ [WebSocket] Connection retired: %1").arg(reason));
    handleConnectionError(reason);
}

void WebSocketManager::handleConnectionClosed()
{
    stopHeartbeat();
    detachChannel(true);
    if (!_isDisposed)
        reconnect();
}

int WebSocketManager::waitSeconds(int count) const
{
    // Doubles from 2 seconds: counts 0, 1, 2 and 3 give 2, 4, 8 and 16, and from 4 on it is 30.
    // Testing for 4 first also keeps a large count from overflowing the shift. Reconnects and
    // registration retries share this scale.
    return count >= 4 ? 30 : std::clamp(2 << count, 2, 30);
}

void WebSocketManager::reconnect()
{
    // One wait at a time: an error followed by a close on the same loss must not restart the
    // timer.
    if (_isReconnecting || _isDisposed)
        return;
    _isReconnecting = true;
    stopHeartbeat();
    // After the last attempt nothing is scheduled. A connect(), a resume() or the next send() gets
    // things going again.
    if (_reconnectAttempts >= maxReconnectAttempts) {
        trace(QStringLiteral("🛑 [WebSocket] Max reconnect attempts reached."));
        _isReconnecting = false;
        return;
    }
    const int seconds = waitSeconds(_reconnectAttempts);
    trace(QStringLiteral("⏳ [WebSocket] Reconnecting in %1s").arg(seconds));
    _reconnectTimer.stop();
    // The length of a "second" is itself a timing, so shortening it scales all the waits alike.
    _reconnectTimer.start(timings_.second * seconds);
}

// ---- sending ------------------------------------------------------------------------------------

bool WebSocketManager::send(const boost::json::object& frame, ChatAnswerHandler onAnswer, std::chrono::milliseconds wait)
{
    // The result tells whether the frame went out or was queued. On false the handler is not
    // called, so the caller has to deal with the failure itself. For an event outside lineKinds
    // the handler is dropped even when the frame goes out.
    if (!_channel) {
        trace(QStringLiteral("⚠️ [WebSocket] No connection: frame dropped"));
        // One attempt, not one per dropped frame: a pending reconnect is that attempt.
        if (_lastUrl && !_isDisposed && !_isReconnecting) {
            // Counts like an attempt of the timer, so frames sent while offline also lengthen the
            // next wait.
            ++_reconnectAttempts;
            open(*_lastUrl, Origin::Attempt);
        }
        return false;
    }
    const auto* event = frame.if_contains("event");
    const int line = event && event->is_string() ? lineOfRequest(event->get_string()) : -1;
    if (line < 0)
        return transmit(frame);

    AwaitedAnswer request;
    const boost::json::object* fields = dataOf(frame);
    const auto* room = fields ? fields->if_contains("room") : nullptr;
    // A request that names no room is held under 0, and an answer that does name one is compared
    // with that number.
    request.room = room ? chatRoomNumber(json::textOf(*room)) : 0;
    request.body = messageOf(fields).value_or(std::string());
    request.onAnswer = std::move(onAnswer);
    // A wait of zero or less means the default answer time.
    request.wait = wait.count() > 0 ? wait : timings_.answerWait;
    RequestLine& queue = lines_[std::size_t(line)];
    // The waiting requests count too: while a handler runs in settleRequest the line has nothing
    // out yet, and a request sent from there must not overtake those already queued.
    if (queue.out || !queue.waiting.empty()) {
        // Its answer could not be told from the answer of the one out: it goes once that one is over, and
        // its wait starts then.
        trace(QStringLiteral("⏳ [WebSocket] %1 waits for the answer of the one before").arg(nameOf(lineKinds[line].request)));
        request.frame = frame;
        queue.waiting.push_back(std::move(request));
        return true;
    }
    return goOut(line, request, frame);
}

// Moves the request into the line only once the frame is out. On failure it is left untouched, so
// sendNext can still end it with its handler.
bool WebSocketManager::goOut(int line, AwaitedAnswer& request, const boost::json::object& frame)
{
    if (!transmit(frame))
        return false;
    RequestLine& queue = lines_[std::size_t(line)];
    // The frame was needed for queueing alone; the answer is matched by room and message text.
    request.frame = {};
    queue.out = std::move(request);
    queue.timer->start(queue.out->wait);
    return true;
}

// Fails both without a channel and when the channel does not take the text. It leaves the
// connection as it is; the channel's own signals report a loss.
bool WebSocketManager::transmit(const boost::json::object& frame)
{
    const QString encoded = text(frame);
    trace(QStringLiteral("📤 [WebSocket] Sending: %1").arg(encoded));
    if (!_channel || !_channel->sendText(encoded)) {
        trace(QStringLiteral("❌ [WebSocket] Send failed: the channel is closed"));
        return false;
    }
    return true;
}

// Counts the request out and those behind it: one out and two waiting give 3. An event that is not
// in the table gives 0.
int WebSocketManager::requestsAwaiting(const char* event) const
{
    const int line = lineOfRequest(event);
    if (line < 0)
        return 0;
    const RequestLine& queue = lines_[std::size_t(line)];
    return (queue.out ? 1 : 0) + int(queue.waiting.size());
}

void WebSocketManager::sendNext(int line)
{
    RequestLine& queue = lines_[std::size_t(line)];
    // Goes on until one request is out, ending those that fail as unsent. The conditions are
    // checked anew each round because a handler called here may lose the channel or send a request
    // of its own.
    while (_channel && !queue.out && !queue.waiting.empty()) {
        AwaitedAnswer next = std::move(queue.waiting.front());
        queue.waiting.pop_front();
        // A copy, because goOut empties the request's own frame.
        const boost::json::object frame = next.frame;
        if (!goOut(line, next, frame))
            endRequest(std::move(next), ChatRequestEnd::Unsent, nullptr);
    }
}

void WebSocketManager::requestTimedOut(int line)
{
    RequestLine& queue = lines_[std::size_t(line)];
    if (!queue.out)
        return;
    // Taken off the line before the channel is retired; otherwise detachChannel would report it as
    // lost and its handler would be called a second time below.
    AwaitedAnswer request = *std::exchange(queue.out, std::nullopt);
    trace(QStringLiteral("⏰ [WebSocket] %1 had no answer in time").arg(nameOf(lineKinds[line].request)));
    // Its late answer could be taken for a later request's: the channel that could carry it goes first,
    // with what else it carried, and the one that timed out hears so last.
    retire(QStringLiteral("%1 had no answer in time").arg(nameOf(lineKinds[line].request)));
    endRequest(std::move(request), ChatRequestEnd::TimedOut, nullptr);
}

void WebSocketManager::strayAnswer(int line, const QString& why)
{
    trace(QStringLiteral("⚠️ [WebSocket] %1 %2").arg(nameOf(lineKinds[line].answer), why));
}

// Takes the request by value, so the handler stays alive whatever it does to the queues. The
// answer is null unless the end is Answered, and it is valid during the call alone. Exceptions
// stop here so that the line can go on.
void WebSocketManager::endRequest(AwaitedAnswer request, ChatRequestEnd end, const boost::json::object* answer)
{
    if (!request.onAnswer)
        return;
    try {
        request.onAnswer(end, answer);
    } catch (const std::exception& e) {
        trace(QStringLiteral("❌ [WebSocket] The handler of a request failed: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        trace(QStringLiteral("❌ [WebSocket] The handler of a request failed"));
    }
}

// Returns whether a handler heard the answer, not whether it matched: a request without a handler
// is settled too but gives false. An answer without a room is taken for the one out. With room 7
// out, an answer for room 9 is stray, and the request for 7 stays out with its timer running.
bool WebSocketManager::settleRequest(int line, const std::optional<QString>& room, const boost::json::object& frame)
{
    RequestLine& queue = lines_[std::size_t(line)];
    if (!queue.out) {
        strayAnswer(line, QStringLiteral("answers no request out"));
        return false;
    }
    // Another room's answer, or another message's record: not the answer of the one out.
    if (room && chatRoomNumber(*room) != queue.out->room) {
        strayAnswer(line, QStringLiteral("for room %1 answers no request out").arg(*room));
        return false;
    }
    // Compared for sends alone. An answer that holds no message text is accepted on its room.
    const auto record = line == sendLine ? messageOf(dataOf(frame)) : std::nullopt;
    if (record && *record != queue.out->body) {
        strayAnswer(line, QStringLiteral("holds another message than the one out"));
        return false;
    }
    AwaitedAnswer request = *std::exchange(queue.out, std::nullopt);
    queue.timer->stop();
    const bool heard = bool(request.onAnswer);
    endRequest(std::move(request), ChatRequestEnd::Answered, &frame);
    // Comes after the handler, so that a request it sends joins the end of the queue.
    sendNext(line);
    return heard;
}

// Needs the session token from a successful registration. The request is not tracked, so nothing
// times out when no answer comes.
void WebSocketManager::getUserStatus(const QString& username)
{
    if (!_sessionToken) {
        trace(QStringLiteral("⚠️ [WebSocket] No session token: user status not asked"));
        return;
    }
    send({{"event", "GetUserStatus"},
          {"data", boost::json::object{{"username", username.toStdString()}, {"session_token", _sessionToken->toStdString()}}}});
    trace(QStringLiteral("👤 [WebSocket] User status asked for %1").arg(username));
}

// ---- heartbeat ----------------------------------------------------------------------------------

void WebSocketManager::startHeartbeat()
{
    // Restarting puts the first ping a full interval after the channel began to open.
    _heartbeatTimer.stop();
    _heartbeatTimer.start();
}

void WebSocketManager::stopHeartbeat()
{
    _heartbeatTimer.stop();
}

void WebSocketManager::heartbeatTick()
{
    if (!_channel)
        return;
    // The heartbeat runs from open() on, so ticks before the registration is answered find no
    // token and send nothing.
    if (!_sessionToken) {
        trace(QStringLiteral("💓 [WebSocket] Ping skipped: no session token"));
        return;
    }
    send({{"event", "Ping"}, {"data", boost::json::object{{"session_token", _sessionToken->toStdString()}}}});
    trace(QStringLiteral("💓 [WebSocket] Ping sent"));
}

// ---- session ------------------------------------------------------------------------------------

void WebSocketManager::setSessionToken(const QString& token)
{
    _sessionToken = token;
    CacheHelper::saveData(QStringLiteral("chat_session_token"), token, session::Work::now());
    trace(QStringLiteral("🔑 [WebSocket] Session token stored"));
    startSessionRefresh();
}

// Without the token, pings, status requests and session refreshes are skipped, though their timers
// may go on running.
void WebSocketManager::clearSessionToken()
{
    _sessionToken.reset();
    CacheHelper::removeData(QStringLiteral("chat_session_token"), session::Work::now());
    trace(QStringLiteral("🔑 [WebSocket] Session token cleared"));
}

QCoro::Task<> WebSocketManager::startSessionRefresh()
{
    // The manager can be deleted while the credentials are being read, so no member may be touched
    // before this pointer is checked.
    QPointer<WebSocketManager> self(this);
    const ChatCredentials credentials = co_await readChatCredentials();
    if (!self)
        co_return;
    if (!credentials.hasRecord || !credentials.hasClient) {
        trace(QStringLiteral("⚠️ [WebSocket] No auth data: session refresh not started"));
        co_return;
    }
    if (!credentials.valid()) {
        trace(QStringLiteral("⚠️ [WebSocket] Invalid chat credentials: session refresh not started"));
        co_return;
    }
    // Kept for the timer's ticks, which then need no further read, and for knownSecrets to mask.
    // On the failures above, a refresh already running goes on with the earlier credentials.
    refreshCredentials_ = credentials;
    _sessionRefreshTimer.stop();
    _sessionRefreshTimer.start();
    trace(QStringLiteral("🔑 [WebSocket] Session refresh every %1s").arg(timings_.sessionRefresh.count() / 1000.0));
}

// After a refusal: forget the session and register again after the reconnect waits, at most
// maxRegisterRefusals times in a row. After a reconnect's handshake: register at once.
QCoro::Task<> WebSocketManager::registerAgain(bool afterRefusal)
{
    QPointer<WebSocketManager> self(this);
    const ChatCredentials credentials = co_await readChatCredentials();
    if (!self)
        co_return;
    if (!credentials.valid()) {
        trace(QStringLiteral("⚠️ [WebSocket] No chat credentials: not registering again"));
        co_return;
    }
    if (!afterRefusal) {
        // Makes the next register_success emit reregistered, on which rooms ask again for what was
        // lost.
        awaitingReregistration_ = true;
        send(registerFrame(credentials.username, credentials.token));
        trace(QStringLiteral("🔑 [WebSocket] Registering again after the reconnect"));
        co_return;
    }
    // Forgotten even when no further retry follows, so that nothing goes on using a refused
    // session.
    clearSessionToken();
    if (registerRefusals_ >= maxRegisterRefusals) {
        trace(QStringLiteral("🛑 [WebSocket] Registration refused %1 times in a row: stopped").arg(registerRefusals_));
        co_return;
    }
    // Taken before the count goes up: the first refusal waits 2 seconds, the second 4. A
    // register_success sets the count back to 0.
    const int seconds = waitSeconds(registerRefusals_);
    ++registerRefusals_;
    retryCredentials_ = credentials;
    registerRetryTimer_.start(timings_.second * seconds);
    trace(QStringLiteral("⏳ [WebSocket] Registering again in %1s").arg(seconds));
}

// ---- receiving ----------------------------------------------------------------------------------

void WebSocketManager::onMessage(const QString& message)
{
    trace(QStringLiteral("📥 [WebSocket] Received: %1").arg(message));
    auto decoded = json::parse(message.toUtf8());
    // A frame may be encoded twice: the first parse then gives a text that holds the real object,
    // and the second one unpacks it.
    if (decoded && decoded->is_string())
        decoded = json::parse(std::string_view(decoded->get_string()));
    if (!decoded) {
        trace(QStringLiteral("❌ [WebSocket] Frame is not JSON, dropped: %1").arg(message));
        return;
    }
    if (!decoded->is_object()) {
        trace(QStringLiteral("⚠️ [WebSocket] Unexpected frame format, dropped: %1").arg(message));
        return;
    }
    // Until the first listener is added, frames are dropped whole, register_success and the
    // answers to requests included.
    if (_frameStreamOpen && _routerSubscription)
        route(std::move(decoded->get_object()));
}

void WebSocketManager::route(boost::json::object frame)
{
    const boost::json::value* eventValue = frame.if_contains("event");
    const std::optional<QString> event = eventValue ? std::optional(json::textOf(*eventValue)) : std::nullopt;
    // Data may itself be encoded as text. It is unpacked in place when it holds an object; any
    // other text, such as a session token, stays as it is for the branches below.
    if (auto* data = frame.if_contains("data"); data && data->is_string()) {
        if (auto inner = json::parse(std::string_view(data->get_string())); inner && inner->is_object())
            *data = std::move(*inner);
    }
    const boost::json::value* data = frame.if_contains("data");
    const QString name = event.value_or(QString());

    // The token is stored before anyone is told, so a listener or a slot of reregistered can
    // already use the session.
    if (name == QLatin1String("register_success")) {
        if (data && data->is_string())
            setSessionToken(QString::fromUtf8(data->get_string().data(), qsizetype(data->get_string().size())));
        registerRefusals_ = 0;
        registerRetryTimer_.stop();
        // Cleared as it is read, so the signal comes once after a loss and not for each periodic
        // refresh.
        if (std::exchange(awaitingReregistration_, false)) {
            trace(QStringLiteral("🔑 [WebSocket] Registered again after the reconnect"));
            emit reregistered();
        }
        dispatch(QString::fromLatin1(chatListKey), frame);
        dispatch(QString::fromLatin1(chatCreateKey), frame);
    } else if (name == QLatin1String("get_rooms") || name == QLatin1String("room_created") || name == QLatin1String("connection_lost")) {
        dispatch(QString::fromLatin1(chatListKey), frame);
    } else if (name == QLatin1String("update_or_make_room")) {
        dispatch(QString::fromLatin1(chatCreateKey), frame);
    } else if (name == QLatin1String("last_messages_in_room") || name == QLatin1String("prev_messages_in_room")) {
        routeHistory(name, frame, data);
    } else if (name == QLatin1String("chat_message")) {
        const auto* message = data ? data->if_object() : nullptr;
        const auto* room = message ? message->if_contains("room") : nullptr;
        // The room's own listener, "chat_7" for room 7, hears the message before the list does. A
        // message that names no room goes to neither.
        if (room && !room->is_null()) {
            dispatch(QStringLiteral("chat_") + json::textOf(*room), frame);
            dispatch(QString::fromLatin1(chatListKey), frame);
        }
    } else if (name == QLatin1String("ping_response")) {
        // An answered ping proves the connection works, so the next loss starts from the shortest
        // wait.
        _reconnectAttempts = 0;
    } else if (name == QLatin1String("register_error")) {
        trace(QStringLiteral("❌ [WebSocket] Registration refused: %1").arg(data ? json::textOf(*data) : QString()));
        registerAgain(true);
    } else if (const int line = lineOfAnswer(name); line >= 0) {
        // A send's, a deletion's or the members' answer: the request's sender has it first; every
        // listener then hears it as before.
        const bool answered = settleRequest(line, chatAnswerRoom(frame), frame);
        // Lets code that runs during the broadcast recognise a frame whose request handler has
        // already had it. It points at a local frame, so the earlier value is put back straight
        // after.
        const boost::json::object* before = std::exchange(answeredFrame_, answered ? &frame : nullptr);
        broadcast(frame);
        if (line == sendLine)
            dispatch(QString::fromLatin1(chatListKey), frame);
        answeredFrame_ = before;
    } else {
        // Unknown events, and frames without an event name, go to all listeners.
        broadcast(frame);
    }
}

// A page's data is a list of messages, and its room is read from the first one. An empty page
// therefore names no room and can be matched just by the request that is out.
void WebSocketManager::routeHistory(const QString& event, const boost::json::object& frame, const boost::json::value* data)
{
    const auto* list = data ? data->if_array() : nullptr;
    const auto* first = list && !list->empty() ? list->front().if_object() : nullptr;
    const auto* roomId = first ? first->if_contains("room_id") : nullptr;
    const std::optional<QString> room = roomId && !roomId->is_null() ? std::optional(json::textOf(*roomId)) : std::nullopt;
    // Reads the room without a check, so it may be called only where one was found.
    const auto toRoom = [&] {
        const QString key = QStringLiteral("chat_") + *room;
        trace(QStringLiteral("📨 [WebSocket] History for %1").arg(key));
        dispatch(key, frame);
        dispatch(QString::fromLatin1(chatListKey), frame);
    };
    // The page answers the request of its kind that is out when it names that request's room or none.
    const int line = lineOfAnswer(event);
    // The index is valid because route() comes here with the two history answers alone, both of
    // which are in lineKinds.
    RequestLine& queue = lines_[std::size_t(line)];
    if (queue.out && (!room || chatRoomNumber(*room) == queue.out->room)) {
        AwaitedAnswer request = *std::exchange(queue.out, std::nullopt);
        queue.timer->stop();
        // A request with a handler gets the page directly and the room's listener is passed over,
        // so the same page is not delivered twice.
        if (request.onAnswer) {
            // The screen that asked hears it (nothing when it has gone); the home still learns a room's newest.
            endRequest(std::move(request), ChatRequestEnd::Answered, &frame);
            if (room)
                dispatch(QString::fromLatin1(chatListKey), frame);
        } else if (room) {
            toRoom();
        } else {
            dispatch(QString::fromLatin1(chatListKey), frame);
        }
        sendNext(line);
        return;
    }
    // A page nobody is waiting for still reaches its room: with room 7 out, a page for room 9 goes
    // to "chat_9" and the list, while the request for 7 keeps waiting.
    if (room) {
        if (queue.out)
            strayAnswer(line, QStringLiteral("for room %1 answers no request out").arg(*room));
        toRoom();
        return;
    }
    strayAnswer(line, QStringLiteral("naming no room answers no request out: dropped"));
}

void WebSocketManager::dispatch(const QString& key, const boost::json::object& frame)
{
    trace(QStringLiteral("➡️ [WebSocket] Dispatch to %1 (keys: %2)").arg(key, listenerKeys().join(QLatin1String(", "))));
    const auto found = std::find_if(_listeners.begin(), _listeners.end(), [&](const auto& entry) { return entry.first == key; });
    if (found == _listeners.end()) {
        trace(QStringLiteral("⚠️ [WebSocket] No listener for %1").arg(key));
        return;
    }
    const ChatListener listener = found->second; // the listener may replace itself
    QString error;
    // A listener that throws once is removed and hears nothing more until it is added again.
    if (!call(listener, frame, error)) {
        trace(QStringLiteral("❌ [WebSocket] Listener %1 failed: %2; removed").arg(key, error));
        removeListener(key);
    }
}

void WebSocketManager::broadcast(const boost::json::object& frame)
{
    QStringList failed;
    // Walks over a copy of the keys and looks each one up again, since a listener may add or
    // remove others while it runs. One added during the round is not called in it.
    for (const QString& key : listenerKeys()) {
        const auto found = std::find_if(_listeners.begin(), _listeners.end(), [&](const auto& entry) { return entry.first == key; });
        if (found == _listeners.end())
            continue; // removed by an earlier listener
        const ChatListener listener = found->second;
        QString error;
        if (!call(listener, frame, error)) {
            trace(QStringLiteral("❌ [WebSocket] Listener %1 failed: %2").arg(key, error));
            failed.append(key);
        }
    }
    // Removed after the round, so that one failure does not keep the frame from the remaining
    // listeners.
    for (const QString& key : failed)
        removeListener(key);
}

// ---- listeners ----------------------------------------------------------------------------------

QStringList WebSocketManager::listenerKeys() const
{
    QStringList keys;
    keys.reserve(qsizetype(_listeners.size()));
    for (const auto& entry : _listeners)
        keys.append(entry.first);
    return keys;
}

// Each key has one listener. Adding under a key in use replaces the old listener in its place, so
// the broadcast order stays the same.
void WebSocketManager::addListener(const QString& key, ChatListener listener)
{
    trace(QStringLiteral("👂 [WebSocket] Listener added: %1").arg(key));
    const auto found = std::find_if(_listeners.begin(), _listeners.end(), [&](const auto& entry) { return entry.first == key; });
    if (found != _listeners.end())
        found->second = std::move(listener);
    else
        _listeners.emplace_back(key, std::move(listener));
    // Before the first open() the stream is closed; open() then sees the listener and starts the
    // routing itself.
    if (!_routerSubscription && _frameStreamOpen)
        _routerSubscription = true;
}

void WebSocketManager::removeListener(const QString& key)
{
    trace(QStringLiteral("👂 [WebSocket] Listener removed: %1").arg(key));
    // An absent key is no error. Routing stays on even when the last listener goes.
    std::erase_if(_listeners, [&](const auto& entry) { return entry.first == key; });
}

void WebSocketManager::removeAllChatListeners()
{
    // Collected first because removeListener changes the list being walked. The prefix also
    // matches "chat_create", so of the keys that begin with "chat_" just the list's own remains.
    QStringList keys;
    for (const auto& entry : _listeners)
        if (entry.first.startsWith(QLatin1String("chat_")) && entry.first != QLatin1String(chatListKey))
            keys.append(entry.first);
    trace(QStringLiteral("🧹 [WebSocket] Removing %1 chat listeners: %2").arg(keys.size()).arg(keys.join(QLatin1String(", "))));
    for (const QString& key : keys)
        removeListener(key);
    trace(QStringLiteral("🧹 [WebSocket] Listeners left: %1").arg(listenerKeys().join(QLatin1String(", "))));
}

// ---- rest ---------------------------------------------------------------------------------------

void WebSocketManager::dispose()
{
    trace(QStringLiteral("🛑 [WebSocket] Disposing"));
    // Set before the channel is detached: the handlers ended there may send again, and this flag
    // keeps send() from opening a new connection. The address and the session token are kept, and
    // a later connect() makes the manager usable again.
    _isDisposed = true;
    _isReconnecting = false;
    stopHeartbeat();
    _sessionRefreshTimer.stop();
    _reconnectTimer.stop();
    registerRetryTimer_.stop();
    _routerSubscription = false;
    _frameStreamOpen = false;
    detachChannel(true);
    _listeners.clear();
}

QStringList WebSocketManager::knownSecrets() const
{
    QStringList secrets;
    if (_sessionToken)
        secrets.append(*_sessionToken);
    // Fully decoded, to match the token where it stands outside an address; the percent-encoded
    // form inside one is caught by the address pattern.
    if (_lastUrl)
        secrets.append(QUrlQuery(QUrl(*_lastUrl).query()).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded));
    secrets.append(refreshCredentials_.token);
    secrets.append(retryCredentials_.token);
    return secrets;
}

// The log lines of this class go through here to be masked. knownSecrets and maskChatSecrets must
// not call it in turn, or the calls would never end.
void WebSocketManager::trace(const QString& line) const
{
    qDebug().noquote() << maskChatSecrets(line, knownSecrets());
}
