// A message that follows a wait belongs to the session that started the work: the shift actions and the
// kinds of write, each with its reply held, released in the same session (the message shows as before),
// after its user signed out (the sign-in screen shows nothing) and after another user signed in (their
// home shows nothing).
#include "test_main.h"
#include "core/detach.h"
#include "core/session.h"
#include "modules/AppCubit/app_cubit.h"
#include "modules/customer/customer_note_create_screen.h"
#include "modules/home/home_values.h"
#include "modules/home/signed_in/home_screen.h"
#include "modules/services/service_form_screen.h"
#include "modules/task/task_form.h"
#include "modules/ticket/ticket_form.h"
#include "shared/forms/form_screen.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "widgets/appBar/custom_app_bar.h"

#include "screen_walk.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QScopeGuard>

using namespace std::chrono_literals;

namespace {

// Rows carry this as an int and heldOutcome() compares it with int(Moment::...). The values build
// on each other: SignedOut and NextUserIn both sign the first user out, and NextUserIn then signs
// another one in.
enum class Moment { SameSession, SignedOut, NextUserIn };

// Must stay above heldPaths, which is built from it during static initialisation in the order of
// definition.
const QStringList shiftPaths = {"api/start-shift", "api/start-break", "api/end-break", "api/end-shift"};
// The writes' and the shift actions' requests, whose replies are held.
const QStringList heldPaths = QStringList{"api/create", "api/edit", "api/addNote"} + shiftPaths;

} // namespace

// One World serves all rows, so each row has to undo its holds and overrides. A row starts one
// write, waits until the server holds it, changes the session or not, then releases the reply and
// looks at what the message bar showed.
class TestNoticeSessions : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::World> world_;
    // The static HomeScreen::timing as it was before initTestCase() changed it; cleanupTestCase()
    // puts it back.
    home::HomeTimings timing_;

    // Requests now waiting on the server, summed over heldPaths. heldOutcome() waits for exactly
    // 1: the write has arrived and its reply is still out.
    int held() const
    {
        int count = 0;
        for (const QString& path : heldPaths)
            count += world_->server().heldCount(path);
        return count;
    }

    // Taps the shift sheet's row on the home screen of `root`.
    bool tapShiftRow(ui::Root& root, int row)
    {
        auto* home = new home::signed_in::HomeScreen;
        root.setHome(home);
        testsupport::settle(100);
        auto* bar = home->findChild<CustomAppBar*>();
        if (!bar || !bar->shiftButton())
            return false;
        bar->shiftButton()->click();
        if (!QTest::qWaitFor([&] { return root.navigator()->popupCount() == 1; }, 5000))
            return false;
        // findChild() looks only below an object, never at the object itself, so a popup that is
        // the sheet needs the cast that follows.
        auto* sheet = root.navigator()->topPopup()->findChild<ShiftActionsSheet*>();
        if (!sheet)
            sheet = qobject_cast<ShiftActionsSheet*>(root.navigator()->topPopup());
        // The row index is used unchecked below, so all four rows have to be there first.
        if (!sheet || !QTest::qWaitFor([&] { return sheet->rows().size() == 4; }, 5000))
            return false;
        sheet->rows()[row]->click();
        return true;
    }

    // Opens the form over a home screen of `root`, fills it and saves it.
    bool save(ui::Root& root, FormScreen* form)
    {
        root.setHome(new QWidget);
        root.navigator()->push(form);
        screenwalk::settleReads(*world_);
        screenwalk::fillForm(form);
        // Not awaited: the reply is held until heldOutcome() releases it, so waiting here would
        // never get that far. The true returned says only that submit() was started; the caller's
        // wait on held() shows that the request arrived.
        detach(form->submit());
        return true;
    }

