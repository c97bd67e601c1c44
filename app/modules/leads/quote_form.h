#pragma once
// The quote form, in two modes: the new quote ("New Quote", "Create") sent through CrudApi::create with
// the next quote number and, for a new lead, the next lead id read from the server; and the edit of a
// stored quote ("Quote <number>", "Save") sent through CrudApi::edit once the stored quote has been
// applied. Both take the status, the date, the party (a lead, a customer, a new lead or custom contact
// values) and any number of service lines. A quote is never sent with a counter the server has not
// given; only a stored quote closes the form, a refusal or an error keeps everything typed.

#include "modules/leads/record_form.h"
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QDate>
#include <QMap>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

#include "modules/leads/quote_parts.h"

class CustomTextFormField;
struct WriteOutcome;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

class QuoteForm : public leads::RecordForm {
    Q_OBJECT
public:
    // isLoading(): the edit form until the stored quote has been applied (after the service list arrived).
    bool isBusy() const { return isSaving(); }

    // The record as it would be sent now (the counters as far as they are known).
    boost::json::object record() const;
    // submit() validates and sends; completes once the form closed or stays open.

    // The user's actions.
    void chooseStatus(const QString& status);
    void chooseParty(const QString& party); // "Leads", "Customer", "New Leads", "Custom"
    void chooseLead(const QString& id);
    void chooseCustomer(const QString& id);
    void chooseCountry(const QString& country);
    void setDate(const QDate& date);
    ServicesWidget* addService(std::optional<ServicesWidget::Start> start = {});
    QCoro::Task<> selectDate();

    // Controls and state, for tests.
    QDate date() const { return date_; }
    QString party() const { return party_; }
    QString chosenLead() const { return chosenLead_; }
    QString chosenCustomer() const { return chosenCustomer_; }
    const QList<ServicesWidget*>& lines() const { return lines_; }
    const boost::json::array& services() const { return services_; }
    QComboBox* statusBox() const { return statusBox_; }
    QComboBox* partyBox() const { return partyBox_; }
    QComboBox* choiceBox(const QString& label) const; // "Leads", "Customers", "Country"
    QPushButton* dateButton() const { return dateButton_; }
    // The picker's first and last days.
    static QDate firstDay() { return QDate(1900, 1, 1); }
    static QDate lastDay() { return QDate(3000, 1, 1); }

protected:
    QuoteForm(Mode mode, boost::json::object quote, QWidget* parent);

    QCoro::Task<WriteOutcome> write() override;
    void finish(const boost::json::object& record) override;
    void setSaving(bool saving) override;

private:
    QCoro::Task<> startCreate();
    QCoro::Task<> startEdit();
    QCoro::Task<> fetchLeads();
    QCoro::Task<> fetchCustomers();
    QCoro::Task<> fetchServices();
    QCoro::Task<> fetchQuoteNumber();
    QCoro::Task<> fetchLeadId();
    void applyRecord();
    void build();
    void buildPartyFields();
    void refreshDate();
    void clearFields();

    QString quoteId_;
    std::optional<std::int64_t> quoteNumber_, nextLeadId_;
    std::int64_t storedLeadId_ = 1;
    QString party_ = QStringLiteral("Leads");
    QString status_ = QStringLiteral("new");
    QDate date_;
    QString chosenLead_, chosenCustomer_;
    QMap<QString, QString> contact_; // "name", "email", "phone", "unit", "branch", "department", "city", "prov", "postal"
    QString country_ = QStringLiteral("Canada");
    boost::json::array leads_, customers_, services_;
    QList<ServicesWidget*> lines_;

    QComboBox* statusBox_ = nullptr;
    QComboBox* partyBox_ = nullptr;
    QPushButton* dateButton_ = nullptr;
    QWidget* partyFields_ = nullptr;
    QMap<QString, QComboBox*> choices_;
    QVBoxLayout* lineColumn_ = nullptr;
    QStackedWidget* addSlot_ = nullptr;
};

// The new quote; emits `stored` once the server stored it.
class QuoteCreateScreen final : public QuoteForm {
    Q_OBJECT
public:
    explicit QuoteCreateScreen(QWidget* parent = nullptr);
};

// The edit of a stored quote; emits `stored` once the server stored it.
class QuoteEditScreen final : public QuoteForm {
    Q_OBJECT
public:
    explicit QuoteEditScreen(boost::json::object quote, QWidget* parent = nullptr);
    // How the edit sends each key of the record.
    static const forms::SendRules& sendRules();
};
