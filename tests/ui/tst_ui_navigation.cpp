/*
 * Checks the navigator's stack of screens together with the dialogs, sheets, date pickers and
 * drawers that open over them. A push or a popup gives back a task, and track or recordDate runs
 * that task on its own and leaves the result in a shared Outcome. Closing something completes its
 * task, but the waiting coroutine resumes on a later event loop turn, so the tests act first and
 * then wait for done. The largest test opens the same five popups from two stacked screens,
 * removes screens in different ways and checks which popups survive and which answers get through.
 */
#include "test_main.h"
#include "screenshot.h"

#include "shared/components/components.h"
#include "shared/forms/form_screen.h"
#include "ui/dialogs.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "ui/screen_frame.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <qcoro/qcorotask.h>

using testsupport::makeRoot;
using testsupport::settle;

namespace {
// The object name is what names() reports, so the tests can compare the whole stack as a list of
// strings.
QWidget* screen(const QString& name)
{
    auto* w = new QLabel(name);
    w->setObjectName(name);
    return w;
}

QStringList names(const ui::Navigator* navigator)
{
    QStringList list;
    for (QWidget* w : navigator->screens())
        list << (w ? w->objectName() : QStringLiteral("<gone>"));
    return list;
}

// Keeps the result of a task that runs on by itself.
struct Outcome {
    // Needed beside value, because a route or popup closed without a result also leaves an invalid
    // QVariant.
    bool done = false;
    QVariant value;
};

// The coroutine owns both arguments, so it can resume safely after the test function has let go of
// them. The task is moved because it cannot be copied.
QCoro::Task<> record(QCoro::Task<QVariant> task, std::shared_ptr<Outcome> outcome)
{
    outcome->value = co_await std::move(task);
    outcome->done = true;
}

// The coroutine starts at once and runs up to its first real wait, so a task that has already
// completed gives an outcome with done set on return. namedRouteOnTopIsNotPushedTwice relies on
// this.
std::shared_ptr<Outcome> track(QCoro::Task<QVariant> task)
{
    auto outcome = std::make_shared<Outcome>();
    record(std::move(task), outcome);
    return outcome;
}

QCoro::Task<> recordDate(QCoro::Task<std::optional<QDate>> task, std::shared_ptr<Outcome> outcome)
{
    const std::optional<QDate> picked = co_await std::move(task);
    // An empty date becomes an invalid QVariant, so "closed without a value" looks the same for
    // pickers as for dialogs and sheets.
    outcome->value = picked ? QVariant(*picked) : QVariant();
    outcome->done = true;
}

// The ways a screen goes; each removes `leaving` (the top screen), `staying` (the one below it), both,
// or neither.
enum class Removal { RemoveTop, RemoveTopByChild, RemoveBelow, Replace, PushAnother, RemoveAll, PopUntilFirst, PopAfterPick, WindowClosed };

// What one screen opened: a dialog, a sheet, a date picker, a picker opened from its dialog, and a
// picker answered on the turn the screen goes.
struct OpenedFrom {
    // Each pointer turns null when its widget is deleted, which is how the checks below see that a
    // popup has gone. The first two hold the popup layer, the other three the calendar inside it.
    QPointer<QWidget> dialog, sheet, picker, nested, answered;
    std::shared_ptr<Outcome> dialogDone, sheetDone, pickerDone, nestedDone, answeredDone;

