/*
 * Shows customers as a searchable, paged grid of cards and opens the details of the card that is
 * activated. The screen mostly configures its list base: it names the model and search keys and
 * supplies functions that create a card and bind a record to it. Binding turns the record into
 * display texts through the static helpers of CustomerViewScreen and writes them into labels found
 * by their caption. A card also remembers the link in its e-mail text, makes values selectable
 * under the mouse and opens the link through the URL launcher plugin.
 */
#include "modules/customer/customer_view_screen.h"
#include "core/logging.h"
#include "core/money.h"
#include "shared/assets/asset_names.h"

#include "core/channels.h"
#include "core/detach.h"
#include "core/server_text.h"
#include "core/json.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "shared/list/record_list_model.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/style_roles.h"
#include "ui/text.h"

#include <plugin_api.h>

#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr assets::Asset userIcon = assets::icons::duotoneGeneralUser;

// The address a click on the e-mail field opens: its first e-mail address (as a mailto: link), else its
// first web address; empty when it holds neither.
QString linkOf(const QString& text)
{
    // Static, so the patterns are compiled once and not for each bound card. An e-mail address
    // wins even when a web address stands before it in the text.
    static const QRegularExpression email(QStringLiteral(R"([A-Za-z0-9._%+\-]+@[A-Za-z0-9.\-]+\.[A-Za-z]{2,})"));
    static const QRegularExpression web(QStringLiteral(R"((https?://[^\s<>"]+|www\.[^\s<>"]+))"));
    if (const auto match = email.match(text); match.hasMatch())
        return QStringLiteral("mailto:") + match.captured(0);
    if (const auto match = web.match(text); match.hasMatch())
        return match.captured(0).startsWith(QLatin1String("www.")) ? QStringLiteral("https://") + match.captured(0) : match.captured(0);
    return {};
}

} // namespace

// ---- CustomerViewScreen

CustomerViewScreen::CustomerViewScreen(QWidget* parent)
    : ModuleListScreen(
          {
              .loader = {.model = model, .paging = true, .reloadKeepsRows = true},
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
        // An index without a record opens nothing. The record is handed to the details route, so
        // that screen starts from what the list already holds.
        if (const auto* record = RecordListModel::recordOf(index))
            openDetails(routes::create(route::CustomerDetailsScreen, *record));
    });
    // Runs last, when the card action is already connected.
    start();
}

// Changes the first character only: "acme ltd" becomes "Acme ltd", and capitals further on stay as
// they are.
QString CustomerViewScreen::capitalizeFirstLetter(const QString& text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1);
}

// The fallback covers a missing or null business name. An empty string counts as a name and gives
// an empty title.
QString CustomerViewScreen::titleOf(const boost::json::object& record)
{
    const auto* name = record.if_contains("organization_name");
    return capitalizeFirstLetter(name && !name->is_null() ? json::textOf(*name) : QStringLiteral("Not Business"));
}

// Only the salutation is capitalised: "mr" and "jane doe" give "Mr jane doe".
QString CustomerViewScreen::nameOf(const boost::json::object& record)
{
    return capitalizeFirstLetter(json::textAt(record, "salutation")) + QLatin1Char(' ') + json::textAt(record, "name");
}

// Each step passes a null pointer on, so a customer with no statement, a statement that is not an
// object, or one without a closing balance ends at the "$0.00" fallback.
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
    QLabel* label = ui::caption(text, parent, 11);
    ui::setRole(label, "customer-card-text");
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    return label;
}

// The ignored horizontal size policy keeps a long value from widening its column; without word
// wrap it stays on one line and is clipped at the edge.
QLabel* valueLabel(QWidget* parent, bool link)
{
    auto* label = ui::plainLabel({}, parent);
    label->setFont(styles::dmSansFont(13, 600));
    ui::setRole(label, link ? "customer-card-link" : "customer-card-text");
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    label->setWordWrap(false);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

} // namespace

CustomerCard::CustomerCard(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("customerCard"));
    ui::setRole(this, "customer-card");
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(4);

    title_ = ui::plainLabel({}, this);
    title_->setObjectName(QStringLiteral("cardTitle"));
    title_->setFont(styles::dmSansFont(16, 700));
    ui::setRole(title_, "customer-card-text");
    title_->setAlignment(Qt::AlignCenter);
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(title_);

    // Each pair takes two grid rows, the caption above its value: pair row 1 lands in grid rows 2
    // and 3. The caption text is also the key in values_, which bind() and value() compare
    // against, so a caption reworded here must be reworded in bind() too.
    const auto addPair = [this](QGridLayout* grid, int row, int col, const QString& text, bool link) {
        auto* holder = grid->parentWidget();
        grid->addWidget(caption(text, holder), row * 2, col);
        QLabel* value = valueLabel(holder, link);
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
    email_ = addPair(bottomGrid, 0, 0, QStringLiteral("Email"), true);
    // The label receives its own mouse events, so the card has to watch it to notice a click on
    // the address.
    email_->installEventFilter(this);
    addPair(bottomGrid, 1, 0, QStringLiteral("Phone"), false);
    column->addWidget(bottom_, 0, Qt::AlignLeading);
    column->addStretch(1);
}

