/*
 * Builds the side menu from an organisation block, a row with the user's avatar and name, and the
 * entries that roles and permissions allow. The constructor reads the rights into fields, isShown
 * judges each entry by its key, and listItems turns the permitted ones into buttons. A click leads
 * to open, which records the key as the current screen and navigates to the screen belonging to
 * it. The avatar is shown at once from the stored preference and checked again when the
 * asynchronous read of the user record ends.
 */
#include "widgets/drawer/side_menu_drawer.h"

#include "core/detach.h"
#include "core/json.h"
#include "core/server_text.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "generated/l10n.h"
#include "modules/home/home_widgets.h"
#include "modules/home/signed_in/home_screen.h"
#include "modules/login/cubit/RolesManager.h"
#include "modules/login/cubit/permission_manager.h"
#include "modules/permissions/permissions.h"
#include "shared/assets/asset_names.h"
#include "shared/components/components.h"
#include "shared/components/constants.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/placeholder_screen.h"
#include "ui/direction.h"
#include "ui/icons.h"
#include "ui/style_roles.h"
#include "ui/text.h"
#include "widgets/container/asset_image.h"
#include "widgets/drawer/cubit_app_scope.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "widgets/drawer/drawer_assets.h"
#include "ui/text.h"

// Q_INIT_RESOURCE declares a function of the global namespace, so this function must stay outside
// any namespace. The local static runs the registration on the first call alone; later calls do
// nothing more.
void registerDrawerAssets()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(drawer);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

constexpr int entryHeight = 48;
constexpr int menuIconSize = 24;
constexpr int avatarSize = 50;
constexpr assets::Asset chevron = assets::icons::materialChevronForward;

