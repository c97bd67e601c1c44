/*
 * Lists the contacts, asks the server for a direct room with the one that is clicked and gives way
 * to the chat screen when the room answer arrives. Methods change the state members and emit
 * stateChanged, and rebuild() turns that state into widgets. Contacts come through GetListApi,
 * while the session token and the room answers come as socket frames to the listener
 * "chat_create". The room request is shared with the group screen pushed above, so answers for
 * either are handled here.
 */
#include "modules/chat/chat_create_screen.h"

#include "Api/get_list_api.h"
#include "core/clock.h"
#include "core/detach.h"
#include "core/json.h"
#include "core/server_text.h"
#include "modules/chat/chat_list_users.h"
#include "modules/chatV2/chat_credentials.h"
#include "modules/chatV2/chat_icons.h"
#include "modules/chatV2/chat_parts.h"
#include "modules/chatV2/chat_rows.h"
#include "modules/chatV2/chat_screen.h"
#include "modules/chatV2/chat_spinner.h"
#include "modules/chatV2/websocket_manager.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/lookup_read.h"
#include "ui/direction.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/style_roles.h"
#include "ui/text.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// Keeps a preference that was never stored (nullopt) apart from one stored as empty text.
std::optional<QString> optionalPreference(const char* key)
{
    const auto value = CacheHelper::getData(QString::fromLatin1(key));
    return value ? std::optional<QString>(CacheHelper::textOf(*value)) : std::nullopt;
}

} // namespace

ChatCreateScreen::ChatCreateScreen(QWidget* parent)
    : ChatCreateScreen(Timings{}, &WebSocketManager::instance(), parent)
{
}

ChatCreateScreen::ChatCreateScreen(Timings timings, WebSocketManager* manager, QWidget* parent)
    : QWidget(parent)
    , timings_(timings)
    , manager_(manager)
    , request_(std::make_shared<RoomRequest>(*manager, timings.creationTimeout))
    , searchTimer_(new QTimer(this))
    , reconnectTimer_(new QTimer(this))
{
    setObjectName(QStringLiteral("ChatCreateScreen"));
    // Single shot: each start gives one run, and starting again replaces a wait that is still
    // pending.
    for (QTimer* timer : {searchTimer_, reconnectTimer_})
        timer->setSingleShot(true);
    connect(searchTimer_, &QTimer::timeout, this, [this] {
        // Reads the field when the delay ends, so the filter works on the latest text and always
        // starts from the full list.
        shownUsers_ = chat::filterContacts(allUsers_, searchField_->text());
        emit stateChanged();
    });
    connect(reconnectTimer_, &QTimer::timeout, this, [this] {
        // Counted when the wait ends and before the new try, so that a further failure computes
        // the next, longer wait.
        ++reconnectAttempts_;
        detach(_connect());
    });
    connect(request_.get(), &RoomRequest::waitChanged, this, &ChatCreateScreen::stateChanged);
    // The request is shared, so the time-out of a room asked for by the group screen also arrives
    // here and is left to that screen. The message goes to the snack bar and not to error_, which
    // keeps the contacts on show.
    connect(request_.get(), &RoomRequest::timedOut, this, [this](QObject* asker) {
        if (asker == this)
            chat::showErrorSnackBar(this, QStringLiteral("Room creation timeout. Please try again."));
    });

    // _initializeData
    storageUrl_ = chat::preference("link") + QStringLiteral("storage/");
    // These are read before the first build and fetch: the rows need the storage address, and the
    // fetch leaves out the contact whose id is myId_.
    myId_ = chat::preference("id");
    sessionToken_ = optionalPreference("chat_session_token");

    buildView();
    // Connected only after buildView(), because rebuild() uses the widgets without checking them.
    // The direct call below it puts the starting state on screen.
    connect(this, &ChatCreateScreen::stateChanged, this, &ChatCreateScreen::rebuild);
    rebuild();
    detach(_fetchUsers());
    // Registered before connecting, so frames that come in while the connection is being made
    // already have a handler.
    listen();
    detach(_connect());
}

ChatCreateScreen::~ChatCreateScreen()
{
    searchTimer_->stop();
    reconnectTimer_->stop();
    // The group screen may still hold the shared request after this screen is gone, so this screen
    // has to take itself off it.
    request_->leave(this);
    manager_->removeListener(QStringLiteral("chat_create"));
}

