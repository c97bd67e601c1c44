#pragma once
// A new note on a customer: a text of four lines, "Add" only while there is text. Add sends the note as
// a child record of the customer ("CustomerNote", "customer_id" as the record holds it) and, once it is
// stored, refreshes the customer's cached notes, runs the details screen's reload, closes and confirms
// "Note is created successfully". A refused or failed note shows "Failed to add note: " and the
// server's words, and keeps the form open with the text; left while on its way, a stored note still
// reloads the details, and one not stored comes back in the field of the customer's next note form
// (within the session that sent it). The close button leaves without sending anything. One save path:
// the form recipe (FormScreen).

#include "core/json.h"
#include "shared/forms/form_screen.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QPlainTextEdit;
class QPushButton;
class QStackedLayout;
class QLabel;

class CustomerNotesCreateScreen final : public FormScreen {
    Q_OBJECT
public:
    using Refresh = std::function<QCoro::Task<>()>;
    CustomerNotesCreateScreen(RecordMap customer, Refresh refresh, QWidget* parent = nullptr);

    const RecordMap& customer() const { return customer_; }
    const QString& noteText() const { return noteText_; }
    bool isSending() const { return isSaving(); }
    QString baseUrl;

    QPlainTextEdit* textField() const { return field_; }
    QPushButton* addButton() const { return add_; }

    // Validates, sends, and on a stored note refreshes, reloads the parent, closes and confirms.
    QCoro::Task<> addNote();

protected:
    bool validate() override;
    // Sends the note; a stored one runs the details screen's reload before it is reported.
    QCoro::Task<WriteOutcome> write() override;
    forms::OutcomeTeller outcomeTeller() const override;
    // The uploading message stands in for the form.
    void setSaving(bool saving) override;

private:
    // Where a note that was not sent is kept: the customer's first page of notes.
    QString place() const;

    RecordMap customer_;
    Refresh refresh_;
    QString noteText_;
    QPlainTextEdit* field_;
    QLabel* error_;
    QPushButton* add_;
    QStackedLayout* body_;
};
