#pragma once
// Small parts the task and time screens share.

#include <boost/json/fwd.hpp>

#include <QString>

namespace tasks {

// The text with its first character upper-cased; empty stays empty.
QString firstUpper(QString text);

// The reason of a time-off request: a JSON text's first listed "reason" ("No reason" when that entry
// has none, empty for an empty first list); any other text as it stands; empty when absent.
QString reasonOf(const boost::json::value* availability);

} // namespace tasks
