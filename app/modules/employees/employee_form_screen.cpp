/*
 * Builds the form for a new or an existing employee and turns its contents into the body to send.
 * The constructor creates the widgets, lets prepareData() copy an existing record into them, and
 * starts prepareList(), which reads the options for the drop-downs; a hold named "lookups" stays
 * on the form until those are in. Dates and role ids live in start_, end_ and roleIds_, and the
 * widgets only display them. rebuild() redraws the dates and decides which fields show, validate()
 * checks by that visibility, and body() gathers the values under the keys that sendRules()
 * describes.
 */
#include "modules/employees/employee_form_screen.h"

#include "Api/get_list_api.h"
#include "ui/lookup_read.h"
#include "core/detach.h"
#include "core/json.h"
#include "modules/employees/staff_parts.h"
#include "shared/components/components.h"
#include "shared/list/entity_parts.h"
#include "shared/network/styles/style_sheet.h"
#include "shared/screen_parts/record_values.h"
#include "ui/style_roles.h"
#include "widgets/filters/multi_select_box.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/formFields/labelled_dropdown.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString pleaseSelect = QStringLiteral("Please select an option");

using staff::textOrNone;

// No choice is sent as JSON null, which keeps it distinct from an empty text.
boost::json::value textOrNull(const std::optional<QString>& value)
{
    return value ? boost::json::value(value->toStdString()) : boost::json::value(nullptr);
}

QCheckBox* checkBox(const QString& text)
{
    auto* box = new QCheckBox(text);
    box->setObjectName(text);
    box->setFont(styles::dmSansFont(14, 500));
    return box;
}

} // namespace

EmployeeFormScreen::EmployeeFormScreen(QString title, std::optional<boost::json::object> employee, QWidget* parent)
    : StaffForm(QStringLiteral("Employee"), QStringLiteral("Saving..."), title, std::move(employee), QStringLiteral("EmployeeFormScreen"),
                parent)
{
    setSendRules(sendRules());
    QVBoxLayout* column = this->column();

    column->addWidget(textField(QStringLiteral("Name"), true));
    column->addWidget(staff::heading(QStringLiteral("Contact Information")));
    column->addWidget(staff::twoColumns({textField(QStringLiteral("Personal Phone"), false), textField(QStringLiteral("Address"), false),
                                         textField(QStringLiteral("Postal"), false)},
                                        {textField(QStringLiteral("Personal Email"), false), textField(QStringLiteral("City"), false)},
                                        true));

    column->addWidget(staff::heading(QStringLiteral("Pay Rate")));
    active_ = checkBox(QStringLiteral("Active"));
    worksNoMore_ = checkBox(QStringLiteral("Work End Date"));
    startDate_ = dateField(QStringLiteral("Select a start date"), false);
    endDate_ = dateField(QStringLiteral("Select a end date"), true);
    // Row and field are the same widget here, so hiding the row in rebuild() hides the date field
    // itself.
    endDateRow_ = endDate_;
    daysOffRow_ = textField(QStringLiteral("Days Off"), true);
    column->addWidget(staff::twoColumns({active_, startDate_}, {worksNoMore_, endDate_, daysOffRow_}, true));

    column->addWidget(staff::heading(QStringLiteral("Online Access")));
    remote_ = checkBox(QStringLiteral("Remote Access"));
    twoFactor_ = checkBox(QStringLiteral("2FA"));
    accessColumn_ = new QWidget;
    auto* access = new QVBoxLayout(accessColumn_);
    access->setContentsMargins(0, 0, 0, 0);
    access->addWidget(textField(QStringLiteral("Username"), true));
    Field* password = textField(QStringLiteral("password"), true);
    // Masked, and never read back from a record nor written to a log.
    password->controller()->setEchoMode(QLineEdit::Password);
    // An edited record has no password to enter. Since validate() skips hidden fields, the
    // "required" rule does not block an edit, and body() leaves the key out under the same
    // condition.
    password->setVisible(isCreating());
    access->addWidget(password);
    column->addWidget(staff::twoColumns({remote_, twoFactor_}, {accessColumn_}, true));

    column->addWidget(staff::heading(QStringLiteral("Work Information")));
    manager_ = new LabelledDropdown(QStringLiteral("Manager"));
    supervisor_ = new LabelledDropdown(QStringLiteral("Supervisor"));
    language_ = new LabelledDropdown(QStringLiteral("Language"));
    // The lists start empty and get their items in prepareList().
    for (LabelledDropdown* box : {manager_, supervisor_, language_}) {
        box->setObjectName(box->label());
        box->setLookupField(pleaseSelect);
        box->setItems({});
    }
    column->addWidget(staff::twoColumns({manager_, textField(QStringLiteral("Work Email"), true)},
                                        {supervisor_, textField(QStringLiteral("Work Phone"), true)}, true));
    roles_ = new MultiSelectBox(QStringLiteral("Roles"), staff::groupIcon());
    roles_->setUnknownIds(MultiSelectBox::UnknownId::EmptyLine);
    roles_->setNoOptionsText(QStringLiteral("No items available"));
    column->addWidget(roles_);
    column->addWidget(language_);
    QPushButton* save = components::defaultButton([this] { detach(this->save()); }, QStringLiteral("Save"),
                                                  {.height = 46, .radius = 10, .fontSize = 16});
    save->setObjectName(QStringLiteral("save"));
    setSaveControl(save);
    column->addWidget(save);
    column->addStretch(1);

    // From here on a toggle runs rebuild(), which touches both date fields, the days-off row and
    // the access column, so all of those have to exist before this loop.
    for (QCheckBox* box : {active_, worksNoMore_, remote_, twoFactor_})
        connect(box, &QCheckBox::toggled, this, &EmployeeFormScreen::rebuild);
    // Defaults for a new employee; prepareData() overwrites both from the record when one is
    // edited.
    active_->setChecked(true);
    remote_->setChecked(true);
    prepareData();
    // Connected only after prepareData() has stored the record's role ids, so filling the box
    // there cannot replace them. From now on each change rebuilds the whole array, with the ids as
    // JSON strings.
    connect(roles_, &MultiSelectBox::selectionChanged, this, [this](const QStringList& ids) {
        roleIds_.clear();
        for (const QString& id : ids)
            roleIds_.push_back(boost::json::value(id.toStdString()));
    });
    // Needed besides the toggles: a check box set to the state it already has sends no signal, and
    // prepareData() sets the dates without redrawing them.
    rebuild();
    hold(QStringLiteral("lookups")); // the drop-downs are chosen from them, and checked against them
    detach(prepareList());
}

