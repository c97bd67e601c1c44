// A walk faster than a person over a server gone wrong: signed in, with the home screen's change checks
// running, a few hundred seeded-random steps each open a registered screen, move on the way a person
// does (an entry of the side menu, an item of the home screen's bottom bar), tap a card or a button of
// the screen on top (details, forms, tabs), go back or wait a moment, while the devserver answers every
// request after 0 to 500 ms, a few never and a few with 429 or 500, and records change on the server, so
// that the change checks rewrite the cached pages of the lists on show. Screens are left while their
// replies are on their way; no step may end the program.
//
// The walk prints its seed first; QUENRIDGE_CHAOS_SEED=<seed> replays it (the steps and the server's dice
// are the same; the machine's timing may still differ) and QUENRIDGE_CHAOS_STEPS sets the step count.
// CI walks 100 steps with a fresh seed each run (about 40 s under the sanitizers); a local long run
// walks many seeds in a row:
//   for i in $(seq 30); do QUENRIDGE_CHAOS_STEPS=600 build-asan/tests/tests_walks tst_chaos_walk || break; done
#include "test_main.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "ui/screen_frame.h"
#include "widgets/drawer/cubit_app_scope.h"

#include "Api/sync_cache.h"
#include "core/detach.h"
#include "modules/home/home_widgets.h"
#include "modules/home/signed_in/home_screen.h"
#include "modules/home/start/home_screen.h"

#include "busy_tenant.h"
#include "screen_walk.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScrollBar>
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

// A screen reader: accessibility is active, as it is whenever one runs, and every event the interface
// sends is read as a reader reads it: the object's name, value, state and its children's, at once and
// again on a later turn of the loop (the reader's questions come after the event).
void readAloud(QAccessibleInterface* node, int depth)
{
    if (!node || !node->isValid())
        return;
    (void)node->text(QAccessible::Name);
    (void)node->text(QAccessible::Value);
    (void)node->text(QAccessible::Description);
    (void)node->role();
    (void)node->state();
    (void)node->rect();
    if (QAccessibleTextInterface* text = node->textInterface())
        (void)text->text(0, text->characterCount());
    if (QAccessibleTableInterface* table = node->tableInterface())
        (void)table->rowCount();
    if (depth <= 0)
        return;
    const int count = std::min(node->childCount(), 40);
    for (int i = 0; i < count; ++i)
        readAloud(node->child(i), depth - 1);
    if (QAccessibleInterface* parent = node->parent(); parent && parent->isValid())
        (void)parent->indexOfChild(node);
}

void listenAsScreenReader()
{
    QAccessible::setActive(true);
    QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
        QAccessibleInterface* node = event->accessibleInterface();
        readAloud(node, 1);
        if (!node)
            return;
        const QAccessible::Id id = QAccessible::uniqueId(node);
        QTimer::singleShot(0, qApp, [id] { readAloud(QAccessible::accessibleInterface(id), 2); });
    });
}

// The side menu of the screen on top, opened as its menu button does; none when the screen has none.
QWidget* openMenu(QWidget* top)
{
    auto* frame = qobject_cast<ui::ScreenFrame*>(top);
    for (ui::ScreenFrame* inner : top->findChildren<ui::ScreenFrame*>())
        if (!frame && inner->hasStartDrawer())
            frame = inner;
    if (!frame || !frame->hasStartDrawer())
        return nullptr;
    frame->openStartDrawer();
    return frame->openDrawerWidget();
}

