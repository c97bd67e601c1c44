/*
 * Writes the role names to the preferences store and answers hasRole() by parsing them anew, while
 * isAdministration() looks at a separate key, "roles".
 */
#include "modules/login/cubit/RolesManager.h"

#include "core/json.h"
#include "models/login_model.h"
#include "modules/login/cubit/stored_list.h"
#include "shared/local/cache_helper.h"

QCoro::Task<> RoleManager::saveRoles(LoginModel model, session::Work work)
{
    if (!model.data)
        co_return;
    co_await CacheHelper::saveData(QStringLiteral("roles_name"), QString::fromStdString(json::serialize(model.data->rolesName)), work);
}

QStringList RoleManager::getRoles()
{
    // Elements that are not strings are skipped.
    QStringList roles;
    for (const auto& element : stored_list::read(QStringLiteral("roles_name")))
        if (auto text = json::asString(element))
            roles.append(*text);
    return roles;
}

bool RoleManager::hasRole(const QString& role)
{
    return getRoles().contains(role, Qt::CaseSensitive);
}

bool RoleManager::isAdministration()
{
    // Compares the raw text: a second role, a space inside the brackets or a missing key gives
    // false.
    return CacheHelper::getString(QStringLiteral("roles")) == QStringLiteral("[\"administration\"]");
}
