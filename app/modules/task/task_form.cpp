#include "modules/task/task_form.h"

#include "Api/api_request.h"
#include "Api/crud_api.h"
#include "Api/get_list_api.h"
#include "ui/lookup_read.h"
#include "core/clock.h"
#include "core/detach.h"
#include "core/json.h"
#include "modules/login/progress_indicator.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/dialogs.h"
#include "ui/progress_panel.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/outcome_messages.h"
#include "ui/style_roles.h"
#include "widgets/appBar/screen_bars.h"
#include "widgets/filters/multi_select_box.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/formFields/dropdown_field.h"
#include "ui/page_parts.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char* const choiceLabels[] = {"Status", "Type", "Parent", "Priority"};
const char* const choiceKeys[] = {"state", "task_type", "parent_id", "priority"};

// Outlines on a 24 by 24 grid: a burst (status), a ticked box (type), a tree (parent), an exclamation
// mark (priority), a calendar and two people.
const char* const choiceIcons[] = {
    "M12 2l2.9 6.9L22 9.3l-5.5 4.7L18.2 21 12 17.3 5.8 21l1.7-7L2 9.3l7.1-.4z",
    "M19 3H5a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h14a2 2 0 0 0 2-2V5a2 2 0 0 0-2-2zm-9 14l-5-5 1.4-1.4 3.6 3.6 7.6-7.6L19 8l-9 9z",
    "M3 3h8v6H8v3h5v-2h8v6h-8v-2H8v5h5v-2h8v6h-8v-2H6V9H3V3z",
    "M10 3h4v12h-4zM10 17h4v4h-4z",
};
const char* const calendarIcon = "M7 2h2v2h6V2h2v2h2a2 2 0 0 1 2 2v14a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V6a2 2 0 0 1 2-2h2V2zM5 10v10h14V10H5z";
const char* const groupIcon = "M9 11a4 4 0 1 0 0-8 4 4 0 0 0 0 8zm7 0a3 3 0 1 0 0-6 3 3 0 0 0 0 6zM1 20c0-3.3 3.6-6 8-6s8 2.7 8 "
                              "6v1H1v-1zm17.5 1v-1c0-1.9-.8-3.6-2.2-4.8 3.4.3 6.7 2 6.7 4.8v1h-4.5z";

std::optional<QString> optionalText(const boost::json::object& record, std::string_view key)
{
    const auto* value = record.if_contains(key);
    if (!value || value->is_null())
        return std::nullopt;
    return json::textOf(*value);
}

// The ids of the record's owners, in the record's order; none when it holds no owners.
QStringList ownerIds(const boost::json::object& record)
{
    QStringList ids;
    if (const auto* list = json::array(record, "employees"))
        for (const auto& employee : *list)
            if (const auto* object = employee.if_object(); object && object->contains("id"))
                ids << json::textOf(object->at("id"));
    return ids;
}

QDateTime parseDue(const QString& text)
{
    for (const Qt::DateFormat format : {Qt::ISODateWithMs, Qt::ISODate}) {
        QDateTime parsed = QDateTime::fromString(text, format);
        if (parsed.isValid())
            return parsed;
    }
    QDateTime parsed = QDateTime::fromString(text.left(23), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!parsed.isValid())
        parsed = QDateTime(QDate::fromString(text.left(10), Qt::ISODate), QTime(0, 0));
    return parsed;
}

// The due date as the server takes it: local "yyyy-MM-dd HH:mm:ss.zzz", and "Z" for a UTC value.
QString dueText(const QDateTime& due)
{
    return due.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + (due.timeSpec() == Qt::UTC ? QStringLiteral("Z") : QString());
}

} // namespace

