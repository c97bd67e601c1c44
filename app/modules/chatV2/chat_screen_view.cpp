// The drawing of the room screen: app bar, connection banner, the message list with its loading and
// empty states, the action sheet of a message, opening images and documents, and the profile page.
#include "modules/chatV2/chat_screen.h"

#include "core/clock.h"
#include "core/detach.h"
#include "core/json.h"
#include "modules/chatV2/chat_bubble_rules.h"
#include "modules/chatV2/chat_icons.h"
#include "modules/chatV2/chat_message_list.h"
#include "modules/chatV2/chat_parts.h"
#include "modules/chatV2/chat_profile_screen.h"
#include "modules/chatV2/chat_spinner.h"
#include "modules/chatV2/image_viewer_screen.h"
#include "modules/chatV2/websocket_manager.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "shared/screen_parts/platform_parts.h"
#include "ui/dialogs.h"
#include "ui/direction.h"
#include "ui/icons.h"
#include "ui/navigator.h"
#include "ui/style_roles.h"
#include "ui/text.h"

#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

QDateTime ChatScreen::now() const
{
    return Clock::now();
}

// A separator goes above the first entry and above each entry whose sentDay differs from the one
// before. With days 3, 3, 4 the separators stand at rows 0 and 2. An index of 0 or less answers
// true before the list is looked at, so the lookup of index - 1 further down stays in range.
bool ChatScreen::_shouldShowDateSeparator(int index) const
{
    if (index <= 0)
        return true;
    if (index >= _messages.size())
        return false;
    return _messages[index].sentDay != _messages[index - 1].sentDay;
}

// Builds the fixed frame once: app bar, banner, the stacked list area and the message input. What
// changes later is left to rebuildView(), which is connected here to messagesChanged. list_ has to
// exist before the animations and connections further down, because they capture or connect to it.
void ChatScreen::buildView()
{
    setAttribute(Qt::WA_StyledBackground);
    ui::setRole(this, "chat-screen");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_buildAppBar());
    banner_ = _buildConnectionBanner();
    column->addWidget(banner_);

    // The three pages share one place in the column, and rebuildView() picks which of them is
    // shown. The stretch of 1 given to the stack lets it take all the height the bars leave over.
    listArea_ = new QStackedWidget(this);
    loadingState_ = new QWidget(listArea_);
    loadingState_->setObjectName(QStringLiteral("chatLoading"));
    auto* loadingLayout = new QVBoxLayout(loadingState_);
    loadingLayout->addWidget(new ChatSpinner(ColorManager::mainColor, 36, loadingState_), 0, Qt::AlignCenter);
    emptyState_ = _buildEmptyState();
    list_ = new ChatMessageView(this, listArea_);
    listArea_->addWidget(loadingState_);
    listArea_->addWidget(emptyState_);
    listArea_->addWidget(list_);
    column->addWidget(listArea_, 1);
    column->addWidget(_buildMessageInput());

    // The list fades in when its first entries arrive; the effect is dropped once it is opaque, so
    // scrolling never draws through it.
    fade_ = new chat::FadeIn(300, QEasingCurve::InQuad, this);
    connect(this, &ChatScreen::fadeIn, this, [this] { fade_->start(list_); });
    connect(this, &ChatScreen::fadeReset, this, [this] { fade_->cover(list_); });
    // One endless turn of 0 to 360 degrees a second drives the spinner row inside the list.
    // rebuildView() starts and stops it, so an idle list isn't repainted on every animation step.
    spinnerTurn_ = new QVariantAnimation(this);
    spinnerTurn_->setStartValue(0);
    spinnerTurn_->setEndValue(360);
    spinnerTurn_->setDuration(1000);
    spinnerTurn_->setLoopCount(-1);
    connect(spinnerTurn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // The angle is handed to the delegate, and then just the rectangle of row 0, where the
        // spinner sits, is repainted instead of the whole viewport. The hasSpinnerRow() test keeps
        // an ordinary first message from being redrawn for nothing.
        list_->bubbleDelegate()->spinnerAngle = value.toInt();
        if (list_->messageModel()->hasSpinnerRow())
            list_->viewport()->update(list_->rowRect(0));
    });

    connect(this, &ChatScreen::messagesChanged, this, &ChatScreen::rebuildView);
    // The zero timer puts the scroll off until control is back in the event loop, so the code that
    // asked for it can finish changing the list first. With list_ as the context, the call is
    // dropped if the list is destroyed in between.
    connect(this, &ChatScreen::scrollToBottomRequested, this,
            [this] { QTimer::singleShot(0, list_, [this] { list_->scrollToBottom(); }); });
    connect(this, &ChatScreen::deletedBanner, this,
            [this] { chat::showSnackBar(this, QStringLiteral("Deleted Successfully"), ColorManager::material::green600); });
    // The details button in the app bar only calls _getRoomDetails(). The profile page opens when
    // this signal brings the users and owners.
    connect(this, &ChatScreen::roomUsersArrived, this, &ChatScreen::openProfile);
    connect(list_, &ChatMessageView::senderTapped, this, &ChatScreen::_checkUserStatus);
    connect(list_, &ChatMessageView::imageTapped, this, &ChatScreen::_openImageViewer);
    connect(list_, &ChatMessageView::documentTapped, this, [this](const QString& url, const QString& name) { _openDocument(url, name); });
    connect(list_, &ChatMessageView::actionsRequested, this, &ChatScreen::_showMessageActions);
}

