#pragma once
// The chat home: the signed-in user's rooms with the newest message of each, and the chat contacts
// with their presence. It starts the shared chat connection (or takes it over when it is open),
// registers, loads rooms, newest messages, contacts and presence, opens rooms and the new-direct-
// message screen, and puts the shared connection to rest when it closes.

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QTabBar;
class QToolButton;
class QVariantAnimation;
class WebSocketManager;

namespace chat {
class FadeIn;
}
namespace ui {
class ScreenFrame;
}

class ChatListScreen final : public QWidget {
    Q_OBJECT
public:
    // Waits of the home; tests scale them down.
    struct Timings {
        std::chrono::milliseconds registerTimeout{10'000}; // a connection start awaits "register_success"
        std::chrono::milliseconds second{1'000};           // one second of the retry waits (2, 4, 8, 16, 30 s)
        std::chrono::milliseconds registerAgain{2'000};    // after a "register_error"
        std::chrono::milliseconds statusStart{500};        // before the first presence request
        std::chrono::milliseconds statusStep{100};         // between presence requests
        std::chrono::milliseconds refreshPause{500};       // a refresh holds its spinner this long
    };
    static constexpr int maxStartRetries = 5;

    explicit ChatListScreen(QWidget* parent = nullptr);
    ChatListScreen(Timings timings, WebSocketManager* manager, QWidget* parent = nullptr);
    ~ChatListScreen() override;

    // ---- texts of the home, shared with tests ----
    // The one-line preview of a message's "message" value (base64 of a message body, or plain text).
    static QString _decodeMessage(const boost::json::value* message);
    // Epoch milliseconds of a message's "created_at": ISO text or integer; `now` otherwise.
    static qint64 _getMessageTimestamp(const boost::json::object& message, qint64 now);
    // {"username", "message", "created_at"} of a message record.
    static boost::json::object _parseMessage(const boost::json::object& message, qint64 now);
    // "You: " and the preview for one's own message, else the sender, ": " and the preview.
    static QString _formatLastMessage(const boost::json::object& summary, const QString& me);
    // "h:mm a" today, "Yesterday", else "MMM dd", in the time zone of `now`.
    static QString _formatMessageTime(qint64 epochMs, const QDateTime& now);
    // A room's initials (the rule the room profile follows too).
    static QString getRoomInitials(const QString& name);
    // The rooms with a summary first, newest first; the others after them in their order.
    static boost::json::array orderedRooms(const boost::json::array& rooms, const QHash<QString, boost::json::object>& summaries);

    // ---- state ----
    std::optional<QString> sessionToken() const { return _sessionToken; }
    bool isConnected() const { return _isConnected; }
    bool isLoading() const { return _isLoading; }
    bool roomsLoaded() const { return _roomsLoaded; }
    const boost::json::array& rooms() const { return _rooms; }
    const QHash<QString, boost::json::object>& lastMessages() const { return _lastMessages; }
    const boost::json::array& clients() const { return _clients; }
    const QHash<QString, bool>& userStatus() const { return _userStatus; }
    std::optional<QString> errorMessage() const { return _errorMessage; }
    int reconnectAttempts() const { return _reconnectAttempts; }

    // ---- operations ----
    void _getRooms();
    QCoro::Task<> _getClients();
    void _navigateToChat(const boost::json::object& room);
    void _createRoom();
    // Pull to refresh: rooms and contacts again (F5 and the bar's refresh action).
    QCoro::Task<> refresh();

    // ---- the view ----
    QTabBar* tabBar() const { return tabs_; }
    QWidget* errorBanner() const { return banner_; }
    QLabel* errorText() const { return bannerText_; }
    QListView* roomList() const { return roomList_; }
    QListView* contactList() const { return contactList_; }
    QStandardItemModel* roomModel() const { return roomModel_; }
    QStandardItemModel* contactModel() const { return contactModel_; }
    // The page of each tab: loading, empty or the list.
    QWidget* chatsPage() const;
    QWidget* contactsPage() const;
    QToolButton* newChatButton() const { return fab_; }
    QPushButton* createRoomButton() const { return createRoom_; }
    ui::ScreenFrame* frame() const { return frame_; }

signals:
    void stateChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void _checkConnectionAndConnect();
    QCoro::Task<> _connect();
    void _scheduleReconnect();
    void _getLastMessagesForRooms();
    void _handleLastMessagesForRoom(const boost::json::array& data, const QString& roomId);
    void _checkLoadingComplete();
    void _handleWebSocketMessage(const boost::json::object& frame);
    void handleFrame(const boost::json::object& frame);
    void _getUserStatus(const QString& username);
    void _showSnackBar(const QString& text, bool isError = false);
    void _initializeAnimations();
    void listen();
    void sendRegister();
    bool onTop() const;
    void trace(const QString& line) const;
    QString me() const;
    qint64 nowMs() const;

    void buildView();
    QWidget* buildAppBar();
    QWidget* buildBanner();
    QWidget* buildChatsPage();
    QWidget* buildContactsPage();
    void rebuild();
    void fillRooms();
    void fillContacts();
    void placeFab();
    void startFadeIn();

    Timings timings_;
    WebSocketManager* _webSocketManager;
    std::optional<QString> _sessionToken;
    bool _isConnected = false;
    bool _isLoading = true;
    bool _roomsLoaded = false;
    boost::json::array _rooms;
    QHash<QString, boost::json::object> _lastMessages;
    boost::json::array _clients;
    QHash<QString, bool> _userStatus;
    int _loadedRoomsCount = 0;
    std::optional<QString> _errorMessage;
    QString _username;
    QString _token;
    chat::FadeIn* fade_ = nullptr;
    QTimer* _reconnectTimer = nullptr;
    int _reconnectAttempts = 0;
    int connectGeneration_ = 0;      // the connection start a register time-out belongs to
    QStringList roomKeys_;           // the "last_msg_" keys this home registered
    bool summariesDeferred_ = false; // newest messages were wanted while a screen lay above

    ui::ScreenFrame* frame_ = nullptr;
    QWidget* banner_ = nullptr;
    QLabel* bannerText_ = nullptr;
    QVariantAnimation* bannerAnimation_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QStackedWidget* chats_ = nullptr;
    QStackedWidget* contacts_ = nullptr;
    QListView* roomList_ = nullptr;
    QListView* contactList_ = nullptr;
    QStandardItemModel* roomModel_ = nullptr;
    QStandardItemModel* contactModel_ = nullptr;
    QPushButton* createRoom_ = nullptr;
    QToolButton* fab_ = nullptr;
    QWidget* body_ = nullptr;
};