TaskForm::TaskForm(Mode mode, boost::json::object record, std::optional<boost::json::object> parentTask, QWidget* parent)
    : FormScreen(parent)
    , mode_(mode)
{
    if (mode_ == Mode::Edit)
        setRecordModel(QStringLiteral("Task"), std::move(record));
    else
        setRecordModel(QStringLiteral("Task"));
    setAutoFillBackground(true);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    const QString title = mode_ == Mode::Create ? QStringLiteral("New Task") : optionalText(task(), "title").value_or(QString());
    page->addWidget(new EditAppBar(title, this));
    const ui::ScrollingColumn scrolling = ui::scrollingColumn(this, 16, 10);
    QVBoxLayout* column = scrolling.column;
    QWidget* body = column->parentWidget();
    page->addWidget(scrolling.scroll, 1);

    dueButton_ = new QPushButton(body);
    dueButton_->setObjectName(QStringLiteral("dueDate"));
    ui::setRole(dueButton_, "task-date-button");
    dueButton_->setIcon(ui::outlineIcon(calendarIcon, ColorManager::mainColor));
    connect(dueButton_, &QPushButton::clicked, this, [this] { detach(pickDueDate()); });
    column->addWidget(dueButton_);

    subject_ = new CustomTextFormField({.label = QStringLiteral("Subject"),
                                        .validator = [](const QString& text) -> std::optional<QString> {
                                            return text.isEmpty() ? std::optional<QString>(QStringLiteral("Please enter a subject"))
                                                                  : std::nullopt;
                                        }},
                                       body);
    subject_->setObjectName(QStringLiteral("Subject"));
    column->addWidget(subject_);
    auto* descriptionLabel = new QLabel(QStringLiteral("Description"), body);
    column->addWidget(descriptionLabel);
    description_ = new QPlainTextEdit(body);
    description_->setObjectName(QStringLiteral("Description"));
    description_->setFixedHeight(300);
    column->addWidget(description_);

    for (int choice = State; choice <= Priority; ++choice) {
        DropdownField::Options options{.icon = ui::outlineIcon(choiceIcons[choice], ColorManager::mainColor),
                                       .label = QString::fromLatin1(choiceLabels[choice])};
        if (choice == State) {
            options.missingName = QStringLiteral("Unnamed");
            options.validator = [](const std::optional<QString>& shown) {
                return shown ? std::nullopt : std::optional<QString>(QStringLiteral("Please select an option"));
            };
        } else if (choice == Parent && mode_ == Mode::Edit) {
            // The edit form requires the parent while the field shows; the new-task form does not.
            options.validator = [](const std::optional<QString>& shown) {
                return shown ? std::nullopt : std::optional<QString>(QStringLiteral("This field is required!"));
            };
        }
        auto* field = new DropdownField(std::move(options), body);
        field->setObjectName(QString::fromLatin1(choiceLabels[choice]));
        fields_[choice] = field;
        column->addWidget(field);
        connect(field, &DropdownField::changed, this, [this, choice](const std::optional<QString>& id) { choose(Choice(choice), id); });
    }

    employees_ = new MultiSelectBox(QStringLiteral("Employees"), ui::outlineIcon(groupIcon, ColorManager::mainColor), body);
    employees_->setObjectName(QStringLiteral("employees"));
    employees_->setUnknownIds(MultiSelectBox::UnknownId::EmptyLine);
    employees_->setNoOptionsText(QStringLiteral("No items available"));
    column->addWidget(employees_);
    save_ = new QPushButton(QStringLiteral("Save"), body);
    save_->setObjectName(QStringLiteral("saveTask"));
    ui::setRole(save_, "task-save-button");
    connect(save_, &QPushButton::clicked, this, [this] { detach(save()); });
    setSaveControl(save_);
    column->addWidget(save_);
    progress_ = new ProgressIndicator(body);
    column->addWidget(progress_, 0, Qt::AlignHCenter);
    column->addStretch(1);

    if (parentTask) {
        // A subtask of the project: its state and priority, type "10".
        fields_[State]->setValue(optionalText(*parentTask, "state"));
        fields_[Type]->setValue(QStringLiteral("10"));
        fields_[Parent]->setValue(optionalText(*parentTask, "id"));
        fields_[Priority]->setValue(optionalText(*parentTask, "priority"));
    }
    if (mode_ == Mode::Edit) {
        subject_->setText(optionalText(task(), "title").value_or(QString()));
        description_->setPlainText(optionalText(task(), "description").value_or(QString()));
        employees_->setSelectedIds(ownerIds(task()));
        ownersKnown_ = task().contains("employees");
        if (const auto due = optionalText(task(), "due_date")) {
            const QDateTime parsed = parseDue(*due);
            if (parsed.isValid())
                due_ = parsed;
        }
        for (int choice = State; choice <= Priority; ++choice)
            fields_[choice]->setValue(optionalText(task(), choiceKeys[choice]));
    }
    choose(Type, fields_[Type]->value()); // shows Parent while the type is "10"
    setDueDate({});                       // shows the text
    if (mode_ == Mode::Edit)
        filled();
    // Owners the user sets are known, whatever the record held: a choice that differs from the owners the
    // form opened with (none, on a record without them); choosing those again is no choice.
    connect(employees_, &MultiSelectBox::selectionChanged, this, [this](const QStringList& ids) {
        ownersKnown_ = mode_ == Mode::Create || task().contains("employees") || ids != ownerIds(task());
    });
    setLoading(true);
    hold(QStringLiteral("employees")); // the edit's owners are sent from the employee list
    hold(QStringLiteral("choices"));   // the state and a shown parent are checked against their lists
    detach(fetchLookups());
}