QWidget* ChatScreen::_buildAppBar()
{
    auto* bar = new QWidget(this);
    auto* row = chat::barRow(this, bar, QStringLiteral("chatAppBar"), QStringLiteral("chatBack"));
    roomTile_ = ui::plainLabel(chat::roomTileLetter(roomTitle), bar);
    roomTile_->setObjectName(QStringLiteral("roomTile"));
    roomTile_->setAlignment(Qt::AlignCenter);
    roomTile_->setFixedSize(36, 36);
    roomTile_->setFont(styles::dmSansFont(16, 700));
    ui::setRole(roomTile_, "chat-room-tile");
    auto* title = new chat::ElidedLabel(roomTitle, bar);
    title->setObjectName(QStringLiteral("roomTitle"));
    title->setFont(styles::dmSansFont(18, 600));
    ui::setRole(title, "chat-bar-title");
    auto* edit = new QToolButton(bar);
    edit->setObjectName(QStringLiteral("roomDetails"));
    edit->setAccessibleName(QStringLiteral("Room details"));
    edit->setIcon(chatIcon(ChatIcon::Edit, ColorManager::white));
    edit->setIconSize(QSize(22, 22));
    edit->setFixedSize(44, 44);
    edit->setAutoRaise(true);
    edit->setCursor(Qt::PointingHandCursor);
    connect(edit, &QToolButton::clicked, this, &ChatScreen::_getRoomDetails);
    row->addWidget(roomTile_);
    row->addWidget(title, 1);
    row->addWidget(edit);
    return bar;
}

QWidget* ChatScreen::_buildConnectionBanner()
{
    auto* banner = new QWidget(this);
    banner->setObjectName(QStringLiteral("connectionBanner"));
    banner->setAttribute(Qt::WA_StyledBackground);
    ui::setRole(banner, "chat-connection-banner");
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(16, 8, 16, 8);
    auto* icon = ui::plainLabel({}, banner);
    icon->setPixmap(chatIcon(ChatIcon::WifiOff, ColorManager::material::orange700).pixmap(20, 20));
    auto* text = ui::plainLabel(QStringLiteral("Connection lost. Trying to reconnect..."), banner);
    text->setObjectName(QStringLiteral("connectionBannerText"));
    text->setWordWrap(true);
    text->setFont(styles::dmSansFont(14, 500));
    ui::setRole(text, "chat-connection-banner-text");
    ui::alignToStart(text);
    row->addWidget(icon);
    row->addWidget(text, 1);
    // Starts hidden; rebuildView() shows it whenever _isConnected is false.
    banner->hide();
    return banner;
}

