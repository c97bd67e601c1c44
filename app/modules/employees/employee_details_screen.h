#pragma once
// One employee, read-only: contact data, pay dates, online access, manager, supervisor, roles and
// language by name, then the employee's notes (their pictures open full screen). The pencil opens the
// employee form, the plus the add-note screen, which reloads the notes when it has stored one.

#include "shared/forms/form_screen.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

class EmployeeDetailsScreen final : public QWidget {
    Q_OBJECT
public:
    explicit EmployeeDetailsScreen(boost::json::object employee, QWidget* parent = nullptr);

    // The notes' cache key: "EmployeeNoteModelIdEmployee_id" + id + "P1".
    QString notesKey() const;
    QCoro::Task<> fetchData();
    QCoro::Task<> prepareList();

    // "Loading.." while the lookup is empty; else the names, "N/A" for ids it lacks.
    QString getRoleNames() const;
    QString getEmployeeName(const char* key) const;

    // The shown text of a box by its caption; empty when the box is not shown.
    QString shown(const QString& caption) const;
    bool isChecked(const QString& caption) const;
    bool isLoadingNotes() const { return loading_; }
    bool hasNotesError() const { return error_; }
    const boost::json::array& notes() const { return notes_; }
    QWidget* notesArea() const { return notesArea_; }
    QWidget* addNoteButton() const { return addNote_; }

signals:
    void notesShown();

private:
    void rebuildLookups();
    void rebuildNotes();

    boost::json::object employee_;
    QString token_;
    bool loading_ = true;
    bool error_ = false;
    boost::json::array notes_;
    quint64 reads_ = 0; // bumped by every notes read; an answer of an older one is dropped
    boost::json::array roles_;
    boost::json::array employees_;
    QLabel* manager_ = nullptr;
    QLabel* supervisor_ = nullptr;
    QLabel* rolesLabel_ = nullptr;
    QWidget* notesArea_ = nullptr;
    QVBoxLayout* notesColumn_ = nullptr;
    QWidget* addNote_ = nullptr;
};

// The add-note screen of an employee: one field, "Add" while it holds text; a stored note reloads the
// details below and closes, a refused or failed one says why and keeps the screen and the text; left
// while on its way and not stored, the note comes back in the employee's next note screen (within the
// session that sent it).
class CreateNoteCreateScreen final : public FormScreen {
    Q_OBJECT
public:
    using NotesAdded = std::function<QCoro::Task<>()>;
    CreateNoteCreateScreen(boost::json::object employee, NotesAdded notesAdded, QWidget* parent = nullptr);

    QPlainTextEdit* noteField() const { return field_; }
    QPushButton* addButton() const { return add_; }

    QCoro::Task<> addNote();

protected:
    bool validate() override;
    QCoro::Task<WriteOutcome> write() override;
    forms::OutcomeTeller outcomeTeller() const override;
    void finish(const boost::json::object& record) override;
    void setSaving(bool saving) override;

private:
    // Where a note that was not sent is kept: the employee's first page of notes.
    QString place() const;

    boost::json::object employee_;
    NotesAdded notesAdded_;
    QStackedLayout* pages_;
    QPlainTextEdit* field_;
    QPushButton* add_;
};
