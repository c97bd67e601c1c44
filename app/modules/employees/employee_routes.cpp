#include "modules/employees/employee_routes.h"

#include "modules/employees/employee_details_screen.h"
#include "ui/placeholder_screen.h"

#include <boost/json/object.hpp>

namespace staff {

QWidget* employeeDetailsScreen(const boost::json::object& employee)
{
    return new EmployeeDetailsScreen(employee);
}

QWidget* employeeFormScreen(const QString& title, const std::optional<boost::json::object>& employee)
{
    return ui::placeholderScreen(title, employee ? boost::json::value(*employee) : boost::json::value(nullptr));
}

} // namespace staff
