#pragma once
// The vendor invoice forms: the new-invoice form of a vendor and the edit form of one invoice. Both hold
// the invoice number, the invoice date (dd-MM-yyyy), four whole amounts and the attached files; a save
// uploads the files picked in the form one by one ("upload-file"), then sends the invoice ("addNote" or
// "editNote"). Only when every upload and the invoice were stored does the form say so and close (the
// new-invoice form says so, then brings the vendor's cached invoices up to date, has them shown again and
// closes); otherwise it says "Not created" or "Not updated" and stays open with its input. A picked file
// deleted meanwhile is passed over. The one save path is FormScreen's: write() uploads, then sends; the
// form may close meanwhile, the save runs to its end.

#include "core/http.h"
#include "core/session_work.h"
#include "shared/forms/form_screen.h"

#include <boost/json/object.hpp>

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QPointer>
#include <QWidget>

#include <memory>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class CustomTextFormField;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
namespace entity {
class SendButton;
}

namespace vendors {
// Reloads the vendor's invoices; completes when they are shown.
using Refresh = std::function<QCoro::Task<>()>;
} // namespace vendors

class VendorInvoiceFormScreen : public FormScreen {
    Q_OBJECT
public:
    enum class Mode { Create, Edit };

    // The check of the four amounts: required, a whole number as the standard integer parse reads it
    // (optional sign, surrounding spaces, "0x" hexadecimal), at least 0.
    static std::optional<QString> checkAmount(const QString& text);
    // 7 May 2024 -> "07-05-2024".
    static QString dateText(const QDate& date);
    // "07-05-2024" -> "2024-05-07T00:00:00.000" (local midnight, no zone); empty when it is no date.
    static QString isoDate(const QString& dateText);
    static QDate firstPickable() { return QDate(2000, 1, 1); }
    static QDate lastPickable() { return QDate(2101, 1, 1); }

    Mode mode() const { return mode_; }
    CustomTextFormField* invoiceNumberField() const { return number_; }
    CustomTextFormField* taxField() const { return tax_; }
    CustomTextFormField* totalBeforeTaxField() const { return totalBeforeTax_; }
    CustomTextFormField* shippingField() const { return shipping_; }
    CustomTextFormField* totalField() const { return total_; }
    QPushButton* dateField() const { return dateField_; }
    QWidget* attachBox() const { return attachBox_; }
    entity::SendButton* sendButton() const { return send_; }
    const QString& date() const { return date_; }

    // The file list: local paths picked here and, in the edit form, the stored paths of the record.
    QStringList files() const;
    // Appends picked local files, as the file dialog does.
    void appendFiles(const QStringList& paths);
    // The remove button of an entry.
    void removeFile(int index);
    // A chosen date, as the picker applies it: sent from now on, whatever the record held.
    void setDate(const QDate& date);

    // The record as sent, with "files" as given.
    boost::json::object record(const QStringList& files) const;

    void _showAttachmentDialog();
    QCoro::Task<> _pickFiles();
    QCoro::Task<> _takePhoto();
    QCoro::Task<> _selectDate();

signals:
    // A save ended (stored or not).
    void saveEnded(bool stored);

protected:
    VendorInvoiceFormScreen(Mode mode, const boost::json::object& invoice, QWidget* parent);
    // A failed check says "Not created" or "Not updated".
    bool validate() override;
    // Uploads the picked files and sends the record; a new invoice's cached list is refreshed by finish(),
    // after the message (at once when the form has gone). Touches the form only while it is there.
    QCoro::Task<WriteOutcome> write() override;
    ui::WriteNotice notice() const override;
    forms::OutcomeTeller outcomeTeller() const override;
    void showOutcome(const WriteOutcome& outcome) override;
    void finish(const boost::json::object& record) override;
    void setSaving(bool saving) override;

private:
    struct Entry {
        QString path;
        bool picked = false; // a local file picked in this form; else a stored path of the record
    };

    // The invoice's own keys, from "invoice_number" to "files".
    boost::json::object ownFields(const QStringList& files) const;
    // The date field: the day, or its hint "Select a date" while it holds none.
    void showDate();
    // The new-invoice form once stored (and said so): refreshes the vendor's cached invoices, reloads the
    // vendor's invoices, then closes.
    QCoro::Task<> refreshAndClose(boost::json::object record);
    void showFilesArea();
    void addFileRow(const Entry& entry);

    Mode mode_;
    QString vendorId_;
    QString invoiceId_;
    vendors::Refresh refresh_;                  // the new-invoice form: reloads the vendor's invoices
    session::Work work_ = session::Work::now(); // the session of the last save, taken as it starts
    QString token_;
    QString storageBase_; // "link" + "storage/"
    QString date_;
    bool datePicked_ = false;
    QList<Entry> entries_;
    QList<QWidget*> fileRows_; // one per entry, in order
    // Picked path -> stored path of the files an earlier attempt uploaded; shared with a save running.
    std::shared_ptr<QHash<QString, QString>> uploaded_ = std::make_shared<QHash<QString, QString>>();
    // Why the last save stopped when an upload stalled; shared with a save running.
    std::shared_ptr<QString> stopped_ = std::make_shared<QString>();
    // The Cancel of the save running, and its progress dialog (while files go up).
    net::CancelHandle cancel_;
    QPointer<QWidget> progress_;
    CustomTextFormField* number_;
    CustomTextFormField* tax_;
    CustomTextFormField* totalBeforeTax_;
    CustomTextFormField* shipping_;
    CustomTextFormField* total_;
    QPushButton* dateField_;
    QWidget* attachBox_;
    QStackedWidget* filesArea_;
    QHBoxLayout* filesRow_;
    entity::SendButton* send_;

    friend class VendorInvoiceCreateScreen;
    friend class VendorInvoiceEditScreen;
};

class VendorInvoiceCreateScreen final : public VendorInvoiceFormScreen {
    Q_OBJECT
public:
    VendorInvoiceCreateScreen(QString vendorId, vendors::Refresh refresh, QWidget* parent = nullptr);
    QCoro::Task<> addInvoice();
};

class VendorInvoiceEditScreen final : public VendorInvoiceFormScreen {
    Q_OBJECT
public:
    VendorInvoiceEditScreen(QString invoiceId, boost::json::object invoice, QWidget* parent = nullptr);
    // How the edit sends each key of the record.
    static const forms::SendRules& sendRules();
    QCoro::Task<> updateInvoice();
};
