#pragma once
// The room profile: the room's initials, name and member count, its members with their online state
// and owner mark, leaving the room and, for owners, removing members and editing the member list in
// the "Add Members" sheet. Changes go over the process-wide chat connection; no reply is awaited.

#include <boost/json/array.hpp>

#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QVBoxLayout;
class WebSocketManager;

class ChatProfileScreen final : public QWidget {
    Q_OBJECT
public:
    ChatProfileScreen(QString roomId, QString roomName, QString sessionToken, QString roomDescription, boost::json::array memberEntries,
                      boost::json::array ownerEntries, QWidget* parent = nullptr);
    ChatProfileScreen(QString roomId, QString roomName, QString sessionToken, QString roomDescription, boost::json::array memberEntries,
                      boost::json::array ownerEntries, WebSocketManager* manager, QWidget* parent = nullptr);
    ~ChatProfileScreen() override;

    const QString roomId;
    const QString roomName;
    const QString sessionToken;
    const QString roomDescription;

    // The member entries as the page shows them: the one view of the membership.
    const boost::json::array& members() const { return members_; }
    const boost::json::array& owners() const { return owners_; }
    const boost::json::array& chatClients() const { return chatClients_; }
    bool clientsArrived() const { return clientsArrived_; }
    // The usernames of the member entries, in list order.
    QStringList memberNames() const;
    bool isOwner() const; // the signed-in user owns the room

    QCoro::Task<> getClients();
    QCoro::Task<> _showRemoveMemberDialog(boost::json::object member);
    void _removeMember(const QString& username);
    QCoro::Task<> _showLeaveRoomDialog();
    void _leaveRoom();
    QCoro::Task<> _showAddMembersBottomSheet();
    void _showCustomSnackBar(const QString& text, const QColor& color, const QIcon& icon);

    // The open member sheet (nullptr when closed) and its working selection.
    QWidget* memberSheet() const { return sheet_; }
    QStringList sheetSelection() const { return selection_; }
    // A tap on a client of the open sheet.
    void toggleInSheet(const QString& username);
    // The sheet's buttons.
    void confirmSheet();
    void cancelSheet();

signals:
    void rebuilt();

private:
    void rebuild();
    void rebuildSheet();
    bool sendRoom(const char* event, boost::json::object data);
    bool isOwnerMember(const boost::json::object& member) const;
    QString ownName() const;

    WebSocketManager* manager_;
    boost::json::array members_;
    boost::json::array owners_;
    boost::json::array chatClients_;
    bool clientsArrived_ = false;

    class ChatAvatar* initials_ = nullptr;
    QLabel* nameLine_ = nullptr;
    QLabel* countLine_ = nullptr;
    QLabel* listHeader_ = nullptr;
    QWidget* addRow_ = nullptr;
    QVBoxLayout* memberList_ = nullptr;
    QWidget* sheet_ = nullptr;
    QVBoxLayout* sheetList_ = nullptr;
    QStringList selection_;
};
