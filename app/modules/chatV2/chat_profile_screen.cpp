/*
 * Shows a chat room's profile with its members, lets an owner add or remove members, and offers
 * leaving the room. members_ is the central state: the caller supplies it, each change replaces
 * it, and rebuild() then draws the counts and rows from it. Removing and leaving first ask through
 * a dialog coroutine; adding opens a bottom sheet whose choice lives in selection_ until
 * confirmSheet() turns it into members. Changes leave through sendRoom(), which adds the room and
 * the session token. The sheet also needs the chat clients, which getClients() loads after
 * construction.
 */
#include "modules/chatV2/chat_profile_screen.h"

#include "Api/get_list_api.h"
#include "core/json.h"
#include "modules/chatV2/chat_avatar.h"
#include "modules/chatV2/chat_icons.h"
#include "modules/chatV2/chat_message.h"
#include "modules/chatV2/chat_parts.h"
#include "modules/chatV2/chat_rows.h"
#include "modules/chatV2/websocket_manager.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/lookup_read.h"
#include "ui/dialogs.h"
#include "ui/direction.h"
#include "ui/icons.h"
#include "ui/navigator.h"
#include "ui/style_roles.h"
#include "ui/text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The white of names, avatar letters and icons on this screen and its snack bars.
const QColor textWhite = ColorManager::white;

// The username of an entry as text; none when it is missing or not a text.
std::optional<QString> usernameOf(const boost::json::object& entry)
{
    const auto* value = entry.if_contains("username");
    if (!value || !value->is_string())
        return std::nullopt;
    return json::textOf(*value);
}

// Ids are compared in their text form, so two ids of different JSON types match when their text
// agrees. A missing or null id matches nothing, not even another null; otherwise entries without
// ids would all look like the same person.
bool sameId(const boost::json::value* a, const boost::json::value* b)
{
    return a && b && !a->is_null() && !b->is_null() && json::textOf(*a) == json::textOf(*b);
}

QLabel* label(const QString& text, int size, int weight, const char* role, QWidget* parent)
{
    auto* l = ui::plainLabel(text, parent);
    // Names are shown exactly as written. QLabel's default format guesses, and would render a name
    // that looks like markup as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setFont(styles::dmSansFont(size, weight));
    ui::setRole(l, role);
    return l;
}

QLabel* chip(const QString& text, const char* role, QWidget* parent)
{
    auto* c = label(text, 11, 600, role, parent);
    // The object name follows from the text: "Owner" gives "OwnerChip".
    c->setObjectName(text + QStringLiteral("Chip"));
    return c;
}

// A row that answers a click.
class TapRow : public QWidget {
public:
    // An empty function is allowed and makes a row that keeps the arrow cursor and ignores clicks;
    // the sheet uses this for people who can't be toggled.
    TapRow(std::function<void()> onTap, QWidget* parent)
        : QWidget(parent)
        , onTap_(std::move(onTap))
    {
        setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // A plain QWidget subclass does not paint a style sheet background without this attribute.
        setAttribute(Qt::WA_StyledBackground);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Only a left release inside the row counts, so dragging off the row before letting go
        // cancels the tap. The callback comes last because a tap in the sheet leads to
        // rebuildSheet(), which clears the list this row sits in.
        if (onTap_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onTap_();
    }

private:
    std::function<void()> onTap_;
};

} // namespace

// Delegates with the application's shared socket manager; the other constructor takes the manager
// from its caller.
ChatProfileScreen::ChatProfileScreen(QString roomId, QString roomName, QString sessionToken, QString roomDescription,
                                     boost::json::array memberEntries, boost::json::array ownerEntries, QWidget* parent)
    : ChatProfileScreen(std::move(roomId), std::move(roomName), std::move(sessionToken), std::move(roomDescription),
                        std::move(memberEntries), std::move(ownerEntries), &WebSocketManager::instance(), parent)
{
}

