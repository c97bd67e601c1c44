#include "modules/employees/staff_module.h"

#include "core/route_names.h"
#include "core/route_registry.h"
#include "core/json.h"
#include "modules/employee_team/teams_view_screen.h"
#include "modules/employees/employees_view_screen.h"
#include "modules/employees/image_detail_screen.h"
#include "modules/manager/teams_information_screen.h"

namespace staff {

void registerModule()
{
    routes::registerFactory(route::EmployeesViewScreen, [](const boost::json::value&) { return new EmployeesViewScreen; });
    routes::registerFactory(route::ImageDetailScreen, [](const boost::json::value& arguments) {
        const auto* object = arguments.if_object();
        const auto* src = object ? object->if_contains("imageSrc") : nullptr;
        return new ImageDetailScreen(src && src->is_string() ? json::textOf(*src) : QString());
    });
    routes::registerFactory(route::TeamsViewScreen, [](const boost::json::value&) { return new TeamsViewScreen; });
    routes::registerFactory(route::TeamsInformationScreen, [](const boost::json::value&) { return new TeamsInformationScreen; });
}

} // namespace staff
