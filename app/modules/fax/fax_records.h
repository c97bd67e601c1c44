#pragma once
// The fax conversation (FaxGroup), fax message (FaxMsg) and SMS conversation (Chatgroup) records as the
// screens read them: plain server rows, with the status numberings, the sending-status icons and the
// date text that every fax and SMS screen shares.

#include "core/json.h"

#include <QColor>
#include <QString>

#include <optional>

namespace faxsms {

// A status read as an integer: a number, or a text of digits (the fax list writes a chosen status as
// text before the server answers). None for a missing value or anything else.
std::optional<std::int64_t> statusNumber(const boost::json::value* value);

// The fax conversation status: 10 "New", 20 "Active", 30 "Finished", 40 "Spam"; anything else "All".
QString faxStatusName(const boost::json::value* status);

// The SMS conversation status and its chip colour: 0 "New" green, 10 "Active" blue, 20 "Finished"
// red, 30 "Spam" grey; anything else "New" green.
struct SmsStatus {
    QString name;
    QColor colour;
};
SmsStatus smsStatus(const boost::json::value* status);

// The icon of a fax message's sending status and the tint the fax list draws it in. A missing value
// counts as 789, which like every unknown value gives the generic fax icon.
struct SendingStatusIcon {
    QString asset;
    QColor tint;
};
SendingStatusIcon sendingStatusIcon(const boost::json::value* sendingStatus);

// "Incoming" for direction 1, "Outgoing" for anything else.
QString directionName(const boost::json::value* direction);

// Each word's first character upper-cased and the rest lower-cased; words split at single spaces.
QString capitalizeEachWord(const QString& text);

// The date text of every fax and SMS screen: an ISO 8601 date-time as "yyyy-MM-dd hh:mm AM", the
// day-time marker in the interface's language (ui::dateTimeText). A value with a zone designator or
// offset is shown in UTC, one without as written; a missing or unreadable value gives the empty text.
QString formatFaxDate(const boost::json::value* value);
QString formatFaxDate(const QString& text);

// The number lists of the new-fax form from the "getPhones" reply's "data", as lookup items {"id",
// "name"}: "org_phones" and "contact_phones" are lists (id = name = the element as text, "" for null);
// "customer_phones", "lead_phones" and "vendor_phones" map a number to its label. A key that is missing
// or of another form gives an empty list.
struct FaxOptions {
    boost::json::array organization, customers, leads, vendors, contacts;
};
FaxOptions faxOptionsOf(const RecordMap& reply);

// Reads of a conversation row.
namespace group {
// The client's name when the conversation has a client object; none without one.
std::optional<QString> clientName(const RecordMap& group);
// "<client name> : <remote>" with a client (its name empty when missing), else the remote number.
QString counterpart(const RecordMap& group);
// The owner's name, "N/A" when there is no owner or no name.
QString ownerName(const RecordMap& group);
} // namespace group

} // namespace faxsms
