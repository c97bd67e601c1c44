#pragma once
// The new-service and edit-service forms: the active flag, name, type, amount, category, description and
// invoice footer, and "Save". Checks run when "Save" is pressed. A form closes only after the server
// stored the record; a refusal or a failure leaves it open with its input.

#include "modules/services/service_view_screen.h"
#include "shared/forms/form_screen.h"
#include "shared/screen_parts/record_values.h"
#include "ui/navigator.h"

#include <boost/json/object.hpp>

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class CustomTextFormField;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;

class ServiceFormScreen : public FormScreen {
    Q_OBJECT
public:
    CustomTextFormField* nameField() const { return name_; }
    CustomTextFormField* amountField() const { return amount_; }
    CustomTextFormField* categoryField() const { return category_; }
    QComboBox* typeBox() const { return type_; }
    QLabel* typeError() const { return typeError_; }
    QCheckBox* activeBox() const { return active_; }
    QPlainTextEdit* descriptionField() const { return description_; }
    QPlainTextEdit* invoiceFooterField() const { return footer_; }
    entity::SendButton* saveButton() const { return save_; }

    // The amount's checks: empty, then not a plain decimal number ("1234.56"; no grouping, no exponent).
    static std::optional<QString> checkAmount(const QString& text);
    // The chosen type value; none when nothing is chosen.
    std::optional<QString> chosenType() const;
    // Every check; shows the messages. True when all pass.
    bool validate() override;

protected:
    enum class Mode { Create, Edit };
    ServiceFormScreen(Mode mode, const boost::json::object& service, QWidget* parent);

    // The record the form sends, keys in the server's order.
    boost::json::object record() const;

    QString token_;

private:
    Mode mode_;
    FlagField activeFlag_;
    QCheckBox* active_;
    CustomTextFormField* name_;
    QComboBox* type_;
    QLabel* typeError_;
    CustomTextFormField* amount_;
    CustomTextFormField* category_;
    QPlainTextEdit* description_;
    QPlainTextEdit* footer_;
    entity::SendButton* save_;
};

class ServiceCreateScreen final : public ServiceFormScreen, public ui::BackRequestHandler {
    Q_OBJECT
public:
    explicit ServiceCreateScreen(services::Refresh refresh, QWidget* parent = nullptr);

    QCoro::Task<> createService() { return submit(); }
    Answer backRequested() override;

protected:
    QCoro::Task<WriteOutcome> write() override;
    ui::WriteNotice notice() const override;
    void finish(const boost::json::object& record) override;

private:
    services::Refresh refresh_;
};

class ServiceEditScreen final : public ServiceFormScreen {
    Q_OBJECT
public:
    explicit ServiceEditScreen(boost::json::object service, QWidget* parent = nullptr);
    // How the edit sends each key of the record.
    static const forms::SendRules& sendRules();

    QCoro::Task<> editService() { return submit(); }

protected:
    QCoro::Task<WriteOutcome> write() override;
    ui::WriteNotice notice() const override;
    forms::OutcomeTeller outcomeTeller() const override;
};
