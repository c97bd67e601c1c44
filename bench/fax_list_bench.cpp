// How fast the fax list opens over a cached page, run by hand: build/bench/fax_list_bench
//
// The page "FaxGroupF0P1" is stored with 200 conversations of 5 messages each (all "New", so every one
// is shown), the signed-in user has the fax service on, and no server is set, so the two option lists
// fail at once and the list reads its page from the cache. Measured: from creating the screen to the
// first paint of a card, and the resident memory the open list adds.
#include "bench_support.h"
#include "Api/api_types.h"
#include "modules/fax/fax_view_screen.h"
#include "shared/list/card_grid_view.h"
#include "shared/list/module_list_screen.h"
#include "shared/list/record_list_model.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/local/known_folders.h"
#include "ui/root.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <cstdio>

namespace {

boost::json::array conversations(int count, int messages)
{
    boost::json::array rows;
    rows.reserve(std::size_t(count));
    for (int id = count; id >= 1; --id) {
        boost::json::array list;
        for (int m = 0; m < messages; ++m)
            list.push_back(boost::json::object{{"id", id * 10 + m},
                                               {"faxgroups_id", id},
                                               {"direction", m % 2 + 1},
                                               {"sending_status", (m * 5) % 25},
                                               {"created_at", "2026-12-10T14:05:00.000000Z"},
                                               {"preview", "http://127.0.0.1/storage/fax/sample-fax.pdf"},
                                               {"latest_note", nullptr}});
        rows.push_back(boost::json::object{
            {"id", id},
            {"remote", "+1 416 555 " + std::to_string(1000 + id)},
            {"local", "+14165550100"},
            {"client", id % 2 ? boost::json::value(boost::json::object{{"id", id}, {"name", "Client " + std::to_string(id)}}) : nullptr},
            {"status", 10},
            {"assigned_to", 1},
            {"latest_message", list.empty() ? boost::json::value(nullptr) : list.front()},
            {"messages", std::move(list)}});
    }
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir dir;
    if (!bench::openStores(dir, "fax_list_bench"))
        return 1;
    QCoro::waitFor(
        HiveService::writeData(QStringLiteral("authUser"), boost::json::object{{"id", 1}, {"fax_enable", true}}, session::Work::now()));
    bench::PaintProbe probe;
    probe.matches = bench::isA<FaxCard>;
    app.installEventFilter(&probe);
    bench::Figures figures;
    std::printf("%-14s %12s %12s\n", "conversations", "first paint", "memory");
    for (int run = 0; run < bench::sized(3, 1); ++run) {
        const int count = bench::sized(200, 20);
        boost::json::object page{{"data", conversations(count, 5)}};
        QCoro::waitFor(HiveService::writeData(QStringLiteral("FaxGroupF0P1"), ModuleEntry::make(page, nullptr), session::Work::now()));
        ui::Root root;
        root.resize(1400, 900);
        root.show();
        app.processEvents();
        const long before = residentKiB();

        QElapsedTimer clock;
        probe.painted = false;
        clock.start();
        auto* screen = new FaxViewScreen;
        root.setHome(screen);
        while (!probe.painted)
            app.processEvents(QEventLoop::AllEvents, 5);
        const double first = double(clock.nsecsElapsed()) / 1e6;
        if (screen->list()->loader()->model()->rowCount() != count)
            std::fprintf(stderr, "fax_list_bench: %d rows read of %d\n", screen->list()->loader()->model()->rowCount(), count);
        app.processEvents();
        const long after = residentKiB();
        std::printf("%-14d %9.1f ms %9ld KiB (%d cards built)\n", count, first, after - before, screen->list()->grid()->builtCards());
        figures.add("fax-list-open-" + std::to_string(count), first);
        figures.add("fax-list-open-" + std::to_string(count) + "-memory", double(after - before) / 1024.0, "MiB");
        root.setHome(new QWidget);
        app.processEvents();
    }
    figures.print();
    return 0;
}
