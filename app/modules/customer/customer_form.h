#pragma once
// The fields the new-customer form and the customer edit form share, section by section: the account
// number, Business, the main contact and further contact rows, the main address and further address
// rows, Remote access, Billing with its two dates, and the language. Each form adds its bar, its button
// and how it sends. Validation runs only on Save or Create, over the fields that are shown.
//
// Rows: "Remove Address" and "Remove Contact Information" remove the row whose button was pressed. A new
// address row gets the form's countries and provinces as they are then, and the country and province
// that the last row reported; a row made before the country list arrived gets the list when it does.
// Dates: a picked start date after the end date moves the end date to the next calendar day.

#include "core/json.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AddressWidget;
class CustomTextFormField;
class CustomerLookups;
class LabelledDropdown;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class CustomTextFormField;
namespace ui {
struct DatePick;
}

namespace customers {

// The salutation codes, in the order the drop-downs offer them.
QStringList salutationCodes();
// The billing frequencies {"id": code, "name": description}, in order.
boost::json::array billingFrequencies();
// A date as sent and shown: 2024-05-01.
QString dateText(const QDate& date);
// A form screen's page: the bar, then the form and its button scrolling below.
QWidget* scrollingForm(QWidget* screen, QWidget* bar, QWidget* form, QWidget* button);
// Makes `start` and `end` the date fields of a form: read only, a click on one or on its calendar mark
// opens over `owner` the date picker `pick` describes for it, and a picked day goes to `picked` while
// `owner` lives; a dismissed picker changes nothing.
void dateFields(QWidget* owner, CustomTextFormField* start, CustomTextFormField* end, std::function<ui::DatePick(bool start)> pick,
                std::function<void(bool start, const QDate& day)> picked);

// A further contact person of either form: Salutation, Name, Email, Phone and "Remove Contact
// Information". The texts are the row's own; a picked salutation is reported.
class ContactPersonWidget final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::function<void()> onRemove;
        std::function<void(std::optional<QString>)> onSalutationChanged;
        std::optional<QString> name, email, phone, selectedSalutation;
    };
    explicit ContactPersonWidget(Options options, QWidget* parent = nullptr);

    const std::optional<QString>& salutation() const { return salutation_; }
    QString name() const;
    QString email() const;
    QString phone() const;
    QLineEdit* nameController() const;
    QLineEdit* emailController() const;
    QLineEdit* phoneController() const;
    LabelledDropdown* salutationDropdown() const { return salutationBox_; }
    QPushButton* removeButton() const { return remove_; }
    // {"salutation", "name", "email", "phone"}
    boost::json::object toRecord() const;

private:
    Options options_;
    std::optional<QString> salutation_;
    LabelledDropdown* salutationBox_;
    CustomTextFormField* name_;
    CustomTextFormField* email_;
    CustomTextFormField* phone_;
    QPushButton* remove_;
};

class CustomerForm final : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Create, Edit };
    CustomerForm(Kind kind, CustomerLookups* lookups, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }

    // ---- state
    bool isBusiness() const;
    bool remoteAccess() const;
    bool billingActive() const;
    void setBusiness(bool on);
    void setRemoteAccess(bool on);
    void setBillingActive(bool on);
    bool passwordHidden() const;
    QString billingFrequency;
    std::optional<QString> customerSalutation;
    std::optional<QString> selectedCountry, selectedProv;
    std::optional<QString> newRowCountry, newRowProv;
    std::optional<QDate> startDate, endDate;

    CustomTextFormField* accountIdField;
    CustomTextFormField* organizationNameField;
    CustomTextFormField* departmentField;
    CustomTextFormField* nameField;
    CustomTextFormField* emailField;
    CustomTextFormField* phoneField;
    CustomTextFormField* unitField;
    CustomTextFormField* addressField;
    CustomTextFormField* cityField;
    CustomTextFormField* postalField;
    CustomTextFormField* usernameField;
    CustomTextFormField* passwordField;
    CustomTextFormField* startDateField;
    CustomTextFormField* endDateField;
    LabelledDropdown* salutationBox;
    LabelledDropdown* countryBox;
    LabelledDropdown* provBox;
    LabelledDropdown* billingBox;
    LabelledDropdown* languageBox;
    QToolButton* eyeButton;

    const QList<ContactPersonWidget*>& contactRows() const { return contactRows_; }
    const QList<AddressWidget*>& otherAddressRows() const { return addressRows_; }

    // Appends an empty contact row, or one filled from a stored contact.
    ContactPersonWidget* addContactPersonWidget(const boost::json::object& contact = {});
    // Appends an address row: empty with the last reported codes, or filled from a stored address.
    AddressWidget* addAddressWidget(const boost::json::object* address = nullptr);
    void clearRows();

    // The salutation choices; a stored value not among them is added at the end.
    void setSalutationChoices(QStringList choices);
    const QStringList& salutationChoices() const { return salutationChoices_; }
    // A stored billing type not among the three is added, labelled with itself.
    void setBillingFrequency(const QString& code);

    // The pickers' effect, as a pick of that date does: a date equal to the current one changes nothing.
    void pickStartDate(const QDate& date);
    void pickEndDate(const QDate& date);
    // The picker ranges.
    static QDate firstPickable() { return QDate(2000, 1, 1); }
    static QDate lastPickable() { return QDate(2101, 1, 1); }

    // Validates the shown fields and the language; true when all pass.
    bool validate();
    // The rows as sent: {"prov", "city", "country", "unit", "address", "postal"} and
    // {"salutation", "name", "email", "phone"}.
    boost::json::array addressRecords() const;
    boost::json::array contactRecords() const;
    // The customer record as both forms send it, keys in order: the account number given, then the
    // fields. A new customer sends " " for the business texts of a private customer and always a
    // password; an edit sends the business texts as shown and the password only when one was typed.
    boost::json::object customerRecord(boost::json::value accountId) const;

    // Brings the lists from the lookups into the drop-downs and rows.
    void refreshLookups();

    QLabel* languageError() const { return languageError_; }
    QLabel* billingError() const { return billingError_; }
    QWidget* lookupIndicator() const { return lookupsBusy_; }

signals:
    void countryPicked(const QString& code);

private:
    QWidget* checkSection(const QString& title, QCheckBox** box, QWidget** dependants);
    // What the date picker of the start or the end date shows: the date last picked (today when none).
    ui::DatePick datePick(bool start) const;

    Kind kind_;
    CustomerLookups* lookups_;
    QCheckBox* businessBox_;
    QCheckBox* remoteBox_;
    QCheckBox* billingCheck_;
    QWidget* businessFields_;
    QWidget* remoteFields_;
    QWidget* billingFields_;
    QVBoxLayout* contactColumn_;
    QVBoxLayout* addressColumn_;
    QList<ContactPersonWidget*> contactRows_;
    QList<AddressWidget*> addressRows_;
    QStringList salutationChoices_;
    QLabel* languageError_;
    QLabel* billingError_;
    QWidget* lookupsBusy_;
};

} // namespace customers
