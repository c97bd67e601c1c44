/*
 * Fetches what a home screen shows (chart series, counters, logo, customer data, notifications,
 * modules) and keeps part of it fresh on timers. Requests go through request(), are read by Reply,
 * and end in setState(), which changes members and queues one rebuild, or in a console line or a
 * Fault. The start variant and the signed-in one share this code but differ in which token they
 * send, how they treat missing data and whether they report an error to the caller. A coroutine
 * must check after a wait that the screen still exists and, where it touches data of the signed-in
 * user, that the session it began in has not ended.
 */
#include "modules/home/home_screen_base.h"

#include "shared/network/styles/style_sheet.h"

#include "Api/api_request.h"
#include "core/logging.h"
#include "core/session.h"
#include "modules/AppCubit/app_cubit.h"

#include "Api/overview_api.h"
#include "Api/sync_cache.h"
#include "core/http.h"
#include "modules/home/home_values.h"
#include "shared/components/constants.h"
#include "shared/local/app_logger.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "ui/navigator.h"
#include "ui/root.h"

#include <QDebug>
#include <QHostInfo>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace home {

namespace {

using Outcome = net::HttpResponse::Outcome;

// One resolver for the whole process. While it is empty, lookupInternetHost() falls back to the
// system's name lookup.
InternetResolver& internetResolver()
{
    static InternetResolver resolver;
    return resolver;
}

// The home screen whose timers run; a new home screen takes them over.
QPointer<HomeScreenBase>& timerOwner()
{
    // A QPointer turns null when its widget is destroyed, so a home screen that is already gone is
    // not retired a second time.
    static QPointer<HomeScreenBase> owner;
    return owner;
}

void console(const QString& line)
{
    qCDebug(lcShell).noquote() << line;
}

// A home request's reply, read the same way by every home request.
struct Reply {
    // Sorts a response into three cases: a 200 fills json, another status sets only otherStatus,
    // and no status at all leaves the transport's error text. A 200 whose JSON is a list, say [1,
    // 2], keeps json but also gets an error, so a caller that accepts lists must look at json
    // before error.
    explicit Reply(const net::HttpResponse& response)
    {
        if (response.isStatus(200)) {
            json = response.json();
            if (!body())
                error = json ? QStringLiteral("the reply is not a JSON object") : QStringLiteral("the reply is not JSON");
        } else if (response.hasStatus()) {
            otherStatus = true;
        } else {
            error = response.errorText;
        }
    }

    // The object of a 200 reply; none for any other reply.
    const boost::json::object* body() const { return json ? json->if_object() : nullptr; }

    std::optional<boost::json::value> json; // what a 200 reply carries
    bool otherStatus = false;               // a status other than 200
    QString error;                          // why the reply carries no object
};

// Falls back to zero counts when the key is missing or holds something other than an object, so
// one half of the overview can be absent without affecting the other.
boost::json::object countsOr(const RecordMap& overview, std::string_view key)
{
    const auto* counts = overview.if_contains(key);
    return counts && counts->is_object() ? counts->get_object() : zeroCounts();
}

// Owns the task in its own coroutine frame until it finishes. This is where a Fault from a task
// that no one awaits still reaches the log.
QCoro::Task<> logUnhandled(QCoro::Task<Fault> task, QString what)
{
    if (const Fault fault = co_await std::move(task))
        qCWarning(lcShell).noquote() << "Unhandled error in" << what + QStringLiteral(":") << *fault;
}

} // namespace

HomeScreenBase::HomeScreenBase(Variant variant, QWidget* parent)
    : QWidget(parent)
    , variant_(variant)
{
    // A plain QWidget subclass does not paint a style sheet background unless this attribute is
    // set.
    setAttribute(Qt::WA_StyledBackground);
    // The sign-in screen needed only some of the bundled fonts and sheets; the screens from here on may
    // use any. The whole sheet is in place before this screen's widgets are made, so that each is styled
    // once.
    styles::releaseAreaSheets();
    styles::loadAllFonts();
    // Made at the size the navigator shows its screens at: the dashboard is laid out for its width once.
    if (const ui::Root* root = ui::Root::instance())
        resize(root->navigator()->size());
    // The two addresses are made by plain joining, so the stored link has to end with a slash.
    // With no stored link they are just "api/" and "storage/".
    const QString link = CacheHelper::getString(QStringLiteral("link")).value_or(QString());
    baseUrl = link + QStringLiteral("api/");
    storageUrl = link + QStringLiteral("storage/");
    // Every account state (language, profile, picture) is a signal to bring the screen up to date.
    connect(AppCubit::get(this), &bloc::StateHolderBase::changed, this, [this] { setState(); });
}

