#pragma once
// The lists of a stored record that an edit form shows as rows (further addresses, contact persons,
// attachments), kept whole through an unchanged save:
// - a row made from a stored entry keeps that entry (keepEntry) and sends it with the row's values laid
//   over it (entryOf): members the row does not show go back, and a value the row shows as its text
//   (a number, null) goes back as stored while the row still shows that text;
// - a stored entry no row can show goes back unchanged in its place (withUnshown).
// The record's own values that a field shows as their text go back the same way (keepShown).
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

// For each of `keys` whose stored value is not a text (a number, an object, a list, a flag) and that
// `body` sends as the text its field shows of that value, unchanged: the stored value in its place.
// A text the user changed, and a stored text or null, are sent as they are.
void keepShown(const boost::json::object& record, boost::json::object& body, std::initializer_list<std::string_view> keys);

} // namespace forms
