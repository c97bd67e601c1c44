#include "modules/chatV2/chat_screen.h"

#include "core/clock.h"
#include "core/json.h"
#include "modules/chatV2/websocket_manager.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "ui/message_bar.h"

#include <QGuiApplication>
#include <QHash>
#include <QTimer>

#include <algorithm>

namespace {

// Which screen owns each room listener key: a screen that closes removes its key only while it is
// still its own (a newer screen of the same room may have taken it over).
QHash<QString, const ChatScreen*>& listenerOwners()
{
    static QHash<QString, const ChatScreen*> owners;
    return owners;
}

QString storedString(const char* key)
{
    return CacheHelper::getString(QString::fromLatin1(key)).value_or(QString());
}

bool sameId(const boost::json::value& a, const boost::json::value& b)
{
    return !a.is_null() && !b.is_null() && json::textOf(a) == json::textOf(b);
}

void sortByTimestamp(QList<ChatMessageEntry>& list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const ChatMessageEntry& a, const ChatMessageEntry& b) { return a.timestamp() < b.timestamp(); });
}

QList<ChatMessageEntry> parseMessages(const boost::json::array& list)
{
    QList<ChatMessageEntry> out;
    out.reserve(qsizetype(list.size()));
    for (const auto& m : list)
        if (m.is_object())
            out.append(ChatMessageEntry::parse(m.get_object()));
    return out;
}

} // namespace

ChatScreen::ChatScreen(QString roomIdText, QString roomTitle, QString fallbackUsername, QString openerSessionToken,
                       QString roomDescription, QWidget* parent)
    : ChatScreen(std::move(roomIdText), std::move(roomTitle), std::move(fallbackUsername), std::move(openerSessionToken),
                 std::move(roomDescription), Timings{}, &WebSocketManager::instance(), parent)
{
}

ChatScreen::ChatScreen(QString roomIdText_, QString roomTitle_, QString fallbackUsername_, QString openerSessionToken_,
                       QString roomDescription_, Timings timings, WebSocketManager* manager, QWidget* parent)
    : QWidget(parent)
    , roomIdText(std::move(roomIdText_))
    , roomTitle(std::move(roomTitle_))
    , fallbackUsername(std::move(fallbackUsername_))
    , openerSessionToken(std::move(openerSessionToken_))
    , roomDescription(std::move(roomDescription_))
    , timings_(timings)
    , _webSocketManager(manager)
    , listenerKey_(QStringLiteral("chat_") + roomIdText)
{
    setObjectName(QStringLiteral("ChatScreen"));
    const QString link = storedString("link");
    _storageUrl = link + QStringLiteral("storage/");
    _baseUrl = link + QStringLiteral("api/");

    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                onResumed();
            else
                onPaused();
        });
    connect(_webSocketManager, &WebSocketManager::reregistered, this, &ChatScreen::catchUp);
    buildView();
    _setupMessageListener();
}

ChatScreen::~ChatScreen()
{
    _clearChatData();
    if (listenerOwners().value(listenerKey_) == this) {
        listenerOwners().remove(listenerKey_);
        _webSocketManager->removeListener(listenerKey_);
    }
}

QString ChatScreen::ownName() const
{
    return CacheHelper::getString(QStringLiteral("username")).value_or(fallbackUsername);
}

QString ChatScreen::sessionToken() const
{
    if (auto stored = CacheHelper::getString(QStringLiteral("chat_session_token")))
        return *stored;
    if (auto held = _webSocketManager->sessionToken())
        return *held;
    return reregistered_ ? QString() : openerSessionToken;
}

void ChatScreen::trace(const QString& line) const
{
    qDebug().noquote() << maskChatSecrets(line, {openerSessionToken, sessionToken()});
}

bool ChatScreen::sendRoomEvent(const char* event, boost::json::object data, bool withToken)
{
    boost::json::object body;
    if (withToken)
        body["session_token"] = sessionToken().toStdString();
    body["room"] = chatRoomNumber(roomIdText);
    for (auto& field : data)
        body[field.key()] = std::move(field.value());
    trace(QStringLiteral("📤 [ChatScreen] Sending %1").arg(QLatin1String(event)));
    return _webSocketManager->send(boost::json::object{{"event", event}, {"data", std::move(body)}});
}

// ---- opening and closing ------------------------------------------------------------------------

void ChatScreen::_clearChatData()
{
    _messages.clear();
    _isLoading = true;
    _isSending = false;
    _isLoadingMore = false;
    _isConnected = true;
    catchingUp_ = false;
    pendingDeletions_.clear();
}