HomeScreenBase::~HomeScreenBase()
{
    cancelTimers();
}

// Replaces the resolver for every home screen, since it is shared by the process. Passing an empty
// one brings the system lookup back.
void HomeScreenBase::setInternetResolver(InternetResolver resolver)
{
    internetResolver() = std::move(resolver);
}

// Tries the cheapest answer first: no host, a host that is already an IP address, the installed
// resolver, then the system. It touches no member, so it needs no check that the screen still
// exists after a wait.
QCoro::Task<HostLookup> HomeScreenBase::lookupInternetHost(QString baseAddress)
{
    // QUrl finds a host only after a scheme or "//". An address such as "example.com/api" is read
    // as a relative path, has an empty host and ends as a SocketError.
    const QString host = QUrl(baseAddress).host();
    if (host.isEmpty())
        co_return HostLookup{HostLookup::Outcome::SocketError, {}, QStringLiteral("The address has no host: ") + baseAddress};
    if (const QHostAddress literal(host); !literal.isNull())
        co_return HostLookup{HostLookup::Outcome::Addresses, {literal}, {}};
    if (internetResolver()) {
        auto lookup = internetResolver()(host);
        co_return co_await std::move(lookup);
    }
    // The system's name lookup, off the interface thread.
    auto answer = QtConcurrent::run([host] { return QHostInfo::fromName(host); });
    // QHostInfo::fromName blocks until it has an answer, which is why it runs on a pool thread.
    // Awaiting the future leaves the event loop free meanwhile.
    const QHostInfo info = co_await answer;
    HostLookup lookup;
    if (info.error() != QHostInfo::NoError) {
        lookup.outcome = HostLookup::Outcome::SocketError;
        lookup.error = info.errorString();
    } else {
        lookup.outcome = HostLookup::Outcome::Addresses;
        lookup.addresses = info.addresses();
    }
    co_return lookup;
}

// ---- state updates ----------------------------------------------------------------------------

void HomeScreenBase::setState(const std::function<void()>& change)
{
    // The change runs before setState() returns, so callers may capture their locals by reference.
    // Only the rebuild is put off.
    if (change)
        change();
    // Several changes in one pass of the event loop share a rebuild: three calls in a row apply
    // three changes and queue one rebuild, which sees them all.
    if (rebuildQueued_)
        return;
    rebuildQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before rebuild() runs, so that a setState() made during the rebuild queues
            // another one and is not lost.
            rebuildQueued_ = false;
            rebuild();
        },
        Qt::QueuedConnection);
}

// ---- requests ---------------------------------------------------------------------------------

QString HomeScreenBase::requestToken(bool fieldToken) const
{
    // The start variant sends the token held in the field. The signed-in variant reads the stored
    // token at each request, unless the caller asks for the field, as fetchCustomerId() does.
    if (variant_ == Variant::Start || fieldToken)
        return token;
    return api::storedToken();
}

// Arguments are taken by value because the coroutine frame has to hold them for as long as it is
// suspended.
QCoro::Task<net::HttpResponse> HomeScreenBase::request(QByteArray method, QString path, QByteArray headerName, bool fieldToken,
                                                       std::optional<std::chrono::milliseconds> timeout)
{
    QUrlQuery query;
    // endpoint() takes the query apart from the path. "getModelBarChart?model=Ticket" becomes the
    // path "getModelBarChart" and the query "model=Ticket"; the query must be copied out before
    // the path is cut.
    if (const auto mark = path.indexOf(QLatin1Char('?')); mark >= 0) {
        query = QUrlQuery(path.mid(mark + 1));
        path.truncate(mark);
    }
    net::HttpRequest request(std::move(method), net::endpoint(baseUrl, path, query));
    request.bearer(requestToken(fieldToken)).header(headerName, "application/json");
    if (timeout)
        request.withTimeout(*timeout);
    auto reply = net::send(std::move(request));
    co_return co_await std::move(reply);
}

