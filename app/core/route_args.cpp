/*
 * Reads values out of the JSON a screen is opened with, through one shared lookup that treats a
 * non-object argument like a missing key. The record, object and array reads return copies, so
 * their results outlive the arguments.
 */
#include "core/route_args.h"

namespace routes::args {

// The pointer leads into `arguments`, so use it only while that value lives unchanged.
const boost::json::value* find(const boost::json::value& arguments, std::string_view key)
{
    const auto* object = arguments.if_object();
    return object ? object->if_contains(key) : nullptr;
}

RecordMap record(const boost::json::value& arguments)
{
    const auto* object = arguments.if_object();
    return object ? *object : RecordMap();
}

RecordMap object(const boost::json::value& arguments, std::string_view key)
{
    const auto* value = find(arguments, key);
    const auto* object = value ? value->if_object() : nullptr;
    return object ? *object : RecordMap();
}

boost::json::array array(const boost::json::value& arguments, std::string_view key)
{
    const auto* value = find(arguments, key);
    const auto* list = value ? value->if_array() : nullptr;
    return list ? *list : boost::json::array();
}

QString text(const boost::json::value& arguments, std::string_view key, const QString& fallback)
{
    return json::textOr(find(arguments, key), fallback);
}

} // namespace routes::args