// The trailing underscores keep the parameters apart from the members of the same name. The body
// reads roomName after the parameter was moved from, so it must reach the member and not the
// emptied parameter.
ChatProfileScreen::ChatProfileScreen(QString roomId_, QString roomName_, QString sessionToken_, QString roomDescription_,
                                     boost::json::array memberEntries, boost::json::array ownerEntries, WebSocketManager* manager,
                                     QWidget* parent)
    : QWidget(parent)
    , roomId(std::move(roomId_))
    , roomName(std::move(roomName_))
    , sessionToken(std::move(sessionToken_))
    , roomDescription(std::move(roomDescription_))
    , manager_(manager)
    , members_(std::move(memberEntries))
    , owners_(std::move(ownerEntries))
{
    setObjectName(QStringLiteral("ChatProfileScreen"));
    setAttribute(Qt::WA_StyledBackground);
    ui::setRole(this, "chat-profile");

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(4, 4, 4, 4);
    auto* back = chat::backButton(this, bar, QStringLiteral("profileBack"));
    barRow->addWidget(back);
    barRow->addStretch(1);
    column->addWidget(bar);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, so long names wrap or get an ellipsis instead
    // of needing a horizontal scroll.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui::setRole(scroll, "chat-clear-scroll");
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("profileContent"));
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(24, 8, 24, 24);
    body->setSpacing(8);

    initials_ = new ChatAvatar(getRoomInitials(roomName), 96, ColorManager::mainColorWhite, textWhite, content);
    initials_->setObjectName(QStringLiteral("roomInitials"));
    body->addWidget(initials_, 0, Qt::AlignHCenter);
    nameLine_ = label(roomName, 22, 700, "chat-profile-text", content);
    nameLine_->setObjectName(QStringLiteral("roomName"));
    nameLine_->setAlignment(Qt::AlignCenter);
    nameLine_->setWordWrap(true);
    body->addWidget(nameLine_);
    // Left empty here, like the list header further down; rebuild() fills in both counts.
    countLine_ = label(QString(), 14, 400, "chat-profile-dim", content);
    countLine_->setObjectName(QStringLiteral("roomCount"));
    countLine_->setAlignment(Qt::AlignCenter);
    body->addWidget(countLine_);
    body->addSpacing(16);

    // Builds one tappable line of icon and text and appends it to the body, so the order of the
    // calls is the order on screen. It captures locals by reference and must not outlive the
    // constructor.
    const auto actionRow = [&](const QString& name, const QIcon& icon, const QString& text, const char* role, std::function<void()> onTap) {
        auto* row = new TapRow(std::move(onTap), content);
        row->setObjectName(name);
        ui::setRole(row, "chat-profile-action");
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(16, 12, 16, 12);
        line->setSpacing(12);
        auto* iconLabel = ui::plainLabel({}, row);
        iconLabel->setPixmap(icon.pixmap(24, 24));
        line->addWidget(iconLabel);
        auto* title = label(text, 16, 500, role, row);
        title->setAccessibleName(text);
        ui::alignToStart(title);
        line->addWidget(title, 1);
        body->addWidget(row);
        return row;
    };
    // This row is kept in a member because rebuild() shows it to owners only and enables it once
    // the clients are there. The leave row is open to everyone and needs no such handle.
    addRow_ = actionRow(QStringLiteral("addMembersRow"), chatIcon(ChatIcon::GroupAdd, textWhite), QStringLiteral("Add members"),
                        "chat-profile-text", [this] { _showAddMembersBottomSheet(); });
    actionRow(QStringLiteral("leaveRoomRow"), chatIcon(ChatIcon::ExitToApp, ColorManager::material::red), QStringLiteral("Leave room"),
              "chat-profile-danger", [this] { _showLeaveRoomDialog(); });
    body->addSpacing(16);
    listHeader_ = label(QString(), 15, 600, "chat-profile-text", content);
    listHeader_->setObjectName(QStringLiteral("membersHeader"));
    ui::alignToStart(listHeader_);
    body->addWidget(listHeader_);
    // Holds just the member rows, so that rebuild() can clear them without touching the rest of
    // the body.
    memberList_ = new QVBoxLayout;
    memberList_->setSpacing(4);
    body->addLayout(memberList_);
    body->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    // Comes after all widgets exist, because rebuild() writes to the labels, the add row and the
    // list. The profile is thus complete before the clients arrive.
    rebuild();
    // Not awaited: a QCoro task starts at once and carries on after its handle is dropped, so the
    // constructor returns while the lookup runs.
    getClients();
}

ChatProfileScreen::~ChatProfileScreen() = default;

