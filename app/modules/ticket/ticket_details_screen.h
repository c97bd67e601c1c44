#pragma once
// One staff ticket, read-only: number, subject and HTML description, its pictures, videos and files,
// status, priority, type, dates, who issued, owns and last updated it, and its notes. The bar leads back
// to a new ticket list and to the edit form; "+" beside "Notes" opens the add-note screen; a picture
// opens MediaImageScreen, a video VideoPlayerScreen, a picture in a note ImageDetailScreen, a file its
// address in the system's browser. The four reads (notes, employees, team names, priorities) start
// together; each answer updates what it feeds.

#include "Api/api_types.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QScrollArea;
class QVBoxLayout;
namespace ticketparts {
class NotesPanel;
}

class TicketDetailsScreen final : public QWidget {
    Q_OBJECT
public:
    explicit TicketDetailsScreen(RecordMap ticketRecord, QWidget* parent = nullptr);
    ~TicketDetailsScreen() override;

    const RecordMap& ticketRecord() const { return record_; }
    const QString token;
    const int page = 1;
    const QString baseUrl;
    const QString storageUrl;
    bool isLoading() const { return isLoading_; }
    bool hasError() const { return hasError_; }
    const boost::json::array& notes() const { return notes_; }
    boost::json::array employees;
    boost::json::array teamNames;
    boost::json::object priorityNames;

    // The "name" of the employee with that id, "Unknown" when none.
    QString getEmployeeName(const QString& id) const;
    // The name of the team with that id, "Unknown" when none.
    QString getTeamName(const QString& id) const;
    // The employee's name for an integer id, "N/A" when none.
    QString getUserNameById(std::int64_t id) const;
    // The priority's name, "N/A" when the names do not hold it.
    QString getNameById(const QString& id) const;

    // The value shown under a caption ("Status", "Priority", "Type", "Created Date", "Last Updated",
    // "Issued By", "Owners", "Updated By").
    QString shown(const QString& caption) const;
    ticketparts::NotesPanel* notesPanel() const { return notesPanel_; }

    // Reads the notes again (also what the add-note screen runs once a note is stored).
    QCoro::Task<> fetchData();
    // After the edit form saved: the entry with the same "id" of the cached first ticket page, when it
    // is there, takes the place of the record shown; the screen is built again.
    QCoro::Task<> getElement();

    QWidget* openNoteScreen();
    QWidget* openImage(int index);
    QWidget* openVideo(int index);
    QWidget* openNoteImage(const QUrl& address);

private slots:
    void onSaved();

private:
    QCoro::Task<> fetchEmployees();
    QCoro::Task<> fetchTeamNames();
    QCoro::Task<> fetchPriorityTicket();
    void build();
    void refreshNames();
    QWidget* mediaColumn(QWidget* parent);
    QWidget* attributesColumn(QWidget* parent);
    QWidget* peopleStrip(QWidget* parent);

    RecordMap record_;
    bool isLoading_ = true;
    bool hasError_ = false;
    boost::json::array notes_;
    quint64 notesRead_ = 0;
    QScrollArea* scroll_ = nullptr;
    ticketparts::NotesPanel* notesPanel_ = nullptr;
    QLabel* priority_ = nullptr;
    QLabel* owners_ = nullptr;
    QLabel* updatedBy_ = nullptr;
    QWidget* bar_ = nullptr;
};
