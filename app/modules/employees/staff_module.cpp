#include "modules/employees/staff_module.h"

#include "core/route_names.h"
#include "core/route_registry.h"

namespace staff {

void registerModule()
{
    // Placeholders until the module's screens are built.
    routes::registerPlaceholder(route::EmployeesViewScreen);
    routes::registerPlaceholder(route::TeamsViewScreen);
    routes::registerPlaceholder(route::TeamsInformationScreen);
}

} // namespace staff
