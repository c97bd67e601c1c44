/*
 * Implements the type checks behind Reader. A read fetches its value through present, which treats
 * null like a missing key, and hands a mismatch to fail, which throws. Required reads fail on an
 * absent value, optional ones return none. The exception abandons the whole record, and
 * records::read turns it into an empty result.
 */
#include "models/record_reader.h"

#include "core/json.h"

namespace records {

namespace {
// A null pointer stands for a missing key, which keeps it apart from a key that holds JSON null.
std::string_view kindName(const boost::json::value* value)
{
    if (!value)
        return "missing";
    switch (value->kind()) {
    case boost::json::kind::null:
        return "null";
    case boost::json::kind::bool_:
        return "a boolean";
    case boost::json::kind::int64:
    case boost::json::kind::uint64:
        return "an integer";
    case boost::json::kind::double_:
        return "a real";
    case boost::json::kind::string:
        return "text";
    case boost::json::kind::array:
        return "a list";
    case boost::json::kind::object:
        return "an object";
    }
    return "unknown";
}
} // namespace

const boost::json::value* Reader::present(std::string_view key) const
{
    const auto* value = json_.if_contains(key);
    return value && !value->is_null() ? value : nullptr;
}

void Reader::fail(std::string_view key, std::string_view expected) const
{
    // The key is looked up directly, not through present, so that null and missing are told apart:
    // a null "id" gives "id: expected an integer, found null".
    throw TypeError(std::string(key) + ": expected " + std::string(expected) + ", found " + std::string(kindName(json_.if_contains(key))));
}

bool Reader::boolean(std::string_view key) const
{
    const auto* value = present(key);
    if (!value || !value->is_bool())
        fail(key, "a boolean");
    return value->get_bool();
}

std::int64_t Reader::integer(std::string_view key) const
{
    const auto* value = present(key);
    if (value && value->is_int64())
        return value->get_int64();
    // An unsigned value is accepted up to INT64_MAX, where the cast keeps its value; a larger one
    // goes on to fail. Reals are refused too, even 5.0.
    if (value && value->is_uint64() && value->get_uint64() <= std::uint64_t(INT64_MAX))
        return std::int64_t(value->get_uint64());
    fail(key, "an integer");
}

QString Reader::text(std::string_view key) const
{
    const auto* value = present(key);
    if (!value || !value->is_string())
        fail(key, "text");
    return json::textOf(*value);
}

boost::json::array Reader::list(std::string_view key) const
{
    const auto* value = present(key);
    if (!value || !value->is_array())
        fail(key, "a list");
    // The list is returned as a copy, so it stays valid after the reply is gone.
    return value->get_array();
}

std::optional<QString> Reader::optionalText(std::string_view key) const
{
    const auto* value = present(key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        fail(key, "text or null");
    return json::textOf(*value);
}

const boost::json::object* Reader::optionalObject(std::string_view key) const
{
    const auto* value = present(key);
    if (!value)
        return nullptr;
    if (!value->is_object())
        fail(key, "an object or null");
    // This points into the JSON object given to the Reader and is valid only as long as that
    // object lives unchanged.
    return &value->get_object();
}

} // namespace records
