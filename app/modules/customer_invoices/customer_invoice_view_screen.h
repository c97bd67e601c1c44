#pragma once
// A signed-in customer's own invoices: a grid of cards (Invoice Date, Due Date, Total, "#" number and
// View), newest first, searched by invoice number. The list is page 1 of the customer's invoices through
// the module cache; the status is not examined, so a failed read shows "You have no invoices yet.".
// Nothing is read while no "customer_id" is stored. An invoice without a valid "created_at" sorts last.
// The refresh is offered whatever the list shows.
// View downloads the invoice and opens it in the PDF viewer.

#include "shared/list/module_list_screen.h"

#include <boost/json/object.hpp>

#include <QFrame>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;

class CustomerInvoiceViewScreen final : public ModuleListScreen {
    Q_OBJECT
public:
    explicit CustomerInvoiceViewScreen(QWidget* parent = nullptr);

    // "$" and the amount with two decimals, undivided: 1250 -> "$1250.00", "abc" or none -> "$0.00".
    static QString totalOf(const boost::json::object& invoice);
    // Newest "created_at" first; invoices without a valid one last.
    static void sortNewestFirst(boost::json::array& invoices);

    QCoro::Task<> _viewInvoice(QString invoiceId);

    // The refresh action (F5, the bar's button): reads the invoices again, also over an empty list (no
    // invoices yet, or a read that failed); the cards shown stay until the new list replaces them.
    void refresh() override;

protected:
    void showEvent(QShowEvent* event) override;
};

class CustomerInvoiceCard final : public QFrame {
    Q_OBJECT
public:
    CustomerInvoiceCard(CustomerInvoiceViewScreen* screen, QWidget* parent);
    void bind(const boost::json::object& invoice);
    QString value(const QString& caption) const;

private:
    QLabel* date_;
    QLabel* due_;
    QLabel* total_;
    QLabel* number_;
    QPushButton* view_;
    QString invoiceId_;
};
