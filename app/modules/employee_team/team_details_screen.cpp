/*
 * Lays out one team's record as captioned boxes and fills in the manager's name in two passes. The
 * constructor shows what the record itself holds and calls showManager while employees_ is still
 * empty, then starts prepareList. When the lookup returns, showManager runs again and
 * lookupArrived is emitted. The caption doubles as the value label's object name, which is how
 * shown finds a box.
 */
#include "modules/employee_team/team_details_screen.h"
#include "modules/employees/staff_parts.h"
#include "shared/forms/form_screen.h"

#include "Api/get_list_api.h"
#include "ui/lookup_read.h"
#include "core/detach.h"
#include "core/json.h"
#include "modules/employees/staff_routes.h"
#include "modules/employee_team/teams_view_screen.h"
#include "shared/list/entity_parts.h"
#include "shared/network/styles/colors.h"
#include "widgets/appBar/screen_bars.h"
#include "widgets/container/custom_container_border.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

TeamDetailsScreen::TeamDetailsScreen(boost::json::object team, QWidget* parent)
    : QWidget(parent)
    , team_(std::move(team))
{
    auto* bar = new DetailsAppBar({
        .title = QStringLiteral("Team Details"),
        .backScreenBuilder = [] { return new TeamsViewScreen; },
        .record = team_,
        .editForm = [](const boost::json::object& team) { return staff::teamFormScreen(QStringLiteral("Edit Team"), team); },
        .onEdited = [this](const boost::json::object& stored) { forms::showFresh(this, new TeamDetailsScreen(stored)); },
    });
    QVBoxLayout* column = entity::scrollingPage(this, bar, QStringLiteral("TeamDetailsScreen"), 16, ColorManager::white);
    column->setSpacing(16);
    const auto box = [column](const QString& caption, const QString& text, Qt::Alignment alignment) {
        QLabel* value = entity::label(text, 15, 700);
        value->setObjectName(caption);
        value->setWordWrap(true);
        value->setAlignment(alignment);
        column->addWidget(entity::box(caption, value, ColorManager::primaryBTNColorYellow));
        return value;
    };
    box(QStringLiteral("Name"), returnSafe(team_.if_contains("name")), Qt::AlignCenter);
    box(QStringLiteral("Team Description"), returnSafe(team_.if_contains("team description")), Qt::AlignCenter);
    manager_ = box(QStringLiteral("Manager"), QString(), Qt::AlignCenter);
    // An entry that is not an object still adds a text, so none drops out: [{"name": "Ann"}, 5]
    // reads "Ann" and "N/A". When "employees" is absent or not a list, the box stays empty.
    QStringList members;
    if (const auto* list = team_.if_contains("employees"); list && list->is_array())
        for (const auto& member : list->get_array())
            members << (member.is_object() ? json::textOr(member.get_object(), "name", QStringLiteral("N/A")) : QStringLiteral("N/A"));
    box(QStringLiteral("Employees"), members.join(QLatin1Char('\n')), Qt::AlignLeading | Qt::AlignTop);
    column->addStretch(1);
    showManager();
    detach(prepareList());
}

QCoro::Task<> TeamDetailsScreen::prepareList()
{
    // The screen can be closed while the read waits, so after the co_await no member may be
    // touched until self has been checked.
    QPointer<TeamDetailsScreen> self(this);
    auto read = GetListApi::getEmployees(ui::speaksOn(this));
    LookupList employees = co_await read;
    if (!self)
        co_return;
    employees_ = std::move(employees.items);
    showManager();
    // Emitted last, so a listener that calls shown("Manager") gets the result of the lookup.
    emit lookupArrived();
}

// Ids are compared as text: 7 becomes "7", which an entry whose id reads "07" does not match.
// While employees_ is empty, any id gives "N/A".
QString TeamDetailsScreen::getEmployeeName(std::int64_t id) const
{
    const QString wanted = QString::number(id);
    for (const auto& entry : employees_)
        if (const auto* object = entry.if_object(); object && object->contains("id") && json::textOf(object->at("id")) == wanted)
            return json::textOr(*object, "name", QStringLiteral("N/A"));
    return QStringLiteral("N/A");
}

QString TeamDetailsScreen::returnSafe(const boost::json::value* value)
{
    // Absent, null or empty: "N/A", never the text "null".
    return json::textOr(value, QStringLiteral("N/A"));
}

void TeamDetailsScreen::showManager()
{
    // Absent: 0, which no employee is; not a whole number: "N/A".
    const auto* value = team_.if_contains("manager");
    const std::optional<std::int64_t> id = value ? json::toInteger(*value) : std::optional<std::int64_t>(0);
    manager_->setText(id ? getEmployeeName(*id) : QStringLiteral("N/A"));
}

// A caption with no box gives an empty string, the same as a box without text. Renaming a caption
// in the constructor changes what callers must pass here.
QString TeamDetailsScreen::shown(const QString& caption) const
{
    const auto* label = findChild<QLabel*>(caption);
    return label ? label->text() : QString();
}
