#pragma once
// One vendor, read-only: its contact data with the send-SMS and send-fax actions, its further contact
// persons, its main and further addresses, and its invoices. The edit action opens the vendor form, the
// plus of the invoices the new-invoice form (which reloads the invoices once it has stored one), a tap
// on an invoice its edit form. Going back puts a fresh vendor list in place of the details.

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QVBoxLayout;

namespace vendors::details {

// One further contact person of the vendor: "Name", "Email" and "Phone".
class ContactPersonWidget final : public QWidget {
    Q_OBJECT
public:
    explicit ContactPersonWidget(const boost::json::object& contact, QWidget* parent = nullptr);
};

// One further address: "Unit", "Address", "City", "Province" (the name from the provinces of its
// country, else the stored code), "Country" (the code) and "Postal Code". The provinces are asked for
// once, when the block is made (an address without a country asks nothing); a progress ring stands in
// for the block while they are on their way.
class AddressWidget final : public QWidget {
    Q_OBJECT
public:
    explicit AddressWidget(boost::json::object address, QWidget* parent = nullptr);
    bool isLoading() const { return loading_; }
    // The shown value of a box by its caption.
    QString shown(const QString& caption) const;

signals:
    void shownReady();

private:
    QCoro::Task<> loadProvinces(QString country);
    void build(const boost::json::array& provinces);

    boost::json::object address_;
    QVBoxLayout* column_;
    bool loading_ = false;
};

} // namespace vendors::details

// One vendor invoice: number and date, the amounts (stored in hundredths), whether it has files, and
// when it was created and updated.
class InvoiceCard final : public QWidget {
    Q_OBJECT
public:
    explicit InvoiceCard(const boost::json::object& invoice, QWidget* parent = nullptr);

    // "Tuesday, May 07, 2024 02:30 PM" in the language of the interface, the time as written; empty when
    // the text is not a date-time.
    static QString formatTimestamp(const QString& text);
    // The shown text of a line by its name ("number", "date", "Total Before Tax", "Tax", "Shipping",
    // "Total", "created", "updated").
    QString shown(const QString& name) const;
    bool hasFiles() const { return hasFiles_; }

private:
    QWidget* _buildAmountSection(const boost::json::object& invoice);
    QWidget* _buildAmountRow(const QString& title, const QString& value, bool isTotal = false);

    bool hasFiles_ = false;
};

class VendorDetailsScreen final : public QWidget {
    Q_OBJECT
public:
    explicit VendorDetailsScreen(boost::json::object vendor, QWidget* parent = nullptr);

    const boost::json::object& vendor() const { return vendor_; }
    const boost::json::array& invoices() const { return invoices_; }
    bool hasError() const { return error_; }
    // The shown value of a box of the vendor's own data by its caption.
    QString shown(const QString& caption) const;
    QList<InvoiceCard*> invoiceCards() const;
    QWidget* addInvoiceButton() const { return addInvoice_; }

    // Loads the vendor's invoices (first page) and shows them.
    QCoro::Task<> fetchData();

signals:
    // The invoices of a fetch are shown.
    void invoicesShown();

private:
    void rebuildInvoices();

    boost::json::object vendor_;
    boost::json::array invoices_;
    bool error_ = false;
    int page_ = 1;
    quint64 reads_ = 0; // bumped by every invoice read; an answer of an older one is dropped
    QString token_;
    QWidget* addInvoice_;
    QVBoxLayout* invoiceColumn_;
    QList<QPointer<InvoiceCard>> cards_;
};
