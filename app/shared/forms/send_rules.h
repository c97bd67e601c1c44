#pragma once
// How an edit form sends each key of its record, declared once per form (its registration names the
// same rules, so whatever walks over the edit forms checks every key against them):
// - a touched field sends what it shows, in the form's own form;
// - an untouched one sends the form's own form too, where that form keeps everything the stored value
//   means (a date at midnight as the form writes dates, a number as its text, a list of days as "Sat,
//   Sun"), and otherwise exactly what is stored (a clock time the form's date would drop, an object shown
//   as text, formatting a plain-text field gives back otherwise).
// Keys of the entries of a stored list are named "list.key".
//
//     const forms::SendRules& EditTaskScreen::sendRules()
//     {
//         static const forms::SendRules rules = {
//             {"title", forms::Sent::Text},
//             {"due_date", forms::Sent::DateTime},
//             {"description", forms::Sent::Stored, "a plain-text field gives back line breaks otherwise"},
//         };
//         return rules;
//     }

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <QList>

#include <string_view>

namespace forms {

// The form's own form of a key's value.
enum class Sent {
    Text,     // a text as the form holds it: a text or number shown whole, nothing stored as a blank text
    Choice,   // an id or code picked from a list as its text, nothing picked as null
    Flag,     // set or not (true/false, or 1/0); only the number 1 reads as set, so only a stored 0 or 1 is kept whole
    DateTime, // "2025-03-07 14:30:00.000", with a Z for a UTC time: kept whole when it names the same moment
    Day,      // the day as year-month-day without zero padding (2026-5-3): kept whole while no clock time is stored
    IsoDay,   // the day at local midnight in ISO 8601 without a zone (2024-05-07T00:00:00.000): likewise
    List,     // a list of texts shown and sent as one text, its entries joined by ", "
    Own,      // the form's own value whatever was stored (ids of members, rows it builds, a fixed value),
              // save a list made where a value that is no list is stored: the form read none of it
    Stored,   // exactly as stored while untouched: the form's form would lose something (see why)
};

struct SendRule {
    std::string_view key;
    Sent sent;
    std::string_view why = {}; // why a value goes back as stored
};
using SendRules = QList<SendRule>;

// The rule of `key` among `rules`; none when no rule names it.
const SendRule* ruleOf(const SendRules& rules, std::string_view key);
// The rules of the entries of the list at `list` ("list.key" named "key").
SendRules entryRules(const SendRules& rules, std::string_view list);

// Whether `sent`, the form's own form of `stored`, keeps everything `stored` means by the rule.
bool keepsWhole(Sent rule, const boost::json::value& stored, const boost::json::value& sent);

// `filled` is what the form sent right after its fields were filled (or last stored), read back from
// them. Each key of `body` that still sends the same is untouched: it goes back as `record` stores it
// where its rule says the form's own form would not keep all of the stored value. A key stored as
// null or not stored is always the form's; a key without a rule is sent as a text field's when it is
// a text, else as the form's own.
void keepUntouched(const SendRules& rules, const boost::json::object& record, const boost::json::object& filled, boost::json::object& body);

} // namespace forms
