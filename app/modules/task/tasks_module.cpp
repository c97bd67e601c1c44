#include "modules/task/tasks_module.h"

#include "Api/sync_cache.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "core/json.h"
#include "modules/task/task_details_screen.h"
#include "modules/task/task_form.h"
#include "modules/task/task_view_screen.h"
#include "modules/schedule/schedule_view_screen.h"
#include "modules/timeoff/new_availability_request_screen.h"
#include "modules/timesheet/timesheet_view_screen.h"

namespace tasks {

void registerModule()
{
    // The time-off calendar caches its two modes under "EmployeeAvailabilityFormDateAll" and "…Me".
    SyncCache::registerKeyForm(QStringLiteral("EmployeeAvailabilityForm"), QStringLiteral("Date"));
    routes::registerFactory(route::TaskViewScreen, [](const boost::json::value&) { return new TaskViewScreen; });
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
    routes::registerFactory(route::ScheduleViewScreen, [](const boost::json::value&) { return new ScheduleViewScreen; });
    routes::registerFactory(route::TimesheetViewScreen, [](const boost::json::value&) { return new TimesheetViewScreen; });
    routes::registerFactory(route::NewAvailabilityRequestScreen, [](const boost::json::value&) { return new NewAvailabilityRequestScreen; });
}

} // namespace tasks
