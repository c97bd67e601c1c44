#pragma once
// One staff ticket, read-only (a TicketDetailsPage): number, subject and HTML description, its pictures,
// videos and files, status, priority, type, dates, who issued, owns and last updated it, and its notes.
// The bar leads back to a new ticket list and to the edit form; "+" beside "Notes" opens the add-note
// screen; a picture opens MediaImageScreen, a video VideoPlayerScreen, a picture in a note
// ImageDetailScreen, a file its address in the system's browser. The four reads (notes, employees, team
// names, priorities) start together; each answer updates what it feeds.

#include "modules/ticket/ticket_details_page.h"

#include <boost/json/array.hpp>

#include <cstdint>

class QLabel;

class TicketDetailsScreen final : public TicketDetailsPage {
    Q_OBJECT
public:
    explicit TicketDetailsScreen(RecordMap ticketRecord, QWidget* parent = nullptr);

    boost::json::array employees;
    boost::json::array teamNames;

    // The "name" of the employee with that id, "Unknown" when none.
    QString getEmployeeName(const QString& id) const;
    // The name of the team with that id, "Unknown" when none.
    QString getTeamName(const QString& id) const;
    // The employee's name for an integer id, "N/A" when none.
    QString getUserNameById(std::int64_t id) const;

    QWidget* openVideo(int index);

protected:
    void addMedia(QVBoxLayout* media, QWidget* parent) override;
    void addBelowColumns(QVBoxLayout* column, QWidget* parent) override;
    void refreshValues() override;

private:
    QCoro::Task<> fetchEmployees();
    QCoro::Task<> fetchTeamNames();

    QLabel* owners_ = nullptr;
};