void ChatScreen::_setupMessageListener()
{
    _clearChatData();
    _webSocketManager->removeAllChatListeners();
    QPointer<ChatScreen> self(this);
    _webSocketManager->addListener(listenerKey_, [self](const boost::json::object& frame) {
        if (self)
            self->_handleWebSocketMessage(frame);
    });
    listenerOwners().insert(listenerKey_, this);
    trace(QStringLiteral("👂 [ChatScreen] Listening on %1").arg(listenerKey_));
    emit messagesChanged();
    QTimer::singleShot(timings_.setupDelay, this, &ChatScreen::_getLastMessages);
}

void ChatScreen::_getLastMessages()
{
    _isLoading = true;
    emit messagesChanged();
    QTimer::singleShot(timings_.loadingTimeout, this, [this] {
        if (!_isLoading)
            return;
        trace(QStringLiteral("⏰ [ChatScreen] Loading timed out"));
        _isLoading = false;
        emit messagesChanged();
    });
    sendRoomEvent("GetLastMessagesInRoom", {});
}

// ---- events -------------------------------------------------------------------------------------

void ChatScreen::_handleWebSocketMessage(const boost::json::object& frame)
{
    const QString event = json::string(frame, "event").value_or(QString());
    const auto* data = frame.if_contains("data");
    trace(QStringLiteral("📥 [ChatScreen] Event %1").arg(event));
    if (event == QLatin1String("last_messages_in_room"))
        _handleLastMessages(data);
    else if (event == QLatin1String("prev_messages_in_room"))
        _handlePreviousMessages(data);
    else if (event == QLatin1String("chat_message"))
        _handleNewMessage(data);
    else if (event == QLatin1String("broadcast_message_response"))
        _handleMessageResponse(frame);
    else if (event == QLatin1String("delete_messages_in_room"))
        _handleDeleteMessageResponse(frame);
    else if (event == QLatin1String("connection_status"))
        _handleConnectionStatus(data);
    else if (event == QLatin1String("room_users"))
        _handleRoomUsers(frame);
    else if (event == QLatin1String("user_status_response"))
        _handleUserStatusResponse(frame);
}

void ChatScreen::_handleLastMessages(const boost::json::value* data)
{
    if (!data || !data->is_array()) {
        _isLoading = false;
        catchingUp_ = false;
        emit messagesChanged();
        return;
    }
    const auto& list = data->get_array();
    if (!list.empty() && list.front().is_object()) {
        const auto* room = list.front().get_object().if_contains("room_id");
        if (room && json::textOf(*room) != roomIdText) {
            trace(QStringLiteral("⚠️ [ChatScreen] Reply for another room"));
            return;
        }
    }
    QList<ChatMessageEntry> page = parseMessages(list);
    sortByTimestamp(page);
    if (catchingUp_) {
        mergeById(std::move(page));
        return;
    }
    _messages = std::move(page);
    _isLoading = false;
    emit messagesChanged();
    if (_messages.isEmpty()) {
        emit fadeReset();
        return;
    }
    emit fadeIn();
    emit scrollToBottomRequested();
    _markLastMessageAsSeen();
}

void ChatScreen::_handleNewMessage(const boost::json::value* data)
{
    if (!data || !data->is_object())
        return;
    const auto& m = data->get_object();
    const auto* room = m.if_contains("room");
    if (!room || json::textOf(*room) != roomIdText)
        return;
    ChatMessageEntry entry = ChatMessageEntry::parse(m);
    auto listed = std::find_if(_messages.begin(), _messages.end(), [&](const auto& e) { return sameId(e.id, entry.id); });
    if (listed != _messages.end()) {
        *listed = entry;
    } else {
        // The own user's message stands in for the oldest own pending entry.
        if (isOwn(entry)) {
            auto pending = std::find_if(_messages.begin(), _messages.end(),
                                        [&](const auto& e) { return e.isPending() && isOwn(e); });
            if (pending != _messages.end())
                _messages.erase(pending);
        }
        _messages.append(entry);
    }
    sortByTimestamp(_messages);
    _isSending = false;
    _isLoading = false;
    emit messagesChanged();
    if (_messages.size() == 1)
        emit fadeIn();
    emit scrollToBottomRequested();
    emit hapticPulse();
    _markMessageAsSeen(entry);
}

void ChatScreen::_handleMessageResponse(const boost::json::object& frame)
{
    const bool status = json::boolean(frame, "status").value_or(false);
    const auto* msgid = frame.if_contains("msgid");
    _isSending = false;
    if (status && msgid && !msgid->is_null()) {
        const bool listed = std::any_of(_messages.begin(), _messages.end(), [&](const auto& e) { return sameId(e.id, *msgid); });
        auto pending = std::find_if(_messages.begin(), _messages.end(), [](const auto& e) { return e.isPending(); });
        if (!listed && pending != _messages.end()) {
            pending->id = *msgid;
            pending->isOptimistic = false;
        }
        emit messagesChanged();
        return;
    }
    emit messagesChanged();
    _showSnackBar(QStringLiteral("Failed to send message"), true);
}

