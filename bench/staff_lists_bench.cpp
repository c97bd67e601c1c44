// How fast the staff lists open over cached pages, run by hand: build/bench/staff_lists_bench
//
// The employee list over a page "EmployeeF0P1" of 1,000 employees (half active, half not): from creating
// the screen to the first paint of a card, and from a tap on "Not Active" to the next paint of a card.
// The team list over a page "TeamF0P1" of 500 teams of twelve members each: from creating the screen to
// the first paint of a card. No server answers: the role and employee-name lookups fail at once and the
// lists read their pages from the cache.
#include "bench_support.h"
#include "Api/api_types.h"
#include "modules/employee_team/teams_view_screen.h"
#include "modules/employees/employees_view_screen.h"
#include "shared/list/record_list_loader.h"
#include "shared/list/record_list_model.h"
#include "shared/local/hive_service.h"
#include "ui/root.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <string>

namespace {

boost::json::array employees(int count)
{
    boost::json::array rows;
    rows.reserve(std::size_t(count));
    for (int id = 1; id <= count; ++id) {
        const std::string n = std::to_string(id);
        rows.push_back(boost::json::object{{"id", id},
                                           {"name", "Employee " + n},
                                           {"email", "e" + n + "@example.com"},
                                           {"phone", "+1 416 555 " + std::to_string(1000 + id % 9000)},
                                           {"active", id % 2},
                                           {"roles", boost::json::array{"1", "2"}},
                                           {"address", n + " King St"},
                                           {"city", "Toronto"}});
    }
    return rows;
}

boost::json::array teams(int count)
{
    boost::json::array rows;
    rows.reserve(std::size_t(count));
    for (int id = 1; id <= count; ++id) {
        boost::json::array members;
        for (int m = 1; m <= 12; ++m)
            members.push_back(boost::json::object{{"id", m}, {"name", "Member " + std::to_string(m)}});
        rows.push_back(boost::json::object{{"id", id},
                                           {"name", "Team " + std::to_string(id)},
                                           {"team description", "Cover and calls"},
                                           {"manager", std::to_string(id % 12 + 1)},
                                           {"employees", std::move(members)}});
    }
    return rows;
}

template <typename Screen, typename Card>
void measure(QApplication& app, bench::PaintProbe& probe, bench::Figures& figures, int count, const char* label, bool switchStatus)
{
    probe.matches = bench::isA<Card>;
    for (int round = 0; round < 5; ++round) {
        ui::Root root;
        root.resize(1400, 900);
        root.show();
        app.processEvents();
        QElapsedTimer clock;
        probe.painted = false;
        clock.start();
        auto* screen = new Screen;
        root.setHome(screen);
        const double first = bench::waitForPaint(probe, clock);
        figures.add(std::string(label) + "-list-open-" + std::to_string(count), first);
        if (screen->loader()->model()->rowCount() != count)
            std::fprintf(stderr, "staff_lists_bench: %d rows read of %d\n", screen->loader()->model()->rowCount(), count);
        if constexpr (std::is_same_v<Screen, EmployeesViewScreen>) {
            if (switchStatus) {
                probe.painted = false;
                clock.restart();
                screen->notActiveButton()->click();
                const double switched = bench::waitForPaint(probe, clock);
                std::printf("%-10s %-6d %9.1f ms %13.1f ms\n", label, count, first, switched);
                figures.add(std::string(label) + "-status-switch-" + std::to_string(count), switched);
            }
        } else {
            std::printf("%-10s %-6d %9.1f ms %16s\n", label, count, first, "-");
        }
        root.setHome(new QWidget);
        app.processEvents();
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!bench::openStores(dir, "staff_lists_bench"))
        return 1;
    bench::PaintProbe probe;
    app.installEventFilter(&probe);
    QCoro::waitFor(HiveService::writeData(
        QStringLiteral("EmployeeF0P1"), ModuleEntry::make(boost::json::object{{"data", employees(1000)}}, nullptr), session::Work::now()));
    QCoro::waitFor(HiveService::writeData(QStringLiteral("TeamF0P1"), ModuleEntry::make(boost::json::object{{"data", teams(500)}}, nullptr),
                                          session::Work::now()));
    std::printf("%-10s %-6s %12s %16s\n", "list", "rows", "first paint", "status switch");
    bench::Figures figures;
    measure<EmployeesViewScreen, EmployeeCard>(app, probe, figures, 1000, "employees", true);
    measure<TeamsViewScreen, TeamCard>(app, probe, figures, 500, "teams", false);
    figures.print();
    return 0;
}
