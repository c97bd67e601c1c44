/*
 * Builds the view, then loads the dashboard while both refresh timers already run, whatever
 * becomes of that load. One coroutine takes the customer or the other path by role, then prepares
 * the module list, fetches the notifications, loads the module data and starts the notification
 * services, in that order. A fault on the way skips the steps after it, but requests already
 * detached carry on.
 */
#include "modules/home/signed_in/home_screen.h"

#include "Api/sync_cache.h"
#include "core/logging.h"
#include "Api/api_request.h"
#include "modules/login/cubit/RolesManager.h"
#include "modules/notification/local_notification_service.h"
#include "modules/notification/push_notifications_service.h"
#include "shared/local/cache_helper.h"

#include <QDebug>
#include <QSysInfo>

using namespace std::chrono_literals;

namespace home::signed_in {

HomeTimings HomeScreen::timing{10s, 300s, std::nullopt, std::nullopt, 60s};

HomeScreen::HomeScreen(QWidget* parent)
    : HomeScreenBase(Variant::AfterSignIn, parent)
{
    setObjectName(QStringLiteral("HomeScreen"));
    token = api::storedToken();
    takeOverFromPreviousHome();
    buildView();
    loadingUserInfo();
    getUserImage();
    // QCoro tasks start at once, so this runs up to its first suspension inside the constructor;
    // the lines below do not wait for the loads.
    runDetached(_initializeAsyncOperations(), "_initializeAsyncOperations");
    startBackgroundCacheLoader();
    startBackgroundCacheLoaderNotifications();
    requestPermissionAndGetToken();
}

bool HomeScreen::customerView() const
{
    return RoleManager::hasRole(QStringLiteral("Customer"));
}

QCoro::Task<Fault> HomeScreen::_initializeAsyncOperations()
{
    // The screen can be deleted while the coroutine is suspended. self is null then, so it is
    // tested after a wait before members are used again.
    QPointer<HomeScreen> self(this);
    const session::Work work = work_;
    if (RoleManager::hasRole(QStringLiteral("Customer"))) {
        co_await fetchCustomerId();
        if (!self)
            co_return {};
        runDetached(_fetchTicketCustomersStatus(), "_fetchTicketCustomersStatus");
        if (const Fault fault = co_await fetchImages())
            co_return fault;
    } else {
        co_await fetchOverview();
        if (!self)
            co_return {};
        runDetached(getUnreadMessagesCount(), "getUnreadMessagesCount");
        runDetached(fetchNotificationCount(), "fetchNotificationCount");
        runDetached(_fetchOrgLogo(), "_fetchOrgLogo");
        runDetached(_fetchTicketStats(), "_fetchTicketStats");
        runDetached(_fetchTasksStats(), "_fetchTasksStats");
    }
    if (!self)
        co_return {};

    if (const Fault fault = co_await prepareListModules())
        co_return fault;
    if (!self)
        co_return {};
    co_await fetchNotifications();
    if (!self)
        co_return {};
    if (const Fault fault = co_await SyncCache::loadModulesData(modules, work))
        co_return fault;

    // Both are started before either is awaited, so they can overlap. No member is used
    // afterwards, so self needs no further test.
    auto push = PushNotificationsService::init();
    auto local = LocalNotificationService::init();
    co_await std::move(push);
    co_await std::move(local);
    co_return {};
}

QCoro::Task<Fault> HomeScreen::prepareListModules()
{
    co_await prepareModules(work_);
    co_return {};
}

void HomeScreen::startBackgroundCacheLoader()
{
    startModuleTimer();
}

void HomeScreen::startBackgroundCacheLoaderNotifications()
{
    startNotificationTimer();
}

QCoro::Task<> HomeScreen::requestPermissionAndGetToken()
{
    // Nothing is awaited here, so the whole body, setState included, has run when the call
    // returns.
    qCDebug(lcShell).noquote() << QStringLiteral("Push messaging is not supported on this platform: ") + QSysInfo::productType();
    setState();
    co_return;
}

} // namespace home::signed_in