// One menu entry: icon, text cut with an ellipsis and, for the module entries, a forward arrow. The
// entry whose key is the current screen is filled with the main colour.
class MenuEntryButton : public QAbstractButton {
public:
    MenuEntryButton(const SideMenuDrawer::MenuEntry& entry, bool selected, bool arrow, QWidget* parent)
        : QAbstractButton(parent)
        , entry_(entry)
        , selected_(selected)
        , arrow_(arrow)
    {
        setObjectName(QStringLiteral("menuEntry"));
        setProperty("menuKey", QString::fromLatin1(entry.key));
        setProperty("selected", selected);
        setText(QString::fromUtf8(entry.text));
        // The text is painted by hand and may be cut, so assistive tools get the whole of it here.
        setAccessibleName(text());
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setFont(styles::dmSansFont(15, 500));
        setFixedHeight(entryHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override { return QSize(260, entryHeight); }
    // Far narrower than the size hint, so that a narrow menu can shrink the entry; paintEvent then
    // cuts the text.
    QSize minimumSizeHint() const override { return QSize(entryHeight, entryHeight); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset of 2 pixels above and below leaves a gap of 4 between the filled boxes of
        // neighbouring entries.
        const QRect box = rect().adjusted(8, 2, -8, -2);
        if (selected_) {
            QPainterPath path;
            path.addRoundedRect(box, 10, 10);
            painter.fillPath(path, ColorManager::mainColor);
        } else if (underMouse() || hasFocus()) {
            QPainterPath path;
            path.addRoundedRect(box, 10, 10);
            QColor hover = ColorManager::mainColor;
            // Keyboard focus is tinted twice as strongly as hovering and wins when both apply.
            hover.setAlpha(hasFocus() ? 40 : 20);
            painter.fillPath(path, hover);
        }
        // "Time Off Request" keeps its icon in the main colour even when selected.
        const bool keepIconColour = qstrcmp(entry_.key, "availabilityRequest") == 0;
        const QColor iconColour = selected_ && !keepIconColour ? QColor(Qt::white) : ColorManager::mainColor;
        const QColor textColour = selected_ ? QColor(Qt::white) : ColorManager::black;

        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int pad = 16;
        // QRect::right() is the last pixel inside the box, hence the + 1 when counting from the
        // right. In an entry 260 wide the box spans 8 to 251: the icon starts at 24 from left to
        // right and at 212 from right to left, with 16 pixels free beside it in both cases.
        const int iconX = rtl ? box.right() - pad - menuIconSize + 1 : box.left() + pad;
        const QRect iconRect(iconX, box.center().y() - menuIconSize / 2 + 1, menuIconSize, menuIconSize);
        painter.drawPixmap(
            iconRect,
            assets::tinted(QString::fromLatin1(entry_.iconPath), iconColour, QSize(menuIconSize, menuIconSize), devicePixelRatioF()));

        // Both distances count from the edges of the box, and the adjustment below swaps them for
        // right-to-left. The text begins 54 pixels in and ends 16 before the far edge, or 42 with
        // an arrow; an entry 260 wide with an arrow leaves 244 - 54 - 42 = 148 pixels for it.
        int textStart = menuIconSize + pad + 14;
        int textEnd = pad;
        if (arrow_) {
            const int arrowSize = 18;
            const int arrowX = rtl ? box.left() + pad : box.right() - pad - arrowSize + 1;
            const QRect arrowRect(arrowX, box.center().y() - arrowSize / 2 + 1, arrowSize, arrowSize);
            QPixmap mark = assets::tinted(chevron, textColour, QSize(arrowSize, arrowSize), devicePixelRatioF());
            // Only the arrow is mirrored, since it has to point forward in the reading direction;
            // the entry's icon looks the same in both.
            if (rtl)
                mark = mark.transformed(QTransform::fromScale(-1, 1));
            painter.drawPixmap(arrowRect, mark);
            textEnd += arrowSize + 8;
        }
        QRect textRect = box.adjusted(rtl ? textEnd : textStart, 0, rtl ? -textStart : -textEnd, 0);
        painter.setFont(font());
        painter.setPen(textColour);
        painter.drawText(textRect, Qt::AlignVCenter | QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft),
                         fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
    }

    void enterEvent(QEnterEvent* event) override
    {
        // paintEvent reads underMouse(), so entering and leaving must each ask for a repaint, or
        // the hover tint would appear late or remain.
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        update();
        QAbstractButton::leaveEvent(event);
    }

private:
    SideMenuDrawer::MenuEntry entry_;
    bool selected_;
    bool arrow_;
};

QLabel* sectionHeader(const QString& text, QWidget* parent)
{
    auto* label = ui::plainLabel(text, parent);
    label->setObjectName(QStringLiteral("menuSection"));
    label->setFont(styles::dmSansFont(12, 500));
    ui::setRole(label, "menu-section");
    // 24 is the entry's box inset of 8 plus its inner padding of 16, so the header lines up with
    // the icons below it.
    label->setContentsMargins(24, 14, 24, 4);
    ui::alignToStart(label);
    return label;
}

// The generic avatar: a person icon in a thin circle.
class GenericAvatar : public QWidget {
public:
    explicit GenericAvatar(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("genericAvatar"));
        setFixedSize(avatarSize, avatarSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ColorManager::mainColor, 1));
        // The pen is one pixel wide and centred on the outline; without the half-pixel inset its
        // outer half would be cut off at the widget's edge.
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        const int size = 30;
        painter.drawPixmap(QRect((width() - size) / 2, (height() - size) / 2, size, size),
                           ui::materialPixmap(ui::MaterialIcon::Person, ColorManager::mainColor, size, devicePixelRatioF()));
    }
};

// Text on at most two lines at a given width, the second cut with an ellipsis, starting at the left
// or the right edge.
class TwoLineText : public QWidget {
public:
    // All measuring is done here once: the lines and the fixed size come from this text and font,
    // and paintEvent only draws the stored lines.
    TwoLineText(QString text, const QFont& font, int maxWidth, bool fromRight, QWidget* parent)
        : QWidget(parent)
        , text_(std::move(text))
        , fromRight_(fromRight)
    {
        setFont(font);
        setAccessibleName(text_);
        const QFontMetrics metrics(font);
        // Only as much of the text as two lines of `maxWidth` can show is measured and laid out.
        const int width = std::min(maxWidth, metrics.horizontalAdvance(servertext::head(text_, maxWidth).toString()) + 2);
        lines_ = ui::fitLines(text_, font, width, 2);
        // With a maximum of 150, a text of 60 pixels gives a widget 62 wide, while one of 400
        // stays at 150 and may take two lines. An empty text still gets the height of one line.
        setFixedSize(std::max(width, 1), std::max<int>(1, int(lines_.size())) * metrics.lineSpacing());
    }

    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(ColorManager::mainColorDark);
        painter.setFont(font());
        const int step = fontMetrics().lineSpacing();
        // AlignAbsolute stops Qt from swapping left and right in a right-to-left layout, because
        // fromRight_ already names the actual side.
        for (int i = 0; i < lines_.size(); ++i)
            painter.drawText(QRect(0, i * step, width(), step),
                             Qt::AlignVCenter | Qt::AlignAbsolute | (fromRight_ ? Qt::AlignRight : Qt::AlignLeft), lines_.at(i));
    }

