/*
 * Runs the new-channel page, from loading the contacts to sending the room request. Construction
 * builds the widgets, then starts two coroutines, one fetching the contacts and one joining the
 * socket. Ticks, searches, loading and the request's wait change state and emit stateChanged, and
 * rebuild redraws the page from that state, so handlers leave the drawing to it. The check mark
 * runs submit, then createChatRoom, which hands the frame to the RoomRequest. The room's answer is
 * not handled here: the listener acts on error frames alone.
 */
#include "modules/chat/chat_list_users.h"

#include "Api/get_list_api.h"
#include "core/detach.h"
#include "core/json.h"
#include "core/server_text.h"
#include "modules/chatV2/chat_credentials.h"
#include "modules/chatV2/chat_icons.h"
#include "modules/chatV2/chat_parts.h"
#include "modules/chatV2/chat_rows.h"
#include "modules/chatV2/chat_spinner.h"
#include "modules/chatV2/websocket_manager.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/lookup_read.h"
#include "ui/direction.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/style_roles.h"
#include "ui/text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

// Makes a RoomRequest of its own, with a ten-second wait on the global manager, instead of sharing
// one with another screen.
ChatListUsers::ChatListUsers(QString sessionToken, QWidget* parent)
    : ChatListUsers(std::move(sessionToken), std::make_shared<RoomRequest>(WebSocketManager::instance(), std::chrono::seconds(10)),
                    &WebSocketManager::instance(), parent)
{
}

ChatListUsers::ChatListUsers(QString sessionToken, std::shared_ptr<RoomRequest> request, WebSocketManager* manager, QWidget* parent)
    : QWidget(parent)
    , manager_(manager)
    , argumentToken_(std::move(sessionToken))
    , request_(std::move(request))
{
    setObjectName(QStringLiteral("ChatListUsers"));
    // The wait lives in the request, not in a member here, so its changes are passed on as
    // stateChanged to make rebuild read isCreating again.
    connect(request_.get(), &RoomRequest::waitChanged, this, &ChatListUsers::stateChanged);
    // A shared request emits this for whichever screen asked; the comparison keeps this one from
    // reporting another screen's time-out.
    connect(request_.get(), &RoomRequest::timedOut, this, [this](QObject* asker) {
        if (asker == this)
            snack(QStringLiteral("Room creation timeout. Please try again."));
    });
    // A cached token wins over the one passed in, which serves only when the cache has no entry.
    sessionToken_ = CacheHelper::getString(QStringLiteral("chat_session_token")).value_or(argumentToken_);
    storageUrl_ = chat::preference("link") + QStringLiteral("storage/");
    // Must come before the first stateChanged is handled: rebuild uses the widgets made here
    // without null checks.
    buildView();
    connect(this, &ChatListUsers::stateChanged, this, &ChatListUsers::rebuild);
    // A QCoro task runs at once up to its first suspension, and _fetchUsers emits stateChanged
    // before it suspends, so the widgets and the connection above must already be in place.
    detach(_fetchUsers());
    detach(_connect());
    // The user's own name is the first member, so the count starts at 1 before any tick.
    // _fetchUsers keeps that name out of the list, so no row can untick it. Appending emits
    // nothing, hence the direct rebuild after it.
    selection_.append(chat::preference("username"));
    rebuild();
}

ChatListUsers::~ChatListUsers()
{
    // The request may outlive this screen through its other owners. Leaving retires a request
    // asked from here, so a late answer opens nothing; another living screen's request is left
    // alone.
    request_->leave(this);
    // The key must match the one given to joinConnection, whose callback captures this screen.
    manager_->removeListener(QStringLiteral("chat_list_users"));
}

void ChatListUsers::trace(const QString& line) const
{
    // Both tokens are passed for masking, since the cached one and the argument may differ.
    qDebug().noquote() << maskChatSecrets(line, {sessionToken_, argumentToken_});
}

void ChatListUsers::snack(const QString& text)
{
    chat::showErrorSnackBar(this, text);
}

QCoro::Task<> ChatListUsers::_connect()
{
    auto joining = chat::joinConnection(
        this, manager_, QStringLiteral("chat_list_users"), [this](const boost::json::object& frame) { _handleWebSocketMessage(frame); },
        QStringLiteral("ChatListUsers"), [this](const QString& line) { trace(line); });
    // Three outcomes: no value ends the coroutine before any member is touched, a non-empty text
    // is a failure to show, and an empty text means the connection was joined.
    const std::optional<QString> failure = co_await joining;
    if (!failure)
        co_return;
    if (!failure->isEmpty()) {
        snack(QStringLiteral("Connection failed: Exception: ") + *failure);
        co_return;
    }
    // The cache may have held an empty token, which value_or accepts as a value; the argument then
    // takes its place.
    if (sessionToken_.isEmpty())
        sessionToken_ = argumentToken_;
    // createChatRoom refuses to send until this is set.
    connected_ = true;
    emit stateChanged();
}