    // Opens the popups in the order dialog, nested picker, sheet, picker, answered picker, so the
    // last is on top. The screen must already be in a navigator and contain a label. Each
    // topPopup() call has to follow its own opening directly, or it would pick up a later popup.
    static OpenedFrom from(QWidget* screen, const QString& tag)
    {
        OpenedFrom o;
        ui::Navigator* nav = ui::Navigator::of(screen);
        // The object name passed to pickDate is also the key for finding the calendar in the new
        // popup. The outcome is created before recordDate starts, because the coroutine shares it.
        const auto picker = [&](const QWidget* context, const QString& name, std::shared_ptr<Outcome>& done) {
            done = std::make_shared<Outcome>();
            recordDate(ui::pickDate(context, {.objectName = name}), done);
            return nav->topPopup()->findChild<QCalendarWidget*>(name);
        };
        auto* content = new QLabel(tag + QStringLiteral(" dialog"));
        // Opened from a label inside the screen, not from the screen itself, so the popup has to
        // be tied to the screen that encloses its context.
        o.dialogDone = track(ui::showDialog(screen->findChild<QLabel*>(), content));
        o.dialog = nav->topPopup();
        // The context here is the dialog's content, so this picker belongs to the dialog and must
        // go when the dialog goes.
        o.nested = picker(content, tag + QStringLiteral(" nested"), o.nestedDone);
        o.sheetDone = track(ui::showBottomSheet(screen, new QLabel(tag + QStringLiteral(" sheet"))));
        o.sheet = nav->topPopup();
        o.picker = picker(screen, tag + QStringLiteral(" picker"), o.pickerDone);
        o.answered = picker(screen, tag + QStringLiteral(" answered"), o.answeredDone);
        return o;
    }
    // Everything closed without a value: nothing reaches the screen that has gone.
    QStringList heardAfterGoing() const
    {
        QStringList found;
        const QList<std::pair<const char*, const std::shared_ptr<Outcome>*>> waits = {{"dialog", &dialogDone},
                                                                                      {"sheet", &sheetDone},
                                                                                      {"picker", &pickerDone},
                                                                                      {"nested picker", &nestedDone},
                                                                                      {"answered picker", &answeredDone}};
        // A popup passes only if its task finished and finished empty. A valid value is reported
        // as "answered", an unfinished task as "still waits". This includes the answered picker,
        // whose date must be dropped because its screen went on the same turn.
        for (const auto& [what, done] : waits)
            if (!(*done)->done || (*done)->value.isValid())
                found << QStringLiteral("%1 %2").arg(QLatin1String(what),
                                                     (*done)->done ? QStringLiteral("answered") : QStringLiteral("still waits"));
        for (const QPointer<QWidget>& w : {dialog, sheet, picker, nested})
            if (w)
                found << QStringLiteral("%1 is still there").arg(w->objectName());
        return found;
    }
    // The open ones still open, and the answered picker heard.
    QStringList lostWhileStaying(ui::Navigator* nav, QDate picked) const
    {
        QStringList found;
        // The answered picker is left out here because it was closed on purpose. It is checked on
        // its own below.
        for (const auto& done : {dialogDone, sheetDone, pickerDone, nestedDone})
            if (done->done)
                found << QStringLiteral("a popup closed");
        for (const QPointer<QWidget>& w : {dialog, sheet, picker, nested})
            if (!w || !w->isVisibleTo(nav))
                found << QStringLiteral("a popup is no longer shown");
        if (!answeredDone->done || answeredDone->value.toDate() != picked)
            found << QStringLiteral("the answered picker was not heard");
        return found;
    }
};
} // namespace

// Lets Removal be used as a test data column. The macro specialises a Qt template, so it stands at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Removal)

class TestNavigation : public QObject {
    Q_OBJECT
private slots:
    void pushCompletesWithThePoppedValue()
    {
        auto root = makeRoot();
        auto* nav = root->navigator();
        root->setHome(screen("home"));
        auto result = track(components::navigateTo(nav->topScreen(), screen("details")));
        QCOMPARE(names(nav), QStringList({"home", "details"}));
        QVERIFY(nav->topScreen()->isVisible());
        // The covered screen is hidden but stays in the stack, ready to be shown again by pop.
        QVERIFY(!nav->screens().first()->isVisible());
        // Lets events run to show that the push stays pending for as long as its screen is up.
        settle();
        QVERIFY(!result->done);

        QVERIFY(nav->pop(QStringLiteral("saved")));
        QVERIFY(!result->done); // the waiting caller resumes on a later turn, not inside pop
        QTRY_VERIFY(result->done);
        QCOMPARE(result->value.toString(), QStringLiteral("saved"));
        QCOMPARE(names(nav), QStringList({"home"}));
        QVERIFY(nav->topScreen()->isVisible());
    }

