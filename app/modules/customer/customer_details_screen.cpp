/*
 * Shows one customer record in six tabs and fills them as the reads come back. The constructor
 * makes empty scroll areas, starts the reads and returns; rebuild() makes the content of a page
 * from the data held at that moment and swaps it in. A page is built when it first shows, when
 * tabPage() asks for it, or in turn after the first paint, and its "wanted" property records that
 * it may be rebuilt. Country and province names come from lookups_: its changed signal rewrites
 * those two boxes in place without building the page again.
 */
#include "modules/customer/customer_details_screen.h"
#include "core/logging.h"
#include "Api/api_request.h"
#include "shared/assets/asset_names.h"
#include "shared/screen_parts/record_values.h"
#include "core/money.h"

#include "Api/api_types.h"
#include "Api/crud_api.h"
#include "Api/request_support.h"
#include "core/detach.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "modules/customer/customer_detail_parts.h"
#include "modules/customer/customer_form.h"
#include "modules/customer/customer_lookups.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/style_roles.h"
#include "widgets/appBar/screen_bars.h"
#include "widgets/actions/send_fax_using_number_widget.h"
#include "widgets/actions/send_sms_using_number_widget.h"
#include "widgets/container/asset_image.h"
#include "widgets/container/custom_container_border.h"
#include "ui/text.h"

#include <QCheckBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

using customers::heading;
using customers::labelledBox;
using customers::textOf;

namespace {

QString nameIn(const boost::json::array& lookup, const QString& code)
{
    // Goes through the list in order and compares ids as text. "Unknown" covers a code that is not
    // listed and also a list that is still empty, so the address boxes ask again once the lookups
    // change.
    for (const auto& entry : lookup) {
        const auto* item = entry.if_object();
        const auto* id = item ? item->if_contains("id") : nullptr;
        if (id && json::textOf(*id) == code)
            return textOf(*item, "name");
    }
    return QStringLiteral("Unknown");
}

QCheckBox* readOnlyCheck(bool ticked, const QString& name)
{
    auto* box = new QCheckBox;
    box->setObjectName(name);
    box->setAccessibleName(name);
    box->setChecked(ticked);
    // The box is made read-only by keeping mouse and keyboard focus away instead of disabling it,
    // so it keeps the look of an enabled box.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

QLabel* plain(const QString& text, int size = 14, int weight = 400)
{
    auto* label = ui::plainLabel(text);
    // Plain text format shows markup in a record's value as the characters typed; automatic format
    // could render it.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(styles::dmSansFont(size, weight));
    return label;
}

QWidget* framedField(const QString& text, const QString& name, int width)
{
    auto* label = plain(text, 14, 600);
    label->setObjectName(name);
    label->setWordWrap(false);
    label->setFixedWidth(width);
    ui::setRole(label, "customer-framed-field");
    return label;
}

// Tells of the first show and the first paint of a tab's page.
class PageHook final : public QObject {
public:
    PageHook(QObject* parent, std::function<void(QObject*, QEvent::Type)> seen)
        : QObject(parent)
        , seen_(std::move(seen))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The callback gets each Show and Paint of a page, not just the first, and decides itself
        // which ones count. Returning false lets the page handle the event as usual.
        if (event->type() == QEvent::Show || event->type() == QEvent::Paint)
            seen_(watched, event->type());
        return false;
    }

private:
    std::function<void(QObject*, QEvent::Type)> seen_;
};

// Builds the pages from `tab` on, one an event loop turn.
void buildPagesFrom(CustomerDetailsScreen* screen, int tab)
{
    if (tab > CustomerDetailsScreen::InvoicesTab)
        return;
    // The next page is queued only after this one is built, so input and painting get a turn in
    // between. The screen is the timer's context, so a pending step is dropped when the screen is
    // destroyed. Pages that already have content pass through tabPage() unchanged.
    QTimer::singleShot(0, screen, [screen, tab] {
        screen->tabPage(tab);
        buildPagesFrom(screen, tab + 1);
    });
}

} // namespace

