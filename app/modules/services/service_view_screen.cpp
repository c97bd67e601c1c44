/*
 * Shows the services as a searchable grid of cards and holds the type texts that the cards, the
 * details page and the forms share. The constructor hands the base list its whole configuration,
 * including the callbacks that create and bind cards, then connects the tap and starts the list.
 * Screens opened from here receive a refresh operation instead of a pointer to the list, so they
 * can ask for a new fetch even after the list is gone.
 */
#include "modules/services/service_view_screen.h"

#include "core/json.h"
#include "modules/services/service_details_screen.h"
#include "modules/services/service_form_screen.h"
#include "shared/assets/asset_names.h"
#include "shared/list/record_list_model.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/style_roles.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace services {

// typeText() pairs these values with its shown texts by position, so a new type must be added at
// the same index in both lists.
const QStringList typeValues{QStringLiteral("onetime"), QStringLiteral("daily"), QStringLiteral("weekly"), QStringLiteral("monthly"),
                             QStringLiteral("yearly")};

// Finds the value's index and returns the text at that index: "weekly" is at 2 and gives "Weekly".
// The comparison is case-sensitive, so "Weekly" as a stored value gives none.
std::optional<QString> typeText(const QString& value)
{
    static const QStringList shown{QStringLiteral("One time"), QStringLiteral("Daily"), QStringLiteral("Weekly"), QStringLiteral("Monthly"),
                                   QStringLiteral("Yearly")};
    const qsizetype at = typeValues.indexOf(value);
    if (at < 0)
        return std::nullopt;
    return shown[at];
}

// An unlisted type such as "hourly" appears on the card as it is, while detailsTypeText() shows
// "N/A" for it.
QString cardTypeText(const boost::json::object& service)
{
    const QString type = json::textOr(service, "type", QString());
    return typeText(type).value_or(type);
}

QString detailsTypeText(const boost::json::object& service)
{
    return typeText(json::textOr(service, "type", QString())).value_or(QStringLiteral("N/A"));
}

} // namespace services

namespace {

constexpr assets::Asset serviceIcon = assets::icons::duotoneCommunicationChatSmile;

// Not a coroutine lambda: the operation may be copied and dropped while the fetch runs.
QCoro::Task<> refreshList(QPointer<ServiceViewScreen> list)
{
    // Tested when the operation runs, not when it is handed out: if the list has been destroyed by
    // then, the task completes without fetching.
    if (list)
        co_await list->fetchData();
}

} // namespace

// The search keys are the record's own keys, so the attribute shown as "Price" searches "amount".
// The static_cast in bindCard holds because createCard makes nothing but ServiceCard objects. The
// callbacks that capture this are only stored while the base class is being built and need the
// finished screen when they run.
ServiceViewScreen::ServiceViewScreen(QWidget* parent)
    : ModuleListScreen(
          {
              .loader = {.model = model, .reloadKeepsRows = true},
              .iconPath = serviceIcon,
              .entityName = QStringLiteral("Services"),
              .addScreenBuilder = [this] { return new ServiceCreateScreen(refreshOperation()); },
              .showAddButton = true,
              .searchKeys = {{QStringLiteral("name"), QStringLiteral("Name")},
                             {QStringLiteral("type"), QStringLiteral("Type")},
                             {QStringLiteral("category"), QStringLiteral("Category")},
                             {QStringLiteral("amount"), QStringLiteral("Price")}},
              .initialSearchKey = QStringLiteral("name"),
              .grid = {.columnsForWidth = &ModuleListScreen::familyColumns,
                       .fixedHeight = 150,
                       .spacing = 8,
                       .createCard = [](QWidget* parent) { return new ServiceCard(parent); },
                       .bindCard = [](QWidget* card, const boost::json::object& record,
                                      int position) { static_cast<ServiceCard*>(card)->bind(record, position); }},
              .placeholderHeight = 100,
              .bodyGap = 0,
              .background = ColorManager::white,
          },
          parent)
{
    setObjectName(QStringLiteral("ServiceViewScreen"));
    // An index without a record opens nothing. The details screen takes its record by value, so it
    // keeps its own copy, independent of later changes to the rows.
    connect(grid(), &CardGridView::cardActivated, this, [this](const QModelIndex& index) {
        if (const auto* record = RecordListModel::recordOf(index))
            openDetails(new ServiceDetailsScreen(*record, refreshOperation()));
    });
    // Comes last, once the name and the tap handler are in place.
    start();
}

