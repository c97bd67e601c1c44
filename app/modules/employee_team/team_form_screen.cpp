/*
 * Keeps a team's name, description, manager and members in step between the stored record, the
 * controls and the body that is sent. members_ is the list that body reads; the selection box
 * mirrors it, and choices made there are written back as numbers. prepareData fills in an edited
 * team before the employees are known, and prepareList supplies the options later. The hold named
 * "employees" spans that gap.
 */
#include "modules/employee_team/team_form_screen.h"

#include "Api/get_list_api.h"
#include "ui/lookup_read.h"
#include "core/detach.h"
#include "core/json.h"
#include "modules/employees/staff_parts.h"
#include "shared/components/components.h"
#include "shared/list/entity_parts.h"
#include "widgets/filters/multi_select_box.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/formFields/labelled_dropdown.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using staff::textOrNone;

} // namespace

TeamFormScreen::TeamFormScreen(QString title, std::optional<boost::json::object> team, QWidget* parent)
    : StaffForm(QStringLiteral("Team"), QStringLiteral("Creating Team..."), title, std::move(team), QStringLiteral("TeamFormScreen"),
                parent)
{
    setSendRules(sendRules());
    QVBoxLayout* column = this->column();
    const auto field = [](const QString& label) {
        auto* field = new Field({.label = label, .validator = entity::required(QStringLiteral("required"))});
        field->setObjectName(label);
        return field;
    };
    name_ = field(QStringLiteral("Name"));
    description_ = field(QStringLiteral("Description"));
    column->addWidget(name_);
    column->addWidget(description_);
    manager_ = new LabelledDropdown(QStringLiteral("Manager"));
    manager_->setObjectName(QStringLiteral("Manager"));
    manager_->setLookupField(QStringLiteral("Please select an option"));
    manager_->setItems({});
    column->addWidget(manager_);
    column->addSpacing(10);
    membersBox_ = new MultiSelectBox(QStringLiteral("Employees"), staff::groupIcon());
    membersBox_->setUnknownIds(MultiSelectBox::UnknownId::Hidden);
    membersBox_->setNoOptionsText(QStringLiteral("No items available"));
    column->addWidget(membersBox_);
    QPushButton* save = components::defaultButton([this] { detach(this->save()); }, QStringLiteral("Save"),
                                                  {.height = 46, .radius = 10, .fontSize = 16});
    save->setObjectName(QStringLiteral("save"));
    setSaveControl(save);
    column->addWidget(save);
    column->addStretch(1);

    prepareData();
    // The box reports ids as text; they are parsed, and zeros and repeats are dropped, so "5",
    // "5", "0" leaves just 5. Zero must go because prepareList gives that id to an employee whose
    // own id is not a whole number.
    connect(membersBox_, &MultiSelectBox::selectionChanged, this, [this](const QStringList& ids) {
        QList<std::int64_t> members;
        for (const QString& id : ids)
            if (const std::int64_t number = id.toLongLong(); number != 0 && !members.contains(number))
                members.append(number);
        members_ = std::move(members);
    });
    // prepareList releases the hold by this same name, so the two texts must stay equal.
    hold(QStringLiteral("employees")); // the manager is chosen from them, and checked against them
    detach(prepareList());
}

// The text "12" gives 12, while "12.5" and "abc" fail to parse and give 0. prepareData and the
// selection handler both take 0 to mean no member.
std::int64_t TeamFormScreen::memberId(const boost::json::value& id)
{
    bool ok = false;
    const std::int64_t number = json::textOf(id).toLongLong(&ok);
    return ok ? number : 0;
}

void TeamFormScreen::prepareData()
{
    if (!edited())
        return;
    name_->setText(textOrNone(*edited(), "name").value_or(QString()));
    description_->setText(textOrNone(*edited(), "team description").value_or(QString()));
    manager_->setValue(textOrNone(*edited(), "manager"));
    QList<std::int64_t> members;
    if (const auto* list = edited()->if_contains("employees"); list && list->is_array())
        for (const auto& entry : list->get_array())
            if (const auto* object = entry.if_object(); object && object->contains("id"))
                if (const std::int64_t id = memberId(object->at("id")); id != 0)
                    members.append(id);
    members_ = std::move(members);
    showMembers();
    filled();
}

void TeamFormScreen::setMembers(QList<std::int64_t> members)
{
    members_ = std::move(members);
    showMembers();
}

void TeamFormScreen::showMembers()
{
    QStringList ids;
    for (const std::int64_t id : members_)
        ids << QString::number(id);
    // Signals stay blocked while the box takes over the list: a selectionChanged here would run
    // the handler and rebuild members_ from the box.
    const QSignalBlocker quiet(membersBox_);
    membersBox_->setSelectedIds(ids);
}

QCoro::Task<> TeamFormScreen::prepareList()
{
    QPointer<TeamFormScreen> self(this);
    auto read = GetListApi::getEmployees(ui::speaksOn(this));
    LookupList employees = co_await read;
    if (!self)
        co_return;
    lookup_ = std::move(employees.items);
    manager_->setItems(staff::pickerItems(lookup_));
    // The dialog's rows stand for whole numbers, as the members do.
    QList<LookupOption> options = staff::selectionOptions(lookup_);
    // showMembers selects by the number's plain text, so the options must carry the same form: an
    // id of "007" becomes "7" and matches member 7.
    for (LookupOption& option : options)
        option.id = QString::number(memberId(boost::json::value(option.id.toStdString())));
    membersBox_->setOptions(options);
    // Only the items of the result are used, so an empty list takes this path too and the hold
    // still ends. The signal comes last, once the options and the flag are in place.
    hasLookups_ = true;
    release(QStringLiteral("employees"));
    emit lookupLoaded();
}

// The break stops at the first entry with the id, so a member gives at most one name even if the
// lookup repeats it. An entry without a name gives an empty string.
QStringList TeamFormScreen::getEmployeeNames() const
{
    QStringList names;
    for (const std::int64_t id : members_) {
        const QString wanted = QString::number(id);
        for (const auto& entry : lookup_)
            if (const auto* object = entry.if_object(); object && object->contains("id") && json::textOf(object->at("id")) == wanted) {
                names << json::textOr(*object, "name", QString());
                break;
            }
    }
    return names;
}

// The manager goes out as text or null, the members as numbers: manager 7 with members 3 and 9
// gives "manager": "7" and "employees": [3, 9]. The four keys are the ones sendRules lists.
boost::json::object TeamFormScreen::body() const
{
    boost::json::object body;
    body["name"] = name_->text().toStdString();
    body["team description"] = description_->text().toStdString();
    body["manager"] = manager_->value() ? boost::json::value(manager_->value()->toStdString()) : boost::json::value(nullptr);
    boost::json::array members;
    for (const std::int64_t id : members_)
        members.push_back(id);
    body["employees"] = std::move(members);
    return body;
}

// The single & runs both checks; with && a failed text field would skip the manager's check.
bool TeamFormScreen::validate()
{
    // Every check shows its message.
    return CustomTextFormField::validateForm(this) & manager_->validate();
}

const forms::SendRules& TeamFormScreen::sendRules()
{
    static const forms::SendRules rules = {
        {"name", forms::Sent::Text},
        {"team description", forms::Sent::Text},
        {"manager", forms::Sent::Choice},
        {"employees", forms::Sent::Own},
    };
    return rules;
}
