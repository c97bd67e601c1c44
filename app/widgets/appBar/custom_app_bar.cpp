/*
 * Builds the top bar and, for users who are neither administrators nor customers, the sheet behind
 * its shift button. The roles are read once, while the bar is built, and decide which controls
 * exist. A tap on the shift button goes through showShiftActionsModal, which creates a
 * ShiftActionsSheet; its constructor puts up a spinner and starts loadStatus. That coroutine
 * replaces the spinner with either a message or four action rows, and a tapped row runs
 * performAction, which closes the sheet and reports the outcome in a snack-bar. Both coroutines
 * can outlive the sheet, so they check a QPointer before touching it again.
 */
#include "widgets/appBar/custom_app_bar.h"

#include "core/http.h"
#include "core/server_text.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "Api/api_request.h"
#include "Api/write_outcome.h"
#include "modules/home/home_widgets.h"
#include "modules/login/cubit/RolesManager.h"
#include "modules/login/progress_indicator.h"
#include "modules/notification/notification_icon_with_count.h"
#include "shared/assets/asset_names.h"
#include "shared/components/components.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/dialogs.h"
#include "ui/message_bar.h"
#include "ui/screen_frame.h"
#include "ui/style_roles.h"
#include "ui/text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Used for the fixed height and for sizeHint, so layouts and the bar itself agree on one value.
constexpr int barHeight = 120;

constexpr assets::Asset menuIcon = assets::icons::duotoneTextMenu;
constexpr assets::Asset groupIcon = assets::icons::duotoneCommunicationGroup;
constexpr assets::Asset clickIcon = assets::icons::materialTouchApp;
constexpr assets::Asset errorIcon = assets::icons::materialError;
constexpr assets::Asset playIcon = assets::icons::materialPlay;
constexpr assets::Asset pauseIcon = assets::icons::materialPause;
constexpr assets::Asset pauseCircleIcon = assets::icons::materialPauseCircle;
constexpr assets::Asset stopCircleIcon = assets::icons::materialStopCircle;

// The button shows only a picture, so the name has to reach the user through the tooltip and a
// screen reader through the accessible name.
QToolButton* iconButton(const QString& asset, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(QIcon(home::assetIcon(asset, QColor(Qt::white), 30)));
    button->setIconSize(QSize(30, 30));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(name);
    button->setAccessibleName(name);
    ui::setRole(button, "app-bar-icon");
    return button;
}

// Whether a flag of the shift state forbids its action: absent, null or not a boolean does.
bool isDisabled(const boost::json::object& status, std::string_view key)
{
    // The order of the tests matters: get_bool may only be called on a value already known to be a
    // boolean. With {"start_shift_disabled": false} the result is false and the action is allowed;
    // with {} or with the number 0 it is true and the action stays blocked.
    const auto* flag = status.if_contains(key);
    return !flag || !flag->is_bool() || flag->get_bool();
}

} // namespace

// ---- the bar ----------------------------------------------------------------------------------

