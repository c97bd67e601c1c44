#include "modules/customer/customer_view_screen.h"
#include "core/logging.h"
#include "core/money.h"
#include "shared/assets/asset_names.h"

#include "core/channels.h"
#include "core/detach.h"
#include "core/json.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "shared/list/record_list_model.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/text.h"

#include <plugin_api.h>

#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString userIcon = assets::icons::duotoneGeneralUser;

// Web addresses (and, for the e-mail field, e-mail addresses) as links; the rest as plain text.
QString linkified(const QString& text, bool emails)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"((https?://[^\s<>"]+|www\.[^\s<>"]+)|([A-Za-z0-9._%+\-]+@[A-Za-z0-9.\-]+\.[A-Za-z]{2,}))"));
    QString html;
    qsizetype at = 0;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        const bool isEmail = !match.captured(2).isEmpty();
        if (isEmail && !emails)
            continue;
        html += text.mid(at, match.capturedStart() - at).toHtmlEscaped();
        const QString shown = match.captured(0);
        QString href = isEmail ? QStringLiteral("mailto:") + shown : shown;
        if (href.startsWith(QLatin1String("www.")))
            href.prepend(QStringLiteral("https://"));
        html += QStringLiteral("<a href=\"%1\">%2</a>").arg(href.toHtmlEscaped(), shown.toHtmlEscaped());
        at = match.capturedEnd();
    }
    html += text.mid(at).toHtmlEscaped();
    return html;
}

} // namespace

// ---- CustomerViewScreen

CustomerViewScreen::CustomerViewScreen(QWidget* parent)
    : ModuleListScreen(
          {
              .loader = {.model = model, .paging = true},
              .iconPath = userIcon,
              .entityName = QStringLiteral("Customers"),
              .addScreenBuilder = [] { return routes::create(route::CustomerCreateScreen); },
              .showAddButton = true,
              .searchKeys = {{QStringLiteral("account_id"), QStringLiteral("Account ID")},
                             {QStringLiteral("organization_name"), QStringLiteral("Business Name")},
                             {QStringLiteral("name"), QStringLiteral("Name")},
                             {QStringLiteral("email"), QStringLiteral("Email")},
                             {QStringLiteral("phone"), QStringLiteral("Phone")}},
              .initialSearchKey = QStringLiteral("name"),
              .grid = {.columnsForWidth = &ModuleListScreen::familyColumns,
                       .aspectRatio = 1.5,
                       .spacing = 8,
                       .createCard = [](QWidget* parent) { return new CustomerCard(parent); },
                       .bindCard = [](QWidget* card, const boost::json::object& record,
                                      int position) { static_cast<CustomerCard*>(card)->bind(record, position); }},
              .onOpen = {},
          },
          parent)
{
    setObjectName(QStringLiteral("CustomerViewScreen"));
    // Set here: the action needs the screen.
    connect(grid(), &CardGridView::cardActivated, this, [this](const QModelIndex& index) {
        if (const auto* record = RecordListModel::recordOf(index))
            openDetails(routes::create(route::CustomerDetailsScreen, *record));
    });
    start();
}


QString CustomerViewScreen::capitalizeFirstLetter(const QString& text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1);
}

QString CustomerViewScreen::titleOf(const boost::json::object& record)
{
    const auto* name = record.if_contains("organization_name");
    return capitalizeFirstLetter(name && !name->is_null() ? json::textOf(*name) : QStringLiteral("Not Business"));
}

QString CustomerViewScreen::nameOf(const boost::json::object& record)
{
    return capitalizeFirstLetter(json::textAt(record, "salutation")) + QLatin1Char(' ') + json::textAt(record, "name");
}

QString CustomerViewScreen::balanceOf(const boost::json::object& record)
{
    const auto* statement = record.if_contains("latest_statement");
    const auto* object = statement ? statement->if_object() : nullptr;
    const auto* closing = object ? object->if_contains("closing_balance") : nullptr;
    return money::dollarsFromCents(closing, QStringLiteral("$0.00"));
}

// ---- CustomerCard

namespace {

QLabel* caption(const QString& text, QWidget* parent)
{
    return ui::caption(text, parent, 11);
}

QLabel* valueLabel(QWidget* parent, bool links)
{
    auto* label = ui::plainLabel({}, parent);
    label->setFont(styles::dmSansFont(13, 600));
    label->setTextFormat(links ? Qt::RichText : Qt::PlainText);
    label->setTextInteractionFlags(links ? Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                         : Qt::TextSelectableByMouse);
    label->setWordWrap(false);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

} // namespace

CustomerCard::CustomerCard(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("customerCard"));
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(4);

    title_ = ui::plainLabel({}, this);
    title_->setObjectName(QStringLiteral("cardTitle"));
    title_->setFont(styles::dmSansFont(16, 700));
    title_->setAlignment(Qt::AlignCenter);
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(title_);

