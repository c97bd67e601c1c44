#pragma once
// The employee list: the tenant's employees as cards (contact data, role names, address), the active or
// the not active ones as the status buttons select, or the hits of a search over all of them. The role
// names are read first ("getRoles"), then the page. A tap opens the employee's details, the bar's add
// action the new-employee form.

#include "shared/list/entity_parts.h"
#include "shared/list/module_list_screen.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;
class QPushButton;

class EmployeesViewScreen final : public ModuleListScreen {
    Q_OBJECT
public:
    static inline const QString model = QStringLiteral("Employee");

    explicit EmployeesViewScreen(QWidget* parent = nullptr);

    // Reads the role names, then the page.
    QCoro::Task<> initialFetch();
    QCoro::Task<> fetchRoles();

    // The names of the record's "roles" found in the role map (ids looked up by their text form), in
    // the record's order.
    QStringList getRolesByIds(const boost::json::object& employee) const;
    static QStringList rolesOf(const boost::json::object& employee, const boost::json::object& roleMap);
    // "address | city | postal" with "No Address", "No City", "No Postal" for the absent parts.
    static QString addressOf(const boost::json::object& employee);

    const QString& selectedStatus() const { return selectedStatus_; }
    void selectStatus(const QString& status);
    QPushButton* activeButton() const { return active_; }
    QPushButton* notActiveButton() const { return notActive_; }
    const boost::json::object& roleMap() const { return roleMap_; }

private:
    void restyleButtons();
    std::function<bool(const boost::json::object&)> statusFilter() const;

    boost::json::object roleMap_;
    QString selectedStatus_ = QStringLiteral("Active");
    QWidget* buttons_;
    QPushButton* active_;
    QPushButton* notActive_;
};

class EmployeeCard final : public entity::RecordCard {
    Q_OBJECT
public:
    explicit EmployeeCard(const EmployeesViewScreen* list, QWidget* parent = nullptr);
    void bind(const boost::json::object& record, int position);

    // The shown text of "name", "email", "phone", "roles", "address".
    QString value(const QString& part) const;

private:
    const EmployeesViewScreen* list_;
    entity::ElidedLabel* name_;
    entity::ElidedLabel* email_;
    entity::ElidedLabel* phone_;
    QLabel* roles_;
    QLabel* address_;
};
