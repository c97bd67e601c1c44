#pragma once
// The SMS text encoding and the delivery states of SMS messages.
//
// The server sends every message text ("msg") as UTF-8 bytes in base64url with "=" fill;
// stringToBase64Url decodes it (both base64 alphabets, the fill required, strict UTF-8) and encodes it.

#include <boost/json/fwd.hpp>

#include <QString>

#include <optional>

namespace faxsms {

struct StringToBase64Url {
    // The text, or none for a format error (a bad character, a missing or misplaced fill, malformed
    // UTF-8). The empty text gives the empty text.
    std::optional<QString> decode(const QString& encoded) const;
    QString encode(const QString& text) const;
};
inline constexpr StringToBase64Url stringToBase64Url{};

// What a screen shows of a "msg": the decoded text, or the value as it came when it does not decode
// (an absent or null value is the empty text).
QString smsText(const boost::json::value* msg);

// The name of a message's "msg_status": 0 "Received", 10 "Not Sent", 20 "Not Confirmed", 30 "Sent",
// 100 "Failed"; any other value, or one that is not an integer, "Unknown Status".
QString deliveryStateName(const boost::json::value* msgStatus);

} // namespace faxsms
