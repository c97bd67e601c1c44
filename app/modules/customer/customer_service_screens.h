#pragma once
// The two forms of a customer's service line: "New Customer Service" (a child record through "addNote")
// and "Edit Customer Service" ("editNote?id="). Both choose a service from "getCustomerService" (its
// amount fills Amount and unticks both overrides), a repeat interval, two dates, quantity, amount, tax
// and tax percentage, and the two override boxes. The texts go as typed; the flags as 1 or 0.
//
// A refused or failed request shows "Not created" / "Not updated" (white on red, 4 s) and keeps the form
// open with everything typed. A stored line closes the form as soon as the server answered. After every
// create, stored or not, the customer's cached service lines are refreshed and `onCreated` runs, even
// when the form was left meanwhile; the details screen reloads its Services tab after an update. Update
// is disabled while its request runs.

#include "core/json.h"
#include "shared/forms/form_screen.h"

#include <boost/json/array.hpp>

#include <QDate>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class CustomTextFormField;
class LabelledDropdown;
class QCheckBox;
class QLabel;
class QPushButton;
class QStackedLayout;

namespace customers {

// The fields both forms share.
class ServiceLineFields final : public QWidget {
    Q_OBJECT
public:
    explicit ServiceLineFields(bool create, QWidget* parent = nullptr);

    boost::json::array services;
    std::optional<QString> serviceId;
    QString repeat = QStringLiteral("1");
    QDate startDate;
    QDate endDate;

    LabelledDropdown* serviceBox;
    LabelledDropdown* repeatBox;
    CustomTextFormField* startDateField;
    CustomTextFormField* endDateField;
    CustomTextFormField* quantityField;
    CustomTextFormField* amountField;
    CustomTextFormField* taxField;           // the record's "total"
    CustomTextFormField* taxPercentageField; // the record's "tax"
    QCheckBox* overrideAmountBox;
    QCheckBox* overrideTaxBox;
    QLabel* serviceError;

    // The repeat codes and labels: "0" Once … "4" Yearly.
    static boost::json::array repeatOptions();

    void setServices(boost::json::array choices);
    // A service picked as the user does.
    void chooseService(const QString& id);
    void pickStartDate(const QDate& date);
    void pickEndDate(const QDate& date);
    // The create form's rules; true when every field passes.
    bool validate();
    // {"model", "customer_id", "override_amount", "override_tax", "service_id", "total", "amount",
    //  "start_date", "end_date", "tax", "quantity", "repeat"}
    RecordMap body(const QString& customerId) const;

private:
    bool create_;
};

} // namespace customers

class CustomerServiceCreateScreen final : public FormScreen {
    Q_OBJECT
public:
    using Callback = std::function<QCoro::Task<>()>;
    CustomerServiceCreateScreen(QString customerId, Callback onCreated, QWidget* parent = nullptr);

    customers::ServiceLineFields* fields() const { return fields_; }
    bool isUploading() const { return isSaving(); }
    QCoro::Task<> fetchCustomerService();
    // Validates and, when every field passes, sends.
    QCoro::Task<> create();

protected:
    bool validate() override;
    // Sends the line; once the request ended, refreshes the cached lines and runs onCreated on its own.
    QCoro::Task<WriteOutcome> write() override;
    ui::WriteNotice notice() const override;
    forms::OutcomeTeller outcomeTeller() const override;
    // The uploading message stands in for the form.
    void setSaving(bool saving) override;

private:
    QString customerId_;
    Callback onCreated_;
    customers::ServiceLineFields* fields_;
    QStackedLayout* body_;
};

class CustomerServiceEditScreen final : public FormScreen {
    Q_OBJECT
public:
    CustomerServiceEditScreen(QString customerId, RecordMap serviceLine, QWidget* parent = nullptr);
    // How the edit sends each key of the record.
    static const forms::SendRules& sendRules();

    customers::ServiceLineFields* fields() const { return fields_; }
    QPushButton* updateButton() const { return update_; }
    QCoro::Task<> fetchCustomerService();
    QCoro::Task<> updateCustomerService();

protected:
    // Sends the changed line; a stored one brings the customer's cached lines up to date first.
    QCoro::Task<WriteOutcome> write() override;
    ui::WriteNotice notice() const override;
    forms::OutcomeTeller outcomeTeller() const override;

private:
    QString customerId_;
    customers::ServiceLineFields* fields_;
    QPushButton* update_;
};