QWidget* ChatScreen::_buildEmptyState()
{
    auto* empty = new QWidget(this);
    empty->setObjectName(QStringLiteral("chatEmpty"));
    auto* column = new QVBoxLayout(empty);
    // This stretch and the equal one at the end keep the circle and both texts in the middle of
    // the height.
    column->addStretch(1);
    auto* circle = ui::plainLabel({}, empty);
    circle->setFixedSize(96, 96);
    ui::setRole(circle, "chat-empty-circle");
    circle->setAlignment(Qt::AlignCenter);
    circle->setPixmap(chatIcon(ChatIcon::Chat, ColorManager::mainColor).pixmap(48, 48));
    column->addWidget(circle, 0, Qt::AlignHCenter);
    auto* title = ui::plainLabel(QStringLiteral("No messages here yet..."), empty);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(styles::dmSansFont(18, 600));
    ui::setRole(title, "chat-room-empty-title");
    auto* hint = ui::plainLabel(QStringLiteral("Send a message to start the conversation"), empty);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    hint->setFont(styles::dmSansFont(14));
    ui::setRole(hint, "chat-empty-hint");
    column->addWidget(title);
    column->addWidget(hint);
    column->addStretch(1);
    return empty;
}

// Brings the banner, the visible page, the spinner row and the composer in line with the current
// state. It reads only members and can run any number of times; before buildView() has made the
// list it does nothing.
void ChatScreen::rebuildView()
{
    if (!list_)
        return;
    banner_->setVisible(!_isConnected);
    QWidget* page = list_;
    // Messages win over loading: once there are entries the list stays up even while _isLoading is
    // set. The loading page and the empty page are choices for an empty list only.
    if (_messages.isEmpty())
        page = _isLoading ? loadingState_ : emptyState_;
    listArea_->setCurrentWidget(page);
    list_->messageModel()->setSpinner(_isLoadingMore);
    if (_isLoadingMore && spinnerTurn_->state() != QAbstractAnimation::Running)
        spinnerTurn_->start();
    else if (!_isLoadingMore)
        spinnerTurn_->stop();
    refreshComposer();
}

// Needs a navigator around this screen; without one the call has no effect. The new page gets the
// same socket manager as this screen, along with the room's data and the session token.
void ChatScreen::openProfile(const boost::json::array& users, const boost::json::array& owners)
{
    if (ui::Navigator* navigator = ui::Navigator::of(this))
        navigator->push(new ChatProfileScreen(roomIdText, roomTitle, sessionToken(), roomDescription, users, owners, _webSocketManager));
}

// ---- actions of a message -------------------------------------------------------------------------------

QStringList ChatScreen::actionSheetOffers() const
{
    // actionOffers_ keeps its last content after a sheet closes, so actionSheet_ decides whether
    // the offers still count.
    return actionSheet_ ? actionOffers_ : QStringList();
}

// Opens at most one sheet at a time: a request is ignored while actionSheet_ is set, and so is an
// index outside the list.
void ChatScreen::_showMessageActions(int messageIndex)
{
    if (messageIndex < 0 || messageIndex >= _messages.size() || actionSheet_)
        return;
    // A copy, not a reference: the list may change or shift while the sheet is open, and the
    // action must still apply to the message that was tapped.
    const ChatMessageEntry entry = _messages[messageIndex];
    // Decided once, when the sheet opens.
    actionOffers_ = chat::messageActions(entry, ownName(), Clock::nowUtc());
    // Leaving here keeps actionSheet_ null, so a message without actions doesn't block the next
    // request.
    if (actionOffers_.isEmpty())
        return;
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("messageActions"));
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(8, 12, 8, 12);
    for (const QString& offer : std::as_const(actionOffers_)) {
        // The offer's text is label, object name and selector in one. Anything other than "Delete"
        // is treated as copying, so a new kind of action needs a branch of its own here and in the
        // click handler.
        const bool remove = offer == QLatin1String("Delete");
        auto* button = new QPushButton(chatIcon(remove ? ChatIcon::Delete : ChatIcon::ContentCopy,
                                                remove ? ColorManager::material::red : ColorManager::material::blue),
                                       offer, sheet);
        button->setObjectName(offer);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setIconSize(QSize(24, 24));
        button->setFont(styles::dmSansFont(16));
        button->setMinimumHeight(48);
        ui::setRole(button, "chat-sheet-action");
        // The sheet is closed before the action runs, so the delete dialog or the snack bar
        // doesn't have to share the screen with it.
        connect(button, &QPushButton::clicked, this, [this, sheet, remove, entry] {
            ui::closePopup(sheet);
            if (remove)
                _showDeleteDialog(entry);
            else
                _copyMessage(entry);
        });
        column->addWidget(button);
    }
    // Set before the sheet is shown, since the check at the top of this method relies on it. The
    // task started next clears it once the sheet has closed.
    actionSheet_ = sheet;
    QPointer<ChatScreen> self(this);
    // The lambda captures nothing and takes its values as parameters. Parameters are copied into
    // the coroutine's frame, while captures would live in the temporary lambda object, which is
    // gone by the time the task resumes.
    detach([](QPointer<ChatScreen> self, QWidget* sheet) -> QCoro::Task<> {
        auto shown = ui::showBottomSheet(self, sheet);
        co_await shown;
        // The screen may be destroyed while the sheet is open; the QPointer is null then and there
        // is no member left to clear.
        if (self)
            self->actionSheet_ = nullptr;
    }(self, sheet));
}