private:
    QString text_;
    bool fromRight_;
    QStringList lines_;
};

// An absent value and an empty one both give nullopt, so callers test once and never build a
// picture address from the bare storage folder.
std::optional<QString> nonEmptyPreference(const char* key)
{
    auto value = CacheHelper::getString(QString::fromLatin1(key));
    if (value && value->isEmpty())
        return std::nullopt;
    return value;
}

} // namespace

// The order matters. listItems puts a gap after the first entry, gives arrows from the fourth on,
// and starts a header whenever the section changes, so entries of one section must stand together.
// A new key also needs a case in isShown and a screen in open. The list is built once and never
// changes, which lets click handlers keep an index into it.
const QList<SideMenuDrawer::MenuEntry>& SideMenuDrawer::allEntries()
{
    static const QList<MenuEntry> entries{
        {"home", "Dashboard", "", assets::icons::duotoneHomeHome.data()},
        {"InvoiceCustomer", "Invoices", "", assets::icons::duotoneShoppingWallet.data()},
        {"TicketCustomer", "Tickets", "", assets::icons::duotoneCommunicationClipboardList.data()},
        {"sms", "SMS", "SMS & Fax", assets::icons::duotoneCommunicationChat5.data()},
        {"fax", "Fax", "SMS & Fax", assets::icons::faxFax.data()},
        {"customer", "Customers", "Customers & Services", assets::icons::duotoneGeneralUser.data()},
        {"service", "Services", "Customers & Services", assets::icons::duotoneCommunicationChatSmile.data()},
        {"leads", "Leads", "Customers & Services", assets::icons::duotoneGeneralStar.data()},
        {"quotes", "Quotes", "Customers & Services", assets::icons::duotoneShoppingPrice1.data()},
        {"vendor", "Vendor & Suppliers", "Vendors", assets::icons::duotoneShoppingCart2.data()},
        {"serviceContact", "Contacts", "Vendors", assets::icons::duotoneFilesUserFolder.data()},
        {"employees", "Employees", "Employees & Teams", assets::icons::employeesTeamsEmployees.data()},
        {"teams", "Teams", "Employees & Teams", assets::icons::employeesTeamsTeams.data()},
        {"availabilityRequest", "Time Off Request", "Employees & Teams", assets::icons::employeesTeamsAvailabilityRequest.data()},
        {"actualTimesheet", "Timesheets", "Employees & Teams", assets::icons::employeesTeamsTimesheets.data()},
        {"Task", "Projects & Tasks", "Projects & Tasks", assets::icons::duotoneCommunicationClipboardCheck.data()},
        {"Ticket", "Tickets", "Tickets", assets::icons::duotoneCommunicationClipboardList.data()},
        {"setting", "Settings", "Settings", assets::icons::duotoneCodeSettings4.data()},
    };
    return entries;
}

