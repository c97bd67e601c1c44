/*
 * Builds the read-only page of one vendor from the record it is given, then reads the vendor's
 * invoices and shows them as tappable cards. The page constructor lays out the vendor's data,
 * contacts and addresses in one pass, shows the invoice area empty and starts the invoice read,
 * whose answer rebuilds that area alone. An address block reads the provinces of its own country
 * in the same manner. Both reads are coroutines that can outlast their widget, so they hold a
 * QPointer and test it after waiting, before touching a member. Labels carry object names, by
 * which the shown() lookups find their text.
 */
#include "modules/vendor/vendor_details_screen.h"
#include "core/logging.h"
#include "Api/api_request.h"
#include "shared/forms/form_screen.h"

#include "Api/crud_api.h"
#include "Api/get_list_api.h"
#include "ui/lookup_read.h"
#include "core/detach.h"
#include "core/json.h"
#include "core/money.h"
#include "generated/intl/messages_all.h"
#include "modules/vendor/vendor_forms.h"
#include "modules/vendor/vendor_invoice_forms.h"
#include "modules/vendor/vendor_parts.h"
#include "modules/vendor/vendor_view_screen.h"
#include "shared/components/components.h"
#include "shared/components/tap_card.h"
#include "shared/list/entity_parts.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/icons.h"
#include "ui/style_roles.h"
#include "ui/text.h"
#include "widgets/actions/send_fax_using_number_widget.h"
#include "widgets/actions/send_sms_using_number_widget.h"
#include "widgets/appBar/screen_bars.h"
#include "widgets/container/custom_container_border.h"
#include "shared/forms/edit_forms.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QToolButton>

namespace vendors::details {

// Copies the texts into boxes and keeps nothing of the contact. The details page passes an empty
// object for an entry that is no object, so such an entry still gets its three boxes.
ContactPersonWidget::ContactPersonWidget(const boost::json::object& contact, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("contactBlock"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(valueBox(QStringLiteral("Name"), json::textOr(contact, "name")));
    column->addWidget(valueBox(QStringLiteral("Email"), json::textOr(contact, "email")));
    column->addWidget(valueBox(QStringLiteral("Phone"), json::textOr(contact, "phone")));
}

// Takes one of two paths. Without a country the boxes are built before the constructor returns, so
// shownReady() is emitted before a caller can connect to it; isLoading() is false by then. With a
// country a busy bar fills the block until loadProvinces() calls build().
AddressWidget::AddressWidget(boost::json::object address, QWidget* parent)
    : QWidget(parent)
    , address_(std::move(address))
    , column_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("addressBlock"));
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(8);
    const QString country = json::textOr(address_, "country");
    if (country.isEmpty()) {
        // With no provinces to search, a stored province is shown by its code.
        build({});
        return;
    }
    // Set before the read starts: a QCoro task runs from the call up to its first wait, and
    // build() is what clears the flag and removes the bar.
    loading_ = true;
    auto* busy = new QProgressBar;
    busy->setObjectName(QStringLiteral("busy"));
    // An empty range makes Qt draw a moving bar without a percentage.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setMaximumWidth(120);
    column_->addWidget(busy, 0, Qt::AlignCenter);
    detach(loadProvinces(country));
}

// The country is taken by value because the coroutine goes on after the constructor's local text
// is gone; a reference would dangle.
QCoro::Task<> AddressWidget::loadProvinces(QString country)
{
    QPointer<AddressWidget> self(this);
    auto request = GetListApi::fetchProvinces(country, ui::speaksOn(this));
    const LookupList answer = co_await request;
    // The block may have been destroyed during the wait, and from here on members are used.
    if (!self)
        co_return;
    // An answer without items still builds the block, which then shows the stored code as the
    // province.
    build(answer.items);
}

