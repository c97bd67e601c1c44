#pragma once
// New direct message: pick one contact and open a direct room with them, or go on to the new-group
// screen. This screen also opens the rooms that the new-group screen above it asks for: the server's
// room reply reaches only this screen's listener "chat_create".

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include "modules/chat/room_request.h"
#include "modules/chatV2/websocket_manager.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QStandardItemModel;
class QTimer;
class QToolButton;
class QVariantAnimation;

class ChatCreateScreen final : public QWidget {
    Q_OBJECT
public:
    struct Timings {
        std::chrono::milliseconds searchDelay{300};
        std::chrono::milliseconds second{1'000}; // one second of the retry waits (2, 4, 6 s)
        std::chrono::milliseconds creationTimeout{10'000};
    };
    static constexpr int maxRetries = 3;

    explicit ChatCreateScreen(QWidget* parent = nullptr);
    ChatCreateScreen(Timings timings, WebSocketManager* manager, QWidget* parent = nullptr);
    ~ChatCreateScreen() override;

    QCoro::Task<> _fetchUsers();
    QCoro::Task<> _connect();
    QCoro::Task<> _createDirectMessage(QString username);
    void _searchUsers(const QString& query);
    void toggleSearch();
    // Pushes the new-group screen above this one.
    void openNewChannel();

    // ---- state ----
    const boost::json::array& allUsers() const { return allUsers_; }
    const boost::json::array& shownUsers() const { return shownUsers_; }
    std::optional<QString> sessionToken() const { return sessionToken_; }
    bool isLoading() const { return loading_; }
    bool isSearching() const { return searching_; }
    bool isConnected() const { return connected_; }
    // A room request of this screen is out and awaited (the rows show spinners).
    bool isCreating() const { return request_->waits(this); }
    std::optional<QString> errorText() const { return error_; }

    // ---- the view ----
    QLineEdit* searchField() const { return searchField_; }
    QToolButton* searchButton() const { return searchButton_; }
    QLabel* statusLine() const { return status_; }
    QWidget* newChannelCard() const { return channelCard_; }
    QListView* userList() const { return list_; }
    QStandardItemModel* userModel() const { return model_; }
    QWidget* contactArea() const;

    void _handleWebSocketMessage(const boost::json::object& frame);

signals:
    void stateChanged();

private:
    void handleFrame(const boost::json::object& frame);
    void listen();
    void _scheduleReconnect();
    void fail(const QString& prefix, const QString& description, bool snackBar);
    void trace(const QString& line) const;

    void buildView();
    QWidget* _buildAppBar();
    QWidget* _buildHeader();
    QWidget* _buildNewChannelCard();
    QWidget* _buildUsersList();
    void rebuild();

    Timings timings_;
    WebSocketManager* manager_;
    QString storageUrl_;
    QString myId_;
    std::optional<QString> sessionToken_;
    boost::json::array allUsers_;
    boost::json::array shownUsers_;
    bool loading_ = true;
    bool searching_ = false;
    bool connected_ = false;
    std::shared_ptr<RoomRequest> request_; // shared with the new-group screen above
    std::optional<QString> error_;
    int reconnectAttempts_ = 0;
    QTimer* searchTimer_;
    QTimer* reconnectTimer_;

    QWidget* title_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    QToolButton* searchButton_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* wifi_ = nullptr;
    QWidget* channelCard_ = nullptr;
    QStackedWidget* area_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QLabel* emptyLabel_ = nullptr;
    QListView* list_ = nullptr;
    QStandardItemModel* model_ = nullptr;
    QVariantAnimation* spin_ = nullptr;
};