SideMenuDrawer::SideMenuDrawer(QWidget* parent)
    : QWidget(parent)
{
    // Must come before the entries are painted, as their icons are read from these resources.
    registerDrawerAssets();
    setObjectName(QStringLiteral("SideMenuDrawer"));
    setAttribute(Qt::WA_StyledBackground);
    ui::setRole(this, "side-menu");

    // These rights are read once per menu. A later change of role or permission in one of these
    // fields shows only in a newly built menu.
    isCustomer_ = RoleManager::hasRole(QStringLiteral("Customer"));
    isAdministration_ = RoleManager::isAdministration();
    sms_ = PermissionChat::hasSmsViewAnyPermission();
    employees_ = PermissionEmployeesAndTeams::employeeViewAny();
    timeOff_ = PermissionEmployeesAndTeams::timeOffViewAny();
    teams_ = PermissionEmployeesAndTeams::teamViewAny();
    timesheets_ = PermissionEmployeesAndTeams::actualTimesheetViewAny();
    tasks_ = PermissionTask::hasTaskViewAnyPermission();
    customers_ = PermissionCustomerAndServices::customerViewAny();
    services_ = PermissionCustomerAndServices::serviceViewAny();
    leads_ = PermissionCustomerAndServices::leadsViewAny();
    quotes_ = PermissionCustomerAndServices::quoteViewAny();
    tickets_ = PermissionTicket::hasTicketViewAnyPermission();
    vendors_ = PermissionVendors::hasVendorsViewAnyPermission();
    serviceContacts_ = PermissionVendors::hasServiceContactsViewAnyPermission();
    customerTickets_ = PermissionManager::hasPermission(27010);

    // The parts are joined as they are, so a stored link has to end with a slash. Without a link
    // the result is the relative "storage/".
    const QString link = CacheHelper::getString(QStringLiteral("link")).value_or(QString());
    storageUrl_ = link + QStringLiteral("storage/");

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sideMenuScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The column takes the width of the viewport. With the horizontal bar off, long entries are
    // cut rather than scrolled sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    auto* column = new QWidget(scroll);
    column->setObjectName(QStringLiteral("sideMenuColumn"));
    column->setAttribute(Qt::WA_StyledBackground);
    ui::setRole(column, "side-menu");
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 24, 0, 16);
    layout->setSpacing(0);
    layout->addWidget(buildOrganisationBlock());
    layout->addSpacing(16);
    layout->addWidget(buildUserRow());
    layout->addSpacing(12);
    for (QWidget* item : listItems())
        layout->addWidget(item);
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    layout->addStretch(1);
    scroll->setWidget(column);

    // Started last, because it ends in showAvatar, which returns without drawing while the box
    // made by buildUserRow does not exist.
    detach(getUserImage());
}

SideMenuDrawer::~SideMenuDrawer() = default;

// The customer entries need the Customer role as well as a permission, and being an administrator
// does not replace either. The entries after them need their permission or administration: an
// administrator without the task permission still sees "Task", but not "TicketCustomer" unless the
// Customer role and its permission are there too.
bool SideMenuDrawer::isShown(const MenuEntry& entry) const
{
    const QLatin1String key(entry.key);
    if (key == "home" || key == "setting")
        return true;
    if (key == "InvoiceCustomer")
        return isCustomer_ && PermissionManager::hasPermission(26020);
    if (key == "TicketCustomer")
        return isCustomer_ && customerTickets_;
    // A key without a case below stays false, so only administrators would see its entry.
    bool permitted = false;
    if (key == "sms" || key == "fax")
        permitted = sms_;
    else if (key == "customer")
        permitted = customers_;
    else if (key == "service")
        permitted = services_;
    else if (key == "leads")
        permitted = leads_;
    else if (key == "quotes")
        permitted = quotes_;
    else if (key == "vendor")
        permitted = vendors_;
    else if (key == "serviceContact")
        permitted = serviceContacts_;
    else if (key == "employees")
        permitted = employees_;
    else if (key == "teams")
        permitted = teams_;
    else if (key == "availabilityRequest")
        permitted = timeOff_;
    else if (key == "actualTimesheet")
        permitted = timesheets_;
    else if (key == "Task")
        permitted = tasks_;
    else if (key == "Ticket")
        permitted = tickets_;
    return permitted || isAdministration_;
}

// Gives the keys in the order of allEntries, by the same test that listItems uses for the buttons.
QStringList SideMenuDrawer::visibleKeys() const
{
    QStringList keys;
    for (const MenuEntry& entry : allEntries())
        if (isShown(entry))
            keys.append(QString::fromLatin1(entry.key));
    return keys;
}

QList<QWidget*> SideMenuDrawer::listItems()
{
    QList<QWidget*> items;
    // When no current screen is recorded, no entry is marked as selected.
    const std::optional<QString> current = constants::currentScreen();
    QString lastSection;
    for (qsizetype i = 0; i < allEntries().size(); ++i) {
        const MenuEntry& entry = allEntries().at(i);
        if (!isShown(entry))
            continue;
        const QString section = QString::fromUtf8(entry.section);
        // Hidden entries are skipped before this point, so a section with nothing to show gets no
        // header. If "customer" is hidden and "service" shown, the header "Customers & Services"
        // stands above "service".
        if (!section.isEmpty() && section != lastSection)
            items.append(sectionHeader(section, this));
        lastSection = section;
        const bool selected = current && *current == QLatin1String(entry.key);
        // i counts all entries, hidden ones included, so the arrow does not depend on the user's
        // rights: "home", "InvoiceCustomer" and "TicketCustomer" never have one.
        auto* button = new MenuEntryButton(entry, selected, i >= 3, this);
        connect(button, &QAbstractButton::clicked, this, [this, i] { open(allEntries().at(i)); });
        items.append(button);
        if (i == 0) {
            auto* gap = new QWidget(this);
            gap->setFixedHeight(8);
            items.append(gap);
        }
    }
    return items;
}

