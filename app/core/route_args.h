#pragma once
// Typed reads of the arguments a screen was opened with (core/route_registry.h). A factory reads what it
// needs through these and never looks into the JSON itself: a missing key or a value of another kind
// gives the empty value, never a throw.

#include "core/json.h"

#include <QString>

#include <optional>
#include <string_view>

namespace routes::args {

// The whole argument as a record (A::Record routes); empty when it is no object.
RecordMap record(const boost::json::value& arguments);
// The object under the key; empty when absent or of another kind.
RecordMap object(const boost::json::value& arguments, std::string_view key);
// The array under the key; empty when absent or of another kind.
boost::json::array array(const boost::json::value& arguments, std::string_view key);
// The value under the key as text (json::textOr): `fallback` when absent, null or empty.
QString text(const boost::json::value& arguments, std::string_view key, const QString& fallback = {});
// The value under the key; none when absent.
const boost::json::value* find(const boost::json::value& arguments, std::string_view key);

} // namespace routes::args