std::optional<QString> TaskForm::chosen(Choice choice) const
{
    return fields_[choice]->value();
}

QWidget* TaskForm::parentRow() const
{
    return fields_[Parent];
}

QComboBox* TaskForm::choiceBox(Choice choice) const
{
    return fields_[choice]->comboBox();
}

QToolButton* TaskForm::clearButton(Choice choice) const
{
    return fields_[choice]->clearButton();
}

QString TaskForm::errorText(Choice choice) const
{
    return fields_[choice]->errorText();
}

void TaskForm::setLoading(bool loading)
{
    loading_ = loading;
    save_->setVisible(!loading);
    progress_->setVisible(loading);
}

QStringList TaskForm::employees() const
{
    return employees_->selectedIds();
}

QString TaskForm::dueDateText() const
{
    return due_ ? due_->date().toString(QStringLiteral("d/M/yyyy")) : QStringLiteral("Select a due date");
}

void TaskForm::setDueDate(const QDate& day)
{
    if (day.isValid() && day >= firstDate && day <= lastDate) {
        // Picking the day already held changes nothing (a stored UTC time stays).
        if (!due_ || due_->date() != day)
            due_ = QDateTime(day, QTime(0, 0), Qt::LocalTime);
    }
    dueButton_->setText(dueDateText());
}

QCoro::Task<> TaskForm::pickDueDate()
{
    QPointer<TaskForm> self(this);
    // On the day the field shows: a stored UTC time's own day, not the local day it falls on.
    std::optional<QDateTime> shown;
    if (due_)
        shown = QDateTime(due_->date(), QTime(0, 0));
    auto picking = ui::pickDate(this, {.shown = shown, .first = firstDate, .last = lastDate, .objectName = QStringLiteral("duePicker")});
    const std::optional<QDate> picked = co_await std::move(picking);
    if (self && picked)
        setDueDate(*picked);
}

void TaskForm::choose(Choice choice, std::optional<QString> id)
{
    fields_[choice]->setValue(std::move(id));
    // Hiding Parent keeps the parent id; it is still sent.
    if (choice == Type)
        fields_[Parent]->setVisible(fields_[Type]->value() == QStringLiteral("10"));
}

QCoro::Task<> TaskForm::fetchLookups()
{
    QPointer<TaskForm> self(this);
    auto employees = GetListApi::getEmployees(ui::speaksOn(this));
    auto priorities = GetListApi::getPrioritiesTask(ui::speaksOn(this));
    auto parents = GetListApi::getParentsTask(ui::speaksOn(this));
    auto states = GetListApi::getStatusTask(ui::speaksOn(this));
    auto types = GetListApi::getTypesTask(ui::speaksOn(this));
    const LookupList employeeList = co_await employees;
    if (!self)
        co_return;
    QList<LookupOption> options;
    for (const auto& item : employeeList.items)
        if (const auto* object = item.if_object())
            options.append({optionalText(*object, "id").value_or(QString()), optionalText(*object, "name").value_or(QString())});
    employees_->setOptions(options);
    if (!isSaving())
        setLoading(false); // the first lookup to end shows Save
    release(QStringLiteral("employees"));
    const std::pair<Choice, QCoro::Task<LookupList>*> rest[] = {
        {Priority, &priorities}, {Parent, &parents}, {State, &states}, {Type, &types}};
    for (const auto& [choice, task] : rest) {
        const LookupList list = co_await *task;
        if (!self)
            co_return;
        fields_[choice]->setItems(list.items);
        // The checks read the parent's list and the state's, the parent's first: Save waits for no other.
        if (choice == State)
            release(QStringLiteral("choices"));
    }
}

bool TaskForm::validate()
{
    bool valid = subject_->validate();
    valid = fields_[State]->validate() && valid;
    // Parent is checked only while it shows.
    if (fields_[Type]->value() == QStringLiteral("10"))
        valid = fields_[Parent]->validate() && valid;
    return valid;
}

