#include "modules/login/sign_out.h"

#include "core/session.h"
#include "core/session_work.h"

#include "modules/login/login_screen.h"
#include "shared/components/components.h"
#include "shared/components/constants.h"
#include "shared/local/cache_helper.h"

#include <QPointer>

namespace constants {

QCoro::Task<> signOut(const QWidget* context)
{
    QPointer<const QWidget> where(context);
    const QStringList keys{QStringLiteral("id"),    QStringLiteral("name"),  QStringLiteral("token"),
                           QStringLiteral("email"), QStringLiteral("image"), QStringLiteral("phone")};
    // Sign-out's own clearing: of no session (the signed-out one has ended already).
    const bool removed = co_await CacheHelper::removeArrayData(keys, session::Work::device());
    // The token is gone from the store; the process keeps no copy of it (nor of the rest of the session).
    Session::instance().reset();
    if (removed)
        components::navigateAndFinish(where, new LoginScreen); // completes only when that route closes
}

} // namespace constants
