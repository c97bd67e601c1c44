#include "modules/employees/staff_routes.h"

#include "modules/employee_team/team_details_screen.h"
#include "modules/employee_team/team_form_screen.h"
#include "modules/employees/employee_details_screen.h"
#include "modules/employees/employee_form_screen.h"

#include <boost/json/object.hpp>

namespace staff {

QWidget* employeeDetailsScreen(const boost::json::object& employee)
{
    return new EmployeeDetailsScreen(employee);
}

QWidget* employeeFormScreen(const QString& title, const std::optional<boost::json::object>& employee)
{
    return new EmployeeFormScreen(title, employee);
}

QWidget* teamDetailsScreen(const boost::json::object& team)
{
    return new TeamDetailsScreen(team);
}

QWidget* teamFormScreen(const QString& title, const std::optional<boost::json::object>& team)
{
    return new TeamFormScreen(title, team);
}

} // namespace staff