void ChatScreen::_handleConnectionStatus(const boost::json::value* data)
{
    _isConnected = data && data->is_object() ? json::boolean(data->get_object(), "connected").value_or(true) : true;
    emit messagesChanged();
}

// ---- paging back --------------------------------------------------------------------------------

std::optional<std::int64_t> ChatScreen::oldestId() const
{
    for (const auto& e : _messages)
        if (!e.isPending() && e.id.is_int64())
            return e.id.get_int64();
    return std::nullopt;
}

void ChatScreen::onScrollPosition(int pixelsFromTop)
{
    if (pixelsFromTop <= 100 && !_isLoadingMore)
        _loadPreviousMessages();
}

void ChatScreen::_loadPreviousMessages()
{
    if (_isLoadingMore || _messages.isEmpty())
        return;
    const auto oldest = oldestId();
    if (!oldest)
        return;
    _isLoadingMore = true;
    emit messagesChanged();
    const int generation = ++pagingGeneration_;
    QTimer::singleShot(timings_.loadingTimeout, this, [this, generation] {
        if (_isLoadingMore && generation == pagingGeneration_) {
            _isLoadingMore = false;
            emit messagesChanged();
        }
    });
    sendRoomEvent("GetPrevMessagesInRoom", {{"last_id", *oldest}});
}

void ChatScreen::_handlePreviousMessages(const boost::json::value* data)
{
    _isLoadingMore = false;
    ++pagingGeneration_;
    if (!data || !data->is_array()) {
        catchingUp_ = false;
        emit messagesChanged();
        return;
    }
    QList<ChatMessageEntry> batch = parseMessages(data->get_array());
    sortByTimestamp(batch);
    if (catchingUp_) {
        mergeById(std::move(batch));
        return;
    }
    batch.append(std::move(_messages));
    _messages = std::move(batch);
    emit messagesChanged();
}

// ---- catching up after a reconnect --------------------------------------------------------------

void ChatScreen::catchUp()
{
    reregistered_ = true;
    if (_messages.isEmpty()) {
        _getLastMessages();
        return;
    }
    trace(QStringLiteral("🔄 [ChatScreen] Catching up after a reconnect"));
    catchingUp_ = true;
    sendRoomEvent("GetLastMessagesInRoom", {});
}

void ChatScreen::mergeById(QList<ChatMessageEntry> page)
{
    bool overlaps = false;
    std::optional<std::int64_t> pageOldest;
    for (auto& entry : page) {
        if (entry.id.is_int64() && (!pageOldest || entry.id.get_int64() < *pageOldest))
            pageOldest = entry.id.get_int64();
        auto listed = std::find_if(_messages.begin(), _messages.end(), [&](const auto& e) { return sameId(e.id, entry.id); });
        if (listed != _messages.end()) {
            overlaps = true;
            *listed = std::move(entry);
        } else {
            _messages.append(std::move(entry));
        }
    }
    sortByTimestamp(_messages);
    _isLoading = false;
    emit messagesChanged();
    // A page that shares nothing with the list may leave a gap: page back until it closes.
    if (!overlaps && !page.isEmpty() && pageOldest) {
        sendRoomEvent("GetPrevMessagesInRoom", {{"last_id", *pageOldest}});
        return;
    }
    catchingUp_ = false;
    emit scrollToBottomRequested();
    _markLastMessageAsSeen();
}

void ChatScreen::sortMessages()
{
    sortByTimestamp(_messages);
}

// ---- seen marks ---------------------------------------------------------------------------------

void ChatScreen::_markMessageAsSeen(const ChatMessageEntry& entry)
{
    if (entry.hasId() && !isOwn(entry))
        sendRoomEvent("LastSeenMsg", {{"msg_id", entry.id}});
}

void ChatScreen::_markLastMessageAsSeen()
{
    for (auto it = _messages.crbegin(); it != _messages.crend(); ++it)
        if (!isOwn(*it)) {
            _markMessageAsSeen(*it);
            return;
        }
}

// ---- deletion -----------------------------------------------------------------------------------

bool ChatScreen::_canDeleteMessage(const ChatMessageEntry& entry) const
{
    return canDeleteChatMessage(entry, ownName(), Clock::nowUtc());
}

