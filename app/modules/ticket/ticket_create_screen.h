#pragma once
// A staff member's new ticket (a TicketForm): subject, content, employee, team, status, type, priority,
// pictures, videos and documents. Status and Type are required. The files go up images first, then
// videos, then documents ("upload-file"); one that does not upload is left out and named once the
// ticket is stored as a "Ticket". The progress dialog stays over the form until the create has its
// outcome; a stored ticket says "Ticket created successfully", closes the form and reports `created`.

#include "modules/ticket/ticket_form.h"

class QComboBox;
class QPushButton;

class TicketCreateScreen final : public TicketForm {
    Q_OBJECT
public:
    explicit TicketCreateScreen(QWidget* parent = nullptr);

    // "Employee", "Team", "Status", "Type", "Priority".
    QComboBox* choice(const QString& label) const;
    QPushButton* createButton() const { return saveControl(); }
    bool isCreating() const { return isSaving(); }
    QCoro::Task<> createTicket() { return submit(); }
};
