#include "modules/task/task_form.h"

#include "Api/api_request.h"
#include "Api/crud_api.h"
#include "Api/get_list_api.h"
#include "core/detach.h"
#include "core/json.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/dialogs.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/outcome_messages.h"
#include "widgets/appBar/screen_bars.h"
#include "widgets/filters/multi_select_box.h"
#include "widgets/formFields/custom_text_form_field.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QHBoxLayout>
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

std::optional<QString> optionalText(const boost::json::object& record, std::string_view key)
{
    const auto* value = record.if_contains(key);
    if (!value || value->is_null())
        return std::nullopt;
    return json::textOf(*value);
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
    : QWidget(parent)
    , mode_(mode)
    , record_(std::move(record))
{
    setAutoFillBackground(true);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    const QString title = mode_ == Mode::Create ? QStringLiteral("New Task") : optionalText(record_, "title").value_or(QString());
    page->addWidget(new EditAppBar(title, this));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    scroll->setWidget(body);
    page->addWidget(scroll, 1);

    dueButton_ = new QPushButton(body);
    dueButton_->setObjectName(QStringLiteral("dueDate"));
    dueButton_->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 10px; border: 1px solid %1; border-radius: 6px;"
                                                 " background: %2; color: %3; }")
                                  .arg(styles::css(ColorManager::material::grey), styles::css(ColorManager::white),
                                       styles::css(ColorManager::mainColorDark)));
    connect(dueButton_, &QPushButton::clicked, this, [this] { detach(pickDueDate()); });
    column->addWidget(dueButton_);

    subject_ = new CustomTextFormField({.label = QStringLiteral("Subject"), .validator = [](const QString& text) -> std::optional<QString> {
                                            return text.isEmpty() ? std::optional<QString>(QStringLiteral("Please enter a subject")) : std::nullopt;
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
        auto* row = new QWidget(body);
        auto* rowColumn = new QVBoxLayout(row);
        rowColumn->setContentsMargins(0, 0, 0, 0);
        rowColumn->addWidget(new QLabel(QString::fromLatin1(choiceLabels[choice]), row));
        auto* line = new QHBoxLayout;
        auto* box = new QComboBox(row);
        box->setObjectName(QString::fromLatin1(choiceLabels[choice]));
        box->setAccessibleName(QString::fromLatin1(choiceLabels[choice]));
        line->addWidget(box, 1);
        auto* clear = new QToolButton(row);
        clear->setText(QStringLiteral("✕"));
        clear->setAccessibleName(QStringLiteral("Clear ") + QString::fromLatin1(choiceLabels[choice]));
        line->addWidget(clear);
        rowColumn->addLayout(line);
        if (choice == State || choice == Parent) {
            auto* error = new QLabel(row);
            error->setStyleSheet(QStringLiteral("color: %1;").arg(styles::css(ColorManager::material::red700)));
            error->hide();
            rowColumn->addWidget(error);
            (choice == State ? stateError_ : parentError_) = error;
        }
        column->addWidget(row);
        boxes_[choice] = box;
        clears_[choice] = clear;
        if (choice == Parent)
            parentRow_ = row;
        connect(box, &QComboBox::activated, this, [this, choice](int index) {
            const QVariant id = boxes_[choice]->itemData(index);
            if (id.isValid())
                choose(Choice(choice), id.toString());
        });
        connect(clear, &QToolButton::clicked, this, [this, choice] { choose(Choice(choice), std::nullopt); });
    }

    employees_ = new MultiSelectBox(QStringLiteral("Employees"), {}, body);
    employees_->setObjectName(QStringLiteral("employees"));
    column->addWidget(employees_);
    save_ = new QPushButton(QStringLiteral("Save"), body);
    save_->setObjectName(QStringLiteral("saveTask"));
    save_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; padding: 12px; font-weight: 600; }")
                             .arg(styles::css(ColorManager::mainColor)));
    connect(save_, &QPushButton::clicked, this, [this] { detach(save()); });
    column->addWidget(save_);
    column->addStretch(1);

    if (parentTask) {
        // A subtask of the project: its state and priority, type "10".
        chosen_[State] = optionalText(*parentTask, "state");
        chosen_[Type] = QStringLiteral("10");
        chosen_[Parent] = optionalText(*parentTask, "id");
        chosen_[Priority] = optionalText(*parentTask, "priority");
    }
    if (mode_ == Mode::Edit) {
        subject_->setText(optionalText(record_, "title").value_or(QString()));
        description_->setPlainText(optionalText(record_, "description").value_or(QString()));
        QStringList ids;
        if (const auto* list = json::array(record_, "employees"))
            for (const auto& employee : *list)
                if (const auto* object = employee.if_object(); object && object->contains("id"))
                    ids << json::textOf(object->at("id"));
        employees_->setSelectedIds(ids);
        if (const auto due = optionalText(record_, "due_date")) {
            const QDateTime parsed = parseDue(*due);
            if (parsed.isValid())
                due_ = parsed;
        }
        for (int choice = State; choice <= Priority; ++choice)
            chosen_[choice] = optionalText(record_, choiceKeys[choice]);
    }
    for (int choice = State; choice <= Priority; ++choice)
        refreshChoice(Choice(choice));
    setDueDate({}); // shows the text
    detach(fetchLookups());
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
        due_ = QDateTime(day, QTime(0, 0), Qt::LocalTime);
        dueTouched_ = true;
    }
    dueButton_->setText(dueDateText());
}

