#pragma once
// A signed-in customer's new ticket: subject, content, type, priority and pictures. Create checks the
// fields, uploads the pictures one after the other (a picture already stored by an earlier attempt is
// not sent again), sends the ticket as a "CustomerTicket" and, once it is stored, closes and reports
// `created` so that the list reads its page again; pictures left out (missing, refused, unanswered) are
// named then. A refused or failed create keeps the form open with everything in it.

#include "Api/api_types.h"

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

class CustomerTicketCreateScreen final : public QWidget {
    Q_OBJECT
public:
    explicit CustomerTicketCreateScreen(QWidget* parent = nullptr);

    QLineEdit* subjectField() const { return subject_; }
    QPlainTextEdit* contentField() const { return content_; }
    QComboBox* typeField() const { return type_; }
    QComboBox* priorityField() const { return priority_; }
    TicketAttachments* attachments() const { return attachments_; }
    QPushButton* createButton() const { return create_; }
    bool isCreating() const { return isCreating_; }
    // The message under a field ("Subject", "Type", "Priority"); empty when it passes.
    QString errorOf(const QString& field) const;

    // The body: "images", "subject", "content", "priority", "list_ticket_types", in this order.
    static RecordMap ticketBody(const QStringList& images, const QString& subject, const QString& content, const QString& priority,
                                const QString& type);

    QCoro::Task<> createTicket();

signals:
    // A ticket was stored; sent after the form has closed.
    void created();

private:
    QCoro::Task<> fetchTypesTicket();
    QCoro::Task<> fetchPriorityTicket();
    bool validate();
    void setCreating(bool creating);

    QLineEdit* subject_;
    QPlainTextEdit* content_;
    QComboBox* type_;
    QComboBox* priority_;
    TicketAttachments* attachments_;
    QPushButton* create_;
    QWidget* ring_;
    QHash<QString, QLabel*> errors_;
    // Pictures stored by an earlier attempt, not sent again.
    std::shared_ptr<QHash<QString, boost::json::value>> uploaded_ = std::make_shared<QHash<QString, boost::json::value>>();
    bool isCreating_ = false;
};