void SideMenuDrawer::open(const MenuEntry& entry)
{
    const QString key = QString::fromLatin1(entry.key);
    // Recorded before the screen is built, so that a side menu created along with it already marks
    // this entry. The saving below is detached, and navigation does not wait for it.
    constants::setCurrentScreen(key);
    detach(CacheHelper::saveData(QStringLiteral("current_page"), key, session::Work::now()));

    QWidget* screen = nullptr;
    if (key == QLatin1String("home"))
        screen = new home::signed_in::HomeScreen;
    else if (key == QLatin1String("Task"))
        screen = new CubitAppScope(routes::create(route::TaskViewScreen));
    else {
        static const QHash<QString, const route::Route*> screens{
            {"InvoiceCustomer", &route::CustomerInvoiceViewScreen},
            {"TicketCustomer", &route::CustomerTicketViewScreen},
            {"sms", &route::SmschatViewScreen},
            {"fax", &route::FaxViewScreen},
            {"customer", &route::CustomerViewScreen},
            {"service", &route::ServiceViewScreen},
            {"leads", &route::LeadsViewScreen},
            {"quotes", &route::QuoteViewScreen},
            {"vendor", &route::VendorViewScreen},
            {"serviceContact", &route::ServiceContactViewScreen},
            {"employees", &route::EmployeesViewScreen},
            {"teams", &route::TeamsViewScreen},
            {"availabilityRequest", &route::NewAvailabilityRequestScreen},
            {"actualTimesheet", &route::TimesheetViewScreen},
            {"Ticket", &route::TicketViewScreen},
            {"setting", &route::SettingsScreen},
        };
        // The map holds pointers so that a missing key reads as nullptr. Such an entry opens the
        // placeholder screen instead of failing.
        const route::Route* target = screens.value(key);
        screen = target ? routes::create(*target) : ui::placeholderScreen(QString());
    }
    components::navigateTo(this, screen); // the menu stays open below the new screen
}

QWidget* SideMenuDrawer::buildOrganisationBlock()
{
    auto* block = new QWidget(this);
    block->setObjectName(QStringLiteral("organisationBlock"));
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);

    // The name, upper-cased, on at most two lines, at the start side given by the stored language.
    auto showName = [block, layout] {
        // An absent language compares unequal to "ar" and is treated as left-to-right.
        const bool arabic = CacheHelper::getString(QStringLiteral("lang")) == QStringLiteral("ar");
        // The name as words (never markup or a structure), a few lines' worth at most.
        auto* name = new TwoLineText(
            servertext::words(CacheHelper::getString(QStringLiteral("organizationName")).value_or(QString())).toUpper(),
            styles::dmSerifFont(22, 700), 150, arabic, block);
        name->setObjectName(QStringLiteral("organisationName"));
        // The side comes from the stored language and not from the widget's layout direction,
        // hence the absolute alignment. The margin is set only when the name is shown, so a logo
        // gets the full width.
        layout->setContentsMargins(arabic ? 0 : 15, 0, arabic ? 15 : 0, 0);
        layout->addWidget(name, 0, (arabic ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
    };

    const std::optional<QString> logo = nonEmptyPreference("organizationLogo");
    if (!logo) {
        showName();
        return block;
    }
    auto* picture = new home::PictureBox(block);
    picture->setObjectName(QStringLiteral("organisationLogo"));
    picture->setFixedHeight(100);
    layout->addWidget(picture);
    // The callback may run after the menu has gone. showName holds plain pointers to the block and
    // its layout; the picture is a child of that block, so a guard that is still set means they
    // exist too.
    QPointer<home::PictureBox> guard(picture);
    picture->setUrl(QUrl(storageUrl_ + *logo), [guard, showName] {
        if (!guard)
            return;
        // Deletion waits for the event loop, so the picture is hidden first; otherwise it would
        // keep its height of 100 above the name for a while.
        guard->hide();
        guard->deleteLater();
        showName();
    });
    return block;
}

QWidget* SideMenuDrawer::buildUserRow()
{
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("userRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->setSpacing(12);

    // The box has a fixed size and outlives the avatars put into it, so exchanging one does not
    // move the name beside it.
    avatarBox_ = new QWidget(row);
    avatarBox_->setFixedSize(avatarSize, avatarSize);
    auto* avatarLayout = new QVBoxLayout(avatarBox_);
    avatarLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(avatarBox_);
    showAvatar();

    const std::optional<QString> name = CacheHelper::getString(QStringLiteral("name"));
    auto* label = ui::plainLabel({}, row);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QStringLiteral("userName"));
    label->setFont(styles::dmSansFont(16, 600));
    ui::setRole(label, "menu-user-name");
    label->setMaximumWidth(190);
    // The greeting stands in only when no name is stored; a stored empty name stays empty.
    const QString text = name ? *name : S::of(this).hi() + QLatin1Char(' ');
    // The width must match the label's maximum of 190. The label holds the cut text, while the
    // accessible name and the "fullText" property keep the whole.
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, 190));
    label->setAccessibleName(text);
    label->setProperty("fullText", text);
    layout->addWidget(label);
    layout->addStretch(1);
    return row;
}

