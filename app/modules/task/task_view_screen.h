#pragma once
// The task list: the first page of tasks and projects of the user's active saved task filter, as a
// grid of cards, or as a table once the list area is wider than 1000. Saved-filter chips, "All" and
// the task filter editor sit above it. A project opens the project details with its subtasks in the
// list; any other task the task details; the add buttons open the new-task form. A failed read shows
// as an empty list.

#include "shared/list/module_list_screen.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QFrame>

class QLabel;
class SavedFilterList;
namespace entity {
class ElidedLabel;
}

class TaskViewScreen final : public ModuleListScreen {
    Q_OBJECT
public:
    static inline const QString model = QStringLiteral("Task");

    explicit TaskViewScreen(QWidget* parent = nullptr);

    // Wider than 1000: the table.
    static bool usesTable(int listWidth);

    // A project: "task_type" is the integer 100 (the text "100" is not).
    static bool isProject(const boost::json::object& task);
    // "N/A" without owners; else "1. anna" lines; an owner without a name shows `unnamed`.
    static QString ownersText(const boost::json::object& task, const QString& unnamed = {});
    // The whole days since "updated_at" (by Clock), truncated toward zero, and " days".
    static QString daysText(const boost::json::object& task);
    // "updated_at" as "yyyy-MM-dd hh:mm a", the time as written; "" when it is not a date-time.
    static QString lastUpdateText(const boost::json::object& task);
    // The table's cells: "Days", "Title", "Type", "State", "Priority", "Due Date", "Owners".
    static TableRow tableRow(const boost::json::object& task);
    // The subtasks of a project among rows: "parent_id" equal to the project's "id" (as text), in order.
    static boost::json::array subtasksOf(const boost::json::object& project, const boost::json::array& rows);

    SavedFilterList* savedFilters() const { return filters_; }

public slots:
    // Loads page 1 again (the new-task form's on-done callback).
    void fetchData();
    // The saved filters and the active one again, then the page (the project details' refresh).
    void initializeData();

private:
    void open(const boost::json::object& task);
    QWidget* newTaskScreen();

    SavedFilterList* filters_ = nullptr;
};

// One task's card.
class TaskCard final : public QFrame {
    Q_OBJECT
public:
    explicit TaskCard(QWidget* parent = nullptr);
    void bind(const boost::json::object& task, int position);

    QString band() const;
    // The title, the due date, the last update and the owners: the whole texts, of which the card shows
    // one line each.
    QString title() const;
    QString state() const;
    QString priority() const;
    QString dueDate() const;
    QString lastUpdate() const;
    QString owners() const;

private:
    QLabel* band_;
    entity::ElidedLabel* title_;
    QLabel* state_;
    QLabel* priority_;
    entity::ElidedLabel* due_;
    entity::ElidedLabel* updated_;
    entity::ElidedLabel* owners_;
};
