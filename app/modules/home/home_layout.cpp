// What the home screens show: the frame with its bars and drawers, the header, the title, the staff
// cards and the customer's pictures and ticket card, and where the bottom bar leads.
#include "modules/home/home_screen_base.h"

#include "core/route_names.h"
#include "core/route_registry.h"
#include "core/server_text.h"
#include "core/session.h"
#include "modules/home/home_values.h"
#include "modules/home/home_widgets.h"
#include "modules/login/cubit/RolesManager.h"
#include "modules/login/login_screen.h"
#include "modules/login/progress_indicator.h"
#include "modules/notification/notification_icon_with_count.h"
#include "modules/permissions/permissions.h"
#include "shared/assets/asset_names.h"
#include "shared/components/components.h"
#include "shared/components/constants.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/navigator.h"
#include "ui/screen_frame.h"
#include "ui/style_roles.h"
#include "ui/text.h"
#include "widgets/appBar/custom_app_bar.h"
#include "widgets/dashboard/dashboard_widget.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVariantAnimation>

namespace home {

namespace {

constexpr assets::Asset decoration3 = assets::icons::decorationsDecoration3;
constexpr assets::Asset decoration4 = assets::icons::decorationsDecoration4;
constexpr assets::Asset userIcon = assets::icons::duotoneGeneralUser;
constexpr assets::Asset homeIcon = assets::icons::duotoneHomeHome;
constexpr assets::Asset chatIcon = assets::icons::duotoneCommunicationChat1;
constexpr assets::Asset calendarIcon = assets::icons::materialCalendarMonth;
constexpr assets::Asset loginIcon = assets::icons::materialLogin;
constexpr assets::Asset stickyNoteIcon = assets::icons::materialStickyNote;
constexpr assets::Asset taskDoneIcon = assets::icons::materialTaskDone;
// Used by updateCustomerContent when the server sent no carousel pictures; the order here is the
// order of the pages.
const QStringList defaultPictures{assets::images::home1, assets::images::home2, assets::images::home3};

// From this width on the staff cards stand in a row; at 799 they are pages of a carousel.
constexpr int wideLayoutWidth = 800;

// A decorative drawing: tinted and turned by three quarters of a turn.
QLabel* decoration(const QString& asset, const QColor& tint, int height, QWidget* parent)
{
    // The quarter turns swap width and height, so the label's size is taken from the turned
    // drawing. It is measured in device-independent pixels, or the label would be too large on a
    // high-density display.
    QPixmap drawing = assetIcon(asset, tint, height);
    drawing = drawing.transformed(QTransform().rotate(270), Qt::SmoothTransformation);
    auto* label = ui::plainLabel({}, parent);
    label->setPixmap(drawing);
    label->setFixedSize(drawing.deviceIndependentSize().toSize());
    // Clicks pass through the drawing to whatever lies beneath it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QLabel* iconLabel(const QString& asset, const QColor& tint, int size, QWidget* parent = nullptr)
{
    auto* label = ui::plainLabel({}, parent);
    label->setPixmap(assetIcon(asset, tint, size));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// One page of the customer's pictures: a box that turns to the main colour with rounded corners on
// the current page, a white frame that fades in on it, and the picture, shown on the current page only.
class PicturePage : public QWidget {
public:
    PicturePage(QWidget* picture, QWidget* parent = nullptr)
        : QWidget(parent)
        , picture_(picture)
    {
        // The page takes over the picture, which is then deleted along with it.
        picture_->setParent(this);
        look_ = new QVariantAnimation(this);
        look_->setDuration(300);
        connect(look_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            lookValue_ = v.toReal();
            update();
        });
        fade_ = new QVariantAnimation(this);
        fade_->setDuration(500);
        connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            frameOpacity_ = v.toReal();
            update();
        });
        // Starts as a page that is not current, without animation. This comes last because
        // setCurrent uses both animations.
        setCurrent(false, false);
    }

    bool isCurrent() const { return current_; }
    QWidget* picture() const { return picture_; }

    // The picture appears or vanishes at once, while the box and the white frame move to 1 or 0
    // over 300 and 500 ms. With `animate` false both values are set directly, as for a page that
    // has just been made.
    void setCurrent(bool current, bool animate = true)
    {
        current_ = current;
        picture_->setVisible(current);
        const qreal target = current ? 1.0 : 0.0;
        for (auto [animation, value] : {std::pair{look_, &lookValue_}, std::pair{fade_, &frameOpacity_}}) {
            // A running animation is stopped first, or it would go on writing over the new value.
            animation->stop();
            if (animate) {
                // Starting from the present value avoids a jump when the page changes again in
                // mid-animation: a box at 0.4 goes back to 0 from 0.4, not from 1.
                animation->setStartValue(*value);
                animation->setEndValue(target);
                animation->start();
            } else {
                *value = target;
            }
        }
        update();
    }

protected:
    // The frame is centred, at most 280 wide, with at least 8 free on either side. A page of 264
    // by 250 gets a frame 248 wide and 226 high at (8, 12).
    QRectF frameRect() const
    {
        const qreal frameWidth = qMin<qreal>(280, width() - 16);
        return {(width() - frameWidth) / 2, 12, frameWidth, height() - 24.0};
    }

