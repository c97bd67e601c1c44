#pragma once
// The lists of a stored record that an edit form shows as rows (further addresses, contact persons,
// attachments), kept whole through an unchanged save:
// - a row made from a stored entry keeps that entry (keepEntry) and sends it with the row's values laid
//   over it (entryOf): members the row does not show go back, and a value the row shows as its text
//   (a number, null) goes back as stored while the row still shows that text;
// - a stored entry no row can show goes back unchanged in its place (withUnshown).
// The record's own values that a field shows as a text go back as stored while the field shows what it
// showed right after the form was filled (keepUntouched).
//
//     for (const boost::json::object& entry : forms::rowEntries(record, "other_contacts"))
//         forms::keepEntry(addContactRow(entry), entry);
//     …
//     for (ContactRow* row : rows) contacts.push_back(forms::entryOf(row, row->value()));
//     body["other_contacts"] = forms::withUnshown(record, "other_contacts", std::move(contacts));

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <initializer_list>
#include <string_view>
#include <vector>

class QWidget;

namespace forms {

// The entries of the record's list that a row can show (the objects), in order; none when the record
// holds no list there.
std::vector<boost::json::object> rowEntries(const boost::json::object& record, std::string_view key);

// The row shows `entry`.
void keepEntry(QWidget* row, boost::json::object entry);
// What the row sends: `values` (a row that keeps no entry sends them as they are).
boost::json::object entryOf(const QWidget* row, const boost::json::object& values);

// The list to send for the record's list at `key`: `rows`, and in their places the stored entries of
// which `shown` says that no row shows them (by default: every entry that is not an object). A stored
// value that is not a list goes back as it is while there are no rows.
using ShownEntry = bool (*)(const boost::json::value& entry);
boost::json::value withUnshown(const boost::json::object& record, std::string_view key, boost::json::array rows,
                               ShownEntry shown = nullptr);

// `filled` is what the form sent right after its fields were filled, read back from them. Each key that
// sent a text then and still sends the same goes back as the record stores it: nobody touched its field,
// and a field may give back another text than it was given (a multi-line field turns a no-break space
// into a space, CR and CRLF into LF), show an object or a list as a text, or show something else where it
// cannot read the value (today for a date it cannot read). A stored number or flag sent as its own text,
// null, and values the form sends as anything but a text (flags as 1/0, ids of members, rows) are the
// form's own.
void keepUntouched(const boost::json::object& record, const boost::json::object& filled, boost::json::object& body);

} // namespace forms
