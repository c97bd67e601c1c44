/*
 * Turns the raw "msg" and "msg_status" values of an SMS record into display text, falling back to
 * the raw text or "Unknown Status" instead of failing.
 */
#include "modules/sms_chat/sms_text.h"

#include "core/json.h"
#include "shared/screen_parts/record_values.h"

namespace faxsms {

std::optional<QString> StringToBase64Url::decode(const QString& encoded) const
{
    if (encoded.isEmpty())
        return QString();
    return decodeBase64Text(encoded);
}

QString StringToBase64Url::encode(const QString& text) const
{
    // The fill stays because the option to omit it is not set, and decode() requires it: "Hi"
    // becomes "SGk=".
    return QString::fromLatin1(text.toUtf8().toBase64(QByteArray::Base64UrlEncoding));
}

QString smsText(const boost::json::value* msg)
{
    if (!msg || msg->is_null())
        return QString();
    const QString raw = json::textOf(*msg);
    // "SGk=" shows as "Hi", while "Hello!" has a character outside the alphabet and shows
    // unchanged.
    return stringToBase64Url.decode(raw).value_or(raw);
}

QString deliveryStateName(const boost::json::value* msgStatus)
{
    // A whole number only (not a text, not a real); one past the 64-bit range is no state either.
    const bool integral = msgStatus && (msgStatus->is_int64() || msgStatus->is_uint64());
    switch (integral ? json::toInteger(*msgStatus).value_or(-1) : -1) {
    case 0:
        return QStringLiteral("Received");
    case 10:
        return QStringLiteral("Not Sent");
    case 20:
        return QStringLiteral("Not Confirmed");
    case 30:
        return QStringLiteral("Sent");
    case 100:
        return QStringLiteral("Failed");
    default:
        return QStringLiteral("Unknown Status");
    }
}

} // namespace faxsms
