/*
 * Drives the chat home: it registers on the chat socket, loads the rooms, asks for the newest
 * messages of each, and keeps both current from incoming frames. _checkConnectionAndConnect()
 * reuses a session or starts _connect(); handleFrame() then takes the replies and starts the next
 * step, register_success leading to _getRooms() and get_rooms to _getLastMessagesForRooms().
 * `_isConnected` and `_sessionToken` gate the requests, and `_loadedRoomsCount` against the number
 * of rooms decides when loading ends. Changes of state are announced by stateChanged, which runs
 * rebuild().
 */
#include "modules/chatV2/chat_list_screen.h"
#include "modules/chatV2/chat_rows.h"

#include "Api/get_list_api.h"
#include "core/clock.h"
#include "core/detach.h"
#include "core/json.h"
#include "modules/chat/chat_create_screen.h"
#include "modules/chatV2/chat_avatar.h"
#include "modules/chatV2/chat_credentials.h"
#include "modules/chatV2/chat_message.h"
#include "modules/chatV2/chat_parts.h"
#include "modules/chatV2/chat_screen.h"
#include "modules/chatV2/websocket_manager.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "shared/screen_parts/record_values.h"
#include "ui/locale_text.h"
#include "ui/lookup_read.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"

#include <QGuiApplication>
#include <QTimeZone>
#include <qcoro/qcorotimer.h>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>

namespace {

// The reason of a failure as the banner shows it: the text after its last ":", trimmed.
QString reasonOf(const QString& failure)
{
    // "Exception: Invalid user credentials" becomes "Invalid user credentials". Without a colon
    // lastIndexOf() gives -1, so the cut starts at 0 and the whole text is kept.
    return failure.mid(failure.lastIndexOf(QLatin1Char(':')) + 1).trimmed();
}

struct ConnectFailure {
    QString text;
};

} // namespace

ChatListScreen::ChatListScreen(QWidget* parent)
    : ChatListScreen(Timings{}, &WebSocketManager::instance(), parent)
{
}

ChatListScreen::ChatListScreen(Timings timings, WebSocketManager* manager, QWidget* parent)
    : QWidget(parent)
    , timings_(timings)
    , _webSocketManager(manager)
{
    setObjectName(QStringLiteral("ChatListScreen"));
    _reconnectTimer = new QTimer(this);
    _reconnectTimer->setSingleShot(true);
    connect(_reconnectTimer, &QTimer::timeout, this, [this] {
        // An attempt is counted when the timer fires, not when it is set, so several failures
        // during one wait count once.
        ++_reconnectAttempts;
        detach(_connect());
    });
    _initializeAnimations();
    // The application's lifecycle is only traced.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                trace(QStringLiteral("📱 [ChatList] App resumed"));
            else if (state == Qt::ApplicationSuspended || state == Qt::ApplicationInactive)
                trace(QStringLiteral("📱 [ChatList] App paused"));
        });
    // The view and the rebuild connection must be in place before _checkConnectionAndConnect() at
    // the end, which can emit stateChanged before it returns.
    buildView();
    connect(this, &ChatListScreen::stateChanged, this, &ChatListScreen::rebuild);
    // The navigator is looked up from the event loop, because the screen may not have been placed
    // under one while its constructor runs.
    QTimer::singleShot(0, this, [this] {
        if (auto* navigator = ui::Navigator::of(this))
            connect(navigator, &ui::Navigator::routesChanged, this, [this] {
                // Takes up the summaries that _getLastMessagesForRooms() put off. It starts again
                // from the room list, whose reply leads back to the summaries.
                if (summariesDeferred_ && onTop()) {
                    summariesDeferred_ = false;
                    _getRooms();
                }
            });
    });
    _checkConnectionAndConnect();
}

// Removes the listeners this screen added, both "chat_list" and the key of each room, before
// disposing of the manager it was given. With the short constructor that is the shared instance.
ChatListScreen::~ChatListScreen()
{
    trace(QStringLiteral("🧹 [ChatList] Closing"));
    _webSocketManager->removeListener(QStringLiteral("chat_list"));
    for (const QString& key : std::as_const(roomKeys_))
        _webSocketManager->removeListener(key);
    _reconnectTimer->stop();
    _webSocketManager->dispose();
}

