// How fast the lead and task lists open over a cached page of 1,000 records, run by hand:
// build/bench/lead_task_lists_bench
//
// "LeadsF0P1" and "TaskF0P1" are stored with 1,000 rows; the saved-filter requests go to a closed port
// and fail at once, so the page is read from the cache. Measured: from creating the screen (its filter
// reads, then CrudApi::getData) to the first paint of a lead card (1,200 wide: three columns of cards)
// and of the task table (1,200 wide).
#include "bench_support.h"
#include "Api/api_types.h"
#include "modules/leads/leads_view_screen.h"
#include "modules/task/task_view_screen.h"
#include "shared/list/record_list_loader.h"
#include "shared/list/record_list_model.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/local/known_folders.h"
#include "ui/root.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <functional>

namespace {

// Rows run from id `count` down to 1, and a count of 0 gives an empty array. Status cycles through
// "1" to "6" and the phone suffix keeps four digits: id 1000 gets status "5" (1000 % 6 = 4, plus
// 1) and suffix 2000.
boost::json::array leads(int count)
{
    boost::json::array rows;
    for (int id = count; id >= 1; --id)
        rows.push_back(boost::json::object{{"id", id},
                                           {"name", "Lead " + std::to_string(id)},
                                           {"email", "l" + std::to_string(id) + "@example.com"},
                                           {"phone", "+1 416 555 " + std::to_string(1000 + id % 9000)},
                                           {"status", std::to_string(1 + id % 6)}});
    return rows;
}

// Same descending order as leads(). Ids divisible by ten get task_type 100 and the rest 10, so
// 1,000 rows hold 100 of the first kind.
boost::json::array tasks(int count)
{
    boost::json::array rows;
    for (int id = count; id >= 1; --id)
        rows.push_back(boost::json::object{
            {"id", id},
            {"title", "Task " + std::to_string(id)},
            {"state", "pending"},
            {"priority", "high"},
            {"task_type", id % 10 == 0 ? 100 : 10},
            {"parent_id", nullptr},
            {"due_date", "2026-12-31 00:00:00.000"},
            {"employees",
             boost::json::array{boost::json::object{{"id", 1}, {"name", "Anna"}}, boost::json::object{{"id", 2}, {"name", "Bob"}}}},
            {"updated_at", "2026-12-10T09:30:00.000000Z"}});
    return rows;
}

// Returns the milliseconds from just before make() until the probe reports a paint. The caller
// sets probe.matches first, to something the screen from make() will paint, because the wait ends
// only on such a paint. Each call has a root window of its own.
double measure(QApplication& app, bench::PaintProbe& probe, const std::function<ModuleListScreen*()>& make, int count)
{
    ui::Root root;
    root.resize(1200, 900);
    root.show();
    // The empty window's own show events are handled here, before the clock starts, so they stay
    // out of the figure.
    app.processEvents();
    QElapsedTimer clock;
    // Still true from the previous measure() call; left so, the wait below would end at once.
    probe.painted = false;
    clock.start();
    ModuleListScreen* screen = make();
    root.setHome(screen);
    while (!probe.painted)
        app.processEvents(QEventLoop::AllEvents, 5);
    const double took = double(clock.nsecsElapsed()) / 1e6;
    // A wrong row count is only reported on stderr; the time is still returned.
    if (screen->loader()->model()->rowCount() != count)
        std::fprintf(stderr, "lead_task_lists_bench: %d rows shown of %d\n", screen->loader()->model()->rowCount(), count);
    root.setHome(new QWidget);
    app.processEvents();
    return took;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before the QApplication exists, since its constructor picks the platform plugin. A
    // platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!bench::openStores(dir, "lead_task_lists_bench"))
        return 1;
    QCoro::waitFor(CacheHelper::saveData(QStringLiteral("link"), QStringLiteral("http://127.0.0.1:1/"), session::Work::now()));
    const int count = bench::sized(1000, 50);
    // waitFor() blocks until the write has finished, so the page is stored before a screen looks
    // for it.
    QCoro::waitFor(HiveService::writeData(QStringLiteral("LeadsF0P1"),
                                          ModuleEntry::make(boost::json::object{{"data", leads(count)}}, nullptr), session::Work::now()));
    QCoro::waitFor(HiveService::writeData(QStringLiteral("TaskF0P1"),
                                          ModuleEntry::make(boost::json::object{{"data", tasks(count)}}, nullptr), session::Work::now()));

    bench::PaintProbe probe;
    // A filter on the application sees the events of every widget, so one probe serves both
    // screens and only its matches changes between them.
    app.installEventFilter(&probe);
    probe.matches = bench::isA<LeadCard>;
    const double leadCards = measure(
        app, probe, [] { return new LeadsViewScreen; }, count);
    // A table view paints its cells on its viewport, a child widget, so the paint is recognised by
    // the parent's type. Objects that are not widgets fail the first cast and are passed over.
    probe.matches = [](QObject* watched) {
        auto* viewport = qobject_cast<QWidget*>(watched);
        return viewport && qobject_cast<QTableView*>(viewport->parent());
    };
    const double taskTable = measure(
        app, probe, [] { return new TaskViewScreen; }, count);
    std::printf("1,000 cached leads, cards at 1200 px: first paint %.1f ms\n", leadCards);
    std::printf("1,000 cached tasks, table at 1200 px: first paint %.1f ms\n", taskTable);
    bench::Figures figures;
    // The row count is part of the figure's name, so runs of different sizes stay apart: 1,000
    // rows give "lead-list-open-1000-cards".
    figures.add("lead-list-open-" + std::to_string(count) + "-cards", leadCards);
    figures.add("task-list-open-" + std::to_string(count) + "-table", taskTable);
    figures.print();
    return 0;
}
