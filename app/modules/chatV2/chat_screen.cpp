#include "modules/chatV2/chat_screen.h"

#include "core/clock.h"
#include "core/json.h"
#include "modules/chatV2/chat_message_list.h"
#include "modules/chatV2/websocket_manager.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "ui/message_bar.h"

#include <QGuiApplication>
#include <QHash>
#include <QPlainTextEdit>
#include <QTimer>

#include <algorithm>

namespace {

// Which screen owns each room listener key: a screen that closes removes its key only while it is
// still its own (a newer screen of the same room may have taken it over).
QHash<QString, ChatScreen*>& listenerOwners()
{
    static QHash<QString, ChatScreen*> owners;
    return owners;
}

QString storedString(const char* key)
{
    return CacheHelper::getString(QString::fromLatin1(key)).value_or(QString());
}

// An id as the list compares it: its text form (5 and "5" are one message); empty for none.
QString idKey(const boost::json::value& id)
{
    return id.is_null() ? QString() : json::textOf(id);
}

bool earlier(const ChatMessageEntry& a, const ChatMessageEntry& b)
{
    return a.sentAt < b.sentAt;
}

void sortByTimestamp(QList<ChatMessageEntry>& list)
{
    if (!std::is_sorted(list.begin(), list.end(), earlier)) // pages come in order as a rule
        std::stable_sort(list.begin(), list.end(), earlier);
}

// The entries of one moment: [first, last) of an ordered list.
std::pair<int, int> momentRange(const QList<ChatMessageEntry>& list, qint64 sentAt)
{
    const auto first = std::lower_bound(list.begin(), list.end(), sentAt,
                                        [](const ChatMessageEntry& e, qint64 at) { return e.sentAt < at; });
    auto last = first;
    while (last != list.end() && last->sentAt == sentAt)
        ++last;
    return {int(first - list.begin()), int(last - list.begin())};
}

// The same message body: audio, photos, documents and text alike (a missing key counts as null).
bool sameBody(const ChatMessageBody& a, const ChatMessageBody& b)
{
    static const boost::json::value none;
    for (const std::string_view key : {"audio", "photo", "document", "text"}) {
        const auto* x = a.fields.if_contains(key);
        const auto* y = b.fields.if_contains(key);
        if ((x ? *x : none) != (y ? *y : none))
            return false;
    }
    return true;
}

// The text without `lines` where they stand as lines of their own (the whole text, its first lines, its
// last lines or lines between), once; unchanged when they stand nowhere so.
QString withoutLines(QString text, const QString& lines)
{
    const QChar newline = QLatin1Char('\n');
    if (lines.isEmpty())
        return text;
    if (text == lines)
        return {};
    if (text.startsWith(lines + newline))
        return text.remove(0, lines.size() + 1);
    if (text.endsWith(newline + lines))
        return text.left(text.size() - lines.size() - 1);
    if (const auto at = text.indexOf(newline + lines + newline); at >= 0)
        return text.remove(at, lines.size() + 1);
    return text;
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

ChatScreen::ChatScreen(QString roomIdText, QString roomTitle, QString fallbackUsername, QString openerSessionToken, QString roomDescription,
                       QWidget* parent)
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
    seenPause_.setSingleShot(true);
    connect(&seenPause_, &QTimer::timeout, this, &ChatScreen::sendSeenMark);
    readOwnName();
    buildView();
    _setupMessageListener();
}

ChatScreen::~ChatScreen()
{
    // The newest message shown and not marked yet is marked as the room closes, whatever is left of the
    // pause between marks; without a connection it goes nowhere (and starts none).
    seenPause_.stop();
    if (!seenToSend_.is_null() && _webSocketManager->isConnected())
        sendRoomEvent("LastSeenMsg", {{"msg_id", seenToSend_}});
    seenToSend_ = nullptr;
    carrySends();
    _clearChatData();
    if (listenerOwners().value(listenerKey_) == this) {
        listenerOwners().remove(listenerKey_);
        _webSocketManager->removeListener(listenerKey_);
    }
}

void ChatScreen::readOwnName()
{
    ownName_ = CacheHelper::getString(QStringLiteral("username")).value_or(fallbackUsername);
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

bool ChatScreen::sendRoomEvent(const char* event, boost::json::object data, ChatAnswerHandler onAnswer, std::chrono::milliseconds wait)
{
    boost::json::object body;
    body["session_token"] = sessionToken().toStdString();
    body["room"] = chatRoomNumber(roomIdText);
    for (auto& field : data)
        body[field.key()] = std::move(field.value());
    const std::string_view name(event);
    if (!onAnswer && (name == "GetLastMessagesInRoom" || name == "GetPrevMessagesInRoom")) {
        // Its page comes back here, also when it names no room; a room that has gone hears nothing.
        QPointer<ChatScreen> self(this);
        onAnswer = [self](ChatRequestEnd end, const boost::json::object* answer) {
            if (self && end == ChatRequestEnd::Answered && answer)
                self->_handleWebSocketMessage(*answer);
        };
    }
    trace(QStringLiteral("📤 [ChatScreen] Sending %1").arg(QLatin1String(event)));
    return _webSocketManager->send(boost::json::object{{"event", event}, {"data", std::move(body)}}, std::move(onAnswer),
                                   wait.count() > 0 ? wait : timings_.loadingTimeout);
}

// ---- opening and closing ------------------------------------------------------------------------

void ChatScreen::_clearChatData()
{
    removeAllEntries();
    _isLoading = true;
    _isSending = false;
    _isLoadingMore = false;
    ++pagingGeneration_;
    pagingHeldAt_.reset();
    _isConnected = true;
    catchingUp_ = false;
    // Answers still to come find nothing of the list they were sent from.
    ++listGeneration_;
    sends_.clear();
    currentSend_ = 0;
    membersAgain_ = false;
    newestTimeOuts_ = 0;
    deletionsToLearn_.clear();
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
    takeCarriedSends();
    emit messagesChanged();
    QTimer::singleShot(timings_.setupDelay, this, &ChatScreen::_getLastMessages);
}

void ChatScreen::_getLastMessages()
{
    _isLoading = true;
    catchingUp_ = false;
    emit messagesChanged();
    // The answer, the time-out (counted from when the request goes out) or the loss belongs to this
    // request: an earlier one's end leaves a newer one loading.
    const int generation = ++loadingGeneration_;
    QPointer<ChatScreen> self(this);
    ChatAnswerHandler onAnswer = [self, generation](ChatRequestEnd end, const boost::json::object* answer) {
        if (!self || generation != self->loadingGeneration_)
            return;
        if (end == ChatRequestEnd::Answered && answer) {
            self->newestTimeOuts_ = 0;
            self->_handleWebSocketMessage(*answer);
        } else if (end == ChatRequestEnd::TimedOut) {
            self->loadingTimedOut();
        }
        // Lost with its connection, or never out: asked again once the next one is registered (catchUp).
    };
    if (sendRoomEvent("GetLastMessagesInRoom", {}, std::move(onAnswer)))
        return;
    // No connection: the attempt it started asks again once registered; the spinner goes after a wait.
    QTimer::singleShot(timings_.loadingTimeout, this, [this, generation] {
        if (_isLoading && generation == loadingGeneration_)
            loadingTimedOut();
    });
}

void ChatScreen::loadingTimedOut()
{
    trace(QStringLiteral("⏰ [ChatScreen] Loading timed out"));
    _isLoading = false;
    catchingUp_ = false;
    // The reconnect its time-out caused asks again only for what it owes: the user's next visit does.
    ++newestTimeOuts_;
    emit messagesChanged();
}

// ---- events -------------------------------------------------------------------------------------

void ChatScreen::_handleWebSocketMessage(const boost::json::object& frame)
{
    const QString event = json::string(frame, "event").value_or(QString());
    const auto* data = frame.if_contains("data");
    trace(QStringLiteral("📥 [ChatScreen] Event %1").arg(event));
    readOwnName();
    if (event == QLatin1String("last_messages_in_room"))
        _handleLastMessages(data);
    else if (event == QLatin1String("prev_messages_in_room"))
        _handlePreviousMessages(data);
    else if (event == QLatin1String("chat_message"))
        _handleNewMessage(data);
    else if (_webSocketManager->answeredRequest(frame))
        return; // the send or deletion it answers has had it, in its own room
    else if (event == QLatin1String("broadcast_message_response"))
        _handleMessageResponse(frame);
    else if (event == QLatin1String("delete_messages_in_room"))
        _handleDeleteMessageResponse(frame);
    else if (event == QLatin1String("connection_status"))
        _handleConnectionStatus(data);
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
    // A send whose connection went, or shown as not sent, is settled by its stored copy; unstored, the
    // newest page tells so.
    for (const auto& entry : page)
        standInForPending(entry, true);
    // The page stands for everything up to its newest message. What came while it was on its way (a
    // send confirmed or still pending, a live message newer than the page) stays; the rest goes.
    std::optional<std::int64_t> pageNewest;
    for (const auto& entry : page)
        if (entry.id.is_int64())
            pageNewest = std::max(pageNewest.value_or(entry.id.get_int64()), entry.id.get_int64());
    for (int i = int(_messages.size()) - 1; i >= 0; --i) {
        const ChatMessageEntry& listed = _messages[i];
        const bool newer = listed.isPending() || (listed.id.is_int64() && (!pageNewest || listed.id.get_int64() > *pageNewest));
        if (!newer)
            removeEntryAt(i);
    }
    if (_messages.isEmpty()) {
        insertEntriesAt(0, std::move(page));
    } else {
        for (auto& entry : page)
            insertEntry(std::move(entry));
    }
    _isLoading = false;
    giveBackUnstoredSends();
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
    const ChatMessageEntry entry = ChatMessageEntry::parse(m);
    const int listed = indexOfId(entry.id);
    if (listed >= 0) {
        replaceEntryAt(listed, entry);
    } else {
        // The own user's message stands in for the oldest own pending entry.
        standInForPending(entry, false);
        insertEntry(entry);
    }
    _isSending = false;
    _isLoading = false;
    emit messagesChanged();
    if (_messages.size() == 1)
        emit fadeIn();
    emit scrollToBottomRequested();
    emit hapticPulse();
    _markMessageAsSeen(entry);
}

bool ChatScreen::answersAnotherRoom(const boost::json::object& frame) const
{
    const std::optional<QString> room = chatAnswerRoom(frame);
    // This room's requests name it as a number: an answer may name it either way.
    if (!room || *room == roomIdText || *room == QString::number(chatRoomNumber(roomIdText)))
        return false;
    trace(QStringLiteral("⚠️ [ChatScreen] Answer for room %1, not this one").arg(*room));
    return true;
}

ChatScreen::Send ChatScreen::newSend(quint64 number, ChatMessageBody body, QString text) const
{
    Send send;
    send.number = number;
    send.body = std::move(body);
    send.text = std::move(text);
    for (const auto& entry : _messages) {
        if (!entry.hasId() || entry.isPending())
            continue;
        send.floorStamp = std::max(send.floorStamp, entry.sentAt);
        if (entry.id.is_int64())
            send.floorId = std::max(send.floorId.value_or(entry.id.get_int64()), entry.id.get_int64());
    }
    return send;
}

bool ChatScreen::standInForPending(const ChatMessageEntry& copy, bool afterReconnect)
{
    if (sends_.empty() || !isOwn(copy))
        return false;
    for (const Send& send : sends_) {
        // A copy read after a reconnect answers a send whose connection went; a live copy one whose
        // connection is still there; a send shown as not sent may be either.
        if (!send.timedOut && send.lost != afterReconnect)
            continue;
        // Stored after the send was made: newer than every stored message the room listed then, by the
        // server's own ids, or by its own stamps when ids are not numbers.
        const bool newer = copy.id.is_int64() && send.floorId ? copy.id.get_int64() > *send.floorId : copy.sentAt >= send.floorStamp;
        if (!newer || !sameBody(send.body, copy.message))
            continue;
        const quint64 number = send.number;
        if (const int at = pendingIndexOf(send.rowKey); at >= 0)
            removeEntryAt(at);
        withdrawReturnedText(send);
        endSend(number);
        return true;
    }
    return false;
}

int ChatScreen::pendingIndexOf(quint64 rowKey) const
{
    for (int i = int(_messages.size()) - 1; i >= 0; --i)
        if (_messages[i].rowKey == rowKey)
            return _messages[i].isPending() ? i : -1;
    return -1;
}

void ChatScreen::sendAnswered(quint64 number, ChatRequestEnd end, const boost::json::object* answer)
{
    const auto send = std::find_if(sends_.begin(), sends_.end(), [&](const Send& s) { return s.number == number; });
    if (send == sends_.end())
        return; // over already: stood in for, or the list was loaded anew
    send->withConnection = false;
    if (end == ChatRequestEnd::Unsent) {
        sendNotSent(number, QStringLiteral("Failed to send message"), true); // the server never had it
        return;
    }
    if (end == ChatRequestEnd::Lost) {
        // No answer can come now: the catch-up after the reconnect finds the copy the server stored, or
        // gives it back; its own wait, from now, gives it back when no catch-up comes in time.
        send->lost = true;
        send->lostBefore = catchUps_ + 1;
        QTimer::singleShot(timings_.sendTimeout, this, [this, number] { learnLostSend(number); });
        return;
    }
    if (end == ChatRequestEnd::TimedOut || !answer) {
        sendTimedOut(number);
        return;
    }
    const bool status = json::boolean(*answer, "status").value_or(false);
    const auto* msgid = answer->if_contains("msgid");
    if (!status || !msgid || msgid->is_null()) {
        sendNotSent(number, QStringLiteral("Failed to send message"), true);
        return;
    }
    const int at = pendingIndexOf(send->rowKey);
    if (at >= 0 && indexOfId(*msgid) < 0) {
        confirmEntryAt(at, *msgid);
    } else if (at >= 0) {
        removeEntryAt(at); // its copy is listed already
    } else if (indexOfId(*msgid) < 0) {
        // Shown as not sent before its answer came: it was stored after all.
        ChatMessageEntry entry = ChatMessageEntry::pending(ownName(), send->body);
        entry.id = *msgid;
        entry.isOptimistic = false;
        insertEntry(std::move(entry));
    }
    if (send->timedOut)
        withdrawReturnedText(*send);
    endSend(number);
    emit messagesChanged();
}

void ChatScreen::withdrawReturnedText(const Send& send)
{
    // What it gave back to the composer goes, as it was given: its caption where it still stands as its
    // own lines, one of each of its pictures and files, its voice note; what the user added or changed stays.
    if (!send.returned)
        return;
    const QString text = withoutLines(_messageController->toPlainText(), send.text);
    if (text != _messageController->toPlainText())
        _messageController->setPlainText(text);
    _typedText = _messageController->toPlainText();
    for (const QString& image : send.images)
        _selectedImages.removeOne(image);
    for (const QString& file : send.files)
        _selectedFiles.removeOne(file);
    if (send.returnedVoice && _voiceFilePath == send.voice)
        _voiceFilePath.reset();
    _buildSelectedFiles();
}

void ChatScreen::sendTimedOut(quint64 number, bool lostOnly)
{
    const auto send = std::find_if(sends_.begin(), sends_.end(), [&](const Send& s) { return s.number == number; });
    // The connection times a send it still carries; only a send whose connection went is timed here.
    if (send == sends_.end() || send->timedOut || (lostOnly && !send->lost))
        return;
    sendNotSent(number, QStringLiteral("Message send timeout"));
}

void ChatScreen::learnLostSend(quint64 number)
{
    const auto send = std::find_if(sends_.begin(), sends_.end(), [&](const Send& s) { return s.number == number; });
    if (send == sends_.end() || send->timedOut || !send->lost)
        return;
    // No catch-up told its outcome in time: the newest page, asked once now, says whether it was stored;
    // without a connection, or without that page, it is given back.
    QPointer<ChatScreen> self(this);
    const int generation = listGeneration_;
    ChatAnswerHandler onAnswer = [self, number, generation](ChatRequestEnd end, const boost::json::object* answer) {
        if (!self)
            return;
        const auto* data = end == ChatRequestEnd::Answered && answer ? answer->if_contains("data") : nullptr;
        if (data && data->is_array() && generation == self->listGeneration_) {
            for (const auto& entry : parseMessages(data->get_array()))
                if (self->standInForPending(entry, true))
                    self->insertEntry(entry);
            emit self->messagesChanged();
        }
        self->sendTimedOut(number, true);
    };
    if (!_webSocketManager->sessionToken() || !sendRoomEvent("GetLastMessagesInRoom", {}, std::move(onAnswer)))
        sendTimedOut(number, true);
}

void ChatScreen::sendNotSent(quint64 number, const QString& notice, bool refused)
{
    const auto send = std::find_if(sends_.begin(), sends_.end(), [&](const Send& s) { return s.number == number; });
    if (send == sends_.end())
        return;
    send->timedOut = true;
    if (const int at = pendingIndexOf(send->rowKey); at >= 0) {
        // Nothing chosen is lost: the text goes back into the composer, before what is typed there now,
        // and the pictures and files it was made of before those chosen since; a new send uploads them again.
        removeEntryAt(at);
        const QString typed = _messageController->toPlainText();
        if (!send->text.isEmpty())
            _messageController->setPlainText(typed.isEmpty() ? send->text : send->text + QLatin1Char('\n') + typed);
        _typedText = _messageController->toPlainText();
        _selectedImages = send->images + _selectedImages;
        _selectedFiles = send->files + _selectedFiles;
        send->returnedVoice = !_voiceFilePath && send->voice;
        if (!_voiceFilePath)
            _voiceFilePath = send->voice;
        send->returned = true;
        _buildSelectedFiles();
    }
    if (refused)
        endSend(number); // the server keeps nothing of it: no copy or late answer can be its own
    else if (currentSend_ == number) {
        currentSend_ = 0;
        _isSending = false;
    }
    emit messagesChanged();
    _showSnackBar(notice, true);
}

void ChatScreen::endSend(quint64 number)
{
    std::erase_if(sends_, [&](const Send& s) { return s.number == number; });
    if (currentSend_ == number) {
        currentSend_ = 0;
        _isSending = false;
    }
}

// An answer that no send of this connection was waiting for (it came after its send was shown as not
// sent): the send whose message its record holds is confirmed; nothing else is guessed from it.
void ChatScreen::_handleMessageResponse(const boost::json::object& frame)
{
    if (answersAnotherRoom(frame))
        return;
    const bool status = json::boolean(frame, "status").value_or(false);
    const auto* msgid = frame.if_contains("msgid");
    const auto* data = frame.if_contains("data");
    const auto* record = data ? data->if_object() : nullptr;
    if (!status || !msgid || msgid->is_null() || !record || !record->contains("message"))
        return;
    const ChatMessageBody body = ChatMessageEntry::parse(*record).message;
    const auto send = std::find_if(sends_.begin(), sends_.end(), [&](const Send& s) { return sameBody(s.body, body); });
    if (send == sends_.end())
        return;
    const boost::json::object answer = frame;
    sendAnswered(send->number, ChatRequestEnd::Answered, &answer);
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

void ChatScreen::onScrollIntent()
{
    ++scrollIntent_;
}

void ChatScreen::onScrollPosition(int pixelsFromTop)
{
    if (pixelsFromTop <= 100)
        _loadPreviousMessages();
}

void ChatScreen::_loadPreviousMessages()
{
    if (_isLoadingMore || _messages.isEmpty())
        return;
    // The last request brought nothing older: the next one waits for the user's next scroll.
    if (pagingHeldAt_ && scrollIntent_ <= *pagingHeldAt_)
        return;
    const auto oldest = oldestId();
    if (!oldest)
        return;
    pagingHeldAt_.reset();
    askOlderThan(*oldest);
}

void ChatScreen::askOlderThan(std::int64_t oldest)
{
    _isLoadingMore = true;
    emit messagesChanged();
    const int generation = ++pagingGeneration_;
    // Its page comes back here; past its time (counted from when it goes out), lost with its connection
    // or never out, paging ends at once and the user's next scroll at the top asks again.
    QPointer<ChatScreen> self(this);
    ChatAnswerHandler onAnswer = [self, generation](ChatRequestEnd end, const boost::json::object* answer) {
        if (!self || generation != self->pagingGeneration_)
            return;
        if (end == ChatRequestEnd::Answered && answer)
            self->_handlePreviousMessages(answer->if_contains("data"), true);
        else
            self->pagingEnded(generation);
    };
    if (!sendRoomEvent("GetPrevMessagesInRoom", {{"last_id", oldest}}, std::move(onAnswer)))
        pagingEnded(generation);
}

void ChatScreen::pagingEnded(int generation)
{
    if (!_isLoadingMore || generation != pagingGeneration_)
        return;
    trace(QStringLiteral("⏰ [ChatScreen] Older messages did not come"));
    _isLoadingMore = false;
    pagingHeldAt_ = scrollIntent_;
    emit messagesChanged();
}

void ChatScreen::_handlePreviousMessages(const boost::json::value* data, bool asked)
{
    _isLoadingMore = false;
    ++pagingGeneration_;
    // The reader's entry stays where it stands while the spinner row goes and older entries come in above.
    const ChatMessageView::Anchor anchor = list_->anchor();
    if (!data || !data->is_array()) {
        if (!asked)
            catchingUp_ = false;
        pagingHeldAt_ = scrollIntent_; // a reply that adds nothing
        emit messagesChanged();
        list_->restore(anchor);
        return;
    }
    QList<ChatMessageEntry> batch = parseMessages(data->get_array());
    sortByTimestamp(batch);
    if (catchingUp_ && !asked) {
        mergeById(std::move(batch));
        return;
    }
    // The list may have changed since the page was asked (a deletion put back, a newest page): what it
    // lists already stays as listed, one entry per id.
    batch.removeIf([this](const ChatMessageEntry& entry) { return indexOfId(entry.id) >= 0; });
    const qsizetype before = _messages.size();
    if (batch.isEmpty() || _messages.isEmpty() || batch.constLast().sentAt <= _messages.constFirst().sentAt) {
        insertEntriesAt(0, std::move(batch));
    } else {
        // Not older than the list after all: each goes to its own place.
        for (auto& entry : batch)
            insertEntry(std::move(entry));
    }
    if (_messages.size() == before)
        pagingHeldAt_ = scrollIntent_; // nothing older, or only what the list holds
    emit messagesChanged();
    list_->restore(anchor);
}

// ---- catching up after a reconnect --------------------------------------------------------------

void ChatScreen::catchUp()
{
    reregistered_ = true;
    ++catchUps_; // what went before now is learnt from what this catch-up reads
    // What went with the connection is asked again: the members, each deletion's outcome.
    if (std::exchange(membersAgain_, false)) {
        awaitingUsers_ = false;
        _getRoomDetails();
    }
    for (auto& deletion : std::exchange(deletionsToLearn_, {}))
        learnDeletion(deletion.removed, deletion.listGeneration);
    // After a newest page that timed out, the page is asked again only for a send whose outcome it
    // tells. After two in a row it is asked no more on registering, so no time-out retires at once
    // again; a send whose outcome it still owes (lost, or given back unsure) has it asked once a
    // page's wait later on this connection, so a stored one still comes out of the composer.
    const bool owed = std::any_of(sends_.begin(), sends_.end(), [](const Send& s) { return s.lost || s.timedOut; });
    if (newestTimeOuts_ >= 2 && owed) {
        QTimer::singleShot(timings_.loadingTimeout, this, [this, catchUp = catchUps_, generation = listGeneration_] {
            if (catchUp == catchUps_ && generation == listGeneration_ && !catchingUp_ && !_isLoading)
                askNewestAgain();
        });
        return;
    }
    if (newestTimeOuts_ >= 2 || (newestTimeOuts_ == 1 && !owed)) {
        newestTimeOuts_ = 0;
        return;
    }
    askNewestAgain();
}

void ChatScreen::askNewestAgain()
{
    if (_messages.isEmpty()) {
        _getLastMessages();
        return;
    }
    trace(QStringLiteral("🔄 [ChatScreen] Catching up after a reconnect"));
    askCatchUpPage("GetLastMessagesInRoom", {}, catchUps_);
}

void ChatScreen::askCatchUpPage(const char* event, boost::json::object data, int catchUp)
{
    catchingUp_ = true;
    QPointer<ChatScreen> self(this);
    const int generation = listGeneration_;
    ChatAnswerHandler onAnswer = [self, generation, catchUp](ChatRequestEnd end, const boost::json::object* answer) {
        if (!self || generation != self->listGeneration_ || catchUp != self->catchUps_)
            return;
        const auto* data = end == ChatRequestEnd::Answered && answer ? answer->if_contains("data") : nullptr;
        if (!data || !data->is_array()) {
            // Not caught up: the next registration tries again; a send lost meanwhile keeps its own wait.
            self->catchingUp_ = false;
            if (end == ChatRequestEnd::TimedOut)
                ++self->newestTimeOuts_;
            return;
        }
        self->newestTimeOuts_ = 0;
        QList<ChatMessageEntry> page = parseMessages(data->get_array());
        sortByTimestamp(page);
        self->mergeById(std::move(page));
    };
    if (!sendRoomEvent(event, std::move(data), std::move(onAnswer)))
        catchingUp_ = false;
}

// ---- sends carried to the room's next visit ------------------------------------------------------

std::vector<ChatScreen::CarriedSend>& ChatScreen::carriedSends()
{
    static std::vector<CarriedSend> carried;
    std::erase_if(carried, [](const CarriedSend& entry) { return !entry.manager; });
    return carried;
}

QString ChatScreen::carryKey() const
{
    return ownName_ + QLatin1Char('\n') + roomIdText;
}

void ChatScreen::carrySends()
{
    // Whatever of a send is still unsettled goes with it: its pending entry, or what it gave back to the
    // composer, which closes now.
    for (Send& send : sends_) {
        send.rowKey = 0;
        send.returned = false;
        send.returnedVoice = false;
        send.timedOut = false;
        carriedSends().push_back({_webSocketManager, carryKey(), std::move(send)});
    }
    sends_.clear();
}

void ChatScreen::carriedSendEnded(const QString& room, quint64 number, ChatRequestEnd end, const boost::json::object* answer)
{
    auto& carried = carriedSends();
    const auto held = std::find_if(carried.begin(), carried.end(), [&](const auto& entry) { return entry.send.number == number; });
    if (held == carried.end()) {
        // Taken by a later visit of its room: that one settles it.
        if (ChatScreen* screen = listenerOwners().value(QStringLiteral("chat_") + room))
            screen->sendAnswered(number, end, answer);
        return;
    }
    Send& send = held->send;
    send.withConnection = false;
    const bool stored = end == ChatRequestEnd::Answered && answer && json::boolean(*answer, "status").value_or(false) &&
        answer->if_contains("msgid") && !answer->at("msgid").is_null();
    if (stored)
        carried.erase(held); // the next visit reads it from the server
    else if (end == ChatRequestEnd::Answered || end == ChatRequestEnd::Unsent)
        send.refused = true;
    else
        send.lost = true; // past its time or lost: the room's next newest page tells whether it was stored
}

void ChatScreen::takeCarriedSends()
{
    auto& carried = carriedSends();
    std::vector<Send> taken;
    for (auto it = carried.begin(); it != carried.end();) {
        if (it->manager == _webSocketManager && it->key == carryKey()) {
            taken.push_back(std::move(it->send));
            it = carried.erase(it);
        } else {
            ++it;
        }
    }
    for (Send& send : taken) {
        const quint64 number = send.number;
        const bool refused = send.refused;
        send.rowKey = addPendingMessage(send.body);
        if (!send.withConnection && !refused) {
            // Its end came while the room was closed: the first newest page settles it or gives it back,
            // and its own wait from now gives it back when none comes.
            send.lost = true;
            send.lostBefore = catchUps_;
            QTimer::singleShot(timings_.sendTimeout, this, [this, number] { learnLostSend(number); });
        }
        sends_.push_back(std::move(send));
        if (refused) // told once the room is on screen
            QTimer::singleShot(0, this, [this, number] { sendNotSent(number, QStringLiteral("Failed to send message"), true); });
    }
}

void ChatScreen::giveBackUnstoredSends()
{
    // Caught up: a send lost with its connection before this catch-up began, and not stored, is given back.
    std::vector<quint64> unstored;
    for (const Send& send : sends_)
        if (send.lost && !send.timedOut && send.lostBefore <= catchUps_)
            unstored.push_back(send.number);
    for (const quint64 number : unstored)
        sendNotSent(number, QStringLiteral("Message send timeout"));
}

void ChatScreen::mergeById(QList<ChatMessageEntry> page)
{
    const ChatMessageView::Anchor anchor = list_->anchor();
    bool overlaps = false;
    std::optional<std::int64_t> pageOldest;
    for (auto& entry : page) {
        if (entry.id.is_int64() && (!pageOldest || entry.id.get_int64() < *pageOldest))
            pageOldest = entry.id.get_int64();
        // An own message whose answer was lost with the connection, or that was given back: the stored
        // copy, listed already or not, stands in for its pending entry or what went back to the composer,
        // and that send is over.
        standInForPending(entry, true);
        const int listed = indexOfId(entry.id);
        if (listed >= 0) {
            overlaps = true;
            replaceEntryAt(listed, std::move(entry));
            continue;
        }
        insertEntry(std::move(entry));
    }
    _isLoading = false;
    emit messagesChanged();
    list_->restore(anchor);
    // A page that shares nothing with the list may leave a gap: page back until it closes.
    if (!overlaps && !page.isEmpty() && pageOldest) {
        askCatchUpPage("GetPrevMessagesInRoom", {{"last_id", *pageOldest}}, catchUps_);
        return;
    }
    catchingUp_ = false;
    giveBackUnstoredSends();
    emit scrollToBottomRequested();
    _markLastMessageAsSeen();
}

// ---- the list of entries ------------------------------------------------------------------------

ChatMessageModel* ChatScreen::model() const
{
    return list_->messageModel();
}

int ChatScreen::placeFor(qint64 sentAt) const
{
    return int(
        std::upper_bound(_messages.begin(), _messages.end(), sentAt, [](qint64 at, const ChatMessageEntry& e) { return at < e.sentAt; }) -
        _messages.begin());
}

int ChatScreen::indexOfId(const boost::json::value& id)
{
    if (id.is_null())
        return -1;
    const QString key = idKey(id);
    const auto stamp = idStamps_.constFind(key);
    if (stamp == idStamps_.constEnd())
        return -1;
    const auto [first, last] = momentRange(_messages, *stamp);
    for (int i = first; i < last; ++i)
        if (idKey(_messages[i].id) == key)
            return i;
    // Not among the entries of its moment: look through the whole list once and index it anew.
    idStamps_.remove(key);
    for (int i = 0; i < _messages.size(); ++i)
        if (idKey(_messages[i].id) == key) {
            idStamps_.insert(key, _messages[i].sentAt);
            return i;
        }
    return -1;
}

void ChatScreen::admit(ChatMessageEntry& entry)
{
    entry.rowKey = ++lastRowKey_;
    if (entry.hasId())
        idStamps_.insert(idKey(entry.id), entry.sentAt);
    if (entry.isPending())
        ++pendingCount_;
}

void ChatScreen::release(const ChatMessageEntry& entry)
{
    list_->bubbleDelegate()->forget(entry.rowKey);
    if (entry.isPending())
        --pendingCount_;
    if (!entry.hasId())
        return;
    const QString key = idKey(entry.id);
    const auto stamp = idStamps_.constFind(key);
    if (stamp == idStamps_.constEnd() || *stamp != entry.sentAt)
        return;
    const auto [first, last] = momentRange(_messages, entry.sentAt);
    for (int i = first; i < last; ++i)
        if (idKey(_messages[i].id) == key)
            return; // another entry of that id stays
    idStamps_.remove(key);
}

int ChatScreen::insertEntry(ChatMessageEntry entry, int preferred)
{
    if (const int listed = indexOfId(entry.id); listed >= 0)
        return listed; // one entry per id
    const auto fits = [&](int at) {
        return at >= 0 && at <= _messages.size() && (at == 0 || _messages[at - 1].sentAt <= entry.sentAt) &&
            (at == _messages.size() || entry.sentAt <= _messages[at].sentAt);
    };
    const int at = fits(preferred) ? preferred : placeFor(entry.sentAt);
    admit(entry);
    model()->beginInsertEntries(at, at);
    _messages.insert(at, std::move(entry));
    model()->endInsertEntries();
    return at;
}

void ChatScreen::insertEntriesAt(int at, QList<ChatMessageEntry> entries)
{
    if (entries.isEmpty())
        return;
    for (auto& entry : entries)
        admit(entry);
    const int count = int(entries.size());
    model()->beginInsertEntries(at, at + count - 1);
    if (at == _messages.size()) {
        _messages.append(std::move(entries));
    } else if (at == 0) {
        entries.append(std::move(_messages));
        _messages = std::move(entries);
    } else {
        for (int i = 0; i < count; ++i)
            _messages.insert(at + i, std::move(entries[i]));
    }
    model()->endInsertEntries();
}

void ChatScreen::removeEntryAt(int index)
{
    model()->beginRemoveEntries(index, index);
    const ChatMessageEntry gone = _messages.takeAt(index);
    model()->endRemoveEntries();
    release(gone);
}

void ChatScreen::replaceEntryAt(int index, ChatMessageEntry entry)
{
    const bool staysInOrder = (index == 0 || _messages[index - 1].sentAt <= entry.sentAt) &&
        (index + 1 == _messages.size() || entry.sentAt <= _messages[index + 1].sentAt);
    if (!staysInOrder) {
        removeEntryAt(index);
        insertEntry(std::move(entry));
        return;
    }
    admit(entry);
    std::swap(_messages[index], entry);
    const ChatMessageEntry& old = entry;
    release(old);
    model()->entriesChanged(index, index, true);
    // The next entry's date separator may come or go with this one's date.
    if (index + 1 < _messages.size() && old.sentDay != _messages[index].sentDay)
        model()->entriesChanged(index + 1, index + 1, true);
}

void ChatScreen::confirmEntryAt(int index, const boost::json::value& id)
{
    ChatMessageEntry& entry = _messages[index];
    if (entry.isPending())
        --pendingCount_;
    entry.id = id;
    entry.isOptimistic = false;
    idStamps_.insert(idKey(id), entry.sentAt);
    model()->entriesChanged(index, index, false);
}

void ChatScreen::removeAllEntries()
{
    if (!_messages.isEmpty()) {
        model()->beginRemoveEntries(0, int(_messages.size()) - 1);
        _messages.clear();
        model()->endRemoveEntries();
    }
    list_->bubbleDelegate()->clearCache();
    idStamps_.clear();
    pendingCount_ = 0;
}

// ---- seen marks ---------------------------------------------------------------------------------

// Messages that arrive together are marked by the newest alone: one mark a pause at most, the newest
// of the pause sent when it ends.
void ChatScreen::_markMessageAsSeen(const ChatMessageEntry& entry)
{
    if (!entry.hasId() || isOwn(entry))
        return;
    seenToSend_ = entry.id;
    if (!seenPause_.isActive())
        sendSeenMark();
}

void ChatScreen::sendSeenMark()
{
    if (seenToSend_.is_null())
        return;
    sendRoomEvent("LastSeenMsg", {{"msg_id", seenToSend_}});
    seenToSend_ = nullptr;
    seenPause_.start(timings_.seenPause);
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
    const ChatMessageView::Anchor anchor = list_->anchor();
    QList<PendingDeletion> removed; // latest removal first: put back in this order, each stands where it stood
    for (int i = indexOfId(id); i >= 0; i = indexOfId(id)) {
        removed.prepend({i, _messages[i]});
        removeEntryAt(i);
    }
    emit messagesChanged();
    list_->restore(anchor);
    // The answer names no message: the connection keeps one deletion out at a time and hands its answer
    // to it.
    QPointer<ChatScreen> self(this);
    const int generation = listGeneration_;
    ChatAnswerHandler onAnswer = [self, removed, generation](ChatRequestEnd end, const boost::json::object* answer) {
        if (self)
            self->deletionAnswered(removed, generation, end, answer);
    };
    if (sendRoomEvent("DeleteMessageInRoom", {{"msg_id", id}}, std::move(onAnswer)))
        return;
    // Not sent: nothing was deleted, the entries come back where they stood.
    const ChatMessageView::Anchor before = list_->anchor();
    for (const auto& d : removed)
        insertEntry(d.entry, d.index);
    emit messagesChanged();
    list_->restore(before);
    _showSnackBar(QStringLiteral("Failed to delete message"), true);
}

void ChatScreen::deletionAnswered(const QList<PendingDeletion>& removed, int listGeneration, ChatRequestEnd end,
                                  const boost::json::object* answer)
{
    if (end == ChatRequestEnd::Answered && answer) {
        deletionSettled(removed, listGeneration, json::boolean(*answer, "success").value_or(false));
    } else if (end == ChatRequestEnd::Unsent) {
        deletionSettled(removed, listGeneration, false); // the server never had it
    } else {
        // Past its time or lost with its connection: once the next connection is registered, the page
        // that holds the message says whether the server still has it.
        deletionsToLearn_.push_back({removed, listGeneration});
    }
}

void ChatScreen::learnDeletion(const QList<PendingDeletion>& removed, int listGeneration)
{
    if (removed.isEmpty())
        return;
    const boost::json::value id = removed.constFirst().entry.id;
    trace(QStringLiteral("🔎 [ChatScreen] Asking the server whether message %1 is still there").arg(idKey(id)));
    QPointer<ChatScreen> self(this);
    ChatAnswerHandler onAnswer = [self, removed, listGeneration, id](ChatRequestEnd end, const boost::json::object* answer) {
        if (!self)
            return;
        const auto* data = end == ChatRequestEnd::Answered && answer ? answer->if_contains("data") : nullptr;
        if (!data || !data->is_array()) {
            // Nothing sure: asked again once the next connection is registered.
            self->deletionsToLearn_.push_back({removed, listGeneration});
            if (end == ChatRequestEnd::Answered)
                self->_webSocketManager->retire(QStringLiteral("a deletion's outcome is not known"));
            return;
        }
        // The page that ends with the message (or, for an id that is no number, the newest) lists it
        // while the server holds it.
        bool listed = false;
        for (const auto& record : data->get_array()) {
            const auto* recordId = record.is_object() ? record.get_object().if_contains("id") : nullptr;
            listed = listed || (recordId && idKey(*recordId) == idKey(id));
        }
        self->deletionSettled(removed, listGeneration, !listed);
    };
    const bool handed = id.is_int64() ? sendRoomEvent("GetPrevMessagesInRoom", {{"last_id", id.get_int64() + 1}}, std::move(onAnswer))
                                      : sendRoomEvent("GetLastMessagesInRoom", {}, std::move(onAnswer));
    if (!handed)
        deletionsToLearn_.push_back({removed, listGeneration}); // the attempt it started registers again
}

void ChatScreen::deletionSettled(const QList<PendingDeletion>& removed, int listGeneration, bool deleted)
{
    // Still held by the server: the entries come back where they stood, in the list they were taken from.
    if (!deleted && listGeneration == listGeneration_ && !removed.isEmpty() && indexOfId(removed.constFirst().entry.id) < 0) {
        const ChatMessageView::Anchor anchor = list_->anchor();
        for (const auto& d : removed)
            insertEntry(d.entry, d.index);
        emit messagesChanged();
        list_->restore(anchor);
    }
    // Gone from the server: a page answered before it deleted may have listed the message again.
    if (deleted && !removed.isEmpty() && indexOfId(removed.constFirst().entry.id) >= 0) {
        const boost::json::value id = removed.constFirst().entry.id;
        const ChatMessageView::Anchor anchor = list_->anchor();
        for (int i = indexOfId(id); i >= 0; i = indexOfId(id))
            removeEntryAt(i);
        emit messagesChanged();
        list_->restore(anchor);
    }
    showDeletionOutcome(deleted);
}

// An answer that no deletion of this connection was waiting for (it came after its deletion had timed
// out, which the room has told already) names no message: nothing is guessed from it.
void ChatScreen::_handleDeleteMessageResponse(const boost::json::object& frame)
{
    if (!answersAnotherRoom(frame))
        trace(QStringLiteral("⚠️ [ChatScreen] A deletion answer no deletion awaits: ignored"));
}

void ChatScreen::showDeletionOutcome(bool success)
{
    if (!success) {
        _showSnackBar(QStringLiteral("Failed to delete message"), true);
        return;
    }
    emit hapticPulse();
    emit deletedBanner();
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
    if (awaitingUsers_)
        return; // the members asked for are on their way
    if (!_isConnected || sessionToken().isEmpty()) {
        _showSnackBar(QStringLiteral("Not connected to server"), true);
        return;
    }
    // The answer names no room: the connection hands this room the answer to its own request alone.
    QPointer<ChatScreen> self(this);
    ChatAnswerHandler onAnswer = [self](ChatRequestEnd end, const boost::json::object* answer) {
        if (!self)
            return; // left: the profile of a room no longer shown opens nowhere
        if (end == ChatRequestEnd::Lost || end == ChatRequestEnd::Unsent) {
            self->membersAgain_ = true; // asked again once the next connection is registered
            return;
        }
        self->awaitingUsers_ = false;
        if (end == ChatRequestEnd::Answered && answer)
            self->_handleRoomUsers(*answer);
        else if (end == ChatRequestEnd::TimedOut)
            self->_showSnackBar(QStringLiteral("Not connected to server"), true); // its time-out retired the connection
    };
    if (!sendRoomEvent("GetUsersInRoom", {}, std::move(onAnswer))) {
        _showSnackBar(QStringLiteral("Not connected to server"), true);
        return;
    }
    awaitingUsers_ = true;
}

// Called with the answer to this room's own request only: a members answer that reaches the room as a
// broadcast, without a request of its own, opens nothing.
void ChatScreen::_handleRoomUsers(const boost::json::object& frame)
{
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

quint64 ChatScreen::addPendingMessage(ChatMessageBody body)
{
    const int at = insertEntry(ChatMessageEntry::pending(ownName(), std::move(body)));
    const quint64 rowKey = _messages[at].rowKey;
    _isLoading = false;
    emit messagesChanged();
    if (_messages.size() == 1)
        emit fadeIn();
    emit scrollToBottomRequested();
    return rowKey;
}

void ChatScreen::setSending(bool sending)
{
    _isSending = sending;
    emit messagesChanged();
}

void ChatScreen::_removeOptimisticMessage()
{
    for (int i = int(_messages.size()) - 1; i >= 0 && pendingCount_ > 0; --i)
        if (_messages[i].isPending())
            removeEntryAt(i);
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
