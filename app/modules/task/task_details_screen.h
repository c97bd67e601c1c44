#pragma once
// A task, or a project with its subtasks: the title, the HTML description, the attributes (state,
// priority, type, dates, issuer, owners, last editor) and the notes, paged as the screen scrolls to its
// end (a page without rows ends paging; pages append). The bar leads back to the task list and to the
// edit form; "+" beside "Notes" opens the add-note form, beside "Subtasks" the new-task form under the
// project.

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QWidget>

#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QScrollArea;
class QVBoxLayout;
namespace notes {
class NotesView;
}

class TaskDetailsScreen : public QWidget {
    Q_OBJECT
public:
    explicit TaskDetailsScreen(boost::json::object task, QWidget* parent = nullptr);

    // "Task" for the integer 10, "Project" for 100, else "N/A".
    static QString typeName(const boost::json::object& task);
    // The task details' owners: "1. Anna" lines (first letter upper-cased), "" without owners.
    static QString ownerLines(const boost::json::object& task);
    // The date part of a note's "created_at" (before the first "T").
    static QString noteDate(const boost::json::object& note);

    const boost::json::object& record() const { return record_; }
    const boost::json::array& notes() const { return notes_; }
    bool hasError() const { return error_; }
    int page() const { return page_; }
    bool atEnd() const { return atEnd_; }
    // The notes' cache key of a page: "TaskNoteModelIdTask_id<id>P<page>".
    QString notesKey(int page) const;
    // The name of a user id; "N/A" until the users arrive or when unknown.
    QString getUserNameById(const QString& id) const;
    // The value shown under an attribute ("Issued By", "Status" …).
    QString attribute(const QString& label) const;

    // Fetches the next page of notes and appends it.
    QCoro::Task<> loadMore();
    QWidget* openNoteForm();

public slots:
    // Reads the notes again from page 1.
    void fetchData();
    // The task as its edit form stored it: shown in place of the former one, the notes read again.
    void showStored(const boost::json::object& stored);

signals:
    // A subtask was created under the project: the list below should read its page again.
    void refreshRequested();

protected:
    TaskDetailsScreen(boost::json::object task, std::optional<boost::json::array> subtasks, QString owners, QWidget* parent);

private:
    QCoro::Task<> fetchNotes(int page, bool append);
    QCoro::Task<> fetchUsers();
    void build();
    void buildNotes();
    void addNoteCards(std::size_t first);
    void refreshAttributes();

    boost::json::object record_;
    std::optional<boost::json::array> subtasks_; // a project's
    QString owners_;
    QString token_;
    boost::json::object users_;
    bool usersLoaded_ = false;
    boost::json::array notes_;
    bool error_ = false;
    int page_ = 1;
    bool loadingMore_ = false;
    bool atEnd_ = false;
    quint64 generation_ = 0;
    // The bar, titled with the task's title (a new one after an edit).
    QWidget* bar();
    QWidget* bar_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QWidget* notesBox_ = nullptr;
    notes::NotesView* notesList_ = nullptr;
    QList<QPair<QString, QLabel*>> attributes_;
};

// A project: also its subtasks in the list and the owners text the list built.
class TaskProjectDetailsScreen final : public TaskDetailsScreen {
    Q_OBJECT
public:
    TaskProjectDetailsScreen(boost::json::object project, boost::json::array subtasks, QString owners, QWidget* parent = nullptr);
};
