#pragma once
// One service contact (company, purpose, contact person, e-mail, phone with the send-SMS action, fax with
// the send-fax action, address) and the new-contact and edit-contact forms. A form that the server
// stored opens the details of the record it answered; otherwise it stays open with its input.

#include "shared/forms/form_screen.h"
#include "shared/list/entity_parts.h"

#include <boost/json/object.hpp>

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class CustomTextFormField;
class QLabel;
class QPlainTextEdit;

class ServiceContactDetailsScreen final : public QWidget {
    Q_OBJECT
public:
    explicit ServiceContactDetailsScreen(boost::json::object contact, QWidget* parent = nullptr);

    const boost::json::object& contact() const { return contact_; }
    // The shown text of a box by its caption ("Company Name", "What For", "Name", "Email", "Phone",
    // "Fax number", "Address").
    QString shown(const QString& caption) const;

private:
    boost::json::object contact_;
};

class ServiceContactFormScreen : public FormScreen {
    Q_OBJECT
public:
    CustomTextFormField* companyField() const { return company_; }
    QPlainTextEdit* whatForField() const { return whatFor_; }
    QLabel* whatForError() const { return whatForError_; }
    CustomTextFormField* contactField() const { return contact_; }
    CustomTextFormField* emailField() const { return email_; }
    CustomTextFormField* phoneField() const { return phone_; }
    CustomTextFormField* addressField() const { return address_; }
    entity::SendButton* sendButton() const { return send_; }

    // Every check; shows the messages. True when all pass.
    bool validate() override;
    // The record the form sends, keys in the server's order.
    boost::json::object record() const;
    // A stored save opens the details over the form, which stays below.
    bool closesWhenStored() const override { return false; }

protected:
    ServiceContactFormScreen(bool editing, const boost::json::object& contact, QWidget* parent);
    // Sends the record (create, or edit of the id) and opens the details of a stored answer's "data".
    QCoro::Task<> send(QString id);

    QCoro::Task<WriteOutcome> write() override;
    ui::WriteNotice notice() const override;
    void showOutcome(const WriteOutcome& outcome) override;
    void finish(const boost::json::object& record) override;

private:
    bool editing_;
    QString id_;
    std::optional<boost::json::object> answered_; // the stored answer's "data"
    CustomTextFormField* company_;
    QPlainTextEdit* whatFor_;
    QLabel* whatForError_;
    CustomTextFormField* contact_;
    CustomTextFormField* email_;
    CustomTextFormField* phone_;
    CustomTextFormField* address_;
    entity::SendButton* send_;
};

class ServiceContactCreateScreen final : public ServiceContactFormScreen {
    Q_OBJECT
public:
    explicit ServiceContactCreateScreen(QWidget* parent = nullptr);
    QCoro::Task<> createContactService();
};

class ServiceContactEditScreen final : public ServiceContactFormScreen {
    Q_OBJECT
public:
    explicit ServiceContactEditScreen(boost::json::object contact, QWidget* parent = nullptr);
    // How the edit sends each key of the record.
    static const forms::SendRules& sendRules();
    QCoro::Task<> editContactService();
};