QCoro::Task<> ServiceViewScreen::fetchData()
{
    co_await loader()->fetchData();
}

// Captures a guarded pointer and not this, because the details page and the create form store the
// operation and may run it after the list is closed.
services::Refresh ServiceViewScreen::refreshOperation()
{
    QPointer<ServiceViewScreen> self(this);
    return [self] { return refreshList(self); };
}

// ---- ServiceCard

namespace {

} // namespace

ServiceCard::ServiceCard(QWidget* parent)
    : RecordCard(parent)
{
    setObjectName(QStringLiteral("serviceCard"));
    ui::setRole(this, "service-card");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(2);
    const auto caption = [this](const QString& text) {
        QLabel* label = entity::label(text, 11, 400, ColorManager::material::grey);
        label->setParent(this);
        return label;
    };
    column->addWidget(caption(QStringLiteral("Name")));
    // QWIDGETSIZE_MAX is Qt's largest widget size, so in effect the name has no width limit of its
    // own, unlike the values below, which stop at 100 pixels.
    name_ = entity::cardText(this, 16, 700, QWIDGETSIZE_MAX, QStringLiteral("name"));
    column->addWidget(name_);
    column->addSpacing(16);

    auto* row = new QGridLayout;
    row->setHorizontalSpacing(4);
    row->setVerticalSpacing(2);
    // Places a caption above its value in an odd grid column and gives the even column before it
    // the stretch. For at = 2 the texts go into column 5 and column 4 stretches.
    const auto addColumn = [&](int at, const QString& text, const QString& objectName) {
        QLabel* head = caption(text);
        entity::ElidedLabel* value = entity::cardText(this, 13, 600, 100, objectName);
        head->setMaximumWidth(100);
        value->setMaximumWidth(100);
        row->addWidget(head, 0, at * 2 + 1);
        row->addWidget(value, 1, at * 2 + 1);
        row->setColumnStretch(at * 2, 1);
        return value;
    };
    category_ = addColumn(0, QStringLiteral("Category"), QStringLiteral("category"));
    price_ = addColumn(1, QStringLiteral("Price"), QStringLiteral("price"));
    type_ = addColumn(2, QStringLiteral("Type"), QStringLiteral("type"));
    // The last stretch column balances those at 0, 2 and 4, so the free width is split evenly
    // around the three text columns.
    row->setColumnStretch(6, 1);
    column->addLayout(row);
    column->addStretch(1);
}

// Sets the look and all four texts on every call, so a card bound to another record keeps nothing
// of the previous one. Even positions are filled yellow and odd ones white, with the same yellow
// border on both.
void ServiceCard::bind(const boost::json::object& record, int position)
{
    setLook({.fill = position % 2 == 0 ? ColorManager::primaryBTNColorYellow : ColorManager::white,
             .border = ColorManager::primaryBTNColorYellow,
             .radius = 12});
    name_->setFullText(json::textOr(record, "name", QString()));
    category_->setFullText(json::textOr(record, "category", QStringLiteral("N/A")));
    price_->setFullText(QStringLiteral("$") + json::textOr(record, "amount", QStringLiteral("N/A")));
    type_->setFullText(services::cardTypeText(record));
    relayout();
}

// Returns the full text even where the card shows it shortened. Any caption other than the first
// three falls through to the type.
QString ServiceCard::value(const QString& caption) const
{
    const entity::ElidedLabel* label = caption == QLatin1String("Name") ? name_
        : caption == QLatin1String("Category")                          ? category_
        : caption == QLatin1String("Price")                             ? price_
                                                                        : type_;
    return label->fullText();
}
