#pragma once
// The add-note form of the details screens (lead notes, task notes): a note field of a few lines and
// its button, enabled only while the note is not empty. The note is posted to "addNote" as the record
// {<the fixed keys>, <noteKey>: the text as typed}. Only a stored note refreshes the record's cached
// first page of notes, tells the details screen (`created`), shows the stored text and closes the
// form; a refused or failed one shows the failure text with the server's words and keeps the form with
// its text. Left while the note was on its way and not stored, the note comes back in the field of the
// next add-note form of the record (within the session that sent it), and the failure says so. One save
// path: the form recipe (FormScreen).
//
//     auto* form = new AddNoteScreen({.title = "New Note", .hint = "Enter note description",
//                                     .emptyText = "Please enter a description", .button = "Add Note",
//                                     .failedText = "Note is not created", .recordName = "lead",
//                                     .record = {{"model", "LeadsNote"}, {"leads_id", id}}, .noteKey = "notes",
//                                     .cacheKey = ChildDataKey("LeadsNote", "leads_id", id, 1)});

#include "shared/forms/form_screen.h"

#include <boost/json/object.hpp>

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QPlainTextEdit;
class QPushButton;
class QLabel;
class QStackedWidget;

class AddNoteScreen final : public FormScreen {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QString hint;
        QString emptyText; // the field's check on an empty note
        QString button;
        QString failedText; // the snack-bar of a refused or failed note, before the server's words
        QString storedText = QStringLiteral("Note is created successfully");
        QString recordName = QStringLiteral("record"); // what the note is on ("lead"), where an unsent note comes back
        boost::json::object record;                    // the fixed keys, in order ("model", the parent's key)
        std::string noteKey;                           // the key of the note's text
        QString cacheKey;                              // the record's first page of notes
        int lines = 4;
    };

    explicit AddNoteScreen(Options options, QWidget* parent = nullptr);

    QPlainTextEdit* noteEdit() const { return note_; }
    QPushButton* addButton() const { return add_; }
    bool isSending() const { return isSaving(); }
    // The record as it is posted.
    boost::json::object body() const;

    // Checks the note and sends it; completes once the form closed or stays with its text.
    QCoro::Task<> addNote();

signals:
    // A note was stored and the cached notes refreshed.
    void created();

protected:
    bool validate() override;
    // Posts the note; a stored one refreshes the cached first page of notes before it is reported.
    QCoro::Task<WriteOutcome> write() override;
    forms::OutcomeTeller outcomeTeller() const override;
    void finish(const boost::json::object& record) override;
    void setSaving(bool saving) override;

private:
    // Where a note that was not sent is kept: the record's first page of notes.
    QString place() const;

    Options options_;
    QPlainTextEdit* note_;
    QLabel* error_;
    QPushButton* add_;
    QStackedWidget* pages_;
};
