#pragma once
// The new-SMS form: one of the organisation's phones, where the client's phone comes from (a customer,
// a lead, a typed number, or a vendor or contact number handed in), the message, and "Send SMS". Opened
// without presets from the SMS list, or preset to a phone and a source by the send-SMS buttons of
// other modules. A stored send closes the form; anything else keeps it open with every value. It sends
// through FormScreen's one save path; "Send SMS" is pressable once a phone, a client and a message are set.

#include "shared/forms/form_screen.h"

#include <boost/json/array.hpp>

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class PhoneNumberField;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

class SmschatCreateScreen final : public FormScreen {
    Q_OBJECT
public:
    // The client phone sources, in order: {id, name shown}.
    static const QList<std::pair<QString, QString>> sources;

    SmschatCreateScreen(std::optional<QString> clientPhone = std::nullopt, std::optional<QString> clientPhoneSource = std::nullopt,
                        QWidget* parent = nullptr);
    ~SmschatCreateScreen() override;

    QCoro::Task<> fetchOrgPhones();
    QCoro::Task<> fetchCustomers();
    QCoro::Task<> fetchLeads();
    QCoro::Task<> sendMessage();

    // What the boxes do.
    void setOrganizationPhone(std::optional<QString> id);
    void setSource(std::optional<QString> source);
    void setClientPhone(std::optional<QString> phone);

    const std::optional<QString>& organizationPhone() const { return to_; }
    const std::optional<QString>& clientPhoneSource() const { return source_; }
    const std::optional<QString>& clientPhone() const { return from_; }
    bool messageEmpty() const { return messageEmpty_; }
    bool canSend() const;
    const boost::json::array& orgPhones() const { return orgPhones_; }
    const boost::json::array& customerPhones() const { return customerPhones_; }
    const boost::json::array& leadPhones() const { return leadPhones_; }

    QComboBox* organizationBox() const { return organization_; }
    QComboBox* sourceBox() const { return source_box_; }
    QComboBox* clientBox() const { return client_; }        // nullptr unless a picker is shown
    PhoneNumberField* phoneField() const { return phone_; } // nullptr unless "manual"
    QPlainTextEdit* messageEdit() const { return message_; }
    QPushButton* sendButton() const { return send_; }

protected:
    bool validate() override { return canSend(); }
    QCoro::Task<WriteOutcome> write() override;
    ui::WriteNotice notice() const override;
    forms::OutcomeTeller outcomeTeller() const override;
    void setSaving(bool saving) override;

private:
    void rebuildOrganization();
    void rebuildClient();
    void updateSend();

    std::optional<QString> to_;
    std::optional<QString> source_;
    std::optional<QString> from_;
    bool messageEmpty_ = true;
    boost::json::array orgPhones_;
    boost::json::array customerPhones_;
    boost::json::array leadPhones_;

    QComboBox* organization_ = nullptr;
    QComboBox* source_box_ = nullptr;
    QVBoxLayout* clientHolder_ = nullptr;
    QComboBox* client_ = nullptr;
    PhoneNumberField* phone_ = nullptr;
    QPlainTextEdit* message_ = nullptr;
    QStackedWidget* sendSlot_ = nullptr;
    QPushButton* send_ = nullptr;
};