// Reads the cache on each call and gives an empty string when no username is stored. Where that
// difference matters, as in _leaveRoom(), the cache is asked directly.
QString ChatProfileScreen::ownName() const
{
    return CacheHelper::getString(QStringLiteral("username")).value_or(QString());
}

// Names come in the order of members_, duplicates included. Entries that are no objects or have no
// text username are skipped, so the list can be shorter than members_.
QStringList ChatProfileScreen::memberNames() const
{
    QStringList names;
    for (const auto& entry : members_)
        if (entry.is_object())
            if (auto name = usernameOf(entry.get_object()))
                names << *name;
    return names;
}

// Tells whether the current user owns the room, by username, since the cache supplies a name and
// no id. An owner entry without a text username never matches, even if ownName() is empty, because
// an empty optional differs from an empty string.
bool ChatProfileScreen::isOwner() const
{
    const QString own = ownName();
    for (const auto& owner : owners_)
        if (owner.is_object() && usernameOf(owner.get_object()) == own)
            return true;
    return false;
}

// Tells whether a listed member is an owner. Unlike isOwner() it compares ids, so a member entry
// without an id gets neither the badge nor the chip.
bool ChatProfileScreen::isOwnerMember(const boost::json::object& member) const
{
    const auto* id = member.if_contains("id");
    for (const auto& owner : owners_)
        if (owner.is_object() && sameId(id, owner.get_object().if_contains("id")))
            return true;
    return false;
}

QCoro::Task<> ChatProfileScreen::getClients()
{
    auto call = ui::lookupFor(this, GetListApi::getChatClients(ui::speaksOn(this)));
    std::optional<boost::json::array> clients = co_await call;
    // Without a result clientsArrived_ stays false and the add row stays disabled. An empty array
    // is a result and does enable it.
    if (!clients)
        co_return;
    chatClients_ = std::move(*clients);
    clientsArrived_ = true;
    // Redraws so that the add row picks up the new clientsArrived_.
    rebuild();
}

// Draws everything that depends on members_, owners_ or clientsArrived_ from scratch. Whoever
// changes one of these must call it afterwards, as nothing here watches them.
void ChatProfileScreen::rebuild()
{
    const QString count = QString::number(members_.size());
    initials_->setText(getRoomInitials(roomName));
    countLine_->setText(QStringLiteral("Room • ") + count + QStringLiteral(" members"));
    listHeader_->setText(count + QStringLiteral(" members"));
    const bool owner = isOwner();
    addRow_->setVisible(owner);
    // The sheet sends the whole member list: it waits for the chat clients.
    addRow_->setEnabled(clientsArrived_);

    // The old rows go first; the loop below only appends, so members would otherwise be listed
    // twice.
    ui::clearLayout(memberList_);
    QWidget* content = listHeader_->parentWidget();
    for (const auto& value : members_) {
        if (!value.is_object())
            continue;
        const auto& member = value.get_object();
        const std::optional<QString> username = usernameOf(member);
        const bool ownerMember = isOwnerMember(member);
        // A member without a usable "online" value counts as offline. This includes members just
        // added from the sheet, whose entries carry no such field.
        const bool online = json::boolean(member, "online").value_or(false);

        auto* row = new QWidget(content);
        row->setObjectName(QStringLiteral("memberRow"));
        row->setProperty("username", username.value_or(QString()));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(4, 6, 4, 6);
        line->setSpacing(12);
        // Three cases: a missing username takes the initials of "Unknown", matching the name shown
        // beside it; an empty one gives "?", as it has no letters; any other gives its own
        // initials.
        const QString avatarText = !username ? getRoomInitials(QStringLiteral("Unknown"))
            : username->isEmpty()            ? QStringLiteral("?")
                                             : getRoomInitials(*username);
        auto* avatar = new ChatAvatar(avatarText, 44, ColorManager::mainColorWhite, textWhite, row);
        avatar->setObjectName(QStringLiteral("memberAvatar"));
        avatar->setBadge(ownerMember);
        line->addWidget(avatar);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* titleRow = new QHBoxLayout;
        titleRow->setSpacing(8);
        auto* name = new chat::ElidedLabel(username.value_or(QStringLiteral("Unknown")), row);
        name->setObjectName(QStringLiteral("memberName"));
        name->setFont(styles::dmSansFont(16, 600));
        ui::setRole(name, "chat-profile-text");
        titleRow->addWidget(name, 1);
        if (ownerMember)
            titleRow->addWidget(chip(QStringLiteral("Owner"), "chat-chip-owner", row));
        texts->addLayout(titleRow);
        auto* state = label(online ? QStringLiteral("Online") : QStringLiteral("Offline"), 13, 500,
                            online ? "chat-member-online" : "chat-profile-dim", row);
        state->setObjectName(QStringLiteral("memberState"));
        ui::alignToStart(state);
        texts->addWidget(state);
        line->addLayout(texts, 1);
        // The delete button needs an owner looking at somebody who is not an owner, so owners can
        // remove neither each other nor themselves here.
        if (owner && !ownerMember) {
            auto* remove = new QToolButton(row);
            remove->setObjectName(QStringLiteral("removeMember"));
            remove->setAccessibleName(QStringLiteral("Remove"));
            remove->setIcon(chatIcon(ChatIcon::Delete, ColorManager::material::red));
            remove->setIconSize(QSize(24, 24));
            remove->setFixedSize(40, 40);
            remove->setAutoRaise(true);
            remove->setCursor(Qt::PointingHandCursor);
            // The lambda holds its own copy of the member. A reference into members_ would dangle
            // once a removal or the sheet replaces that array.
            connect(remove, &QToolButton::clicked, this, [this, member] { _showRemoveMemberDialog(member); });
            line->addWidget(remove);
        }
        memberList_->addWidget(row);
    }
    // Emitted last, so that a listener finds all the new rows in place.
    emit rebuilt();
}

