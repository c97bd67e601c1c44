#include "modules/employees/staff_module.h"

#include "core/route_names.h"
#include "core/route_registry.h"
#include "modules/employees/employees_view_screen.h"

namespace staff {

void registerModule()
{
    routes::registerFactory(route::EmployeesViewScreen, [](const boost::json::value&) { return new EmployeesViewScreen; });
    // Placeholders until the module's other screens are built.
    routes::registerPlaceholder(route::TeamsViewScreen);
    routes::registerPlaceholder(route::TeamsInformationScreen);
}

} // namespace staff