void HomeScreenBase::runDetached(QCoro::Task<Fault> task, const char* what)
{
    // The returned task is dropped on purpose: a QCoro task starts at once and keeps running
    // without its handle, so the work goes on and logUnhandled() reports how it ends.
    logUnhandled(std::move(task), QString::fromLatin1(what));
}

// ---- chart series -----------------------------------------------------------------------------

Fault HomeScreenBase::failure(const char* startMessage, const QString& error) const
{
    // Decides who hears of an error. The signed-in variant hands it to the caller as a Fault; the
    // start variant prints it and returns an empty Fault, so its caller carries on as after a
    // success.
    if (variant_ == Variant::AfterSignIn)
        return error;
    console(QString::fromLatin1(startMessage) + error);
    return {};
}

QCoro::Task<Fault> HomeScreenBase::_fetchTicketStats()
{
    return fetchStats(true);
}

QCoro::Task<Fault> HomeScreenBase::_fetchTasksStats()
{
    return fetchStats(false);
}

QCoro::Task<Fault> HomeScreenBase::fetchStats(bool tickets)
{
    // The event loop runs during a co_await and may destroy this screen. The pointer is taken
    // before the wait, and once it reads null no member may be touched.
    QPointer<HomeScreenBase> self(this);
    const QString path = tickets ? QStringLiteral("getModelBarChart?model=Ticket") : QStringLiteral("getModelBarChart?model=Task");
    const net::HttpResponse response = co_await request("GET", path, "Accept", false, timings().chartTimeout);
    if (!self)
        co_return {};
    Reply reply(response);
    // A status other than 200 is no error here: the series already shown stays, and nothing is
    // printed.
    if (reply.otherStatus)
        co_return {};
    if (const auto* body = reply.body()) {
        ChartPoints chart = chartPoints(body->if_contains("data"));
        if (chart.error.isEmpty()) {
            setState([&] {
                if (tickets)
                    _seriesTicketList = {ticketSeries(chart.points)};
                else
                    _seriesTasksList = {taskSeries(chart.points)};
            });
            co_return {};
        }
        // A body that cannot be read as a chart joins the path of a failed request. The old series
        // stays, as only a chart without an error reaches setState().
        reply.error = chart.error;
    }
    co_return failure(tickets ? "Ticket stats fetch error: " : "Task stats fetch error: ", reply.error);
}

QCoro::Task<> HomeScreenBase::fetchOverview()
{
    QPointer<HomeScreenBase> self(this);
    // Sends the field's token in both variants, as it does not go through request(). Both groups
    // of counts are then replaced in one change, so a rebuild cannot show a new one beside an old
    // one.
    const RecordMap overview = co_await OverviewApi::getTicketAndTasksOverview(token);
    if (!self)
        co_return;
    setState([&] {
        taskCounts = countsOr(overview, "tasks");
        ticketCounts = countsOr(overview, "tickets");
    });
}

// ---- organisation logo ------------------------------------------------------------------------

QCoro::Task<Fault> HomeScreenBase::_fetchOrgLogo()
{
    QPointer<HomeScreenBase> self(this);
    // Taken before the wait, so that ended() speaks of the session that sent the request and a
    // late logo is not stored for whoever signs in next.
    const session::Work work = work_;
    const net::HttpResponse response = co_await request("GET", QStringLiteral("getOrgLogo"), "Accept", false, timings().requestTimeout);
    if (!self || work.ended())
        co_return {};
    Reply reply(response);
    if (reply.otherStatus)
        co_return {};
    if (const auto* body = reply.body()) {
        const auto* data = body->if_contains("data");
        // Missing or null data means that there is no logo: the shown one is cleared and an empty
        // text is stored over the cached one.
        std::optional<QString> logo;
        if (data && !data->is_null())
            logo = json::textOf(*data);
        auto stored = CacheHelper::saveData(QStringLiteral("organizationLogo"), logo.value_or(QString()), work);
        // The start variant waits for the save before it shows the logo, and that second wait
        // needs its own check of the screen. The other variant shows the logo while the save may
        // still be running.
        if (variant_ == Variant::Start) {
            co_await std::move(stored);
            if (!self)
                co_return {};
        }
        setState([&] { orgLogo = logo; });
        co_return {};
    }
    co_return failure("Logo fetch error: ", reply.error);
}

