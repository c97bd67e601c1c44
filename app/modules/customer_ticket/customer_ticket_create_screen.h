#pragma once
// A signed-in customer's new ticket (a TicketForm): subject, content, type, priority and pictures; type
// and priority are required. The pictures go up one after the other behind the "Creating Ticket..."
// dialog (a missing or refused one is left out and named once the ticket is stored); then the ring
// stands in place of Create while the ticket is sent as a "CustomerTicket". A stored ticket closes the
// form and reports `created`, so that the list reads its page again. A customer who leaves while the
// ticket is sent still sees its outcome.

#include "modules/ticket/ticket_form.h"

class QComboBox;
class QPushButton;

class CustomerTicketCreateScreen final : public TicketForm {
    Q_OBJECT
public:
    explicit CustomerTicketCreateScreen(QWidget* parent = nullptr);

    QComboBox* typeField() const;
    QComboBox* priorityField() const;
    QPushButton* createButton() const { return saveControl(); }
    bool isCreating() const { return isSaving(); }
    QCoro::Task<> createTicket() { return submit(); }
};
