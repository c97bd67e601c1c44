/*
 * Writes the permission ids to the preferences store and answers each check by parsing and
 * searching the stored list.
 */
#include "modules/login/cubit/permission_manager.h"

#include "core/json.h"
#include "models/login_model.h"
#include "modules/login/cubit/stored_list.h"
#include "shared/local/cache_helper.h"

#include <algorithm>

QCoro::Task<> PermissionManager::savePermissions(LoginModel model, session::Work work)
{
    if (!model.data)
        co_return;
    co_await CacheHelper::saveData(QStringLiteral("permissions"), QString::fromStdString(json::serialize(model.data->permissions)), work);
}

std::vector<std::int64_t> PermissionManager::getPermissions()
{
    std::vector<std::int64_t> ids;
    for (const auto& element : stored_list::read(QStringLiteral("permissions"))) {
        // The JSON parser may deliver an integer as signed or unsigned, so both are accepted.
        // 9223372036854775808, one above INT64_MAX, is dropped rather than wrapped to a negative
        // id; 5.0 and "5" are dropped too.
        if (element.is_int64())
            ids.push_back(element.get_int64());
        else if (element.is_uint64() && element.get_uint64() <= std::uint64_t(INT64_MAX))
            ids.push_back(std::int64_t(element.get_uint64()));
    }
    return ids;
}

bool PermissionManager::hasPermission(std::int64_t id)
{
    const auto ids = getPermissions();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}