// ---- counters ---------------------------------------------------------------------------------

// A counter the bars show, and how each variant reports a failure to read it.
struct HomeScreenBase::CountRequest {
    QByteArray method;
    QString path;
    QByteArray headerName;
    void (Session::*store)(Session::Count); // the session count it reads
    const char* startError;                 // the start variant's console line
    const char* error;                      // the other variant's console line
    const char* fault;                      // and the error it ends with
    bool waitsForRebuild;                   // the other variant shows a new value at its next rebuild
};

QCoro::Task<Fault> HomeScreenBase::fetchNotificationCount()
{
    // Built once and then copied into each fetchCount() call, whose frame keeps its own copy
    // across the wait.
    static const CountRequest notifications{"GET",
                                            QStringLiteral("getNotificationCount"),
                                            "Content-Type",
                                            &Session::setUnreadNotifications,
                                            "Notification count fetch error: ",
                                            "Error fetching notifications: ",
                                            "Failed to load notifications",
                                            false};
    return fetchCount(notifications);
}

QCoro::Task<Fault> HomeScreenBase::getUnreadMessagesCount()
{
    static const CountRequest chat{"POST",
                                   QStringLiteral("getUnreadMessagesCount"),
                                   "Content-Type",
                                   &Session::setUnreadMessages,
                                   "Error fetching chat count: ",
                                   "Error fetching notifications chat: ",
                                   "Failed to load notifications chat",
                                   true};
    return fetchCount(chat);
}

QCoro::Task<Fault> HomeScreenBase::fetchCount(CountRequest what)
{
    QPointer<HomeScreenBase> self(this);
    const bool start = variant_ == Variant::Start;
    const session::Work work = work_;
    const net::HttpResponse response = co_await request(what.method, what.path, what.headerName, false, timings().requestTimeout);
    if (!self || work.ended())
        co_return {}; // the session's counts are the next user's by now
    const auto count = [&what](Session::Count value) { (Session::instance().*what.store)(value); };
    Reply reply(response);
    // Without a 200 the signed-in variant drops the count to 0, while the start variant leaves the
    // last one in place.
    if (reply.otherStatus) {
        if (!start)
            setState([&] { count(0); });
        co_return {};
    }
    if (const auto* body = reply.body()) {
        const auto* value = body->if_contains("count");
        // {"count": 3} stores 3 in both variants. A missing or null count stores 0 in the start
        // variant and no value in the other. {"count": "3"} and {"count": 3.0} are not integers
        // and go on to the error path.
        if (!value || value->is_null() || value->is_int64()) {
            std::optional<std::int64_t> read;
            if (value && value->is_int64())
                read = value->get_int64();
            else if (start)
                read = 0;
            // For a counter marked waitsForRebuild the signed-in variant stores the value without
            // queuing a rebuild here. Of the two counters that is the chat one.
            if (start || !what.waitsForRebuild)
                setState([&] { count(read); });
            else
                count(read);
            co_return {};
        }
        reply.error = QStringLiteral("\"count\" is not an integer: ") + json::textOf(*value);
    }
    // A failed read resets the count in both variants, so an old number does not stay on show.
    // Only the signed-in variant passes the failure on, as a fixed text; the details go to the
    // console.
    setState([&] { count(0); });
    if (start) {
        console(QString::fromLatin1(what.startError) + reply.error);
        co_return {};
    }
    console(QString::fromLatin1(what.error) + reply.error);
    co_return QString::fromLatin1(what.fault);
}

