#pragma once
// Parts of the customer screens: the read-only address and contact blocks of the details screen (named
// as the form rows they show, told apart by the namespace), the labelled boxes they are made of, and
// the service choices of "getCustomerService".

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QFrame>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QVBoxLayout;
namespace invoicefiles {
struct Download;
}

namespace customers {

// A record value as text; empty when absent or null.
QString textOf(const boost::json::object& record, std::string_view key);
// The date part of a date and time text: up to the first "T".
QString datePart(const QString& text);

// A bordered box with a small grey caption above a bold value; the value label is named after the caption.
QWidget* labelledBox(const QString& caption, const QString& value, int lines = 1);
// The value label of a labelled box.
QLabel* boxValue(QWidget* box);
// Shows `text` as the value of a labelledBox(), its accessible name following.
void setBoxText(QLabel* value, const QString& text);
QLabel* heading(const QString& text, int size = 17);

// The service choices {"id", "fullname", "amount"} in the reply's order; none on any failure (written
// to the debug console).
QCoro::Task<std::optional<boost::json::array>> fetchServiceChoices(QString token);

// An invoice download that failed, written to the console: "Error viewing file", as the screens say it.
QString invoiceFailure(const invoicefiles::Download& file);

} // namespace customers

namespace details {

// One extra address, read-only: "Unit", "Address", "City", "Province" (the name from the provinces of
// its country, else the stored code), "Country" (the code) and "Postal Code". The provinces are asked
// for once, when the block is made; an address without a country asks nothing. A progress indicator
// stands in for the block while the request runs.
class AddressWidget final : public QWidget {
    Q_OBJECT
public:
    explicit AddressWidget(boost::json::object address, QWidget* parent = nullptr);
    const boost::json::object& address() const { return address_; }
    bool isLoading() const { return loading_; }

private:
    QCoro::Task<> loadProvinces(QString country);
    void build(const boost::json::array& provinces);

    boost::json::object address_;
    QVBoxLayout* column_;
    bool loading_ = false;
};

// One further contact person, read-only: "Name", "Email", "Phone", "Title", "Department".
class ContactPersonWidget final : public QWidget {
    Q_OBJECT
public:
    explicit ContactPersonWidget(const boost::json::object& contact, QWidget* parent = nullptr);
};

} // namespace details
