#pragma once
// The task form, in two modes: the new task ("New Task", sent through the generic create under a
// "Creating Task..." dialog) and the edit of a stored task (titled with its "title", sent through the
// generic edit). Due date, Subject, Description, Status, Type, Parent (while the type is "10"),
// Priority and the employees. A progress indicator stands in place of Save until the first lookup has
// arrived and while the edit is sent. Only a stored task closes the form (and tells the opener through
// `stored`, a new one also through `created`); a refusal or an error keeps the form with its input.

#include "shared/forms/form_screen.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <optional>

#include <qcoro/qcorotask.h>

class CustomTextFormField;
class DropdownField;
class MultiSelectBox;
class ProgressIndicator;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

class TaskForm : public FormScreen {
    Q_OBJECT
public:
    enum class Mode { Create, Edit };
    enum Choice { State, Type, Parent, Priority };

    // The due-date picker's range.
    static inline const QDate firstDate{2000, 1, 1};
    static inline const QDate lastDate{2100, 1, 1};

    bool isLoading() const { return loading_; }
    std::optional<QString> chosen(Choice choice) const;
    QStringList employees() const;
    std::optional<QDateTime> dueDate() const { return due_; }
    QString dueDateText() const;

    void choose(Choice choice, std::optional<QString> id);
    void setDueDate(const QDate& day);
    DropdownField* field(Choice choice) const { return fields_[choice]; }
    QComboBox* choiceBox(Choice choice) const;
    QToolButton* clearButton(Choice choice) const;
    QWidget* parentRow() const;
    QPushButton* saveButton() const { return save_; }
    CustomTextFormField* subject() const { return subject_; }
    QPlainTextEdit* description() const { return description_; }
    MultiSelectBox* employeeBox() const { return employees_; }
    QString errorText(Choice choice) const;

    // The body as it would be sent now.
    boost::json::object body() const override;
    QCoro::Task<> save();

signals:
    // A new task was stored (the project's details read their subtasks again); every stored write also
    // emits stored(record).
    void created();

protected:
    TaskForm(Mode mode, boost::json::object record, std::optional<boost::json::object> parent, QWidget* parent_ = nullptr);

    bool validate() override;
    forms::OutcomeTeller outcomeTeller() const override;
    void finish(const boost::json::object& record) override;
    void setSaving(bool saving) override;

private:
    QCoro::Task<> fetchLookups();
    void setLoading(bool loading);
    QCoro::Task<> pickDueDate();
    // The stored task of the edit.
    const boost::json::object& task() const { return *edited(); }

    Mode mode_;
    // The owners are sent: a new task's, an edited record's that holds them, or once the user chose others
    // than those the form opened with.
    bool ownersKnown_ = true;
    std::optional<QDateTime> due_;
    bool loading_ = true;
    QPointer<QWidget> progressDialog_; // the new task's "Creating Task..." while it is sent
    DropdownField* fields_[4] = {};
    CustomTextFormField* subject_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    MultiSelectBox* employees_ = nullptr;
    QPushButton* dueButton_ = nullptr;
    QPushButton* save_ = nullptr;
    ProgressIndicator* progress_ = nullptr;
};

class CreateTaskScreen final : public TaskForm {
    Q_OBJECT
public:
    // `parentTask`: the project the new task goes under, or none.
    explicit CreateTaskScreen(std::optional<boost::json::object> parentTask = std::nullopt, QWidget* parent = nullptr);
};

class EditTaskScreen final : public TaskForm {
    Q_OBJECT
public:
    explicit EditTaskScreen(boost::json::object task, QWidget* parent = nullptr);
    // How the edit sends each key of the record.
    static const forms::SendRules& sendRules();
};
