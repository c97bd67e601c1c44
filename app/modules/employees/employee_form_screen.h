#pragma once
// The employee form: a new employee (no record, "password" asked) or the edit of a stored one. Contact
// data, pay dates, online access, manager and supervisor, work contacts, roles and language; the three
// lookups (roles, employees, languages) are read one after the other. "Save" checks the visible fields,
// keeps a progress dialog up until the answer (so a second press cannot send a second request), closes
// the form after a stored create and keeps it open after an edit or a refusal.

#include "modules/employees/staff_form.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class LabelledDropdown;
class MultiSelectBox;
class QCheckBox;
class QLineEdit;
namespace employees {
class CustomTextFormField;
}

class EmployeeFormScreen final : public staff::StaffForm {
    Q_OBJECT
public:
    using Field = employees::CustomTextFormField;

    EmployeeFormScreen(QString title, std::optional<boost::json::object> employee, QWidget* parent = nullptr);

    // How the edit sends each key of the record.

    static const forms::SendRules& sendRules();

    QCoro::Task<> prepareList();
    boost::json::object body() const override;

    // The lookups have arrived (or failed).
    bool hasLookups() const { return hasLookups_; }
    // A text field by its label ("Name", "password", "Work Email" …).
    Field* field(const QString& label) const;
    QCheckBox* flag(const QString& label) const;
    LabelledDropdown* manager() const { return manager_; }
    LabelledDropdown* supervisor() const { return supervisor_; }
    LabelledDropdown* language() const { return language_; }
    MultiSelectBox* rolesBox() const { return roles_; }
    QLineEdit* startDateField() const { return startDate_; }
    QLineEdit* endDateField() const { return endDate_; }
    void setStartDate(const QDate& day);
    void setEndDate(const QDate& day);

signals:
    void lookupsLoaded();

protected:
    bool validate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> pickDate(bool end);
    void prepareData();
    void rebuild();
    QLineEdit* dateField(const QString& placeholder, bool end);
    Field* textField(const QString& label, bool required);

    bool hasLookups_ = false;
    std::optional<QDateTime> start_;
    std::optional<QDateTime> end_;
    boost::json::array roleIds_;
    QList<Field*> fields_;
    QWidget* daysOffRow_ = nullptr;
    QWidget* endDateRow_ = nullptr;
    QWidget* accessColumn_ = nullptr;
    QCheckBox* active_ = nullptr;
    QCheckBox* worksNoMore_ = nullptr;
    QCheckBox* remote_ = nullptr;
    QCheckBox* twoFactor_ = nullptr;
    QLineEdit* startDate_ = nullptr;
    QLineEdit* endDate_ = nullptr;
    LabelledDropdown* manager_ = nullptr;
    LabelledDropdown* supervisor_ = nullptr;
    LabelledDropdown* language_ = nullptr;
    MultiSelectBox* roles_ = nullptr;
};