// Replaces whatever the column holds, the busy bar included, with the six boxes, so it can run
// with or without an earlier wait.
void AddressWidget::build(const boost::json::array& provinces)
{
    // takeAt() hands over the layout item, and deleting the item does not delete its widget, so
    // both are deleted here.
    while (QLayoutItem* item = column_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    loading_ = false;
    // The name of the stored province among the country's; the code itself when it is not there.
    QString province;
    // A missing or null province leaves the text empty. Otherwise the code is the fallback and a
    // match replaces it: with "ON" stored and an entry of id "ON" and name "Ontario" the box shows
    // "Ontario"; without such an entry it shows "ON".
    if (const auto* prov = address_.if_contains("prov"); prov && !prov->is_null()) {
        const QString code = json::textOf(*prov);
        province = code;
        for (const auto& entry : provinces) {
            const auto* item = entry.if_object();
            const auto* id = item ? item->if_contains("id") : nullptr;
            if (id && json::textOf(*id) == code) {
                province = json::textOr(*item, "name");
                break;
            }
        }
    }
    column_->addWidget(valueBox(QStringLiteral("Unit"), json::textOr(address_, "unit")));
    column_->addWidget(valueBox(QStringLiteral("Address"), json::textOr(address_, "address")));
    column_->addWidget(valueBox(QStringLiteral("City"), json::textOr(address_, "city")));
    column_->addWidget(valueBox(QStringLiteral("Province"), province));
    column_->addWidget(valueBox(QStringLiteral("Country"), json::textOr(address_, "country")));
    column_->addWidget(valueBox(QStringLiteral("Postal Code"), json::textOr(address_, "postal")));
    alignTextsToStart(this);
    // Comes last, so a listener finds the boxes in place and isLoading() false.
    emit shownReady();
}

// An empty result means either an empty value or no label of that name, as is the case while the
// provinces are still awaited.
QString AddressWidget::shown(const QString& caption) const
{
    const auto* label = findChild<QLabel*>(caption);
    return label ? label->text() : QString();
}

} // namespace vendors::details

// ---- InvoiceCard

namespace {

// The details' reload for the new-invoice form; nothing once the details have gone.
QCoro::Task<> reloadInvoices(QPointer<VendorDetailsScreen> details)
{
    if (!details)
        co_return;
    // Nothing of the details is used after this wait; fetchData() guards itself against the screen
    // going away meanwhile.
    auto fetching = details->fetchData();
    co_await fetching;
}

// Returns the label it was given, so naming fits inside an addWidget() call. The name is what
// shown() searches for.
QLabel* named(QLabel* label, const QString& name)
{
    label->setObjectName(name);
    return label;
}

} // namespace

// The texts are copied into labels and the invoice is not kept, so changed data needs a new card;
// rebuildInvoices() makes new ones after an accepted read.
InvoiceCard::InvoiceCard(const boost::json::object& invoice, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("invoiceCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* number = named(entity::label(QStringLiteral("#") + json::textOr(invoice, "invoice_number"), 20, 700, ColorManager::mainColorDark),
                         QStringLiteral("number"));
    auto* date = named(
        entity::label(QStringLiteral("Date: ") + json::textOr(invoice, "invoice_date"), 14, 400, ColorManager::material::grey),
        QStringLiteral("date"));
    column->addWidget(entity::pairRow(number, date));
    column->addSpacing(16);
    // This call also sets hasFiles_, which has its default value until then.
    column->addWidget(_buildAmountSection(invoice));
    column->addSpacing(8);
    const auto stamp = [&invoice](const char* key) { return formatTimestamp(json::textOr(invoice, key)); };
    column->addWidget(named(entity::label(QStringLiteral("Created: ") + stamp("created_at"), 12, 400, ColorManager::material::grey),
                            QStringLiteral("created")));
    column->addWidget(named(entity::label(QStringLiteral("Updated: ") + stamp("updated_at"), 12, 400, ColorManager::material::grey),
                            QStringLiteral("updated")));
}

// The pattern's "hh" together with "AP" gives the 12-hour clock: 14:30 becomes "02:30 PM" and
// 00:05 becomes "12:05 AM". For a text that does not parse the result is empty, and the card's
// line keeps just its "Created: " or "Updated: ".
QString InvoiceCard::formatTimestamp(const QString& text)
{
    const QDateTime time = vendors::dateTimeAsWritten(text);
    if (!time.isValid())
        return {};
    return QLocale(intl::defaultLocale()).toString(time, QStringLiteral("dddd, MMMM dd, yyyy hh:mm AP"));
}

