// The drawing of the chat home: app bar with the notification bell, the error banner, the two tabs
// with their loading, empty and list pages, and the new-chat button.
#include "modules/chatV2/chat_list_screen.h"

#include "core/detach.h"
#include "core/json.h"
#include "modules/chatV2/chat_avatar.h"
#include "modules/chatV2/chat_icons.h"
#include "modules/chatV2/chat_parts.h"
#include "modules/chatV2/chat_rows.h"
#include "modules/chatV2/chat_spinner.h"
#include "modules/home/home_values.h"
#include "modules/notification/notification_drawer.h"
#include "modules/notification/notification_icon_with_count.h"
#include "core/clock.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/direction.h"
#include "ui/icons.h"
#include "ui/screen_frame.h"
#include "ui/style_roles.h"
#include "ui/text.h"
#include "ui/locale_text.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// With a null parent the label has no owner until centred() puts it on a page, so a label made
// that way must be handed on.
QLabel* label(const QString& text, int size, int weight, const char* role, QWidget* parent)
{
    auto* l = ui::plainLabel(text, parent);
    l->setFont(styles::dmSansFont(size, weight));
    ui::setRole(l, role);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    return l;
}

// The page takes ownership of the parts, so callers may create them without a parent. Equal
// stretches above and below hold the column in the vertical middle, and the order of the list is
// the order from top to bottom.
QWidget* centred(QWidget* parent, const QString& objectName, const QList<QWidget*>& parts)
{
    auto* page = new QWidget(parent);
    page->setObjectName(objectName);
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    for (QWidget* part : parts) {
        part->setParent(page);
        column->addWidget(part, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return page;
}

// A missing key and a JSON null both give an empty string, so callers can compare or show the
// result without testing for the field first.
QString text(const boost::json::object& object, std::string_view key)
{
    const auto* value = object.if_contains(key);
    return value && !value->is_null() ? json::textOf(*value) : QString();
}

} // namespace

// This has to run before startFadeIn(), which checks for the room list but uses the animation
// object without a check.
void ChatListScreen::_initializeAnimations()
{
    fade_ = new chat::FadeIn(600, QEasingCurve::InOutQuad, this);
}

// Does nothing until the view is built. The list is covered before the animation starts, so both
// calls must keep this order and name the same widget.
void ChatListScreen::startFadeIn()
{
    if (!roomList_)
        return;
    fade_->cover(roomList_);
    fade_->start(roomList_);
}

// Builds the widget tree once and ends with a first rebuild(). That call reads the banner, both
// page stacks, the models and the buttons without null checks, so every one of them has to exist
// by then.
void ChatListScreen::buildView()
{
    namespace m = ColorManager::material;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    frame_ = new ui::ScreenFrame(this);
    frame_->setBackgroundColor(ColorManager::material::pureWhite);
    frame_->setEndDrawer([] { return new NotificationDrawer; });
    frame_->setTopBar(buildAppBar());
    outer->addWidget(frame_);

    body_ = new QWidget;
    body_->setObjectName(QStringLiteral("chatHomeBody"));
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    banner_ = buildBanner();
    // The banner sits above the tabs with a maximum height of 0, so it takes no room until
    // rebuild() lets it grow and push the tabs down.
    column->addWidget(banner_);
    tabs_ = new QTabBar(body_);
    tabs_->setObjectName(QStringLiteral("chatTabs"));
    tabs_->addTab(QStringLiteral("Chats"));
    tabs_->addTab(QStringLiteral("Contacts"));
    tabs_->setExpanding(true);
    tabs_->setDrawBase(false);
    tabs_->setFont(styles::dmSansFont(15, 600));
    ui::setRole(tabs_, "chat-tabs");
    column->addWidget(tabs_);
    pages_ = new QStackedWidget(body_);
    // The pages must be added in the order of the tabs, because the tab index is passed straight
    // on as the page index: 0 for chats, 1 for contacts.
    pages_->addWidget(buildChatsPage());
    pages_->addWidget(buildContactsPage());
    column->addWidget(pages_, 1);
    connect(tabs_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
    frame_->setBody(body_);

    // The button is a child of the body but is in no layout, so it floats over the lists. Its
    // position comes from placeFab(), which has to run again whenever the body changes size.
    fab_ = new QToolButton(body_);
    fab_->setObjectName(QStringLiteral("newChatButton"));
    fab_->setAccessibleName(QStringLiteral("New chat"));
    fab_->setIcon(chatIcon(ChatIcon::Chat, ColorManager::material::pureWhite));
    fab_->setIconSize(QSize(26, 26));
    fab_->setFixedSize(56, 56);
    fab_->setCursor(Qt::PointingHandCursor);
    ui::setRole(fab_, "chat-fab");
    connect(fab_, &QToolButton::clicked, this, &ChatListScreen::_createRoom);

    rebuild();
}

QWidget* ChatListScreen::buildAppBar()
{
    auto* bar = new QWidget;
    auto* row = chat::barRow(this, bar, QStringLiteral("chatHomeBar"), QStringLiteral("chatHomeBack"));
    auto* icon = ui::plainLabel({}, bar);
    icon->setPixmap(chatIcon(ChatIcon::Chat, ColorManager::white).pixmap(24, 24));
    row->addWidget(icon);
    auto* title = ui::plainLabel(QStringLiteral("Chats"), bar);
    title->setObjectName(QStringLiteral("chatHomeTitle"));
    title->setFont(styles::dmSansFont(20, 600));
    ui::setRole(title, "chat-bar-title");
    ui::alignToStart(title);
    row->addWidget(title, 1);
    auto* refreshButton = new QToolButton(bar);
    refreshButton->setObjectName(QStringLiteral("chatHomeRefresh"));
    refreshButton->setAccessibleName(QStringLiteral("Refresh"));
    refreshButton->setToolTip(QStringLiteral("Refresh"));
    refreshButton->setIcon(QIcon(ui::materialPixmap(ui::MaterialIcon::Refresh, ColorManager::white, 48)));
    refreshButton->setIconSize(QSize(24, 24));
    refreshButton->setFixedSize(44, 44);
    refreshButton->setAutoRaise(true);
    refreshButton->setCursor(Qt::PointingHandCursor);
    // refresh() is a coroutine and a click handler cannot await it, so its task is handed to
    // detach().
    connect(refreshButton, &QToolButton::clicked, this, [this] { detach(refresh()); });
    row->addWidget(refreshButton);
    auto* bell = new QToolButton(bar);
    bell->setObjectName(QStringLiteral("chatHomeNotifications"));
    bell->setAccessibleName(QStringLiteral("Notifications"));
    bell->setAutoRaise(true);
    bell->setCursor(Qt::PointingHandCursor);
    // An absent count is passed as 0. The badge receives the number as it stands while the bar is
    // being built.
    auto* count = new NotificationIconWithCount(int(home::notificationCount.value_or(0)), bell);
    // The badge covers most of the button; letting mouse events through it means a click on the
    // badge still reaches the bell.
    count->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* inside = new QHBoxLayout(bell);
    inside->setContentsMargins(2, 2, 2, 2);
    inside->addWidget(count);
    // The 4 extra pixels are the layout margins, 2 on each side: a badge of 30 by 24 gives a
    // button of 34 by 28.
    bell->setFixedSize(count->sizeHint() + QSize(4, 4));
    // Besides opening the drawer, this resets the navigation index that is shared with the home
    // module.
    connect(bell, &QToolButton::clicked, this, [this] {
        frame_->openEndDrawer();
        home::selectedNavIndex = 0;
    });
    row->addWidget(bell);
    return bar;
}

// Creates the banner folded, along with the animation that rebuild() uses to open and close it.
// The maximum height is the value being animated, so it also tells rebuild() how far open the
// banner is.
QWidget* ChatListScreen::buildBanner()
{
    namespace m = ColorManager::material;
    auto* banner = new QWidget;
    banner->setObjectName(QStringLiteral("chatHomeError"));
    banner->setAttribute(Qt::WA_StyledBackground);
    ui::setRole(banner, "chat-error-banner");
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(16, 10, 8, 10);
    auto* icon = ui::plainLabel({}, banner);
    icon->setPixmap(ui::materialPixmap(ui::MaterialIcon::Error, m::red, 40).scaled(20, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    bannerText_ = ui::plainLabel({}, banner);
    bannerText_->setObjectName(QStringLiteral("chatHomeErrorText"));
    // With plain text, markup inside an error message is shown as typed instead of being rendered.
    bannerText_->setTextFormat(Qt::PlainText);
    bannerText_->setWordWrap(true);
    bannerText_->setFont(styles::dmSansFont(14, 500));
    ui::setRole(bannerText_, "chat-error-banner-text");
    ui::alignToStart(bannerText_);
    auto* close = new QToolButton(banner);
    close->setObjectName(QStringLiteral("chatHomeErrorClose"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setIcon(QIcon(ui::materialPixmap(ui::MaterialIcon::Close, m::red700, 40)));
    close->setIconSize(QSize(18, 18));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    // Clears the error and announces the change without touching the banner itself; the banner
    // folds when rebuild() next runs and finds no error.
    connect(close, &QToolButton::clicked, this, [this] {
        _errorMessage.reset();
        emit stateChanged();
    });
    row->addWidget(icon);
    row->addWidget(bannerText_, 1);
    row->addWidget(close);
    banner->setMaximumHeight(0);
    bannerAnimation_ = new QVariantAnimation(this);
    bannerAnimation_->setDuration(300);
    bannerAnimation_->setEasingCurve(QEasingCurve::InOutQuad);
    // The banner is the context object of this connection, so the lambda is no longer called once
    // the banner is destroyed, even though the animation belongs to the screen.
    connect(bannerAnimation_, &QVariantAnimation::valueChanged, banner,
            [banner](const QVariant& value) { banner->setMaximumHeight(value.toInt()); });
    return banner;
}

// The order of the addWidget calls is fixed by rebuild(), which selects by number: 0 loading, 1
// empty, 2 the list. The stack starts without a parent and gets one when buildView() adds it to
// the tab pages.
QWidget* ChatListScreen::buildChatsPage()
{
    namespace m = ColorManager::material;
    chats_ = new QStackedWidget;
    chats_->setObjectName(QStringLiteral("chatsPage"));
    chats_->addWidget(centred(chats_, QStringLiteral("chatsLoading"),
                              {new ChatSpinner(ColorManager::mainColor, 36, nullptr),
                               label(QStringLiteral("Loading chats..."), 15, 500, "chat-empty-hint", nullptr)}));
    auto* bubble = ui::plainLabel();
    bubble->setPixmap(chatIcon(ChatIcon::ChatBubbleOutline, m::grey400).pixmap(80, 80));
    createRoom_ = new QPushButton(chatIcon(ChatIcon::Add, ColorManager::material::pureWhite), QStringLiteral("Create Room"));
    createRoom_->setObjectName(QStringLiteral("createRoomButton"));
    createRoom_->setCursor(Qt::PointingHandCursor);
    createRoom_->setFont(styles::dmSansFont(15, 600));
    ui::setRole(createRoom_, "chat-create-room");
    connect(createRoom_, &QPushButton::clicked, this, &ChatListScreen::_createRoom);
    chats_->addWidget(
        centred(chats_, QStringLiteral("chatsEmpty"),
                {bubble, label(QStringLiteral("No rooms yet"), 20, 600, "chat-empty-title", nullptr),
                 label(QStringLiteral("Create your first room to start\nchatting with others"), 14, 400, "chat-empty-hint", nullptr),
                 createRoom_}));
    roomModel_ = new QStandardItemModel(this);
    roomList_ = chat::makeRowList(chats_, roomModel_, QStringLiteral("roomList"));
    // The clicked row is matched by id and not by position, because fillRooms() shows the rooms
    // sorted by newest message: row 0 may well be the fourth entry of _rooms. If two rooms share
    // an id, the first one in _rooms opens.
    connect(roomList_, &QListView::clicked, this, [this](const QModelIndex& index) {
        const QString id = index.data(chat::KeyRole).toString();
        for (const auto& room : _rooms)
            if (const auto* object = room.if_object(); object && text(*object, "id") == id) {
                _navigateToChat(*object);
                // Leaving at once also means the loop does not go on walking _rooms after the
                // navigation call.
                return;
            }
    });
    chats_->addWidget(roomList_);
    return chats_;
}

// Uses the same page numbers as the chats stack. rebuild() picks the spinner only while loading
// with no contacts at hand, so contacts that are already there stay on screen during a reload.
QWidget* ChatListScreen::buildContactsPage()
{
    namespace m = ColorManager::material;
    contacts_ = new QStackedWidget;
    contacts_->setObjectName(QStringLiteral("contactsPage"));
    contacts_->addWidget(centred(contacts_, QStringLiteral("contactsLoading"), {new ChatSpinner(ColorManager::mainColor, 36, nullptr)}));
    contacts_->addWidget(centred(contacts_, QStringLiteral("contactsEmpty"),
                                 {label(QStringLiteral("No contacts available"), 16, 500, "chat-empty-hint", nullptr)}));
    contactModel_ = new QStandardItemModel(this);
    contactList_ = chat::makeRowList(contacts_, contactModel_, QStringLiteral("contactList"));
    contacts_->addWidget(contactList_);
    return contacts_;
}

// Returns whichever page is showing at the moment, so the result changes with rebuild(). It needs
// buildView() to have run, as does contactsPage().
QWidget* ChatListScreen::chatsPage() const
{
    return chats_->currentWidget();
}

QWidget* ChatListScreen::contactsPage() const
{
    return contacts_->currentWidget();
}

// Brings the whole view in line with the state members. It keeps no record of what changed, so it
// can be called after any change of state, provided buildView() has created the widgets.
void ChatListScreen::rebuild()
{
    // Error banner.
    const bool showBanner = _errorMessage.has_value();
    if (showBanner)
        ui::setServerText(bannerText_, *_errorMessage, 3, QStringLiteral("Unknown error"));
    // The text is set before this line so that the size hint already reflects the new message.
    const int target = showBanner ? banner_->sizeHint().height() : 0;
    // The second test leaves an animation alone that is already heading for the same height;
    // otherwise each rebuild would restart it. Say the banner is at 18 on its way to 44: another
    // rebuild changes nothing, while closing it makes the target 0 and starts a new run from 18.
    if (banner_->maximumHeight() != target && bannerAnimation_->endValue().toInt() != target) {
        bannerAnimation_->stop();
        bannerAnimation_->setStartValue(banner_->maximumHeight());
        bannerAnimation_->setEndValue(target);
        bannerAnimation_->start();
    }
    // A banner whose error is gone stays visible while it folds; hiding it at once would cut the
    // animation off.
    banner_->setVisible(showBanner || bannerAnimation_->state() == QAbstractAnimation::Running);

    // Chats.
    if (!_roomsLoaded)
        chats_->setCurrentIndex(0);
    else if (_rooms.empty())
        chats_->setCurrentIndex(1);
    else
        chats_->setCurrentIndex(2);
    // Without a connection this button stays in place but is disabled, whereas the floating button
    // below is hidden.
    createRoom_->setEnabled(_isConnected);
    // The rows are filled whichever page is showing, so the model follows _rooms even behind the
    // loading or empty page.
    fillRooms();

    // Contacts.
    if (_isLoading && _clients.empty())
        contacts_->setCurrentIndex(0);
    else if (_clients.empty())
        contacts_->setCurrentIndex(1);
    else
        contacts_->setCurrentIndex(2);
    fillContacts();

    fab_->setVisible(_isConnected);
    placeFab();
}

// Writes every row afresh from the sorted rooms and their summaries. Setting the row count first
// drops surplus rows, for example when five rooms become three, and setItem() then replaces what
// is left, with the model owning the items.
void ChatListScreen::fillRooms()
{
    const boost::json::array ordered = orderedRooms(_rooms, _lastMessages);
    const QString own = me();
    // The time is read once, so all rows are judged against the same day even if midnight passes
    // during the loop.
    const QDateTime now = Clock::now();
    roomModel_->setRowCount(int(ordered.size()));
    int row = 0;
    for (const auto& value : ordered) {
        const auto* room = value.if_object();
        auto* item = new QStandardItem;
        // An entry that is not a JSON object still takes up a row, left blank, which keeps the
        // number of rows equal to the number of entries.
        if (room) {
            // A missing or null name becomes "Unnamed Room", while a name that is present but
            // empty stays empty.
            const bool named = room->contains("name") && !room->at("name").is_null();
            const QString name = named ? text(*room, "name") : QStringLiteral("Unnamed Room");
            const QString id = text(*room, "id");
            item->setText(name);
            item->setData(id, chat::KeyRole);
            item->setData(ChatListScreen::getRoomInitials(name), chat::AvatarTextRole);
            item->setData(int(chat::ChatRowTrailing::None), chat::TrailingKindRole);
            // A screen reader reads the tile as it is seen: the name, the last message and its time.
            QStringList spoken{name};
            const auto summary = _lastMessages.constFind(id);
            if (summary != _lastMessages.constEnd()) {
                const QString preview = _formatLastMessage(*summary, own);
                // A summary without a usable "created_at" counts as 0, the start of the epoch, and
                // therefore shows a date instead of a clock time.
                const QString time = _formatMessageTime(json::integer(*summary, "created_at").value_or(0), now);
                item->setData(preview, chat::SubtitleRole);
                // The visible time is adapted to the reading direction; the spoken text below gets
                // the unadapted string.
                item->setData(ui::inReadingOrder(time), chat::TrailingTextRole);
                spoken << preview << time;
            }
            // Dropping empty parts avoids stray commas: "Team", an empty preview and "3:05 PM" are
            // read as "Team, 3:05 PM".
            spoken.removeAll(QString());
            item->setAccessibleText(spoken.join(QStringLiteral(", ")));
        }
        roomModel_->setItem(row++, item);
    }
}

// Joins each contact with its entry in _userStatus, using the name from contactName() as the key,
// so that map has to be keyed by the same name.
void ChatListScreen::fillContacts()
{
    namespace m = ColorManager::material;
    contactModel_->setRowCount(int(_clients.size()));
    int row = 0;
    for (const auto& value : _clients) {
        const auto* contact = value.if_object();
        auto* item = new QStandardItem;
        const QString username = contact ? chat::contactName(*contact) : QString();
        const bool hasName = contact && contact->contains("username") && !contact->at("username").is_null();
        // A contact whose presence has not arrived yet is shown as offline.
        const bool online = _userStatus.value(username, false);
        item->setText(hasName ? username : QStringLiteral("Unknown"));
        // The avatar shows the first letter in upper case, "sara" giving "S", and "U" when there
        // is no name, in step with the "Unknown" title.
        item->setData(username.isEmpty() ? QStringLiteral("U") : username.left(1).toUpper(), chat::AvatarTextRole);
        // The presence role holds 1 for online and 2 for offline. Room rows leave it unset, so
        // they carry no presence value.
        item->setData(online ? 1 : 2, chat::PresenceRole);
        item->setData(online ? QStringLiteral("Online") : QStringLiteral("Offline"), chat::SubtitleRole);
        item->setData(online ? m::green : m::grey, chat::SubtitleColorRole);
        item->setData(username, chat::KeyRole);
        contactModel_->setItem(row++, item);
    }
}

// Keeps the button 16 pixels from the bottom and from the trailing edge, which is the left one in
// right-to-left layouts. In a body of 400 by 700 the 56-pixel button goes to x 328, or 16 when
// mirrored, and y 628. Raising it keeps it above the page stack.
void ChatListScreen::placeFab()
{
    // A resize can arrive before the view is built.
    if (!fab_ || !body_)
        return;
    const int margin = 16;
    const int x = layoutDirection() == Qt::RightToLeft ? margin : body_->width() - fab_->width() - margin;
    fab_->move(x, body_->height() - fab_->height() - margin);
    fab_->raise();
}

void ChatListScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The body gets its new size from the layouts, which may not have run yet at this point.
    // Queuing the call lets placeFab() measure the body afterwards, and with this screen as
    // context a pending call is dropped if the screen is destroyed.
    QMetaObject::invokeMethod(
        this, [this] { placeFab(); }, Qt::QueuedConnection);
}

void ChatListScreen::keyPressEvent(QKeyEvent* event)
{
    // F5 is consumed here; other keys go to the base class, so that unhandled ones can still reach
    // the parent widget.
    if (event->key() == Qt::Key_F5) {
        detach(refresh());
        return;
    }
    QWidget::keyPressEvent(event);
}
