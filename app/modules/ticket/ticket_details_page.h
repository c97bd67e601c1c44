#pragma once
// What the staff and the customer-portal ticket details are made of: one ticket, read-only, under the
// details bar (back to a new list, edit to the form): its subject, its HTML description, the "Media
// Support" column beside the status, priority, type and dates, and the notes with "+" to add one. The
// notes and the priority names load when the screen opens; each answer updates what it feeds, and a
// superseded notes answer is dropped. After an edit the ticket as the form stored it takes the place of
// the record shown (the details bar's rule). The staff screen adds its videos, files, owners and the
// names it looks up (the hooks below).

#include "Api/api_types.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QScrollArea;
class QUrl;
class QVBoxLayout;
namespace route {
struct Route;
}
namespace ticketparts {
class NotesPanel;
}

class TicketDetailsPage : public QWidget {
    Q_OBJECT
public:
    ~TicketDetailsPage() override;

    const RecordMap& ticketRecord() const { return record_; }
    const QString token;
    const int page = 1;
    const QString baseUrl;
    const QString storageUrl;
    bool isLoading() const { return isLoading_; }
    bool hasError() const { return hasError_; }
    const boost::json::array& notes() const { return notes_; }
    boost::json::object priorityNames;

    // The priority's name; while the names do not hold it, "N/A" on the staff screen and "Loading" on
    // the portal's.
    QString getNameById(const QString& id) const;
    // The value shown under a caption ("Status", "Priority", "Type", "Created Date", "Last Updated" …)
    // or of "subject".
    QString shown(const QString& caption) const;
    ticketparts::NotesPanel* notesPanel() const { return notesPanel_; }

    // Reads the notes again (also what the add-note screen runs once a note is stored).
    QCoro::Task<> fetchData();
    // The ticket as its edit form stored it: shown in place of the former one, the page built again.
    void showStored(const RecordMap& stored);

    QWidget* openNoteScreen();
    QWidget* openImage(int index);
    QWidget* openNoteImage(const QUrl& address);

protected:
    struct Look {
        bool portal;
        const route::Route* list; // what the bar's back opens
        const route::Route* edit; // what its edit opens
    };
    TicketDetailsPage(Look look, RecordMap ticketRecord, QWidget* parent);

    // Builds the page and starts its reads; the screen calls it once made.
    void open();
    // The staff screen's parts: more media after the pictures, the strip below the columns, and the
    // values that follow its lookups.
    virtual void addMedia(QVBoxLayout* media, QWidget* parent);
    virtual void addBelowColumns(QVBoxLayout* column, QWidget* parent);
    virtual void refreshValues();

private:
    // Builds the page for the record shown (again after a reload).
    void build();
    QCoro::Task<> fetchPriorityTicket();
    QWidget* mediaColumn(QWidget* parent);
    QWidget* attributesColumn(QWidget* parent);

    Look look_;
    RecordMap record_;
    bool isLoading_ = true;
    bool hasError_ = false;
    boost::json::array notes_;
    quint64 notesRead_ = 0;
    QScrollArea* scroll_ = nullptr;
    QWidget* bar_ = nullptr;
    ticketparts::NotesPanel* notesPanel_ = nullptr;
    QLabel* priority_ = nullptr;
};