    void resizeEvent(QResizeEvent*) override
    {
        const QRectF frame = frameRect();
        // The picture is at most 150 high and keeps 8 free inside the frame. On a page 250 high
        // the frame is 226 high, so the picture is 150 high with its top at 50.
        const qreal pictureHeight = qMin<qreal>(150, frame.height() - 16);
        picture_->setGeometry(QRectF(frame.left() + 8, frame.center().y() - pictureHeight / 2, frame.width() - 16, pictureHeight).toRect());
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The box: the main colour with rounded corners when current, the faint second colour otherwise.
        const QColor from = ColorManager::secondColorWithOpacity;
        const QColor to = ColorManager::mainColor;
        // Blends each colour channel by the animation value: 0 gives the first colour, 1 the
        // second, and 0.5 the middle, where the corner radius below is 10.
        const auto mix = [&](float a, float b) { return a + (b - a) * float(lookValue_); };
        painter.setBrush(QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
                                          mix(from.alphaF(), to.alphaF())));
        const qreal radius = 20 * lookValue_;
        painter.drawRoundedRect(rect(), radius, radius);
        // The white frame.
        painter.setOpacity(frameOpacity_);
        // The opacity set just before applies to what is painted from there on. The box therefore
        // has to be painted first, or it would fade together with the frame.
        painter.setBrush(QColor(Qt::white));
        painter.drawRoundedRect(frameRect(), 12, 12);
    }

private:
    QWidget* picture_;
    bool current_ = false;
    qreal lookValue_ = 0;
    qreal frameOpacity_ = 0;
    QVariantAnimation* look_;
    QVariantAnimation* fade_;
};

// The user's picture in a circle, or the default drawing; a button while a token is stored.
class AvatarButton : public QAbstractButton {
public:
    explicit AvatarButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setFixedSize(70, 70);
        setAccessibleName(QStringLiteral("Profile"));
    }

protected:
    // Paints nothing but the ring for keyboard focus; the picture and the default drawing are
    // child widgets that buildBody lays over the button.
    void paintEvent(QPaintEvent*) override
    {
        if (hasFocus()) {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(ColorManager::mainColor, 2));
            painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
    }
};

// The drawing shown when there is no user picture or it fails to load, with a thin ring around it
// if asked for.
class DefaultAvatar : public QWidget {
public:
    DefaultAvatar(bool ring, QWidget* parent)
        : QWidget(parent)
        , ring_(ring)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (ring_) {
            painter.setPen(QPen(ColorManager::mainColorDark, 1.5));
            painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
        // The ring needs more room around the drawing: at a width of 70 the drawing is 42 wide
        // with a ring and 58 without.
        const int inset = ring_ ? 14 : 6;
        const QPixmap drawing = assetIcon(userIcon, ColorManager::mainColorDark, width() - 2 * inset);
        painter.drawPixmap(inset, inset, drawing);
    }

private:
    bool ring_;
};

} // namespace

// The widgets the update methods need again, and the keys of what they last showed. The pointers
// do not own anything, since the widgets belong to their Qt parents, so whoever deletes a widget
// must also clear its pointers here. An update compares its key with the stored one and leaves the
// widgets alone when they are equal.
struct HomeScreenBase::View {
    QStackedWidget* body = nullptr;
    QWidget* progress = nullptr;
    QScrollArea* scroll = nullptr;
    QVBoxLayout* content = nullptr;

    AvatarButton* avatar = nullptr;
    PictureBox* avatarPicture = nullptr;
    DefaultAvatar* defaultAvatar = nullptr;
    // The picture the header was last set to. It starts empty, like a user without a picture,
    // which matches the default avatar that is visible at first.
    std::optional<QString> shownImage;
    ElidedText* name = nullptr;

    QWidget* section = nullptr; // the cards and the customer content
    // The flags the section was built for; a difference rebuilds the whole section, not just its
    // data.
    QString sectionKey;
    QWidget* staffRow = nullptr;           // wide layout
    PageCarousel* staffCarousel = nullptr; // narrow layout
    DashboardWidget* ticketCard = nullptr;
    DashboardWidget* taskCard = nullptr;
    // The counts and bars last handed to the staff cards. It has to be cleared with the section,
    // or new cards would stay empty.
    QString cardsKey;
    QWidget* pictureBox = nullptr;
    PageCarousel* pictures = nullptr;
    // One entry per picture in shownPictures, in the same order.
    QList<PicturePage*> pages;
    QStringList shownPictures;
    CustomerDashboardWidget* customerCard = nullptr;
    QString customerKey;

