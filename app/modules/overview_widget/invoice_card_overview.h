#pragma once
// The account summary of a customer: the amount due, the note on web payments, the due date, the
// current charges and the balance forward, as the server sends them; "No Invoices" for an empty summary.

#include <boost/json/object.hpp>

#include <QWidget>

class InvoiceCardOverview final : public QWidget {
    Q_OBJECT
public:
    explicit InvoiceCardOverview(boost::json::object summary, QWidget* parent = nullptr);

private:
    void build();
    QWidget* _buildInfoColumn(const QString& caption, const QString& value);
    QWidget* _buildHighlightedMessage(const QString& text);

    boost::json::object summary_;
};
