/*
 * Runs the start sequence behind a progress indicator and starts the refresh timers only when it
 * ends without a fault. The connection check comes first, then the services and the module list
 * together, then the customer's or the other user's data, and last the notifications and module
 * data, which the indicator does not wait for. The sequence shares isLoading with the view, and
 * each exit that finds the screen alive clears it.
 */
#include "modules/home/start/home_screen.h"

#include "Api/sync_cache.h"
#include "core/logging.h"
#include "Api/api_request.h"
#include "modules/login/cubit/RolesManager.h"
#include "modules/notification/local_notification_service.h"
#include "modules/notification/push_notifications_service.h"
#include "shared/local/cache_helper.h"

#include <QDebug>

using namespace std::chrono_literals;

namespace home::start {

HomeTimings HomeScreen::timing{30s, 300s, 15s, 10s, 30s};

HomeScreen::HomeScreen(QWidget* parent)
    : HomeScreenBase(Variant::Start, parent)
{
    setObjectName(QStringLiteral("HomeScreen"));
    _initializeConstants();
    takeOverFromPreviousHome();
    buildView();
    loadingUserInfo();
    getUserImage();
    _initializeApp();
}

void HomeScreen::_initializeConstants()
{
    // Must run before buildView() and _initializeApp(): customerView() and the choice of data to
    // load both read isCustomer, which is false until set here.
    token = api::storedToken();
    isCustomer = RoleManager::hasRole(QStringLiteral("Customer"));
}

QCoro::Task<> HomeScreen::_initializeApp()
{
    if (isInitialized)
        co_return;
    QPointer<HomeScreen> self(this);
    const Fault fault = co_await _initializeAsyncOperations();
    if (!self)
        co_return;
    if (fault) {
        qCDebug(lcShell).noquote() << QStringLiteral("Initialization error: ") + *fault;
        co_return;
    }
    // Being offline is not a fault, so the timers start then too. After a fault neither line is
    // reached, and another call would run the whole sequence again.
    _startBackgroundTasks();
    isInitialized = true;
}

QCoro::Task<Fault> HomeScreen::_initializeAsyncOperations()
{
    QPointer<HomeScreen> self(this);
    const session::Work work = work_;
    setState([this] { isLoading = true; });

    const InternetCheck check = co_await _checkInternetConnection();
    if (!self)
        co_return {};
    if (check.error || !check.online) {
        // Offline, nothing is fetched; a failed check ends the start sequence with its error. Either
        // way the progress indicator goes.
        setState([this] { isLoading = false; });
        co_return check.error;
    }

    // All three are started before the first wait, so together they take about as long as the
    // slowest. No member is used between the waits, so one test of self after them is enough.
    auto push = PushNotificationsService::init();
    auto local = LocalNotificationService::init();
    auto prepared = _prepareListModules();
    co_await std::move(push);
    co_await std::move(local);
    co_await std::move(prepared);
    if (!self)
        co_return {};

    if (isCustomer) {
        auto id = fetchCustomerId();
        auto images = fetchImages();
        co_await std::move(id);
        co_await std::move(images);
        if (!self)
            co_return {};
        runDetached(_fetchTicketCustomersStatus(), "_fetchTicketCustomersStatus");
    } else if (const Fault fault = co_await _loadAdminData()) {
        // The fault is returned even when the screen is gone; _initializeApp() tests its own
        // pointer before it looks at the result.
        if (self)
            setState([this] { isLoading = false; });
        co_return fault;
    }
    if (!self)
        co_return {};

    fetchNotifications();
    runDetached(SyncCache::loadModulesData(modules, work), "loadModulesData");
    _requestPermissionAndGetToken();

    setState([this] { isLoading = false; });
    co_return {};
}

QCoro::Task<HomeScreen::InternetCheck> HomeScreen::_checkInternetConnection()
{
    // The tenant's own host, which every request of this screen goes to: a tenant on a closed network
    // is reachable although no public name resolves.
    const HostLookup lookup = co_await lookupInternetHost(baseUrl);
    switch (lookup.outcome) {
    case HostLookup::Outcome::Addresses:
        // An empty address list, or a null first address, counts as offline without an error.
        co_return InternetCheck{!lookup.addresses.isEmpty() && !lookup.addresses.first().isNull(), {}};
    case HostLookup::Outcome::SocketError:
        co_return InternetCheck{false, {}};
    case HostLookup::Outcome::OtherError:
        break;
    }
    // Only this outcome carries an error, which makes the caller stop with a fault; a socket error
    // merely means offline.
    co_return InternetCheck{false, lookup.error};
}

QCoro::Task<Fault> HomeScreen::_loadAdminData()
{
    QPointer<HomeScreen> self(this);
    const InternetCheck check = co_await _checkInternetConnection();
    // The connection may have dropped since the first check. Offline gives an empty Fault, so the
    // caller goes on to the notifications without the dashboard data.
    if (!self || check.error || !check.online)
        co_return check.error;

    co_await fetchOverview();
    if (!self)
        co_return {};

    // These three start together once the overview is in, and the progress indicator waits for
    // them; the two statistics requests below are detached and do not hold it up.
    auto unread = getUnreadMessagesCount();
    auto count = fetchNotificationCount();
    auto logo = _fetchOrgLogo();
    co_await std::move(unread);
    co_await std::move(count);
    co_await std::move(logo);
    if (!self)
        co_return {};

    runDetached(_fetchTicketStats(), "_fetchTicketStats");
    runDetached(_fetchTasksStats(), "_fetchTasksStats");
    co_return {};
}

QCoro::Task<> HomeScreen::_prepareListModules()
{
    return prepareModules(work_);
}

void HomeScreen::_startBackgroundTasks()
{
    startModuleTimer();
    startNotificationTimer();
}

QCoro::Task<> HomeScreen::_requestPermissionAndGetToken()
{
    // Push messaging has nothing to register on this platform.
    co_return;
}

} // namespace home::start
