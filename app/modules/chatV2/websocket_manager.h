#pragma once
// The process-wide chat connection: one WebSocket to the chat server, the chat session token, a
// heartbeat, periodic re-registration, reconnects after a loss, and the routing of every received
// frame to the listeners that the chat screens register under their keys. Data only: no widgets.

#include "modules/chatV2/chat_credentials.h"

#include <boost/json/object.hpp>

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ChatChannel;

// One routed frame goes to a listener; a listener that throws is removed from the table.
using ChatListener = std::function<void(const boost::json::object& frame)>;

// How a request whose answer may name no request ended.
enum class ChatRequestEnd {
    Answered, // its answer came
    TimedOut, // no answer within its time: its connection is retired, so no late answer meets a later request
    Lost,     // the connection that carried it went before its answer came: the server may have acted on it
    Unsent,   // the connection went while it waited to go out: the server never had it
};
// The end of such a request: the answer's frame when it came, else nullptr.
using ChatAnswerHandler = std::function<void(ChatRequestEnd end, const boost::json::object* answer)>;

// Masks every secret of the chat in a trace text: the access token of an address ("token=…"), the
// "token" and "session_token" fields of frames (also double-encoded ones), the data of
// "register_success", and each of the given known secrets wherever it appears.
QString maskChatSecrets(const QString& text, const QStringList& knownSecrets = {});

// The room an answer names in its "data" ("room_id", else "room"), as text; none when it names none.
std::optional<QString> chatAnswerRoom(const boost::json::object& answer);

