#pragma once
// A staff member's new ticket: subject, content, employee, team, status, type, priority, pictures,
// videos and documents. Create checks the fields (Status and Type are required), uploads the files one
// after the other (images, videos, documents; a file already stored by an earlier attempt is not sent
// again), sends the ticket as a "Ticket" and, once it is stored, says "Ticket created successfully",
// closes and reports `created`; files left out are named then. A refused or failed create keeps the
// form open with everything in it.

#include "Api/api_types.h"
#include "modules/ticket/ticket_lookups.h"

#include <boost/json/array.hpp>

#include <QHash>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TicketAttachments;

class TicketCreateScreen final : public QWidget {
    Q_OBJECT
public:
    explicit TicketCreateScreen(QWidget* parent = nullptr);

    QLineEdit* subjectField() const { return subject_; }
    QPlainTextEdit* contentField() const { return content_; }
    // "Employee", "Team", "Status", "Type", "Priority".
    QComboBox* choice(const QString& label) const { return choices_.value(label); }
    TicketAttachments* attachments() const { return attachments_; }
    QPushButton* createButton() const { return create_; }
    bool isCreating() const { return isCreating_; }
    // The message under a field ("Subject", "Status", "Type" …); empty when it passes.
    QString errorOf(const QString& field) const;

    // The body: "images", "video", "files", "subject", "content", "employee_id", "team_id",
    // "list_status", "list_ticket_types", "priority", in this order; an unchosen field is the empty text.
    RecordMap ticketBody(const boost::json::array& images, const boost::json::array& videos, const boost::json::array& files) const;

    QCoro::Task<> createTicket();

signals:
    // A ticket was stored; sent after the form has closed.
    void created();

private:
    QCoro::Task<> fetchLookup(QString label, TicketLookupMember member);
    bool validate();
    void setCreating(bool creating);

    QLineEdit* subject_;
    QPlainTextEdit* content_;
    QHash<QString, QComboBox*> choices_;
    TicketAttachments* attachments_;
    QPushButton* create_;
    QWidget* ring_;
    QHash<QString, QLabel*> errors_;
    // Files stored by an earlier attempt, not sent again.
    std::shared_ptr<QHash<QString, boost::json::value>> uploaded_ = std::make_shared<QHash<QString, boost::json::value>>();
    bool isCreating_ = false;
};
