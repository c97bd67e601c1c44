#pragma once
// The lead form, in two modes: the new lead ("New Leads", "Create") posted to "create" with "model"
// "Leads" first, and the edit of a stored lead ("Edit Leads", "Save") sent through CrudApi::edit. Both
// load the lead states, employees, teams and countries, take the owners by assign type, any number of
// contact persons and extra addresses, and documents, which are uploaded on send and kept under "file".
// Only a stored lead closes the form (and tells the opener through `stored`, a new one also through
// `created`); a refusal or an error shows its message and keeps everything typed. The edit's Save waits
// until the stored lead is in the fields.

#include "modules/leads/record_form.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class AddressLeadsWidget;
class ContactPersonWidget;
class CustomTextFormField;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QPlainTextEdit;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

class LeadForm : public leads::RecordForm {
    Q_OBJECT
public:
    // The body as it would be sent now (after the uploads of picked files).
    boost::json::object body() const;
    // Validates, uploads the picked files and sends; completes once the form closed or stays.
    QCoro::Task<> send();

    // Controls, for the screens' users and tests.
    QCheckBox* businessBox() const { return business_; }
    QComboBox* statusBox() const { return status_; }
    QComboBox* assignTypeBox() const { return assignType_; }
    QComboBox* countryBox() const { return country_; }
    QComboBox* provinceBox() const { return province_; }
    QLabel* ownersLabel() const { return owners_; }
    const QList<ContactPersonWidget*>& contactBlocks() const { return contacts_; }
    const QList<AddressLeadsWidget*>& addressBlocks() const { return addresses_; }
    const QStringList& pickedFiles() const { return picked_; }
    const boost::json::array& attachments() const { return attachments_; }

    // The user's actions.
    void toggleOwner(const QString& id);
    void chooseAssignType(const QString& type);
    void chooseStatus(const QString& id);
    void chooseCountry(const QString& code);
    void chooseProvince(const QString& code);
    ContactPersonWidget* addContactPersonWidget(const boost::json::object& contact = {});
    AddressLeadsWidget* addAddressWidget(const boost::json::object& address = {});
    void addPickedFiles(const QStringList& paths);
    // The attachment sheet with its one choice "Upload File", which closes it and opens the picker.
    QWidget* showAttachmentDialog();
    QCoro::Task<> pickDocuments();

    // The owner names shown under "Assign To".
    QStringList selectedNames() const;

signals:
    // A new lead was stored; every stored write also emits stored(record).
    void created();

protected:
    LeadForm(Mode mode, boost::json::object record, QWidget* parent);

    QCoro::Task<WriteOutcome> write() override;
    forms::OutcomeTeller outcomeTeller() const override;
    void finish(const boost::json::object& record) override;

private:
    QCoro::Task<> initializeFunctions();
    QCoro::Task<> loadProvinces(QString country);
    void build();
    void initializeFields();
    void refreshOwners();
    void refreshChoice(QComboBox* box, const boost::json::object& items, const std::optional<QString>& value);
    void refreshFiles();

    QString token_;
    QString storageUrl_;
    boost::json::object states_, employees_, teams_, countries_, provinces_;
    std::optional<QString> statusValue_, assignTypeValue_, countryValue_, provinceValue_;
    std::optional<QString> lastBlockCountry_, lastBlockProvince_;
    boost::json::array owners_ids_;
    boost::json::array attachments_;
    QStringList picked_;
    QList<ContactPersonWidget*> contacts_;
    QList<AddressLeadsWidget*> addresses_;

    QCheckBox* business_ = nullptr;
    QWidget* businessSection_ = nullptr;
    QComboBox* status_ = nullptr;
    QComboBox* assignType_ = nullptr;
    QLabel* owners_ = nullptr;
    QToolButton* ownerMenu_ = nullptr;
    QMenu* ownerChoices_ = nullptr; // the owners to tick, opened by ownerMenu_
    QComboBox* country_ = nullptr;
    QComboBox* province_ = nullptr;
    QVBoxLayout* contactColumn_ = nullptr;
    QVBoxLayout* addressColumn_ = nullptr;
    QVBoxLayout* fileColumn_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
};

// The new lead; emits `created` once stored.
class LeadsCreateScreen final : public LeadForm {
    Q_OBJECT
public:
    explicit LeadsCreateScreen(QWidget* parent = nullptr);
};

// The edit of a stored lead; emits `stored` once stored.
class LeadsEditScreen final : public LeadForm {
    Q_OBJECT
public:
    explicit LeadsEditScreen(boost::json::object lead, QWidget* parent = nullptr);
    // How the edit sends each key of the record.
    static const forms::SendRules& sendRules();
};
