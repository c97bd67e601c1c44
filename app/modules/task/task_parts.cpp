/*
 * Turns raw task values into display text: one helper capitalises a first letter, the other digs a
 * time-off reason out of a JSON text and falls back to the raw text when the shape does not match.
 */
#include "modules/task/task_parts.h"

#include "core/json.h"

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

namespace tasks {

QString firstUpper(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QString reasonOf(const boost::json::value* availability)
{
    const QString raw = availability && !availability->is_null() ? json::textOf(*availability) : QString();
    if (!availability || !availability->is_string())
        return raw;
    boost::system::error_code error;
    const boost::json::value decoded = boost::json::parse(availability->get_string(), error);
    const auto* object = error ? nullptr : decoded.if_object();
    // Only the first member counts, whatever its key: {"x":[{"reason":"Sick"}]} gives "Sick".
    if (!object || object->empty() || !object->begin()->value().is_array())
        return raw;
    const auto& list = object->begin()->value().get_array();
    if (list.empty() || !list.front().is_object())
        return {};
    const auto* reason = list.front().get_object().if_contains("reason");
    return reason && !reason->is_null() ? json::textOf(*reason) : QStringLiteral("No reason");
}

} // namespace tasks