void ChatScreen::_copyMessage(const ChatMessageEntry& entry)
{
    QGuiApplication::clipboard()->setText(entry.message.text());
    _showSnackBar(QStringLiteral("Message copied"));
}

// Takes the entry by value because the coroutine outlives the click handler that called it. The
// message is deleted only when the user confirmed and the screen still exists after the wait.
QCoro::Task<> ChatScreen::_showDeleteDialog(ChatMessageEntry entry)
{
    QPointer<ChatScreen> self(this);
    auto asked = chat::confirm(this, QStringLiteral("deleteMessageDialog"), QStringLiteral("Delete Message"),
                               QStringLiteral("Are you sure you want to delete this message?"), QStringLiteral("Delete"));
    const bool confirmed = co_await asked;
    if (self && confirmed)
        _deleteMessage(entry);
}

// The "photo" field may be missing, null, a single value or an array. All of these are brought to
// one array without nulls: a lone value becomes an array of one, and [a, null, b] becomes [a, b].
void ChatScreen::_openImageViewer(int messageIndex, int tile)
{
    if (messageIndex < 0 || messageIndex >= _messages.size())
        return;
    boost::json::array entries;
    if (const auto* photo = _messages[messageIndex].message.fields.if_contains("photo")) {
        if (photo->is_array()) {
            for (const auto& entry : photo->get_array())
                if (!entry.is_null())
                    entries.push_back(entry);
        } else if (!photo->is_null()) {
            entries.push_back(*photo);
        }
    }
    // The viewer's gallery clamps page numbers to 0..count - 1, a range that needs at least one
    // image.
    if (entries.empty())
        return;
    if (ui::Navigator* navigator = ui::Navigator::of(this))
        navigator->push(new ImageViewerScreen(std::move(entries), tile, _storageUrl));
}

// Both strings are taken by value so that they survive the wait for the launch; the name is used
// only after it.
QCoro::Task<> ChatScreen::_openDocument(QString url, QString name)
{
    QPointer<ChatScreen> self(this);
    const QUrl address(chat::storedAddress(_storageUrl, url), QUrl::StrictMode);
    // Another user's message gives the address: only web addresses are handed on, and a value that
    // names a scheme of its own ("file:", "javascript:") is no stored path.
    const QString scheme = QUrl(url).scheme();
    // A relative path such as "files/a.pdf" has no scheme and passes this test, as do http and
    // https. QUrl lower-cases the scheme, so "HTTPS:" matches too.
    const bool ownScheme = !scheme.isEmpty() && scheme != QLatin1String("http") && scheme != QLatin1String("https");
    // Stays false when the address is refused, so a refused address and a failed launch end in the
    // same message.
    bool opened = false;
    if (!ownScheme && platform::isWebAddress(address)) {
        auto launching = platform::openWebAddress(address);
        opened = co_await launching;
    }
    // The screen can be closed while the launch is pending, and the snack bars need it.
    if (!self)
        co_return;
    if (opened)
        _showSnackBar(QStringLiteral("Opening ") + name + QStringLiteral("..."));
    else
        _showSnackBar(QStringLiteral("Cannot open file"), true);
}