QCoro::Task<> ChatListUsers::_fetchUsers()
{
    loading_ = true;
    emit stateChanged();
    auto fetching = ui::lookupFor(this, GetListApi::getChatClients(ui::speaksOn(this)));
    const std::optional<boost::json::array> contacts = co_await fetching;
    if (!contacts)
        co_return;
    const QString own = chat::preference("username");
    boost::json::array users;
    // Entries that are not JSON objects are dropped along with the user's own contact.
    for (const auto& value : *contacts)
        if (const auto* contact = value.if_object(); contact && chat::contactName(*contact) != own)
            users.push_back(value);
    // The full list is kept beside the shown one so that each search can start from it.
    allUsers_ = users;
    shownUsers_ = std::move(users);
    loading_ = false;
    emit stateChanged();
}

void ChatListUsers::toggleUserSelection(const QString& username)
{
    // Members are kept by name, not by row, so a tick survives a search that hides its row.
    if (selection_.contains(username))
        selection_.removeAll(username);
    else
        selection_.append(username);
    emit stateChanged();
}

void ChatListUsers::_searchUsers(const QString& query)
{
    // Filters the full list, not the rows now shown, so shortening the query brings contacts back.
    shownUsers_ = chat::filterContacts(allUsers_, query);
    emit stateChanged();
}

void ChatListUsers::submit()
{
    // Taps are ignored only while a wait runs. After a time-out isCreating is false again, and the
    // tap can reach waitAgain in createChatRoom.
    if (isCreating())
        return;
    // Tests the raw text, so a name made of spaces passes here and is stopped by the trimmed check
    // in createChatRoom.
    const bool empty = channelField_->text().isEmpty();
    channelError_->setVisible(empty);
    if (empty)
        return;
    createChatRoom();
}

void ChatListUsers::createChatRoom()
{
    // The selection includes the user: with one contact ticked its size is 2 and is refused, with
    // two it is 3 and goes on.
    if (selection_.size() <= 2) {
        snack(QStringLiteral("Please select at least two users"));
        return;
    }
    const QString name = channelField_->text().trimmed();
    if (name.isEmpty()) {
        snack(QStringLiteral("Please enter a channel name"));
        return;
    }
    if (!connected_) {
        trace(QStringLiteral("❌ [ChatListUsers] Not connected"));
        snack(QStringLiteral("Failed to create room: Exception: Not connected to server"));
        return;
    }
    // The form as asked for: the same name and members ask for the same room.
    const QString form = name + QLatin1Char('\n') + selection_.join(QLatin1Char('\n'));
    // True only if the same form was asked from here, has timed out once and can still be answered
    // on the same connection and session. A changed name or member gives another form and so a new
    // request.
    if (request_->waitAgain(this, form)) {
        // The room asked for earlier may still come: wait for it once more rather than ask for a second one.
        trace(QStringLiteral("⏳ [ChatListUsers] Waiting again for the room asked for earlier"));
        return;
    }
    // Read again at each send, so a token cached since the screen opened is the one used.
    const QString session = CacheHelper::getString(QStringLiteral("chat_session_token")).value_or(sessionToken_);
    boost::json::array users;
    for (const QString& user : std::as_const(selection_))
        users.emplace_back(user.toStdString());
    boost::json::object request;
    request["session_token"] = session.toStdString();
    request["name"] = name.toStdString();
    request["users"] = std::move(users);
    request["description"] = "Group chat";
    trace(QStringLiteral("📤 [ChatListUsers] Asking for the group room %1").arg(name));
    // Replaces any earlier request and starts the wait; the waitChanged it emits turns the check
    // mark into the spinner.
    request_->send(this, form, name, boost::json::object{{"event", "UpdateOrMakeRoom"}, {"data", std::move(request)}});
}

void ChatListUsers::_handleWebSocketMessage(const boost::json::object& frame)
{
    const auto event = json::string(frame, "event");
    // Other events pass by, and so do frames without a string event.
    if (!event || *event != QLatin1String("error"))
        return;
    // It names no request: the room request stays out until its answer, its time-out or a reconnect.
    // The server's words, a few lines at most and never markup or a structure.
    const auto* data = frame.if_contains("data");
    const QString said = data ? servertext::wordsOf(*data) : QString();
    snack(QStringLiteral("Error: ") + (said.isEmpty() ? QStringLiteral("Unknown error") : said));
}

// ---- the view -----------------------------------------------------------------------------------

void ChatListUsers::buildView()
{
    chat::layOutNewChatPage(this, _buildAppBar(), _buildHeader(), _buildInputFields(), _buildUsersList());
}

