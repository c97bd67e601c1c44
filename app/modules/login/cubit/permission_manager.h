#pragma once
// The permission ids handed out at sign-in. Every check reads the stored list anew, so a new sign-in
// takes effect at the next check.

#include "core/session_work.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <vector>

struct LoginModel;

class PermissionManager {
public:
    // Stores the signed-in user's permission ids as JSON text in "permissions"; nothing without a user.
    static QCoro::Task<> savePermissions(LoginModel model, session::Work work);
    // The stored ids; empty when none are stored. Elements that are not integers (ids sent as texts)
    // match no id.
    static std::vector<std::int64_t> getPermissions();
    static bool hasPermission(std::int64_t id);
};
