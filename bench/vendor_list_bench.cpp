// How fast the vendor list opens over a cached page of 1,000 vendors, and how fast one search keystroke
// over them is shown, run by hand: build/bench/vendor_list_bench
//
// The page "VendorFormF0P1" is stored with 1,000 vendors, so the list reads it from the cache without a
// request. Measured: from creating the screen to the first paint of a card; from one typed character
// in the open search field to the next paint of a card.
#include "bench_support.h"
#include "Api/api_types.h"
#include "modules/vendor/vendor_view_screen.h"
#include "shared/list/card_grid_view.h"
#include "shared/list/record_list_loader.h"
#include "shared/list/record_list_model.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/local/known_folders.h"
#include "ui/root.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <qcoro/qcorotask.h>

#include <cstdio>

namespace {

boost::json::array vendors(int count)
{
    boost::json::array rows;
    rows.reserve(std::size_t(count));
    for (int id = count; id >= 1; --id)
        rows.push_back(boost::json::object{{"id", id},
                                           {"name", "Vendor " + std::to_string(id)},
                                           {"email", "v" + std::to_string(id) + "@example.com"},
                                           {"phone", "+1 416 555 " + std::to_string(1000 + id % 9000)},
                                           {"created_at", "2024-03-05T10:20:00.000000Z"}});
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!bench::openStores(dir, "vendor_list_bench"))
        return 1;
    bench::PaintProbe probe;
    probe.matches = bench::isA<VendorCard>;
    app.installEventFilter(&probe);
    const int count = 1000;
    boost::json::object page{{"data", vendors(count)}};
    QCoro::waitFor(HiveService::writeData(QStringLiteral("VendorFormF0P1"), ModuleEntry::make(page, nullptr), session::Work::now()));
    bench::Figures figures;
    std::printf("%-8s %12s %16s\n", "rows", "first paint", "one keystroke");
    for (int round = 0; round < 5; ++round) {
        ui::Root root;
        root.resize(1400, 900);
        root.show();
        app.processEvents();
        QElapsedTimer clock;
        probe.painted = false;
        clock.start();
        auto* screen = new VendorViewScreen;
        root.setHome(screen);
        const double first = bench::waitForPaint(probe, clock);
        if (screen->loader()->model()->rowCount() != count)
            std::fprintf(stderr, "vendor_list_bench: %d rows shown of %d\n", screen->loader()->model()->rowCount(), count);
        screen->searchField()->findChild<QToolButton*>("searchButton")->click();
        app.processEvents();
        auto* field = screen->searchField()->findChild<QLineEdit*>("searchField");
        probe.painted = false;
        clock.restart();
        QTest::keyClick(field, Qt::Key_7);
        const double keystroke = bench::waitForPaint(probe, clock);
        std::printf("%-8d %9.1f ms %13.1f ms (%d shown)\n", count, first, keystroke, screen->proxy()->rowCount());
        figures.add("vendor-list-open-" + std::to_string(count), first);
        figures.add("vendor-list-search-keystroke-" + std::to_string(count), keystroke);
        root.setHome(new QWidget);
        app.processEvents();
    }
    figures.print();
    return 0;
}
