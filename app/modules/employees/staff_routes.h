#pragma once
// The staff screens the lists and the details open: an employee's or a team's details and its form.

#include <boost/json/fwd.hpp>

#include <QString>

#include <optional>

class QWidget;

namespace staff {

QWidget* employeeDetailsScreen(const boost::json::object& employee);
QWidget* employeeFormScreen(const QString& title, const std::optional<boost::json::object>& employee);
QWidget* teamDetailsScreen(const boost::json::object& team);
QWidget* teamFormScreen(const QString& title, const std::optional<boost::json::object>& team);
// Registers the employee and team edits (forms::registerEditForm), which the two form openers above make.
void registerEditForms();

} // namespace staff