QWidget* ChatListUsers::_buildAppBar()
{
    createButton_ = new QToolButton;
    createButton_->setObjectName(QStringLiteral("chatGroupCreate"));
    ui::setRole(createButton_, "chat-create-group");
    createButton_->setAccessibleName(QStringLiteral("Create"));
    // As a child of the button, the spinner is drawn over it and moves with it.
    createSpinner_ = new ChatSpinner(ColorManager::material::pureWhite, 20, createButton_);
    createSpinner_->move(12, 12);
    createSpinner_->hide();
    connect(createButton_, &QToolButton::clicked, this, &ChatListUsers::submit);
    return chat::newChatBar(this, QStringLiteral("chatGroup"), QStringLiteral("New Channel"), nullptr, createButton_);
}

QWidget* ChatListUsers::_buildHeader()
{
    return chat::infoCard(this, chatIcon(ChatIcon::GroupAdd, ColorManager::mainColor), QStringLiteral("Create New Channel"), QString(),
                          &membersLine_);
}

QLineEdit* ChatListUsers::_buildTextField(const QString& hint, const QIcon& icon, const QString& objectName)
{
    namespace m = ColorManager::material;
    auto* field = new QLineEdit(this);
    field->setObjectName(objectName);
    field->setPlaceholderText(hint);
    field->addAction(icon, QLineEdit::LeadingPosition);
    field->setFont(styles::dmSansFont(15));
    field->setMinimumHeight(48);
    ui::setRole(field, "chat-field");
    return field;
}

QWidget* ChatListUsers::_buildInputFields()
{
    namespace m = ColorManager::material;
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    channelField_ = _buildTextField(QStringLiteral("Channel name..."), chatIcon(ChatIcon::Chat, m::grey), QStringLiteral("channelName"));
    channelError_ = ui::plainLabel(QStringLiteral("Enter channel name"), box);
    channelError_->setObjectName(QStringLiteral("channelNameError"));
    channelError_->setFont(styles::dmSansFont(12));
    ui::setRole(channelError_, "chat-field-error");
    channelError_->hide();
    // Typing only hides the error. Clearing the field again does not bring it back; that takes
    // another submit.
    connect(channelField_, &QLineEdit::textChanged, channelError_, [this](const QString& text) {
        if (!text.isEmpty())
            channelError_->hide();
    });
    searchField_ = _buildTextField(QStringLiteral("Search members..."), QIcon(ui::materialPixmap(ui::MaterialIcon::Search, m::grey, 48)),
                                   QStringLiteral("memberSearch"));
    connect(searchField_, &QLineEdit::textChanged, this, &ChatListUsers::_searchUsers);
    column->addWidget(channelField_);
    column->addWidget(channelError_);
    column->addSpacing(8);
    column->addWidget(searchField_);
    return box;
}

QWidget* ChatListUsers::_buildUsersList()
{
    listArea_ = new QWidget(this);
    auto* stack = new QStackedLayout(listArea_);
    auto* loading = new QWidget(listArea_);
    auto* loadingLayout = new QVBoxLayout(loading);
    listSpinner_ = new ChatSpinner(ColorManager::mainColor, 36, loading);
    loadingLayout->addWidget(listSpinner_, 0, Qt::AlignCenter);
    model_ = new QStandardItemModel(this);
    list_ = chat::makeRowList(listArea_, model_, QStringLiteral("chatGroupUserList"));
    // The name is read from the clicked row's data, so the row's position, which changes with each
    // search, does not matter.
    connect(list_, &QListView::clicked, this,
            [this](const QModelIndex& index) { toggleUserSelection(index.data(chat::KeyRole).toString()); });
    // The order counts: rebuild picks page 0, the spinner, while loading and page 1, the list,
    // afterwards.
    stack->addWidget(loading);
    stack->addWidget(list_);
    return listArea_;
}

// Redraws everything from the members and is safe to repeat, as it changes none of the state it
// reads. It must not emit stateChanged, which would call it again without end.
void ChatListUsers::rebuild()
{
    membersLine_->setText(QString::number(selection_.size()) + QStringLiteral(" members selected"));
    const bool creating = isCreating();
    createButton_->setEnabled(!creating);
    // The icon is taken away during the wait so that the spinner does not turn on top of the check
    // mark.
    createButton_->setIcon(creating ? QIcon() : QIcon(ui::materialPixmap(ui::MaterialIcon::Check, ColorManager::white, 52)));
    ui::setState(createButton_, "busy", creating);
    createSpinner_->setVisible(creating);
    // The cast is unchecked and relies on _buildUsersList giving this area a QStackedLayout.
    static_cast<QStackedLayout*>(listArea_->layout())->setCurrentIndex(loading_ ? 0 : 1);
    chat::fillContactRows(model_, shownUsers_, storageUrl_, chat::ChatRowTrailing::CheckBox, selection_);
}