// Log lines of this screen go through here so that the chat token and the session token are handed
// to maskChatSecrets() first. Lines that may hold either should not be logged directly.
void ChatListScreen::trace(const QString& line) const
{
    qDebug().noquote() << maskChatSecrets(line, {_token, _sessionToken.value_or(QString())});
}

QString ChatListScreen::me() const
{
    // The stored name comes first. `_username` is filled by _connect(), which does not run when an
    // open connection is reused.
    return CacheHelper::getString(QStringLiteral("username")).value_or(_username);
}

qint64 ChatListScreen::nowMs() const
{
    return Clock::nowUtc().toMSecsSinceEpoch();
}

// ---- texts ------------------------------------------------------------------------------------------

QString ChatListScreen::_decodeMessage(const boost::json::value* message)
{
    // Unpacks in steps and falls back at each: text that is not Base64 is shown as it came,
    // decoded text that is not a JSON object is shown decoded, and an object is reduced to its
    // text and media labels. A body with the text "Hi" and a photo gives "Hi 📷 Photo".
    if (!message || message->is_null())
        return {};
    const QString raw = json::textOf(*message);
    const auto decoded = decodeBase64Text(raw);
    if (!decoded)
        return raw;
    const auto parsed = json::parse(decoded->toUtf8());
    if (!parsed || !parsed->is_object())
        return *decoded;
    const auto& body = parsed->get_object();
    QString preview;
    if (const auto* text = body.if_contains("text")) {
        // A "text" that is there but is no string, null included, means this is not the expected
        // body, so the decoded text is shown whole.
        if (!text->is_string())
            return *decoded;
        preview = json::textOf(*text);
    }
    const auto append = [&](const char* key, const QString& label) {
        const auto* value = body.if_contains(key);
        // Any value but null counts as an attachment; what it holds is not looked at.
        if (value && !value->is_null())
            preview += (preview.isEmpty() ? QString() : QStringLiteral(" ")) + label;
    };
    append("photo", QStringLiteral("📷 Photo"));
    append("document", QStringLiteral("📄 Document"));
    append("audio", QStringLiteral("🎵 Voice message"));
    // Also the result for an object with an empty text and none of the three attachments.
    return preview.isEmpty() ? QStringLiteral("Media message") : preview;
}

qint64 ChatListScreen::_getMessageTimestamp(const boost::json::object& message, qint64 now)
{
    // Whole numbers are taken as milliseconds since the epoch. Texts are parsed as ISO dates, and
    // one without an offset is read as local time. Whatever is missing or unreadable counts as
    // `now`, so such a message sorts as fresh.
    const auto* at = message.if_contains("created_at");
    if (!at)
        return now;
    if (at->is_int64())
        return at->get_int64();
    if (at->is_uint64())
        return qint64(at->get_uint64());
    if (at->is_string()) {
        QString text = json::textOf(*at);
        QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
        // Second try for texts with a space between date and time: the spaces are turned into "T".
        if (!parsed.isValid())
            parsed = QDateTime::fromString(text.replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODateWithMs);
        return parsed.isValid() ? parsed.toMSecsSinceEpoch() : now;
    }
    return now;
}

boost::json::object ChatListScreen::_parseMessage(const boost::json::object& message, qint64 now)
{
    // Builds the summary kept in `_lastMessages`: the message is already decoded and the time is
    // already a number, as orderedRooms() reads it. "Unknown" stands in only when the username
    // field is absent.
    const QString sender = json::textAt(message, "username");
    return boost::json::object{{"username", (message.contains("username") ? sender : QStringLiteral("Unknown")).toStdString()},
                               {"message", _decodeMessage(message.if_contains("message")).toStdString()},
                               {"created_at", _getMessageTimestamp(message, now)}};
}

QString ChatListScreen::_formatLastMessage(const boost::json::object& summary, const QString& me)
{
    const QString sender = json::textAt(summary, "username");
    const QString text = json::textAt(summary, "message");
    if (sender == me)
        return QStringLiteral("You: ") + text;
    return sender + QStringLiteral(": ") + text;
}