void ChatScreen::_deleteMessage(const ChatMessageEntry& target)
{
    if (!target.hasId())
        return;
    const boost::json::value id = target.id;
    QList<PendingDeletion> removed;
    for (int i = int(_messages.size()) - 1; i >= 0; --i)
        if (sameId(_messages[i].id, id)) {
            removed.prepend({i, _messages[i]});
            _messages.removeAt(i);
        }
    emit messagesChanged();
    // The answers carry no id and come in the order of the frames sent: only a frame handed over waits
    // for one, so each answer meets its own deletion.
    if (sendRoomEvent("DeleteMessageInRoom", {{"msg_id", id}})) {
        pendingDeletions_.push_back(std::move(removed));
        return;
    }
    // Not sent: nothing was deleted, the entries come back where they stood.
    for (const auto& d : removed)
        _messages.insert(std::min<qsizetype>(d.index, _messages.size()), d.entry);
    emit messagesChanged();
    _showSnackBar(QStringLiteral("Failed to delete message"), true);
}

void ChatScreen::_handleDeleteMessageResponse(const boost::json::object& frame)
{
    const bool success = json::boolean(frame, "success").value_or(false);
    QList<PendingDeletion> answered;
    if (!pendingDeletions_.empty()) {
        answered = std::move(pendingDeletions_.front());
        pendingDeletions_.pop_front();
    }
    if (success) {
        emit hapticPulse();
        emit deletedBanner();
        return;
    }
    // Refused: the entries come back where they stood.
    for (const auto& d : answered)
        _messages.insert(std::min<qsizetype>(d.index, _messages.size()), d.entry);
    if (!answered.isEmpty())
        emit messagesChanged();
    _showSnackBar(QStringLiteral("Failed to delete message"), true);
}

// ---- user status, members, notices --------------------------------------------------------------

void ChatScreen::_checkUserStatus(const QString& username)
{
    if (!_webSocketManager->sessionToken())
        return;
    statusAsked_.append(username);
    _webSocketManager->getUserStatus(username);
}

void ChatScreen::_handleUserStatusResponse(const boost::json::object& frame)
{
    const auto* data = frame.if_contains("data");
    if (!data || !data->is_object())
        return;
    const QString username = json::string(data->get_object(), "username").value_or(QString());
    if (!statusAsked_.removeOne(username))
        return;
    const bool online = json::boolean(data->get_object(), "status").value_or(false);
    _showSnackBar(username + QStringLiteral(" is ") + (online ? QStringLiteral("online") : QStringLiteral("offline")));
}

void ChatScreen::_getRoomDetails()
{
    if (!_isConnected || sessionToken().isEmpty() || !sendRoomEvent("GetUsersInRoom", {})) {
        _showSnackBar(QStringLiteral("Not connected to server"), true);
        return;
    }
    awaitingUsers_ = true;
}

void ChatScreen::_handleRoomUsers(const boost::json::object& frame)
{
    if (!awaitingUsers_)
        return;
    awaitingUsers_ = false;
    const auto list = [&](std::string_view key) {
        const auto* v = frame.if_contains(key);
        return v && v->is_array() ? v->get_array() : boost::json::array{};
    };
    emit roomUsersArrived(list("users"), list("owners"));
}

void ChatScreen::_showSnackBar(const QString& text, bool isError)
{
    using namespace std::chrono_literals;
    ui::SnackBar bar;
    bar.text = text;
    bar.background = isError ? ColorManager::material::red600 : ColorManager::material::green600;
    bar.duration = isError ? 4000ms : 2000ms;
    bar.floating = true;
    bar.rounded = true;
    ui::showSnackBar(this, bar);
    emit noticeShown(text, isError);
}

// ---- the composer's entries ---------------------------------------------------------------------

void ChatScreen::addPendingMessage(ChatMessageBody body)
{
    _messages.append(ChatMessageEntry::pending(ownName(), std::move(body)));
    _isLoading = false;
    emit messagesChanged();
    if (_messages.size() == 1)
        emit fadeIn();
    emit scrollToBottomRequested();
}

void ChatScreen::setSending(bool sending)
{
    _isSending = sending;
    emit messagesChanged();
}

void ChatScreen::_removeOptimisticMessage()
{
    _messages.removeIf([](const ChatMessageEntry& e) { return e.isPending(); });
    emit messagesChanged();
}

// ---- lifecycle ----------------------------------------------------------------------------------

void ChatScreen::onResumed()
{
    if (_webSocketManager->isConnected())
        return;
    _reconnectWebSocket();
}

void ChatScreen::_reconnectWebSocket()
{
    QTimer::singleShot(timings_.resumeDelay, this, [this] {
        if (_webSocketManager->isConnected())
            return;
        trace(QStringLiteral("🔄 [ChatScreen] Reconnect attempt"));
        // The list stays; once the manager has registered again the room catches up (catchUp).
        _webSocketManager->resume();
    });
}

void ChatScreen::onPaused()
{
    trace(QStringLiteral("⏸️ [ChatScreen] Paused"));
}
