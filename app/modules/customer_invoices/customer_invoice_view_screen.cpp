/*
 * Lists the invoices of the customer whose id is stored under "customer_id" and opens a chosen one
 * as a PDF. The constructor describes the list to ModuleListScreen: what to ask for, under which
 * cache key, when reading is allowed, how to sort and which card to draw; start() then sets it
 * going. The grid binds cards to records, and a card's View button calls back into the screen,
 * which starts the download and shows an error bar if it goes wrong. The stored id is looked up
 * anew whenever it is needed, not kept in a member.
 */
#include "modules/customer_invoices/customer_invoice_view_screen.h"

#include "Api/api_types.h"
#include "Api/write_outcome.h"
#include "core/detach.h"
#include "core/json.h"
#include "core/logging.h"
#include "modules/customer/customer_detail_parts.h"
#include "shared/assets/asset_names.h"
#include "shared/components/components.h"
#include "shared/components/constants.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "shared/screen_parts/pdf_download.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/style_roles.h"
#include "ui/text.h"

#include <QDateTime>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr assets::Asset walletIcon = assets::icons::duotoneShoppingWallet;

// No value and an empty value are different results here; canRead refuses both, while the query
// and the key replace only the missing one.
std::optional<QString> storedCustomerId()
{
    return CacheHelper::getString(QStringLiteral("customer_id"));
}

// A download can end after the customer has moved on. A screen that is hidden by then, itself or
// through a hidden parent, gets no message.
void showError(const QWidget* context, const QString& text)
{
    if (!context->isVisible())
        return;
    ui::SnackBar bar;
    bar.text = text;
    bar.background = ColorManager::material::red;
    bar.duration = std::chrono::seconds(4);
    ui::showSnackBar(context, std::move(bar));
}

} // namespace

// createCard captures this so that a card can reach _viewInvoice. bindCard casts without a check,
// which holds as long as createCard makes nothing but CustomerInvoiceCard; changing the card's
// type means changing both.
CustomerInvoiceViewScreen::CustomerInvoiceViewScreen(QWidget* parent)
    : ModuleListScreen(
          {
              .loader = {.model = QStringLiteral("CustomerInvoice"),
                         .paging = false,
                         .query =
                             [](int page) {
                                 return ListQuery::child(QStringLiteral("CustomerInvoice"), page, QStringLiteral("customer_id"),
                                                         storedCustomerId().value_or(QString()))
                                     .toMap();
                             },
                         .dataKey =
                             [](int page) {
                                 // The customer's id goes into the key, so two customers who sign
                                 // in one after the other do not share a cached list.
                                 return ChildDataKey(QStringLiteral("CustomerInvoice"), QStringLiteral("customer_id"),
                                                     storedCustomerId().value_or(QStringLiteral("null")), page);
                             },
                         .canRead = [] { return storedCustomerId().has_value() && !storedCustomerId()->isEmpty(); },
                         .arrange = &CustomerInvoiceViewScreen::sortNewestFirst,
                         .failureShowsEmpty = true,
                         .reloadKeepsRows = true},
              .iconPath = walletIcon,
              .entityName = QStringLiteral("Invoices"),
              .addScreenBuilder = {},
              .showAddButton = false,
              .searchKeys = {{QStringLiteral("invoice_id"), QStringLiteral("Invoice Number")}},
              .initialSearchKey = QStringLiteral("invoice_id"),
              .grid = {.columnsForWidth = &ModuleListScreen::familyColumns,
                       .fixedHeight = 160,
                       .spacing = 8,
                       .createCard = [this](QWidget* parent) { return new CustomerInvoiceCard(this, parent); },
                       .bindCard = [](QWidget* card, const boost::json::object& record,
                                      int) { static_cast<CustomerInvoiceCard*>(card)->bind(record); }},
              .placeholderHeight = 110,
              .onOpen = {},
              .searchWhenEmpty = true,
          },
          parent)
{
    setObjectName(QStringLiteral("CustomerInvoiceViewScreen"));
    constants::setCurrentScreen(QStringLiteral("InvoiceCustomer"));
    start();
}

// Another screen may have set its own name while this one was hidden, and showing this one again
// runs no constructor, so the name is set at each show.
void CustomerInvoiceViewScreen::showEvent(QShowEvent* event)
{
    constants::setCurrentScreen(QStringLiteral("InvoiceCustomer"));
    ModuleListScreen::showEvent(event);
}

// A refresh asked for while a read is running is dropped, not queued. The reload is detached, so
// this returns without waiting for the reply.
void CustomerInvoiceViewScreen::refresh()
{
    if (!loader()->isLoading())
        detach(loader()->reload());
}

QString CustomerInvoiceViewScreen::totalOf(const boost::json::object& invoice)
{
    const auto* summary = invoice.if_contains("invoice_total_summary");
    const auto* object = summary ? summary->if_object() : nullptr;
    const auto* total = object ? object->if_contains("total_due_this_invoice") : nullptr;
    bool ok = false;
    const double amount = total && !total->is_null() ? json::textOf(*total).toDouble(&ok) : 0;
    return QStringLiteral("$") + QString::number(ok ? amount : 0.0, 'f', 2);
}

