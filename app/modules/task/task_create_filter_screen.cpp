/*
 * Builds the task filter editor on top of FilterEditorBase and supplies its choices and its
 * request body. The constructor describes the boxes and sort fields, then starts three independent
 * lookups, each filling its boxes when its answer arrives. filterBody() later reads the selections
 * back and replaces the base body's "filter" part with the task criteria.
 */
#include "modules/task/task_create_filter_screen.h"

#include "Api/get_list_api.h"
#include "core/detach.h"
#include "core/json.h"
#include "shared/assets/asset_names.h"
#include "widgets/formFields/typing_limit.h"

#include <QDebug>
#include <QLineEdit>
#include <QPointer>

namespace {

// Entries that are not objects are skipped; an object without "id" or "name" still yields an
// option, with an empty text in that place.
QList<LookupOption> optionsOf(const boost::json::array& items)
{
    QList<LookupOption> options;
    for (const auto& item : items) {
        const auto* object = item.if_object();
        if (!object)
            continue;
        const auto* id = object->if_contains("id");
        const auto* name = object->if_contains("name");
        options.append({id ? json::textOf(*id) : QString(), name ? json::textOf(*name) : QString()});
    }
    return options;
}

} // namespace

// The criteria stand in the order of the Box enum (Employees 0, CreatedBy 1, Status 2, Type 3), by
// which the other methods address the boxes; a change to one order needs the same change to the
// other.
TaskCreateFilterScreen::TaskCreateFilterScreen(QWidget* parent)
    : FilterEditorBase(
          {
              .model = QStringLiteral("Task"),
              .criteria = {{QStringLiteral("employee_id"), QStringLiteral("Employees"), {}, assets::icons::filterEmployee},
                           {QStringLiteral("by"), QStringLiteral("Created By"), {}, assets::icons::filterFormAndTo},
                           {QStringLiteral("state"), QStringLiteral("Status"), {}, assets::icons::filterStatus},
                           {QStringLiteral("task_type"), QStringLiteral("Type"), {}, assets::icons::filterTeam}},
              .sortingFields = {{QStringLiteral("title"), QStringLiteral("Title")},
                                {QStringLiteral("task_type"), QStringLiteral("Type")},
                                {QStringLiteral("parent_id"), QStringLiteral("Project")},
                                {QStringLiteral("created_at"), QStringLiteral("Created Date")},
                                {QStringLiteral("updated_at"), QStringLiteral("Updated Date")}},
              .searchText = false,
          },
          parent)
{
    setObjectName(QStringLiteral("TaskCreateFilterScreen"));
    nameEdit()->setPlaceholderText(QStringLiteral("Enter Filter Name"));
    limitTyping(nameEdit(), 255);
    detach(fetchEmployees());
    detach(fetchStatus());
    detach(fetchTypes());
}

// The screen may be closed while the request runs, so the guarded pointer is tested before any
// member is used. An empty answer leaves both boxes as they are.
QCoro::Task<> TaskCreateFilterScreen::fetchEmployees()
{
    QPointer<TaskCreateFilterScreen> self(this);
    const LookupList employees = co_await GetListApi::getEmployees(GetListApi::silent);
    if (!self || employees.items.empty())
        co_return;
    // The employees are offered under "Employees" and "Created By".
    setOptions(Employees, optionsOf(employees.items));
    setOptions(CreatedBy, optionsOf(employees.items));
}

QCoro::Task<> TaskCreateFilterScreen::fetchStatus()
{
    QPointer<TaskCreateFilterScreen> self(this);
    const LookupList states = co_await GetListApi::getStatusTask(GetListApi::silent);
    if (self && !states.items.empty())
        setOptions(Status, optionsOf(states.items));
}

QCoro::Task<> TaskCreateFilterScreen::fetchTypes()
{
    QPointer<TaskCreateFilterScreen> self(this);
    const LookupList types = co_await GetListApi::getTypesTask(GetListApi::silent);
    if (self && !types.items.empty())
        setOptions(Type, optionsOf(types.items));
}

// The base supplies the outer body; only its "filter" entry is set here. The two sort choices go
// in beside the id lists, so they are entries of "filters" like the criteria.
SavedFilter TaskCreateFilterScreen::filterBody() const
{
    SavedFilter body = FilterEditorBase::filterBody();
    boost::json::array filters;
    filters.push_back(idsEntry(selectedIds(Type), "task_type"));
    filters.push_back(idsEntry(selectedIds(Status), "state"));
    filters.push_back(idsEntry(selectedIds(Employees), "employee_id"));
    filters.push_back(choiceEntry(sortingType(), "sort_type"));
    filters.push_back(choiceEntry(sortingField(), "sort_by"));
    filters.push_back(idsEntry(selectedIds(CreatedBy), "by"));
    body["filter"] = criteriaOnly(std::move(filters));
    return body;
}