CustomerDetailsScreen::CustomerDetailsScreen(RecordMap customer, QWidget* parent)
    : QWidget(parent)
    , baseUrl(api::baseUrl())
    , token(api::storedToken())
    , invoiceSummary{{"total_due", 0}, {"total_due_this_invoice", 0}, {"total_due_from_previous_invoice", 0}, {"invoice_due_date", ""}}
    , customer_(std::move(customer))
    , lookups_(new CustomerLookups({.forForm = false}, this))
    , tabs_(new QTabWidget(this))
{
    setObjectName(QStringLiteral("CustomerDetailsScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A stored edit closes these details with the form, back to the list.
    column->addWidget(new DetailsAppBar({
        .title = QStringLiteral("Customer Details"),
        .backScreenBuilder = [] { return routes::create(route::CustomerViewScreen); },
        .record = customer_,
        .editForm = [](const RecordMap& customer) { return routes::create(route::CustomerEditScreen, customer); },
        .showEditButton = true,
    }));

    tabs_->setObjectName(QStringLiteral("customerTabs"));
    tabs_->setDocumentMode(true);
    tabs_->setUsesScrollButtons(true);
    tabs_->tabBar()->setExpanding(false);
    ui::setRole(tabs_, "customer-tabs");
    // The order of the names must match the tab constants, which index both pages_ and tabs_.
    // Object names come from them too: "Notes" gives "NotesTab", and its content
    // "NotesTabContent".
    const QStringList names{QStringLiteral("Details"), QStringLiteral("Notes"),    QStringLiteral("Accounting"),
                            QStringLiteral("Tickets"), QStringLiteral("Services"), QStringLiteral("Invoices")};
    for (const QString& name : names) {
        auto* page = new QScrollArea;
        page->setObjectName(name + QStringLiteral("Tab"));
        page->setWidgetResizable(true);
        page->setFrameShape(QFrame::NoFrame);
        pages_.append(page);
        tabs_->addTab(page, name);
    }
    column->addWidget(tabs_, 1);
    // A tab's page is built when it first shows, so the first frame builds only the tab in view; the
    // others follow one at a time once a page was drawn. A page asked for (tabPage) is built at once.
    auto* hook = new PageHook(this, [this](QObject* watched, QEvent::Type type) {
        const int tab = int(pages_.indexOf(static_cast<QScrollArea*>(watched)));
        if (tab < 0)
            return;
        // A Show builds only an empty page, so going back to a tab keeps its content and scroll
        // position. "wanted" must be set first, as rebuild() leaves pages without it alone.
        if (type == QEvent::Show && !pages_[tab]->widget()) {
            pages_[tab]->setProperty("wanted", true);
            rebuild(tab);
        } else if (type == QEvent::Paint && !property("restScheduled").toBool()) {
            // Set before anything is queued, so that later paints do not start the chain again.
            // The chain begins at the Details tab whichever tab was drawn.
            setProperty("restScheduled", true);
            buildPagesFrom(this, DetailsTab);
        }
    });
    for (QScrollArea* page : std::as_const(pages_))
        page->installEventFilter(hook);
    updateBadges();

    // The boxes are updated before the signal goes on, so a listener of changed() already finds
    // the new names in them.
    connect(lookups_, &CustomerLookups::changed, this, [this] {
        updateAddressNames();
        emit changed();
    });

    // The reads are started one after another and none is waited for, so their replies can come in
    // any order. Code that handles one of them must not assume that another has finished.
    detach(fetchNotes());
    detach(fetchServices());
    detach(fetchInvoices());
    detach(fetchData());
    detach(fetchCountries());
    // Provinces are read here only when the record has a "prov" to name; the extra address blocks
    // ask for their own.
    if (customer_.contains("prov"))
        detach(fetchProvinces(textOf(customer_, "country")));
    detach(_fetchInvoiceTotalDue());
    detach(fetchServiceNames());
}

CustomerDetailsScreen::~CustomerDetailsScreen() = default;

const boost::json::array& CustomerDetailsScreen::countries() const
{
    return lookups_->countries;
}
const boost::json::array& CustomerDetailsScreen::provinces() const
{
    return lookups_->provinces;
}

QWidget* CustomerDetailsScreen::tabPage(int tab) const
{
    if (tab < 0 || tab >= pages_.size())
        return nullptr;
    // The const_cast lets this const getter build a page that has no content yet, on the spot. The
    // call can therefore take as long as building the page, and later calls return the content
    // already there.
    if (!pages_[tab]->widget()) {
        pages_[tab]->setProperty("wanted", true);
        const_cast<CustomerDetailsScreen*>(this)->rebuild(tab);
    }
    return pages_[tab]->widget();
}

QCoro::Task<> CustomerDetailsScreen::fetchCountries()
{
    auto load = lookups_->fetchCountries();
    co_await load;
}

QCoro::Task<> CustomerDetailsScreen::fetchProvinces(QString countryCode)
{
    auto load = lookups_->fetchProvinces(std::move(countryCode));
    co_await load;
}

QString CustomerDetailsScreen::getCountryName(const QString& code) const
{
    return nameIn(lookups_->countries, code);
}

QString CustomerDetailsScreen::getProvName(const QString& code) const
{
    return nameIn(lookups_->provinces, code);
}

void CustomerDetailsScreen::updateAddressNames()
{
    // The pointers are set when the Details page is built; before that there is nothing to update,
    // and buildDetails() then looks up the names itself. The keys are checked as they are there,
    // so an absent key keeps its empty box instead of turning to "Unknown".
    if (countryValue_ && customer_.contains("country"))
        customers::setBoxText(countryValue_, getCountryName(textOf(customer_, "country")));
    if (provValue_ && customer_.contains("prov"))
        customers::setBoxText(provValue_, getProvName(textOf(customer_, "prov")));
}

QString CustomerDetailsScreen::_buildBillingFrequency(const QString& code)
{
    qCDebug(lcCustomers).noquote() << code;
    // Two codes are answered here before the shared list is searched by id. "N/A" is what
    // buildDetails() passes for a record without a frequency; a code found nowhere gives an empty
    // text.
    if (code == QLatin1String("manually"))
        return QStringLiteral("Invoices will be manually created, no invoicing auto generation");
    if (code == QLatin1String("N/A"))
        return QStringLiteral("N/A");
    for (const auto& entry : customers::billingFrequencies())
        if (json::textOf(entry.at("id")) == code)
            return json::textOf(entry.at("name"));
    return {};
}

QIcon CustomerDetailsScreen::_buildBadgeIcon(int count, const QIcon& icon)
{
    if (count < 1)
        return icon;
    // The 22 pixel icon is drawn at (4, 8) and ends at x 26, y 30. The 18 pixel badge starts at x
    // 32 - 18 = 14 on the top edge, so it covers the icon's upper right corner.
    constexpr int size = 32;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPixmap(4, 8, icon.pixmap(22, 22));
    // The badge at the top end of the icon.
    const QRectF badge(size - 18, 0, 18, 18);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ColorManager::material::red);
    painter.drawEllipse(badge);
    painter.setPen(Qt::white);
    // Three digits need the smaller size to fit the circle: 99 is drawn at 9, 100 at 7.
    QFont font = styles::dmSansFont(count > 99 ? 7 : 9, 700);
    painter.setFont(font);
    painter.drawText(badge, Qt::AlignCenter, QString::number(count));
    // Painting has to end before the pixmap is handed to the icon, which shares its pixel data.
    painter.end();
    return QIcon(pixmap);
}

QString CustomerDetailsScreen::invoiceTotal(const boost::json::value* total)
{
    return money::dollarsFromCents(total);
}

void CustomerDetailsScreen::updateBadges()
{
    // Each call sets all the icons anew from the current sizes of the four lists, so it has to run
    // again after one of them changes. Details and Accounting carry no count.
    const auto icon = [](const QString& asset) { return assets::tintedIcon(asset, ColorManager::mainColorDark, QSize(22, 22)); };
    tabs_->setTabIcon(DetailsTab, ui::materialIcon(ui::MaterialIcon::Info, ColorManager::mainColorDark));
    tabs_->setTabIcon(NotesTab, _buildBadgeIcon(int(notes.size()), icon(assets::icons::stickyNote)));
    tabs_->setTabIcon(AccountingTab, ui::materialIcon(ui::MaterialIcon::Person, ColorManager::mainColorDark));
    tabs_->setTabIcon(TicketsTab, _buildBadgeIcon(int(tickets.size()), icon(assets::icons::taskDone)));
    tabs_->setTabIcon(ServicesTab, _buildBadgeIcon(int(services.size()), icon(assets::icons::duotoneShoppingCart2)));
    tabs_->setTabIcon(InvoicesTab, _buildBadgeIcon(int(invoices.size()), icon(assets::icons::duotoneShoppingWallet)));
    tabs_->setIconSize(QSize(28, 28));
    // The counts drawn on the icons are read out with the tabs' names ("Notes, 3").
    const std::pair<int, std::size_t> counts[] = {
        {NotesTab, notes.size()}, {TicketsTab, tickets.size()}, {ServicesTab, services.size()}, {InvoicesTab, invoices.size()}};
    for (const auto& [tab, count] : counts)
        tabs_->tabBar()->setAccessibleTabName(
            tab, count > 0 ? QStringLiteral("%1, %2").arg(tabs_->tabText(tab)).arg(count) : tabs_->tabText(tab));
}

void CustomerDetailsScreen::rebuild(int tab)
{
    if (tab < 0 || tab >= pages_.size() || !pages_[tab]->property("wanted").toBool())
        return; // not built yet: it is built from what is read by then
    QWidget* content = nullptr;
    switch (tab) {
    case DetailsTab:
        content = buildDetails();
        break;
    case NotesTab:
        content = buildNotes();
        break;
    case AccountingTab:
        content = buildAccounting();
        break;
    case TicketsTab:
        content = buildTickets();
        break;
    case ServicesTab:
        content = buildServices();
        break;
    case InvoicesTab:
        content = buildInvoices();
        break;
    default:
        return;
    }
    content->setObjectName(pages_[tab]->objectName() + QStringLiteral("Content"));
    QScrollArea* page = pages_[tab];
    // The position is read while the old content still sets the scroll range, and put back once
    // the new content is in place. The scroll bar limits it to its range, so shorter content can
    // end up higher.
    const int scrolled = page->widget() ? page->verticalScrollBar()->value() : 0;
    // takeWidget() hands over ownership, so the old content is deleted here together with its
    // labels. Pointers into a page must be set again on each build, as buildDetails() does with
    // countryValue_ and provValue_.
    delete page->takeWidget();
    page->setWidget(content);
    page->verticalScrollBar()->setValue(scrolled);
}

void CustomerDetailsScreen::_showError(const QString& text)
{
    // A read can end while the screen is hidden; its message is then dropped, not kept for later.
    if (!isVisible())
        return;
    ui::showSnackBar(this, {.text = text, .background = ColorManager::material::red});
}

void CustomerDetailsScreen::keyPressEvent(QKeyEvent* event)
{
    // F5 reads the data of the current tab again. The handled cases return, which leaves the key
    // event accepted; on the other tabs it goes to QWidget, which ignores it so that the parent
    // can use it.
    if (event->key() == Qt::Key_F5) {
        switch (tabs_->currentIndex()) {
        case TicketsTab:
            detach(fetchData());
            return;
        case ServicesTab:
            detach(fetchServices());
            return;
        case InvoicesTab:
            detach(fetchInvoices());
            return;
        default:
            break;
        }
    }
    QWidget::keyPressEvent(event);
}

// ---- Details

QWidget* CustomerDetailsScreen::buildDetails()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(8);
    const RecordMap& c = customer_;

    // The title joins name and account: "Acme - 1042", or "Not Business - 1042" when the
    // organization is empty or absent. The box has no caption, so its label has no name until it
    // gets one here.
    const QString organization = textOf(c, "organization_name");
    auto* title = labelledBox(QString(),
                              (organization.isEmpty() ? QStringLiteral("Not Business") : organization) + QStringLiteral(" - ") +
                                  textOf(c, "account_id"));
    customers::boxValue(title)->setObjectName(QStringLiteral("customerTitle"));
    customers::boxValue(title)->setFont(styles::dmSansFont(18, 700));
    customers::boxValue(title)->setAlignment(Qt::AlignCenter);
    column->addWidget(title);

    column->addWidget(heading(QStringLiteral("Business")));
    auto* business = new QHBoxLayout;
    auto* businessBoxes = new QVBoxLayout;
    businessBoxes->addWidget(
        labelledBox(QStringLiteral("Organization name"), json::textOr(c, "organization_name", QStringLiteral("N/A")), 5));
    businessBoxes->addWidget(labelledBox(QStringLiteral("Department name"), json::textOr(c, "department", QStringLiteral("N/A")), 5));
    business->addLayout(businessBoxes, 1);
    business->addWidget(readOnlyCheck(isFlagSet(c, "is_business"), QStringLiteral("isBusiness")));
    column->addLayout(business);

    column->addWidget(heading(QStringLiteral("Contact Details")));
    column->addWidget(labelledBox(QStringLiteral("Name"), textOf(c, "name")));
    column->addWidget(labelledBox(QStringLiteral("Email"), textOf(c, "email")));
    // Puts the action beside the box, with the box taking the spare width. Without an action the
    // box is returned as it is, so an empty phone or fax number offers nothing to send to.
    const auto withAction = [](QWidget* box, QWidget* action) {
        if (!action)
            return box;
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(box, 1);
        line->addWidget(action);
        return static_cast<QWidget*>(row);
    };
    const QString phone = textOf(c, "phone");
    const QString fax = textOf(c, "fax_number");
    column->addWidget(withAction(labelledBox(QStringLiteral("Phone"), phone),
                                 phone.isEmpty() ? nullptr : new SendSmsUsingNumberWidget(phone, QStringLiteral("customer"))));
    column->addWidget(withAction(labelledBox(QStringLiteral("Fax number"), fax),
                                 fax.isEmpty() ? nullptr : new SendFaxUsingNumberWidget(fax, QStringLiteral("customers"))));

    // Points into customer_ instead of copying. Null stands for an absent key and for a value that
    // is not an array, and both lead to "No More" just as an empty array does.
    const auto listOf = [&c](std::string_view key) {
        const auto* value = c.if_contains(key);
        return value && value->is_array() ? &value->get_array() : nullptr;
    };
    const auto noMore = [] {
        auto* label = plain(QStringLiteral("No More"));
        label->setObjectName(QStringLiteral("noMore"));
        return label;
    };
    column->addWidget(heading(QStringLiteral("More Contact Details")));
    const auto* contacts = listOf("other_contacts");
    if (!contacts || contacts->empty())
        column->addWidget(noMore());
    else
        for (const auto& entry : *contacts)
            column->addWidget(new details::ContactPersonWidget(entry.is_object() ? entry.get_object() : boost::json::object()));

    column->addWidget(heading(QStringLiteral("Address Details")));
    column->addWidget(labelledBox(QStringLiteral("Unit"), textOf(c, "unit")));
    column->addWidget(labelledBox(QStringLiteral("City"), textOf(c, "city")));
    column->addWidget(labelledBox(QStringLiteral("Address"), textOf(c, "address")));
    auto* country = labelledBox(QStringLiteral("Country"), c.contains("country") ? getCountryName(textOf(c, "country")) : QString());
    auto* prov = labelledBox(QStringLiteral("prov"), c.contains("prov") ? getProvName(textOf(c, "prov")) : QString());
    // Kept so that updateAddressNames() can correct the two values when the lookups arrive. Until
    // then a code that is present reads "Unknown", while an absent key leaves its box empty.
    countryValue_ = customers::boxValue(country);
    provValue_ = customers::boxValue(prov);
    column->addWidget(country);
    column->addWidget(prov);
    column->addWidget(labelledBox(QStringLiteral("Postal Code"), textOf(c, "postal")));

    column->addWidget(heading(QStringLiteral("More Address Details")));
    // Each block with a country starts its own province request when made, so three such addresses
    // cause three requests, and building this page again repeats them. An entry that is not an
    // object turns into an empty record, which has no country and asks nothing.
    const auto* addresses = listOf("other_addresses");
    if (!addresses || addresses->empty())
        column->addWidget(noMore());
    else
        for (const auto& entry : *addresses)
            column->addWidget(new details::AddressWidget(entry.is_object() ? entry.get_object() : boost::json::object()));

    column->addWidget(heading(QStringLiteral("Advanced Information")));
    // Null or absent gives "N/A", the three codes below get a name, and another code is shown as
    // stored: "de" stays "de".
    QString language = QStringLiteral("N/A");
    if (const auto* value = c.if_contains("language"); value && !value->is_null()) {
        language = json::textOf(*value);
        if (language == QLatin1String("en"))
            language = QStringLiteral("English");
        else if (language == QLatin1String("ar"))
            language = QStringLiteral("Arabic");
        else if (language == QLatin1String("fr"))
            language = QStringLiteral("French");
    }
    {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* icon = ui::plainLabel();
        icon->setPixmap(assets::tinted(assets::icons::settingsTranslation, ColorManager::mainColorDark, QSize(22, 22)));
        auto* text = plain(language, 14, 700);
        text->setObjectName(QStringLiteral("language"));
        line->addWidget(icon);
        line->addWidget(text, 1);
        column->addWidget(new CustomContainerBorder({.borderColor = ColorManager::material::grey300,
                                                     .crossAxisAlignment = Qt::Alignment(),
                                                     .alignment = Qt::AlignTop,
                                                     .child = row}));
    }

    // One non-empty field of the four is enough for the section, whether or not billing is active.
    // A record with only a start date still gets it, with "N/A" for the frequency.
    const bool hasBilling = [&c] {
        for (const char* key : {"billing_frequency", "billing_start_date", "billing_end_date", "activate"})
            if (!textOf(c, key).isEmpty())
                return true;
        return false;
    }();
    if (hasBilling) {
        column->addWidget(heading(QStringLiteral("Billing")));
        auto* box = new QWidget;
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(0, 0, 0, 0);
        const bool active = isFlagSet(c, "activate");
        line->addWidget(readOnlyCheck(active, QStringLiteral("activate")), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        auto* frequency = plain(_buildBillingFrequency(json::textOr(c, "billing_frequency", QStringLiteral("N/A"))), 14, 700);
        frequency->setObjectName(QStringLiteral("billingFrequency"));
        const QString start = json::textOr(c, "billing_start_date", QStringLiteral("N/A"));
        // Active billing shows both ends, such as "From    2024-01-01   to    2024-12-31";
        // otherwise the start date stands alone. Missing dates read "N/A".
        auto* period = plain(active ? QStringLiteral("From    ") + start + QStringLiteral("   to    ") +
                                     json::textOr(c, "billing_end_date", QStringLiteral("N/A"))
                                    : start);
        period->setObjectName(QStringLiteral("billingPeriod"));
        texts->addWidget(frequency);
        texts->addWidget(period);
        line->addLayout(texts, 1);
        column->addWidget(new CustomContainerBorder({.borderColor = ColorManager::material::grey300,
                                                     .crossAxisAlignment = Qt::Alignment(),
                                                     .alignment = Qt::AlignTop,
                                                     .child = box}));
    } else {
        column->addWidget(heading(QStringLiteral("No Billing")));
    }

    if (isFlagSet(c, "remote_access")) {
        column->addWidget(heading(QStringLiteral("Online Access")));
        auto* box = new QWidget;
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(readOnlyCheck(true, QStringLiteral("remoteAccess")), 0, Qt::AlignTop);
        auto* fields = new QVBoxLayout;
        // Two fifths of the window, but at least 160 pixels: 1000 gives 400, while 300 gives 120
        // and so 160. It is worked out while the page is built, so a later resize leaves the
        // fields as they are until the next build.
        const int width = std::max(160, int((window() ? window()->width() : 800) * 0.4));
        fields->addWidget(framedField(json::textOr(c, "username", QStringLiteral("N/A")), QStringLiteral("username"), width));
        // Rows reach the cache without their password: remote access goes with one, so it shows masked.
        fields->addWidget(framedField(QStringLiteral("*********************"), QStringLiteral("password"), width));
        line->addLayout(fields, 1);
        column->addWidget(new CustomContainerBorder({.borderColor = ColorManager::material::grey300,
                                                     .crossAxisAlignment = Qt::Alignment(),
                                                     .alignment = Qt::AlignTop,
                                                     .child = box}));
    } else {
        column->addWidget(heading(QStringLiteral("No Online Access")));
    }
    // Takes up the spare height, so a short page keeps its boxes at the top.
    column->addStretch(1);
    return content;
}
