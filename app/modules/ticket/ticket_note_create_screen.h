#pragma once
// The add-note screen of a ticket: one note written and sent as a "TicketNote" child of the ticket
// through "addNote". A stored note refreshes the cached notes page of the ticket, runs the opener's
// notes reload and closes the screen; a refused or failed note says "Failed to add note: " and why, and
// keeps the screen open with its text. Left while the note is on its way, the outcome is told on the
// screen the user is on (within the session that sent it): a stored note still refreshes the notes and
// runs the reload, an unsent one is kept and comes back in the field of the next note screen of the
// ticket. Opened by the staff and the customer-portal ticket details.

#include "Api/api_types.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QPlainTextEdit;
class QPushButton;
class QStackedLayout;

class TicketNotesCreateScreen final : public QWidget {
    Q_OBJECT
public:
    using NotesReload = std::function<QCoro::Task<>()>;

    TicketNotesCreateScreen(RecordMap ticketRecord, NotesReload onNoteAdded, QWidget* parent = nullptr);
    ~TicketNotesCreateScreen() override;

    // {"model": "TicketNote", "ticket_id": the record's "id" as it is held, "notes": the text as typed}.
    static RecordMap noteBody(const RecordMap& ticket, const QString& text);
    // "TicketNoteModelIdTicket_id" + the id as text + "P1".
    static QString notesKey(const RecordMap& ticket);

    QString noteText() const { return noteText_; }
    bool isUploading() const { return isUploading_; }
    QPlainTextEdit* noteField() const { return field_; }
    QPushButton* addButton() const { return add_; }

    // Sends the note; after a stored one refreshes the notes page, runs the reload and closes.
    QCoro::Task<> addNote();

private:
    void setUploading(bool uploading);

    RecordMap ticket_;
    NotesReload onNoteAdded_;
    QString noteText_;
    bool isUploading_ = false;
    QStackedLayout* body_;
    QWidget* form_;
    QWidget* uploading_;
    QPlainTextEdit* field_;
    QPushButton* add_;
};