void SideMenuDrawer::showAvatar()
{
    if (!avatarBox_)
        return;
    // The stored preference comes first; the image from the user record counts only while the
    // preference is absent or empty.
    std::optional<QString> path = nonEmptyPreference("image");
    if (!path && userImage_ && !userImage_->isEmpty())
        path = userImage_;
    // Keeps the second call, made after the user record is read, from loading the same picture
    // again. avatarShown_ is needed because "no picture" is also a valid path value: without it
    // the first call with no path would return before drawing the generic avatar.
    if (avatarShown_ && shownAvatarPath_ == path)
        return;
    avatarShown_ = true;
    shownAvatarPath_ = path;
    // Old avatars are hidden at once, as hidden widgets take no room in a layout, and deleted
    // later from the event loop. Only direct children are listed, since anything nested goes with
    // its parent.
    for (QWidget* old : avatarBox_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->deleteLater();
    }
    if (!path) {
        avatarBox_->layout()->addWidget(new GenericAvatar(avatarBox_));
        return;
    }
    auto* picture = new home::PictureBox(avatarBox_);
    picture->setObjectName(QStringLiteral("userAvatar"));
    picture->setCircle(true);
    picture->setFixedSize(avatarSize, avatarSize);
    avatarBox_->layout()->addWidget(picture);
    // The callback captures the box and the picture as guarded pointers and not the menu. If
    // either is gone by then, for instance because a newer avatar replaced this picture and it was
    // deleted, no generic avatar is added.
    QPointer<QWidget> box(avatarBox_);
    QPointer<home::PictureBox> guard(picture);
    picture->setUrl(QUrl(storageUrl_ + *path), [box, guard] {
        if (!box || !guard)
            return;
        guard->hide();
        guard->deleteLater();
        box->layout()->addWidget(new GenericAvatar(box));
    });
}

QCoro::Task<> SideMenuDrawer::getUserImage()
{
    // The menu can be destroyed and the session can end during the wait below, so both are
    // captured before it.
    QPointer<SideMenuDrawer> self(this);
    const session::Work work = session::Work::now();
    const QString key = QStringLiteral("authUser");
    const std::optional<boost::json::value> user = co_await HiveService::readData(key);
    std::optional<QString> image;
    // A missing record, one that is not an object or one without "image" leaves the image unset;
    // nothing is saved then, and showAvatar falls back on the preference.
    if (user && user->is_object())
        if (const auto* value = user->get_object().if_contains("image"))
            image = json::asString(*value);
    // Comes before the check on the menu because saving needs nothing from it: the image is handed
    // on even if the menu was closed meanwhile, together with the session work from before the
    // wait.
    if (image)
        detach(CacheHelper::saveData(QStringLiteral("image"), *image, work));
    // Members may be touched only after this check. It also stops a record read in a session that
    // has ended from changing the avatar.
    if (!self || work.ended())
        co_return;
    userImage_ = image;
    showAvatar();
}