    void popOnTheOnlyRouteDoesNothing()
    {
        auto root = makeRoot();
        root->setHome(screen("home"));
        // The return value reports whether anything was closed. The last screen is kept, so here
        // it is false.
        QVERIFY(!root->navigator()->pop());
        QCOMPARE(root->navigator()->depth(), 1);
    }

    void navigateAndFinishLeavesOneRoute()
    {
        auto root = makeRoot();
        auto* nav = root->navigator();
        root->setHome(screen("login"));
        auto first = track(nav->push(screen("a")));
        auto second = track(nav->push(screen("b")));
        // The stack is login, a, b, so index 1 is "a", a screen that is neither first nor on top
        // when everything is removed.
        QPointer<QWidget> a = nav->screens().at(1);

        auto home = track(components::navigateAndFinish(nav->topScreen(), screen("home")));
        QCOMPARE(names(nav), QStringList({"home"}));
        QVERIFY(!nav->canPop());
        QVERIFY(!nav->pop()); // the back action stays on the new screen
        QCOMPARE(names(nav), QStringList({"home"}));
        // The removed routes complete without a value and their screens go.
        QTRY_VERIFY(first->done && second->done);
        QVERIFY(!first->value.isValid());
        QTRY_VERIFY(a.isNull());
        // The new screen is still up, so the task of its own push must not have completed.
        QVERIFY(!home->done);
    }

    void namedRouteOnTopIsNotPushedTwice()
    {
        auto root = makeRoot();
        auto* nav = root->navigator();
        root->setHome(screen("home"));
        nav->push(screen("room"), QStringLiteral("ChatScreen"));
        // The refused screen never enters the stack, so the navigator has to delete it. The
        // QPointer shows that this happens.
        QPointer<QWidget> duplicate = screen("room2");
        auto second = track(nav->push(duplicate, QStringLiteral("ChatScreen")));
        QCOMPARE(names(nav), QStringList({"home", "room"}));
        // Checked without waiting: a refused push completes at once, unlike a route that is
        // popped.
        QVERIFY(second->done);
        QVERIFY(!second->value.isValid());
        QTRY_VERIFY(duplicate.isNull());
        // Another name, or the same name below another route, is pushed.
        nav->push(screen("other"), QStringLiteral("Other"));
        // "ChatScreen" is already in the stack, but "Other" is on top. Only the top route's name
        // is compared, so this push goes through.
        nav->push(screen("room3"), QStringLiteral("ChatScreen"));
        QCOMPARE(names(nav), QStringList({"home", "room", "other", "room3"}));
    }

    void replacementCompletesTheReplacedRoute()
    {
        auto root = makeRoot();
        auto* nav = root->navigator();
        root->setHome(screen("list"));
        auto details = track(nav->push(screen("details")));
        // The second argument is the result for the replaced route, not for the new one.
        nav->pushReplacement(screen("list2"), QStringLiteral("gone"));
        QCOMPARE(names(nav), QStringList({"list", "list2"}));
        QTRY_VERIFY(details->done);
        QCOMPARE(details->value.toString(), QStringLiteral("gone"));
    }

    void backToDashboard_data()
    {
        QTest::addColumn<int>("depth");
        QTest::newRow("panel on the first route pops nothing") << 1;
        QTest::newRow("panel three routes up returns to the first") << 3;
    }
    void backToDashboard()
    {
        QFETCH(int, depth);
        auto root = makeRoot();
        auto* nav = root->navigator();
        root->setHome(screen("home"));
        // With depth 3 the loop runs once and pushes s1, and the plain widget below becomes the
        // third route. With depth 1 neither adds anything.
        for (int i = 1; i < depth - 1; ++i)
            nav->push(screen(QStringLiteral("s%1").arg(i)));
        if (depth > 1) {
            nav->push(new QWidget);
        }
        QWidget* host = nav->topScreen();
        QWidget* panel = depth == 1 ? components::rateLimitDialog(nullptr) : components::rateLimitDialog(host);
        if (depth == 1) {
            // Here the panel is itself the only route, so its button has nothing to go back to and
            // must leave it in place.
            nav->pushAndRemoveAll(panel);
            host = panel;
        } else {
            panel->setParent(host);
        }
        auto* back = panel->findChild<QPushButton*>(QStringLiteral("backToDashboard"));
        QVERIFY(back);
        QCOMPARE(back->text(), QStringLiteral("Back to Dashboard"));
        back->click();
        QCOMPARE(nav->depth(), 1);
        if (depth == 1)
            QCOMPARE(nav->topScreen(), panel);
        else
            QCOMPARE(nav->topScreen()->objectName(), QStringLiteral("home"));
    }