QString ChatListScreen::_formatMessageTime(qint64 epochMs, const QDateTime& now)
{
    // Converted to the time zone of `now`, because the comparison is by calendar day and not by
    // hours passed: a message from 23:50 seen at 00:10 is already "Yesterday".
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(epochMs, now.timeZone());
    if (at.date() == now.date())
        return ui::dateTimeText(at, QStringLiteral("h:mm AP"));
    if (at.date() == now.date().addDays(-1))
        return QStringLiteral("Yesterday");
    return ui::dateTimeText(at, QStringLiteral("MMM dd"));
}

QString ChatListScreen::getRoomInitials(const QString& name)
{
    return ::getRoomInitials(name);
}

boost::json::array ChatListScreen::orderedRooms(const boost::json::array& rooms, const QHash<QString, boost::json::object>& summaries)
{
    // No value means no summary for the room. A summary without a readable time counts as 0, which
    // still ranks before the rooms that have none.
    const auto timeOf = [&](const boost::json::value& room) -> std::optional<qint64> {
        const auto* object = room.if_object();
        const auto* id = object ? object->if_contains("id") : nullptr;
        if (!id || id->is_null())
            return std::nullopt;
        const auto found = summaries.constFind(json::textOf(*id));
        if (found == summaries.constEnd())
            return std::nullopt;
        return json::integer(*found, "created_at").value_or(0);
    };
    // Holds pointers into `rooms`, which is not changed here, so the rooms are copied only once,
    // into the result.
    std::vector<std::pair<std::optional<qint64>, const boost::json::value*>> keyed;
    keyed.reserve(rooms.size());
    for (const auto& room : rooms)
        keyed.emplace_back(timeOf(room), &room);
    // Rooms with a summary come first, newest first; the stable sort leaves ties and rooms without
    // one in the order they came. With A without a summary, B at 100 and C at 200 the result is C,
    // B, A.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.first.has_value() != b.first.has_value())
            return a.first.has_value();
        return a.first && *a.first > *b.first;
    });
    boost::json::array out;
    out.reserve(keyed.size());
    for (const auto& entry : keyed)
        out.push_back(*entry.second);
    return out;
}

// ---- connection ---------------------------------------------------------------------------------

void ChatListScreen::listen()
{
    // The callback is held by the manager, not by this screen, so it checks the pointer before
    // calling back.
    QPointer<ChatListScreen> self(this);
    _webSocketManager->addListener(QStringLiteral("chat_list"), [self](const boost::json::object& frame) {
        if (self)
            self->_handleWebSocketMessage(frame);
    });
}

void ChatListScreen::sendRegister()
{
    _webSocketManager->send(WebSocketManager::registerFrame(_username, _token));
}

void ChatListScreen::_checkConnectionAndConnect()
{
    _sessionToken = CacheHelper::getString(QStringLiteral("chat_session_token"));
    // Reuse needs both an open socket and a stored session token, since no register frame is sent
    // on this path.
    if (_webSocketManager->isConnected() && _sessionToken) {
        trace(QStringLiteral("♻️ [ChatList] Reusing the open connection"));
        listen();
        // Must be set before _getRooms(), which otherwise stops with "Not connected to server".
        _isConnected = true;
        _isLoading = false;
        startFadeIn();
        emit stateChanged();
        _getRooms();
        return;
    }
    trace(QStringLiteral("🔌 [ChatList] Connecting"));
    detach(_connect());
}

