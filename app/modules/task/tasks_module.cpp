#include "modules/task/tasks_module.h"

#include "Api/sync_cache.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "modules/task/task_view_screen.h"

namespace tasks {

void registerModule()
{
    // The time-off calendar caches each focused day under "EmployeeAvailabilityFormDate<day>".
    SyncCache::registerKeyForm(QStringLiteral("EmployeeAvailabilityForm"), QStringLiteral("Date"));
    routes::registerFactory(route::TaskViewScreen, [](const boost::json::value&) { return new TaskViewScreen; });
    // Placeholders until the module's other screens are built.
    routes::registerPlaceholder(route::TaskDetailsScreen);
    routes::registerPlaceholder(route::TaskProjectDetailsScreen);
    routes::registerPlaceholder(route::CreateTaskScreen);
    routes::registerPlaceholder(route::ScheduleViewScreen);
    routes::registerPlaceholder(route::TimesheetViewScreen);
    routes::registerPlaceholder(route::NewAvailabilityRequestScreen);
}

} // namespace tasks
