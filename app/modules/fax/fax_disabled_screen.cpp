/*
 * Builds the page that stands in for a list whose service is switched off, and switches between
 * the two. ServiceDisabledScreen does the whole layout from its options, and FaxDisabledScreen
 * just supplies the fax icon and texts. showServicePage works on a stacked layout that holds the
 * list and, once it was needed, the disabled page. It keeps no state itself: the caller stores the
 * pointer it returns and passes it in again on the next call.
 */
#include "modules/fax/fax_disabled_screen.h"

#include "core/detach.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "core/session.h"
#include "modules/fax/fax_parts.h"
#include "modules/home/start/home_screen.h"
#include "shared/assets/asset_names.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/icons.h"
#include "ui/navigator.h"
#include "ui/screen_frame.h"
#include "ui/style_roles.h"
#include "widgets/appBar/screen_bars.h"
#include "widgets/container/asset_image.h"
#include "ui/text.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

ServiceDisabledScreen::ServiceDisabledScreen(Options options, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ServiceDisabledScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new ui::ScreenFrame;
    frame->setBackgroundColor(ColorManager::white);
    // The drawers are given as functions, so neither is created by these two lines.
    frame->setStartDrawer([] { return routes::create(route::SideMenuDrawer); });
    frame->setEndDrawer([] { return routes::create(route::NotificationDrawer); });
    // The badge starts from the count the session holds now, with an unknown count shown as 0; the
    // connection below covers later changes.
    auto* bar = new CustomScreenBar({
        .iconPath = options.iconPath,
        .showAddButton = false,
        .badgeCount = int(Session::instance().unreadNotifications().value_or(0)),
    });
    // With the bar as context object the connection ends when the bar is destroyed, so the
    // captured pointer is not used after that.
    connect(&Session::instance(), &Session::unreadNotificationsChanged, bar,
            [bar](std::optional<std::int64_t> count) { bar->setBadgeCount(int(count.value_or(0))); });
    frame->setTopBar(bar);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    column->addStretch(1);

    auto* badge = ui::plainLabel({}, body);
    badge->setObjectName(QStringLiteral("serviceBadge"));
    // A 100 pixel picture centred in the 160 pixel square leaves 30 pixels of the badge visible on
    // each side.
    badge->setFixedSize(160, 160);
    badge->setAlignment(Qt::AlignCenter);
    ui::setRole(badge, "fax-service-badge");
    badge->setPixmap(assets::tinted(options.iconPath, ColorManager::mainColor, QSize(100, 100), devicePixelRatioF()));
    // The label has a picture and no text, so a screen reader gets the title instead.
    badge->setAccessibleName(options.title);
    column->addWidget(badge, 0, Qt::AlignHCenter);
    column->addSpacing(32);

    auto* title = faxsms::parts::plainLabel(options.title, 24, 700, body);
    title->setObjectName(QStringLiteral("disabledTitle"));
    title->setAlignment(Qt::AlignCenter);
    ui::setRole(title, "fax-disabled-title");
    column->addWidget(title);
    column->addSpacing(16);

    auto* lines = faxsms::parts::plainLabel(
        options.line + QLatin1Char('\n') + QStringLiteral("Please contact your administrator or request activation."), 16, 400, body);
    lines->setObjectName(QStringLiteral("disabledLines"));
    lines->setAlignment(Qt::AlignCenter);
    lines->setWordWrap(true);
    ui::setRole(lines, "fax-disabled-lines");
    column->addWidget(lines);
    column->addSpacing(40);

    back_ = new QPushButton(QStringLiteral("Back to Home"), body);
    back_->setObjectName(QStringLiteral("backToHome"));
    back_->setFlat(true);
    back_->setCursor(Qt::PointingHandCursor);
    back_->setFont(styles::dmSansFont(16, 600));
    back_->setIcon(assets::tintedIcon(assets::icons::arrowLeft, ColorManager::mainColor, QSize(20, 20)));
    ui::setRole(back_, "fax-back-home");
    // The navigator is looked up at the click, from the page's place in the widget tree at that
    // moment; if there is none, the click does nothing.
    connect(back_, &QPushButton::clicked, this, [this] {
        if (auto* navigator = ui::Navigator::of(this))
            detach(navigator->pushReplacement(new home::start::HomeScreen));
    });
    column->addWidget(back_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    frame->setBody(body);
    outer->addWidget(frame);
}

FaxDisabledScreen::FaxDisabledScreen(QWidget* parent)
    : ServiceDisabledScreen({.iconPath = assets::icons::faxFax,
                             .title = QStringLiteral("Fax Service Disabled"),
                             .line = QStringLiteral("The fax service is currently unavailable.")},
                            parent)
{
    // The base constructor has already set its own object name, so this has to come afterwards to
    // replace it.
    setObjectName(QStringLiteral("FaxDisabledScreen"));
}

// Suppose the service is off at first and disabled is nullptr: the page is made, added and
// returned. Switched on, the list is shown and the same pointer comes back; switched off again,
// that page is reused without calling make. A caller that drops the returned pointer would add a
// second page to the stack.
ServiceDisabledScreen* showServicePage(QStackedLayout* pages, QWidget* list, ServiceDisabledScreen* disabled, bool enabled,
                                       const std::function<ServiceDisabledScreen*()>& make)
{
    if (enabled) {
        pages->setCurrentWidget(list);
        return disabled;
    }
    if (!disabled) {
        disabled = make();
        // The page must join the stack before it is made current, as a stacked layout can switch
        // only to widgets it holds.
        pages->addWidget(disabled);
    }
    pages->setCurrentWidget(disabled);
    return disabled;
}