    // The bars live in slots of their own, so that the frame keeps one top and one bottom part.
    QWidget* topSlot = nullptr;
    QWidget* topBar = nullptr;
    // Empty until the first update, and no built key is empty, so the first update always goes
    // through.
    QString topBarKey;
    QWidget* bottomSlot = nullptr;
    QWidget* bottomBar = nullptr;
    QString bottomBarKey;
    // The buttons present in the bar, left to right. An entry's place in this list is the position
    // that _onItemTapped receives.
    QList<NavBarItem*> navItems;
};

// Defined here, where View is a complete type. It frees the record alone; the widgets are deleted
// by their parents.
void HomeScreenBase::ViewDeleter::operator()(View* view) const
{
    delete view;
}

// ---- frame ------------------------------------------------------------------------------------

void HomeScreenBase::buildView()
{
    // The record must exist before the parts below are stored in it, and before rebuild, which
    // does nothing without it.
    view_.reset(new View);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    frame_ = new ui::ScreenFrame(this);
    frame_->setBackgroundColor(QColor(Qt::white));
    // The frame is given functions that make the drawers by route, so neither drawer is built
    // here.
    frame_->setStartDrawer([] { return routes::create(route::SideMenuDrawer); });
    frame_->setEndDrawer([] { return routes::create(route::NotificationDrawer); });
    layout->addWidget(frame_);
    // Both slots start hidden; updateTopBar and updateBottomBar show them once there is a bar
    // inside.
    for (QWidget** slot : {&view_->topSlot, &view_->bottomSlot}) {
        *slot = new QWidget;
        auto* slotLayout = new QVBoxLayout(*slot);
        slotLayout->setContentsMargins(0, 0, 0, 0);
        slotLayout->setSpacing(0);
        (*slot)->hide();
    }
    frame_->setTopBar(view_->topSlot);
    frame_->setBottomBar(view_->bottomSlot);

    // Each part is put in its place before it is filled, down to the cards: a widget is styled when it
    // is first shown, in the place it keeps, and not again by a move to another parent.
    auto* body = new QStackedWidget;
    view_->body = body;
    frame_->setBody(body);
    auto* progressPage = new QWidget(body);
    auto* progressLayout = new QVBoxLayout(progressPage);
    progressLayout->addWidget(new ProgressIndicator(progressPage), 0, Qt::AlignCenter);
    view_->progress = progressPage;
    body->addWidget(progressPage);
    body->addWidget(buildBody(body));
    // Comes last, when both pages of the body and both slots are in place, because it fills them
    // from the present state.
    rebuild();
}