QCoro::Task<> ChatListScreen::_connect()
{
    QPointer<ChatListScreen> self(this);
    // Numbers this attempt, so that the register timeout of an earlier one can tell that it has
    // been overtaken.
    const int generation = ++connectGeneration_;
    _isLoading = true;
    _errorMessage.reset();
    emit stateChanged();

    auto reading = readChatCredentials();
    const ChatCredentials credentials = co_await reading;
    // The screen may have been closed while the credentials were read; its members must not be
    // touched before this check.
    if (!self)
        co_return;
    std::optional<ConnectFailure> failure;
    // The checks run from the missing record to the missing server address, and the first that
    // fails gives the reason. No connection is opened in that case, but a retry is still
    // scheduled.
    if (!credentials.hasRecord || !credentials.hasClient) {
        failure = ConnectFailure{QStringLiteral("Exception: User authentication data not found")};
    } else {
        _username = credentials.username;
        _token = credentials.token;
        if (!credentials.valid())
            failure = ConnectFailure{QStringLiteral("Exception: Invalid user credentials")};
        else if (chat::preference("chat_server").isEmpty())
            failure = ConnectFailure{QStringLiteral("Exception: Chat server address not found")};
    }
    if (failure) {
        trace(QStringLiteral("❌ [ChatList] Connection failed: %1").arg(failure->text));
        _errorMessage = QStringLiteral("Connection failed: ") + reasonOf(failure->text);
        _isLoading = false;
        emit stateChanged();
        _scheduleReconnect();
        co_return;
    }
    // An open shared connection is reused: the home only registers on it.
    if (!_webSocketManager->isConnected())
        _webSocketManager->connect(chatSocketUrl());
    // The listener is added before the register frame goes out, so the reply finds it in place.
    listen();
    sendRegister();
    // Acts only when no later _connect() has begun and there is still no session token. With
    // `this` as context the timer is dropped when the screen is destroyed.
    QTimer::singleShot(timings_.registerTimeout, this, [this, generation] {
        if (generation != connectGeneration_ || _sessionToken)
            return;
        trace(QStringLiteral("⏰ [ChatList] Register timeout, retrying..."));
        _scheduleReconnect();
    });
}

void ChatListScreen::_scheduleReconnect()
{
    // Once the attempts are used up no further retry is set; register_success puts the count back
    // to 0.
    if (_reconnectAttempts >= maxStartRetries)
        return;
    _reconnectTimer->stop();
    // The wait doubles up to a ceiling: 2, 4, 8 and 16 seconds for 0 to 3 attempts, then 32 is cut
    // to 30. The inner limit keeps the shift small however high the count goes.
    const int seconds = std::clamp(2 << std::min(_reconnectAttempts, 5), 2, 30);
    trace(QStringLiteral("🔄 [ChatList] Retrying in %1 s").arg(seconds));
    _reconnectTimer->start(timings_.second * seconds);
}

// ---- rooms --------------------------------------------------------------------------------------

void ChatListScreen::_getRooms()
{
    if (!_isConnected || !_sessionToken) {
        _showSnackBar(QStringLiteral("Not connected to server"), true);
        return;
    }
    trace(QStringLiteral("📋 [ChatList] Getting rooms"));
    _isLoading = true;
    // The count and the summaries start over with the new list. Until the replies arrive no room
    // has a summary, so orderedRooms() keeps the order of the list.
    _roomsLoaded = false;
    _loadedRoomsCount = 0;
    _lastMessages.clear();
    emit stateChanged();
    _webSocketManager->send(
        boost::json::object{{"event", "GetRooms"}, {"data", boost::json::object{{"session_token", _sessionToken->toStdString()}}}});
}

bool ChatListScreen::onTop() const
{
    const auto* navigator = ui::Navigator::of(this);
    // Without a navigator, or with one that shows no screen, the home counts as on top, so its
    // requests are not held back waiting for a route change.
    return !navigator || !navigator->topScreen() || navigator->topScreen() == this;
}

void ChatListScreen::_getLastMessagesForRooms()
{
    // An empty newest-messages reply names no room, so the chat connection hands it to an open room,
    // which would show it as its own empty history: while a screen lies above the home, the requests
    // wait until the home is on top again.
    if (!onTop()) {
        summariesDeferred_ = true;
        return;
    }
    for (const auto& room : _rooms) {
        const auto* object = room.if_object();
        const auto* idValue = object ? object->if_contains("id") : nullptr;
        if (!idValue || idValue->is_null())
            continue;
        const QString id = json::textOf(*idValue);
        // Every broadcast frame reaches these keys too; a room's summary comes only from its own reply
        // on "chat_list", so they take nothing from what they receive.
        const QString key = QStringLiteral("last_msg_") + id;
        _webSocketManager->addListener(key, [](const boost::json::object&) {});
        // Each key is remembered once, however often the rooms are loaded, so that the destructor
        // can remove its listener.
        if (!roomKeys_.contains(key))
            roomKeys_.append(key);
        _webSocketManager->send(boost::json::object{
            {"event", "GetLastMessagesInRoom"},
            {"data",
             boost::json::object{{"session_token", _sessionToken.value_or(QString()).toStdString()}, {"room", chatRoomNumber(id)}}}});
    }
}

