#pragma once
// The team form: a new team or the edit of a stored one. Name, description, the manager and the members
// (employee ids as whole numbers). "Save" checks the fields, keeps the "Creating Team..." dialog up until
// the answer, closes the form after a stored create and keeps it open after an edit or a refusal.

#include "modules/employees/staff_form.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class LabelledDropdown;
class MultiSelectBox;
namespace employees {
class CustomTextFormField;
}

class TeamFormScreen final : public staff::StaffForm {
    Q_OBJECT
public:
    using Field = employees::CustomTextFormField;

    TeamFormScreen(QString title, std::optional<boost::json::object> team, QWidget* parent = nullptr);

    // How the edit sends each key of the record.

    static const forms::SendRules& sendRules();

    QCoro::Task<> prepareList();
    boost::json::object body() const override;

    // A member id's whole number: the text form parsed, 0 when it does not parse.
    static std::int64_t memberId(const boost::json::value& id);
    // The names of the members the lookup holds, in member order; members it lacks give no line.
    QStringList getEmployeeNames() const;

    // The lookups have arrived (or failed).
    bool hasLookups() const { return hasLookups_; }
    const QList<std::int64_t>& members() const { return members_; }
    void setMembers(QList<std::int64_t> members);
    Field* nameField() const { return name_; }
    Field* descriptionField() const { return description_; }
    LabelledDropdown* manager() const { return manager_; }
    MultiSelectBox* membersBox() const { return membersBox_; }

signals:
    void lookupLoaded();

protected:
    bool validate() override;
    // The employees lookup: a member added here shows by name after the save.
    boost::json::array known() const override { return lookup_; }

private:
    void prepareData();
    void showMembers();

    bool hasLookups_ = false;
    QList<std::int64_t> members_;
    boost::json::array lookup_;
    Field* name_ = nullptr;
    Field* description_ = nullptr;
    LabelledDropdown* manager_ = nullptr;
    MultiSelectBox* membersBox_ = nullptr;
};