void ChatCreateScreen::trace(const QString& line) const
{
    // Log through this method rather than with qDebug directly: it hands the current session token
    // to the masking, so a line that contains it can be masked.
    qDebug().noquote() << maskChatSecrets(line, {sessionToken_.value_or(QString())});
}

void ChatCreateScreen::listen()
{
    // The manager keeps the handler and may outlive this screen, so the handler holds a guarded
    // pointer and does nothing once the screen is destroyed.
    QPointer<ChatCreateScreen> self(this);
    manager_->addListener(QStringLiteral("chat_create"), [self](const boost::json::object& frame) {
        if (self)
            self->_handleWebSocketMessage(frame);
    });
}

// Loads the contacts anew. Loading is set and the old error cleared before the wait, so the
// spinner page shows at once; an empty result ends the coroutine before it touches a member again.
QCoro::Task<> ChatCreateScreen::_fetchUsers()
{
    loading_ = true;
    error_.reset();
    emit stateChanged();
    auto fetching = ui::lookupFor(this, GetListApi::getChatClients(ui::speaksOn(this)));
    const std::optional<boost::json::array> contacts = co_await fetching;
    if (!contacts)
        co_return;
    boost::json::array users;
    for (const auto& value : *contacts) {
        const auto* contact = value.if_object();
        const auto* id = contact ? contact->if_contains("id") : nullptr;
        // The user's own entry is left out; ids are compared as text because myId_ is text.
        // Entries without an id, or that are not objects, stay in the list.
        if (id && !id->is_null() && json::textOf(*id) == myId_)
            continue;
        users.push_back(value);
    }
    // Both lists start out equal. A search replaces only shownUsers_, so the full list is still
    // there for the next query.
    allUsers_ = users;
    shownUsers_ = std::move(users);
    loading_ = false;
    emit stateChanged();
}

// Joins the socket connection. The result has three cases: no value ends the coroutine without a
// change of state, a text is the reason for a failure, and an empty text means the connection
// stands.
QCoro::Task<> ChatCreateScreen::_connect()
{
    auto joining = chat::joinConnection(
        this, manager_, QStringLiteral("chat_create"), [this](const boost::json::object& frame) { _handleWebSocketMessage(frame); },
        QStringLiteral("ChatCreate"), [this](const QString& line) { trace(line); });
    const std::optional<QString> failure = co_await joining;
    if (!failure)
        co_return;
    if (!failure->isEmpty()) {
        connected_ = false;
        error_ = QStringLiteral("Connection failed: Exception: ") + *failure;
        emit stateChanged();
        _scheduleReconnect();
        co_return;
    }
    // A success clears the count, so a later loss gets the full set of retries again.
    reconnectAttempts_ = 0;
    connected_ = true;
    error_.reset();
    emit stateChanged();
}

void ChatCreateScreen::_scheduleReconnect()
{
    // With the default timings the first failure waits 2 s, the next 4 s and the third 6 s. The
    // timer raises the count before each try, so after the third retry fails it stands at 3 and no
    // further wait begins.
    if (reconnectAttempts_ >= maxRetries)
        return;
    reconnectTimer_->stop();
    reconnectTimer_->start(timings_.second * (2 * (reconnectAttempts_ + 1)));
}

void ChatCreateScreen::_handleWebSocketMessage(const boost::json::object& frame)
{
    // Handlers are called from the socket manager, so an exception from a malformed frame is
    // turned into error text here instead of passing up into the manager.
    try {
        handleFrame(frame);
    } catch (const std::exception& error) {
        trace(QStringLiteral("❌ [ChatCreate] Message handling error: %1").arg(QString::fromUtf8(error.what())));
        error_ = QStringLiteral("Message handling error: Exception: ") + QString::fromUtf8(error.what());
        emit stateChanged();
    }
}