    void popClosesDialogThenDrawerThenRoute()
    {
        auto root = makeRoot();
        auto* nav = root->navigator();
        root->setHome(screen("home"));
        auto* frame = new ui::ScreenFrame;
        frame->setBody(new QLabel("body"));
        // The drawer is given as a builder and is created when it opens, not here.
        frame->setStartDrawer([] { return screen("menu"); });
        nav->push(frame);
        frame->openStartDrawer();
        QVERIFY(frame->isStartDrawerOpen());
        auto dialog = track(ui::showDialog(frame, new QLabel("dialog")));
        QCOMPARE(nav->popupCount(), 1);
        // A screen under a popup does not count as current, even though it is the top route.
        QVERIFY(!nav->isCurrent(frame));

        // Each pop closes one layer. The value goes to the dialog on top, while the drawer stays
        // open for the next pop and the route for the one after.
        QVERIFY(nav->pop(42));
        QTRY_VERIFY(dialog->done);
        QCOMPARE(dialog->value.toInt(), 42);
        QVERIFY(frame->isStartDrawerOpen());
        QVERIFY(nav->pop());
        QVERIFY(!frame->isDrawerOpen());
        QCOMPARE(nav->depth(), 2);
        QVERIFY(nav->pop());
        QCOMPARE(nav->depth(), 1);
    }