class WebSocketManager final : public QObject {
    Q_OBJECT
public:
    // Waits and periods; tests scale them down.
    struct Timings {
        std::chrono::milliseconds heartbeat{30'000};
        std::chrono::milliseconds sessionRefresh{300'000};
        std::chrono::milliseconds second{1'000};      // one second of the reconnect and registration waits
        std::chrono::milliseconds answerWait{10'000}; // a request whose answer may name none, unless it says
    };
    static constexpr int maxReconnectAttempts = 10;
    static constexpr int maxRegisterRefusals = 10;

    // The one instance of the process, made on first use.
    static WebSocketManager& instance();

    WebSocketManager();
    explicit WebSocketManager(Timings timings, QObject* parent = nullptr);
    ~WebSocketManager() override;

    // Opens the socket to a wss address, or a ws address of this machine; completes while the
    // handshake still runs. Any other address opens nothing and is retried once, 2 s later.
    void connect(const QString& url);
    // Sends the frame; true when it reached a channel (open, or finishing its handshake). Without a
    // channel the frame is dropped and one connection attempt starts (when an address is known).
    //
    // The answers of some requests may name no request: a send ("BroadcastMessage"; its answer names
    // its room and holds the stored record only when it was stored), a deletion ("DeleteMessageInRoom"),
    // the members ("GetUsersInRoom") and a history page ("GetLastMessagesInRoom", "GetPrevMessagesInRoom";
    // an empty page names no room). Of each such kind one at a time is out on the channel: the next waits
    // here and goes out once the one before has its answer; its own wait (`wait`, Timings::answerWait
    // when zero) starts when it goes out. A time-out retires the channel (`retire`), so no answer on a
    // channel can be a late one of a request that timed out, and an answer naming nothing is the one
    // out's. An answer naming another room, or holding another message's record, settles none.
    // When the channel goes (dropped, retired, replaced, put to rest) the request out ends Lost and those
    // waiting end Unsent, at once: `onAnswer` hears how the request ended; an "error" frame names no
    // request and ends none. A history page that answers a request with an `onAnswer` goes to it alone
    // (and, when it names a room, to "chat_list" too); one naming no room that no request out waits for
    // reaches nobody.
    bool send(const boost::json::object& frame, ChatAnswerHandler onAnswer = {}, std::chrono::milliseconds wait = {});
    // True for the frame the router hands on while it is the answer an `onAnswer` of `send` has had.
    bool answeredRequest(const boost::json::object& routed) const { return &routed == answeredFrame_; }
    // The requests of that kind ("BroadcastMessage", …) out on the channel or waiting to go out.
    int requestsAwaiting(const char* event) const;
    void addListener(const QString& key, ChatListener listener);
    void removeListener(const QString& key);
    // Removes every "chat_…" key except "chat_list".
    void removeAllChatListeners();
    void getUserStatus(const QString& username);
    void setSessionToken(const QString& token);
    void clearSessionToken();
    void resume();
    void dispose();
    bool isConnected() const;
    // Ends the channel held as if it had been lost and reconnects as after a loss: nothing sent on it can
    // be answered any more, so no late answer reaches a request made later.
    void retire(const QString& reason);

    // The number of the channel now held (each new channel takes the next one); 0 without a channel.
    // A frame handed to a channel is answered on that channel or not at all.
    quint64 channelNumber() const { return _channel ? channelNumber_ : 0; }
    std::optional<QString> sessionToken() const { return _sessionToken; }
    int reconnectAttempts() const { return _reconnectAttempts; }
    QStringList listenerKeys() const;

    // {"event": "Register", "username", "token"}.
    static boost::json::object registerFrame(const QString& username, const QString& token);

signals:
    // The first registration after a channel went (lost, retired, replaced, put to rest) has succeeded:
    // open rooms catch up and ask again for what went with it.
    void reregistered();
    // The channel held has gone (lost, closed, replaced or put to rest): nothing sent on it is answered.
    void channelGone();

private:
    enum class Origin { Screen, Attempt };
    void open(const QString& url, Origin origin);
    void failConnect(const QString& reason);
    void detachChannel(bool close);
    struct AwaitedAnswer;
    struct RequestLine;
    // The answer settles the request of its line that is out: true when that request's `onAnswer` had it.
    bool settleRequest(int line, const std::optional<QString>& room, const boost::json::object& frame);
    // An answer that no request out can be its own.
    void strayAnswer(int line, const QString& why);
    // The request goes out on the channel and its wait starts; false when the channel refused it.
    bool goOut(int line, AwaitedAnswer& request, const boost::json::object& frame);
    bool transmit(const boost::json::object& frame);
    // The next request of the line goes out (those whose time passed while waiting end).
    void sendNext(int line);
    void endRequest(AwaitedAnswer request, ChatRequestEnd end, const boost::json::object* answer);
    void requestTimedOut(int line);
    void onOpened();
    void onMessage(const QString& text);
    void route(boost::json::object frame);
    void routeHistory(const QString& event, const boost::json::object& frame, const boost::json::value* data);
    void dispatch(const QString& key, const boost::json::object& frame);
    void broadcast(const boost::json::object& frame);
    void startHeartbeat();
    void stopHeartbeat();
    void heartbeatTick();
    QCoro::Task<> startSessionRefresh();
    QCoro::Task<> registerAgain(bool afterRefusal);
    void handleConnectionError(const QString& error);
    void handleConnectionClosed();
    void reconnect();
    int waitSeconds(int count) const;
    void trace(const QString& line) const;
    QStringList knownSecrets() const;

    Timings timings_;
    ChatChannel* _channel = nullptr;
    bool _frameStreamOpen = false;    // the decoded frames have a stream
    bool _routerSubscription = false; // the router is attached to it
    std::vector<std::pair<QString, ChatListener>> _listeners;
    std::optional<QString> _lastUrl;
    std::optional<QString> _sessionToken;
    bool _isReconnecting = false;
    bool _isDisposed = false;
    QTimer _heartbeatTimer;
    QTimer _reconnectTimer;
    QTimer _sessionRefreshTimer;
    int _reconnectAttempts = 0;

    ChatCredentials refreshCredentials_; // read when the re-registration timer started
    QTimer registerRetryTimer_;          // the paced "Register" after a refusal
    ChatCredentials retryCredentials_;
    int registerRefusals_ = 0;
    quint64 channelNumber_ = 0;
    bool registerOnOpen_ = false; // a reconnect: register again once the handshake completes
    bool awaitingReregistration_ = false;

    // The requests whose answers may name no request: per kind, the one out and those waiting to go.
    struct AwaitedAnswer {
        boost::json::object frame;
        std::int64_t room = 0;
        std::string body; // a send's message, as sent
        ChatAnswerHandler onAnswer;
        std::chrono::milliseconds wait{0}; // counted from when it goes out
    };
    struct RequestLine {
        std::optional<AwaitedAnswer> out;
        std::deque<AwaitedAnswer> waiting;
        QTimer* timer = nullptr;
    };
    std::vector<RequestLine> lines_;
    const boost::json::object* answeredFrame_ = nullptr;
};
