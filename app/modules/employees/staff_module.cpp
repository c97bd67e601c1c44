/*
 * Registers factories for four staff screens under their route names, then hands over to
 * registerEditForms(). A factory makes a new screen at each call. Only the image screen reads its
 * route arguments, taking the "imageSrc" text; the other three ignore theirs.
 */
#include "modules/employees/staff_module.h"

#include "core/route_args.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "modules/employee_team/teams_view_screen.h"
#include "modules/employees/employees_view_screen.h"
#include "modules/employees/image_detail_screen.h"
#include "modules/employees/staff_routes.h"
#include "modules/manager/teams_information_screen.h"

namespace staff {

void registerModule()
{
    routes::registerFactory(route::EmployeesViewScreen, [](const boost::json::value&) { return new EmployeesViewScreen; });
    routes::registerFactory(route::ImageDetailScreen, [](const boost::json::value& arguments) {
        return new ImageDetailScreen(routes::args::text(arguments, "imageSrc"));
    });
    routes::registerFactory(route::TeamsViewScreen, [](const boost::json::value&) { return new TeamsViewScreen; });
    routes::registerFactory(route::TeamsInformationScreen, [](const boost::json::value&) { return new TeamsInformationScreen; });
    registerEditForms();
}

} // namespace staff