// Wraps the fields in {"event": ..., "data": {...}} and returns what the manager's send() answers.
// That answer is all the callers go by; none of them waits for a reply from the server.
bool ChatProfileScreen::sendRoom(const char* event, boost::json::object data)
{
    // The cached token wins over the one the screen was opened with, which serves only when the
    // cache has none.
    const QString token = CacheHelper::getString(QStringLiteral("chat_session_token")).value_or(sessionToken);
    boost::json::object body;
    body["room"] = chatRoomNumber(roomId);
    body["session_token"] = token.toStdString();
    // data is the function's own copy, so its values can be moved out. These fields are written
    // last and would replace "room" or "session_token" if they had the same name.
    for (auto& field : data)
        body[field.key()] = std::move(field.value());
    return manager_->send(boost::json::object{{"event", event}, {"data", std::move(body)}});
}

void ChatProfileScreen::_showCustomSnackBar(const QString& text, const QColor& color, const QIcon& icon)
{
    chat::showSnackBar(this, text, color, icon);
}

// ---- removal ----------------------------------------------------------------------------------------

QCoro::Task<> ChatProfileScreen::_showRemoveMemberDialog(boost::json::object member)
{
    // The screen can be destroyed while the dialog is open. The QPointer turns null then, and must
    // be tested before any member is used after the co_await.
    QPointer<ChatProfileScreen> self(this);
    // Taken before the wait, so the question and the removal use the same name.
    const QString username = usernameOf(member).value_or(QString());
    auto asked = chat::confirm(this, QStringLiteral("removeMemberDialog"), QStringLiteral("Remove member?"),
                               QStringLiteral("Remove ") + username + QStringLiteral(" from this room?"), QStringLiteral("Remove"));
    const bool confirmed = co_await asked;
    if (self && confirmed)
        _removeMember(username);
}

