#pragma once
// A staff member changes a ticket: subject, content, employee, team, status, type, priority and its
// attachments. Stored pictures, files and videos can be removed; new ones (picked or captured) are
// uploaded on Save, images first, then videos, then documents, and only then is the ticket sent as a
// "Ticket" edit. The first file that does not upload ends the save with a message naming it; a refused
// or failed save keeps the form open with everything in it, and the next Save sends only the files not
// yet stored. Once the ticket is stored the form reports `saved` and closes.
//
// What is sent back: the content as stored when its text was not changed, else the typed text escaped
// inside "<p>…</p>"; kept stored files as the objects the ticket holds; a held choice (the record's
// value) unchanged unless the user chose another entry, whether or not a lookup entry shows it.

#include "Api/api_types.h"
#include "modules/ticket/ticket_lookups.h"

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

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class TicketAttachments;
struct WriteOutcome;

// One choice list of the edit form: a ring while its lookup is pending, "Error: " and the failure when
// it failed, "No data found" when it gave nothing, else a drop-down of its entries. It holds a value of
// its own, the record's, which a choice replaces; with `appendsHeld` a held value that no entry carries
// is added as one more entry (id and name that value) and shown chosen.
class TicketEditChoice final : public QWidget {
    Q_OBJECT
public:
    TicketEditChoice(const QString& label, std::optional<QString> held, bool appendsHeld, QWidget* parent = nullptr);

    void setLookup(const TicketLookups::Outcome& outcome);
    const std::optional<QString>& held() const { return held_; }
    QComboBox* comboBox() const { return box_; }
    // The line shown in place of the drop-down; empty while the drop-down shows.
    QString message() const;
    bool isPending() const;

private:
    std::optional<QString> held_;
    bool appendsHeld_;
    QStackedWidget* stack_;
    QLabel* message_;
    QComboBox* box_;
};

class TicketEditScreen final : public QWidget {
    Q_OBJECT
public:
    explicit TicketEditScreen(RecordMap ticketRecord, QWidget* parent = nullptr);

    const QString baseUrl;
    const QString storageUrl;

    QLineEdit* subjectField() const { return subject_; }
    QPlainTextEdit* contentField() const { return content_; }
    // "Employee", "Team", "Status", "Types", "Priority".
    TicketEditChoice* choice(const QString& label) const { return choices_.value(label); }
    TicketAttachments* attachments() const { return attachments_; }
    QPushButton* saveButton() const { return save_; }
    // The message under a field ("Subject"); empty when it passes.
    QString errorOf(const QString& field) const;

    const QStringList& storedImages() const { return storedImages_; }
    const boost::json::array& storedFiles() const { return storedFiles_; }
    const QStringList& storedVideos() const { return storedVideos_; }
    void removeStoredImage(int index);
    void removeStoredFile(int index);
    void removeStoredVideo(int index);

    // "<p>" + the text, HTML-escaped, + "</p>".
    static QString _convertToHtml(const QString& text);
    // The content sent: the stored HTML while the text is as it was opened (with none stored, "<p></p>"),
    // else _convertToHtml of the text.
    QString contentHtml() const;
    // The edit record: "images", "video", "files", "subject", "content", "employee_id", "team_id",
    // "list_status", "list_ticket_types", "priority", in this order; the new uploads follow the stored.
    RecordMap editRecord(const boost::json::array& newImages, const boost::json::array& newVideos,
                         const boost::json::array& newFiles) const;

    QCoro::Task<> updateTicket();
    bool isSaving() const { return saving_; }

signals:
    // The ticket was stored; sent before the form closes.
    void saved();

private:
    QCoro::Task<> fetchLookup(TicketEditChoice* choice, TicketLookupMember member);
    // The rows of the stored attachments, added once; a removed one is taken out alone.
    void addStoredRows();
    void dropStoredRow(int section, int index);
    // The debug description of an upload that failed, and the message that names the file.
    static QString failureOf(int kind, const QString& path, const WriteOutcome& outcome);

    RecordMap record_;
    QString openedText_;
    QLineEdit* subject_ = nullptr;
    QPlainTextEdit* content_ = nullptr;
    QLabel* subjectError_ = nullptr;
    QHash<QString, TicketEditChoice*> choices_;
    TicketAttachments* attachments_ = nullptr;
    QPushButton* save_ = nullptr;
    QStringList storedImages_;
    boost::json::array storedFiles_;
    QStringList storedVideos_;
    std::array<QList<QWidget*>, 3> storedRows_; // by TicketAttachments::Section, in order
    std::shared_ptr<QHash<QString, boost::json::value>> uploaded_ = std::make_shared<QHash<QString, boost::json::value>>();
    bool saving_ = false;
};
