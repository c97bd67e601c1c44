#include "modules/task/tasks_module.h"

#include "core/route_names.h"
#include "core/route_registry.h"

namespace tasks {

void registerModule()
{
    // Placeholders until the module's screens are built.
    routes::registerPlaceholder(route::TaskViewScreen);
    routes::registerPlaceholder(route::TaskDetailsScreen);
    routes::registerPlaceholder(route::ScheduleViewScreen);
    routes::registerPlaceholder(route::TimesheetViewScreen);
    routes::registerPlaceholder(route::NewAvailabilityRequestScreen);
}

} // namespace tasks