// Acts on three events and ignores the others. It may throw on unexpected data, so call it through
// _handleWebSocketMessage().
void ChatCreateScreen::handleFrame(const boost::json::object& frame)
{
    const QString event = json::textAt(frame, "event");
    const auto* data = frame.if_contains("data");
    if (event == QLatin1String("register_success")) {
        // Only a token that is a JSON string is accepted; otherwise the frame is dropped and the
        // state stays as it was.
        const auto token = data ? json::asString(*data) : std::nullopt;
        if (!token)
            return;
        // Stored as well as kept in the member, because _createDirectMessage() looks in the store
        // first.
        detach(CacheHelper::saveData(QStringLiteral("chat_session_token"), *token, session::Work::now()));
        sessionToken_ = token;
        connected_ = true;
        error_.reset();
        emit stateChanged();
    } else if (event == QLatin1String("update_or_make_room")) {
        const auto* reply = data ? data->if_object() : nullptr;
        // A room answer opens its room, whichever of these screens asked, unless it bears the name of a
        // request that is over.
        const auto* named = reply ? reply->if_contains("name") : nullptr;
        const std::optional<QString> asked = named && !named->is_null() ? std::optional(json::textOf(*named)) : std::nullopt;
        // Asked before anything is opened or any error set, so a late answer to a finished request
        // leaves the screen as it is.
        if (!request_->answer(asked)) {
            trace(QStringLiteral("🚫 [ChatCreate] A room reply to no request awaited here"));
            return;
        }
        // Without a reply object the room is empty, so the check below also protects the later
        // uses of reply.
        const QString room = reply ? json::textAt(*reply, "room") : QString();
        if (room.isEmpty() || !sessionToken_) {
            error_ = QStringLiteral("Message handling error: Exception: Invalid room data received");
            emit stateChanged();
            return;
        }
        // A missing or null name becomes "Chat"; a name that is there but empty is passed through
        // json::textAt like any other.
        const QString name = reply->contains("name") && !reply->at("name").is_null() ? json::textAt(*reply, "name")
                                                                                     : QStringLiteral("Chat");
        trace(QStringLiteral("🏠 [ChatCreate] Opening room %1").arg(room));
        // Created without a parent: the navigator receives it in place of this screen, and if
        // there is no navigator it has to be deleted here.
        auto* screen = new ChatScreen(room, name, chat::preference("username"), *sessionToken_, json::textAt(*reply, "description"),
                                      ChatScreen::Timings{}, manager_);
        if (auto* navigator = ui::Navigator::of(this))
            detach(navigator->pushReplacement(screen));
        else
            delete screen;
    } else if (event == QLatin1String("error")) {
        // The server's words, a few lines at most and never markup or a structure.
        const QString said = data ? servertext::wordsOf(*data) : QString();
        const QString text = said.isEmpty() ? QStringLiteral("Unknown error") : said;
        trace(QStringLiteral("❌ [ChatCreate] Server error: %1").arg(text));
        // It names no request: the room request stays out until its answer, its time-out or a reconnect.
        error_ = text;
        emit stateChanged();
    }
}

// Asks for a direct room and ends there; the room itself is opened by handleFrame() when the
// answer comes. The name is taken by value because a reference could dangle once the coroutine is
// suspended.
QCoro::Task<> ChatCreateScreen::_createDirectMessage(QString username)
{
    // One request at a time: while the rows show spinners, further clicks do nothing.
    if (isCreating())
        co_return;
    if (request_->waitAgain(this, username)) {
        // The room asked for earlier may still come: wait for it once more rather than ask for a second one.
        trace(QStringLiteral("⏳ [ChatCreate] Waiting again for the room asked for earlier"));
        // rebuild() shows an error in place of the rows, so it must be cleared for the spinners to
        // be seen.
        error_.reset();
        emit stateChanged();
        co_return;
    }
    QPointer<ChatCreateScreen> self(this);
    if (!manager_->isConnected() || !sessionToken_) {
        auto connecting = _connect();
        co_await connecting;
        // The screen may have been destroyed during the wait, so this check has to come before any
        // member is used.
        if (!self)
            co_return;
        // The request carries the session token, so without one nothing is sent.
        if (!sessionToken_) {
            fail(QStringLiteral("Failed to create chat: "), QStringLiteral("Exception: Failed to establish connection"), true);
            co_return;
        }
    }
    const QString own = chat::preference("username");
    // The user's own name goes into both the room name and the list of members, so it cannot be
    // left out.
    if (own.isEmpty()) {
        fail(QStringLiteral("Failed to create chat: "), QStringLiteral("Exception: Current user not found"), true);
        co_return;
    }
    // The stored token is preferred; the member serves only when the store has none.
    const QString session = optionalPreference("chat_session_token").value_or(sessionToken_.value_or(QString()));
    // "ann" asking for "bob" at 1700000000000 ms gives "ann, bob1700000000000". The time tells
    // repeated requests for one contact apart, and handleFrame() passes the name in the answer to
    // the request for matching.
    const QString name = own + QStringLiteral(", ") + username + QString::number(Clock::nowUtc().toMSecsSinceEpoch());
    trace(QStringLiteral("📤 [ChatCreate] Asking for a direct room with %1").arg(username));
    boost::json::array users;
    users.emplace_back(own.toStdString());
    users.emplace_back(username.toStdString());
    boost::json::object request;
    request["session_token"] = session.toStdString();
    request["name"] = name.toStdString();
    request["users"] = std::move(users);
    request["description"] = "Direct message";
    boost::json::object frame;
    frame["event"] = "UpdateOrMakeRoom";
    frame["data"] = std::move(request);
    // Cleared before sending, since an error page would hide the rows that show the wait.
    error_.reset();
    request_->send(this, username, name, frame);
}