private slots:
    void initTestCase()
    {
        screenwalk::registerModules();
        world_ = std::make_unique<testsupport::World>(testsupport::World::Options{.asking = testsupport::Asking::AsAWalk});
        QVERIFY(world_->ready());
        AppCubit::setLogoutTimeout(5s);
        // Copied before the two changes below. With refreshes an hour apart, no periodic one falls
        // due during a row.
        timing_ = home::signed_in::HomeScreen::timing;
        home::signed_in::HomeScreen::timing.moduleRefresh = 1h;
        home::signed_in::HomeScreen::timing.notificationRefresh = 1h;
    }
    void cleanupTestCase()
    {
        home::signed_in::HomeScreen::timing = timing_;
        world_.reset();
    }

    // Eight kinds at three moments make 24 rows. heldOutcome() picks its branch by the kind's
    // exact text, and a kind it doesn't name is run as the ticket form.
    void heldOutcome_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("moment");
        QTest::addColumn<QString>("message"); // shown in the same session
        const std::pair<const char*, const char*> kinds[] = {
            {"start shift", "Action completed"},
            {"start break", "Action completed"},
            {"stop break", "Action completed"},
            {"stop shift", "Action completed"},
            {"new service", "Created successfully"},
            {"task edit", "Updated successfully"},
            {"customer note", "Note is created successfully"},
            {"ticket, form left", "Created successfully"},
        };
        for (const auto& [kind, message] : kinds) {
            QTest::addRow("%s, same session", kind) << kind << int(Moment::SameSession) << message;
            QTest::addRow("%s, after sign-out", kind) << kind << int(Moment::SignedOut) << message;
            QTest::addRow("%s, next user in", kind) << kind << int(Moment::NextUserIn) << message;
        }
    }
    void heldOutcome()
    {
        QFETCH(QString, kind);
        QFETCH(int, moment);
        QFETCH(QString, message);
        devserver::Server& server = world_->server();
        // True for "start ..." and "stop ..." alike. A new kind that begins with "st" would be
        // taken for a shift action.
        const bool shift = kind.startsWith(QLatin1String("st"));
        // The shift button is everybody's but an administrator's or a customer's.
        const QString first = shift ? QStringLiteral("staff") : QStringLiteral("admin");
        // The role `first` does not have, so that the next user in is really somebody else.
        const QString second = shift ? QStringLiteral("admin") : QStringLiteral("staff");
        QVERIFY(world_->signIn(first));
        server.setOverride("api/shift-status",
                           {.body = R"({"start_shift_disabled":false,"start_break_disabled":false,"end_break_disabled":false,)"
                                    R"("end_shift_disabled":false})"});
        // Every action is allowed whatever the user's shift is doing.
        for (const QString& path : shiftPaths)
            server.setOverride(path, {.body = "{}"});
        for (const QString& path : heldPaths)
            server.hold(path);
        // A failed check returns from the function at once; without this guard the next row would
        // find paths still held and overridden. It is declared before `root`, so it runs after the
        // window is gone.
        const auto releaseAll = qScopeGuard([&] {
            for (const QString& path : heldPaths)
                server.release(path);
            server.clearOverrides();
        });

        auto root = testsupport::makeRoot(QSize(1280, 860));
        QStringList bars;
        connect(root->messageBar(), &ui::MessageBar::barShown, root.get(), [&bars](const QString& text) { bars << text; });
        if (shift) {
            // The list follows the order of the sheet's rows: "stop break" gives 2, and
            // tapShiftRow() clicks rows()[2].
            const int row = int(QStringList{"start shift", "start break", "stop break", "stop shift"}.indexOf(kind));
            QVERIFY(tapShiftRow(*root, row));
        } else if (kind == QLatin1String("new service")) {
            QVERIFY(save(*root, new ServiceCreateScreen([]() -> QCoro::Task<> { co_return; })));
        } else if (kind == QLatin1String("task edit")) {
            QVERIFY(save(*root, new EditTaskScreen(screenwalk::firstRecord(*world_, QStringLiteral("Task")))));
        } else if (kind == QLatin1String("customer note")) {
            auto* form = new CustomerNotesCreateScreen(screenwalk::firstRecord(*world_, QStringLiteral("Customer")),
                                                       []() -> QCoro::Task<> { co_return; });
            QVERIFY(save(*root, form));
        } else {
            auto* form = qobject_cast<FormScreen*>(screenwalk::openScreenOrForm(*world_, QStringLiteral("TicketCreateScreen")));
            QVERIFY(form);
            QVERIFY(save(*root, form));
            // The request has to be on the server before the form goes, or the row would not test
            // a form left in mid-write.
            QTRY_COMPARE(held(), 1);
            root->navigator()->removeRouteOf(form); // the user leaves while it is on its way
        }
        QTRY_COMPARE(held(), 1);

        if (moment != int(Moment::SameSession)) {
            auto* anchor = root->navigator()->topScreen();
            // Sign-out is not among the held paths, so it can finish while the write's reply is
            // still out.
            QCoro::waitFor(AppCubit::get(anchor)->logout(anchor));
            QTRY_VERIFY(!Session::instance().signedIn());
            testsupport::settle(100);
        }
        // The first user is already signed out by the block above. The new home goes into the same
        // root, so the bar being watched is the one the late reply could reach.
        if (moment == int(Moment::NextUserIn)) {
            QVERIFY(world_->signIn(second));
            root->setHome(new home::signed_in::HomeScreen);
            testsupport::settle(100);
        }
        // Messages shown before this point, such as during sign-out, don't count; only what the
        // released replies bring does.
        bars.clear();
        for (const QString& path : heldPaths)
            server.release(path);
        // A message that must not come can't be waited for, so the replies get time to land before
        // the check.
        testsupport::settle(100);
        screenwalk::settleReads(*world_);
        // The same session may show other messages too, as long as the expected one is among them.
        // After a sign-out, one message of any text fails the row.
        if (moment == int(Moment::SameSession))
            QTRY_VERIFY2(bars.contains(message), qPrintable(bars.join(QStringLiteral(" | "))));
        else
            QVERIFY2(bars.isEmpty(), qPrintable(bars.join(QStringLiteral(" | "))));
    }
};

QUENRIDGE_TEST_MAIN(TestNoticeSessions)
#include "tst_notice_sessions.moc"
