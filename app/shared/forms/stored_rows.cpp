/*
 * Carries list entries of a record through editable rows and back without losing what the rows
 * leave out. The stored entry travels as a dynamic property on the row's widget, so entryOf can
 * merge it with the row's values without the record at hand. The finished rows then pass through
 * withUnshown, which puts back the entries that had no row.
 */
#include "shared/forms/stored_rows.h"

#include "core/json.h"

#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace {

constexpr const char* storedEntry = "storedEntry";

bool isObject(const boost::json::value& entry)
{
    return entry.is_object();
}

// What a row shows of a stored value.
QString shownText(const boost::json::value& value)
{
    return value.is_null() ? QString() : json::textOf(value);
}

} // namespace

namespace forms {

std::vector<boost::json::object> rowEntries(const boost::json::object& record, std::string_view key)
{
    std::vector<boost::json::object> entries;
    if (const auto* list = json::array(record, key))
        for (const auto& entry : *list)
            if (entry.is_object())
                entries.push_back(entry.get_object());
    return entries;
}

void keepEntry(QWidget* row, boost::json::object entry)
{
    row->setProperty(storedEntry, QVariant::fromValue(std::move(entry)));
}

boost::json::object entryOf(const QWidget* row, const boost::json::object& values, const SendRules& rules)
{
    const QVariant kept = row->property(storedEntry);
    if (!kept.isValid())
        return values;
    const auto stored = kept.value<boost::json::object>();
    boost::json::object entry;
    for (const auto& [key, value] : values) {
        const auto* before = stored.if_contains(key);
        // Two nulls match, and a text matches when it equals the stored value as text, so a stored
        // 12 and "12" count as the same. A value of another kind, such as a bool, counts as
        // changed and goes out as given.
        const bool unchanged = before &&
            (value.is_null() ? before->is_null() : value.is_string() && shownText(*before) == json::textOf(value));
        const SendRule* rule = ruleOf(rules, key);
        entry[key] = unchanged && !keepsWhole(rule ? rule->sent : Sent::Text, *before, value) ? *before : value;
    }
    for (const auto& [key, value] : stored)
        if (!entry.contains(key))
            entry[key] = value;
    return entry;
}

boost::json::value withUnshown(const boost::json::object& record, std::string_view key, boost::json::array rows, ShownEntry shown)
{
    const auto* stored = record.if_contains(key);
    if (!stored || stored->is_null())
        return rows;
    if (!stored->is_array())
        return rows.empty() ? *stored : boost::json::value(std::move(rows));
    const boost::json::array& list = stored->get_array();
    const ShownEntry isShown = shown ? shown : isObject;
    // Walking the stored list upwards keeps its order: stored [A, "x", B] with rows [A, B] gets
    // "x" back at index 1. With fewer rows than that, the index is cut to the end.
    for (std::size_t at = 0; at < list.size(); ++at)
        if (!isShown(list[at]))
            rows.insert(rows.begin() + std::ptrdiff_t(std::min(at, rows.size())), list[at]);
    return rows;
}

} // namespace forms