// The page gets prefix and description, the snack bar only the description: "Failed to create
// chat: Exception: Current user not found" on the page, "Error: Exception: Current user not found"
// in the bar.
void ChatCreateScreen::fail(const QString& prefix, const QString& description, bool snackBar)
{
    trace(QStringLiteral("❌ [ChatCreate] %1%2").arg(prefix, description));
    error_ = prefix + description;
    emit stateChanged();
    if (snackBar)
        chat::showErrorSnackBar(this, QStringLiteral("Error: ") + description);
}

// The argument is not used, as the timer reads the field itself. Each keystroke restarts the wait,
// so by default the filter runs 300 ms after the last one.
void ChatCreateScreen::_searchUsers(const QString&)
{
    searchTimer_->start(timings_.searchDelay);
}

void ChatCreateScreen::toggleSearch()
{
    if (searching_) {
        searchField_->clear();
        // clear() signals a change only if there was text; this call starts the filter in either
        // case.
        _searchUsers(QString());
    }
    searching_ = !searching_;
    emit stateChanged();
    // Comes after the signal, when rebuild() has already made the field visible.
    if (searching_)
        searchField_->setFocus();
}

void ChatCreateScreen::openNewChannel()
{
    auto* navigator = ui::Navigator::of(this);
    if (!navigator)
        return;
    // The new screen gets the same request object, so that this screen, which receives the room
    // answer, can match it.
    detach(navigator->push(new ChatListUsers(sessionToken_.value_or(QString()), request_, manager_)));
}

// ---- the view -----------------------------------------------------------------------------------

QWidget* ChatCreateScreen::contactArea() const
{
    // The page on show, one of loading, error, empty or list; rebuild() can change it on any state
    // change.
    return area_->currentWidget();
}

void ChatCreateScreen::buildView()
{
    // C++ does not fix the order in which these arguments are evaluated, so no builder may rely on
    // a widget made by another.
    chat::layOutNewChatPage(this, _buildAppBar(), _buildHeader(), _buildNewChannelCard(), _buildUsersList());

    // Re-registered whenever this screen is on top again: a room opened above it removed the handler.
    QTimer::singleShot(0, this, [this] {
        // A screen is built before it is pushed, so its navigator is looked up only on the next
        // turn of the event loop.
        if (auto* navigator = ui::Navigator::of(this))
            connect(navigator, &ui::Navigator::routesChanged, this, [this, navigator] {
                // The signal tells of every route change, so registration is limited to the times
                // when this screen is the top one.
                if (navigator->topScreen() == this)
                    listen();
            });
    });
}

QWidget* ChatCreateScreen::_buildAppBar()
{
    searchField_ = new QLineEdit;
    searchField_->setObjectName(QStringLiteral("chatCreateSearch"));
    searchField_->setPlaceholderText(QStringLiteral("Search users..."));
    searchField_->setFont(styles::dmSansFont(16));
    ui::setRole(searchField_, "chat-bar-search");
    connect(searchField_, &QLineEdit::textChanged, this, &ChatCreateScreen::_searchUsers);
    searchButton_ = new QToolButton;
    searchButton_->setObjectName(QStringLiteral("chatCreateSearchToggle"));
    connect(searchButton_, &QToolButton::clicked, this, &ChatCreateScreen::toggleSearch);
    QWidget* bar = chat::newChatBar(this, QStringLiteral("chatCreate"), QStringLiteral("Direct Message"), searchField_, searchButton_);
    // The title is found by its object name, which goes with the "chatCreate" prefix given to the
    // bar. The two must change together, as rebuild() uses title_ without a null check.
    title_ = bar->findChild<QLabel*>(QStringLiteral("chatCreateTitle"));
    return bar;
}