// Removes by username: the local list shrinks and is redrawn first, then the remaining names go
// out. The snack bar at the end depends on whether the event was handed over.
void ChatProfileScreen::_removeMember(const QString& username)
{
    QStringList names = memberNames();
    // The list may have changed since the button was drawn, so the name is looked up again and
    // nothing is sent when it is gone.
    if (!names.contains(username)) {
        _showCustomSnackBar(QStringLiteral("The user '") + username + QStringLiteral("' is not in this room."),
                            ColorManager::material::orange, ui::materialIcon(ui::MaterialIcon::Info, textWhite));
        return;
    }
    // Every occurrence goes, in the names as in the entries below. With ann, bob and ann in the
    // room, removing ann sends only bob.
    names.removeAll(username);
    boost::json::array left;
    // Entries without a text username stay in the local list, as an empty optional never equals a
    // name. They are not part of the names sent.
    for (auto& entry : members_)
        if (!(entry.is_object() && usernameOf(entry.get_object()) == username))
            left.push_back(std::move(entry));
    members_ = std::move(left);
    rebuild();
    // The event carries the complete list of those who stay, and not the one who was removed.
    boost::json::array users;
    for (const QString& name : names)
        users.emplace_back(name.toStdString());
    const bool handed = sendRoom(
        "UpdateOrMakeRoom",
        {{"name", roomName.toStdString()}, {"description", roomDescription.toStdString()}, {"users", std::move(users)}});
    if (!handed) {
        _showCustomSnackBar(QStringLiteral("Not connected to server"), ColorManager::material::red,
                            ui::materialIcon(ui::MaterialIcon::Error, textWhite));
        return;
    }
    _showCustomSnackBar(QStringLiteral("'") + username + QStringLiteral("' has been removed from the room."), ColorManager::material::green,
                        ui::materialIcon(ui::MaterialIcon::CheckCircle, textWhite));
}

// ---- leaving ----------------------------------------------------------------------------------------

QCoro::Task<> ChatProfileScreen::_showLeaveRoomDialog()
{
    // Same guard as for the removal dialog: the screen may be gone when the answer comes.
    QPointer<ChatProfileScreen> self(this);
    auto asked = chat::confirm(this, QStringLiteral("leaveRoomDialog"), QStringLiteral("Leave room?"),
                               QStringLiteral("You will no longer receive messages from this room."), QStringLiteral("Leave"));
    const bool confirmed = co_await asked;
    if (self && confirmed)
        _leaveRoom();
}

void ChatProfileScreen::_leaveRoom()
{
    // Read directly and not through ownName(), to tell a missing username from an empty one and
    // give it a message of its own.
    const auto stored = CacheHelper::getString(QStringLiteral("username"));
    if (!stored) {
        _showCustomSnackBar(QStringLiteral("Username not found. Please try again."), ColorManager::material::orange,
                            ui::materialIcon(ui::MaterialIcon::WarningRounded, textWhite));
        return;
    }
    // Checked before anything changes, so a user who is not listed sends no event and leaves the
    // list as it is.
    if (!memberNames().contains(*stored)) {
        _showCustomSnackBar(QStringLiteral("You can't leave a room you're not part of."), ColorManager::material::red,
                            ui::materialIcon(ui::MaterialIcon::Error, textWhite));
        return;
    }
    boost::json::array left;
    for (auto& entry : members_)
        if (!(entry.is_object() && usernameOf(entry.get_object()) == *stored))
            left.push_back(std::move(entry));
    members_ = std::move(left);
    rebuild();
    // No fields of its own: sendRoom() supplies the room and the token, and no list of names is
    // sent as it is for a removal.
    if (!sendRoom("LeaveRoom", {})) {
        _showCustomSnackBar(QStringLiteral("Not connected to server"), ColorManager::material::red,
                            ui::materialIcon(ui::MaterialIcon::Error, textWhite));
        return;
    }
    _showCustomSnackBar(QStringLiteral("You have successfully left the room."), ColorManager::material::green,
                        ui::materialIcon(ui::MaterialIcon::CheckCircle, textWhite));
}

// ---- the member sheet -------------------------------------------------------------------------------

