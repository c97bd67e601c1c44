#pragma once
// The lists of a stored record that an edit form shows as rows (further addresses, contact persons,
// attachments), kept whole through an unchanged save:
// - a row made from a stored entry keeps that entry (keepEntry) and sends it with the row's values laid
//   over it (entryOf): members the row does not show go back, and a value the row still shows as it
//   showed it goes out as its rule says (by default a text field's: a number as its text, an object or
//   null as stored);
// - a stored entry no row can show goes back unchanged in its place (withUnshown).
// The record's own values follow the form's send rules (send_rules.h).
//
//     for (const boost::json::object& entry : forms::rowEntries(record, "other_contacts"))
//         forms::keepEntry(addContactRow(entry), entry);
//     …
//     for (ContactRow* row : rows) contacts.push_back(forms::entryOf(row, row->value()));
//     body["other_contacts"] = forms::withUnshown(record, "other_contacts", std::move(contacts));

#include "shared/forms/send_rules.h"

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
// What the row sends: `values` over the entry it keeps, each value the row still shows as it showed
// the stored one by its rule among `rules` (a row that keeps no entry sends `values` as they are).
boost::json::object entryOf(const QWidget* row, const boost::json::object& values, const SendRules& rules = {});

// The list to send for the record's list at `key`: `rows`, and in their places the stored entries of
// which `shown` says that no row shows them (by default: every entry that is not an object). A stored
// value that is not a list goes back as it is while there are no rows.
using ShownEntry = bool (*)(const boost::json::value& entry);
boost::json::value withUnshown(const boost::json::object& record, std::string_view key, boost::json::array rows,
                               ShownEntry shown = nullptr);

} // namespace forms