QWidget* ChatCreateScreen::_buildHeader()
{
    wifi_ = ui::plainLabel();
    wifi_->setFixedSize(36, 36);
    wifi_->setAlignment(Qt::AlignCenter);
    ui::setRole(wifi_, "chat-wifi");
    // The card hands its status label back through &status_, so status_ is usable only after this
    // call.
    return chat::infoCard(this, chatIcon(ChatIcon::Chat, ColorManager::mainColor), QStringLiteral("Start Conversation"), QString(),
                          &status_, wifi_);
}

QWidget* ChatCreateScreen::_buildNewChannelCard()
{
    auto* arrow = ui::plainLabel();
    QPixmap forward = chatIcon(ChatIcon::ArrowForward, ColorManager::material::grey).pixmap(22, 22);
    // The arrow points forward in reading direction, so it is mirrored for right-to-left layouts.
    if (QGuiApplication::layoutDirection() == Qt::RightToLeft)
        forward = forward.transformed(QTransform::fromScale(-1, 1));
    arrow->setPixmap(forward);
    auto* card = chat::infoCard(this, chatIcon(ChatIcon::GroupAdd, ColorManager::mainColor), QStringLiteral("New Channel"),
                                QStringLiteral("Create a group conversation"), nullptr, arrow);
    // The whole card is one button.
    auto* button = new QPushButton(this);
    button->setObjectName(QStringLiteral("newChannelCard"));
    button->setAccessibleName(QStringLiteral("New Channel"));
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    ui::setRole(button, "chat-card-button");
    auto* inside = new QVBoxLayout(button);
    inside->setContentsMargins(0, 0, 0, 0);
    // Lets clicks on the card fall through to the button around it; otherwise the card would
    // receive them.
    card->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(card);
    // A push button works out its size from its own text and icon, not from a layout inside it, so
    // without this the card could be squeezed.
    button->setMinimumHeight(card->sizeHint().height());
    connect(button, &QPushButton::clicked, this, &ChatCreateScreen::openNewChannel);
    channelCard_ = button;
    return button;
}

QWidget* ChatCreateScreen::_buildUsersList()
{
    namespace m = ColorManager::material;
    // The order in which pages are added fixes their index, and rebuild() picks them by number: a
    // new page belongs at the end, or the numbers there must change too.
    area_ = new QStackedWidget(this);
    area_->setObjectName(QStringLiteral("chatCreateUsers"));
    // 0: loading
    auto* loading = new QWidget(area_);
    loading->setObjectName(QStringLiteral("usersLoading"));
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ChatSpinner(ColorManager::mainColor, 36, loading), 0, Qt::AlignCenter);
    area_->addWidget(loading);
    // 1: error
    auto* errorView = new QWidget(area_);
    errorView->setObjectName(QStringLiteral("usersError"));
    auto* errorLayout = new QVBoxLayout(errorView);
    errorLayout->addStretch(1);
    auto* errorIcon = ui::plainLabel({}, errorView);
    errorIcon->setPixmap(
        ui::materialPixmap(ui::MaterialIcon::Error, m::red, 96).scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    errorLabel_ = ui::plainLabel({}, errorView);
    errorLabel_->setObjectName(QStringLiteral("usersErrorText"));
    // Server text can end up in this label, so it is shown as it stands and never read as markup.
    errorLabel_->setTextFormat(Qt::PlainText);
    errorLabel_->setWordWrap(true);
    errorLabel_->setAlignment(Qt::AlignCenter);
    errorLabel_->setFont(styles::dmSansFont(15));
    ui::setRole(errorLabel_, "chat-error-text");
    auto* retry = new QPushButton(QStringLiteral("Retry"), errorView);
    retry->setObjectName(QStringLiteral("usersRetry"));
    retry->setCursor(Qt::PointingHandCursor);
    retry->setFont(styles::dmSansFont(15, 600));
    ui::setRole(retry, "chat-retry");
    // Loads the contacts again, which also clears an error that came from the socket.
    connect(retry, &QPushButton::clicked, this, [this] { detach(_fetchUsers()); });
    errorLayout->addWidget(errorIcon, 0, Qt::AlignHCenter);
    errorLayout->addWidget(errorLabel_);
    errorLayout->addWidget(retry, 0, Qt::AlignHCenter);
    errorLayout->addStretch(1);
    area_->addWidget(errorView);
    // 2: empty
    auto* empty = new QWidget(area_);
    empty->setObjectName(QStringLiteral("usersEmpty"));
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch(1);
    auto* people = ui::plainLabel({}, empty);
    people->setPixmap(chatIcon(ChatIcon::People, m::grey400).pixmap(64, 64));
    emptyLabel_ = ui::plainLabel({}, empty);
    emptyLabel_->setObjectName(QStringLiteral("usersEmptyText"));
    emptyLabel_->setFont(styles::dmSansFont(16, 500));
    ui::setRole(emptyLabel_, "chat-empty-hint");
    emptyLayout->addWidget(people, 0, Qt::AlignHCenter);
    emptyLayout->addWidget(emptyLabel_, 0, Qt::AlignHCenter);
    emptyLayout->addStretch(1);
    area_->addWidget(empty);
    // 3: the list
    model_ = new QStandardItemModel(this);
    list_ = chat::makeRowList(area_, model_, QStringLiteral("chatCreateUserList"));
    // The row's key is passed on as the user name of the contact to write to.
    connect(list_, &QListView::clicked, this,
            [this](const QModelIndex& index) { detach(_createDirectMessage(index.data(chat::KeyRole).toString())); });
    area_->addWidget(list_);
    // One full turn per second without end; rebuild() starts and stops it.
    spin_ = new QVariantAnimation(this);
    spin_->setStartValue(0);
    spin_->setEndValue(360);
    spin_->setDuration(1000);
    spin_->setLoopCount(-1);
    // The cast relies on makeRowList() installing a ChatRowDelegate, so a list with another
    // delegate would need a change here.
    connect(spin_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { static_cast<chat::ChatRowDelegate*>(list_->itemDelegate())->setSpinnerAngle(value.toInt()); });
    return area_;
}

