#pragma once
// One of a signed-in customer's tickets, read-only: number, subject, HTML description, pictures,
// status, priority, type, dates and notes. The bar leads back to a new portal list and to the edit form;
// "+" beside "Notes" opens the add-note screen; a picture opens MediaImageScreen. Pictures inside notes
// are shown but open nothing. When the edit form closes, the record is read again from the cached first
// page of the customer's tickets.

#include "Api/api_types.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QScrollArea;
namespace ticketparts {
class NotesPanel;
}

class CustomerTicketDetailsScreen final : public QWidget {
    Q_OBJECT
public:
    explicit CustomerTicketDetailsScreen(RecordMap ticketRecord, QWidget* parent = nullptr);
    ~CustomerTicketDetailsScreen() override;

    const RecordMap& ticketRecord() const { return record_; }
    const QString token;
    const int page = 1;
    const QString baseUrl;
    const QString storageUrl;
    bool isLoading() const { return isLoading_; }
    bool hasError() const { return hasError_; }
    const boost::json::array& notes() const { return notes_; }
    boost::json::object priorityNames;

    // The priority's name, "Loading" while the names do not hold it.
    QString getNameById(const QString& id) const;
    // The value shown under a caption ("Status", "Priority", "Type", "Created Date", "Last Updated") or
    // of "subject".
    QString shown(const QString& caption) const;
    ticketparts::NotesPanel* notesPanel() const { return notesPanel_; }

    QCoro::Task<> fetchData();
    // The entry with the same "id" of the cached first page of the customer's tickets, when it is there,
    // takes the place of the record shown; the screen is built again.
    QCoro::Task<> reloadRecord();

    QWidget* openNoteScreen();
    QWidget* openImage(int index);

private:
    QCoro::Task<> fetchPriorityTicket();
    void build();
    void refreshPriority();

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