void ChatListScreen::_handleLastMessagesForRoom(const boost::json::array& data, const QString& roomId)
{
    trace(QStringLiteral("📨 [ChatList] Newest messages of room %1").arg(roomId));
    // One time for the whole reply, so that messages without a usable date compare as equal.
    const qint64 now = nowMs();
    const boost::json::object* newest = nullptr;
    qint64 newestAt = 0;
    for (const auto& item : data) {
        const auto* message = item.if_object();
        if (!message)
            continue;
        const qint64 at = _getMessageTimestamp(*message, now);
        // Goes through all the messages instead of relying on their order. The comparison is
        // strict, so of two with the same time the earlier in the list wins.
        if (!newest || at > newestAt) {
            newest = message;
            newestAt = at;
        }
    }
    // A reply without any message object leaves the room's present summary alone, but is counted
    // below as an answer.
    if (newest)
        _lastMessages.insert(roomId, _parseMessage(*newest, now));
    ++_loadedRoomsCount;
    trace(QStringLiteral("✅ [ChatList] Loaded %1 (%2/%3)").arg(roomId).arg(_loadedRoomsCount).arg(_rooms.size()));
    _checkLoadingComplete();
    emit stateChanged();
}

void ChatListScreen::_checkLoadingComplete()
{
    // At least, not exactly: broadcast_message_response asks for the summaries again without
    // resetting the count, so it can pass the number of rooms. The flag makes the switch to loaded
    // happen once for each load.
    if (_loadedRoomsCount >= int(_rooms.size()) && !_roomsLoaded) {
        _roomsLoaded = true;
        _isLoading = false;
    }
}

// ---- frames -------------------------------------------------------------------------------------

void ChatListScreen::_handleWebSocketMessage(const boost::json::object& frame)
{
    // Keeps an exception raised by an odd frame from travelling into the manager that called this
    // listener; it becomes the banner's text instead.
    try {
        handleFrame(frame);
    } catch (const std::exception& error) {
        trace(QStringLiteral("❌ [ChatList] Message handling error: %1").arg(QString::fromUtf8(error.what())));
        _errorMessage = QStringLiteral("Message handling error: ") + QString::fromUtf8(error.what());
        emit stateChanged();
    }
}

