// How fast the customer list opens over a large cached page, run by hand: build/bench/customer_list_bench
//
// The page "CustomerF0P1" is stored with 1,000 or 10,000 customers, so the list reads it from the
// cache without a request. Measured: from creating the screen to the first paint of a card; a resize of
// the window across column counts (1400 -> 700 -> 349 -> 2000 px) until the cards are painted again;
// and the resident memory the open list adds.
#include "bench_support.h"
#include "Api/api_types.h"
#include "modules/customer/customer_view_screen.h"
#include "shared/list/card_grid_view.h"
#include "shared/list/record_list_loader.h"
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
#include <optional>

namespace {

boost::json::array customers(int count)
{
    boost::json::array rows;
    rows.reserve(std::size_t(count));
    for (int id = count; id >= 1; --id)
        rows.push_back(bench::customerRecord(id));
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir dir;
    if (!bench::openStores(dir, "customer_list_bench"))
        return 1;
    bench::PaintProbe probe;
    probe.matches = bench::isA<CustomerCard>;
    app.installEventFilter(&probe);
    bench::Figures figures;
    std::printf("%-8s %12s %28s %12s\n", "rows", "first paint", "resize 1400/700/349/2000", "memory");
    for (int count : {50, bench::sized(1000, 100), bench::sized(10000, 200)}) {
        boost::json::object page{{"data", customers(count)}};
        QCoro::waitFor(HiveService::writeData(QStringLiteral("CustomerF0P1"), ModuleEntry::make(page, nullptr), session::Work::now()));
        ui::Root root;
        root.resize(1400, 900);
        root.show();
        app.processEvents();
        const long before = residentKiB();

        QElapsedTimer clock;
        probe.painted = false;
        clock.start();
        auto* screen = new CustomerViewScreen;
        root.setHome(screen);
        const double first = bench::waitForPaint(probe, clock);
        if (screen->loader()->model()->rowCount() != count)
            std::fprintf(stderr, "customer_list_bench: %d rows shown of %d\n", screen->loader()->model()->rowCount(), count);

        QString resizes;
        for (int width : {700, 349, 2000}) {
            probe.painted = false;
            clock.restart();
            root.resize(width, 900);
            const double took = bench::waitForPaint(probe, clock);
            resizes += QString::number(took, 'f', 1) + QStringLiteral(" ms (%1 col) ").arg(screen->grid()->columnCount());
        }
        app.processEvents();
        const long after = residentKiB();
        std::printf("%-8d %9.1f ms   %s %9ld KiB (%d cards built)\n", count, first, qPrintable(resizes), after - before,
                    screen->grid()->builtCards());
        figures.add("customer-list-open-" + std::to_string(count), first);
        figures.add("customer-list-open-" + std::to_string(count) + "-memory", double(after - before) / 1024.0, "MiB");
        root.setHome(new QWidget);
        app.processEvents();
    }
    figures.print();
    return 0;
}
