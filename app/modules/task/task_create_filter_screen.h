#pragma once
// The task filter editor: a named filter of employees, creators, task states and task types and a sort
// choice, saved on the server for the task list's chips. The sort choice travels as two criterion
// entries ("sort_type", "sort_by").

#include "widgets/filters/filter_editor_base.h"

class TaskCreateFilterScreen final : public FilterEditorBase {
    Q_OBJECT
public:
    // The boxes, in screen order.
    enum Box { Employees, CreatedBy, Status, Type };

    explicit TaskCreateFilterScreen(QWidget* parent = nullptr);

    // {"name", "filter_model": "App\Models\Task", "user_id", "filter": {"period": null, "search": null,
    // "filters": [task_type, state, employee_id, sort_type, sort_by, by], "sorting": null}}.
    SavedFilter filterBody() const override;

private:
    QCoro::Task<> fetchEmployees();
    QCoro::Task<> fetchStatus();
    QCoro::Task<> fetchTypes();
};