// ---- customer data ----------------------------------------------------------------------------

QCoro::Task<Fault> HomeScreenBase::_fetchTicketCustomersStatus()
{
    QPointer<HomeScreenBase> self(this);
    const bool start = variant_ == Variant::Start;
    const net::HttpResponse response = co_await request("GET", QStringLiteral("ticketStatusCounts"), "Accept", false,
                                                        timings().requestTimeout);
    if (!self)
        co_return {};
    Reply reply(response);
    // The signed-in variant zeroes the counts without queuing a rebuild, so they appear at the
    // next one. The start variant keeps what it has.
    if (reply.otherStatus) {
        if (!start)
            customerTicketCounts = zeroCounts();
        co_return {};
    }
    if (const auto* body = reply.body()) {
        const auto* data = body->if_contains("data");
        if (data && data->is_object()) {
            setState([&] { customerTicketCounts = data->get_object(); });
            co_return {};
        }
        // Only the start variant reads missing or null data as zero counts. In the other it
        // becomes the error "data" is not a map, and the old counts stay.
        if (start && (!data || data->is_null())) {
            setState([&] { customerTicketCounts = zeroCounts(); });
            co_return {};
        }
        reply.error = QStringLiteral("\"data\" is not a map: ") + (data ? json::textOf(*data) : QStringLiteral("null"));
    }
    co_return failure("Ticket status fetch error: ", reply.error);
}

QCoro::Task<Fault> HomeScreenBase::fetchImages()
{
    QPointer<HomeScreenBase> self(this);
    const net::HttpResponse response = co_await request("GET", QStringLiteral("getCarouselHomeScreen"), "Accept", false,
                                                        timings().requestTimeout);
    if (!self)
        co_return {};
    Reply reply(response);
    // The carousel keeps its pictures in both variants; the signed-in one still queues a rebuild
    // with nothing changed.
    if (reply.otherStatus) {
        if (variant_ == Variant::AfterSignIn)
            setState();
        co_return {};
    }
    if (const auto* body = reply.body()) {
        const auto* data = body->if_contains("data");
        // Paths are gathered in a local list first, so one bad element rejects the whole reply:
        // ["a.png", 5] ends in an error and the old pictures stay. Missing or null data is no
        // error and empties the carousel.
        QStringList images;
        if (data && data->is_array()) {
            for (const auto& element : data->get_array()) {
                const auto path = json::asString(element);
                if (!path) {
                    reply.error = QStringLiteral("a carousel path is not a text: ") + json::textOf(element);
                    break;
                }
                images.append(*path);
            }
        } else if (data && !data->is_null()) {
            reply.error = QStringLiteral("\"data\" is not a list: ") + json::textOf(*data);
        }
        if (reply.error.isEmpty()) {
            setState([&] { carouselImages = std::move(images); });
            co_return {};
        }
    }
    co_return failure("Images fetch error: ", reply.error);
}

QCoro::Task<> HomeScreenBase::fetchCustomerId()
{
    QPointer<HomeScreenBase> self(this);
    const bool start = variant_ == Variant::Start;
    const session::Work work = work_;
    const net::HttpResponse response = co_await request("GET", QStringLiteral("getCustomerId"), "Content-Type", true,
                                                        timings().requestTimeout);
    if (!self || work.ended())
        co_return;
    Reply reply(response);
    // A bare JSON null is a valid answer without an id. It has to be caught here, because Reply
    // also records it as an error that would be printed below.
    if (reply.otherStatus || (reply.json && reply.json->is_null()))
        co_return;
    if (const auto* body = reply.body()) {
        const auto* data = body->if_contains("data");
        // The start variant takes any value that is not null and turns it into text, so 42 is
        // accepted; it queues no rebuild and waits for the save. The signed-in variant takes only
        // a JSON text, and 42 ends in the console line.
        if (start) {
            if (!data || data->is_null())
                co_return;
            customerId = json::textOf(*data);
            co_await CacheHelper::saveData(QStringLiteral("customer_id"), customerId, work);
            co_return;
        }
        if (const auto id = data ? json::asString(*data) : std::nullopt) {
            setState([&] { customerId = *id; });
            CacheHelper::saveData(QStringLiteral("customer_id"), *id, work);
            co_return;
        }
        reply.error = QStringLiteral("\"data\" is not a text: ") + (data ? json::textOf(*data) : QStringLiteral("null"));
    }
    console((start ? QStringLiteral("Customer ID fetch error: ") : QStringLiteral("Error: ")) + reply.error);
}

