/*
 * Makes the small read-only pieces from which customer pages are built, and reads the service
 * choices. labelledBox() gives each value label its caption as a property, and setBoxText() later
 * uses that property, so a box can be changed in place through boxValue(). The address and contact
 * blocks are columns of such boxes. An address with a country first shows a busy bar and asks for
 * that country's provinces; build() then replaces the bar with the boxes, whereas an address
 * without one is built at once.
 */
#include "modules/customer/customer_detail_parts.h"

#include "Api/get_list_api.h"
#include "Api/request_support.h"
#include "core/detach.h"
#include "core/http.h"
#include "core/json.h"
#include "core/logging.h"
#include "shared/screen_parts/invoice_file.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/lookup_read.h"
#include "ui/style_roles.h"
#include "ui/text.h"
#include "widgets/container/custom_container_border.h"

#include <QDebug>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QVBoxLayout>

namespace customers {

QString textOf(const boost::json::object& record, std::string_view key)
{
    return json::textAt(record, key);
}

QString datePart(const QString& text)
{
    // "2024-05-01T10:30:00" has its "T" at index 10, so the first ten characters remain; a text
    // without a "T" comes back whole.
    const qsizetype t = text.indexOf(QLatin1Char('T'));
    return t < 0 ? text : text.left(t);
}

QWidget* labelledBox(const QString& caption, const QString& value, int lines)
{
    auto* label = ui::plainLabel(value);
    label->setObjectName(caption);
    label->setFont(styles::dmSansFont(14, 700));
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(lines > 1);
    // The width hint of the value is ignored, so a long text cannot widen the box or the page
    // around it; 40 pixels is the least it keeps. More than one line turns on wrapping and caps
    // the height: five lines allow five line spacings plus 2 pixels.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(40);
    if (lines > 1)
        label->setMaximumHeight(label->fontMetrics().lineSpacing() * lines + 2);
    // The property has to be set before setBoxText(), which reads it for the accessible name.
    label->setProperty("caption", caption);
    setBoxText(label, value);
    // The value takes the box's whole width (no cross-axis alignment).
    auto* box = new CustomContainerBorder({.borderColor = ColorManager::material::grey300,
                                           .crossAxisAlignment = Qt::Alignment(),
                                           .alignment = Qt::AlignTop,
                                           .caption = caption.isEmpty() ? std::nullopt : std::optional<QString>(caption),
                                           .child = label});
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return box;
}

QLabel* boxValue(QWidget* box)
{
    // Both casts give null when `box` is not a labelled box or its child is not a label.
    // setBoxText() accepts that null, but a caller that uses the label directly must pass a real
    // labelled box.
    auto* border = qobject_cast<CustomContainerBorder*>(box);
    return border ? qobject_cast<QLabel*>(border->child()) : nullptr;
}

void setBoxText(QLabel* value, const QString& text)
{
    if (!value)
        return;
    ui::setPlainText(value, text);
    // Read out as "Caption: value", or the value alone in a box without a caption.
    const QString caption = value->property("caption").toString();
    value->setAccessibleName(caption.isEmpty() ? value->text() : caption + QStringLiteral(": ") + value->text());
}

QLabel* heading(const QString& text, int size)
{
    auto* label = ui::heading(text, nullptr, size);
    ui::setRole(label, "customer-heading");
    return label;
}

QCoro::Task<std::optional<boost::json::array>> fetchServiceChoices(QString token)
{
    net::HttpRequest request("GET", QUrl(api::baseUrl() + QStringLiteral("getCustomerService")));
    request.bearer(token).header("Accept", "application/json").withTimeout(std::chrono::seconds(60));
    const net::HttpResponse response = co_await net::send(std::move(request));
    // Only status 200 with a JSON object whose "data" is an object counts. Other outcomes end as
    // nullopt, so a caller can tell a failed read from an empty list of services.
    const auto reply = response.isStatus(200) ? response.json() : std::nullopt;
    const auto* object = reply ? reply->if_object() : nullptr;
    const auto* data = object ? object->if_contains("data") : nullptr;
    if (!data || !data->is_object()) {
        qCDebug(lcCustomers).noquote() << QStringLiteral("Failed to load services: ") +
                (response.hasStatus() ? QString::number(response.status) : response.errorText);
        co_return std::nullopt;
    }
    boost::json::array choices;
    // `data` is keyed by service id, and the key moves into the choice: {"7": {"fullname": "Web",
    // "amount": 500}} gives {"id": "7", "fullname": "Web", "amount": 500}. An entry that is no
    // object rejects the whole reply instead of leaving a gap, while a missing field is passed on
    // as null.
    for (const auto& [id, value] : data->get_object()) {
        const auto* entry = value.if_object();
        if (!entry) {
            qCDebug(lcCustomers).noquote() << QStringLiteral("Failed to load services: an entry is not an object");
            co_return std::nullopt;
        }
        const auto* fullname = entry->if_contains("fullname");
        const auto* amount = entry->if_contains("amount");
        boost::json::object choice;
        choice["id"] = id;
        choice["fullname"] = fullname ? *fullname : boost::json::value(nullptr);
        choice["amount"] = amount ? *amount : boost::json::value(nullptr);
        choices.push_back(std::move(choice));
    }
    co_return choices;
}

QString invoiceFailure(const invoicefiles::Download& file)
{
    qCDebug(lcCustomers).noquote() << QStringLiteral("Error viewing invoice: ") + file.error;
    return QStringLiteral("Error viewing file");
}

} // namespace customers

