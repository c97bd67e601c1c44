// How soon the home screen shows after the sign-in reply, run by hand: build/bench/home_bench [runs]
// (QUENRIDGE_BENCH_SMOKE=1: three runs)
//
// A local devserver answers the sign-in; the time runs from the moment it hands over its reply to the
// first paint of the home screen. The cache is warm: one sign-in has filled the module cache, the
// pictures and the fonts before the measured ones, each of which starts from the sign-in screen
// after a sign-out, drawn as the program draws it at start (with its own sheets alone, so that the
// whole application sheet comes with the home screen, as in the program).
#include "bench_support.h"
#include "devserver.h"
#include "modules/home/home_screen_base.h"
#include "modules/home/signed_in/home_screen.h"
#include "modules/login/cubit/cubit.h"
#include "modules/login/login_screen.h"
#include "shared/local/app_logger.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/local/known_folders.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/root.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <cstdio>

using namespace std::chrono_literals;

namespace {

// Notes the first paint of a home screen (or of anything inside one).
class FirstPaint : public QObject {
public:
    std::optional<qint64> at;
    const QElapsedTimer* clock = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!at && event->type() == QEvent::Paint) {
            for (auto* w = qobject_cast<QWidget*>(watched); w; w = w->parentWidget())
                if (qobject_cast<home::HomeScreenBase*>(w)) {
                    at = clock->nsecsElapsed();
                    break;
                }
        }
        return false;
    }
};

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool smoke = qEnvironmentVariableIntValue("QUENRIDGE_BENCH_SMOKE") == 1;
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : smoke ? 3 : 20;

    QTemporaryDir dir;
    if (!bench::openStores(dir, "home_bench"))
        return 1;

    devserver::Server server;
    if (!server.listenLocal()) {
        std::fprintf(stderr, "home_bench: cannot listen\n");
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    qint64 replyAt = 0;
    // The sign-in as the devserver answers it, noting when the reply leaves.
    server.route("POST", "api/login", [&](const devserver::Request& request) {
        const QUrlQuery form = request.form();
        const auto* user = server.store().user(form.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded));
        replyAt = clock.nsecsElapsed();
        if (!user)
            return devserver::Response::json(401, boost::json::object{{"status", false}, {"data", nullptr}});
        return devserver::Response::json(
            200, boost::json::object{{"status", true}, {"message", "Login successful"}, {"data", user->at("data")}});
    });
    LoginCubit::setAddresses(server.baseUrl() + QStringLiteral("domains.txt"), server.baseUrl());

    ui::Root root;
    root.resize(1280, 800);
    root.show();
    FirstPaint firstPaint;
    firstPaint.clock = &clock;
    app.installEventFilter(&firstPaint);

    const auto signIn = [&]() -> std::optional<double> {
        auto* login = new LoginScreen;
        root.setHome(login); // placing it gives way to the whole sheet, had any sheets been held
        // The home screen it replaced goes now, as it would at the next turn of the program's event loop
        // (this loop, run from main, deletes nothing by itself).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Drawn as at the program's start: with its own sheets alone, so that the whole sheet comes with
        // the next screen placed, the home screen.
        styles::holdAreaSheets(true);
        qApp->setStyleSheet(styles::rootStyleSheet());
        waitUntil([] { return false; }, 50ms);
        login->usernameController()->setText(QStringLiteral("staff"));
        login->passwordController()->setText(QStringLiteral("staff123"));
        firstPaint.at.reset();
        replyAt = 0;
        login->signInButton()->click();
        if (!waitUntil([&] { return firstPaint.at.has_value(); }, 10s) || replyAt == 0)
            return std::nullopt;
        return double(*firstPaint.at - replyAt) / 1e6;
    };
    const auto signOut = [&] {
        // Let the home screen load and refresh, then leave it as sign-out does.
        waitUntil([] { return false; }, 400ms);
        QCoro::waitFor(CacheHelper::removeData(QStringLiteral("token"), session::Work::now()));
    };

    // Warm-up: fills the module cache, the pictures and the fonts.
    if (!signIn()) {
        std::fprintf(stderr, "home_bench: the warm-up sign-in did not reach the home screen\n");
        return 1;
    }
    waitUntil([] { return false; }, 1500ms);
    signOut();

    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto ms = signIn();
        if (!ms) {
            std::fprintf(stderr, "home_bench: run %d did not reach the home screen\n", i + 1);
            return 1;
        }
        times.push_back(*ms);
        signOut();
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const double p90 = times[std::min(times.size() - 1, times.size() * 9 / 10)];
    std::printf("home screen shown after the sign-in reply (warm cache, %d runs): median %.1f ms, "
                "90th percentile %.1f ms, best %.1f ms, worst %.1f ms\n",
                runs, median, p90, times.front(), times.back());
    std::printf("figure: home-after-signin %.1f ms ref - ratio - goal 50\n", p90); // the 90th percentile
    app.removeEventFilter(&firstPaint);
    AppLogger::reset();
    CacheHelper::close();
    HiveService::close();
    return 0;
}
