#pragma once
// The role names handed out at sign-in, and the administration rule.

#include "core/session_work.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

struct LoginModel;

class RoleManager {
public:
    // Stores the signed-in user's role names as JSON text in "roles_name"; nothing without a user.
    static QCoro::Task<> saveRoles(LoginModel model, session::Work work);
    // The stored role names; empty when none are stored.
    static QStringList getRoles();
    // Exact, case-sensitive test ("Customer", "Administrator").
    static bool hasRole(const QString& role);

    // The administration rule: the stored "roles" text is exactly ["administration"].
    static bool isAdministration();
};