EmployeeFormScreen::Field* EmployeeFormScreen::textField(const QString& label, bool required)
{
    // The label serves as the object name by which field() finds the widget, so it must be unique
    // in the form. Being listed in fields_ is what makes validate() check the field; an optional
    // one gets an empty validator.
    auto* field = new Field({.label = label, .validator = required ? entity::required(QStringLiteral("required")) : Field::Validator()});
    field->setObjectName(label);
    fields_.append(field);
    return field;
}

QLineEdit* EmployeeFormScreen::dateField(const QString& placeholder, bool end)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(end ? QStringLiteral("endDate") : QStringLiteral("startDate"));
    // Nothing can be typed: the text is only a display of start_ or end_, and a date enters
    // through the picker.
    edit->setReadOnly(true);
    edit->setPlaceholderText(placeholder);
    edit->setAccessibleName(placeholder);
    edit->setMinimumHeight(44);
    edit->setCursor(Qt::PointingHandCursor);
    edit->setFont(styles::dmSansFont(15));
    ui::setRole(edit, "staff-date-field");
    QAction* calendar = edit->addAction(staff::calendarIcon(), QLineEdit::TrailingPosition);
    connect(calendar, &QAction::triggered, this, [this, end] { detach(pickDate(end)); });
    edit->installEventFilter(this);
    return edit;
}

