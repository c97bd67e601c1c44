/*
 * Turns text from the preferences store into a JSON array, with an empty array in place of a
 * failure.
 */
#include "modules/login/cubit/stored_list.h"

#include "core/json.h"
#include "core/logging.h"
#include "shared/local/cache_helper.h"

#include <QDebug>

namespace stored_list {

boost::json::array read(const QString& key)
{
    const auto text = CacheHelper::getString(key);
    // A missing key is a normal state and returns without the warning below.
    if (!text)
        return {};
    auto value = json::parse(text->toUtf8());
    if (!value || !value->is_array()) {
        qCWarning(lcStores).noquote() << "The stored" << key << "is not a JSON list; it counts as empty.";
        return {};
    }
    return std::move(value->get_array());
}

} // namespace stored_list