QWidget* HomeScreenBase::buildBody(QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("homeContent"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    scroll->setWidget(content);
    auto* column = ui::layOut<QVBoxLayout>(content, QStringLiteral("homeColumn"), "home-column", {0, 0, 0, 24}, 16);

    // The header: the decorative drawing behind a centred row of the avatar and the name.
    auto* header = new StackBox(content);
    // Added before the row so that it lies behind the avatar and the name.
    header->addLayer(decoration(decoration3, ColorManager::primaryBTNColorYellow, 150, header), StackBox::Placement::TopRight);
    auto* front = new QWidget(header);
    auto* row = new QHBoxLayout(front);
    row->setContentsMargins(16, 40, 16, 16);
    row->setSpacing(16);
    // Together with the stretch after the name, this keeps the avatar and the name centred.
    row->addStretch();
    auto* avatar = new AvatarButton(front);
    // The start variant's avatar has the ring, the other variant's does not.
    view_->defaultAvatar = new DefaultAvatar(variant_ == Variant::Start, avatar);
    view_->defaultAvatar->setGeometry(0, 0, 70, 70);
    // The two avatar children cover the whole button, so both must let mouse events through or it
    // could not be clicked.
    view_->defaultAvatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    view_->avatarPicture = new PictureBox(avatar);
    view_->avatarPicture->setCircle(true);
    view_->avatarPicture->setGeometry(0, 0, 70, 70);
    view_->avatarPicture->setAttribute(Qt::WA_TransparentForMouseEvents);
    view_->avatarPicture->hide();
    // The session is asked again at the click, because the button's enabled state dates from the
    // last updateHeader.
    connect(avatar, &QAbstractButton::clicked, this, [this] {
        if (Session::instance().signedIn())
            components::navigateTo(this, routes::create(route::ProfileScreen));
    });
    view_->avatar = avatar;
    row->addWidget(avatar);
    view_->name = new ElidedText(QString(), 2, front);
    view_->name->setFont(styles::dmSerifFont(24));
    view_->name->setColor(ColorManager::mainColorDark);
    row->addWidget(view_->name, 0, Qt::AlignVCenter);
    row->addStretch();
    header->addLayer(front, StackBox::Placement::FillWidth);
    column->addWidget(header);

    // The title.
    auto* title = ui::plainLabel(QStringLiteral("Dashboard"), content);
    title->setObjectName(QStringLiteral("dashboardTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setMaximumWidth(300);
    title->setFont(styles::dmSerifFont(34, 900));
    ui::setRole(title, "home-title");
    column->addWidget(title, 0, Qt::AlignHCenter);

    view_->content = column;
    // This stretch must stay the last item of the column: updateDashboard inserts the section at
    // count() - 1, just above it.
    column->addStretch();
    view_->scroll = scroll;
    return scroll;
}

void HomeScreenBase::rebuild()
{
    // State may change before buildView has run; there is nothing to update then.
    if (!view_)
        return;
    constants::setCurrentScreen(QStringLiteral("home"));
    // The bars are brought up to date even while the progress page shows. The header and the
    // dashboard wait, and their keys make the next rebuild catch up with whatever changed in
    // between.
    updateTopBar();
    updateBottomBar();
    if (showsProgress()) {
        view_->body->setCurrentWidget(view_->progress);
    } else {
        view_->body->setCurrentWidget(view_->scroll);
        updateHeader();
        updateDashboard();
    }
}

void HomeScreenBase::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The name's greatest width and the choice between row and carousel depend on the screen's
    // width. The bars do not, so they are left alone.
    if (view_ && !showsProgress()) {
        updateHeader();
        updateDashboard();
    }
}

// ---- bars -------------------------------------------------------------------------------------

void HomeScreenBase::updateTopBar()
{
    const bool signedIn = Session::instance().signedIn();
    // An open chat comes before the login bar, and the login bar before the normal one. A logo
    // "a.png" with 3 notifications for a customer gives "bar|1a.png|3|1|0"; the leading 1 or 0
    // keeps an empty logo text apart from no logo. All four values are put in by one arg call, so
    // a percent sign in the logo is not taken for a placeholder.
    const QString key = chatOpenFlag.get() ? QStringLiteral("none")
        : !signedIn
        ? QStringLiteral("login")
        : QStringLiteral("bar|%1|%2|%3|%4")
              .arg(orgLogo ? QStringLiteral("1") + *orgLogo : QStringLiteral("0"), QString::number(notificationCount.value_or(0)),
                   QString::number(RoleManager::hasRole(QStringLiteral("Customer"))),
                   QString::number(RoleManager::hasRole(QStringLiteral("Administrator"))));
    if (key == view_->topBarKey)
        return;
    view_->topBarKey = key;
    // Deleting the bar also takes it out of the slot's layout. The pointer is cleared before the
    // early return below, so topBar() cannot hand out a deleted widget.
    delete view_->topBar;
    view_->topBar = nullptr;
    if (chatOpenFlag.get()) {
        // The empty slot is hidden as well.
        view_->topSlot->hide();
        return;
    }
    if (!signedIn) {
        auto* bar = new QWidget(view_->topSlot);
        bar->setObjectName(QStringLiteral("loginBar"));
        bar->setAttribute(Qt::WA_StyledBackground);
        ui::setRole(bar, "home-login-bar");
        bar->setFixedHeight(100);
        auto* row = new QHBoxLayout(bar);
        auto* login = new QToolButton(bar);
        login->setObjectName(QStringLiteral("loginButton"));
        login->setIcon(QIcon(assetIcon(loginIcon, QColor(Qt::white), 30)));
        login->setIconSize(QSize(30, 30));
        login->setAutoRaise(true);
        login->setToolTip(QStringLiteral("Login"));
        login->setAccessibleName(QStringLiteral("Login"));
        login->setCursor(Qt::PointingHandCursor);
        connect(login, &QToolButton::clicked, this, [this] { components::navigateTo(this, new LoginScreen); });
        row->addWidget(login);
        row->addStretch();
        view_->topBar = bar;
    } else {
        view_->topBar = new CustomAppBar(orgLogo, int(notificationCount.value_or(0)), view_->topSlot);
    }
    view_->topSlot->layout()->addWidget(view_->topBar);
    view_->topSlot->show();
}

QWidget* HomeScreenBase::topBar() const
{
    // Null before buildView, and also while an open chat hides the bar.
    return view_ ? view_->topBar : nullptr;
}

QWidget* HomeScreenBase::bottomBar() const
{
    return view_ ? view_->bottomBar : nullptr;
}

void HomeScreenBase::updateBottomBar()
{
    const bool customer = customerView();
    // Customers have no bottom bar. For others the key holds what the bar shows, with "-" for an
    // unknown unread count, so that it differs from a count of 0.
    const QString key = customer ? QStringLiteral("none")
                                 : QStringLiteral("%1|%2|%3|%4|%5")
                                       .arg(chatActive)
                                       .arg(notificationsActive)
                                       .arg(unreadChatCount ? QString::number(*unreadChatCount) : QStringLiteral("-"))
                                       .arg(notificationCount.value_or(0))
                                       .arg(selectedNavIndex.get());
    if (key == view_->bottomBarKey)
        return;
    view_->bottomBarKey = key;
    // The list points to children of the bar, so it is emptied before the bar is deleted.
    view_->navItems.clear();
    delete view_->bottomBar;
    view_->bottomBar = nullptr;
    if (customer) {
        view_->bottomSlot->hide();
        return;
    }
    auto* bar = new QWidget(view_->bottomSlot);
    bar->setObjectName(QStringLiteral("homeBottomBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    ui::setRole(bar, "home-bottom-bar");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(0);
    // Each button has two numbers: `index` is compared with selectedNavIndex for the highlight,
    // while the position is its place among the buttons present and decides what a tap does. With
    // chat off in the variant other than Start, the notification button has index 3 but position
    // 2.
    auto _buildNavBarItem = [&](QWidget* icon, int index, const QString& tooltip) {
        auto* item = new NavBarItem(icon, tooltip, index, bar);
        item->setSelected(index == selectedNavIndex.get());
        // Read before the append, so the first button gets 0, and captured by value so that it
        // stays fixed for this button.
        const int position = int(view_->navItems.size());
        connect(item, &QAbstractButton::clicked, this, [this, position] { _onItemTapped(position); });
        view_->navItems.append(item);
        row->addWidget(item);
        return item;
    };
    _buildNavBarItem(iconLabel(homeIcon, QColor(Qt::white), 26), 0, QStringLiteral("Home"));
    _buildNavBarItem(iconLabel(calendarIcon, QColor(Qt::white), 26), 1, QStringLiteral("My Schedule"));
    if (chatActive) {
        NavBarItem* chat = _buildNavBarItem(iconLabel(chatIcon, QColor(Qt::white), 26), 2, QStringLiteral("Chat"));
        chat->setBadge(unreadChatCount);
        // The badge follows the session directly, without a rebuild of the bar. The connection
        // ends by itself when the button is deleted.
        connect(&Session::instance(), &Session::unreadMessagesChanged, chat, &NavBarItem::setBadge);
    }
    if (notificationsActive) {
        // In the start variant the notification button moves up to index 2 when there is no chat
        // button; otherwise it keeps 3.
        const int index = variant_ == Variant::Start && !chatActive ? 2 : 3;
        _buildNavBarItem(new NotificationIconWithCount(int(notificationCount.value_or(0))), index, QStringLiteral("Notification"));
    }
    view_->bottomBar = bar;
    view_->bottomSlot->layout()->addWidget(bar);
    view_->bottomSlot->show();
}

void HomeScreenBase::_onItemTapped(int position)
{
    // Position 2 is the chat when chat is active and the notifications when it is not, so the
    // order of the branches matters: the chat branch must be tested before the one that takes 2
    // and 3. Positions 0 and 1 are the same in every bar.
    setState([&] {
        // The highlight goes back to Home whichever button was tapped, since the other buttons
        // lead to another screen or a drawer.
        selectedNavIndex = 0;
        if (position == 0) {
            chatOpenFlag = false;
            // The new home screen takes over the timers and this screen leaves the stack.
            components::navigateTo(this, createSibling());
        } else if (position == 1) {
            chatOpenFlag = false;
            components::navigateTo(this, routes::create(route::ScheduleViewScreen));
        } else if (position == 2 && chatActive) {
            // The flag is raised before the chat list is created and lowered when navigateTo
            // returns, so the list is made and opened with the flag set.
            chatOpenFlag = true;
            components::navigateTo(this, routes::create(route::ChatListScreen));
            chatOpenFlag = false;
        } else if (position == 3 || position == 2) {
            // Reached with 2 just when chat is off, because the branch above has already taken 2
            // otherwise.
            chatOpenFlag = false;
            if (frame_)
                frame_->openEndDrawer();
        } else {
            chatOpenFlag = false;
        }
    });
}

// ---- header -----------------------------------------------------------------------------------

void HomeScreenBase::updateHeader()
{
    // The picture, or the default avatar when there is none or it cannot be loaded.
    if (view_->shownImage != userImage) {
        // Remembered before loading starts, so later rebuilds and resizes do not request the same
        // picture again.
        view_->shownImage = userImage;
        view_->avatarPicture->hide();
        view_->defaultAvatar->show();
        if (userImage) {
            // A picture can fail after the screen is gone, so the handler holds a guarded pointer
            // and checks the view too before it goes back to the default avatar.
            QPointer<HomeScreenBase> self(this);
            view_->avatarPicture->setUrl(QUrl(storageUrl + *userImage), [self] {
                if (self && self->view_) {
                    self->view_->avatarPicture->hide();
                    self->view_->defaultAvatar->show();
                }
            });
            view_->avatarPicture->show();
            view_->defaultAvatar->hide();
        }
    }
    const bool signedIn = Session::instance().signedIn();
    // Without a signed-in user there is no profile to open, so the avatar becomes a plain picture
    // with the normal cursor.
    view_->avatar->setEnabled(signedIn);
    view_->avatar->setCursor(signedIn ? Qt::PointingHandCursor : Qt::ArrowCursor);

    // The name comes from the local cache; without one the label is empty.
    const auto name = CacheHelper::getData(QStringLiteral("name"));
    // The name as words (never markup or a structure), a few lines' worth at most.
    view_->name->setText(name ? servertext::words(CacheHelper::textOf(*name)).toUpper() : QString());
    // At most 40 % of the screen: 400 at a width of 1000. The lower bound of 1 keeps the limit
    // above zero while the screen has no width yet.
    view_->name->setMaximumWidth(qMax(1, int(width() * 0.4)));
}

// ---- cards and customer content ---------------------------------------------------------------

void HomeScreenBase::updateDashboard()
{
    const bool customer = customerView();
    const bool tickets = PermissionTicket::hasTicketViewAnyPermission();
    const bool tasks = PermissionTask::hasTaskViewAnyPermission();
    const bool wide = width() >= wideLayoutWidth;
    const bool start = variant_ == Variant::Start;
    // The staff cards show in the start variant only for staff; in the other, by permission alone.
    const bool staff = !start || !customer;
    // One digit per flag: a staff user who may see tickets and tasks on a narrow screen gives
    // "01101". Widening the window past the limit changes the fourth digit and so rebuilds the
    // section.
    const QString sectionKey = QStringLiteral("%1%2%3%4%5").arg(customer).arg(tickets).arg(tasks).arg(wide).arg(staff);

    if (sectionKey != view_->sectionKey) {
        view_->sectionKey = sectionKey;
        // Deletes every card, carousel and picture in the section with it, and does nothing the
        // first time. The pointers below must therefore be reset at once.
        delete view_->section;
        view_->staffRow = nullptr;
        view_->staffCarousel = nullptr;
        view_->ticketCard = view_->taskCard = nullptr;
        view_->pictureBox = nullptr;
        view_->pictures = nullptr;
        view_->pages.clear();
        view_->shownPictures.clear();
        view_->customerCard = nullptr;
        // With the keys and the picture list emptied, the code further down sees a difference and
        // fills the new widgets even when the data is unchanged.
        view_->cardsKey.clear();
        view_->customerKey.clear();

        auto* stack = new StackBox(view_->content->parentWidget());
        stack->setObjectName(QStringLiteral("dashboardSection"));
        view_->section = stack;
        // Places the section between the title and the closing stretch. With header, title and
        // stretch in the column, count() is 3 and the section goes in at 2.
        view_->content->insertWidget(view_->content->count() - 1, stack);
        if (staff) {
            // The first layer, so the cards are drawn over it.
            stack->addLayer(decoration(decoration4, ColorManager::mainColor, 100, stack), StackBox::Placement::TopRight, QPoint(0, 40));
            // Makes an empty card and records it in the matching pointer; its content follows once
            // the section stands. A card the user may not see is not made, and its pointer stays
            // null.
            const auto newCard = [&](bool ticketCard, QWidget* parent) {
                auto* card = new DashboardWidget({}, parent);
                (ticketCard ? view_->ticketCard : view_->taskCard) = card;
                return card;
            };
            if (wide) {
                // A box 500 high as wide as the space, with a row of cards that scrolls sideways.
                auto* box = new QScrollArea(stack);
                box->setObjectName(QStringLiteral("staffCards"));
                box->setFixedHeight(500);
                box->setFrameShape(QFrame::NoFrame);
                box->setWidgetResizable(true);
                box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                ui::setRole(box, "home-staff-cards");
                stack->addLayer(box, StackBox::Placement::FillWidth);
                auto* row = new QWidget;
                box->setWidget(row);
                auto* rowLayout = new QHBoxLayout(row);
                rowLayout->setSpacing(24);
                // The stretches on both sides centre the cards while the row has room to spare.
                rowLayout->addStretch();
                if (tickets)
                    rowLayout->addWidget(newCard(true, row), 0, start ? Qt::AlignVCenter : Qt::AlignTop);
                if (tasks)
                    rowLayout->addWidget(newCard(false, row), 0, start ? Qt::AlignVCenter : Qt::AlignTop);
                rowLayout->addStretch();
                view_->staffRow = box;
            } else if (tickets || tasks) {
                // A carousel of the cards, each page 80 % of the width, the centre one enlarged.
                PageCarousel::Options options;
                options.height = 600;
                options.viewportFraction = 0.8;
                options.enlargeCenterPage = true;
                options.autoPlay = false;
                auto* carousel = new PageCarousel(options, stack);
                carousel->setObjectName(QStringLiteral("staffCarousel"));
                stack->addLayer(carousel, StackBox::Placement::FillWidth);
                QList<QWidget*> pages;
                // Tickets come before tasks, as in the wide row. A missing permission leaves out
                // the page, so the carousel has one or two pages.
                for (bool ticketCard : {true, false}) {
                    if (!(ticketCard ? tickets : tasks))
                        continue;
                    auto* page = new QWidget(carousel);
                    auto* pageLayout = new QVBoxLayout(page);
                    pageLayout->setContentsMargins(0, 0, 0, 0);
                    // Keeps the card at its own size at the top of the page, not stretched over
                    // the carousel's height.
                    pageLayout->addWidget(newCard(ticketCard, page), 0, Qt::AlignHCenter | Qt::AlignTop);
                    pages.append(page);
                }
                carousel->setPages(pages);
                view_->staffCarousel = carousel;
            }
        }
        // Not an alternative to the staff part: outside the start variant a customer gets both, as
        // layers of the same stack.
        if (customer) {
            // The picture box and the customer's ticket card, centred in a column.
            auto* column = new QWidget(stack);
            column->setObjectName(QStringLiteral("customerContent"));
            auto* columnLayout = new QVBoxLayout(column);
            columnLayout->setContentsMargins(0, 0, 0, 0);
            columnLayout->setSpacing(16);
            stack->addLayer(column, StackBox::Placement::FillWidth);
            auto* pictureBox = new QWidget(column);
            pictureBox->setObjectName(QStringLiteral("pictureBox"));
            // The fixed size matters further on: the mask that rounds the corners is cut for
            // exactly 300 by 250.
            pictureBox->setFixedSize(300, 250);
            auto* pictureLayout = new QVBoxLayout(pictureBox);
            pictureLayout->setContentsMargins(0, 0, 0, 0);
            view_->pictureBox = pictureBox;
            columnLayout->addWidget(pictureBox, 0, Qt::AlignHCenter);
            auto* cardBox = new QWidget(column);
            cardBox->setMinimumSize(300, 250);
            auto* cardLayout = new QVBoxLayout(cardBox);
            cardLayout->setContentsMargins(0, 0, 0, 0);
            view_->customerCard = new CustomerDashboardWidget({}, cardBox);
            cardLayout->addWidget(view_->customerCard);
            columnLayout->addWidget(cardBox, 0, Qt::AlignHCenter);
        }
    }

    // The cards' data.
    const auto seriesKey = [](const QList<BarSeries>& list) {
        // Joins the bars into text such as "2023=4;2024=7;", so that a changed, added or moved bar
        // changes the key.
        QString key;
        for (const BarSeries& series : list)
            for (const auto& bar : series.bars)
                key += bar.domain + QLatin1Char('=') + QString::number(bar.measure) + QLatin1Char(';');
        return key;
    };
    // The two bar texts go in last and in a single call, so a percent sign in a year is not
    // mistaken for a placeholder.
    const QString cardsKey = QStringLiteral("%1|%2|%3|%4|%5|%6")
                                 .arg(countOf(ticketCounts, "new"))
                                 .arg(countOf(ticketCounts, "overDue"))
                                 .arg(countOf(taskCounts, "new"))
                                 .arg(countOf(taskCounts, "overDue"))
                                 .arg(seriesKey(_seriesTicketList), seriesKey(_seriesTasksList));
    // Without this test every step of a window resize would set the cards' options anew.
    if (cardsKey != view_->cardsKey) {
        view_->cardsKey = cardsKey;
        // The route is captured by reference and used when the list is opened, long after this
        // call. Pass just route constants that live as long as the program, as the two calls below
        // do.
        const auto show = [](DashboardWidget* card, const boost::json::object& counts, const QString& icon, const QList<BarSeries>& series,
                             const QString& title, const route::Route& listRoute) {
            // The card is missing when the user lacks the permission.
            if (!card)
                return;
            card->setOptions({.newCount = int(countOf(counts, "new")),
                              .icon = assetIcon(icon, ColorManager::mainColorDark, 52),
                              .overdueCount = int(countOf(counts, "overDue")),
                              .barSeries = series,
                              .title = title,
                              .listScreenBuilder = [&listRoute] { return routes::create(listRoute); }});
        };
        show(view_->ticketCard, ticketCounts, stickyNoteIcon, _seriesTicketList, QStringLiteral("Tickets"), route::TicketViewScreen);
        show(view_->taskCard, taskCounts, taskDoneIcon, _seriesTasksList, QStringLiteral("Tasks"), route::TaskViewScreen);
    }
    // Runs on every pass, after the section is in place, and makes its own comparisons for the
    // customer's part.
    updateCustomerContent();
}

void HomeScreenBase::updateCustomerContent()
{
    // The picture box and the customer's card are made together, so this one test covers both.
    if (!view_->pictureBox)
        return;
    const QString customerKey =
        QStringLiteral("%1|%2").arg(countOf(customerTicketCounts, "new")).arg(countOf(customerTicketCounts, "overDue"));
    if (customerKey != view_->customerKey) {
        view_->customerKey = customerKey;
        view_->customerCard->setOptions({.newCount = int(countOf(customerTicketCounts, "new")),
                                         .icon = assetIcon(stickyNoteIcon, ColorManager::mainColor, 52),
                                         .overdueCount = int(countOf(customerTicketCounts, "overDue")),
                                         .listScreenBuilder = [] { return routes::create(route::CustomerTicketViewScreen); }});
    }

    // The pictures: the server's, or the three default ones.
    const bool fromServer = !carouselImages.isEmpty();
    const QStringList pictures = fromServer ? carouselImages : defaultPictures;
    // The counts and the pictures are compared separately, so a new ticket count does not restart
    // the carousel.
    if (pictures != view_->shownPictures) {
        view_->shownPictures = pictures;
        auto* layout = static_cast<QVBoxLayout*>(view_->pictureBox->layout());
        // A layout does not own its widgets, so both the widget and its layout item are deleted.
        // Deleting a carousel or a page takes the pictures inside with it.
        while (QLayoutItem* item = layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        // What these pointed to has just been deleted. `pictures` stays null if a single page
        // follows.
        view_->pictures = nullptr;
        view_->pages.clear();
        // The picture is made without a parent; the PicturePage it is handed to adopts it.
        const auto makePicture = [&](const QString& path) -> QWidget* {
            auto* picture = new PictureBox;
            picture->setObjectName(QStringLiteral("picture"));
            picture->setRadius(8);
            picture->setAccessibleName(QStringLiteral("Picture"));
            if (fromServer)
                picture->setUrl(QUrl(storageUrl + path)); // an empty box when it cannot be loaded
            else
                picture->setImage(assetPicture(path));
            return picture;
        };
        // A single picture needs no carousel. Its page is made current here for good, as the loop
        // at the end runs just for a carousel.
        if (pictures.size() == 1) {
            auto* page = new PicturePage(makePicture(pictures.first()), view_->pictureBox);
            page->setObjectName(QStringLiteral("picturePage"));
            page->setCurrent(true, false);
            // As high as the picture box, like the carousel below.
            page->setFixedHeight(250);
            view_->pages.append(page);
            layout->addWidget(page);
        } else {
            PageCarousel::Options options;
            options.height = 250;
            options.viewportFraction = 0.88;
            options.enlargeCenterPage = true;
            options.enlargeFactor = 0.3;
            options.autoPlay = true;
            // Moves on every four seconds, with 0.8 seconds for the change itself.
            options.autoPlayInterval = std::chrono::seconds(4);
            options.animationDuration = std::chrono::milliseconds(800);
            options.curve = QEasingCurve::InCirc;
            auto* carousel = new PageCarousel(options, view_->pictureBox);
            carousel->setObjectName(QStringLiteral("pictureCarousel"));
            layout->addWidget(carousel);
            QList<QWidget*> pages;
            for (const QString& path : pictures) {
                auto* page = new PicturePage(makePicture(path), carousel);
                page->setObjectName(QStringLiteral("picturePage"));
                view_->pages.append(page);
                pages.append(page);
            }
            carousel->setPages(pages);
            // The old index may lie beyond the end of a shorter list, so counting starts again at
            // the first picture. This also comes before the connection, so a page change reported
            // during setPages does not reach the handler.
            currentCarouselIndex = 0;
            // Stores the page in the middle, which the loop below compares with each page to
            // choose the highlighted one.
            connect(carousel, &PageCarousel::pageChanged, this, [this](int index) { setState([&] { currentCarouselIndex = index; }); });
            view_->pictures = carousel;
        }
        // Clip the pictures to rounded corners.
        QPainterPath clip;
        // The mask cuts off everything outside the rounded shape, child widgets included, which a
        // painted background could not do. It is made anew with the pictures, though its shape
        // stays the same.
        clip.addRoundedRect(QRectF(0, 0, 300, 250), 16, 16);
        view_->pictureBox->setMask(QRegion(clip.toFillPolygon().toPolygon()));
    }
    // A page is current when the first occurrence of its picture is the current index.
    if (view_->pictures) {
        // Runs on every pass, also with unchanged pictures, since the carousel may have moved on.
        // The pages and shownPictures have the same length, so one index serves both.
        for (int i = 0; i < view_->pages.size(); ++i) {
            // With pictures a, b, a and index 0, pages 0 and 2 are both current, because the first
            // "a" stands at 0. With pictures that all differ, it is the page at the index alone.
            const bool current = view_->shownPictures.indexOf(view_->shownPictures[i]) == currentCarouselIndex;
            // Pages whose state stays the same are skipped, or each pass would restart their
            // animations.
            if (view_->pages[i]->isCurrent() != current)
                view_->pages[i]->setCurrent(current);
        }
    }
}

} // namespace home
