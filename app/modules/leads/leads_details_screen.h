#pragma once
// One lead, read-only, laid out like the lead form: its own fields, owners, status, company and address
// details, contact persons, extra addresses, stored files and description, the send-SMS and send-fax
// actions beside its numbers, and below them the first page of its notes with the add-note form.

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QWidget>

#include <qcoro/qcorotask.h>

class QVBoxLayout;
class QStackedWidget;
namespace notes {
class NotesView;
}

class LeadsDetailsScreen final : public QWidget {
    Q_OBJECT
public:
    explicit LeadsDetailsScreen(boost::json::object lead, QWidget* parent = nullptr);

    const boost::json::object& lead() const { return lead_; }
    // Until the lookups are in and the whole page is built (its top shows first).
    bool isLoading() const { return loading_ || restPending_; }
    bool notesFailed() const { return notesFailed_; }
    const boost::json::array& notes() const { return notes_; }
    // The notes in the notes list.
    int noteCardCount() const;
    // The "Assign Type" and "Assign To" texts shown.
    QString assignTypeText() const;
    QString ownersText() const;
    // The cache key of the notes' first page: "LeadsNoteModelIdLeads_id<id>P1".
    QString notesKey() const;
    // Opens the add-note form over the screen.
    QWidget* openNoteForm();

public slots:
    // Reads the first page of notes again.
    void fetchData();
    // The lead as its edit form stored it: shown in place of the former one, the notes read again.
    void showStored(const boost::json::object& stored);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<> initializeFunctions();
    QCoro::Task<> readNotes();
    QCoro::Task<> readProvinces();
    // The top of the page, up to the company's numbers; the rest follows the first frame (buildRest).
    void build();
    void buildRest();
    void buildNotes();
    QWidget* section(const QString& title);

    boost::json::object lead_;
    QString token_;
    QString storageUrl_;
    boost::json::object states_, employees_, teams_, countries_;
    boost::json::array provinces_;
    boost::json::array notes_;
    bool loading_ = true;
    bool notesFailed_ = false;
    bool restPending_ = false;
    bool restScheduled_ = false;
    QStackedWidget* pages_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QWidget* notesBox_ = nullptr;
    quint64 notesGeneration_ = 0;
    notes::NotesView* notesList_ = nullptr;
};
