/*
 * Shows employee records as a grid of cards, filtered by a status button, with role ids turned
 * into names. The constructor configures the shared list screen, installs the row filter and
 * starts initialFetch(), which fills the role map before it loads the records, because a card
 * resolves its role names while it is bound. Choosing a status replaces the proxy's filter and
 * restyles the two buttons. Cards read the role map through a pointer back to the screen, so the
 * screen has to outlive their use.
 */
#include "modules/employees/employees_view_screen.h"

#include "Api/get_list_api.h"
#include "core/detach.h"
#include "core/json.h"
#include "modules/employees/staff_routes.h"
#include "shared/assets/asset_names.h"
#include "shared/components/components.h"
#include "shared/list/record_list_model.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/icons.h"
#include "ui/text.h"
#include "ui/style_roles.h"
#include "widgets/container/custom_container_border.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr assets::Asset employeesIcon = assets::icons::employeesTeamsEmployees;

// "active" in its text form: the number 1 and the text "1" alike.
QString activeText(const boost::json::object& record)
{
    const auto* value = record.if_contains("active");
    return value ? json::textOf(*value) : QString();
}

} // namespace

EmployeesViewScreen::EmployeesViewScreen(QWidget* parent)
    : ModuleListScreen(
          {
              .loader = {.model = model,
                         .paging = false,
                         .query =
                             [](int) {
                                 return RecordMap{{"model", "Employee"}};
                             }},
              .iconPath = employeesIcon,
              .entityName = QStringLiteral("Employee"),
              .addScreenBuilder = [] { return staff::employeeFormScreen(QStringLiteral("New Employee"), std::nullopt); },
              .showAddButton = true,
              .showEmptyAddButton = false,
              .searchKeys = {{QStringLiteral("name"), QStringLiteral("Name")},
                             {QStringLiteral("email"), QStringLiteral("Email")},
                             {QStringLiteral("phone"), QStringLiteral("Phone")}},
              .initialSearchKey = QStringLiteral("name"),
              .grid = {.columnsForWidth = &ModuleListScreen::familyColumns,
                       .fixedHeight = 280,
                       .spacing = 8,
                       .createCard = [this](QWidget* parent) { return new EmployeeCard(this, parent); },
                       .bindCard = [](QWidget* card, const boost::json::object& record,
                                      int position) { static_cast<EmployeeCard*>(card)->bind(record, position); }},
              .placeholderHeight = 110,
              .bodyGap = 8,
              .background = ColorManager::white,
          },
          parent)
{
    setObjectName(QStringLiteral("EmployeesViewScreen"));
    proxy()->setRowFilter(statusFilter());

    buttons_ = new QWidget;
    buttons_->setObjectName(QStringLiteral("statusButtons"));
    auto* row = new QHBoxLayout(buttons_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // The text is at once the caption, the object name and the status handed to selectStatus().
    // Renaming "Active" here alone would make its button select the "0" rows, because
    // statusFilter() compares with that word.
    const auto button = [this, row](const QString& text, int stretch) {
        auto* button = new QPushButton(text, buttons_);
        button->setObjectName(text);
        ui::setRole(button, "employee-filter");
        button->setMinimumHeight(40);
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(styles::dmSansFont(14, 700));
        row->addWidget(button, stretch);
        connect(button, &QPushButton::clicked, this, [this, text] { selectStatus(text); });
        return button;
    };
    active_ = button(QStringLiteral("Active"), 1);
    notActive_ = button(QStringLiteral("Not Active"), 2);
    buttons_->setMinimumWidth(300);
    setHeaderWidget(buttons_, true);
    restyleButtons();
    // The buttons step aside while the search is open.
    connect(searchField(), &SearchFieldWithFilter::searchChanged, buttons_,
            [this](const QString&, const QString&, bool searching) { buttons_->setVisible(!searching); });
    connect(grid(), &CardGridView::cardActivated, this, [this](const QModelIndex& index) {
        if (const auto* record = RecordListModel::recordOf(index))
            detach(components::navigateTo(this, staff::employeeDetailsScreen(*record)));
    });
    // Stays last: a QCoro task starts running at the call, so the beginning of the fetch already
    // executes inside this constructor and needs the finished set-up.
    detach(initialFetch());
}

QCoro::Task<> EmployeesViewScreen::initialFetch()
{
    // The screen can be destroyed while a request is running. The guard is taken before the first
    // suspension and tested after it, since touching a member of a destroyed screen would be
    // undefined behaviour.
    QPointer<EmployeesViewScreen> self(this);
    QCoro::Task<> roles = fetchRoles();
    co_await std::move(roles);
    if (!self)
        co_return;
    co_await loader()->fetchData();
}

QCoro::Task<> EmployeesViewScreen::fetchRoles()
{
    QPointer<EmployeesViewScreen> self(this);
    LookupList roles = co_await GetListApi::getRoles(GetListApi::silent);
    if (!self)
        co_return;
    // Cleared only once the answer is here, so the earlier names stay usable during a repeated
    // fetch. An answer without items leaves the map empty, and cards bound after it show no role
    // names.
    roleMap_.clear();
    for (const auto& item : roles.items) {
        const auto* object = item.if_object();
        if (!object || !object->contains("id") || !object->contains("name"))
            continue;
        // Keyed by text, so an id sent as 3 here is found for a record that lists "3". A repeated
        // id keeps the last name.
        roleMap_[json::stdTextOf(object->at("id"))] = object->at("name");
    }
    grid()->doLayout();
}

QStringList EmployeesViewScreen::getRolesByIds(const boost::json::object& employee) const
{
    return rolesOf(employee, roleMap_);
}

// An absent "roles", or one that is not an array, gives an empty list. Null ids, ids unknown to
// the map and names that are not strings are skipped. With 1 as "Admin" and 2 as "Driver", the
// roles [2, null, "1", 9] give "Driver", "Admin".
QStringList EmployeesViewScreen::rolesOf(const boost::json::object& employee, const boost::json::object& roleMap)
{
    QStringList names;
    const auto* roles = employee.if_contains("roles");
    if (!roles || !roles->is_array())
        return names;
    for (const auto& id : roles->get_array()) {
        if (id.is_null())
            continue;
        // Ids as texts and as numbers alike.
        const auto* name = roleMap.if_contains(json::stdTextOf(id));
        if (name && name->is_string())
            names.append(json::textOf(*name));
    }
    return names;
}

QString EmployeesViewScreen::addressOf(const boost::json::object& employee)
{
    return json::textOr(employee, "address", QStringLiteral("No Address")) + QStringLiteral(" | ") +
        json::textOr(employee, "city", QStringLiteral("No City")) + QStringLiteral(" | ") +
        json::textOr(employee, "postal", QStringLiteral("No Postal"));
}

// The new status has to be stored first, because both calls below read selectedStatus_. A text
// other than "Active" filters like "Not Active", but a button is highlighted only if its caption
// matches.
void EmployeesViewScreen::selectStatus(const QString& status)
{
    selectedStatus_ = status;
    restyleButtons();
    proxy()->setRowFilter(statusFilter()); // the rows again, with the new selection
}

// The wanted text is captured by value, so a filter keeps the status it was made with and a new
// one must be installed after each change. With "Active" selected, a record with active 1 passes
// and one with 0 does not. A record without the key gives an empty text and matches neither
// status.
std::function<bool(const boost::json::object&)> EmployeesViewScreen::statusFilter() const
{
    const QString wanted = selectedStatus_ == QLatin1String("Active") ? QStringLiteral("1") : QStringLiteral("0");
    return [wanted](const boost::json::object& record) { return activeText(record) == wanted; };
}

void EmployeesViewScreen::restyleButtons()
{
    for (QPushButton* button : {active_, notActive_}) {
        const bool selected = button->text() == selectedStatus_;
        ui::setState(button, "selected", selected);
    }
}

// ---- EmployeeCard

namespace {

// The trailing stretch takes the spare width, so icon and text stay together. The icon is aligned
// to the top to sit beside the first line when the text has several, as the roles can.
QWidget* iconLine(QWidget* parent, QWidget* text, ui::MaterialIcon icon)
{
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* mark = ui::plainLabel({}, line);
    mark->setPixmap(ui::materialPixmap(icon, ColorManager::mainColor, 16));
    row->addWidget(mark, 0, Qt::AlignTop);
    row->addWidget(text, 0);
    row->addStretch(1);
    return line;
}

} // namespace

EmployeeCard::EmployeeCard(const EmployeesViewScreen* list, QWidget* parent)
    : RecordCard(parent)
    , list_(list)
{
    setObjectName(QStringLiteral("employeeCard"));
    ui::setRole(this, "employee-card");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    name_ = entity::cardText(this, 16, 700, 300, QStringLiteral("name"));
    column->addWidget(name_);
    email_ = entity::cardText(this, 13, 400, 300, QStringLiteral("email"));
    column->addWidget(iconLine(this, email_, ui::MaterialIcon::Person));
    phone_ = entity::cardText(this, 13, 400, 300, QStringLiteral("phone"));
    column->addWidget(iconLine(this, phone_, ui::MaterialIcon::Info));
    roles_ = entity::label(QString(), 13, 500);
    roles_->setObjectName(QStringLiteral("roles"));
    roles_->setParent(this);
    column->addWidget(iconLine(this, roles_, ui::MaterialIcon::Check));
    column->addStretch(1);
    address_ = entity::label(QString(), 12);
    address_->setObjectName(QStringLiteral("address"));
    address_->setWordWrap(true);
    auto* box = new CustomContainerBorder({.borderColor = ColorManager::secondColor,
                                           .crossAxisAlignment = {},
                                           .alignment = Qt::AlignTop,
                                           .caption = QStringLiteral("Address Information"),
                                           .child = address_});
    box->setParent(this);
    box->setMaximumWidth(300);
    column->addWidget(box);
}

// Sets the colours and all five texts on each call, so nothing of a previously bound record
// remains. Cards alternate by position: 0 has the second colour as fill and a white border, 1 the
// reverse.
void EmployeeCard::bind(const boost::json::object& record, int position)
{
    const bool even = position % 2 == 0;
    setLook({.fill = even ? ColorManager::secondColor : ColorManager::white,
             .border = even ? ColorManager::white : ColorManager::secondColor,
             .radius = 16});
    name_->setFullText(json::textOr(record, "name", QStringLiteral("N/A")));
    email_->setFullText(json::textOr(record, "email", QStringLiteral("N/A")));
    phone_->setFullText(json::textOr(record, "phone", QStringLiteral("N/A")));
    const QString roles = list_->getRolesByIds(record).join(QLatin1Char('\n'));
    roles_->setText(roles);
    roles_->setAccessibleName(roles);
    const QString address = EmployeesViewScreen::addressOf(record);
    ui::setPlainText(address_, address);
    address_->setAccessibleName(address_->text());
    // Comes after the texts, because the number of role lines and the wrapping of the address
    // depend on the record.
    relayout();
}

// Name, email and phone return the full text even where the label shows it shortened. A part not
// named here falls through to the address.
QString EmployeeCard::value(const QString& part) const
{
    if (part == QLatin1String("name"))
        return name_->fullText();
    if (part == QLatin1String("email"))
        return email_->fullText();
    if (part == QLatin1String("phone"))
        return phone_->fullText();
    if (part == QLatin1String("roles"))
        return roles_->text();
    return address_->text();
}
