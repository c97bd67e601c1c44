#pragma once
// A signed-in customer changes one of their tickets (a TicketForm): subject, content (as stored, tags
// included), type, priority and pictures. Stored pictures can be taken out; new ones, picked or
// photographed, go up one after the other on Save, then the ticket is sent as a "CustomerTicket" edit.
// A missing or refused picture is left out and named once the ticket is stored; a picture that gets no
// reply ends the save. The form closes only on a stored edit (the details screen reads the ticket again
// when it goes); otherwise it stays open with everything in it.

#include "modules/ticket/ticket_form.h"
#include "ui/navigator.h"

class QComboBox;
class QPushButton;

class CustomerTicketEditScreen final : public TicketForm, public ui::BackRequestHandler {
    Q_OBJECT
public:
    explicit CustomerTicketEditScreen(RecordMap ticket, QWidget* parent = nullptr);
    // How the edit sends each key of the record.
    static const forms::SendRules& sendRules();

    // "Types" or "Priority".
    QComboBox* choiceField(const QString& label) const;
    // What a choice list shows in place of its list ("Error: …", "No data found"); empty while it shows
    // the list or waits for its lookup.
    QString choiceNotice(const QString& label) const;
    QPushButton* saveButton() const { return saveControl(); }
    // The message under Subject; empty when it passes.
    QString subjectError() const { return errorOf(QStringLiteral("Subject")); }
    QCoro::Task<> updateTicket() { return submit(); }

    // The back request waits while a save runs.
    Answer backRequested() override { return isSaving() ? Answer::Decline : Answer::Close; }
};
