#pragma once
// The new-vendor form and the vendor edit form: the contact data, the main address with a country and
// a province from the tenant's lists, and any number of further contact persons and addresses. The
// whole record goes through the generic create or edit; a stored save closes the form, a refused or
// failed one keeps it open with its input.
//
// Rows: a remove button removes its own row. Address rows share the form's country list (a row added
// before the list arrived gets it when it does) and start with the country and province last chosen in
// any address row. Provinces of the main address: only the answer for the latest country choice counts.

#include "shared/forms/form_screen.h"
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AddressWidget;
class CustomTextFormField;
class LabelledDropdown;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
namespace entity {
class SendButton;
}

namespace vendors {

// A further contact person of the vendor forms: "Name", "Email", "Phone" with the contact checks, and
// "Remove Contact Information".
class ContactPersonWidget final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::function<void()> onRemove;
        QString name, email, phone;
    };
    explicit ContactPersonWidget(Options options, QWidget* parent = nullptr);

    QString name() const;
    QString email() const;
    QString phone() const;
    QLineEdit* nameController() const;
    QLineEdit* emailController() const;
    QLineEdit* phoneController() const;
    CustomTextFormField* phoneField() const { return phone_; }
    QPushButton* removeButton() const { return remove_; }

private:
    CustomTextFormField* name_;
    CustomTextFormField* email_;
    CustomTextFormField* phone_;
    QPushButton* remove_;
};

} // namespace vendors

class VendorFormScreen : public FormScreen {
    Q_OBJECT
public:
    enum class Mode { Create, Edit };

    // The edit form's checks of the main e-mail and phone.
    static bool isEmail(const QString& text);
    static bool isPhone(const QString& text);

    Mode mode() const { return mode_; }
    CustomTextFormField* nameField() const { return name_; }
    CustomTextFormField* emailField() const { return email_; }
    CustomTextFormField* phoneField() const { return phone_; }
    CustomTextFormField* unitField() const { return unit_; }
    CustomTextFormField* addressField() const { return address_; }
    CustomTextFormField* cityField() const { return city_; }
    CustomTextFormField* postalField() const { return postal_; }
    LabelledDropdown* countryBox() const { return countryBox_; }
    LabelledDropdown* provBox() const { return provBox_; }
    entity::SendButton* sendButton() const { return send_; }
    bool isLoading() const;

    bool isBusiness = false;
    std::optional<QString> selectedCountry, selectedProv;
    std::optional<QString> lastRowCountry, lastRowProv;
    const boost::json::array& countriesList() const { return countries_; }
    const boost::json::array& provincesList() const { return provinces_; }

    const QList<vendors::ContactPersonWidget*>& contactRows() const { return contactRows_; }
    const QList<AddressWidget*>& addressRows() const { return addressRows_; }
    // Appends a contact row, empty or filled from a stored contact.
    vendors::ContactPersonWidget* addContactPersonWidget(const boost::json::object& contact = {});
    // Appends an address row: empty with the last chosen codes, or filled from a stored address.
    AddressWidget* addAddressWidget(const boost::json::object* stored = nullptr);

    QCoro::Task<> fetchCountries();
    QCoro::Task<> fetchProvinces(QString countryId);
    // A choice of the main address's country: clears the province and asks for the country's provinces.
    void changeCountry(std::optional<QString> country);

    // Runs every check and shows the messages; true when all pass.
    bool validate() override;
    // The record as sent, keys in the server's order.
    boost::json::object record() const;

signals:
    // The lists changed (countries or provinces arrived).
    void listsChanged();
    void saveEnded(bool stored);

protected:
    VendorFormScreen(Mode mode, boost::json::object vendor, QWidget* parent);
    void removeRow(QWidget* row);

    QCoro::Task<WriteOutcome> write() override;
    ui::WriteNotice notice() const override;
    void showOutcome(const WriteOutcome& outcome) override;
    void finish(const boost::json::object& record) override;

    QString token_;

private:
    void refreshEmptyBoxes();

    Mode mode_;
    boost::json::array countries_;
    boost::json::array provinces_;
    int provincesAsked_ = 0; // the latest provinces request; earlier answers are dropped
    QList<vendors::ContactPersonWidget*> contactRows_;
    QList<AddressWidget*> addressRows_;
    CustomTextFormField* name_;
    CustomTextFormField* email_;
    CustomTextFormField* phone_;
    CustomTextFormField* unit_;
    CustomTextFormField* address_;
    CustomTextFormField* city_;
    CustomTextFormField* postal_;
    LabelledDropdown* countryBox_;
    LabelledDropdown* provBox_;
    QVBoxLayout* contactColumn_;
    QVBoxLayout* addressColumn_;
    QWidget* noContacts_;
    QWidget* noAddresses_;
    entity::SendButton* send_;

    friend class VendorEditScreen;
};

class VendorCreateScreen final : public VendorFormScreen {
    Q_OBJECT
public:
    explicit VendorCreateScreen(QWidget* parent = nullptr);
    QCoro::Task<> create();
};

class VendorEditScreen final : public VendorFormScreen {
    Q_OBJECT
public:
    explicit VendorEditScreen(boost::json::object vendor, QWidget* parent = nullptr);
    // How the edit sends each key of the record.
    static const forms::SendRules& sendRules();
    QCoro::Task<> update();

private:
    void initializeFields();
};
