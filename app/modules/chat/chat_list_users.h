#pragma once
// New group: name a channel, tick its members among the contacts and ask the chat server for the room.
// The reply reaches the new-direct-message screen beneath, which opens the room in this screen's place.

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include "modules/chat/room_request.h"
#include "modules/chatV2/websocket_manager.h"

#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

class QLabel;
class QLineEdit;
class QListView;
class QStandardItemModel;
class QToolButton;
class ChatSpinner;

class ChatListUsers final : public QWidget {
    Q_OBJECT
public:
    explicit ChatListUsers(QString sessionToken, QWidget* parent = nullptr);
    // `request`: the room request it shares with the new-direct-message screen beneath, which opens the
    // room when its answer comes.
    ChatListUsers(QString sessionToken, std::shared_ptr<RoomRequest> request, WebSocketManager* manager, QWidget* parent = nullptr);
    ~ChatListUsers() override;

    QCoro::Task<> _connect();
    QCoro::Task<> _fetchUsers();
    // The check mark: the field check, then the request.
    void submit();
    void createChatRoom();
    void toggleUserSelection(const QString& username);
    void _searchUsers(const QString& query);

    // ---- state ----
    QString sessionToken() const { return sessionToken_; }
    const QStringList& selection() const { return selection_; }
    const boost::json::array& shownUsers() const { return shownUsers_; }
    bool isLoading() const { return loading_; }
    // A room request of this screen is out and awaited (the check mark shows a spinner).
    bool isCreating() const { return request_->waits(this); }
    bool isConnected() const { return connected_; }

    // ---- the view ----
    QLineEdit* channelField() const { return channelField_; }
    QLabel* channelFieldError() const { return channelError_; }
    QLineEdit* searchField() const { return searchField_; }
    QToolButton* createButton() const { return createButton_; }
    QLabel* membersLine() const { return membersLine_; }
    QListView* userList() const { return list_; }
    QStandardItemModel* userModel() const { return model_; }

    void _handleWebSocketMessage(const boost::json::object& frame);

signals:
    void stateChanged();

private:
    void snack(const QString& text);
    void trace(const QString& line) const;
    void buildView();
    QWidget* _buildAppBar();
    QWidget* _buildHeader();
    QWidget* _buildInputFields();
    QLineEdit* _buildTextField(const QString& hint, const QIcon& icon, const QString& objectName);
    QWidget* _buildUsersList();
    void rebuild();

    WebSocketManager* manager_;
    const QString argumentToken_;
    QString sessionToken_;
    QString storageUrl_;
    boost::json::array allUsers_;
    boost::json::array shownUsers_;
    QStringList selection_;
    bool loading_ = true;
    std::shared_ptr<RoomRequest> request_;
    bool connected_ = false;

    QLineEdit* channelField_ = nullptr;
    QLabel* channelError_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    QToolButton* createButton_ = nullptr;
    ChatSpinner* createSpinner_ = nullptr;
    QLabel* membersLine_ = nullptr;
    QWidget* listArea_ = nullptr;
    ChatSpinner* listSpinner_ = nullptr;
    QListView* list_ = nullptr;
    QStandardItemModel* model_ = nullptr;
};