    const auto addPair = [this](QGridLayout* grid, int row, int col, const QString& text, bool links) {
        auto* holder = grid->parentWidget();
        grid->addWidget(caption(text, holder), row * 2, col);
        QLabel* value = valueLabel(holder, links);
        value->setObjectName(text);
        grid->addWidget(value, row * 2 + 1, col);
        values_.append({text, value});
        return value;
    };

    top_ = new QWidget(this);
    auto* topGrid = new QGridLayout(top_);
    topGrid->setContentsMargins(0, 0, 0, 0);
    topGrid->setHorizontalSpacing(12);
    topGrid->setVerticalSpacing(1);
    addPair(topGrid, 0, 0, QStringLiteral("Account ID"), false);
    addPair(topGrid, 1, 0, QStringLiteral("Name"), false);
    addPair(topGrid, 0, 1, QStringLiteral("Billing start date"), false);
    addPair(topGrid, 1, 1, QStringLiteral("Account Summary"), false);
    column->addWidget(top_, 0, Qt::AlignLeading);

    bottom_ = new QWidget(this);
    auto* bottomGrid = new QGridLayout(bottom_);
    bottomGrid->setContentsMargins(0, 0, 0, 0);
    bottomGrid->setVerticalSpacing(1);
    QLabel* email = addPair(bottomGrid, 0, 0, QStringLiteral("Email"), true);
    QLabel* phone = addPair(bottomGrid, 1, 0, QStringLiteral("Phone"), true);
    connect(email, &QLabel::linkActivated, this, [this](const QString& link) { openLink(link, false); });
    connect(phone, &QLabel::linkActivated, this, [this](const QString& link) { openLink(link, true); });
    column->addWidget(bottom_, 0, Qt::AlignLeading);
    column->addStretch(1);
}

void CustomerCard::bind(const boost::json::object& record, int position)
{
    // Neighbouring cards alternate between two schemes.
    const bool odd = position % 2 == 1;
    setStyleSheet(QStringLiteral("QFrame#customerCard { background: %1; border: 1px solid %2; border-radius: 12px; }"
                                 "QLabel { background: transparent; border: none; color: %3; }")
                      .arg(styles::css(odd ? ColorManager::secondColorHalfOpaque : ColorManager::white),
                           styles::css(odd ? ColorManager::secondColor : ColorManager::material::grey300),
                           styles::css(ColorManager::mainColorDark)));
    // Texts start at the reading direction's start edge, whatever script they are written in.
    const Qt::Alignment start = (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
    for (QLabel* label : findChildren<QLabel*>())
        if (label != title_)
            label->setAlignment(start);
    const QString title = CustomerViewScreen::titleOf(record);
    title_->setText(title);
    title_->setAccessibleName(title);
    for (auto& [name, label] : values_) {
        QString text;
        if (name == QLatin1String("Account ID"))
            text = json::textAt(record, "account_id");
        else if (name == QLatin1String("Name"))
            text = CustomerViewScreen::nameOf(record);
        else if (name == QLatin1String("Billing start date"))
            text = json::textAt(record, "billing_start_date");
        else if (name == QLatin1String("Account Summary"))
            text = CustomerViewScreen::balanceOf(record);
        else if (name == QLatin1String("Email"))
            text = json::textAt(record, "email");
        else if (name == QLatin1String("Phone"))
            text = json::textAt(record, "phone");
        label->setAccessibleName(name + QStringLiteral(": ") + text);
        label->setProperty("plainText", text);
        if (name == QLatin1String("Email") || name == QLatin1String("Phone"))
            label->setText(linkified(text, name == QLatin1String("Email")));
        else
            label->setText(text);
    }
}

QString CustomerCard::title() const
{
    return title_->text();
}

QString CustomerCard::value(const QString& caption) const
{
    for (const auto& [name, label] : values_) {
        if (name == caption)
            return label->property("plainText").toString();
    }
    return {};
}

void CustomerCard::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The two columns take at most 40 % of the window each, the contact lines at most 80 %.
    const int window = this->window() ? this->window()->width() : width();
    const int inner = width() - 28;
    top_->setMaximumWidth(std::min(inner, int(window * 0.8)));
    bottom_->setMaximumWidth(std::min(inner, int(window * 0.8)));
    top_->setMinimumWidth(std::min(inner, int(window * 0.8)));
    bottom_->setMinimumWidth(std::min(inner, int(window * 0.8)));
}

void CustomerCard::openLink(const QString& link, bool fromPhone)
{
    if (fromPhone && !link.startsWith(QLatin1String("tel:"))) {
        qCDebug(lcCustomers).noquote() << QStringLiteral("Unsupported link: ") + link;
        return;
    }
    boost::json::object arguments{{"url", link.toStdString()}};
    detach([](QString link, boost::json::object arguments) -> QCoro::Task<> {
        const auto result = co_await channels::invoke(plugins::kUrlLauncherChannel, "launchUrl", std::move(arguments));
        if (!result.ok())
            qCDebug(lcCustomers).noquote() << QStringLiteral("Could not launch ") + link;
    }(link, std::move(arguments)));
}