// A card can be bound again to another record, so every text is worked out anew and nothing of the
// former customer remains. The texts are cut before they are compared, because the labels hold the
// cut form.
void CustomerCard::bind(const boost::json::object& record, int position)
{
    // Neighbouring cards alternate between two looks (app/styles/40-lists.qss).
    ui::setState(this, "odd", position % 2 == 1);
    // A value of any size costs what a card shows of it.
    const auto shown = [](const QString& text) {
        return text.size() > ui::plainTextLimit ? servertext::cut(text, ui::plainTextLimit) : text;
    };
    const QString title = shown(CustomerViewScreen::titleOf(record));
    if (title_->text() != title) {
        title_->setText(title);
        title_->setAccessibleName(title);
    }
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
        text = shown(text);
        // The accessible name joins caption and value, as in "Phone: 555", because the value label
        // alone would not say what it shows.
        const QString spoken = name + QStringLiteral(": ") + text;
        if (label->accessibleName() != spoken)
            label->setAccessibleName(spoken);
        if (label->text() != text)
            label->setText(text); // a label set again would be laid out again
    }
    // Taken from the text on the card after the loop has set it, so the link always belongs to the
    // record now shown. Without an address it is empty, and clicks are then ignored.
    emailLink_ = linkOf(email_->text());
}

bool CustomerCard::event(QEvent* event)
{
    // The values can be selected with the mouse while it is over the card: a selectable label lays its
    // text out as a document, so only the card under the mouse pays for it. A selection made stays.
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        const bool over = event->type() == QEvent::Enter;
        // Entering makes all values selectable. Leaving turns that off except for a label with
        // selected text, so the user can still copy it.
        for (auto& [name, label] : values_)
            if (over || !label->hasSelectedText())
                label->setTextInteractionFlags(over ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
    }
    return QFrame::event(event);
}

bool CustomerCard::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the e-mail address (not a selection) opens it, as a link would.
    if (watched == email_ && event->type() == QEvent::MouseButtonRelease && !emailLink_.isEmpty()) {
        // The cast is valid because the condition above has already checked the event type.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const int textWidth = email_->fontMetrics().horizontalAdvance(email_->text());
        // The label can be wider than its text, so the clickable area is worked out from the text
        // width and the alignment. In a 200 pixel label with 120 pixels of text, read left to
        // right, only the left 120 react; text longer than the label is capped at the label's
        // width.
        const QRect textArea = QStyle::alignedRect(email_->layoutDirection(), email_->alignment(),
                                                   QSize(std::min(textWidth, email_->width()), email_->height()), email_->rect());
        // Dragging to select text also ends in a button release, hence the check for a selection.
        if (mouse->button() == Qt::LeftButton && !email_->hasSelectedText() && textArea.contains(mouse->position().toPoint()))
            openLink(emailLink_);
    }
    // The event is passed on, not swallowed, so the label still gets the release it needs for its
    // own text selection.
    return QFrame::eventFilter(watched, event);
}

QString CustomerCard::title() const
{
    return title_->text();
}

// An unknown caption gives an empty string, the same as a known one whose value is empty.
QString CustomerCard::value(const QString& caption) const
{
    for (const auto& [name, label] : values_) {
        if (name == caption)
            return label->text();
    }
    return {};
}

void CustomerCard::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The two columns take at most 40 % of the window each, the contact lines at most 80 %.
    const int window = this->window() ? this->window()->width() : width();
    // 28 is the sum of the column's left and right margins, 14 each, so it must change along with
    // them.
    const int inner = width() - 28;
    top_->setMaximumWidth(std::min(inner, int(window * 0.8)));
    bottom_->setMaximumWidth(std::min(inner, int(window * 0.8)));
    // Minimum and maximum are set to the same width, which fixes it. The value labels ask for no
    // width of their own, so without the minimum each block would shrink to its captions. In a
    // 1000 pixel window a 400 pixel card gives min(372, 800) = 372; in a 400 pixel window a 390
    // pixel card gives min(362, 320) = 320.
    top_->setMinimumWidth(std::min(inner, int(window * 0.8)));
    bottom_->setMinimumWidth(std::min(inner, int(window * 0.8)));
}

void CustomerCard::openLink(const QString& link)
{
    boost::json::object arguments{{"url", link.toStdString()}};
    // The link and arguments are parameters, not captures. The lambda object is gone once this
    // statement ends, and captures would go with it, while parameters live in the coroutine until
    // the launch has answered. Nothing refers to the card, so it may be destroyed meanwhile; a
    // failed launch is only logged.
    detach([](QString link, boost::json::object arguments) -> QCoro::Task<> {
        const auto result = co_await channels::invoke(plugins::kUrlLauncherChannel, "launchUrl", std::move(arguments));
        if (!result.ok())
            qCDebug(lcCustomers).noquote() << QStringLiteral("Could not launch ") + link;
    }(link, std::move(arguments)));
}
