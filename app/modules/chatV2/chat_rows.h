#pragma once
// The rows of the chat's lists (rooms of the chat home, contacts of the home, of a new direct message
// and of a new group): one model of plain rows and one delegate that paints them, and the avatar
// address of a contact.

#include <boost/json/fwd.hpp>

#include "modules/chatV2/websocket_manager.h"

#include <QStandardItemModel>
#include <QStyledItemDelegate>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QToolButton;
class QListView;

namespace chat {

// A stored preference as text (numbers too); empty when absent.
QString preference(const char* key);

// The avatar service's address (a setting): the environment variable QUENRIDGE_CHAT_AVATAR_SERVICE,
// else the first line of the file "chat_avatar_service" in the application-data folder; empty when
// neither is set, and then avatars draw their initials here.
QString avatarService();

// The picture of a contact: its stored "image" below the storage address when it has one, else the
// avatar service's address, "?name=" and the percent-encoded username; empty when there is neither.
QString contactAvatarUrl(const boost::json::object& contact, const QString& storageUrl);

// The contact's "username" as text, empty when absent.
QString contactName(const boost::json::object& contact);

enum ChatRowRole {
    SubtitleRole = Qt::UserRole + 1, // QString: the grey line below the title
    SubtitleColorRole,               // QColor of the subtitle (grey when unset)
    TrailingTextRole,                // QString: small grey text at the end edge (a time)
    AvatarTextRole,                  // QString: the initials drawn in the avatar
    AvatarUrlRole,                   // QString: a picture shown in place of the initials once loaded
    PresenceRole,                    // int: 0 none, 1 online, 2 offline (a dot on the avatar)
    TrailingKindRole,                // int: a ChatRowTrailing
    SelectedRole,                    // bool: a chosen row (blue background, border, check badge)
    KeyRole,                         // QString: what the row stands for (a room id, a username)
};

enum class ChatRowTrailing { None, Arrow, Spinner, CheckBox };

// Paints a row: a round avatar (radius 24) at the start, the title on one line cut with an ellipsis,
// the subtitle below it, and at the end the trailing text, an arrow, a small spinner or a checkbox.
class ChatRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ChatRowDelegate(QListView* view);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The turn of the row spinners (degrees); the view's rows redraw when it changes.
    void setSpinnerAngle(int angle);

private:
    QListView* view_;
    int angle_ = 0;
};

// The contacts whose "name" or "username", lower-cased, holds the lower-cased query; a copy of all of
// them for an empty query.
boost::json::array filterContacts(const boost::json::array& all, const QString& query);

// One row per contact: its avatar (picture or initial), its username as the title, the trailing kind,
// and the selected look for the usernames in `selected`.
void fillContactRows(QStandardItemModel* model, const boost::json::array& contacts, const QString& storageUrl, ChatRowTrailing trailing,
                     const QStringList& selected = {});

// A white card with an icon on a pale disc, a title and a line of text below it (`line` receives
// that label), and an optional widget at its end.
QWidget* infoCard(QWidget* parent, const QIcon& icon, const QString& title, const QString& text, QLabel** line = nullptr,
                  QWidget* trailing = nullptr);

// Joins the shared chat connection as the new-chat screens do: reads the chat credentials, opens the
// connection when it is not open, sets the listener under the key and sends "Register". Answers the
// failure ("Authentication data not found", "Invalid credentials", "Chat server address not found"),
// empty when "Register" went out.
QCoro::Task<QString> joinConnection(WebSocketManager* manager, QString listenerKey, ChatListener listener);
// The same for a screen: frames reach `onFrame` while `screen` lives, and `trace` hears of the outcome
// under `tag` ("✅ [tag] Registering", "❌ [tag] Connection failed: …"). None once `screen` went away.
QCoro::Task<std::optional<QString>> joinConnection(QObject* screen, WebSocketManager* manager, QString listenerKey, ChatListener onFrame,
                                                   QString tag, std::function<void(const QString&)> trace);

// The page of the new-chat screens: the bar, the two cards under it with a margin, the list below.
void layOutNewChatPage(QWidget* screen, QWidget* bar, QWidget* first, QWidget* second, QWidget* list);

// The bar of the new-chat screens (named `name` + "Bar"): a back arrow (`name` + "Back"), the title
// (`name` + "Title") at the start, the `extra` widget beside it (may be null) and `action` at the end.
QWidget* newChatBar(QWidget* screen, const QString& name, const QString& title, QWidget* extra, QToolButton* action);

// A red floating snack bar shown 4 seconds.
void showErrorSnackBar(const QWidget* context, const QString& text);

// A list view for chat rows: thin dividers, no frame, rows that take a tap (clicked).
QListView* makeRowList(QWidget* parent, QAbstractItemModel* model, const QString& objectName);

} // namespace chat
