#pragma once
// A JSON list kept as text in the preferences store (permission ids, role names).

#include <boost/json/array.hpp>

#include <QString>

namespace stored_list {

// The list under the key; empty when absent. A stored text that is not a JSON list is reported on the
// console and counts as empty, so that no screen fails on it.
boost::json::array read(const QString& key);

} // namespace stored_list
