// The schedule, its day details, the timesheets and the time-off requests against the devserver with the
// clock set: dots and hand-over, reminder routes, the timesheet search and order, the request modes and
// their loads, the long press and the request dialog; pictures of each screen.
#include "test_main.h"
#include "replies_seen.h"
#include "core/clock.h"
#include "core/detach.h"
#include "core/json.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "modules/schedule/day_details_screen.h"
#include "modules/schedule/schedule_view_screen.h"
#include "modules/task/task_details_screen.h"
#include "modules/task/task_form.h"
#include "widgets/formFields/dropdown_field.h"
#include "modules/task/tasks_module.h"
#include "modules/timeoff/availability_request_dialog.h"
#include "modules/timeoff/new_availability_request_screen.h"
#include "modules/timesheet/timesheet_view_screen.h"
#include "shared/list/card_grid_view.h"
#include "shared/list/record_list_model.h"
#include "ui/message_bar.h"
#include "ui/dialogs.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "ui/screen_frame.h"
#include "shared/local/cache_helper.h"
#include "widgets/drawer/side_menu_drawer.h"
#include "widgets/calendar/month_calendar.h"

#include "screenshot.h"
#include "shown_screen.h"
#include "world.h"

#include <devserver.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QSignalSpy>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QCalendarWidget>
#include <QItemSelectionModel>
#include <QTableView>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QApplication>
#include <QTest>
#include <QSpontaneKeyEvent>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

// Takes the parsed value without checking for a failure, so it is meant for the well-formed
// literals of these tests.
boost::json::value parsed(std::string_view text)
{
    return json::parse(text).value();
}

// The defaults suit most tests: English and a window tall enough for a whole screen. The result
// carries both the screen and the root around it, and it has to stay in scope as long as the test
// uses either of them.
testsupport::ShownScreen<> showTimeScreens(QWidget* screen, const QString& locale = QStringLiteral("en"), QSize size = QSize(900, 1000))
{
    return testsupport::showScreen(screen, {.size = size, .locale = locale, .place = testsupport::ShowOptions::Pushed, .settle = 30});
}

// Clicks the middle of the day's cell through real mouse events, so the calendar's own rules, such
// as its range of days, apply. The day must have a cell on the month page shown. With the right
// button the request screen opens its dialog.
void tap(MonthCalendar* calendar, const QDate& day, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(calendar, button, {}, calendar->dayRect(day).center());
}

// Collects the card titles in the order findChildren meets them, which the callers compare with
// the order of the cards.
QStringList titles(const QWidget* scope)
{
    QStringList texts;
    for (const QLabel* label : scope->findChildren<QLabel*>(QStringLiteral("cardTitle")))
        texts << label->text();
    return texts;
}

} // namespace

