#pragma once
// The employee screens the employee list opens: an employee's details and the employee form.

#include <boost/json/fwd.hpp>

#include <QString>

#include <optional>

class QWidget;

namespace staff {

QWidget* employeeDetailsScreen(const boost::json::object& employee);
QWidget* employeeFormScreen(const QString& title, const std::optional<boost::json::object>& employee);

} // namespace staff
