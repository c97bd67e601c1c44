/*
 * Lays out a customer's invoice summary as one column of captioned values parted by dividers. The
 * constructor stores the summary and builds the column once; nothing rebuilds it, so a changed
 * summary needs a new widget. Amounts are texts from the summary with a dollar sign put in front,
 * and nothing is calculated here.
 */
#include "modules/overview_widget/invoice_card_overview.h"

#include "modules/customer/customer_detail_parts.h"
#include "shared/components/components.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/style_roles.h"
#include "ui/text.h"

#include <QLabel>
#include <QVBoxLayout>

InvoiceCardOverview::InvoiceCardOverview(boost::json::object summary, QWidget* parent)
    : QWidget(parent)
    , summary_(std::move(summary))
{
    setObjectName(QStringLiteral("InvoiceCardOverview"));
    build();
}

void InvoiceCardOverview::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(10);
    // An empty summary ends the build here, so the rows and dividers below are not made.
    if (summary_.empty()) {
        auto* none = ui::plainLabel(QStringLiteral("No Invoices"));
        none->setObjectName(QStringLiteral("noInvoices"));
        none->setFont(styles::dmSansFont(15, 600));
        column->addWidget(none, 0, Qt::AlignCenter);
        return;
    }
    using customers::textOf;
    // A missing key gives an empty value instead of a lone dollar sign. A "total_due" whose text
    // is 120.50 shows as $120.50.
    const auto amount = [this](std::string_view key) {
        return summary_.contains(key) ? QStringLiteral("$") + textOf(summary_, key) : QString();
    };
    // Used twice: as the value of its own row and inside the caption of the current charges.
    const QString dueDate = textOf(summary_, "invoice_due_date");
    column->addWidget(_buildInfoColumn(QStringLiteral("Total Amount Due"), amount("total_due")));
    column->addWidget(_buildHighlightedMessage(
        QStringLiteral("Web payments can take up to 2 business days to be reflected here in your Account Overview")));
    column->addWidget(components::myDivider());
    column->addWidget(_buildInfoColumn(QStringLiteral("Payment Due Date"), dueDate));
    column->addWidget(components::myDivider());
    column->addWidget(_buildInfoColumn(QStringLiteral("Current Charges (") + dueDate + QLatin1Char(')'), amount("total_due_this_invoice")));
    column->addWidget(components::myDivider());
    column->addWidget(_buildInfoColumn(QStringLiteral("Balance Forward"), amount("total_due_from_previous_invoice")));
}

QWidget* InvoiceCardOverview::_buildInfoColumn(const QString& caption, const QString& value)
{
    // Made without a parent; adding it to the column in build() hands it to this widget.
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* top = ui::plainLabel(caption);
    top->setFont(styles::dmSansFont(13, 500));
    ui::setRole(top, "invoice-overview-caption");
    auto* bottom = ui::plainLabel(value);
    // The value is named after its caption, so the name of the current charges value contains the
    // due date and changes with it.
    bottom->setObjectName(caption);
    bottom->setFont(styles::dmSansFont(18, 700));
    ui::setRole(bottom, "invoice-overview-value");
    column->addWidget(top);
    column->addWidget(bottom);
    return box;
}

QWidget* InvoiceCardOverview::_buildHighlightedMessage(const QString& text)
{
    auto* label = ui::plainLabel(text);
    label->setObjectName(QStringLiteral("highlightedMessage"));
    label->setWordWrap(true);
    label->setFont(styles::dmSansFont(13, 500));
    ui::setRole(label, "invoice-overview-message");
    return label;
}