// Drives the real screens against a test server that each test starts for itself through World. A
// test usually pins the clock, shows a screen, waits with the QTRY macros until its data has
// arrived, and then acts by mouse, by key or by calling the screen. Results are read back from the
// widgets, from the requests the server recorded and from its store. Server answers can be
// overridden, delayed or held to bring about refusals and overlaps. The clock must be set before
// the screen is built where the expected days depend on it.
class TestTimeScreens : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Both registrations are made once, before any test, because the reminder tests open task
        // and ticket pages. The ticket page is replaced by a label with the record's title, which
        // is enough to show that the right record reached the route.
        tasks::registerModule();
        routes::registerFactory(route::TicketDetailsScreen, [](const boost::json::value& record) {
            auto* probe = new QLabel(json::textOf(record.as_object().at("title")));
            probe->setObjectName(QStringLiteral("ticketProbe"));
            return probe;
        });
    }
    // Runs after each test and each data row, also after a failed one, so a pinned date cannot
    // leak into the next.
    void cleanup() { Clock::setNow(std::nullopt); }

    // Three events on 1 May, one at 09:30 on 2 May, one on 3 May and one of an unknown type: the dots,
    // their colours, and what a tap hands over.
    void scheduleDots()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        Clock::setNow(QDateTime(QDate(2025, 5, 10), QTime(10, 0)));
        world.server().setOverride(
            "api/getSchedule",
            {.body =
                 R"({"data":[)"
                 R"({"date":"2025-05-03","type":"time_off","data":{"id":1,"type":"annual_leave","status":"approved"}},)"
                 R"({"date":"2025-05-01","type":"time_sheet","data":{"start_time":"09:00","end_time":"17:00","is_overload":false}},)"
                 R"({"date":"2025-05-01","type":"reminder","data":{"model":"Task","description":"Call"}},)"
                 R"({"date":"2025-05-01","type":"time_off","data":{"id":2,"type":"x","status":"pending"}},)"
                 R"({"date":"2025-05-02 09:30:00","type":"time_sheet","data":{"start_time":"09:30","end_time":"12:00","is_overload":true}},)"
                 R"({"date":17,"type":"reminder","data":{}},)"
                 R"({"date":"2025-05-05","type":"training","data":{}}]})"});
        // The reply holds seven records, out of order and one with the number 17 for a date. That
        // one has no day to belong to, which leaves the six events counted below.
        auto shown = showTimeScreens(new ScheduleViewScreen);
        auto* screen = static_cast<ScheduleViewScreen*>(shown.screen.data());
        QTRY_VERIFY(!screen->isLoading());
        // All three types on this day count, whatever their data says.
        QCOMPARE(screen->_getEventsForDay(QDate(2025, 5, 1)).size(), std::size_t(3));
        QCOMPARE(screen->_getEventsForDay(QDate(2025, 5, 2)).size(), std::size_t(1)); // 09:30 is dotted
        // A type without a colour of its own still gets a dot, in grey.
        QCOMPARE(ScheduleViewScreen::markerColor("training"), ColorManager::material::grey);
        QCOMPARE(ScheduleViewScreen::markerColor("time_off"), ColorManager::mainColor);
        // The reply names 3 May first, then 1, 2 and 5 May. From 2 May on that leaves 3, 2 and 5
        // May, in this order: days are filtered but not sorted here.
        const auto fromSecond = screen->_getEventsFromSelectedDayOnward(QDate(2025, 5, 2));
        QCOMPARE(fromSecond.size(), std::size_t(3));
        QCOMPARE(json::textOf(fromSecond[0].at("date")), QStringLiteral("2025-05-03T00:00:00.000")); // reply order of the days
        const auto fromFirst = screen->_getEventsFromSelectedDayOnward(QDate(2025, 5, 1));
        QCOMPARE(fromFirst.size(), std::size_t(6));
        QCOMPARE(json::textOf(fromFirst[1].at("date")), QStringLiteral("2025-05-01T00:00:00.000"));

        MonthCalendar* calendar = screen->calendar();
        // The focus starts on 1 May, so finding it on 2 May further down proves that the tap moved
        // it.
        calendar->setFocusedDay(QDate(2025, 5, 1));
        const QImage picture = calendar->grab().toImage();
        // 2 May has a single event, so its dot has index 0, and its colour is read from the
        // painted picture and not from markerColor().
        const QPointF dot = calendar->dotCentre(QDate(2025, 5, 2), 0);
        QCOMPARE(picture.pixelColor(dot.toPoint()), ColorManager::primaryBTNColorYellow);
        tap(calendar, QDate(2025, 5, 2));
        QTRY_VERIFY(qobject_cast<DayDetailsScreen*>(shown.root->navigator()->topScreen()));
        auto* details = static_cast<DayDetailsScreen*>(shown.root->navigator()->topScreen());
        // The details screen sorts the days it was handed, so 3, 2 and 5 May show as 2, 3 and 5
        // May.
        QCOMPARE(details->days(), (QList<QDate>{QDate(2025, 5, 2), QDate(2025, 5, 3), QDate(2025, 5, 5)}));
        QCOMPARE(calendar->focusedDay(), QDate(2025, 5, 2));
        shown.root->navigator()->pop();
        testsupport::settle();
        // The schedule's range is 2020-01-01 to 2030-01-01: a shown day before it takes no tap, no details open.
        QCOMPARE(calendar->firstDay(), QDate(2020, 1, 1));
        QCOMPARE(calendar->lastDay(), QDate(2030, 1, 1));
        // The page of January 2020 begins in the last week of December, so 31 December 2019 has a
        // cell although it lies outside the range. The two checks that follow make sure of both,
        // otherwise the tap would prove nothing.
        calendar->setFocusedDay(QDate(2020, 1, 1));
        const QDate before(2019, 12, 31);
        QVERIFY(!calendar->dayRect(before).isEmpty());
        QVERIFY(!calendar->isEnabledDay(before));
        // The screen on top is remembered, and seen not to be a details screen, so the comparison
        // after the tap cannot pass because of one left open earlier.
        QWidget* const top = shown.root->navigator()->topScreen();
        QVERIFY(!qobject_cast<DayDetailsScreen*>(top));
        tap(calendar, before);
        testsupport::settle();
        QCOMPARE(shown.root->navigator()->topScreen(), top);
    }

    // The mouse wheel over the calendar scrolls the page around it; a sideways wheel (a touchpad's swipe)
    // turns the month, one step of it one month.
    void wheelOverTheCalendar()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        Clock::setNow(QDateTime(QDate(2025, 5, 10), QTime(10, 0)));
        // The window is only 420 high so that the page cannot fit and has something to scroll.
        auto shown = showTimeScreens(new ScheduleViewScreen, QStringLiteral("en"), QSize(900, 420));
        auto* screen = static_cast<ScheduleViewScreen*>(shown.screen.data());
        QTRY_VERIFY(!screen->isLoading());
        testsupport::settle();
        MonthCalendar* calendar = screen->calendar();
        QScrollBar* page = nullptr;
        // Climbs from the calendar to the nearest scroll area around it, as that is the one a
        // wheel event passed on by the calendar would reach.
        for (QWidget* up = calendar->parentWidget(); up && !page; up = up->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(up))
                page = area->verticalScrollBar();
        QVERIFY(page && page->maximum() > 0);
        // The delta is given as an angle, where 120 is one notch of a usual wheel, and the pixel
        // delta stays empty.
        const auto wheel = [&](QPoint delta) {
            const QPointF at = calendar->dayRect(QDate(2025, 5, 14)).center();
            QWheelEvent event(at, calendar->mapToGlobal(at), QPoint(), delta, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            // As the mouse sends it (sendEvent would not hand what the calendar leaves on to the page).
            QSpontaneKeyEvent::setSpontaneous(&event);
            qApp->notify(calendar, &event);
        };
        // Downwards by one notch: the page moves and the month must not.
        wheel(QPoint(0, -120));
        QVERIFY(page->value() > 0);
        QCOMPARE(calendar->shownMonth(), QDate(2025, 5, 1));
        const int scrolled = page->value();
        // Half a step is remembered but turns nothing. The second -60 brings the sum to -120 and
        // moves on to June, and a single +120 goes back to May.
        wheel(QPoint(-60, 0));
        QCOMPARE(calendar->shownMonth(), QDate(2025, 5, 1));
        wheel(QPoint(-60, 0));
        QCOMPARE(calendar->shownMonth(), QDate(2025, 6, 1));
        wheel(QPoint(120, 0));
        QCOMPARE(calendar->shownMonth(), QDate(2025, 5, 1));
        // Sideways turns must leave the page where the vertical wheel had put it.
        QCOMPARE(page->value(), scrolled);
    }

    // Events on 5, 6 and 8 January from 6 January: two sections in order; the reminder routes.
    void dayDetails()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        const auto events =
            parsed(
                R"([)"
                R"({"date":"2025-01-08T00:00:00.000","type":"time_sheet","data":{"start_time":"09:00","end_time":"17:00","is_overload":false}},)"
                R"({"date":"2025-01-05T00:00:00.000","type":"time_sheet","data":{"start_time":"09:00","end_time":"17:00","is_overload":true}},)"
                R"({"date":"2025-01-06T00:00:00.000","type":"time_off","data":{"id":1,"type":"annual_leave","status":"approved","availability":"Family"}},)"
                R"({"date":"2025-01-06T00:00:00.000","type":"reminder","data":{"model":"Task","description":"Call","item":{"id":3,"title":"Rack"}}}])")
                .as_array();
        auto shown = showTimeScreens(new DayDetailsScreen(QDate(2025, 1, 6), events));
        auto* details = static_cast<DayDetailsScreen*>(shown.screen.data());
        // 8 January comes first in the list and 5 January lies before the chosen day, so this
        // checks the sorting and the cut-off together. The two events of 6 January share one
        // section.
        QCOMPARE(details->days(), (QList<QDate>{QDate(2025, 1, 6), QDate(2025, 1, 8)}));
        QStringList bands;
        for (const QLabel* band : details->findChildren<QLabel*>(QStringLiteral("dayBand")))
            bands << band->text();
        QCOMPARE(bands, (QStringList{"Monday, January 6", "Wednesday, January 8"}));
        auto arabic = showTimeScreens(new DayDetailsScreen(QDate(2025, 1, 6), events), QStringLiteral("ar")); // named once in the window
        QCOMPARE(arabic.screen->findChild<QLabel*>("dayBand")->text(),
                 QLocale(QLocale::Arabic).toString(QDate(2025, 1, 6), "dddd, MMMM d"));
        // Cards follow the sections and, within a day, the order of the list. "Annual_leave" keeps
        // its underscore because this screen's word rule splits at spaces alone.
        QCOMPARE(titles(details),
                 (QStringList{"Time Off for Annual_leave is Approved", "Task Reminder", "Shift starts from 09:00 to 17:00"}));
        QCOMPARE(details->findChild<QLabel*>("overload")->text(), QStringLiteral("Overload : False"));

        // The target comes back as a widget without an owner, so the test holds it in a
        // unique_ptr. It is a page around the details, which is why the details are looked up
        // among its children.
        std::unique_ptr<QWidget> task(
            DayDetailsScreen::reminderTarget(parsed(R"({"model":"Task","item":{"id":3,"title":"Rack"}})").as_object()));
        QVERIFY(task->findChild<QWidget*>("TaskDetailsScreen"));
        std::unique_ptr<QWidget> ticket(
            DayDetailsScreen::reminderTarget(parsed(R"({"model":"Ticket","item":{"id":1,"title":"Printer"}})").as_object()));
        QCOMPARE(ticket->findChild<QLabel*>("ticketProbe")->text(), QStringLiteral("Printer"));
        // This reminder has an address and no item: it opens the link page although its model is
        // "Ticket".
        std::unique_ptr<QWidget> link(DayDetailsScreen::reminderTarget(parsed("{\"model\":\"Ticket\",\"url\":\"mailto:x\"}").as_object()));
        QCOMPARE(link->objectName(), QStringLiteral("openLinkPage"));

        // All events lie before 1 February, so no section is left and the screen says that nothing
        // is coming up.
        auto none = showTimeScreens(new DayDetailsScreen(QDate(2025, 2, 1), events));
        QVERIFY(none.screen->findChild<QLabel*>("noUpcoming"));
    }

    // A reminder holds only a part of its task ({"id", "name"}): the details open on the whole task read
    // by its id, or on the part where that read is refused; a subject edited from them leaves the task's
    // owners at the server either way.
    void reminderTaskKeepsItsOwners_data()
    {
        QTest::addColumn<bool>("readRefused");
        QTest::newRow("read whole") << false;
        QTest::newRow("read refused") << true;
    }
    void reminderTaskKeepsItsOwners()
    {
        QFETCH(bool, readRefused);
        testsupport::World world;
        QVERIFY(world.ready());
        // Both read paths are refused together, so the whole task cannot arrive by the other one.
        const QStringList reads{"api/fetchData", "api/getDataForChangedModels"};
        if (readRefused)
            for (const QString& path : reads)
                world.server().setOverride(path, {.status = 500});
        const auto events = parsed(R"([{"date":"2026-12-15","type":"reminder","data":{"model":"Task","description":"Patch",)"
                                   R"("remind_at_date":"2026-12-15 08:30","item":{"id":1,"name":"Quarterly server patching"}}}])")
                                .as_array();
        auto shown = showTimeScreens(new DayDetailsScreen(QDate(2026, 12, 15), events));
        ui::Navigator* navigator = shown.root->navigator();
        // The screen on top is noted before the click, because opening may wait for the read; the
        // test goes on once another screen has taken its place.
        QWidget* day = navigator->topScreen();
        shown.screen->findChild<QPushButton*>("reminderButton")->click();
        QTRY_VERIFY(navigator->topScreen() != day);
        QPointer<TaskDetailsScreen> details = navigator->topScreen()->findChild<TaskDetailsScreen*>();
        QVERIFY(details);
        // The owners tell the two cases apart: the reminder's part has no "employees", so the
        // field can be there only if the whole task was read.
        QCOMPARE(details->record().contains("employees"), !readRefused);
        // The server answers again from here on. The refusal was meant for the opening alone, and
        // the edit form needs its own data.
        for (const QString& path : reads)
            world.server().clearOverride(path);
        details->findChild<QToolButton*>("editButton")->click();
        QPointer<TaskForm> form;
        // The form is looked up anew on each try. Waiting for the state field's items matters,
        // since a state can be chosen only once its choices are loaded.
        QTRY_VERIFY((form = shown.root->findChild<EditTaskScreen*>()) && form->isReady() && form->field(TaskForm::State)->itemCount() > 0);
        form->subject()->setText(QStringLiteral("Patch the servers"));
        form->choose(TaskForm::State, QStringLiteral("in_progress"));
        // save() is a coroutine; waitFor() keeps the event loop running until it ends, so the
        // request can be sent and answered meanwhile.
        QCoro::waitFor(form->save());
        QTRY_VERIFY(!form);
        // The server's store is what counts: both owners must still be there, also when the form
        // was opened from a part that did not name them. Sending an empty list for the unknown
        // owners would wipe them.
        const auto* task = world.server().store().find("Task", "1");
        QCOMPARE(json::textOf(task->at("title")), QStringLiteral("Patch the servers"));
        QCOMPARE(task->at("employees").as_array().size(), std::size_t(2));
        QTRY_COMPARE(details->findChild<QLabel*>("taskTitle")->text(), QStringLiteral("Patch the servers"));
        // The owner lines are checked just for the whole record; after a refused read the test
        // asks nothing of them.
        if (!readRefused)
            QCOMPARE(TaskDetailsScreen::ownerLines(details->record()), QStringLiteral("1. Anna Price\n2. Bob Stone"));
    }

    // The list newest first (no date last), the search "week", the empty view for no hits; the calendar
    // reads its English day keys in Arabic too.
    void timesheets()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = showTimeScreens(new TimesheetViewScreen);
        auto* list = static_cast<TimesheetViewScreen*>(shown.screen.data());
        QTRY_COMPARE(list->proxy()->rowCount(), 5);
        QStringList names;
        for (int row = 0; row < 5; ++row)
            names << json::textOf(RecordListModel::recordOf(list->proxy()->index(row, 0))->at("name"));
        // The search below ignores case: "week" matches "Next WEEK" and "Week 12", which makes the
        // two rows.
        QCOMPARE(names, (QStringList{"Next WEEK", "Week 12", "January rota", "Holiday cover", "Old plan"}));
        list->searchEdit()->setText("week");
        QCOMPARE(list->proxy()->rowCount(), 2);
        list->searchEdit()->setText("zzz");
        QVERIFY(list->emptyView()->isVisibleTo(list));
        list->searchEdit()->clear();
        QCOMPARE(list->proxy()->rowCount(), 5);

        Clock::setNow(QDateTime(QDate(2026, 12, 10), QTime(9, 0)));
        // A copy of the stored record, so both rounds of the loop open the same sheet. Its days
        // used here are 14 December with two shifts, the 15th with one, the 16th with an
        // incomplete one and the 17th with none.
        const auto sheet = *world.server().store().find("ActualTimeSheet", "1");
        // Declared outside the loop because the pointers have to outlive the screens, which go at
        // the end of each round.
        QList<QPointer<ShiftTile>> fading; // a tile fading as its screen closes
        for (const char* locale : {"en", "ar"}) {
            auto opened = showTimeScreens(new TimesheetDetailsScreen(sheet), QString::fromLatin1(locale));
            auto* details = static_cast<TimesheetDetailsScreen*>(opened.screen.data());
            // Today is pinned to 10 December, yet the 14th is selected: a day outside the sheet is
            // moved to the nearest one inside it.
            QCOMPARE(details->selectedDay(), QDate(2026, 12, 14));
            // Month names in the interface's language.
            QCOMPARE(details->calendar()->title().startsWith(QStringLiteral("December")), QLatin1String(locale) == QLatin1String("en"));
            // The shifts are found in Arabic too, although the plan's day keys are English.
            QCOMPARE(details->dayList().size(), std::size_t(2));
            QCOMPARE(details->_getEventsForDay(QDate(2026, 12, 15)).size(), std::size_t(1));
            QTRY_VERIFY(details->colors().contains("1")); // the whole table, the numeric id as its text
            QTRY_VERIFY(!details->employees().empty());
            QCOMPARE(details->colors().value("2"), QStringLiteral("#f5c47b"));
            // This shift names no known employee and has no times, so each text falls back to its
            // placeholder.
            tap(details->calendar(), QDate(2026, 12, 16));
            testsupport::settle();
            QCOMPARE(details->findChild<QLabel*>("employeeName")->text(), QStringLiteral("Unknown"));
            QCOMPARE(details->findChild<QLabel*>("initials")->text(), QStringLiteral("U"));
            QCOMPARE(details->findChild<QLabel*>("hours")->text(), QStringLiteral("Work: -- - --"));
            // An empty day drops the tiles; the next day's show at once in their colours.
            tap(details->calendar(), QDate(2026, 12, 17));
            QVERIFY(details->findChild<QLabel*>("noEntries")->isVisibleTo(details));
            QVERIFY(details->eventList()->tiles().isEmpty());
            tap(details->calendar(), QDate(2026, 12, 14));
            QCOMPARE(details->eventList()->tiles().size(), 2);
            QVERIFY(!details->findChild<QLabel*>("noEntries")->isVisibleTo(details));
            QVERIFY(!details->eventList()->tiles().first()->isFading());
            // With no tile left from the day before there is no colour to fade from, so the new
            // tile must have its final colour at once.
            QCOMPARE(details->eventList()->tiles().first()->color(), timesheets::colorOf(details->colors().value("1")));
            // Another day: the first tile fades; the screen closes in the middle of it.
            tap(details->calendar(), QDate(2026, 12, 15));
            // From two tiles to one: the first is kept and given the next employee's colour, which
            // starts its fade, and the second goes. No event loop runs between the tap and these
            // checks, so the fade cannot have ended.
            QCOMPARE(details->eventList()->tiles().size(), 1);
            QVERIFY(details->eventList()->tiles().first()->isFading());
            fading << details->eventList()->tiles().first();
        }
        // The screens have gone with their tiles, and the fades with them: nothing of theirs runs on.
        QTRY_VERIFY(std::all_of(fading.cbegin(), fading.cend(), [](const QPointer<ShiftTile>& tile) { return tile.isNull(); }));
        testsupport::settle();
    }

    // Back from a timesheet's calendar while its tiles fade, then Menu → "Time Off Request" at once:
    // the request screen comes up and the details screen, its tiles and their fades are gone.
    void backWhileFadingThenTimeOff()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // The permissions must be stored before the drawer is built, since its menu entries depend
        // on them.
        QVERIFY(
            QCoro::waitFor(CacheHelper::saveData(QStringLiteral("permissions"), QStringLiteral("[35010,35070]"), session::Work::now())));
        Clock::setNow(QDateTime(QDate(2026, 12, 10), QTime(9, 0)));
        // The stack is built by hand here: a home frame with the drawer, the timesheet list above
        // it and the details on top. Back from the details followed by the drawer of the frame
        // below is the overlap under test.
        auto root = testsupport::makeRoot(QSize(900, 1000));
        auto* host = new ui::ScreenFrame;
        host->setBody(new QWidget);
        host->setStartDrawer([] { return new SideMenuDrawer; });
        root->setHome(host);
        root->navigator()->push(new TimesheetViewScreen);
        QPointer<TimesheetDetailsScreen> details = new TimesheetDetailsScreen(*world.server().store().find("ActualTimeSheet", "1"));
        root->navigator()->push(details);
        testsupport::settle();
        QTRY_VERIFY(details->colors().contains("1"));
        // Two taps in a row without settling, so the tile of the 14th is reused for the 15th and
        // is still fading when Back is clicked.
        tap(details->calendar(), QDate(2026, 12, 14));
        tap(details->calendar(), QDate(2026, 12, 15));
        QPointer<ShiftTile> tile = details->eventList()->tiles().first();
        QVERIFY(tile->isFading());
        details->findChild<QToolButton*>("backButton")->click();
        // Opened straight after Back, with no settling in between, so that the details screen may
        // still be on its way out.
        host->openStartDrawer();
        auto* menu = qobject_cast<SideMenuDrawer*>(host->openDrawerWidget());
        QVERIFY(menu);
        QAbstractButton* timeOff = nullptr;
        // The entry is found by its key and not by its text, which depends on the language.
        for (auto* button : menu->findChildren<QAbstractButton*>(QStringLiteral("menuEntry")))
            if (button->property("menuKey").toString() == QLatin1String("availabilityRequest"))
                timeOff = button;
        QVERIFY(timeOff);
        timeOff->click();
        // Both are guarded pointers and turn null when their objects are deleted; a tile kept
        // alive by its animation would be noticed here.
        QTRY_VERIFY(details.isNull() && tile.isNull()); // and the fade with its tile
        testsupport::settle();
        QVERIFY(qobject_cast<NewAvailabilityRequestScreen*>(root->navigator()->topScreen()));
    }

    // The tiles are kept and rebound: a colour change fades from the colour shown, texts change at once,
    // a new day in the middle of a fade ends on that day, extra tiles show at once and surplus ones go.
    void shiftTiles()
    {
        // The ids mix numbers and texts on purpose, and id 1 occurs twice, as 1 and as "1".
        // Lookups go by the id's text, and the first match wins.
        const auto employees =
            parsed(
                R"([{"id":1,"name":"Amira Haddad"},{"id":2,"name":"Daniel Brooks"},{"id":"3","name":"Lee Chan"},{"id":"1","name":"Other"}])")
                .as_array();
        const QHash<QString, QString> colors{{"1", "#6758ea"}, {"2", "#f5c47b"}, {"3", "#e53935"}};
        const auto day = [](std::string_view text) { return parsed(text).as_array(); };
        AnimatedEventList list(day(R"([{"employee_id":1,"start_time":"09:00","end_time":"17:00"},)"
                                   R"({"employee_id":2,"start_time":"08:00","end_time":"18:00","isOverload":true}])"),
                               colors, employees);
        list.resize(600, 300);
        list.show();
        // Tiles are fetched afresh by index each time, because setShifts() may add or remove some.
        const auto tile = [&list](int index) { return list.tiles().at(index); };
        const auto text = [&](int index, const char* name) { return tile(index)->findChild<QLabel*>(name)->text(); };
        QCOMPARE(tile(0)->color(), QColor("#6758ea"));
        QCOMPARE(text(0, "employeeName"), QStringLiteral("Amira Haddad")); // the first employee of an id
        QVERIFY(!tile(0)->isFading());
        QVERIFY(tile(1)->findChild<QLabel*>("overload")->isVisibleTo(tile(1)));

        // Three cases in one call: tile 0 goes from employee 1 to 2 and has to fade, tile 1 stays
        // with employee 2 and its colour, and tile 2 is new. None of the shifts has "isOverload",
        // so the mark on tile 1 must go.
        list.setShifts(day(R"([{"employee_id":"2","start_time":"10:00"},{"employee_id":2},{"employee_id":3}])"), colors, employees);
        QCOMPARE(list.tiles().size(), 3);
        QVERIFY(tile(0)->isFading());
        QCOMPARE(tile(0)->color(), QColor("#6758ea")); // from the colour shown
        QCOMPARE(tile(0)->targetColor(), QColor("#f5c47b"));
        QVERIFY(!tile(1)->isFading()); // same colour: nothing to fade
        QVERIFY(!tile(1)->findChild<QLabel*>("overload")->isVisibleTo(tile(1)));
        QVERIFY(!tile(2)->isFading()); // new
        QCOMPARE(tile(2)->color(), QColor("#e53935"));
        QCOMPARE(text(0, "employeeName"), QStringLiteral("Daniel Brooks"));
        QCOMPARE(text(0, "initials"), QStringLiteral("DB"));
        // The missing end time shows as "--", while the start time is kept.
        QCOMPARE(text(0, "hours"), QStringLiteral("Work: 10:00 - --"));
        QCOMPARE(text(2, "employeeName"), QStringLiteral("Lee Chan"));

        // Waits until the fade has left its first colour, so the next change arrives after it has
        // begun.
        QTRY_VERIFY(tile(0)->color() != QColor("#6758ea")); // partway through its fade (or at its end)
        QPointer<ShiftTile> dropped = tile(2);
        // Tile 0 gets a new target while on its way to employee 2's colour, and employee 9 is in
        // neither the colours nor the employees. The third tile is surplus.
        list.setShifts(day(R"([{"employee_id":3,"end_time":"12:00"},{"employee_id":9}])"), colors, employees);
        QCOMPARE(list.tiles().size(), 2);
        QTRY_VERIFY(!dropped);
        QTRY_VERIFY(!tile(0)->isFading() && !tile(1)->isFading());
        // The fade ends on the colour of the last shifts, #e53935, and not on #f5c47b, which the
        // earlier fade was heading for.
        QCOMPARE(tile(0)->color(), QColor("#e53935"));
        QCOMPARE(tile(1)->color(), QColor("#cccccc"));
        QCOMPARE(text(1, "employeeName"), QStringLiteral("Unknown"));
        // color() is a stored value, so the picture is checked as well. The point lies 18 pixels
        // above the middle of the initials, inside the circle but clear of the letters.
        const QImage picture = list.grab().toImage();
        const QPoint circle = tile(0)->geometry().topLeft() + tile(0)->findChild<QLabel*>("initials")->geometry().center();
        QCOMPARE(picture.pixelColor(circle - QPoint(0, 18)), QColor("#e53935")); // above the initials
    }

    // Without 35070: no ALL/ME, the employee filter, no Yes/No. With it: ALL without a filter, ME then
    // ALL, a late ALL answer after ME dropped, approving reloads.
    void requestModes()
    {
        testsupport::World world({.user = "staff"});
        QVERIFY(world.ready());
        Clock::setNow(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
        auto staff = showTimeScreens(new NewAvailabilityRequestScreen);
        auto* mine = static_cast<NewAvailabilityRequestScreen*>(staff.screen.data());
        QVERIFY(!mine->allButton() && !mine->showsAll());
        QTRY_VERIFY(!world.server().requestsTo("api/fetchData").isEmpty());
        // Without the permission the screen itself narrows the read to the signed-in employee,
        // here the one with id 2.
        QVERIFY(
            world.server().requestsTo("api/fetchData").constLast().body.contains(R"("filters":[{"value":[2],"attribute":"employee_id"}])"));
        QTRY_COMPARE(mine->dayList().size(), std::size_t(2)); // Dentist and Car
        QVERIFY(!mine->findChild<QPushButton*>("approve"));

        // The same world goes on with another user, so later requests are recorded behind those of
        // the first, and constLast() picks the newest.
        QVERIFY(world.signIn("admin"));
        auto admin = showTimeScreens(new NewAvailabilityRequestScreen);
        auto* all = static_cast<NewAvailabilityRequestScreen*>(admin.screen.data());
        QVERIFY(all->allButton() && all->showsAll());
        QTRY_COMPARE(all->dayList().size(), std::size_t(3));
        QVERIFY(!world.server().requestsTo("api/fetchData").constLast().body.contains("filters"));
        QVERIFY(all->findChild<QPushButton*>("approve"));
        // The cards are bound a turn after the list (slow under the sanitizers).
        const auto reasons = [all] {
            QStringList texts;
            for (const QLabel* reason : all->findChildren<QLabel*>("Reason"))
                if (reason->isVisibleTo(all))
                    texts << reason->text();
            return texts;
        };
        QTRY_VERIFY(reasons().contains("Annual Leave") && reasons().contains("Sick Leave"));

        // The two counts differ, one entry for ME and three for ALL, so each switch can be told
        // from the other by the size of the day's list.
        all->setShowAll(false);
        QTRY_COMPARE(all->dayList().size(), std::size_t(1));
        all->setShowAll(true);
        QTRY_COMPARE(all->dayList().size(), std::size_t(3));
        // ALL answers late, ME at once: ME stays.
        world.server().setOverride(
            "api/fetchData",
            {.body =
                 R"({"data":{"data":[{"id":9,"date":"2026-12-14","type":"x","status":"pending","employee_id":5,"availability":"Late"},{"id":8,"date":"2026-12-14","type":"x","status":"pending","employee_id":6,"availability":"Late"}]}})",
             .delay = 400ms});
        QSignalSpy loaded(all, &NewAvailabilityRequestScreen::loaded);
        // Created before the switch, so it counts the replies from this point on. The late answer
        // holds two records, a number neither mode gives otherwise, and would be noticed if it
        // were applied.
        const testsupport::RepliesSeen replies(world.server());
        all->setShowAll(true);
        QTRY_VERIFY(replies.asked("api/fetchData") >= 1); // ALL's read is on its way, to be answered late
        // The override is lifted only after the server has seen ALL's read; lifted earlier, that
        // read would get the usual quick answer and nothing would overlap. ME's read is then
        // answered at once.
        world.server().clearOverride("api/fetchData");
        all->setShowAll(false);
        QTRY_COMPARE(all->dayList().size(), std::size_t(1));
        QVERIFY(replies.allAnswered("api/fetchData", 2)); // ALL's late answer too
        // Repeated after both answers are in: the first check could pass just because ALL's had
        // not arrived yet.
        QCOMPARE(all->dayList().size(), std::size_t(1));
        QVERIFY(!all->showsAll());

        // Approving reloads the requests.
        const int reads = int(world.server().requestsTo("api/fetchData").size());
        all->findChild<QPushButton*>("approve")->click();
        QTRY_VERIFY(world.server().requestsTo("api/fetchData").size() > reads);
        // The reload comes after the approval was answered, so the stored status can be read
        // without waiting.
        QCOMPARE(json::textOf(world.server().store().find("EmployeeAvailabilityForm", "1")->at("status")), QStringLiteral("approved"));
    }

    // A long press on yesterday does nothing; on today it opens the dialog with that day. The dialog:
    // Submit needs an employee and a leave type; end before start; equal dates; "Sick Leave" sent as
    // "medical_appointments"; a refused create keeps the dialog.
    void requestDialog()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        Clock::setNow(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
        auto shown = showTimeScreens(new NewAvailabilityRequestScreen);
        auto* screen = static_cast<NewAvailabilityRequestScreen*>(shown.screen.data());
        // The signal is emitted directly, with the pressed day first. Being before the pinned
        // today, it must open nothing, which is checked after settling because an opening would
        // take a turn.
        emit screen->calendar()->dayLongPressed(QDate(2026, 12, 13), QDate(2026, 12, 14));
        testsupport::settle();
        QVERIFY(!shown.root->navigator()->topPopup());
        tap(screen->calendar(), QDate(2026, 12, 15), Qt::RightButton);
        QTRY_VERIFY(shown.root->navigator()->topPopup());
        auto* dialog = shown.root->navigator()->topPopup()->findChild<AvailabilityRequestDialog*>();
        QVERIFY(dialog);
        // The pressed day fills the start date alone; the end is left for the user.
        QCOMPARE(dialog->startField()->text(), QStringLiteral("2026-12-15"));
        QVERIFY(dialog->endField()->text().isEmpty());
        QTRY_VERIFY(!dialog->isLoadingEmployees());
        // The button is checked with neither choice made, with the employee alone, with both, and
        // with the employee taken away again. The dates and the reason do not hold it back; they
        // are checked on submitting.
        QVERIFY(!dialog->submitButton()->isEnabled());
        dialog->chooseEmployee(QStringLiteral("3"));
        QVERIFY(!dialog->submitButton()->isEnabled());
        dialog->leaveTypeBox()->setCurrentIndex(dialog->leaveTypeBox()->findText("Sick Leave"));
        QVERIFY(dialog->submitButton()->isEnabled());
        dialog->chooseEmployee(std::nullopt);
        QVERIFY(!dialog->submitButton()->isEnabled());
        dialog->chooseEmployee(QStringLiteral("3"));

        // The end-date picker opens on today's local date, that very day highlighted; a pick fills it.
        Clock::setNow(QDateTime(QDate(2026, 12, 14), QTime(0, 30)));
        QTest::mouseClick(dialog->endField(), Qt::LeftButton);
        QTRY_VERIFY(shown.root->findChild<QCalendarWidget*>("datePicker"));
        auto* calendar = shown.root->findChild<QCalendarWidget*>("datePicker");
        QCOMPARE(calendar->selectedDate(), QDate(2026, 12, 14));
        QCOMPARE(calendar->minimumDate(), QDate(2020, 1, 1));
        QCOMPARE(calendar->maximumDate(), QDate(2100, 1, 1));
        // QCalendarWidget shows its days in an inner table. The selected cell is read there
        // because the highlight is what the user sees, and at half past midnight a date taken in
        // another time zone could be off by a day.
        const auto cells = calendar->findChild<QTableView*>()->selectionModel()->selectedIndexes();
        QCOMPARE(cells.size(), 1);
        QCOMPARE(cells[0].data().toInt(), 14);
        // Closes the picker with a date as its result, as a pick would, and the field has to take
        // it over.
        ui::closePopup(calendar, QDate(2026, 12, 16));
        QTRY_COMPARE(dialog->endField()->text(), QStringLiteral("2026-12-16"));
        dialog->endField()->clear();

        // The end date was cleared and no reason typed, so both fields report an error in one
        // attempt and nothing is sent.
        QCoro::waitFor(dialog->_submitForm());
        QCOMPARE(dialog->errorText("End Date"), QStringLiteral("End Date is required"));
        QCOMPARE(dialog->errorText("Reason"), QStringLiteral("Reason is required"));
        dialog->reasonField()->setPlainText("Flu");
        // Three days before the start: this is reported in the message bar, and still no create
        // request has reached the server.
        dialog->setDates("2026-12-15", "2026-12-12");
        QCoro::waitFor(dialog->_submitForm());
        QTRY_VERIFY(shown.root->findChild<ui::MessageBar*>()->findChild<QLabel*>());
        QVERIFY(world.server().requestsTo("api/create").isEmpty());

        // Equal dates are a valid one-day request, so this attempt is sent and meets the server's
        // refusal.
        dialog->setDates("2026-12-15", "2026-12-15");
        world.server().setOverride("api/create", {.status = 422, .body = R"({"message":"The type is invalid."})"});
        QCoro::waitFor(dialog->_submitForm());
        // The same dialog must still be there with its input, since the next submit goes out
        // without filling anything in again.
        QCOMPARE(shown.root->navigator()->topPopup()->findChild<AvailabilityRequestDialog*>(), dialog);
        world.server().clearOverride("api/create");
        QCoro::waitFor(dialog->_submitForm());
        QTRY_VERIFY(!shown.root->navigator()->topPopup());
        // The last request is taken because the refused attempt was recorded too.
        const auto sent = json::parse(world.server().requestsTo("api/create").constLast().body).value().as_object();
        // Compared as serialized text, so the order of the fields counts as well as their values.
        // The employee goes out as the text "3".
        QCOMPARE(
            QString::fromStdString(json::serialize(sent)),
            QStringLiteral(
                R"({"date":"2026-12-15","end_date":"2026-12-15","availability":"Flu","type":"medical_appointments","employee_id":"3"})"));
    }

    // While Submit is on its way, Cancel, a tap beside the dialog, Escape and Back do nothing, and nothing
    // typed or picked changes the request; once stored it closes and says so, one request filed, with the
    // reason it showed.
    void requestDialogWhileSending_data()
    {
        QTest::addColumn<QString>("attempt");
        // The row's name is also its value, so a failure names the way of closing that was tried.
        for (const char* attempt : {"Cancel", "a tap beside", "Escape", "Back"})
            QTest::newRow(attempt) << QString::fromLatin1(attempt);
    }
    void requestDialogWhileSending()
    {
        QFETCH(QString, attempt);
        testsupport::World world;
        QVERIFY(world.ready());
        Clock::setNow(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
        auto shown = showTimeScreens(new NewAvailabilityRequestScreen);
        auto* screen = static_cast<NewAvailabilityRequestScreen*>(shown.screen.data());
        ui::Navigator* navigator = shown.root->navigator();
        tap(screen->calendar(), QDate(2026, 12, 15), Qt::RightButton);
        QTRY_VERIFY(navigator->topPopup());
        QPointer<AvailabilityRequestDialog> dialog = navigator->topPopup()->findChild<AvailabilityRequestDialog*>();
        QVERIFY(dialog);
        QTRY_VERIFY(!dialog->isLoadingEmployees());
        dialog->chooseEmployee(QStringLiteral("3"));
        dialog->leaveTypeBox()->setCurrentIndex(dialog->leaveTypeBox()->findText("Annual Leave"));
        dialog->setDates("2026-12-15", "2026-12-16");
        dialog->reasonField()->setPlainText("Visit");
        // Both counts are taken before submitting, so the end of the test can ask for exactly one
        // more request and one more record.
        const qsizetype before = world.server().requestsTo("api/create").size();
        const qsizetype stored = world.server().store().records("EmployeeAvailabilityForm").size();
        // The server keeps the create request unanswered until release(), so the test does not
        // depend on timing. Waiting for a held count of 1 makes sure the request has arrived
        // before anything is tried.
        world.server().hold("api/create");
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QTRY_COMPARE(world.server().heldCount("api/create"), 1);
        // What does nothing meanwhile looks it: Cancel is disabled, and Submit shows a small white ring
        // in place of its label.
        QVERIFY(!dialog->findChild<QPushButton*>("cancel")->isEnabled());
        QVERIFY(!dialog->submitButton()->isEnabled());
        // The label is gone while the ring turns, so the accessible name has to go on telling a
        // screen reader what the button is.
        QVERIFY(dialog->submitButton()->text().isEmpty());
        QCOMPARE(dialog->submitButton()->accessibleName(), QStringLiteral("Submit"));
        const QWidget* ring = dialog->submitButton()->findChild<QWidget*>(QStringLiteral("submittingRing"));
        QVERIFY(ring && ring->isVisible() && ring->width() <= 24);

        // Remembering the layer itself, and not just that there is one, catches a dialog that was
        // closed and opened anew.
        QWidget* layer = navigator->topPopup();
        if (attempt == QLatin1String("Cancel"))
            QTest::mouseClick(dialog->findChild<QPushButton*>("cancel"), Qt::LeftButton);
        else if (attempt == QLatin1String("a tap beside"))
            QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(2, 2));
        else if (attempt == QLatin1String("Escape"))
            QTest::keyClick(dialog->reasonField(), Qt::Key_Escape);
        else
            navigator->requestBack();
        testsupport::settle();
        QVERIFY2(dialog && navigator->topPopup() == layer, "the dialog closed while its request was on its way");
        // Typing and the date field are tried after each way of closing. " home" must not reach
        // the text, which would otherwise differ from the request already sent.
        dialog->reasonField()->setFocus();
        QTest::keyClicks(dialog->reasonField(), QStringLiteral(" home"));
        QTest::mouseClick(dialog->endField(), Qt::LeftButton);
        testsupport::settle();
        QCOMPARE(dialog->reasonField()->toPlainText(), QStringLiteral("Visit"));
        QVERIFY2(!shown.root->findChild<QCalendarWidget*>("datePicker"), "a picker opened while the request was on its way");

        world.server().release("api/create");
        // The guarded pointer turns null when the dialog is deleted, which happens only now that
        // the request has been answered.
        QTRY_VERIFY(!dialog);
        QTRY_VERIFY(!navigator->topPopup());
        // Gathers all message bars, as more than one may be up, and doubles as the text of the
        // failure message.
        const auto said = [&shown] {
            QStringList texts;
            for (const auto* text : shown.root->findChildren<QLabel*>(QStringLiteral("messageBarText")))
                texts << text->text();
            return texts.join(QStringLiteral(" | "));
        };
        QTRY_VERIFY2(said().contains(QStringLiteral("Created successfully")), qPrintable(said()));
        QCOMPARE(world.server().requestsTo("api/create").size(), before + 1);
        QCOMPARE(world.server().store().records("EmployeeAvailabilityForm").size(), stored + 1);
        // The reason that was sent is the one typed before submitting, without " home".
        QCOMPARE(json::textOf(world.server().requestsTo("api/create").constLast().json()->as_object().at("availability")),
                 QStringLiteral("Visit"));
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("locale");
        // Six screens in two languages make twelve rows, named like "day-ar"; Arabic also covers
        // the right-to-left layout.
        for (const char* screen : {"schedule", "day", "timesheet", "timesheets", "timeoff", "dialog"})
            for (const char* locale : {"en", "ar"})
                QTest::addRow("%s-%s", screen, locale) << screen << locale;
    }
    void pictures()
    {
        QFETCH(QString, screen);
        QFETCH(QString, locale);
        testsupport::World world;
        QVERIFY(world.ready());
        Clock::setNow(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
        QWidget* widget = nullptr;
        if (screen == QLatin1String("schedule")) {
            auto* schedule = new ScheduleViewScreen;
            widget = schedule;
        } else if (screen == QLatin1String("day")) {
            // This schedule is never shown. It is loaded just for its events, which are handed to
            // the details screen the way a tap on the day would do it, and it goes at the end of
            // the branch.
            ScheduleViewScreen source;
            QTRY_VERIFY(!source.isLoading());
            widget = new DayDetailsScreen(QDate(2026, 12, 14), source._getEventsFromSelectedDayOnward(QDate(2026, 12, 14)));
        } else if (screen == QLatin1String("timesheet")) {
            widget = new TimesheetDetailsScreen(*world.server().store().find("ActualTimeSheet", "1"));
        } else if (screen == QLatin1String("timesheets")) {
            widget = new TimesheetViewScreen;
        } else {
            // Serves both "timeoff" and "dialog"; the dialog is opened further down, once the
            // screen has its requests.
            widget = new NewAvailabilityRequestScreen;
        }
        auto shown = showTimeScreens(widget, locale);
        testsupport::settle(300);
        // Starts as the whole screen and is narrowed below to the widget that matters most in the
        // picture. The "day" and "timesheets" screens match none of the casts and keep it.
        QWidget* key = widget;
        if (auto* schedule = qobject_cast<ScheduleViewScreen*>(widget)) {
            QTRY_VERIFY(!schedule->isLoading());
            key = schedule->calendar();
        } else if (auto* requests = qobject_cast<NewAvailabilityRequestScreen*>(widget)) {
            QTRY_VERIFY(!requests->dayList().empty());
            key = requests->calendar();
            if (screen == QLatin1String("dialog")) {
                // Not waited for, because the test has to go on while the dialog is open in order
                // to fill it and take the picture.
                detach(requests->_openAvailabilityDialog(QDate(2026, 12, 15)));
                QTRY_VERIFY(shown.root->navigator()->topPopup());
                auto* dialog = shown.root->navigator()->topPopup()->findChild<AvailabilityRequestDialog*>();
                QTRY_VERIFY(!dialog->isLoadingEmployees());
                // An employee is chosen but no leave type, so the picture shows a partly filled
                // dialog.
                dialog->chooseEmployee(QStringLiteral("3"));
                key = dialog->submitButton();
            }
        } else if (auto* sheet = qobject_cast<TimesheetDetailsScreen*>(widget)) {
            // Names and colours come by separate reads; a picture taken after the first alone
            // would show placeholders.
            QTRY_VERIFY(!sheet->employees().empty() && !sheet->colors().isEmpty());
            key = sheet->calendar();
        }
        // A second pause, since the data waited for above still has to be laid out and painted.
        testsupport::settle(150);
        QUENRIDGE_VERIFY_PICTURE(shown.root.get(), "time-" + screen + "-" + locale, key);
    }
};

// As in other test files with their class in the .cpp, the .moc include has to come after the
// class it describes.
QUENRIDGE_TEST_MAIN(TestTimeScreens)
#include "tst_time_screens.moc"
