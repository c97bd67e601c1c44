#pragma once
// What the two home screens share: the data they keep, the requests that fill it, the registry
// preparation, the module and notification refresh timers, and the layout with its bottom bar.
// Each variant (the start screen and the screen shown after sign-in) adds its own start sequence and
// the differences of its failure handling.

#include "core/session_work.h"
#include "modules/home/home_data.h"

#include <QHostAddress>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

class QTimer;

namespace net {
struct HttpResponse;
}
namespace ui {
class ScreenFrame;
}

namespace home {

// The answer of the host lookup behind the internet check.
struct HostLookup {
    enum class Outcome { Addresses, SocketError, OtherError };
    Outcome outcome = Outcome::SocketError;
    QList<QHostAddress> addresses;
    QString error;
};
// Looks up the addresses of a host name.
using InternetResolver = std::function<QCoro::Task<HostLookup>(QString host)>;

// Periods of the two refresh timers and the time-outs of the home requests (none: no time-out).
struct HomeTimings {
    std::chrono::milliseconds moduleRefresh;
    std::chrono::milliseconds notificationRefresh;
    std::optional<std::chrono::milliseconds> chartTimeout;
    std::optional<std::chrono::milliseconds> requestTimeout;
    std::optional<std::chrono::milliseconds> notificationListTimeout;
};

// An error that ends an operation; none when it went through.
using Fault = std::optional<QString>;

class HomeScreenBase : public QWidget {
    Q_OBJECT
public:
    enum class Variant { Start, AfterSignIn };

    ~HomeScreenBase() override;

    // ---- state (read by the layout and by tests) -------------------------------------------------
    QString token;
    QString baseUrl;
    QString storageUrl;
    boost::json::object ticketCounts = zeroCounts();
    boost::json::object taskCounts = zeroCounts();
    boost::json::object customerTicketCounts = zeroCounts();
    QList<BarSeries> _seriesTicketList;
    QList<BarSeries> _seriesTasksList;
    std::optional<QString> orgLogo;
    QStringList carouselImages;
    QString customerId;
    std::optional<QString> userImage;
    bool chatActive = false;
    bool notificationsActive = false;
    boost::json::array modules;
    bool isRefreshing = false;
    int currentCarouselIndex = 0;

    bool moduleTimerActive() const;
    bool notificationTimerActive() const;

    // The frame of the screen (top bar, body, bottom bar, drawers).
    ui::ScreenFrame* scaffoldKey() const { return frame_; }
    // The bar shown at the top (none while the chat flag is raised) and at the bottom (none for a
    // customer).
    QWidget* topBar() const;
    QWidget* bottomBar() const;

    // ---- operations shared by both variants ----------------------------------------------------
    QCoro::Task<Fault> _fetchTicketStats();
    QCoro::Task<Fault> _fetchTasksStats();
    QCoro::Task<Fault> _fetchOrgLogo();
    QCoro::Task<Fault> fetchNotificationCount();
    QCoro::Task<Fault> getUnreadMessagesCount();
    QCoro::Task<Fault> _fetchTicketCustomersStatus();
    QCoro::Task<Fault> fetchImages();
    QCoro::Task<> fetchCustomerId();
    QCoro::Task<> fetchNotifications();
    QCoro::Task<> loadingUserInfo();
    QCoro::Task<> getUserImage();

    // One tick of the module refresh: prepares the registry and synchronises the cache over it, unless
    // a refresh of this screen is still running.
    QCoro::Task<> refreshModules();

    // The position tapped on the bottom bar.
    void _onItemTapped(int position);

    // Whether this variant shows the customer content.
    virtual bool customerView() const = 0;
    // Whether the body shows the progress indicator in place of the content.
    virtual bool showsProgress() const { return false; }

    // The internet check's host lookup (tests answer it themselves); none: the system's name lookup.
    static void setInternetResolver(InternetResolver resolver);

protected:
    HomeScreenBase(Variant variant, QWidget* parent);

    // The home screen belongs to the session it was made in: everything it reads and stores, its timers'
    // refreshes too, is that session's work, and stores nothing once that session has ended.
    const session::Work work_ = session::Work::now();

    // The variant's own parts.
    virtual const HomeTimings& timings() const = 0;
    // A new home screen of the same variant, made beside this one (in the navigator), so that it is styled
    // and laid out once.
    virtual HomeScreenBase* createSibling() const = 0;

    // Merges the stored module registry with the user's permission modules and stores the result as
    // part of `work` (nothing once its session has ended).
    QCoro::Task<> prepareModules(session::Work work);
    // Reads the ticket and task counts of the dashboard.
    QCoro::Task<> fetchOverview();

    // Builds the frame and the body; the variant calls it once its own fields are set.
    void buildView();

    // A state update: runs the change, then brings the widgets up to date (once per turn of the loop).
    void setState(const std::function<void()>& change = {});
    void rebuild();

    // The token sent by a request: the start variant's field, or the stored preference.
    QString requestToken(bool fieldToken) const;
    QCoro::Task<net::HttpResponse> request(QByteArray method, QString path, QByteArray headerName, bool fieldToken,
                                           std::optional<std::chrono::milliseconds> timeout);

    // Starts the two timers (each cancels the one it replaces).
    void startModuleTimer();
    void startNotificationTimer();
    void cancelTimers();

    // Runs an operation without waiting for it; an error it ends with goes to the console.
    void runDetached(QCoro::Task<Fault> task, const char* what);

    // The addresses of the host of a base address: an address given as an IP literal at once, a name
    // through the resolver; a base address without a host is a socket error.
    static QCoro::Task<HostLookup> lookupInternetHost(QString baseAddress);

    // Makes this the one home screen whose timers run: the home screen that had them stops them and
    // leaves the navigation stack.
    void takeOverFromPreviousHome();

    void resizeEvent(QResizeEvent* event) override;

private:
    struct CountRequest;
    QCoro::Task<Fault> fetchStats(bool tickets);
    QCoro::Task<Fault> fetchCount(CountRequest what); // what: one of the fixed counter requests
    // Reads the stored user record and hands it to `use` (none when absent or not an object), unless the
    // screen is gone by then.
    QCoro::Task<> withStoredUser(std::function<void(const boost::json::object*, session::Work)> use);
    // How an operation ends on an error: the signed-in variant hands the error on, the start variant
    // writes it to the console after startMessage and goes on.
    Fault failure(const char* startMessage, const QString& error) const;
    // Replaces timer with a new one that calls tick every period (none once retired).
    void restartTimer(QTimer*& timer, std::chrono::milliseconds period, QCoro::Task<> (HomeScreenBase::*tick)());
    QWidget* buildBody(QWidget* parent);
    void updateTopBar();
    void updateBottomBar();
    void updateHeader();
    void updateDashboard();
    void updateCustomerContent();

    Variant variant_;
    bool retired_ = false; // a newer home screen has taken over the timers
    QTimer* moduleRefreshTimer = nullptr;
    QTimer* notificationTimer = nullptr;
    bool rebuildQueued_ = false;

    struct View; // the widgets the layout keeps up to date
    struct ViewDeleter {
        void operator()(View* view) const;
    };
    std::unique_ptr<View, ViewDeleter> view_;
    ui::ScreenFrame* frame_ = nullptr;
};

} // namespace home
