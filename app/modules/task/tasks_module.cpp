#include "modules/task/tasks_module.h"

#include "Api/sync_cache.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "core/json.h"
#include "modules/task/task_details_screen.h"
#include "modules/task/task_form.h"
#include "modules/task/task_view_screen.h"

namespace tasks {

void registerModule()
{
    // The time-off calendar caches each focused day under "EmployeeAvailabilityFormDate<day>".
    SyncCache::registerKeyForm(QStringLiteral("EmployeeAvailabilityForm"), QStringLiteral("Date"));
    routes::registerFactory(route::TaskViewScreen, [](const boost::json::value&) { return new TaskViewScreen; });
    // Placeholders until the module's other screens are built.
    // Opened by name with a record, or an empty map: empty texts and "N/A".
    routes::registerFactory(route::TaskDetailsScreen, [](const boost::json::value& record) {
        return new TaskDetailsScreen(record.is_object() ? record.get_object() : boost::json::object());
    });
    routes::registerFactory(route::TaskProjectDetailsScreen, [](const boost::json::value& arguments) {
        const auto* object = arguments.if_object();
        const auto* project = object ? json::object(*object, "record") : nullptr;
        const auto* subtasks = object ? json::array(*object, "subtasks") : nullptr;
        const auto owners = object ? json::string(*object, "owners") : std::nullopt;
        return new TaskProjectDetailsScreen(project ? *project : boost::json::object(), subtasks ? *subtasks : boost::json::array(),
                                            owners.value_or(QStringLiteral("N/A")));
    });
    routes::registerFactory(route::EditTaskScreen, [](const boost::json::value& record) {
        return new EditTaskScreen(record.is_object() ? record.get_object() : boost::json::object());
    });
    routes::registerFactory(route::CreateTaskScreen, [](const boost::json::value& arguments) {
        const auto* object = arguments.if_object();
        const auto* parent = object ? json::object(*object, "parent") : nullptr;
        return new CreateTaskScreen(parent ? std::optional<boost::json::object>(*parent) : std::nullopt);
    });
    routes::registerPlaceholder(route::ScheduleViewScreen);
    routes::registerPlaceholder(route::TimesheetViewScreen);
    routes::registerPlaceholder(route::NewAvailabilityRequestScreen);
}

} // namespace tasks