CustomAppBar::CustomAppBar(std::optional<QString> orgLogo, int notificationCount, QWidget* parent)
    : QWidget(parent)
    , storageUrl_(CacheHelper::getString(QStringLiteral("link")).value_or(QString()) + QStringLiteral("storage/"))
{
    setObjectName(QStringLiteral("CustomAppBar"));
    // A QWidget subclass paints no style-sheet background of its own accord; this attribute makes
    // Qt draw it.
    setAttribute(Qt::WA_StyledBackground);
    ui::setRole(this, "app-bar");
    setFixedHeight(barHeight);

    // The two roles are tested separately: a user who holds both gets the bell and the teams
    // button, and no shift button.
    const bool administrator = RoleManager::hasRole(QStringLiteral("Administrator"));
    const bool customer = RoleManager::hasRole(QStringLiteral("Customer"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 16, 0);
    row->setSpacing(8);

    // The start area: the menu button and, for a customer, the bell.
    auto* leading = new QWidget(this);
    // The width is fixed, so the stretch added at the end of this area takes up what the buttons
    // leave and keeps them at the start edge.
    leading->setFixedWidth(customer ? 200 : 60);
    auto* leadingRow = new QHBoxLayout(leading);
    leadingRow->setContentsMargins(0, 0, 0, 0);
    leadingRow->setSpacing(4);
    menu_ = iconButton(menuIcon, QStringLiteral("Menu"), leading);
    // The frame is looked up at the tap, because the bar can be built before it is placed in one.
    // Without a frame above the bar the tap does nothing.
    connect(menu_, &QAbstractButton::clicked, this, [this] {
        if (auto* frame = ui::ScreenFrame::of(this))
            frame->openStartDrawer();
    });
    leadingRow->addWidget(menu_);
    if (customer) {
        auto* bell = new QToolButton(leading);
        bell->setAutoRaise(true);
        bell->setCursor(Qt::PointingHandCursor);
        bell->setAccessibleName(QStringLiteral("Notifications"));
        bell->setToolTip(QStringLiteral("Notifications"));
        ui::setRole(bell, "app-bar-bell");
        auto* icon = new NotificationIconWithCount(notificationCount, bell);
        // The icon lies on top of the button; letting mouse events pass through it is what makes
        // the button receive the click.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* bellLayout = new QHBoxLayout(bell);
        bellLayout->setContentsMargins(6, 6, 6, 6);
        bellLayout->addWidget(icon);
        // A tool button sizes itself by its own icon and text, not by a layout put inside it, so
        // the room is set by hand: the icon's hint plus the margins of 6 on both sides. An icon of
        // 30 by 30 needs 42 by 42.
        bell->setMinimumSize(icon->sizeHint() + QSize(12, 12));
        connect(bell, &QAbstractButton::clicked, this, [this] {
            if (auto* frame = ui::ScreenFrame::of(this))
                frame->openEndDrawer();
        });
        bell_ = bell;
        leadingRow->addWidget(bell);
    }
    leadingRow->addStretch();
    row->addWidget(leading);

    // The role's control.
    if (administrator) {
        teams_ = iconButton(groupIcon, QStringLiteral("My teams"), this);
        connect(teams_, &QAbstractButton::clicked, this,
                [this] { components::navigateTo(this, routes::create(route::TeamsInformationScreen)); });
        row->addWidget(teams_);
    } else if (!customer) {
        auto* shift = new QPushButton(QStringLiteral("Manage my shift"), this);
        shift->setObjectName(QStringLiteral("manageShift"));
        shift->setIcon(QIcon(home::assetIcon(clickIcon, QColor(Qt::white), 18)));
        shift->setIconSize(QSize(18, 18));
        shift->setCursor(Qt::PointingHandCursor);
        shift->setFont(styles::dmSansFont(14, 600));
        // A push button paints its icon at the leading edge. Giving it the direction opposite to
        // the bar's moves the icon behind the label: a left-to-right bar gets a right-to-left
        // button.
        shift->setLayoutDirection(layoutDirection() == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft); // text, then icon
        ui::setRole(shift, "app-bar-shift");
        connect(shift, &QPushButton::clicked, this, [this] { showShiftActionsModal(this); });
        shift_ = shift;
        row->addWidget(shift);
    }
    // Takes the free space in the middle, which pushes the logo or the name to the end edge.
    row->addStretch();

    // The end side: the logo, or the organisation's name.
    if (orgLogo) {
        // This box has no layout: the picture and the error mark are both placed by geometry on
        // the same 40 by 40 area, so one can take the other's place without moving the row.
        auto* frame = new QWidget(this);
        frame->setFixedSize(40, 40);
        auto* picture = new home::PictureBox(frame);
        picture->setRadius(8);
        picture->setGeometry(0, 0, 40, 40);
        picture->setAccessibleName(QStringLiteral("Organisation logo"));
        // The callback can run after the bar has gone. The picture is a child of this box, so one
        // check on the box covers both.
        QPointer<QWidget> holder(frame);
        // The parts are joined as they stand, with no slash added: a preference of "host/" and a
        // logo path of "a.png" give "host/storage/a.png".
        picture->setUrl(QUrl(storageUrl_ + *orgLogo), [holder, picture] {
            if (!holder)
                return;
            auto* error = ui::plainLabel({}, holder);
            error->setPixmap(home::assetIcon(errorIcon, QColor(Qt::white), 28));
            error->setAlignment(Qt::AlignCenter);
            error->setGeometry(0, 0, 40, 40);
            error->setAccessibleName(QStringLiteral("Logo not available"));
            // A child added to a parent that is already visible stays hidden until it is shown
            // explicitly.
            error->show();
            picture->hide();
        });
        logo_ = frame;
        row->addWidget(frame);
    } else {
        name_ = ui::plainLabel({}, this);
        name_->setTextFormat(Qt::PlainText);
        // Without a stored name the label stays in the row with no text, so organizationName()
        // still returns a widget.
        if (const auto stored = CacheHelper::getData(QStringLiteral("organizationName")))
            ui::setServerText(name_, servertext::words(CacheHelper::textOf(*stored)).toUpper(), 1);
        name_->setAlignment(Qt::AlignCenter);
        name_->setFont(styles::dmSansFont(12, 500));
        ui::setRole(name_, "app-bar-name");
        row->addWidget(name_);
    }
}

QSize CustomAppBar::sizeHint() const
{
    return {QWidget::sizeHint().width(), barHeight};
}

// Reads the link and the token at each tap, so a sheet works with the values stored at that
// moment. The context is handed over as the place for later snack-bars, not as the sheet's parent.
void CustomAppBar::showShiftActionsModal(QWidget* context)
{
    const QString baseUrl = CacheHelper::getString(QStringLiteral("link")).value_or(QString()) + QStringLiteral("api/");
    const QString token = api::storedToken();
    auto* sheet = new ShiftActionsSheet(baseUrl, token, context);
    ui::BottomSheetOptions options;
    options.background = ColorManager::mainColorDark;
    options.roundedTop = true;
    ui::showBottomSheet(context, sheet, options);
}

// ---- the shift sheet --------------------------------------------------------------------------

ShiftActionsSheet::ShiftActionsSheet(QString baseUrl, QString token, QWidget* context, QWidget* parent)
    : QWidget(parent)
    , startShiftUrl_(baseUrl + QStringLiteral("start-shift"))
    , startBreakUrl_(baseUrl + QStringLiteral("start-break"))
    , endBreakUrl_(baseUrl + QStringLiteral("end-break"))
    , endShiftUrl_(baseUrl + QStringLiteral("end-shift"))
    , statusUrl_(baseUrl + QStringLiteral("shift-status"))
    , token_(std::move(token))
    , context_(context)
{
    setObjectName(QStringLiteral("ShiftActionsSheet"));
    setAttribute(Qt::WA_StyledBackground);
    ui::setRole(this, "shift-sheet");
    auto* layout = new QVBoxLayout(this);
    // The 20 above and the 20 below are the 40 in the minimum height that follows: four tiles of
    // 52, three gaps of 8 and these margins make 208 + 24 + 40 = 272. A change to the tile height,
    // the row spacing or these margins has to be carried into that sum.
    layout->setContentsMargins(16, 20, 16, 20);
    // Room for the four rows from the start: the sheet is placed once, while the state loads.
    setMinimumHeight(4 * 52 + 3 * 8 + 40);
    // While the state loads, the layout of this widget holds exactly one item, the spinner.
    // showMessage and showRows rely on that when they take item 0.
    body_ = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addWidget(new ProgressIndicator(body_), 0, Qt::AlignCenter);
    layout->addWidget(body_);
    // Comes last because the coroutine starts at once and runs up to its first wait inside this
    // constructor; the body it will fill must exist by then.
    loadStatus();
}

// Empty while the state loads and also once the rows are shown, so an empty text alone does not
// tell the two apart; phase() does.
QString ShiftActionsSheet::message() const
{
    return message_ ? message_->text() : QString();
}

// Ends in one of three phases. No status at all, or a 200 whose body is not a JSON object (for
// example []), gives LoadFailed; any other status, such as 403, gives StatusRefused without a look
// at the body; a 200 with an object gives Ready and the rows.
QCoro::Task<> ShiftActionsSheet::loadStatus()
{
    // The user may dismiss the sheet while the request runs. After the wait no member may be
    // touched until this pointer has been checked.
    QPointer<ShiftActionsSheet> self(this);
    net::HttpRequest request("GET", QUrl(statusUrl_));
    request.bearer(token_).header("Accept", "application/json");
    const net::HttpResponse response = co_await net::send(std::move(request));
    if (!self)
        co_return;
    if (!response.hasStatus()) {
        phase_ = Phase::LoadFailed;
        showMessage(QStringLiteral("Error loading shift status"));
        co_return;
    }
    if (response.status != 200) {
        phase_ = Phase::StatusRefused;
        showMessage(QStringLiteral("Failed to fetch status"));
        co_return;
    }
    const auto body = response.json();
    if (!body || !body->is_object()) {
        phase_ = Phase::LoadFailed;
        showMessage(QStringLiteral("Error loading shift status"));
        co_return;
    }
    phase_ = Phase::Ready;
    showRows(body->get_object());
}

// Needs the spinner still in place as item 0. loadStatus runs once per sheet and calls either this
// or showRows, so the swap happens a single time.
void ShiftActionsSheet::showMessage(const QString& text)
{
    delete body_->layout()->takeAt(0)->widget();
    message_ = ui::plainLabel(text, body_);
    message_->setTextFormat(Qt::PlainText);
    message_->setAlignment(Qt::AlignCenter);
    message_->setFont(styles::dmSansFont(16, 500));
    ui::setRole(message_, "shift-sheet-message");
    body_->layout()->addWidget(message_);
}

// Turns the server's flags into tiles. If only start_shift_disabled is true and the other three
// are false, Start Shift is grey and the other three can be tapped.
void ShiftActionsSheet::showRows(const boost::json::object& status)
{
    delete body_->layout()->takeAt(0)->widget();
    // The cast holds because the constructor gave the body a QVBoxLayout; another layout type
    // there would break it.
    auto* layout = static_cast<QVBoxLayout*>(body_->layout());
    layout->setSpacing(8);
    struct Row {
        QString icon;
        QString label;
        const char* flag;
        QString url;
        std::optional<boost::json::object> body;
    };
    // The order here is the order on screen and the order that rows() promises to its callers.
    const Row rows[] = {
        {playIcon, QStringLiteral("Start Shift"), "start_shift_disabled", startShiftUrl_, std::nullopt},
        {pauseIcon, QStringLiteral("Start Break"), "start_break_disabled", startBreakUrl_, boost::json::object{{"break_id", 1}}},
        {pauseCircleIcon, QStringLiteral("Stop Break"), "end_break_disabled", endBreakUrl_, std::nullopt},
        {stopCircleIcon, QStringLiteral("Stop Shift"), "end_shift_disabled", endShiftUrl_, std::nullopt},
    };
    for (const Row& row : rows) {
        const bool enabled = !isDisabled(status, row.flag);
        // The address and the body are copied into the handler, because the table is local to this
        // method and is gone by the time a tile is tapped.
        layout->addWidget(actionTile(row.icon, row.label, enabled, [this, url = row.url, body = row.body] { performAction(url, body); }));
    }
}

// Each tile is also added to rows_, but placing it in a layout is left to the caller.
QPushButton* ShiftActionsSheet::actionTile(const QString& iconPath, const QString& label, bool enabled, std::function<void()> onTap)
{
    auto* tile = new QPushButton(label, body_);
    tile->setObjectName(QStringLiteral("actionTile"));
    tile->setEnabled(enabled);
    tile->setIcon(QIcon(home::assetIcon(iconPath, enabled ? ColorManager::material::green : ColorManager::material::grey, 26)));
    tile->setIconSize(QSize(26, 26));
    tile->setMinimumHeight(52);
    tile->setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    tile->setFont(styles::dmSansFont(16, enabled ? 700 : 400));
    ui::setRole(tile, "shift-action");
    ui::setState(tile, "available", enabled);
    // The handler is tested too, since calling an empty std::function throws. A disabled tile gets
    // no connection at all.
    if (enabled && onTap)
        connect(tile, &QPushButton::clicked, this, std::move(onTap));
    rows_.append(tile);
    return tile;
}

// The arguments are taken by value so that the coroutine owns its copies and does not depend on
// the tile whose handler passed them.
QCoro::Task<> ShiftActionsSheet::performAction(QString url, std::optional<boost::json::object> body)
{
    // The sheet may be dismissed while the request runs; only the snack-bar then follows. The outcome
    // belongs to the screen and the session the action was tapped in: nothing shows once that user
    // has signed out, whoever is on screen then.
    QPointer<ShiftActionsSheet> self(this);
    // Taken before the wait, because context_ is a member and can no longer be read once the sheet
    // has been destroyed.
    const ui::NoticeOwner owner = ui::NoticeOwner::of(context_);
    net::HttpRequest request("POST", QUrl(url));
    request.bearer(token_).header("Accept", "application/json");
    // An action without a body still posts an empty JSON object: Start Shift sends {}, Start Break
    // sends {"break_id": 1}.
    request.jsonBody(body ? boost::json::value(*body) : boost::json::value(boost::json::object{}));
    const net::HttpResponse response = co_await net::send(std::move(request));

    // The sheet closes whatever the outcome, so a refused action also ends it. From here on the
    // method uses only local values, as the sheet may be gone.
    if (self)
        self->closeSheet();
    // Exactly 200 counts as success; every other status leads to a failure text.
    if (response.isStatus(200)) {
        ui::showSnackBar(owner, {.text = QStringLiteral("Action completed"), .duration = std::chrono::seconds(4)});
    } else if (response.hasStatus()) {
        const auto reply = response.json();
        QString text;
        // A reply of {"message": null}, or an object without a message, ends as "Failed: Unknown
        // error". A 500 with an HTML page is no JSON object and ends as "Error: the reply cannot
        // be read (status 500)".
        if (reply && reply->is_object()) {
            const auto* message = reply->get_object().if_contains("message");
            const QString words = message && !message->is_null() ? WriteOutcome::serverWords(json::textOf(*message)) : QString();
            text = QStringLiteral("Failed: ") + (words.isEmpty() ? QStringLiteral("Unknown error") : words);
        } else {
            text = QStringLiteral("Error: the reply cannot be read (status %1)").arg(response.status);
        }
        ui::showSnackBar(owner, {.text = text});
    } else {
        // Without a status there is no reply to quote, so the text comes from the request's own
        // error.
        ui::showSnackBar(owner, {.text = QStringLiteral("Error: ") + response.errorText});
    }
}

void ShiftActionsSheet::closeSheet()
{
    ui::closePopup(this);
}
