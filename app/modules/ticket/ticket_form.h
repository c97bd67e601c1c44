#pragma once
// The four ticket forms (staff and customer portal, each to create and to edit a ticket) are one form
// with a kind. All of them have the page (bar, Subject and Content, the "Media Support" column beside
// the choice lists, the full-width button), the checks and the one save of FormScreen: the new files go
// up one after the other behind a progress dialog with Cancel (a file stored by an earlier attempt is not
// sent again), then the ticket is sent. The kind decides the rest (the table in ticket_form.cpp): the
// choice lists and what each sends when nothing is chosen, the model, the dialog's text and whether it
// stays until the outcome, and which failed upload ends a save.
//
// A stored ticket closes the form and names the files left out; anything else keeps the form open with
// everything in it. An edit sends back what the form holds of the ticket: the stored attachments that
// were not removed, a held choice (the record's value) unless the user chose another entry, and on the
// staff form the stored content's HTML while its text is unchanged. An outcome that arrives after the
// user left the form shows on the screen left behind. A stored content that is not a text (a number
// shows as its text) goes back as stored while its field is unchanged.

#include "Api/api_types.h"
#include "modules/ticket/ticket_attachments.h"
#include "modules/ticket/ticket_lookups.h"
#include "shared/forms/form_screen.h"

#include <boost/json/array.hpp>

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace ticketparts {
struct UploadPass;
}

// One choice list of a ticket form: its caption, the drop-down of the lookup's entries (the name shown,
// the id as value) and a red line for its check. On the edit forms it shows a ring while its lookup is
// pending, "Error: " and the failure when it failed and "No data found" when it gave nothing; on the
// create forms the drop-down shows at once and stays empty when the lookup fails. It holds a value of
// its own (the record's), which a choice replaces; with `appendsHeld` a held value that no entry carries
// is added as one more entry (id and name that value) and shown chosen.
class TicketChoice final : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        QString label;
        bool showsLookup = false;
        std::optional<QString> held;
        bool appendsHeld = false;
    };
    TicketChoice(Setup setup, QWidget* parent = nullptr);

    void setLookup(const TicketLookups::Outcome& outcome);
    // The chosen entry's id, else the held value.
    std::optional<QString> value() const;
    QComboBox* comboBox() const { return box_; }
    // The line shown in place of the drop-down; empty while the drop-down shows.
    QString message() const;
    bool isPending() const;
    // Shows `message` under the list, or hides the line when it is empty; whether it is empty.
    bool showError(const QString& message);
    QString error() const;

private:
    std::optional<QString> held_;
    bool appendsHeld_;
    QStackedWidget* stack_;
    QLabel* message_;
    QComboBox* box_;
    QLabel* error_;
};

class TicketForm : public FormScreen {
    Q_OBJECT
public:
    using Kind = TicketAttachments::Form;

    Kind kind() const { return kind_; }
    QLineEdit* subjectField() const { return subject_; }
    QPlainTextEdit* contentField() const { return content_; }
    TicketAttachments* attachments() const { return attachments_; }
    // The choice list under that caption; nullptr when the form has none.
    TicketChoice* choiceOf(const QString& label) const;
    // The message under a field ("Subject" or a choice's caption); empty when it passes.
    QString errorOf(const QString& field) const;

    // What an edit keeps of the ticket's attachments.
    const QStringList& storedImages() const { return storedImages_; }
    const boost::json::array& storedFiles() const { return storedFiles_; }
    const QStringList& storedVideos() const { return storedVideos_; }
    void removeStoredImage(int index);
    void removeStoredFile(int index);
    void removeStoredVideo(int index);

    // "<p>" + the text, HTML-escaped, + "</p>".
    static QString _convertToHtml(const QString& text);
    // The content the form sends for its text: the text as typed; on the staff edit form
    // _convertToHtml of the text (an untouched one goes back as stored: see the send rules).
    QString contentHtml() const;
    // The record sent, given what the uploads stored (one list per step of ticketparts::pickedUploads):
    // the attachments (an edit's kept ones first), "subject", "content", then the choices in the kind's
    // order.
    RecordMap ticketRecord(const std::vector<boost::json::array>& uploaded) const;

signals:
    // A new ticket was stored; sent after the form has closed.
    void created();
    // An edit was stored; sent before the form closes.
    void saved();

protected:
    // `ticket`: the ticket edited; an empty record for a new one.
    TicketForm(Kind kind, RecordMap ticket, QWidget* parent);

    QPushButton* saveControl() const { return button_; }

    bool validate() override;
    QCoro::Task<WriteOutcome> write() override;
    ui::WriteNotice notice() const override;
    forms::OutcomeTeller outcomeTeller() const override;
    void setSaving(bool saving) override;
    void finish(const boost::json::object& record) override;

private:
    struct Setup;
    const Setup& setup() const;
    bool editing() const { return kind_ == Kind::StaffEdit || kind_ == Kind::CustomerEdit; }
    void buildMedia(QWidget* media, QLayout* column);
    void readTicket();
    void addStoredRows();
    void dropStoredRow(TicketAttachments::Section section, int index);
    QCoro::Task<> fetchLookup(TicketChoice* choice, TicketLookupMember member);
    // A failed upload that ended the save: what the form says.
    WriteOutcome uploadFailed(const ticketparts::UploadPass& pass);

    Kind kind_;
    QLineEdit* subject_ = nullptr;
    QPlainTextEdit* content_ = nullptr;
    QLabel* subjectError_ = nullptr;
    QList<TicketChoice*> choices_;
    TicketAttachments* attachments_ = nullptr;
    QPushButton* button_ = nullptr;
    QWidget* ring_ = nullptr;
    QStringList storedImages_;
    boost::json::array storedFiles_;
    QStringList storedVideos_;
    std::array<QList<QWidget*>, 3> storedRows_; // by TicketAttachments::Section, in order
    // Files stored by an earlier attempt: upload kind and local path -> what the upload answered.
    std::shared_ptr<QHash<QString, boost::json::value>> uploaded_ = std::make_shared<QHash<QString, boost::json::value>>();
    // Of the last save, read when its outcome is told, wherever the form is by then.
    struct SaveNotes {
        QStringList leftOut; // the files that did not upload
        bool shown = false;  // its end was shown already
    };
    std::shared_ptr<SaveNotes> notes_ = std::make_shared<SaveNotes>();
};