// Returns a widget without a parent; the card's layout takes it over when it is added.
QWidget* InvoiceCard::_buildAmountSection(const boost::json::object& invoice)
{
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // Stored in cents; an amount that is no number shows "$" alone.
    const auto amount = [&invoice](const char* key) { return money::dollarsFromCents(invoice.if_contains(key), QStringLiteral("$")); };
    column->addWidget(_buildAmountRow(QStringLiteral("Total Before Tax"), amount("total_before_tax")));
    column->addWidget(_buildAmountRow(QStringLiteral("Tax"), amount("tax")));
    column->addWidget(_buildAmountRow(QStringLiteral("Shipping"), amount("shipping")));

    const auto* files = invoice.if_contains("files");
    // Files count as attached for a non-empty array or a non-empty text. A missing key, null, an
    // empty array, an empty text or a value of another type counts as none.
    hasFiles_ = files && ((files->is_array() && !files->get_array().empty()) || (files->is_string() && !files->get_string().empty()));
    auto* filesRow = new QWidget;
    auto* row = new QHBoxLayout(filesRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(entity::label(QStringLiteral("Files: "), 16));
    auto* mark = ui::plainLabel();
    // The name and the accessible name tell the two states apart without relying on the icon or
    // its colour.
    mark->setObjectName(hasFiles_ ? QStringLiteral("filesYes") : QStringLiteral("filesNo"));
    mark->setAccessibleName(hasFiles_ ? QStringLiteral("Files attached") : QStringLiteral("No files"));
    mark->setPixmap(vendors::icon(hasFiles_ ? vendors::Icon::CheckCircle : vendors::Icon::Block,
                                  hasFiles_ ? ColorManager::material::green : ColorManager::warningColor)
                        .pixmap(20, 20));
    row->addWidget(mark);
    row->addStretch(1);
    column->addWidget(filesRow);

    column->addSpacing(8);
    auto* line = new QFrame;
    line->setFixedHeight(1);
    ui::setRole(line, "vendor-rule");
    column->addWidget(line);
    column->addWidget(_buildAmountRow(QStringLiteral("Total"), amount("total"), true));
    return section;
}

// The title serves as the object name too, so it has to be unique within the card. shown("Tax")
// therefore returns the whole line, "Tax: " and the amount, not the amount alone.
QWidget* InvoiceCard::_buildAmountRow(const QString& title, const QString& value, bool isTotal)
{
    auto* label = entity::label(title + QStringLiteral(": ") + value, 16, isTotal ? 700 : 400,
                                isTotal ? ColorManager::mainColorDark : ColorManager::black);
    return named(label, title);
}

// Gives the line as displayed, prefix included: "date" returns a text starting with "Date: ".
QString InvoiceCard::shown(const QString& name) const
{
    const auto* label = findChild<QLabel*>(name);
    return label ? label->text() : QString();
}

// ---- VendorDetailsScreen

VendorDetailsScreen::VendorDetailsScreen(boost::json::object vendor, QWidget* parent)
    : QWidget(parent)
    , vendor_(std::move(vendor))
    , token_(api::storedToken())
{
    // After an edit a new details screen is built from the stored record, since the boxes here are
    // filled once and have no way to be refreshed.
    auto* bar = new DetailsAppBar({
        .title = QStringLiteral("Vendor Details"),
        .backScreenBuilder = [] { return new VendorViewScreen; },
        .record = vendor_,
        .editForm = [](const boost::json::object& vendor) { return forms::openEdit(u"VendorEditScreen", vendor); },
        .onEdited = [this](const boost::json::object& stored) { forms::showFresh(this, new VendorDetailsScreen(stored)); },
    });
    QVBoxLayout* column = entity::scrollingPage(this, bar, QStringLiteral("VendorDetailsScreen"), 16, ColorManager::material::pureWhite);
    column->setSpacing(8);
    using vendors::valueBox;

    column->addWidget(ui::heading(QStringLiteral("Contact Information"), nullptr, 14));
    column->addWidget(valueBox(QStringLiteral("Business Name"), json::textOr(vendor_, "name")));
    column->addWidget(valueBox(QStringLiteral("Email"), json::textOr(vendor_, "email")));
    const QString phone = json::textOr(vendor_, "phone");
    // The label gets its caption as a name here because this box is put together by hand, to hold
    // the send action beside the text.
    auto* phoneText = named(entity::label(phone, 14, 700), QStringLiteral("Phone"));
    column->addWidget(entity::box(QStringLiteral("Phone"),
                                  entity::pairRow(phoneText, new SendSmsUsingNumberWidget(phone, QStringLiteral("vendor"))),
                                  ColorManager::primaryBTNColorYellow));
    const QString fax = json::textOr(vendor_, "fax_number");
    auto* faxText = named(entity::label(fax, 14, 700), QStringLiteral("Fax number"));
    column->addWidget(entity::box(QStringLiteral("Fax number"),
                                  entity::pairRow(faxText, new SendFaxUsingNumberWidget(fax, QStringLiteral("vendors"))),
                                  ColorManager::primaryBTNColorYellow));

    // Returns a copy of the list, or an empty array when the key is missing or holds something
    // else, so null and a missing list both lead to the "No More" box.
    const auto entries = [this](const char* key) {
        const auto* list = vendor_.if_contains(key);
        return list && list->is_array() ? list->get_array() : boost::json::array();
    };
    column->addWidget(ui::heading(QStringLiteral("More Contact Information"), nullptr, 14));
    const boost::json::array contacts = entries("other_contacts");
    if (contacts.empty())
        column->addWidget(vendors::emptyBox(QStringLiteral("No More Contact Information"), QStringLiteral("noContacts")));
    for (const auto& contact : contacts)
        column->addWidget(new vendors::details::ContactPersonWidget(contact.is_object() ? contact.get_object() : boost::json::object()));
    column->addSpacing(16);

    column->addWidget(ui::heading(QStringLiteral("Address Information"), nullptr, 14));
    column->addWidget(valueBox(QStringLiteral("Unit"), json::textOr(vendor_, "unit")));
    column->addWidget(valueBox(QStringLiteral("Address"), json::textOr(vendor_, "address")));
    column->addWidget(valueBox(QStringLiteral("City"), json::textOr(vendor_, "city")));
    // The vendor's own province is shown as stored; the lookup of a name is done in the further
    // address blocks below.
    column->addWidget(valueBox(QStringLiteral("Province"), json::textOr(vendor_, "prov")));
    column->addWidget(valueBox(QStringLiteral("Country"), json::textOr(vendor_, "country")));
    column->addWidget(valueBox(QStringLiteral("Postal Code"), json::textOr(vendor_, "postal")));
    column->addWidget(ui::heading(QStringLiteral("More Address Information"), nullptr, 14));
    const boost::json::array addresses = entries("other_addresses");
    if (addresses.empty())
        column->addWidget(vendors::emptyBox(QStringLiteral("No More Address Information"), QStringLiteral("noAddresses")));
    for (const auto& address : addresses)
        column->addWidget(new vendors::details::AddressWidget(address.is_object() ? address.get_object() : boost::json::object()));
    column->addSpacing(16);

    auto* title = new QWidget;
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->addWidget(entity::label(QStringLiteral("Invoices"), 16, 700));
    titleRow->addStretch(1);
    auto* add = new QToolButton;
    add->setObjectName(QStringLiteral("addInvoiceButton"));
    add->setAccessibleName(QStringLiteral("Add invoice"));
    add->setIcon(vendors::icon(vendors::Icon::Add, ColorManager::mainColorDark));
    add->setIconSize(QSize(24, 24));
    add->setAutoRaise(true);
    add->setCursor(Qt::PointingHandCursor);
    titleRow->addWidget(add);
    addInvoice_ = add;
    column->addWidget(title);
    // The form gets a guarded pointer and not the screen itself, because it may call the refresh
    // after the details have been replaced.
    connect(add, &QToolButton::clicked, this, [this] {
        QPointer<VendorDetailsScreen> self(this);
        auto refresh = [self] { return reloadInvoices(self); };
        detach(components::navigateTo(this, new VendorInvoiceCreateScreen(json::textOr(vendor_, "id"), refresh)));
    });

    // The invoices have a container of their own, so a rebuild can clear their column without
    // touching the rest of the page.
    auto* invoices = new QWidget;
    invoices->setObjectName(QStringLiteral("invoiceArea"));
    invoiceColumn_ = new QVBoxLayout(invoices);
    invoiceColumn_->setContentsMargins(0, 0, 0, 0);
    invoiceColumn_->setSpacing(0);
    column->addWidget(invoices);
    column->addStretch(1);

    vendors::alignTextsToStart(this);
    // Needs invoiceColumn_, made just above. It shows "No Invoices" until the read started on the
    // next line is answered.
    rebuildInvoices();
    detach(fetchData());
}

// Reads the list, stores the outcome and rebuilds the cards. Of several reads under way, the one
// started last decides what shows, whatever the order of the answers.
QCoro::Task<> VendorDetailsScreen::fetchData()
{
    QPointer<VendorDetailsScreen> self(this);
    // Numbers this read. If the first read has 1 and a reload takes 2, a late answer to the first
    // finds 1 against 2 and is dropped, without a rebuild or a signal.
    const quint64 reading = ++reads_;
    const QString id = json::textOr(vendor_, "id");
    // The key and the query below name the same list, vendor and page, so a change to one has to
    // be made to the other.
    const QString key = ChildDataKey(QStringLiteral("VendorInvoices"), QStringLiteral("vendor_id"), id, page_);
    const RecordMap body = ListQuery::child(QStringLiteral("VendorInvoices"), page_, QStringLiteral("vendor_id"), id).toMap();
    auto read = CrudApi::getData(key, body, token_, session::Work::now());
    ApiResult result = co_await read;
    if (!self || reading != reads_)
        co_return; // a later read (the reload after a new invoice) decides what shows
    // Stored for a failed read too, so the earlier invoices are replaced; error_ then decides
    // whether cards are shown.
    invoices_ = std::move(result.data);
    error_ = result.statusCode != ApiResult::ok;
    if (error_)
        qCDebug(lcVendors).noquote() << QStringLiteral("Fetch-Error: status ") + QString::number(result.statusCode);
    rebuildInvoices();
    // Emitted after a failed read as well; hasError() tells the two apart.
    emit invoicesShown();
}

// Shows one of four states: "No Invoices" when a good answer is empty, that box and the error
// notice when a failed one is empty, the notice alone when a failed one still carries entries, and
// the cards otherwise.
void VendorDetailsScreen::rebuildInvoices()
{
    ui::clearLayout(invoiceColumn_);
    // Cleared along with the layout, so invoiceCards() does not mix cards of the previous list
    // with the new ones.
    cards_.clear();
    if (invoices_.empty()) {
        auto* none = vendors::emptyBox(QStringLiteral("No Invoices"), QStringLiteral("noInvoices"));
        invoiceColumn_->addWidget(none);
    }
    if (error_) {
        invoiceColumn_->addSpacing(8);
        // Reached for any status other than ok; the return keeps cards from being shown below the
        // notice.
        invoiceColumn_->addWidget(components::rateLimitDialog(this));
        return;
    }
    for (const auto& entry : invoices_) {
        const auto* invoice = entry.if_object();
        // Entries that are no objects are skipped, so there can be fewer cards than entries in
        // invoices().
        if (!invoice)
            continue;
        auto* frame = new TapCard;
        frame->setObjectName(QStringLiteral("invoiceFrame"));
        frame->setCursor(Qt::PointingHandCursor);
        // Lets the application style sheet paint the background of a custom widget.
        frame->setAttribute(Qt::WA_StyledBackground);
        ui::setRole(frame, "vendor-invoice-card");
        auto* inner = new QVBoxLayout(frame);
        inner->setContentsMargins(8, 8, 8, 8);
        auto* card = new InvoiceCard(*invoice);
        inner->addWidget(card);
        cards_.append(card);
        frame->setAccessibleName(QStringLiteral("Invoice ") + json::textOr(*invoice, "invoice_number"));
        invoiceColumn_->addSpacing(8);
        invoiceColumn_->addWidget(frame);
        invoiceColumn_->addSpacing(8);
        // The tap handler needs its own copy: the next read replaces invoices_, and a pointer into
        // it would dangle.
        const boost::json::object record = *invoice;
        connect(frame, &TapCard::tapped, this,
                [this, record] { detach(components::navigateTo(this, forms::openEdit(u"VendorInvoiceEditScreen", record))); });
    }
    // The constructor aligned the texts that existed then; labels made by a later rebuild need it
    // again.
    vendors::alignTextsToStart(invoiceColumn_->parentWidget());
}

QString VendorDetailsScreen::shown(const QString& caption) const
{
    const auto* label = findChild<QLabel*>(caption);
    return label ? label->text() : QString();
}

// Lists the cards in the order shown and leaves out those already destroyed, whose guarded
// pointers have become null.
QList<InvoiceCard*> VendorDetailsScreen::invoiceCards() const
{
    QList<InvoiceCard*> cards;
    for (const QPointer<InvoiceCard>& card : cards_)
        if (card)
            cards.append(card);
    return cards;
}
