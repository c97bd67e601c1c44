#pragma once
// The new-customer form: the shared customer fields under "New Customer". Create checks the shown
// fields and the language, then sends the customer record through the generic create while a modal
// "Creating Customer..." blocks a second Create. The form closes only once the customer is stored; a
// refused or failed create shows its message and keeps every input.

#include "core/json.h"
#include "shared/forms/form_screen.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class CustomerLookups;
class QPushButton;

namespace customers {
class CustomerForm;
}

class CustomerCreateScreen final : public FormScreen {
    Q_OBJECT
public:
    explicit CustomerCreateScreen(QWidget* parent = nullptr);

    customers::CustomerForm* form() const { return form_; }
    CustomerLookups* lookups() const { return lookups_; }
    QPushButton* createButton() const { return create_; }
    bool isCreating() const { return isSaving(); }

    // The customer record as the form sends it, keys in order.
    RecordMap customerRecord() const;
    // Validates and, when every shown field passes, sends.
    QCoro::Task<> create() { return submit(); }
    QCoro::Task<> createCustomers() { return submit(); }

protected:
    bool validate() override;
    QCoro::Task<WriteOutcome> write() override;
    ui::WriteNotice notice() const override;
    void setSaving(bool saving) override;

private:
    CustomerLookups* lookups_;
    customers::CustomerForm* form_;
    QPushButton* create_;
    QPointer<QWidget> progress_;
};
