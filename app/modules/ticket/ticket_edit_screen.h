#pragma once
// A staff member changes a ticket (a TicketForm): subject, content, employee, team, status, type,
// priority and its attachments. Stored pictures, files and videos can be removed; new ones (picked or
// captured) are uploaded on Save, images first, then videos, then documents ("upload-ticket-file"), and
// only then is the ticket sent as a "Ticket" edit. The first file that does not upload ends the save
// with a message naming it, and nothing is sent. Once the ticket is stored the form reports `saved` and
// closes.
//
// What is sent back: the content as stored when its text was not changed, else the typed text escaped
// inside "<p>…</p>"; kept stored files as the objects the ticket holds; a held choice (the record's
// value) unchanged unless the user chose another entry, whether or not a lookup entry shows it (a held
// status or type the lookup lacks is offered as one more entry).

#include "modules/ticket/ticket_form.h"

class QPushButton;

class TicketEditScreen final : public TicketForm {
    Q_OBJECT
public:
    explicit TicketEditScreen(RecordMap ticketRecord, QWidget* parent = nullptr);
    // How the edit sends each key of the record.
    static const forms::SendRules& sendRules();

    // "Employee", "Team", "Status", "Types", "Priority".
    TicketChoice* choice(const QString& label) const { return choiceOf(label); }
    QPushButton* saveButton() const { return saveControl(); }
    QCoro::Task<> updateTicket() { return submit(); }
};
