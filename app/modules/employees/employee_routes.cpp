/*
 * Constructs the two employee screens and returns them as plain QWidget pointers, so a caller can
 * open either one without including its class.
 */
#include "modules/employees/employee_routes.h"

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

} // namespace staff
