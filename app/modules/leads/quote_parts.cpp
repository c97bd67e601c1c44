/*
 * Supplies the pieces a quote form and its list views work with: dates turned from server text to
 * display and wire forms, replies reshaped into uniform entries, authorised GET requests, and the
 * input widgets for one service line. Requests run as coroutines that report a failed status as an
 * empty optional. ServicesWidget is built from four CustomTextFormField objects; picking a service
 * copies its entry into them, and value() reads them back as the object to send. The name and id
 * of the service live in the widget itself, because the fields do not hold them.
 */
#include "modules/leads/quote_parts.h"

#include "Api/get_list_api.h"
#include "core/http.h"
#include "core/json.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "shared/screen_parts/html_text.h"
#include "ui/style_roles.h"
#include "widgets/formFields/typing_limit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>

namespace quotes {

// Ten-character text is tried first as a plain day and becomes local midnight, so the day cannot
// shift. Anything else, including an impossible day such as "2024-02-30", goes on to the date-time
// formats and gives nullopt if those fail too.
std::optional<QDateTime> parseDate(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() == 10) {
        const QDate day = QDate::fromString(trimmed, Qt::ISODate);
        if (day.isValid())
            return QDateTime(day, QTime(0, 0));
    }
    for (const Qt::DateFormat format : {Qt::ISODateWithMs, Qt::ISODate}) {
        QDateTime parsed = QDateTime::fromString(trimmed, format);
        // A time without a zone stays local; one with a zone or offset is moved to UTC, which can
        // change its day: "2024-03-05T23:30:00-05:00" becomes 04:30 on 6 March, and formatDate
        // then shows "Mar 6, 2024".
        if (parsed.isValid())
            return parsed.timeSpec() == Qt::LocalTime ? parsed : parsed.toUTC();
    }
    return std::nullopt;
}

// Text that cannot be parsed comes back unchanged, so the user still sees what the server sent.
// The month names are fixed here rather than taken from the locale: "2024-03-05" gives "Mar 5,
// 2024" on every system.
QString formatDate(const QString& text)
{
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const auto parsed = parseDate(text);
    if (!parsed)
        return text;
    const QDate day = parsed->date();
    return QString::fromLatin1(months[day.month() - 1]) + u' ' + QString::number(day.day()) + QStringLiteral(", ") +
        QString::number(day.year());
}

QString formatDateRange(const boost::json::object& quote)
{
    // A key holding JSON null counts as absent, the same as a missing key.
    const auto present = [&quote](std::string_view key) {
        const auto* value = quote.if_contains(key);
        return value && !value->is_null();
    };
    if (!present("date") && !present("valid_until"))
        return QStringLiteral("No Dates Available");
    const QString start = present("date") ? formatDate(json::textAt(quote, "date")) : QStringLiteral("N/A");
    const QString end = present("valid_until") ? formatDate(json::textAt(quote, "valid_until")) : QStringLiteral("Not Expiry Date!");
    return start + QStringLiteral(" \u2192 ") + end;
}