    void dialogBarrierDismissesWithoutValue_data()
    {
        QTest::addColumn<bool>("dismissible");
        QTest::newRow("dismissible") << true;
        QTest::newRow("not dismissible") << false;
    }
    void dialogBarrierDismissesWithoutValue()
    {
        QFETCH(bool, dismissible);
        auto root = makeRoot(QSize(800, 600));
        root->setHome(screen("home"));
        auto* content = new QLabel("content");
        content->setFixedSize(300, 200);
        auto result = track(ui::showDialog(root->navigator(), content, {.barrierDismissible = dismissible}));
        settle();
        QWidget* layer = root->navigator()->topPopup();
        QVERIFY(layer);
        QVERIFY(layer->isVisible());
        // The left side is in the coordinates of the content's parent and the right side in the
        // layer's own, so the two agree when the content is centred directly in the layer.
        QCOMPARE(content->geometry().center(), layer->rect().center());
        // The 300 by 200 content is centred in 800 by 600 and begins at about (250, 200), so a
        // click at (10, 10) lands well outside it.
        QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(10, 10));
        if (dismissible) {
            QTRY_VERIFY(result->done);
            QVERIFY(!result->value.isValid());
        } else {
            // Gives a wrong dismissal time to arrive; checking straight after the click would
            // prove nothing.
            settle();
            QVERIFY(!result->done);
            // closePopup finds the popup from a widget inside it, so the content needs no handle
            // to its layer.
            QVERIFY(ui::closePopup(content, QStringLiteral("ok")));
            QTRY_VERIFY(result->done);
            QCOMPARE(result->value.toString(), QStringLiteral("ok"));
        }
    }

    void bottomSheetSitsOnTheBottomEdge()
    {
        auto root = makeRoot(QSize(800, 600));
        root->setHome(screen("home"));
        auto* sheet = new QLabel("sheet");
        sheet->setFixedHeight(120);
        auto result = track(ui::showBottomSheet(root->navigator(), sheet));
        settle();
        const QWidget* frame = sheet->parentWidget();
        // QRect::bottom() is top + height - 1, so the lowest row of a 600 pixel high root is 599.
        QCOMPARE(frame->geometry().bottom(), 599);
        QCOMPARE(frame->width(), 800);
        QVERIFY(ui::closePopup(sheet, 1));
        QTRY_VERIFY(result->done);
        QCOMPARE(result->value.toInt(), 1);
    }

    // A popup lives no longer than the screen (or popup) it was opened from, whichever way that goes;
    // one whose screen stays keeps working, and a picker answered on the turn its screen went answers
    // nobody.
    void popupsGoWithTheirScreen_data()
    {
        QTest::addColumn<Removal>("removal");
        // The two flags choose the check for each screen's popups: heardAfterGoing if the screen
        // goes, lostWhileStaying if it stays.
        QTest::addColumn<bool>("leavingGoes");
        QTest::addColumn<bool>("stayingGoes");
        QTest::newRow("removeRouteOf the top screen") << Removal::RemoveTop << true << false;
        QTest::newRow("removeRouteOf a field of the top screen") << Removal::RemoveTopByChild << true << false;
        QTest::newRow("removeRouteOf the screen below") << Removal::RemoveBelow << false << true;
        QTest::newRow("pushReplacement") << Removal::Replace << true << false;
        QTest::newRow("push another screen") << Removal::PushAnother << false << false;
        QTest::newRow("pushAndRemoveAll (sign-in, sign-out, account deletion)") << Removal::RemoveAll << true << true;
        QTest::newRow("popUntilFirst") << Removal::PopUntilFirst << true << true;
        QTest::newRow("pop once every popup is answered") << Removal::PopAfterPick << true << false;
        QTest::newRow("window closed") << Removal::WindowClosed << true << true;
    }
    void popupsGoWithTheirScreen()
    {
        QFETCH(Removal, removal);
        QFETCH(bool, leavingGoes);
        QFETCH(bool, stayingGoes);
        auto root = makeRoot(QSize(800, 600));
        auto* nav = root->navigator();
        root->setHome(screen("home"));
        auto* staying = new QWidget;
        // The label gives findChild something to return, both when OpenedFrom opens the dialog and
        // when a route is removed through a child.
        new QLabel(QStringLiteral("staying"), staying);
        auto* leaving = new QWidget;
        new QLabel(QStringLiteral("leaving"), leaving);
        nav->push(staying);
        nav->push(leaving);
        // Back closes a screen only once no popup is over it: there the screen below opens none.
        const bool belowOpens = removal != Removal::PopAfterPick;
        // These popups are opened from a screen that is already covered, so they must be tied to
        // the screen of their context and not to whichever is on top.
        const OpenedFrom below = belowOpens ? OpenedFrom::from(staying, QStringLiteral("staying")) : OpenedFrom{};
        const OpenedFrom top = OpenedFrom::from(leaving, QStringLiteral("leaving"));
        QCOMPARE(nav->popupCount(), belowOpens ? 10 : 5);
        const QDate picked(2031, 3, 4);
        settle();

        // The answered pickers are picked on the turn the screens go.
        if (belowOpens)
            QVERIFY(ui::closePopup(below.answered, picked));
        // The answer is delivered on a later turn. No events may run between this and the removal
        // below, or the date would arrive before the screen goes and the case would not be tested.
        QVERIFY(ui::closePopup(top.answered, picked));
        switch (removal) {
        case Removal::RemoveTop:
            QVERIFY(nav->removeRouteOf(leaving));
            break;
        case Removal::RemoveTopByChild:
            QVERIFY(nav->removeRouteOf(leaving->findChild<QLabel*>()));
            break;
        case Removal::RemoveBelow:
            QVERIFY(nav->removeRouteOf(staying));
            break;
        case Removal::Replace:
            nav->pushReplacement(screen("replacement"));
            break;
        case Removal::PushAnother:
            nav->push(screen("another"));
            break;
        case Removal::RemoveAll:
            nav->pushAndRemoveAll(screen("signed out"));
            break;
        case Removal::PopUntilFirst:
            nav->popUntilFirst();
            break;
        case Removal::PopAfterPick:
            // The user picks in every popup of the top screen, and Back closes the screen on that turn.
            for (const QPointer<QWidget>& popup : {top.picker, top.nested, top.sheet, top.dialog})
                QVERIFY(ui::closePopup(popup, picked));
            QVERIFY(nav->pop());
            break;
        case Removal::WindowClosed:
            // The navigator goes with the root, so nav must not be used after this. That holds
            // because both flags are true for this row, which avoids lostWhileStaying, and the
            // final count is taken only while root exists.
            root.reset();
            break;
        }
        settle();
        QTRY_VERIFY(top.answeredDone->done && (!belowOpens || below.answeredDone->done));
        // After PopAfterPick every popup of the top screen was given a date, yet all five outcomes
        // must be empty, since the screen went before any answer was delivered.
        const QStringList topFound = leavingGoes ? top.heardAfterGoing() : top.lostWhileStaying(nav, picked);
        QVERIFY2(topFound.isEmpty(), qPrintable(topFound.join(QStringLiteral("; "))));
        if (belowOpens) {
            const QStringList belowFound = stayingGoes ? below.heardAfterGoing() : below.lostWhileStaying(nav, picked);
            QVERIFY2(belowFound.isEmpty(), qPrintable(belowFound.join(QStringLiteral("; "))));
        }
        // A screen that stays keeps four of its five popups, the answered picker being closed.
        // RemoveTop leaves 0 + 4, PushAnother leaves 4 + 4, and PopAfterPick leaves none because
        // the lower screen opened none.
        if (root)
            QCOMPARE(nav->popupCount(), (leavingGoes ? 0 : 4) + (stayingGoes || !belowOpens ? 0 : 4));
    }

    void drawersOpenOnTheirEdges_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("end");
        QTest::addColumn<bool>("atLeft");
        QTest::newRow("en start") << "en" << false << true;
        QTest::newRow("en end") << "en" << true << false;
        // Start and end follow the reading direction, so in Arabic the start drawer is on the
        // right and the end drawer on the left.
        QTest::newRow("ar start") << "ar" << false << false;
        QTest::newRow("ar end") << "ar" << true << true;
    }
    void drawersOpenOnTheirEdges()
    {
        QFETCH(QString, locale);
        QFETCH(bool, end);
        QFETCH(bool, atLeft);
        auto root = makeRoot(QSize(1000, 700), locale);
        auto* frame = new ui::ScreenFrame;
        frame->setBody(new QLabel("body"));
        // Both drawers share one builder, so this counts every drawer built, whichever side it is
        // for.
        int built = 0;
        auto builder = [&built] {
            ++built;
            return screen("drawer");
        };
        frame->setStartDrawer(builder);
        frame->setEndDrawer(builder);
        root->setHome(frame);
        settle();
        end ? frame->openEndDrawer() : frame->openStartDrawer();
        QPointer<QWidget> drawer = frame->openDrawerWidget();
        QVERIFY(drawer);
        QCOMPARE(drawer->width(), 304);
        QCOMPARE(drawer->x() == 0, atLeft);
        // Both edges are compared with the expectation, so a drawer that touched neither edge, or
        // stretched across both, would fail.
        QCOMPARE(drawer->geometry().right() == frame->width() - 1, !atLeft);
        // A tap beside the drawer closes it; the next opening builds a new one.
        const QPoint beside = atLeft ? QPoint(frame->width() - 20, 100) : QPoint(20, 100);
        // The click goes to the widget found beside the drawer, and the position (5, 5) is in that
        // widget's own coordinates.
        QTest::mouseClick(frame->childAt(beside), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!frame->isDrawerOpen());
        QTRY_VERIFY(drawer.isNull());
        // The start drawer is opened in every row, including those that opened the end drawer
        // before, and the shared count must reach 2.
        frame->openStartDrawer();
        QCOMPARE(built, 2);
        QVERIFY(ui::ScreenFrame::of(frame->openDrawerWidget()) == frame);
    }
};

QUENRIDGE_TEST_MAIN(TestNavigation)
#include "tst_ui_navigation.moc"
