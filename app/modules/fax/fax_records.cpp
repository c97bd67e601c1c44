/*
 * Turns raw JSON values of fax and SMS rows into what the screens show: status names, colours,
 * icons, date text and lookup items. Status-like values pass through statusNumber first, so a
 * number and a text of digits take the same branch. The functions share no changing state and can
 * be called in any order. A missing or unreadable value gives a fallback, such as a default name,
 * an empty text or an empty list, so callers need not test the row first.
 */
#include "modules/fax/fax_records.h"

#include "shared/assets/asset_names.h"
#include "shared/network/styles/colors.h"
#include "ui/locale_text.h"

#include <QDateTime>
#include <QRegularExpression>

namespace faxsms {

std::optional<std::int64_t> statusNumber(const boost::json::value* value)
{
    if (!value)
        return std::nullopt;
    if (const auto* text = value->if_string()) {
        // Digits only: a text such as "1e1" or " 30" is no status.
        static const QRegularExpression digits(QStringLiteral("^-?[0-9]{1,18}$"));
        const QString t = QString::fromUtf8(text->data(), qsizetype(text->size()));
        // The pattern allows at most 18 digits, which fit a 64-bit integer, so toLongLong cannot
        // overflow here; a text of 19 digits gives none.
        return digits.match(t).hasMatch() ? std::optional<std::int64_t>(t.toLongLong()) : std::nullopt;
    }
    return json::toInteger(*value);
}

QString faxStatusName(const boost::json::value* status)
{
    // A missing or unreadable status becomes 0, which has no case here and so falls to "All".
    switch (statusNumber(status).value_or(0)) {
    case 10:
        return QStringLiteral("New");
    case 20:
        return QStringLiteral("Active");
    case 30:
        return QStringLiteral("Finished");
    case 40:
        return QStringLiteral("Spam");
    default:
        return QStringLiteral("All");
    }
}

SmsStatus smsStatus(const boost::json::value* status)
{
    namespace m = ColorManager::material;
    // The numbering differs from the fax one: 20 is "Finished" here but "Active" in faxStatusName,
    // so the two switches cannot be merged.
    switch (statusNumber(status).value_or(0)) {
    case 10:
        return {QStringLiteral("Active"), m::blue};
    case 20:
        return {QStringLiteral("Finished"), m::red};
    case 30:
        return {QStringLiteral("Spam"), m::grey};
    default:
        return {QStringLiteral("New"), m::green};
    }
}

SendingStatusIcon sendingStatusIcon(const boost::json::value* sendingStatus)
{
    namespace m = ColorManager::material;
    // 0 has an icon of its own, so it cannot stand for "no value" as in the functions above.
    // Missing and null become 789, an unreadable value -1, and both reach the default icon.
    const std::int64_t status = sendingStatus && !sendingStatus->is_null() ? statusNumber(sendingStatus).value_or(-1) : 789;
    switch (status) {
    case 0:
        return {assets::icons::faxNotification2, ColorManager::mainColor};
    case 5:
        return {assets::icons::faxSend, m::blueGrey};
    case 10:
        return {assets::icons::faxInProgress, m::orange};
    case 20:
        return {assets::icons::faxSuccess, m::green};
    case 100:
        return {assets::icons::faxFail, m::red};
    default:
        return {assets::icons::faxFax, m::black38};
    }
}

QString directionName(const boost::json::value* direction)
{
    // An empty optional never equals 1, so a missing direction reads as "Outgoing".
    return statusNumber(direction) == 1 ? QStringLiteral("Incoming") : QStringLiteral("Outgoing");
}

QString capitalizeEachWord(const QString& text)
{
    if (text.isEmpty())
        return text;
    // The split keeps empty parts, so repeated spaces survive the join: "aNN  lee" becomes "Ann
    // Lee".
    QStringList words = text.split(QLatin1Char(' '));
    for (QString& word : words)
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

QString formatFaxDate(const QString& text)
{
    // Date, optional time with seconds and fraction, optional "Z" or offset; "T" or a space between.
    static const QRegularExpression iso(QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})"
                                                       "(?:[Tt ]([0-9]{2})(?::?([0-9]{2})(?::?([0-9]{2})(?:[.,]([0-9]+))?)?)?)?"
                                                       "\\s*(?:([Zz])|([+-])([0-9]{2})(?::?([0-9]{2}))?)?$"));
    // Groups 1 to 3 are the date, 4 to 6 the time, 7 the fraction, 8 the "Z", 9 the offset's sign,
    // 10 and 11 its hours and minutes. An absent group reads as 0, so a date alone means midnight.
    const auto m = iso.match(text.trimmed());
    if (!m.hasMatch())
        return QString();
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const int hour = m.captured(4).toInt();
    const int minute = m.captured(5).toInt();
    const int second = m.captured(6).toInt();
    // The fraction is cut or padded to three digits: "5" gives 500 ms and "123456" gives 123 ms.
    const int milli = m.captured(7).isEmpty() ? 0 : m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt();
    const QTime time(hour, minute, second, milli);
    // The pattern checks digits, not ranges; month 13 or hour 24 is turned away here.
    if (!date.isValid() || !time.isValid())
        return QString();
    QDateTime at(date, time, Qt::UTC);
    if (!m.captured(9).isEmpty()) {
        const int offset = (m.captured(10).toInt() * 60 + m.captured(11).toInt()) * 60;
        // A local time ahead of UTC must go back: 02:00 at "+05:30" loses 19800 s and becomes
        // 20:30 UTC of the day before.
        at = at.addSecs(m.captured(9) == QLatin1String("+") ? -offset : offset);
    }
    return ui::dateTimeText(at, QStringLiteral("yyyy-MM-dd hh:mm AP"));
}