// Pads with zeros to the ten-character form that parseDate reads as a plain day: 5 March 2024
// gives "2024-03-05".
QString wireDate(const QDate& date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

// Day first and without padding, for display: 5 March 2024 gives "5/3/2024". parseDate does not
// read this form, so it must not be sent or stored in place of wireDate.
QString shownDate(const QDate& date)
{
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

// Turns a reply keyed by id into a list: {"7": "North"} becomes [{"id": "7", "name": "North"}].
// The ids are therefore strings, while each name keeps whatever JSON type it had.
boost::json::array entriesOf(const boost::json::object& reply)
{
    boost::json::array entries;
    for (const auto& member : reply)
        entries.push_back(boost::json::object{{"id", member.key()}, {"name", member.value()}});
    return entries;
}

// The result has all five keys whatever comes in, so readers need no checks for missing ones. An
// element that is not an object gives empty strings throughout; null or absent values also become
// "". The id is turned into text, but the other values keep their JSON type, so a numeric amount
// stays a number.
boost::json::object serviceEntry(const boost::json::value& element)
{
    boost::json::object entry;
    const auto* object = element.if_object();
    const auto valueOr = [object](std::string_view key) -> boost::json::value {
        const auto* value = object ? object->if_contains(key) : nullptr;
        return value && !value->is_null() ? *value : boost::json::value("");
    };
    entry["id"] = object ? json::textAt(*object, "id").toStdString() : std::string();
    entry["name"] = valueOr("name");
    entry["category"] = valueOr("category");
    entry["amount"] = valueOr("amount");
    entry["description"] = valueOr("description");
    return entry;
}

// The parameters are taken by value so that the coroutine owns them while it is suspended. A
// status other than 200 gives nullopt, and the body is not read.
QCoro::Task<std::optional<boost::json::value>> fetchJson(QString endpoint, QString token, QByteArray accept)
{
    net::HttpRequest request("GET", net::endpoint(GetListApi::url(), endpoint));
    // The accept argument selects the header's name, not its value: "application/json" sends
    // Accept, anything else sends Content-Type, and both carry "application/json".
    request.bearer(token).header(accept == "application/json" ? "Accept" : "Content-Type", "application/json");
    const net::HttpResponse response = co_await net::send(std::move(request));
    if (!response.isStatus(200))
        co_return std::nullopt;
    co_return response.json();
}

// Reads an integer from the reply's "data" key. A failed request, a reply that is not an object,
// and a "data" given as a string or a fraction all end as nullopt, so the caller can tell a
// missing counter from zero.
QCoro::Task<std::optional<std::int64_t>> fetchCounter(QString endpoint, QString token)
{
    auto reading = fetchJson(std::move(endpoint), std::move(token), QByteArray("content"));
    const auto reply = co_await reading;
    const auto* object = reply ? reply->if_object() : nullptr;
    const auto* data = object ? object->if_contains("data") : nullptr;
    if (data && data->is_int64())
        co_return data->get_int64();
    // An unsigned value is taken up to INT64_MAX, so the cast cannot wrap to a negative number;
    // 9223372036854775808 gives nullopt.
    if (data && data->is_uint64() && data->get_uint64() <= std::uint64_t(INT64_MAX))
        co_return std::int64_t(data->get_uint64());
    co_return std::nullopt;
}

QCoro::Task<invoicefiles::Download> downloadQuote(QString id, QString token)
{
    // The fallback name is built from id before id is moved into the download call below; merging
    // the two statements could read a string already moved from.
    invoicefiles::Source source{.endpoint = QStringLiteral("downloadQuote"),
                                .fallbackName = QStringLiteral("invoice_") + invoicefiles::safeFilePart(id) + QStringLiteral(".pdf"),
                                .rawAccepted = true};
    return invoicefiles::download(std::move(source), std::move(id), std::move(token));
}

// ---- CustomTextFormField

CustomTextFormField::CustomTextFormField(Options options, QWidget* parent)
    : QWidget(parent)
{
    // The label doubles as the object name, which ServicesWidget::field() searches by. Exactly one
    // of area_ and line_ is created below, and text() and setText() choose by which one is set.
    setObjectName(options.label);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* label = new QLabel(options.label, this);
    ui::setRole(label, "lead-caption");
    column->addWidget(label);
    if (options.multiLine) {
        area_ = new QPlainTextEdit(this);
        area_->setAccessibleName(options.label);
        area_->setTabChangesFocus(true);
        ui::setRole(area_, "lead-field");
        area_->setReadOnly(!options.enabled);
        const int fiveLines = area_->fontMetrics().lineSpacing() * 5 + 20;
        area_->setMinimumHeight(fiveLines);
        area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The document reports where a change began before the editor emits textChanged, so the
        // handler below finds the start of the current edit in edited_.
        connect(area_->document(), &QTextDocument::contentsChange, this, [this](int position, int, int) { edited_ = position; });
        connect(area_, &QPlainTextEdit::textChanged, this, [this, fiveLines] {
            // Refuses what is typed past the limit, as the one-line field does: the characters just
            // inserted before the cursor go, as many whole characters as it takes, and the rest of the
            // text stays as it was. The cut joins the edit's undo step, so that undo takes back both.
            const QString text = area_->toPlainText();
            const int excess = int(text.size()) - room_;
            if (excess > 0) {
                // Stops the cut from entering this handler again. The document itself is not
                // blocked, so the cut also updates edited_; its value is used before the removal.
                const QSignalBlocker block(area_);
                QTextCursor cursor = area_->textCursor();
                const int end = cursor.position();
                // With room_ at 10 and "abcdefgh" present, pasting five characters at position 3
                // gives size 13, excess 3 and end 8. The cut runs from 5 to 8, leaving two pasted
                // characters and all eight old ones.
                const auto whole = int(wholeCharactersUpTo(text, end - excess));
                cursor.joinPreviousEditBlock();
                // Never before the edit: what was there before it stays.
                cursor.setPosition(edited_ <= end - excess ? std::max(edited_, whole) : whole);
                cursor.setPosition(end, QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
                cursor.endEditBlock();
                area_->setTextCursor(cursor);
            }
            // Grows with the text, never below five lines.
            const int lines = int(area_->document()->size().height()); // in lines for a plain text
            // With a line spacing of 18, five lines or fewer give 18 * 5 + 20 = 110 pixels, and
            // seven give 146.
            area_->setFixedHeight(std::max(fiveLines, area_->fontMetrics().lineSpacing() * lines + 20));
            refreshCounter();
        });
        column->addWidget(area_);
    } else {
        line_ = new QLineEdit(this);
        line_->setAccessibleName(options.label);
        limitTyping(line_, maxLength);
        ui::setRole(line_, "lead-field");
        line_->setReadOnly(!options.enabled);
        line_->setFocusPolicy(options.enabled ? Qt::StrongFocus : Qt::NoFocus);
        connect(line_, &QLineEdit::textChanged, this, &CustomTextFormField::refreshCounter);
        column->addWidget(line_);
    }
    counter_ = new QLabel(this);
    counter_->setAlignment(Qt::AlignTrailing);
    ui::setRole(counter_, "lead-counter");
    column->addWidget(counter_);
    refreshCounter();
}

QString CustomTextFormField::text() const
{
    return line_ ? line_->text() : area_->toPlainText();
}

// room_ must be raised before the text goes in, since setPlainText fires the trimming handler at
// once and the old limit would cut the text. Deleting characters later does not lower room_; the
// next setText does.
void CustomTextFormField::setText(const QString& text)
{
    // The limit is for typing: a text set here (a stored line, a picked service) is kept whole.
    room_ = std::max(maxLength, int(text.size()));
    if (line_) {
        line_->setText(text);
    } else {
        area_->setPlainText(text);
    }
}

// Counts UTF-16 units, so an emoji may count as two. A longer text set by setText shows a count
// above the maximum.
void CustomTextFormField::refreshCounter()
{
    counter_->setText(QStringLiteral("%1/%2").arg(text().size()).arg(maxLength));
}

} // namespace quotes

// ---- ServicesWidget

ServicesWidget::ServicesWidget(boost::json::array services, std::function<void()> onRemove, std::optional<Start> start, QWidget* parent)
    : QWidget(parent)
    , services_(std::move(services))
{
    setObjectName(QStringLiteral("serviceLine"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(8);
    auto* caption = new QLabel(QStringLiteral("Service"), this);
    ui::setRole(caption, "lead-caption");
    column->addWidget(caption);
    box_ = new QComboBox(this);
    box_->setObjectName(QStringLiteral("Service"));
    box_->setAccessibleName(QStringLiteral("Service"));
    for (const auto& entry : services_)
        if (const auto* object = entry.if_object())
            box_->addItem(json::textAt(*object, "name"), json::textAt(*object, "id"));
    // Index -1 leaves the box blank. That also happens when the stored service is no longer in the
    // list, yet its id and name are still taken from start below, so value() keeps them.
    box_->setCurrentIndex(start ? box_->findData(start->serviceId) : -1);
    column->addWidget(box_);
    description_ = new quotes::CustomTextFormField({.label = QStringLiteral("Description"), .multiLine = true}, this);
    category_ = new quotes::CustomTextFormField({.label = QStringLiteral("Category"), .enabled = false}, this);
    quantity_ = new quotes::CustomTextFormField({.label = QStringLiteral("quantity")}, this);
    amount_ = new quotes::CustomTextFormField({.label = QStringLiteral("Amount")}, this);
    for (QWidget* field : {static_cast<QWidget*>(description_), static_cast<QWidget*>(category_), static_cast<QWidget*>(quantity_),
                           static_cast<QWidget*>(amount_)})
        column->addWidget(field);
    if (start) {
        serviceId_ = start->serviceId;
        name_ = start->name;
        description_->setText(start->description);
        category_->setText(start->category);
        quantity_->setText(start->quantity);
        amount_->setText(start->amount);
        // Taken after the fields are filled, because value() reads the category, description,
        // quantity and amount from them.
        filled_ = value();
    }
    auto* remove = new QPushButton(QStringLiteral("Remove Service"), this);
    remove->setObjectName(QStringLiteral("removeService"));
    remove->setCursor(Qt::PointingHandCursor);
    ui::setRole(remove, "lead-remove-button");
    // The line does not remove itself: the owner's callback has to do it, and an empty callback
    // makes the button do nothing.
    connect(remove, &QPushButton::clicked, this, [onRemove = std::move(onRemove)] {
        if (onRemove)
            onRemove();
    });
    column->addWidget(remove, 0, Qt::AlignLeading);
    // The activated signal comes from the user's choice, not from setCurrentIndex, so filling the
    // box above does not overwrite stored texts and pickService does not call itself. Choosing the
    // same service again does refill the line.
    connect(box_, &QComboBox::activated, this, [this](int index) { pickService(box_->itemData(index).toString()); });
}

QString ServicesWidget::category() const
{
    return category_->text();
}
QString ServicesWidget::description() const
{
    return description_->text();
}
QString ServicesWidget::amount() const
{
    return amount_->text();
}
QString ServicesWidget::quantity() const
{
    return quantity_->text();
}

// Everything is sent as text, with amount and quantity exactly as typed and no numeric check.
// Until a service is picked or a start is given, name and service_id are empty.
boost::json::object ServicesWidget::value() const
{
    return boost::json::object{{"name", name_.toStdString()},          {"service_id", serviceId_.toStdString()},
                               {"category", category().toStdString()}, {"description", description().toStdString()},
                               {"amount", amount().toStdString()},     {"quantity", quantity().toStdString()}};
}

// Takes the first entry with this id and replaces all four fields, discarding what was typed there
// and resetting the quantity to 1. An unknown id changes nothing.
void ServicesWidget::pickService(const QString& id)
{
    for (const auto& entry : services_) {
        const auto* object = entry.if_object();
        if (!object || json::textAt(*object, "id") != id)
            continue;
        // Needed when the call comes from code rather than from the box, which would otherwise
        // still show the earlier choice.
        box_->setCurrentIndex(box_->findData(id));
        serviceId_ = id;
        name_ = json::textAt(*object, "name");
        quantity_->setText(QStringLiteral("1"));
        amount_->setText(json::textAt(*object, "amount"));
        category_->setText(json::textAt(*object, "category"));
        description_->setText(htmlDescriptionText(json::textAt(*object, "description")));
        return;
    }
}

// The match is exact and case-sensitive: "quantity" finds its field, while "Quantity" gives
// nullptr.
quotes::CustomTextFormField* ServicesWidget::field(const QString& label) const
{
    for (auto* field : {description_, category_, quantity_, amount_})
        if (field->objectName() == label)
            return field;
    return nullptr;
}
