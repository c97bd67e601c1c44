#pragma once
// What the quote screens share: the dates as the list shows and the forms send them, the choice lists
// of the quote forms read from the server, the quote's PDF, and one service line of a quote form with
// its labelled field.

#include "shared/screen_parts/invoice_file.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace quotes {

// An ISO 8601 date or date-time: local time without a zone, UTC (converted) with "Z" or an offset; the
// fields are used as they stand. None when the text does not parse.
std::optional<QDateTime> parseDate(const QString& text);
// "Mar 5, 2025" for "2025-03-05"; a text that does not parse is given back unchanged.
QString formatDate(const QString& text);
// "<start> → <end>" of "date" and "valid_until" ("N/A" for no date, "Not Expiry Date!" for no end), or
// "No Dates Available" when both are absent.
QString formatDateRange(const boost::json::object& quote);
// The date as the forms send it: "2026-05-03".
QString wireDate(const QDate& date);
// The date as the forms show it: "3/5/2026".
QString shownDate(const QDate& date);

// A lookup reply ({"id": name, …}) as choice entries [{"id", "name"}], in the reply's order.
boost::json::array entriesOf(const boost::json::object& reply);
// A "getService" element as a service entry {"id" (text), "name", "category", "amount", "description"}.
boost::json::object serviceEntry(const boost::json::value& element);

// A GET under the API base with the bearer token: the decoded reply of a 200, none otherwise.
QCoro::Task<std::optional<boost::json::value>> fetchJson(QString endpoint, QString token, QByteArray accept);
// A counter ({"data": integer}) under the API base; none on any failure.
QCoro::Task<std::optional<std::int64_t>> fetchCounter(QString endpoint, QString token);

// The quote's PDF from "downloadQuote?id=": a JSON reply ({"file": Base64, "file_name"}) or the bytes
// themselves, written into the temporary folder under the server's base name, or "invoice_<id>.pdf".
QCoro::Task<invoicefiles::Download> downloadQuote(QString id, QString token);

// The labelled field of a service line: an outlined text with its label in the main colour, typing
// limited to 255 characters with a counter (a longer text set into it is kept whole), black while enabled and in the main colour when not;
// one line, or at least five lines growing with the text when multi-line. Its check accepts every text.
class CustomTextFormField : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString label;
        bool enabled = true;
        bool multiLine = false;
    };
    explicit CustomTextFormField(Options options, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    QLineEdit* lineEdit() const { return line_; }
    QPlainTextEdit* textEdit() const { return area_; }
    static constexpr int maxLength = 255;

private:
    void refreshCounter();

    QLineEdit* line_ = nullptr;
    QPlainTextEdit* area_ = nullptr;
    QLabel* counter_ = nullptr;
    // The most characters typing may leave: the limit, or the length of a longer text set into the field.
    int room_ = maxLength;
    // Where the last edit of the multi-line text began.
    int edited_ = 0;
};

} // namespace quotes

// One service line of a quote form: "Service" over the form's service entries, then "Description",
// "Category" (read-only), "quantity" and "Amount", and "Remove Service". Picking a service fills the
// name, id, category, plain description, amount and a quantity of "1". A line of the edit form starts
// from a stored line's values; an untouched line gives its starting values (six "" on a new line).
class ServicesWidget final : public QWidget {
    Q_OBJECT
public:
    struct Start {
        QString serviceId, name, amount, quantity, category, description;
    };

    ServicesWidget(boost::json::array services, std::function<void()> onRemove, std::optional<Start> start = {}, QWidget* parent = nullptr);

    QString name() const { return name_; }
    QString serviceId() const { return serviceId_; }
    QString category() const;
    QString description() const;
    QString amount() const;
    QString quantity() const;
    // {"name", "service_id", "category", "description", "amount", "quantity"}.
    boost::json::object value() const;
    // value() right after the line was made from a stored line; empty for a new line.
    const boost::json::object& filled() const { return filled_; }

    // Picks the service whose "id" as text is the id, as the user does.
    void pickService(const QString& id);
    QComboBox* serviceBox() const { return box_; }
    quotes::CustomTextFormField* field(const QString& label) const;

private:
    boost::json::array services_;
    QString name_, serviceId_;
    boost::json::object filled_;
    QComboBox* box_;
    quotes::CustomTextFormField* description_;
    quotes::CustomTextFormField* category_;
    quotes::CustomTextFormField* quantity_;
    quotes::CustomTextFormField* amount_;
};