QString formatFaxDate(const boost::json::value* value)
{
    const auto text = value ? json::asString(*value) : std::nullopt;
    return text ? formatFaxDate(*text) : QString();
}

namespace {

boost::json::object item(const QString& id, const QString& name)
{
    return {{"id", id.toStdString()}, {"name", name.toStdString()}};
}

boost::json::array listItems(const boost::json::value* value)
{
    boost::json::array items;
    if (const auto* list = value ? value->if_array() : nullptr)
        for (const auto& element : *list) {
            // A null element still yields an item, with empty id and name, so the list keeps its
            // length.
            const QString text = element.is_null() ? QString() : json::textOf(element);
            items.emplace_back(item(text, text));
        }
    return items;
}

boost::json::array mapItems(const boost::json::value* value)
{
    boost::json::array items;
    if (const auto* map = value ? value->if_object() : nullptr)
        for (const auto& [key, label] : *map)
            items.emplace_back(item(QString::fromUtf8(key.data(), qsizetype(key.size())), json::textOf(label)));
    return items;
}

} // namespace

FaxOptions faxOptionsOf(const RecordMap& reply)
{
    FaxOptions options;
    const auto* data = json::object(reply, "data");
    // Without a "data" object the five lists stay empty.
    if (!data)
        return options;
    options.organization = listItems(json::find(*data, "org_phones"));
    options.customers = mapItems(json::find(*data, "customer_phones"));
    options.leads = mapItems(json::find(*data, "lead_phones"));
    options.vendors = mapItems(json::find(*data, "vendor_phones"));
    options.contacts = listItems(json::find(*data, "contact_phones"));
    return options;
}

namespace group {

std::optional<QString> clientName(const RecordMap& group)
{
    const auto* client = json::object(group, "client");
    if (!client)
        return std::nullopt;
    return json::string(*client, "name").value_or(QString());
}

QString counterpart(const RecordMap& group)
{
    const QString remote = ::json::textOr(group, "remote", QString());
    // A client without a name still counts as a client, so the result is then " : " followed by
    // the number.
    const auto client = clientName(group);
    return client ? *client + QStringLiteral(" : ") + remote : remote;
}

QString ownerName(const RecordMap& group)
{
    const auto* owner = json::object(group, "owner");
    const auto name = owner ? json::string(*owner, "name") : std::nullopt;
    return name.value_or(QStringLiteral("N/A"));
}

} // namespace group

} // namespace faxsms
