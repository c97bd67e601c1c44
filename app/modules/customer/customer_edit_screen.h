#pragma once
// The customer edit form: the shared customer fields under "Edit Customer", filled from the record.
// Each key is read on its own: a missing or bad value leaves its field at the default and logs
// "Error preparing fields: " with the key; an element of "other_addresses" or "other_contacts" that is not
// an object is not shown. What the form cannot show is sent back as stored (such an element in its place,
// a row's members it has no field for, a value that is not a text while its field shows it unchanged);
// what the user did goes as done: the rows as they are (none when all were removed), and after a picked
// country the province picked since, or null.
// The Password field starts empty and "password" is sent only when the user typed one.
//
// Save is pressable once the stored extra addresses and contacts are in the form (they wait for the
// countries), so a save never sends them short. It sends the record with "id" and "model" in the body
// to "edit" (judged by status; the cached pages follow the change log); a progress ring stands in for
// Save meanwhile. Once stored the form and the details screen below it close; a refused or failed save
// shows "Failed to update customer: " and the reply and keeps the form open with every input.

#include "core/json.h"
#include "shared/forms/form_screen.h"

#include <QSet>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class CustomerLookups;
class QPushButton;
class QStackedLayout;

namespace customers {
class CustomerForm;
}

class CustomerEditScreen final : public FormScreen {
    Q_OBJECT
public:
    explicit CustomerEditScreen(RecordMap customer, QWidget* parent = nullptr);
    // How the edit sends each key of the record.
    static const forms::SendRules& sendRules();

    customers::CustomerForm* form() const { return form_; }
    CustomerLookups* lookups() const { return lookups_; }
    QPushButton* saveButton() const { return save_; }
    const std::optional<std::int64_t>& accountId() const { return accountId_; }

    QCoro::Task<> initializeFields();
    QCoro::Task<> fetchLanguages();
    // The body of the save, keys in order: "id", "model", then the record.
    RecordMap recordBody() const;
    // Validates and, when every shown field passes, sends.
    QCoro::Task<> save() { return submit(); }
    QCoro::Task<> update() { return submit(); }

    // What Save waits for.
    static inline const QString storedRows = QStringLiteral("stored addresses and contacts");

protected:
    bool validate() override;
    QCoro::Task<WriteOutcome> write() override;
    forms::OutcomeTeller outcomeTeller() const override;
    void finish(const boost::json::object& record) override;
    void setSaving(bool saving) override;

private:
    QString token_;
    CustomerLookups* lookups_;
    customers::CustomerForm* form_;
    QPushButton* save_;
    QStackedLayout* saveSlot_;
    std::optional<std::int64_t> accountId_;
    QSet<QString> chosen_; // keys whose stored value the user replaced by a choice
};