// Derives the whole view from the state members, so it can run at any time and any number of
// times. New state belongs in a member followed by stateChanged, not in a widget set elsewhere.
void ChatCreateScreen::rebuild()
{
    namespace m = ColorManager::material;
    title_->setVisible(!searching_);
    searchField_->setVisible(searching_);
    searchButton_->setIcon(searching_ ? QIcon(ui::materialPixmap(ui::MaterialIcon::Close, m::red, 48))
                                      : QIcon(ui::materialPixmap(ui::MaterialIcon::Search, m::blue, 48)));
    searchButton_->setAccessibleName(searching_ ? QStringLiteral("Close search") : QStringLiteral("Search"));
    if (connected_) {
        // Counts the rows on show, not all contacts: with 12 contacts and a search that matches 3
        // it reads "Connected • 3 users".
        status_->setText(QStringLiteral("Connected • %1 users").arg(shownUsers_.size()));
    } else {
        status_->setText(QStringLiteral("Connecting..."));
    }
    wifi_->setPixmap(chatIcon(connected_ ? ChatIcon::Wifi : ChatIcon::WifiOff, ColorManager::material::pureWhite).pixmap(20, 20));
    ui::setState(status_, "connected", connected_);
    ui::setState(wifi_, "connected", connected_);

    // The order decides which page wins: loading hides an error, and an error hides contacts that
    // are already loaded. That is why the methods above clear error_ before the list can return.
    if (loading_) {
        area_->setCurrentIndex(0);
    } else if (error_) {
        ui::setServerText(errorLabel_, *error_, 4, QStringLiteral("Unknown error"));
        area_->setCurrentIndex(1);
    } else if (shownUsers_.empty()) {
        emptyLabel_->setText(searching_ ? QStringLiteral("No users found") : QStringLiteral("No users available"));
        area_->setCurrentIndex(2);
    } else {
        area_->setCurrentIndex(3);
    }
    const bool creating = isCreating();
    // Filled on every state change, whichever page is on show. While a room is awaited all rows
    // get a spinner, not just the clicked one.
    chat::fillContactRows(model_, shownUsers_, storageUrl_, creating ? chat::ChatRowTrailing::Spinner : chat::ChatRowTrailing::Arrow);
    // The animation runs only while a room is awaited, so an idle list is not given a new angle
    // all the time.
    if (creating && spin_->state() != QAbstractAnimation::Running)
        spin_->start();
    else if (!creating)
        spin_->stop();
}