boost::json::object TaskForm::body() const
{
    const auto value = [this](Choice choice) {
        const auto& id = fields_[choice]->value();
        return id ? boost::json::value(id->toStdString()) : boost::json::value(nullptr);
    };
    boost::json::object body;
    body["title"] = subject_->text().toStdString();
    body["description"] = description_->toPlainText().toStdString();
    body["state"] = value(State);
    boost::json::array ids;
    for (const QString& id : employees())
        ids.push_back(boost::json::value(id.toStdString()));
    body["employees"] = std::move(ids);
    body["parent_id"] = value(Parent);
    body["task_type"] = value(Type);
    body["priority"] = value(Priority);
    if (due_)
        body["due_date"] = dueText(*due_).toStdString();
    else if (const auto* stored = mode_ == Mode::Edit ? task().if_contains("due_date") : nullptr)
        body["due_date"] = *stored; // a date the field cannot read shows its hint and goes back as stored
    else
        body["due_date"] = nullptr;
    if (mode_ == Mode::Create)
        return body;
    // The edit sends what the user cleared (a cleared description as "", the rest as null), and leaves
    // out entries empty in the record and still empty. A Subject of only spaces is never sent.
    for (const char* key : {"title", "description", "state", "parent_id", "task_type", "priority", "due_date"}) {
        const auto& entry = body.at(key);
        const bool empty = entry.is_null() || (entry.is_string() && QString::fromUtf8(entry.get_string().data()).trimmed().isEmpty());
        if (!empty)
            continue;
        const auto before = optionalText(task(), key);
        if (!before || before->trimmed().isEmpty() || key == std::string_view("title"))
            body.erase(key);
    }
    // A record without its owners (a reminder's task is such a part of one) was not read for them: they
    // go only once the user set them, so the stored owners stay.
    if (!ownersKnown_)
        body.erase("employees");
    return body;
}

QCoro::Task<> TaskForm::save()
{
    return submit();
}

forms::OutcomeTeller TaskForm::outcomeTeller() const
{
    // A refusal in the kit's words (the form keeps its input); a stored task in the task's own.
    QString storedText = mode_ == Mode::Create ? QStringLiteral("Task created successfully") : QStringLiteral("Updated successfully");
    return [storedText = std::move(storedText), refused = FormScreen::outcomeTeller()](const ui::NoticeOwner& where,
                                                                                       const WriteOutcome& outcome) {
        if (!outcome.stored()) {
            refused(where, outcome);
            return;
        }
        ui::SnackBar bar;
        bar.text = storedText;
        ui::showSnackBar(where, bar);
    };
}

void TaskForm::setSaving(bool saving)
{
    FormScreen::setSaving(saving);
    if (mode_ == Mode::Edit) {
        setLoading(saving);
        return;
    }
    if (saving) {
        // A modal dialog that a tap beside it does not close, until the create has ended.
        progressDialog_ = ui::progressPanel(QStringLiteral("Creating Task..."));
        progressDialog_->setObjectName(QStringLiteral("creatingTask"));
        ui::DialogOptions modal;
        modal.barrierDismissible = false;
        detach(ui::showDialog(this, progressDialog_, modal));
    } else if (progressDialog_) {
        ui::closePopup(progressDialog_);
    }
}

void TaskForm::finish(const boost::json::object& record)
{
    // The owners as the details show them: each chosen employee with its name. Owners not sent stay as
    // the record holds them.
    boost::json::object task = record;
    if (!ownersKnown_) {
        FormScreen::finish(task);
        return;
    }
    boost::json::array owners;
    for (const QString& id : employees()) {
        QString name;
        for (const auto& option : employees_->options())
            if (option.id == id)
                name = option.label;
        owners.push_back(boost::json::object{{"id", id.toStdString()}, {"name", name.toStdString()}});
    }
    task["employees"] = std::move(owners);
    if (mode_ == Mode::Create)
        emit created();
    FormScreen::finish(task);
}

CreateTaskScreen::CreateTaskScreen(std::optional<boost::json::object> parentTask, QWidget* parent)
    : TaskForm(Mode::Create, {}, std::move(parentTask), parent)
{
    setObjectName(QStringLiteral("CreateTaskScreen"));
}

EditTaskScreen::EditTaskScreen(boost::json::object task, QWidget* parent)
    : TaskForm(Mode::Edit, std::move(task), std::nullopt, parent)
{
    setSendRules(sendRules());
    setObjectName(QStringLiteral("EditTaskScreen"));
}

const forms::SendRules& EditTaskScreen::sendRules()
{
    static const forms::SendRules rules = {
        {"title", forms::Sent::Text},      {"description", forms::Sent::Text},  {"state", forms::Sent::Choice},
        {"employees", forms::Sent::Own},   {"parent_id", forms::Sent::Choice},  {"task_type", forms::Sent::Choice},
        {"priority", forms::Sent::Choice}, {"due_date", forms::Sent::DateTime},
    };
    return rules;
}