QCoro::Task<> ChatProfileScreen::_showAddMembersBottomSheet()
{
    // One sheet at a time: sheet_ is set from here until the popup has closed, so a second tap in
    // between does nothing.
    if (sheet_ || !clientsArrived_)
        co_return;
    QPointer<ChatProfileScreen> self(this);
    // Starts from the present members, so they appear ticked, and confirming without a change
    // sends the same names again. This also discards whatever a cancelled sheet left behind.
    selection_ = memberNames();

    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("addMembersSheet"));
    const QWidget* window = this->window();
    // Seven tenths of the window, but at least 320: a window 900 high gives 630, while one 400
    // high would give 280 and gets 320.
    sheet->setFixedHeight(std::max(320, window->height() * 7 / 10));
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(8);
    auto* handle = new QWidget(sheet);
    handle->setFixedSize(40, 4);
    handle->setAttribute(Qt::WA_StyledBackground);
    ui::setRole(handle, "chat-sheet-handle");
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto* header = new QHBoxLayout;
    auto* headerIcon = ui::plainLabel({}, sheet);
    headerIcon->setPixmap(chatIcon(ChatIcon::GroupAdd, ColorManager::mainColor).pixmap(24, 24));
    header->addWidget(headerIcon);
    auto* title = label(QStringLiteral("Add Members"), 18, 700, "chat-sheet-title", sheet);
    header->addWidget(title, 1);
    column->addLayout(header);
    auto* divider = new QFrame(sheet);
    divider->setFrameShape(QFrame::HLine);
    ui::setRole(divider, "chat-divider");
    column->addWidget(divider);
    auto* scroll = new QScrollArea(sheet);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui::setRole(scroll, "chat-clear-scroll");
    auto* list = new QWidget(scroll);
    sheetList_ = new QVBoxLayout(list);
    sheetList_->setContentsMargins(0, 0, 0, 0);
    sheetList_->setSpacing(6);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    auto* footer = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), sheet);
    cancel->setObjectName(QStringLiteral("sheetCancel"));
    auto* add = new QPushButton(QStringLiteral("Add Members"), sheet);
    add->setObjectName(QStringLiteral("sheetAddMembers"));
    for (QPushButton* button : {cancel, add}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(styles::dmSansFont(15, 600));
        button->setMinimumHeight(44);
        footer->addWidget(button, 1);
    }
    ui::setRole(cancel, "chat-sheet-cancel");
    ui::setRole(add, "chat-sheet-confirm");
    connect(cancel, &QPushButton::clicked, this, &ChatProfileScreen::cancelSheet);
    connect(add, &QPushButton::clicked, this, &ChatProfileScreen::confirmSheet);
    column->addLayout(footer);

    // Set before the sheet is shown, because the toggle, cancel and confirm handlers do nothing
    // while sheet_ is null.
    sheet_ = sheet;
    rebuildSheet();
    auto shown = ui::showBottomSheet(this, sheet, {.maxHeightPercent = 90});
    co_await shown;
    // The coroutine resumes when the sheet closes, which may be after the screen has gone; the
    // members below may be touched only if it still exists.
    if (!self)
        co_return;
    // Both pointers are cleared together: sheet_ so that the sheet can be opened again, sheetList_
    // so that rebuildSheet() does not write to a list that is no longer shown.
    sheet_ = nullptr;
    sheetList_ = nullptr;
}

// Draws one row for each chat client from selection_. It runs once when the sheet opens and again
// after each toggle, so a row needs no state of its own.
void ChatProfileScreen::rebuildSheet()
{
    if (!sheetList_)
        return;
    ui::clearLayout(sheetList_);
    const QString own = ownName();
    QWidget* list = sheetList_->parentWidget();
    for (const auto& value : chatClients_) {
        if (!value.is_object())
            continue;
        const auto& client = value.get_object();
        const QString username = client.contains("username") ? json::textOf(client.at("username")) : QString();
        const bool selected = selection_.contains(username);
        const bool self = username == own;
        bool owner = false;
        for (const auto& o : owners_)
            owner = owner || (o.is_object() && usernameOf(o.get_object()) == username);
        // The current user and the owners can't be deselected here. Their rows get an empty
        // function, which TapRow shows with a plain cursor and no reaction.
        const bool fixed = self || owner;

        auto* row = new TapRow(
            fixed ? std::function<void()>() : [this, username] { toggleInSheet(username); }, list);
        row->setObjectName(QStringLiteral("clientRow"));
        row->setProperty("username", username);
        row->setProperty("selected", selected);
        ui::setRole(row, "chat-client-row");
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 8, 12, 8);
        line->setSpacing(12);
        // The first character in upper case, as in "ann" to "A". An empty username has none and
        // gets "?".
        const QString letter = username.isEmpty() ? QStringLiteral("?") : username.left(1).toUpper();
        // A selected client shows a tick on the main colour instead of the letter on grey.
        auto* avatar = new ChatAvatar(selected ? QStringLiteral("✓") : letter, 40,
                                      selected ? ColorManager::mainColor : ColorManager::material::grey300,
                                      selected ? ColorManager::white : ColorManager::mainColorDark, row);
        line->addWidget(avatar);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* top = new QHBoxLayout;
        top->setSpacing(8);
        auto* name = new chat::ElidedLabel(username, row);
        name->setFont(styles::dmSansFont(15, 600));
        top->addWidget(name, 1);
        if (owner)
            top->addWidget(chip(QStringLiteral("Owner"), "chat-chip-owner", row));
        if (self)
            top->addWidget(chip(QStringLiteral("You"), "chat-chip-you", row));
        texts->addLayout(top);
        auto* handle = label(QStringLiteral("@") + username, 12, 400, "chat-client-handle", row);
        ui::alignToStart(handle);
        texts->addWidget(handle);
        line->addLayout(texts, 1);
        sheetList_->addWidget(row);
    }
    // Added after the rows, so spare height gathers below them and does not spread them apart.
    sheetList_->addStretch(1);
}