namespace details {

using customers::labelledBox;
using customers::textOf;

AddressWidget::AddressWidget(boost::json::object address, QWidget* parent)
    : QWidget(parent)
    , address_(std::move(address))
    , column_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("addressBlock"));
    column_->setContentsMargins(0, 4, 0, 4);
    column_->setSpacing(6);
    const QString country = textOf(address_, "country");
    if (country.isEmpty()) {
        build({});
        return;
    }
    loading_ = true;
    auto* busy = new QProgressBar;
    busy->setObjectName(QStringLiteral("busy"));
    // An equal minimum and maximum makes the bar show activity without a percentage.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setMaximumWidth(120);
    column_->addWidget(busy, 0, Qt::AlignCenter);
    detach(loadProvinces(country));
}

QCoro::Task<> AddressWidget::loadProvinces(QString country)
{
    auto request = ui::lookupFor(this, GetListApi::fetchProvinces(country, ui::speaksOn(this)));
    const std::optional<boost::json::array> provinces = co_await request;
    if (provinces)
        build(*provinces);
}

void AddressWidget::build(const boost::json::array& provinces)
{
    // takeAt() gives up the layout item, so both the widget (here the busy bar, if it was shown)
    // and the item itself are deleted by hand.
    while (QLayoutItem* item = column_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    loading_ = false;
    QString province;
    if (const auto* prov = address_.if_contains("prov"); prov && !prov->is_null()) {
        const QString code = json::textOf(*prov);
        // The stored code stands until an entry with the same id supplies a name: "ON" becomes
        // "Ontario" if the list has that id, and stays "ON" with an empty list. A missing or null
        // "prov" leaves the box blank.
        province = code;
        for (const auto& entry : provinces) {
            const auto* item = entry.if_object();
            const auto* id = item ? item->if_contains("id") : nullptr;
            if (id && json::textOf(*id) == code) {
                province = textOf(*item, "name");
                break;
            }
        }
    }
    column_->addWidget(labelledBox(QStringLiteral("Unit"), textOf(address_, "unit")));
    column_->addWidget(labelledBox(QStringLiteral("Address"), textOf(address_, "address")));
    column_->addWidget(labelledBox(QStringLiteral("City"), textOf(address_, "city")));
    column_->addWidget(labelledBox(QStringLiteral("Province"), province));
    column_->addWidget(labelledBox(QStringLiteral("Country"), textOf(address_, "country")));
    column_->addWidget(labelledBox(QStringLiteral("Postal Code"), textOf(address_, "postal")));
}

ContactPersonWidget::ContactPersonWidget(const boost::json::object& contact, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("contactBlock"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(6);
    column->addWidget(labelledBox(QStringLiteral("Name"), textOf(contact, "name")));
    column->addWidget(labelledBox(QStringLiteral("Email"), textOf(contact, "email")));
    column->addWidget(labelledBox(QStringLiteral("Phone"), textOf(contact, "phone")));
    column->addWidget(labelledBox(QStringLiteral("Title"), textOf(contact, "title")));
    column->addWidget(labelledBox(QStringLiteral("Department"), textOf(contact, "department")));
}

} // namespace details
