// How fast a year-long timesheet opens, run by hand: build/bench/timesheet_bench
//
// A timesheet of 366 days (all of 2024) with 40 shifts on each day, in its "assignment" text; a local
// devserver answers the employee and colour lookups for the 40 employees.
// Decode: the text read into shifts by day, on its own. Built: creating the timesheet's calendar screen,
// which decodes the text itself and lays out the 40 tiles of the day shown. First paint: from creating
// it to the first paint of its month (42 days, 40 dots under each); screen memory: how much the resident
// memory grew with the open screen (the first round shows all of it; later ones reuse what the previous
// screen gave back).
// Month: one more paint of the month once names and colours are in. Next day: from tapping the next
// day, whose shifts are in other employees' colours, to the next paint; fade CPU: the processor time
// the process spends in the 400 ms in which the 40 tiles fade to their new colours (300 ms). Faults: the
// minor page faults from creating the screen to its first paint (first touches of fresh memory, which
// cost this machine some 50 microseconds each and make most of the opening time).
#include "bench_support.h"
#include "core/clock.h"
#include "devserver.h"
#include "modules/timesheet/timesheet_view_screen.h"
#include "shared/local/cache_helper.h"
#include "ui/root.h"
#include "widgets/calendar/month_calendar.h"

#include <boost/json/serialize.hpp>

#include <QApplication>
#include <QEventLoop>
#include <QLocale>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <string>

#include <sys/resource.h>

namespace {

constexpr int shiftsPerDay = 40;
const QDate firstDay(2024, 1, 1);
const QDate lastDay(2024, 12, 31);

std::string assignment()
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    boost::json::object days;
    for (QDate day = firstDay; day <= lastDay; day = day.addDays(1)) {
        boost::json::array shifts;
        shifts.reserve(shiftsPerDay);
        // Each day starts the roll one employee further, so neighbouring days differ in every tile.
        for (int slot = 0; slot < shiftsPerDay; ++slot) {
            const int employee = (slot + day.dayOfYear()) % shiftsPerDay + 1;
            shifts.push_back(boost::json::object{{"employee_id", std::to_string(employee)},
                                                 {"start_time", employee % 2 ? "09:00" : "13:00"},
                                                 {"end_time", employee % 2 ? "17:00" : "21:00"},
                                                 {"isOverload", employee % 7 == 0}});
        }
        days[english.toString(day, QStringLiteral("ddd MMM dd yyyy")).toStdString()] = std::move(shifts);
    }
    return boost::json::serialize(days);
}

void serveLookups(devserver::Server& server)
{
    boost::json::object names;
    boost::json::array colors;
    for (int employee = 1; employee <= shiftsPerDay; ++employee) {
        names[std::to_string(employee)] = "Employee " + std::to_string(employee);
        const QColor color = QColor::fromHsv(employee * 8, 160, 220);
        colors.push_back(boost::json::object{{"employee_id", std::to_string(employee)}, {"color", color.name().toStdString()}});
    }
    server.route("GET", QStringLiteral("api/getEmployees"),
                 [names](const devserver::Request&) { return devserver::Response::json(200, names); });
    server.route("GET", QStringLiteral("api/getColorEmployees"),
                 [colors](const devserver::Request&) { return devserver::Response::json(200, colors); });
}

// Minor page faults of the process so far: first touches of fresh memory, slow on this kind of machine.
long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

double msSince(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir dir;
    if (!bench::openStores(dir, "timesheet_bench"))
        return 1;
    devserver::Server server;
    if (!server.listenLocal()) {
        std::fprintf(stderr, "timesheet_bench: cannot listen\n");
        return 1;
    }
    serveLookups(server);
    QCoro::waitFor(CacheHelper::saveData(QStringLiteral("link"), server.baseUrl(), session::Work::now()));
    QCoro::waitFor(CacheHelper::saveData(QStringLiteral("token"), QStringLiteral("bench"), session::Work::now()));
    Clock::setNow(QDateTime(QDate(2024, 6, 12), QTime(10, 0)));

    const std::string text = assignment();
    std::printf("assignment: 366 days x %d shifts, %zu bytes\n\n", shiftsPerDay, text.size());
    bench::Figures figures;
    std::printf("%-6s %10s\n", "round", "decode");
    for (int round = 1; round <= 5; ++round) {
        QElapsedTimer clock;
        clock.start();
        const auto plan = timesheets::decodePlanUtf8(text);
        const double decoded = msSince(clock);
        if (plan.size() != 366 || plan.first().size() != shiftsPerDay)
            std::fprintf(stderr, "timesheet_bench: %lld days decoded\n", static_cast<long long>(plan.size()));
        std::printf("%-6d %7.1f ms\n", round, decoded);
        figures.add("timesheet-assignment-decode", decoded);
    }

    const boost::json::object record{{"id", 1},
                                     {"name", "Year plan"},
                                     {"status", "confirmed"},
                                     {"s_date", "2024-01-01"},
                                     {"e_date", "2024-12-31"},
                                     {"created_at", "2023-12-20T08:00:00.000000Z"},
                                     {"assignment", text}};
    bench::PaintProbe probe;
    app.installEventFilter(&probe);
    std::printf("\n%-6s %10s %12s %8s %10s %10s %10s %14s\n", "round", "built", "first paint", "faults", "month", "next day", "fade CPU",
                "screen memory");
    for (int round = 1; round <= 5; ++round) {
        ui::Root root;
        root.resize(900, 1000);
        root.show();
        app.processEvents();
        const long before = residentKiB();
        const long faultsBefore = minorFaults();
        QElapsedTimer clock;
        probe.matches = bench::isA<MonthCalendar>;
        probe.painted = false;
        clock.start();
        auto* screen = new TimesheetDetailsScreen(record);
        root.setHome(screen);
        const double built = msSince(clock);
        const double opened = bench::waitForPaint(probe, clock);
        const long faults = minorFaults() - faultsBefore;
        // The lookups arrive and the tiles fade to their colours.
        QEventLoop arrived;
        QTimer::singleShot(1000, &arrived, &QEventLoop::quit);
        arrived.exec();
        if (screen->employees().empty() || screen->colors().isEmpty())
            std::fprintf(stderr, "timesheet_bench: the lookups did not arrive\n");
        const long held = residentKiB() - before;

        clock.restart();
        screen->calendar()->repaint();
        const double month = msSince(clock);

        const QDate next = screen->selectedDay().addDays(1);
        probe.painted = false;
        const std::clock_t cpu = std::clock();
        clock.restart();
        emit screen->calendar()->dayTapped(next, next);
        const double switched = bench::waitForPaint(probe, clock);
        // Waits (without spinning) until the fades have ended.
        QEventLoop settle;
        QTimer::singleShot(400, &settle, &QEventLoop::quit);
        settle.exec();
        const double fadeCpu = double(std::clock() - cpu) * 1000.0 / CLOCKS_PER_SEC;
        if (screen->eventList()->tiles().size() != shiftsPerDay)
            std::fprintf(stderr, "timesheet_bench: %lld tiles shown\n", static_cast<long long>(screen->eventList()->tiles().size()));
        std::printf("%-6d %7.1f ms %9.1f ms %8ld %7.1f ms %7.1f ms %7.1f ms %10ld KiB\n", round, built, opened, faults, month, switched,
                    fadeCpu, held);
        figures.add("timesheet-open", opened);
        figures.add("timesheet-month-switch", month);
        figures.add("timesheet-next-day", switched);
        root.setHome(new QWidget);
        app.processEvents();
    }
    std::printf("\nresident at the end: %ld KiB\n", residentKiB());
    figures.print();
    return 0;
}