// ---- notification list ------------------------------------------------------------------------

QCoro::Task<> HomeScreenBase::fetchNotifications()
{
    // The switch comes from the stored user, through loadingUserInfo(). While it is off the timer
    // keeps ticking, but its ticks send nothing.
    if (!notificationsActive)
        co_return;
    QPointer<HomeScreenBase> self(this);
    const bool start = variant_ == Variant::Start;
    const session::Work work = work_;
    const net::HttpResponse response = co_await request("GET", QStringLiteral("notifications"), "Content-Type", false,
                                                        timings().notificationListTimeout);
    if (!self || work.ended())
        co_return; // the process-wide list is the next user's by now
    const Reply reply(response);
    if (reply.otherStatus) {
        if (!start)
            setState([] { constants::notifications.clear(); });
        co_return;
    }
    // Tests json and not body(), since the expected reply is a list. JSON of another kind counts
    // as an empty list: it clears the shown notifications, and only the start variant also writes
    // that empty list to storage.
    if (reply.json) {
        const bool isList = reply.json->is_array();
        boost::json::array list = isList ? reply.json->get_array() : boost::json::array{};
        if (!start && isList)
            console(QStringLiteral("Notifications is updated"));
        // The list is copied here because the write below moves from it.
        setState([&] { constants::notifications = list; });
        if (start)
            co_await HiveService::writeData(QStringLiteral("notifications"), std::move(list), work);
        else if (isList)
            HiveService::writeData(QStringLiteral("notifications"), std::move(list), work);
        co_return;
    }
    // Reached when there was no usable answer: a transport error, or a 200 that is not JSON. The
    // cases differ only in the console line; the shown list is cleared in each, and the stored one
    // is left as it is.
    if (start)
        console(QStringLiteral("Notifications fetch error: ") + reply.error);
    else if (response.outcome == Outcome::Timeout)
        console(QStringLiteral("Timeout: Server took too long to respond"));
    else if (response.outcome == Outcome::NoConnection)
        console(QStringLiteral("No internet connection"));
    else
        console(QStringLiteral("Error fetching notifications: ") + reply.error);
    setState([] { constants::notifications.clear(); });
}

// ---- user data --------------------------------------------------------------------------------

QCoro::Task<> HomeScreenBase::withStoredUser(std::function<void(const boost::json::object*, session::Work)> use)
{
    QPointer<HomeScreenBase> self(this);
    const session::Work work = work_;
    const auto stored = co_await HiveService::readData(QStringLiteral("authUser"));
    if (!self || work.ended())
        co_return;
    use(stored ? stored->if_object() : nullptr, work);
}

QCoro::Task<> HomeScreenBase::loadingUserInfo()
{
    return withStoredUser([this](const boost::json::object* user, session::Work work) {
        setState([&] {
            chatActive = isSwitchedOn(user, "active_chat");
            notificationsActive = isSwitchedOn(user, "active_notification");
        });
        // The chat subsystem builds its socket address from these two preferences.
        for (const char* key : {"chat_server", "chat_server_ws"})
            if (const auto* value = user ? user->if_contains(key) : nullptr; value && !value->is_null())
                CacheHelper::saveData(QString::fromLatin1(key), *value, work);
    });
}

QCoro::Task<> HomeScreenBase::getUserImage()
{
    return withStoredUser([this](const boost::json::object* user, session::Work) {
        const auto* image = user ? user->if_contains("image") : nullptr;
        // Clears the picture when the user, the field or a text in it is missing.
        setState([&] { userImage = image ? json::asString(*image) : std::nullopt; });
    });
}

// ---- background refresh -----------------------------------------------------------------------