QCoro::Task<> TaskForm::pickDueDate()
{
    QPointer<TaskForm> self(this);
    auto* calendar = new QCalendarWidget;
    calendar->setObjectName(QStringLiteral("duePicker"));
    calendar->setMinimumDate(firstDate);
    calendar->setMaximumDate(lastDate);
    calendar->setSelectedDate(due_ ? due_->date() : QDate::currentDate());
    connect(calendar, &QCalendarWidget::clicked, calendar, [calendar](const QDate& day) { ui::closePopup(calendar, day); });
    const QVariant picked = co_await ui::showDialog(this, calendar);
    if (self && picked.toDate().isValid())
        setDueDate(picked.toDate());
}

void TaskForm::choose(Choice choice, std::optional<QString> id)
{
    chosen_[choice] = std::move(id);
    refreshChoice(choice);
    if (choice == Type)
        refreshChoice(Parent);
}

void TaskForm::refreshChoice(Choice choice)
{
    QComboBox* box = boxes_[choice];
    box->clear();
    const auto& items = lookups_[choice];
    if (items.empty()) {
        box->addItem(QStringLiteral("No options available"));
        box->setEnabled(false);
    } else {
        box->setEnabled(true);
        for (const auto& member : items) {
            const QString name = json::textOf(member.value());
            box->addItem(choice == State && member.value().is_null() ? QStringLiteral("Unnamed") : name,
                         QString::fromUtf8(member.key().data(), qsizetype(member.key().size())));
        }
    }
    // A value no option carries shows no choice; it is kept and sent.
    box->setCurrentIndex(chosen_[choice] ? box->findData(*chosen_[choice]) : -1);
    clears_[choice]->setVisible(chosen_[choice].has_value());
    if (choice == Parent)
        parentRow_->setVisible(chosen_[Type] == QStringLiteral("10"));
}

QCoro::Task<> TaskForm::fetchLookups()
{
    QPointer<TaskForm> self(this);
    auto employees = GetListApi::getEmployees();
    auto priorities = GetListApi::getPrioritiesTask();
    auto parents = GetListApi::getParentsTask();
    auto states = GetListApi::getStatusTask();
    auto types = GetListApi::getTypesTask();
    const LookupList employeeList = co_await employees;
    if (!self)
        co_return;
    QList<LookupOption> options;
    for (const auto& item : employeeList.items)
        if (const auto* object = item.if_object())
            options.append({optionalText(*object, "id").value_or(QString()), optionalText(*object, "name").value_or(QString())});
    employees_->setOptions(options);
    loading_ = false;
    const std::pair<Choice, QCoro::Task<LookupList>*> rest[] = {{Priority, &priorities}, {Parent, &parents}, {State, &states}, {Type, &types}};
    for (const auto& [choice, task] : rest) {
        const LookupList list = co_await *task;
        if (!self)
            co_return;
        for (const auto& item : list.items)
            if (const auto* object = item.if_object())
                lookups_[choice][optionalText(*object, "id").value_or(QString()).toStdString()] =
                    object->contains("name") ? object->at("name") : boost::json::value(nullptr);
        lookupLoaded_[choice] = true;
        refreshChoice(choice);
    }
}

