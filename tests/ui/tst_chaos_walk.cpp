// A walk faster than a person over a server gone wrong: signed in, with the home screen's change checks
// running, a few hundred seeded-random steps each open a registered screen (as the menu does), tap a card
// or a button of the screen on top (details, forms, tabs, the menu's entries), go back or wait a moment,
// while the devserver answers every request after 0 to 500 ms, a few never and a few with 429 or 500.
// Screens are left while their replies are on their way; no step may end the program.
//
// The walk prints its seed first; QUENRIDGE_CHAOS_SEED=<seed> replays it (the steps and the server's dice
// are the same; the machine's timing may still differ) and QUENRIDGE_CHAOS_STEPS sets the step count.
// CI walks 100 steps with a fresh seed each run (about 40 s under the sanitizers); a local long run
// walks many seeds in a row:
//   for i in $(seq 30); do QUENRIDGE_CHAOS_STEPS=600 build-asan/tests/tests_walks tst_chaos_walk || break; done
#include "test_main.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "widgets/drawer/cubit_app_scope.h"

#include "Api/sync_cache.h"
#include "core/detach.h"
#include "modules/home/signed_in/home_screen.h"
#include "modules/home/start/home_screen.h"

#include "screen_walk.h"

#include <QAbstractButton>
#include <QApplication>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>

#include <random>

using namespace std::chrono_literals;

namespace {

int fromEnvironment(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// What a tap may reach on the screen on top: its buttons and the records in view. Signing out and
// deleting the account would end the walk.
QList<std::function<void()>> tapsOn(QWidget* top)
{
    static const QRegularExpression ending(QStringLiteral("log ?out|sign ?out|delete ?account"), QRegularExpression::CaseInsensitiveOption);
    QList<std::function<void()>> taps = screenwalk::recordTaps(top, 10);
    for (QAbstractButton* button : top->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && button->isEnabled() &&
            !(button->text() + button->accessibleName() + button->objectName()).contains(ending))
            taps << [button = QPointer(button)] {
                if (button)
                    QTest::mouseClick(button, Qt::LeftButton);
            };
    }
    return taps;
}

} // namespace

class TestChaosWalk : public QObject {
    Q_OBJECT

private slots:
    void walk()
    {
        const auto seed = std::uint32_t(fromEnvironment("QUENRIDGE_CHAOS_SEED", int(QRandomGenerator::global()->bounded(1 << 30))));
        const int steps = fromEnvironment("QUENRIDGE_CHAOS_STEPS", 100);
        qInfo("chaos walk: seed %u, %d steps; QUENRIDGE_CHAOS_SEED=%u replays it", seed, steps, seed);

        screenwalk::registerModules();
        testsupport::World world;
        QVERIFY(world.ready());
        // Change checks every second, notifications every two; requests that are never answered end.
        home::signed_in::HomeScreen::timing = {1s, 2s, 3s, 3s, 3s};
        home::start::HomeScreen::timing = {1s, 2s, 3s, 3s, 3s};
        SyncCache::checkTimeout = 3s;
        SyncCache::refetchTimeout = 3s;

        QList<const route::Route*> routes;
        for (const route::Route* route : route::all())
            if (!screenwalk::portalScreen(route->text()))
                routes << route;

        auto root = testsupport::makeRoot(QSize(1280, 860));
        ui::Navigator* navigator = root->navigator();
        world.server().setChaos(devserver::Chaos{.seed = seed});
        std::mt19937 dice(seed);
        const auto roll = [&dice](int below) { return std::uniform_int_distribution(0, below - 1)(dice); };
        // The home of a program started signed in, or the one a sign-in opens.
        if (roll(2))
            root->setHome(new home::start::HomeScreen(navigator));
        else
            root->setHome(new home::signed_in::HomeScreen);
        // A menu or a modal window that a tap opens runs a loop of its own: it is closed soon, as a
        // person would.
        QTimer closer;
        closer.callOnTimeout([] {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        closer.start(300);

        for (int step = 0; step < steps; ++step) {
            QWidget* top = navigator->topPopup() ? navigator->topPopup() : navigator->topScreen();
            const int action = roll(100);
            QString did;
            if (action < 30) {
                const route::Route* route = routes.at(roll(int(routes.size())));
                did = QStringLiteral("open ") + route->text();
                QWidget* screen = routes::create(*route, screenwalk::argumentsFor(world, route->text(), QStringLiteral("text")));
                detach(navigator->push(new CubitAppScope(screen)));
            } else if (action < 65) {
                const QList<std::function<void()>> taps = top ? tapsOn(top) : QList<std::function<void()>>();
                const int pick = taps.isEmpty() ? -1 : roll(int(taps.size()));
                did = QStringLiteral("tap %1 of %2").arg(pick).arg(taps.size());
                if (pick >= 0)
                    taps.at(pick)();
            } else if (action < 90) {
                did = QStringLiteral("back");
                navigator->requestBack();
            } else {
                did = QStringLiteral("dashboard");
                detach(navigator->push(new home::signed_in::HomeScreen));
            }
            if (auto* scope = qobject_cast<CubitAppScope*>(top); scope && scope->content())
                top = scope->content();
            qInfo("step %d: on %s, %s (depth now %d)", step, top ? top->metaObject()->className() : "nothing", qPrintable(did),
                  navigator->depth());
            QTest::qWait(roll(200));
        }

        // The screens go while replies are still on their way, and the replies come to nobody.
        root.reset();
        testsupport::settle(700);
        const auto checks = world.server().requestsTo(QStringLiteral("api/checkUpdatesSince")).size();
        qInfo("chaos walk: seed %u walked to its end; %lld requests, %lld change checks", seed, qlonglong(world.server().requests().size()),
              qlonglong(checks));
        QVERIFY2(checks > 0, "no change check ran");
    }
};

QUENRIDGE_TEST_MAIN(TestChaosWalk)
#include "tst_chaos_walk.moc"