template <typename Button>
QList<QPointer<Button>> visibleButtons(QWidget* in, const QString& name = {})
{
    QList<QPointer<Button>> buttons;
    for (Button* button : in->findChildren<Button*>(name))
        if (button->isVisible() && button->isEnabled())
            buttons << button;
    return buttons;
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
        testsupport::World world({.asking = testsupport::Asking::AsAWalk});
        QVERIFY(world.ready());
        // Change checks every second, notifications every two; requests that are never answered end.
        home::signed_in::HomeScreen::timing = {1s, 2s, 3s, 3s, 3s};
        home::start::HomeScreen::timing = {1s, 2s, 3s, 3s, 3s};
        SyncCache::checkTimeout = 3s;
        SyncCache::refetchTimeout = 3s;

        testsupport::fillTenant(world.server().store());

        QList<const route::Route*> routes;
        for (const route::Route* route : route::all())
            if (!screenwalk::portalScreen(route->text()))
                routes << route;

        listenAsScreenReader();
        const auto deaf = qScopeGuard([] {
            QAccessible::installUpdateHandler(nullptr);
            QAccessible::setActive(false);
        });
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
            // A person goes back now and then: the stack stays a dozen screens deep at most.
            const int action = navigator->depth() > 12 && roll(2) ? 80 : roll(100);
            QString did;
            if (roll(4) == 0) {
                testsupport::changeRecord(world.server().store(), roll);
                did = QStringLiteral("a record changed on the server, then ");
            }
            if (action < 25) {
                const route::Route* route = routes.at(roll(int(routes.size())));
                did += QStringLiteral("open ") + route->text();
                QWidget* screen = routes::create(*route, screenwalk::argumentsFor(world, route->text(), QStringLiteral("text")));
                detach(navigator->push(new CubitAppScope(screen)));
            } else if (action < 37) {
                // The side menu, and at once or a step later an entry of it.
                QWidget* menu = top ? openMenu(top) : nullptr;
                const QList<QPointer<QAbstractButton>> entries = menu ? visibleButtons<QAbstractButton>(menu, QStringLiteral("menuEntry"))
                                                                      : QList<QPointer<QAbstractButton>>();
                did += menu ? QStringLiteral("menu") : QStringLiteral("no menu");
                if (!entries.isEmpty() && roll(3)) {
                    QAbstractButton* entry = entries.at(roll(int(entries.size())));
                    did += QStringLiteral(", ") + entry->text();
                    QTest::mouseClick(entry, Qt::LeftButton);
                }
            } else if (action < 45) {
                // An item of the bottom bar of the home screen on top (the home, the schedule, the chat,
                // the notifications).
                const QList<QPointer<home::NavBarItem>> items = top ? visibleButtons<home::NavBarItem>(top)
                                                                    : QList<QPointer<home::NavBarItem>>();
                const int pick = items.isEmpty() ? -1 : roll(int(items.size()));
                did += QStringLiteral("bar item %1 of %2").arg(pick).arg(items.size());
                if (pick >= 0)
                    QTest::mouseClick(items.at(pick), Qt::LeftButton);
            } else if (action < 50) {
                // The list on top scrolls to its end (it loads more), or the window changes its size.
                if (roll(2)) {
                    const QList<QAbstractScrollArea*> areas = top ? top->findChildren<QAbstractScrollArea*>()
                                                                  : QList<QAbstractScrollArea*>();
                    did += QStringLiteral("scroll to the end of %1 areas").arg(areas.size());
                    for (QAbstractScrollArea* area : areas)
                        if (area->isVisible())
                            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
                } else {
                    const QSize size(600 + roll(1400), 500 + roll(700));
                    did += QStringLiteral("window %1x%2").arg(size.width()).arg(size.height());
                    root->resize(size);
                }
            } else if (action < 70) {
                const QList<std::function<void()>> taps = top ? tapsOn(top) : QList<std::function<void()>>();
                const int pick = taps.isEmpty() ? -1 : roll(int(taps.size()));
                did += QStringLiteral("tap %1 of %2").arg(pick).arg(taps.size());
                if (pick >= 0)
                    taps.at(pick)();
            } else if (action < 90) {
                did += QStringLiteral("back");
                navigator->requestBack();
            } else {
                did += QStringLiteral("dashboard");
                detach(navigator->push(new home::signed_in::HomeScreen));
            }
            if (auto* scope = qobject_cast<CubitAppScope*>(top); scope && scope->content())
                top = scope->content();
            qInfo("step %d: on %s, %s (depth now %d)", step, top ? top->metaObject()->className() : "nothing", qPrintable(did),
                  navigator->depth());
            // Often no wait at all: the next move comes while this one's replies and checks run.
            QTest::qWait(roll(3) ? roll(200) : 0);
        }

        // The screens go while replies are still on their way, and the replies come to nobody.
        root.reset();
        testsupport::settle(700);
        const auto checks = world.server().requestsTo(QStringLiteral("api/checkUpdatesSince")).size();
        const auto refetches = world.server().requestsTo(QStringLiteral("api/getDataForChangedModels")).size();
        qInfo("chaos walk: seed %u walked to its end; %lld requests, %lld change checks, %lld page refetches", seed,
              qlonglong(world.server().requests().size()), qlonglong(checks), qlonglong(refetches));
        QVERIFY2(checks > 0, "no change check ran");
    }
};

QUENRIDGE_TEST_MAIN(TestChaosWalk)
#include "tst_chaos_walk.moc"
