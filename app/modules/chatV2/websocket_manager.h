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
#include <utility>
#include <vector>

class ChatChannel;

// One routed frame goes to a listener; a listener that throws is removed from the table.
using ChatListener = std::function<void(const boost::json::object& frame)>;

// The answer to a request that the chat server answers without naming the request (a send, a deletion):
// the answer's frame, or nullptr once the connection that carried the request is gone (no answer can
// come any more).
using ChatAnswerHandler = std::function<void(const boost::json::object* answer)>;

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
        std::chrono::milliseconds second{1'000}; // one second of the reconnect and registration waits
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
    // A send ("BroadcastMessage") or a deletion ("DeleteMessageInRoom") waits for its answer in the
    // order sent on its channel: an answer that names a room settles the oldest unanswered request of
    // its kind for that room, one that names none the oldest of its kind across rooms, and `onAnswer`
    // has it; when the channel goes first, `onAnswer` has nullptr.
    bool send(const boost::json::object& frame, ChatAnswerHandler onAnswer = {});
    // True for the frame the router hands on while it is the answer an `onAnswer` of `send` has had.
    bool answeredRequest(const boost::json::object& routed) const { return &routed == answeredFrame_; }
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

    // The number of the channel now held (each new channel takes the next one); 0 without a channel.
    // A frame handed to a channel is answered on that channel or not at all.
    quint64 channelNumber() const { return _channel ? channelNumber_ : 0; }
    std::optional<QString> sessionToken() const { return _sessionToken; }
    int reconnectAttempts() const { return _reconnectAttempts; }
    QStringList listenerKeys() const;

    // {"event": "Register", "username", "token"}.
    static boost::json::object registerFrame(const QString& username, const QString& token);

signals:
    // The registration sent after a reconnect (or `resume`) has succeeded: open rooms catch up.
    void reregistered();

private:
    enum class Origin { Screen, Attempt };
    void open(const QString& url, Origin origin);
    void failConnect(const QString& reason);
    void detachChannel(bool close);
    // The answer settles its request: true when the request's `onAnswer` had it.
    bool settleRequest(const char* answerEvent, const boost::json::object& frame);
    void onOpened();
    void onMessage(const QString& text);
    void route(boost::json::object frame);
    void routeHistory(const boost::json::object& frame, const boost::json::value* data);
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

    // The requests of the channel held that await an answer naming no request, oldest first.
    struct AwaitedAnswer {
        const char* answerEvent;
        std::int64_t room;
        ChatAnswerHandler onAnswer;
    };
    std::deque<AwaitedAnswer> awaited_;
    const boost::json::object* answeredFrame_ = nullptr;
};