bool TaskForm::validate()
{
    bool valid = subject_->validate();
    // The state must be one the lookup offers (once it is known).
    const bool stateOk = chosen_[State] && (!lookupLoaded_[State] || lookups_[State].contains(chosen_[State]->toStdString()));
    stateError_->setText(QStringLiteral("Please select an option"));
    stateError_->setVisible(!stateOk);
    // The edit form requires the parent while the Parent field shows; the new-task form does not.
    const bool parentOk = mode_ == Mode::Create || chosen_[Type] != QStringLiteral("10") || chosen_[Parent].has_value();
    parentError_->setText(QStringLiteral("This field is required!"));
    parentError_->setVisible(!parentOk);
    return valid && stateOk && parentOk;
}

boost::json::object TaskForm::body() const
{
    const auto value = [this](Choice choice) {
        return chosen_[choice] ? boost::json::value(chosen_[choice]->toStdString()) : boost::json::value(nullptr);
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
    body["due_date"] = due_ ? boost::json::value(dueText(*due_).toStdString()) : boost::json::value(nullptr);
    if (mode_ == Mode::Create)
        return body;
    // The edit sends what the user cleared (a cleared description as "", the rest as null), and leaves
    // out entries empty in the record and still empty.
    for (const char* key : {"title", "description", "state", "parent_id", "task_type", "priority", "due_date"}) {
        const auto& entry = body.at(key);
        const bool empty = entry.is_null() || (entry.is_string() && QString::fromUtf8(entry.get_string().data()).trimmed().isEmpty());
        if (!empty)
            continue;
        const auto before = optionalText(record_, key);
        if (!before || before->trimmed().isEmpty())
            body.erase(key);
    }
    return body;
}

QCoro::Task<> TaskForm::save()
{
    if (saving_ || !validate())
        co_return;
    QPointer<TaskForm> self(this);
    saving_ = true;
    save_->setEnabled(false);
    WriteOutcome outcome;
    if (mode_ == Mode::Create) {
        auto creating = CrudApi::create(api::storedToken(), QStringLiteral("Task"), body());
        outcome = co_await creating;
    } else {
        auto editing = CrudApi::edit(api::storedToken(), QStringLiteral("Task"), optionalText(record_, "id").value_or(QString()), body());
        outcome = co_await editing;
    }
    if (!self)
        co_return;
    saving_ = false;
    save_->setEnabled(true);
    if (!outcome.stored()) {
        ui::showWriteOutcome(this, outcome, mode_ == Mode::Create ? ui::WriteNotice::created(QStringLiteral("Task"))
                                                                  : ui::WriteNotice::updated(QStringLiteral("Task")));
        co_return; // the form keeps its input
    }
    ui::SnackBar bar;
    bar.text = mode_ == Mode::Create ? QStringLiteral("Task created successfully") : QStringLiteral("Updated successfully");
    ui::showSnackBar(this, bar);
    if (mode_ == Mode::Create)
        emit created();
    else
        emit saved();
    if (auto* navigator = ui::Navigator::of(this))
        navigator->removeRouteOf(this, true);
}

CreateTaskScreen::CreateTaskScreen(std::optional<boost::json::object> parentTask, QWidget* parent)
    : TaskForm(Mode::Create, {}, std::move(parentTask), parent)
{
    setObjectName(QStringLiteral("CreateTaskScreen"));
}

EditTaskScreen::EditTaskScreen(boost::json::object task, QWidget* parent)
    : TaskForm(Mode::Edit, std::move(task), std::nullopt, parent)
{
    setObjectName(QStringLiteral("EditTaskScreen"));
}