void ChatListScreen::handleFrame(const boost::json::object& frame)
{
    // Event names are compared in lower case, so "Register_Success" is handled like
    // "register_success".
    const QString event = json::textAt(frame, "event").toLower();
    const auto* data = frame.if_contains("data");
    const bool hasData = data && !data->is_null();
    if (event == QLatin1String("register_success")) {
        // Data that is not a text leaves the screen without a session token, and the _getRooms()
        // below then only shows its message.
        const auto token = data ? json::asString(*data) : std::nullopt;
        if (token) {
            // Stored so that a home opened later can reuse the open connection through
            // _checkConnectionAndConnect().
            detach(CacheHelper::saveData(QStringLiteral("chat_session_token"), *token, session::Work::now()));
            trace(QStringLiteral("🔑 [ChatList] Registered"));
        }
        _sessionToken = token;
        _isConnected = true;
        _isLoading = false;
        _reconnectAttempts = 0;
        startFadeIn();
        emit stateChanged();
        _getRooms();
        detach(_getClients());
    } else if (event == QLatin1String("get_rooms")) {
        if (!data || !data->is_array())
            return;
        _rooms = data->get_array();
        // Reset before the requests go out, since each reply is counted against this list.
        _loadedRoomsCount = 0;
        _roomsLoaded = false;
        _isLoading = !_rooms.empty();
        if (!_rooms.empty()) {
            _getLastMessagesForRooms();
        } else {
            // With no rooms there are no replies to wait for, so loading ends here.
            _isLoading = false;
            _roomsLoaded = true;
        }
        emit stateChanged();
    } else if (event == QLatin1String("last_messages_in_room")) {
        trace(QStringLiteral("📨 [ChatList] Newest messages"));
        const auto* list = data ? data->if_array() : nullptr;
        const auto* first = list && !list->empty() ? list->front().if_object() : nullptr;
        const auto* room = first ? first->if_contains("room_id") : nullptr;
        if (room && !room->is_null()) {
            _handleLastMessagesForRoom(*list, json::textOf(*room));
        } else {
            // An empty reply names no room; it still answers one request.
            ++_loadedRoomsCount;
            _checkLoadingComplete();
            emit stateChanged();
        }
    } else if (event == QLatin1String("chat_message")) {
        const auto* message = data ? data->if_object() : nullptr;
        const auto* room = message ? message->if_contains("room") : nullptr;
        if (!room || room->is_null())
            return;
        // A live message replaces the summary without comparing times. It names its room in
        // "room", where the newest-messages reply uses "room_id".
        _lastMessages.insert(json::textOf(*room), _parseMessage(*message, nowMs()));
        trace(QStringLiteral("💬 [ChatList] New message in room %1").arg(json::textOf(*room)));
        emit stateChanged();
    } else if (event == QLatin1String("broadcast_message_response")) {
        if (frame.contains("data"))
            _getLastMessagesForRooms();
    } else if (event == QLatin1String("room_created")) {
        _showSnackBar(QStringLiteral("Room created successfully!"));
        _getRooms();
    } else if (event == QLatin1String("update_or_make_room")) {
        const auto* reply = data ? data->if_object() : nullptr;
        const QString room = reply ? json::textAt(*reply, "room") : QString();
        if (room.isEmpty())
            return;
        // A missing or null name opens the chat under "Chat"; a reply without a room number was
        // already ignored above.
        const QString name = reply->contains("name") && !reply->at("name").is_null() ? json::textAt(*reply, "name")
                                                                                     : QStringLiteral("Chat");
        trace(QStringLiteral("🏠 [ChatList] Room %1 made").arg(room));
        _showSnackBar(QStringLiteral("Chat created! Opening..."));
        if (auto* navigator = ui::Navigator::of(this))
            detach(navigator->push(new ChatScreen(room, name, _username, _sessionToken.value_or(QString()),
                                                  json::textAt(*reply, "description"), ChatScreen::Timings{}, _webSocketManager)));
    } else if (event == QLatin1String("user_status_response")) {
        trace(QStringLiteral("👤 [ChatList] Presence answer"));
        const QString userId = json::textAt(frame, "user_id");
        const auto* status = frame.if_contains("status");
        // Anything but a boolean true, a missing status included, counts as offline.
        const bool online = status && status->is_bool() && status->get_bool();
        if (userId.isEmpty())
            return;
        // The request names the contact by username; an answer by id matches as well.
        for (const auto& client : _clients) {
            const auto* contact = client.if_object();
            if (!contact)
                continue;
            if (json::textAt(*contact, "id") == userId || json::textAt(*contact, "username") == userId) {
                // Stored by username even when the answer matched by id, so a contact has one
                // entry whichever way it was named.
                if (contact->contains("username") && !contact->at("username").is_null())
                    _userStatus.insert(json::textAt(*contact, "username"), online);
                emit stateChanged();
                break;
            }
        }
    } else if (event == QLatin1String("connection_lost")) {
        _isConnected = false;
        emit stateChanged();
        // The retry goes through the same timer and the same limit as a failed start.
        _scheduleReconnect();
    } else if (event == QLatin1String("register_error")) {
        trace(QStringLiteral("⚠️ [ChatList] %1").arg(hasData ? json::textOf(*data) : QStringLiteral("Registration failed")));
        // The socket is left alone: after a pause the register frame is sent again with the
        // credentials from _connect(). If _connect() never filled them, nothing is sent.
        _sessionToken.reset();
        _isConnected = false;
        emit stateChanged();
        QTimer::singleShot(timings_.registerAgain, this, [this] {
            if (!_username.isEmpty() && !_token.isEmpty())
                sendRegister();
        });
    } else if (event == QLatin1String("error")) {
        const QString text = hasData ? json::textOf(*data) : QStringLiteral("Unknown error");
        trace(QStringLiteral("❌ [ChatList] Server error: %1").arg(text));
        // Only the banner's text changes; the connection, the session and the loaded rooms stay as
        // they are.
        _errorMessage = text;
        emit stateChanged();
    }
}

// ---- contacts -----------------------------------------------------------------------------------