void ChatProfileScreen::toggleInSheet(const QString& username)
{
    if (!sheet_)
        return;
    const QString own = ownName();
    bool owner = false;
    // The same rule as for the fixed rows in rebuildSheet(), by username; the two must stay in
    // step.
    for (const auto& o : owners_)
        owner = owner || (o.is_object() && usernameOf(o.get_object()) == username);
    if (username == own || owner)
        return;
    // removeOne() answers false when the name was absent, and only then is it appended. From ann
    // and bob, a tap on ann leaves bob, and a second tap gives bob, ann.
    if (!selection_.removeOne(username))
        selection_.append(username);
    rebuildSheet();
}

// Closing the popup resumes _showAddMembersBottomSheet(), which clears sheet_. members_ stays
// untouched, and selection_ is filled anew at the next opening.
void ChatProfileScreen::cancelSheet()
{
    if (sheet_)
        ui::closePopup(sheet_);
}

// Turns selection_ into the new member list, redraws the profile, sends the names and closes the
// sheet. With members ann and bob and a selection of ann and cy, ann keeps her entry, bob goes, cy
// is added, and the names sent are ann and cy.
void ChatProfileScreen::confirmSheet()
{
    if (!sheet_)
        return;
    // The member entries follow the selection: entries kept in order, new members after them.
    boost::json::array next;
    for (const auto& entry : members_)
        if (entry.is_object()) {
            const auto name = usernameOf(entry.get_object());
            // An entry without a text username can't be chosen in the sheet by name, so it is kept
            // rather than taken as deselected.
            if (!name || selection_.contains(*name))
                next.push_back(entry);
        }
    // Taken before new members are appended. next holds only objects at this point, which is what
    // permits get_object() without a check.
    const QStringList present = [&] {
        QStringList names;
        for (const auto& entry : next)
            if (auto name = usernameOf(entry.get_object()))
                names << *name;
        return names;
    }();
    boost::json::array users;
    for (const QString& name : std::as_const(selection_)) {
        // Each selected name is sent, old or new; the check that follows only decides whether a
        // new entry has to be made.
        users.emplace_back(name.toStdString());
        if (present.contains(name))
            continue;
        // The name alone is the fallback. When a client of that name has an id, the entry carries
        // it too, so that isOwnerMember() has something to compare.
        boost::json::object added{{"username", name.toStdString()}};
        for (const auto& client : chatClients_)
            if (client.is_object() && usernameOf(client.get_object()) == name)
                if (const auto* id = client.get_object().if_contains("id"))
                    added = boost::json::object{{"id", *id}, {"username", name.toStdString()}};
        next.push_back(std::move(added));
    }
    members_ = std::move(next);
    rebuild();
    const bool handed = sendRoom(
        "UpdateOrMakeRoom",
        {{"name", roomName.toStdString()}, {"description", roomDescription.toStdString()}, {"users", std::move(users)}});
    // The sheet closes whether or not the event was handed over, and only a failure is reported.
    // sheet_ is still set here, since the waiting coroutine clears it only after the popup closes.
    ui::closePopup(sheet_);
    if (!handed)
        _showCustomSnackBar(QStringLiteral("Not connected to server"), ColorManager::material::red,
                            ui::materialIcon(ui::MaterialIcon::Error, textWhite));
}