QCoro::Task<> HomeScreenBase::refreshModules()
{
    // A refresh can outlast the timer's period. The flag is set before the first wait, so a tick
    // that comes in between ends here and two refreshes do not change the registry at once.
    if (isRefreshing)
        co_return;
    QPointer<HomeScreenBase> self(this);
    const session::Work work = work_;
    isRefreshing = true;
    co_await prepareModules(work);
    if (!self)
        co_return;
    const Fault fault = co_await SyncCache::loadModulesData(modules, work);
    if (!self)
        co_return;
    // Cleared after a fault as well; otherwise one failed refresh would stop every later tick at
    // the check above.
    isRefreshing = false;
    if (fault) {
        // The tick ends here; the timer runs on.
        qCWarning(lcShell).noquote() << "Module refresh error:" << *fault;
        AppLogger::log(QStringLiteral("Module refresh error: ") + *fault);
    }
}

QCoro::Task<> HomeScreenBase::prepareModules(session::Work work)
{
    QPointer<HomeScreenBase> self(this);
    const auto stored = co_await HiveService::readData(QStringLiteral("listModules"));
    if (!self || work.ended())
        co_return;
    // Merges the stored registry, or null when there is none, with the modules built from the
    // permissions. The result is written back under the same key, so the next refresh starts from
    // it.
    auto merged = mergeRegistry(stored ? &*stored : nullptr, buildPermissionModules());
    // The signed-in variant shows the new registry at once; the start variant at its next rebuild.
    if (variant_ == Variant::AfterSignIn)
        setState([&] { modules = std::move(merged); });
    else
        modules = std::move(merged);
    // Writes the member, as merged has been moved from by now.
    co_await HiveService::writeData(QStringLiteral("listModules"), modules, work);
}

void HomeScreenBase::takeOverFromPreviousHome()
{
    // Copied before the owner is overwritten, as the old screen is still needed below. A second
    // call from the same screen changes nothing.
    QPointer<HomeScreenBase> previous = timerOwner();
    timerOwner() = this;
    if (!previous || previous == this)
        return;
    // Set for good, and before the timers go: restartTimer() checks it, so a request still under
    // way on the old screen cannot start them again.
    previous->retired_ = true;
    previous->cancelTimers();
    // Once this screen is on the stack, the previous home screen leaves it.
    QTimer::singleShot(0, previous, [previous] {
        if (auto* navigator = ui::Navigator::of(previous))
            navigator->removeRouteOf(previous);
    });
}

// Takes the member pointer by reference, so that the new timer replaces the old one in its field
// and each field has at most one timer. Restarting begins a full period again, and the first tick
// comes only after it.
void HomeScreenBase::restartTimer(QTimer*& timer, std::chrono::milliseconds period, QCoro::Task<> (HomeScreenBase::*tick)())
{
    if (retired_)
        return;
    delete timer;
    timer = new QTimer(this);
    timer->setInterval(period);
    // The task a tick returns is dropped and runs on by itself, so a tick may still be waiting for
    // its reply when the next one fires.
    connect(timer, &QTimer::timeout, this, [this, tick] { (this->*tick)(); });
    timer->start();
}

void HomeScreenBase::startModuleTimer()
{
    restartTimer(moduleRefreshTimer, timings().moduleRefresh, &HomeScreenBase::refreshModules);
}

void HomeScreenBase::startNotificationTimer()
{
    restartTimer(notificationTimer, timings().notificationRefresh, &HomeScreenBase::fetchNotifications);
}

// Setting the pointers to null lets this run twice, as when a retired screen is later destroyed,
// and lets restartTimer() delete the old pointer unchecked. A tick already under way is not
// stopped by it.
void HomeScreenBase::cancelTimers()
{
    delete moduleRefreshTimer;
    moduleRefreshTimer = nullptr;
    delete notificationTimer;
    notificationTimer = nullptr;
}

bool HomeScreenBase::moduleTimerActive() const
{
    return moduleRefreshTimer && moduleRefreshTimer->isActive();
}

bool HomeScreenBase::notificationTimerActive() const
{
    return notificationTimer && notificationTimer->isActive();
}

} // namespace home