QCoro::Task<> ChatListScreen::_getClients()
{
    QPointer<ChatListScreen> self(this);
    auto fetching = ui::lookupFor(this, GetListApi::getChatClients(ui::speaksOn(this)));
    std::optional<boost::json::array> contacts = co_await fetching;
    // Without a result, and for an empty list below, the contacts already held are kept and no
    // presence is asked for.
    if (!contacts)
        co_return;
    if (contacts->empty()) {
        trace(QStringLiteral("👥 [ChatList] No contacts"));
        emit stateChanged();
        co_return;
    }
    _clients = std::move(*contacts);
    emit stateChanged();
    // A copy, because another _getClients() may replace `_clients` during the pauses below while
    // this loop is still running.
    const boost::json::array walk = _clients;
    co_await QCoro::sleepFor(timings_.statusStart);
    for (const auto& client : walk) {
        // Covers the pause before the loop and the one at the end of each round, since the screen
        // may be closed during either. The requests go out one at a time: 10 contacts take
        // statusStart and ten times statusStep.
        if (!self)
            co_return;
        const auto* contact = client.if_object();
        const QString username = contact ? json::textAt(*contact, "username") : QString();
        if (username.isEmpty())
            continue;
        _getUserStatus(username);
        co_await QCoro::sleepFor(timings_.statusStep);
    }
}

void ChatListScreen::_getUserStatus(const QString& username)
{
    // _getClients() keeps walking after the session token has been dropped; its requests are then
    // skipped here.
    if (!_sessionToken || username.isEmpty())
        return;
    trace(QStringLiteral("👤 [ChatList] Presence of %1").arg(username));
    _webSocketManager->send(boost::json::object{
        {"event", "GetUserStatus"},
        {"data", boost::json::object{{"session_token", _sessionToken->toStdString()}, {"user_id", username.toStdString()}}}});
}

QCoro::Task<> ChatListScreen::refresh()
{
    QPointer<ChatListScreen> self(this);
    _getRooms();
    detach(_getClients());
    // The task ends after a fixed pause, whether or not the replies have arrived; those come in
    // through handleFrame().
    co_await QCoro::sleepFor(timings_.refreshPause);
}

// ---- navigation ---------------------------------------------------------------------------------

void ChatListScreen::_navigateToChat(const boost::json::object& room)
{
    // A room opens only when the current load has finished, so taps during a reload just show the
    // message.
    if (!_isConnected || !_roomsLoaded) {
        _showSnackBar(QStringLiteral("Please wait, loading chats..."), true);
        return;
    }
    auto* navigator = ui::Navigator::of(this);
    if (!navigator)
        return;
    const QString name = room.contains("name") && !room.at("name").is_null() ? json::textAt(room, "name") : QStringLiteral("Chat Room");
    // The room gets this screen's manager and session token, so it talks over the same connection
    // and does not register anew.
    auto* screen = new ChatScreen(json::textAt(room, "id"), name, _username, _sessionToken.value_or(QString()),
                                  json::textAt(room, "description"), ChatScreen::Timings{}, _webSocketManager);
    QPointer<ChatListScreen> self(this);
    auto pushed = navigator->push(screen);
    // The route and the pointer are passed as parameters so that they live as long as the
    // coroutine, which waits until the room is closed.
    detach([](QCoro::Task<QVariant> route, QPointer<ChatListScreen> home) -> QCoro::Task<> {
        co_await route;
        if (!home)
            co_return;
        home->trace(QStringLiteral("↩️ [ChatList] Back from a room"));
        // Messages may have been read or sent in the room, so the rooms, summaries and contacts
        // are all loaded again.
        home->_getRooms();
        detach(home->_getClients());
    }(std::move(pushed), self));
}

void ChatListScreen::_createRoom()
{
    if (!_isConnected || !_sessionToken) {
        _showSnackBar(QStringLiteral("Not connected to server"), true);
        return;
    }
    // Nothing waits for this screen to close: the list is reloaded when the room_created frame
    // arrives.
    if (auto* navigator = ui::Navigator::of(this))
        detach(navigator->push(new ChatCreateScreen(ChatCreateScreen::Timings{}, _webSocketManager)));
}

void ChatListScreen::_showSnackBar(const QString& text, bool isError)
{
    namespace m = ColorManager::material;
    ui::showSnackBar(this,
                     ui::SnackBar{.text = text,
                                  .background = isError ? m::red600 : m::green600,
                                  .duration = isError ? std::chrono::seconds(4) : std::chrono::seconds(2),
                                  .floating = true,
                                  .rounded = true});
}
