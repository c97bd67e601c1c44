#include "modules/task/tasks_module.h"

#include "Api/sync_cache.h"
#include "core/route_names.h"
#include "core/route_registry.h"

namespace tasks {

void registerModule()
{
    // The time-off calendar caches each focused day under "EmployeeAvailabilityFormDate<day>".
    SyncCache::registerKeyForm(QStringLiteral("EmployeeAvailabilityForm"), QStringLiteral("Date"));
    // Placeholders until the module's screens are built.
    routes::registerPlaceholder(route::TaskViewScreen);
    routes::registerPlaceholder(route::TaskDetailsScreen);
    routes::registerPlaceholder(route::ScheduleViewScreen);
    routes::registerPlaceholder(route::TimesheetViewScreen);
    routes::registerPlaceholder(route::NewAvailabilityRequestScreen);
}

} // namespace tasks