bool EmployeeFormScreen::eventFilter(QObject* watched, QEvent* event)
{
    // A tap anywhere on a date field opens the picker.
    if (event->type() == QEvent::MouseButtonRelease && (watched == startDate_ || watched == endDate_))
        detach(pickDate(watched == endDate_));
    // The event is not swallowed, so the field still handles the release itself.
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<> EmployeeFormScreen::pickDate(bool end)
{
    QPointer<EmployeeFormScreen> self(this);
    // This refers to the member itself and is read only before the wait; afterwards the form may
    // be gone, and the reference with it.
    const std::optional<QDateTime>& current = end ? end_ : start_;
    std::optional<QDate> shown;
    if (current)
        shown = current->date();
    std::optional<QDate> picked = co_await staff::pickDate(this, shown);
    // A picker closed without a choice leaves the date as it was.
    if (!self || !picked)
        co_return;
    if (end)
        setEndDate(*picked);
    else
        setStartDate(*picked);
}

void EmployeeFormScreen::setStartDate(const QDate& day)
{
    // The same day changes nothing (a UTC value from the record keeps its time).
    if (!day.isValid() || (start_ && start_->date() == day))
        return;
    // Another day starts at local midnight. With the 4th at 09:30 stored, picking the 4th again
    // keeps 09:30, while picking the 5th gives the 5th at 00:00.
    start_ = QDateTime(day, QTime(0, 0));
    rebuild();
}

void EmployeeFormScreen::setEndDate(const QDate& day)
{
    if (!day.isValid() || (end_ && end_->date() == day))
        return;
    end_ = QDateTime(day, QTime(0, 0));
    rebuild();
}

void EmployeeFormScreen::prepareData()
{
    // A new employee has no record, so the constructor's defaults stand.
    if (!edited())
        return;
    const boost::json::object& stored = *edited();
    const auto setText = [this, &stored](const QString& label, const char* key) {
        // The label has to match the one given to textField() exactly: field() returns null for an
        // unknown label, and the result is used here without a test. A value the record lacks
        // empties the field.
        field(label)->setText(textOrNone(stored, key).value_or(QString()));
    };
    setText(QStringLiteral("Name"), "name");
    setText(QStringLiteral("Personal Phone"), "personal_phone");
    setText(QStringLiteral("Personal Email"), "personal_email");
    setText(QStringLiteral("Address"), "address");
    setText(QStringLiteral("City"), "city");
    setText(QStringLiteral("Postal"), "postal");
    active_->setChecked(isFlagSet(stored, "active"));
    worksNoMore_->setChecked(isFlagSet(stored, "Works_no_more"));
    if (const auto start = textOrNone(stored, "start_date"))
        start_ = staff::parseDate(*start);
    if (const auto end = textOrNone(stored, "end_date"))
        end_ = staff::parseDate(*end);
    QString daysOff;
    // The days may be stored as an array or as text. An array of Sat and Sun becomes "Sat, Sun" in
    // the single field, and body() sends that one text.
    if (const auto* days = stored.if_contains("days_off"); days && days->is_array()) {
        QStringList names;
        for (const auto& day : days->get_array())
            names << json::textOf(day);
        daysOff = names.join(QStringLiteral(", "));
    } else {
        daysOff = textOrNone(stored, "days_off").value_or(QString());
    }
    field(QStringLiteral("Days Off"))->setText(daysOff);
    remote_->setChecked(isFlagSet(stored, "remote_access"));
    twoFactor_->setChecked(isFlagSet(stored, "email_two_factor_enabled"));
    setText(QStringLiteral("Username"), "username");
    // The choices are set while the lists are still empty; the matching items only arrive with
    // prepareList().
    manager_->setValue(textOrNone(stored, "manager"));
    supervisor_->setValue(textOrNone(stored, "supervisor"));
    // The plain "email" and "phone" keys are the work contacts; the private ones have keys of
    // their own above.
    setText(QStringLiteral("Work Email"), "email");
    setText(QStringLiteral("Work Phone"), "phone");
    QStringList roleTexts;
    if (const auto* roles = stored.if_contains("roles"); roles && roles->is_array()) {
        // The copy keeps the ids' JSON types, so numbers stay numbers, while the box below works
        // with their texts.
        roleIds_ = roles->get_array(); // sent back unchanged unless the dialog replaces them
        for (const auto& id : roleIds_)
            roleTexts << json::textOf(id);
    }
    roles_->setSelectedIds(roleTexts);
    language_->setValue(textOrNone(stored, "language"));
    filled();
}

// Reads roles, employees and languages one after another and fills the widgets only when all three
// are in. If the form closes during any wait, the rest is skipped and no widget is touched.
QCoro::Task<> EmployeeFormScreen::prepareList()
{
    QPointer<EmployeeFormScreen> self(this);
    auto readRoles = GetListApi::getRoles(ui::speaksOn(this));
    LookupList roles = co_await readRoles;
    if (!self)
        co_return;
    auto readEmployees = GetListApi::getEmployees(ui::speaksOn(this));
    LookupList employees = co_await readEmployees;
    if (!self)
        co_return;
    auto readLanguages = GetListApi::fetchLanguages(ui::speaksOn(this));
    LookupList languages = co_await readLanguages;
    if (!self)
        co_return;
    roles_->setOptions(staff::selectionOptions(roles.items));
    // Manager and supervisor are chosen from the same people.
    const boost::json::array people = staff::pickerItems(employees.items);
    manager_->setItems(people);
    supervisor_->setItems(people);
    language_->setItems(staff::pickerItems(languages.items, "code"));
    // Set, and the hold released, before the signal goes out, so whoever listens finds the lists
    // filled and the form ready.
    hasLookups_ = true;
    release(QStringLiteral("lookups"));
    emit lookupsLoaded();
}

// Must run after any change to start_, end_ or the check boxes. End date and days off take turns,
// depending on "Work End Date". Hiding clears nothing: ticking the box and unticking it again
// brings back the same days off, and body() reads the values whether they show or not.
void EmployeeFormScreen::rebuild()
{
    startDate_->setText(start_ ? staff::shownDate(start_->date()) : QString());
    endDate_->setText(end_ ? staff::shownDate(end_->date()) : QString());
    endDateRow_->setVisible(worksNoMore_->isChecked());
    daysOffRow_->setVisible(!worksNoMore_->isChecked());
    accessColumn_->setVisible(remote_->isChecked());
}

EmployeeFormScreen::Field* EmployeeFormScreen::field(const QString& label) const
{
    // Searches by object name, which textField() set to the label; an unknown label gives null.
    for (Field* field : fields_)
        if (field->objectName() == label)
            return field;
    return nullptr;
}

QCheckBox* EmployeeFormScreen::flag(const QString& label) const
{
    for (QCheckBox* box : {active_, worksNoMore_, remote_, twoFactor_})
        if (box->text() == label)
            return box;
    return nullptr;
}

bool EmployeeFormScreen::validate()
{
    // Only the fields that show are checked; every check shows its message.
    bool valid = true;
    for (Field* field : fields_) {
        // Asked relative to the form, so a field inside the hidden access column counts as hidden
        // too. When "Work End Date" is ticked, for instance, an empty "Days Off" does not stop the
        // save although it is required.
        if (field->isVisibleTo(this))
            valid = field->validate() && valid;
    }
    // The drop-downs are never hidden by this form, so they are checked without asking for
    // visibility.
    for (LabelledDropdown* box : {manager_, supervisor_, language_})
        valid = box->validate() && valid;
    return valid;
}

boost::json::object EmployeeFormScreen::body() const
{
    const auto text = [this](const QString& label) { return boost::json::value(field(label)->text().toStdString()); };
    boost::json::object body;
    body["name"] = text(QStringLiteral("Name"));
    body["personal_phone"] = text(QStringLiteral("Personal Phone"));
    body["personal_email"] = text(QStringLiteral("Personal Email"));
    body["address"] = text(QStringLiteral("Address"));
    body["city"] = text(QStringLiteral("City"));
    body["postal"] = text(QStringLiteral("Postal"));
    body["active"] = active_->isChecked();
    body["Works_no_more"] = worksNoMore_->isChecked();
    // A stored date the form cannot read goes back as stored.
    const auto date = [&body, this](const char* key, const std::optional<QDateTime>& day) {
        if (day)
            body[key] = staff::sentDate(*day).toStdString();
        else if (const auto* stored = storedRecord().if_contains(key); stored && !stored->is_null())
            body[key] = *stored;
    };
    date("start_date", start_);
    date("end_date", end_);
    body["days_off"] = text(QStringLiteral("Days Off"));
    body["remote_access"] = remote_->isChecked();
    body["email_two_factor_enabled"] = twoFactor_->isChecked();
    body["username"] = text(QStringLiteral("Username"));
    // On an edit the key is absent, not sent empty.
    if (isCreating())
        body["password"] = text(QStringLiteral("password"));
    body["manager"] = textOrNull(manager_->value());
    body["supervisor"] = textOrNull(supervisor_->value());
    body["email"] = text(QStringLiteral("Work Email"));
    body["phone"] = text(QStringLiteral("Work Phone"));
    // Either the record's own array, untouched, or the strings of the last selection.
    body["roles"] = roleIds_;
    body["language"] = textOrNull(language_->value());
    return body;
}

const forms::SendRules& EmployeeFormScreen::sendRules()
{
    // Built on the first call and shared by all forms, so returning a reference is fine. It has
    // one entry for each key that body() can write; a key added or renamed there has to be changed
    // here as well.
    static const forms::SendRules rules = {
        {"name", forms::Sent::Text},
        {"personal_phone", forms::Sent::Text},
        {"personal_email", forms::Sent::Text},
        {"address", forms::Sent::Text},
        {"city", forms::Sent::Text},
        {"postal", forms::Sent::Text},
        {"active", forms::Sent::Flag},
        {"Works_no_more", forms::Sent::Flag},
        {"start_date", forms::Sent::DateTime},
        {"end_date", forms::Sent::DateTime},
        {"days_off", forms::Sent::List},
        {"remote_access", forms::Sent::Flag},
        {"email_two_factor_enabled", forms::Sent::Flag},
        {"username", forms::Sent::Text},
        {"password", forms::Sent::Own},
        {"manager", forms::Sent::Choice},
        {"supervisor", forms::Sent::Choice},
        {"email", forms::Sent::Text},
        {"phone", forms::Sent::Text},
        {"roles", forms::Sent::Own},
        {"language", forms::Sent::Choice},
    };
    return rules;
}