// Parses each date once, before sorting, instead of in every comparison, then moves the invoices
// back in their new order. March, none, May becomes May, March, none.
void CustomerInvoiceViewScreen::sortNewestFirst(boost::json::array& invoices)
{
    const auto timeOf = [](const boost::json::value& invoice) {
        const auto* object = invoice.if_object();
        const QString text = object ? json::textAt(*object, "created_at") : QString();
        return QDateTime::fromString(text, Qt::ISODateWithMs);
    };
    std::vector<std::pair<QDateTime, boost::json::value>> keyed;
    keyed.reserve(invoices.size());
    // timeOf finishes reading before emplace_back moves the invoice, since std::move is only a
    // cast. After this loop the array holds moved-from values until it is cleared and filled
    // again.
    for (auto& invoice : invoices)
        keyed.emplace_back(timeOf(invoice), std::move(invoice));
    // Stable, so invoices with equal times, and those without a valid one, keep the order in which
    // they arrived.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        // When just one of the two dates is valid, that alone decides; the times are compared only
        // if both are valid or both are not.
        if (a.first.isValid() != b.first.isValid())
            return a.first.isValid();
        return a.first > b.first;
    });
    invoices.clear();
    for (auto& [time, invoice] : keyed)
        invoices.push_back(std::move(invoice));
}

// Returns the task of invoicefiles::view without being a coroutine itself; the id is moved into
// the download at once, so nothing here depends on this function's parameter after it returns.
QCoro::Task<> CustomerInvoiceViewScreen::_viewInvoice(QString invoiceId)
{
    // A refusal shows the reply's "error" (else why, as any refusal is told).
    return invoicefiles::view(this, invoicefiles::download(std::move(invoiceId), loader()->token),
                              {.refused =
                                   [](const invoicefiles::Download& file) {
                                       // The text is chosen in steps: a JSON object with a usable
                                       // "error" gives those words, an object without one gives
                                       // the sentence for the status, and a body that is no JSON
                                       // object, a list for instance, gives the fixed text.
                                       const auto reply = json::parse(file.body);
                                       if (const auto* object = reply ? reply->if_object() : nullptr) {
                                           const auto said = json::string(*object, "error");
                                           const QString error = said ? WriteOutcome::serverWords(*said) : QString();
                                           return error.isEmpty() ? WriteOutcome::refusalSentence(file.status, file.body) : error;
                                       }
                                       qCDebug(lcCustomers).noquote() << QStringLiteral("Error viewing invoice: the reply is not JSON");
                                       return QStringLiteral("Error viewing file");
                                   },
                               .failed = customers::invoiceFailure,
                               .show = [this](const QString& text) { showError(this, text); }});
}

// ---- CustomerInvoiceCard

namespace {

// Puts the caption in row 0 and the value in row 1 of the given column, and returns the value
// label for bind to fill. The caption doubles as the value's object name, so renaming one renames
// the other.
QLabel* detail(QGridLayout* grid, int column, const QString& caption, bool highlighted)
{
    auto* top = ui::plainLabel(caption);
    top->setFont(styles::dmSansFont(12, 500));
    ui::setRole(top, "invoice-caption");
    auto* value = ui::plainLabel();
    value->setObjectName(caption);
    value->setFont(styles::dmSansFont(highlighted ? 18 : 14, highlighted ? 700 : 500));
    ui::setRole(value, highlighted ? "invoice-total" : "invoice-value");
    grid->addWidget(top, 0, column);
    grid->addWidget(value, 1, column);
    return value;
}

} // namespace

CustomerInvoiceCard::CustomerInvoiceCard(CustomerInvoiceViewScreen* screen, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("invoiceCard"));
    ui::setRole(this, "invoice-card");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 10);
    auto* grid = new QGridLayout;
    date_ = detail(grid, 0, QStringLiteral("Invoice Date"), false);
    due_ = detail(grid, 1, QStringLiteral("Due Date"), false);
    total_ = detail(grid, 2, QStringLiteral("Total"), true);
    // The grid and its labels were created without a parent; adding the grid to the card's own
    // layout makes the card their owner.
    column->addLayout(grid);
    auto* row = new QHBoxLayout;
    number_ = ui::plainLabel();
    number_->setObjectName(QStringLiteral("invoiceNumber"));
    number_->setFont(styles::dmSansFont(15, 700));
    ui::setRole(number_, "invoice-number");
    view_ = new QPushButton(QStringLiteral("View"));
    view_->setObjectName(QStringLiteral("viewInvoice"));
    view_->setIcon(ui::materialIcon(ui::MaterialIcon::Visibility, ColorManager::mainColor));
    row->addWidget(number_, 1);
    row->addWidget(view_);
    column->addLayout(row);
    // The pointer turns null when the screen is destroyed, so a click after that does nothing. The
    // lambda reads invoiceId_ at the click, so this one connection serves whichever invoice is
    // bound, and the id is passed by value, so a later bind does not change a download already
    // running.
    QPointer<CustomerInvoiceViewScreen> owner(screen);
    connect(view_, &QPushButton::clicked, this, [this, owner] {
        if (owner)
            detach(owner->_viewInvoice(invoiceId_));
    });
}

// The same card may be bound to one invoice after another, so each field is set here, even to an
// empty text; a skipped one would still show the previous invoice.
void CustomerInvoiceCard::bind(const boost::json::object& invoice)
{
    date_->setText(json::textAt(invoice, "invoice_date"));
    due_->setText(json::textAt(invoice, "invoice_due_date"));
    total_->setText(CustomerInvoiceViewScreen::totalOf(invoice));
    number_->setText(QStringLiteral("#") + json::textAt(invoice, "invoice_id"));
    // "id" is what the download asks for, while "invoice_id" above is the number that is shown and
    // searched.
    invoiceId_ = json::textAt(invoice, "id");
    // Reads the label filled above, so it has to come after it: invoice 1042 is announced as "View
    // #1042".
    view_->setAccessibleName(QStringLiteral("View ") + number_->text());
}

// A caption other than the three compared here gives the invoice number with its "#".
QString CustomerInvoiceCard::value(const QString& caption) const
{
    if (caption == QLatin1String("Invoice Date"))
        return date_->text();
    if (caption == QLatin1String("Due Date"))
        return due_->text();
    if (caption == QLatin1String("Total"))
        return total_->text();
    return number_->text();
}
