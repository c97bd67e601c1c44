/*
 * Gives callers each staff screen as a plain QWidget pointer. The details openers build their
 * screen directly; the form openers do so only without a record, and with one go through
 * forms::openEdit by form name. registerEditForms supplies the forms under those same names, so
 * each name must be spelled alike in both places.
 */
#include "modules/employees/staff_routes.h"

#include "modules/employee_team/team_details_screen.h"
#include "modules/employee_team/team_form_screen.h"
#include "modules/employees/employee_details_screen.h"
#include "modules/employees/employee_form_screen.h"
#include "shared/forms/edit_forms.h"

#include <boost/json/object.hpp>

namespace staff {

QWidget* employeeDetailsScreen(const boost::json::object& employee)
{
    return new EmployeeDetailsScreen(employee);
}

QWidget* employeeFormScreen(const QString& title, const std::optional<boost::json::object>& employee)
{
    // The caller's title is not passed on for an existing record: the registered opener titles the
    // form "Edit Employee" itself.
    if (employee)
        return forms::openEdit(u"EmployeeEditScreen", *employee);
    return new EmployeeFormScreen(title, employee);
}

QWidget* teamDetailsScreen(const boost::json::object& team)
{
    return new TeamDetailsScreen(team);
}

QWidget* teamFormScreen(const QString& title, const std::optional<boost::json::object>& team)
{
    if (team)
        return forms::openEdit(u"TeamEditScreen", *team);
    return new TeamFormScreen(title, team);
}

void registerEditForms()
{
    // `open` takes its record by value, so it can be moved into the form.
    forms::registerEditForm(
        {.name = QStringLiteral("EmployeeEditScreen"),
         .model = QStringLiteral("Employee"),
         .open = [](boost::json::object record) { return new EmployeeFormScreen(QStringLiteral("Edit Employee"), std::move(record)); },
         .sent = EmployeeFormScreen::sendRules()});
    forms::registerEditForm(
        {.name = QStringLiteral("TeamEditScreen"),
         .model = QStringLiteral("Team"),
         .open = [](boost::json::object record) { return new TeamFormScreen(QStringLiteral("Edit Team"), std::move(record)); },
         .sent = TeamFormScreen::sendRules()});
}

} // namespace staff
