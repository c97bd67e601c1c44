#pragma once
// JSON helpers on Boost.JSON. Server data keeps its key order and tells integers from reals; no read
// here throws.

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <QString>

#include <optional>
#include <string_view>

// One server row: an untyped JSON object with text keys.
using RecordMap = boost::json::object;

namespace json {

// Parses text; none when it is not JSON.
std::optional<boost::json::value> parse(std::string_view text);
std::optional<boost::json::value> parse(const QByteArray& text);
std::string serialize(const boost::json::value& value);
QByteArray toBytes(const boost::json::value& value);

// The text form of a value as the system shows it: integer 5 -> "5", real 5 -> "5.0", null -> "null",
// true -> "true", texts as they are, lists "[1, a]", maps "{k: v}".
QString textOf(const boost::json::value& value);
std::string stdTextOf(const boost::json::value& value);

// Safe reads: none when the key is missing or holds another kind.
const boost::json::value* find(const boost::json::object& object, std::string_view key);
// The value at key as text (see textOf); empty when absent or null.
QString textAt(const boost::json::object& object, std::string_view key);
// The value at key as text (see textOf); `fallback` when the key is missing, holds null or holds an
// empty text, so a screen never shows "null" where it means "nothing here".
QString textOr(const boost::json::object& object, std::string_view key, const QString& fallback = {});
QString textOr(const boost::json::value* value, const QString& fallback = {});
std::optional<QString> string(const boost::json::object& object, std::string_view key);
std::optional<std::int64_t> integer(const boost::json::object& object, std::string_view key);
std::optional<double> real(const boost::json::object& object, std::string_view key); // integers too
std::optional<bool> boolean(const boost::json::object& object, std::string_view key);
const boost::json::object* object(const boost::json::object& object, std::string_view key);
const boost::json::array* array(const boost::json::object& object, std::string_view key);

// An integer from an integer, an integral real or a text of digits; none otherwise.
std::optional<std::int64_t> toInteger(const boost::json::value& value);

// The value as text when it is a JSON string, none otherwise.
std::optional<QString> asString(const boost::json::value& value);
boost::json::value toJson(const QString& text);

} // namespace json
