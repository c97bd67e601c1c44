// How fast a lead's details show with a large cached first page of notes, run by hand:
// build/bench/lead_details_bench [runs]
//
// A local devserver answers the screen's lookups (teams, employees, countries, lead states, provinces);
// the lead's first page of notes is stored in the cache with 200 HTML notes, so the notes are read
// without a request. Measured, over several runs: from creating the details screen to its first frame
// with the fields and the notes built (the first paint of the "Name" field, which shows only once the
// notes are read, the lookups answered and the page's top built); then, once the whole page is built,
// from scrolling the page to its end to the first paint of a note; and the resident memory the open
// screen adds. The figure's reference is a plain window of the same size, from show() to its first
// paint, measured between the runs (the same lead without notes is printed above it).
#include "bench_support.h"
#include "first_frame_ref.h"
#include "Api/api_types.h"
#include "devserver.h"
#include "modules/leads/leads_details_screen.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "ui/root.h"
#include "shared/notes/notes_list.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

boost::json::array noteRows(int count)
{
    boost::json::array rows;
    rows.reserve(std::size_t(count));
    for (int id = count; id >= 1; --id) {
        const std::string n = std::to_string(id);
        rows.push_back(boost::json::object{{"id", id},
                                           {"leads_id", 1},
                                           {"notes",
                                            "<p>Call <b>" + n +
                                                "</b>: asked for the <i>quote</i> and a site visit.</p>"
                                                "<ul><li>Send the brochure</li><li>Ring back on Monday</li></ul>"},
                                           {"created_at", "2026-03-07T10:15:00.000000Z"}});
    }
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const int count = bench::sized(200, 20);

    QTemporaryDir dir;
    if (!bench::openStores(dir, "lead_details_bench"))
        return 1;
    devserver::Server server;
    if (!server.listenLocal()) {
        std::fprintf(stderr, "lead_details_bench: cannot listen\n");
        return 1;
    }
    const auto* admin = server.store().user(QStringLiteral("admin"));
    const auto* data = admin ? admin->at("data").if_object() : nullptr;
    if (!data) {
        std::fprintf(stderr, "lead_details_bench: no seeded admin\n");
        return 1;
    }
    QCoro::waitFor(CacheHelper::saveData(QStringLiteral("link"), server.baseUrl(), session::Work::now()));
    QCoro::waitFor(CacheHelper::saveData(QStringLiteral("token"), QString::fromStdString(std::string(data->at("token").as_string())),
                                         session::Work::now()));
    const boost::json::object* seeded = server.store().find(QStringLiteral("Leads"), QStringLiteral("1"));
    if (!seeded) {
        std::fprintf(stderr, "lead_details_bench: no seeded lead 1\n");
        return 1;
    }
    const boost::json::object lead = *seeded;
    const QString key = ChildDataKey(QStringLiteral("LeadsNote"), QStringLiteral("leads_id"), QStringLiteral("1"), 1);

    bench::PaintProbe probe;
    app.installEventFilter(&probe);
    const auto filledFrame = [](QObject* watched) { return watched->objectName() == QLatin1String("Name") && watched->isWidgetType(); };
    ui::Root root;
    root.resize(1200, 900);
    root.show();
    app.processEvents();

    std::vector<double> plain;
    // The median first frame with `notes` cached notes.
    const auto measure = [&](int notes) {
        QCoro::waitFor(
            HiveService::writeData(key, ModuleEntry::make(boost::json::object{{"data", noteRows(notes)}}, nullptr), session::Work::now()));
        std::vector<double> times, scrolls;
        long memory = 0;
        for (int run = 0; run <= runs; ++run) { // run 0 warms up the fonts and the connection
            const long before = residentKiB();
            QElapsedTimer clock;
            probe.matches = filledFrame;
            probe.painted = false;
            clock.start();
            auto* screen = new LeadsDetailsScreen(lead);
            root.setHome(screen);
            const double took = bench::waitForPaint(probe, clock);
            if (screen->notes().size() != std::size_t(notes))
                std::fprintf(stderr, "lead_details_bench: %zu notes read of %d\n", screen->notes().size(), notes);
            // The rest of the page is built right after its first frame; its height settles in a few turns.
            while (screen->isLoading())
                app.processEvents(QEventLoop::AllEvents, 5);
            for (int settled = 0, height = -1; settled < 3;) {
                app.processEvents();
                const int now = screen->findChild<QScrollArea*>()->verticalScrollBar()->maximum();
                settled = now == height ? settled + 1 : 0;
                height = now;
            }
            auto* scroll = screen->findChild<QScrollArea*>();
            auto* list = screen->findChild<notes::NotesView*>();
            const int drawn = list ? list->noteDelegate()->paints() : 0;
            QElapsedTimer scrolling;
            scrolling.start();
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            while (notes > 0 && list && list->noteDelegate()->paints() == drawn && scrolling.elapsed() < 5000)
                app.processEvents(QEventLoop::AllEvents, 5);
            const double reached = double(scrolling.nsecsElapsed()) / 1e6;
            if (run > 0) {
                times.push_back(took);
                scrolls.push_back(reached);
                memory = std::max(memory, residentKiB() - before);
            }
            root.setHome(new QWidget);
            app.processEvents();
            if (run > 0)
                plain.push_back(bench::plainWindowFrame(QSize(1200, 900)));
        }
        std::sort(times.begin(), times.end());
        std::sort(scrolls.begin(), scrolls.end());
        std::printf("lead details, %d cached HTML notes, first frame over %d runs: median %.1f ms, min %.1f ms, max %.1f ms\n", notes, runs,
                    times[times.size() / 2], times.front(), times.back());
        if (notes > 0)
            std::printf("scrolled to the notes, first painted note: median %.1f ms; memory added by the open screen %ld KiB\n",
                        scrolls[scrolls.size() / 2], memory);
        return times[times.size() / 2];
    };
    measure(0);
    const double with = measure(count);
    std::sort(plain.begin(), plain.end());
    const double reference = plain[plain.size() / 2];
    std::printf("a plain window of 1200 x 900, first frame: median %.1f ms\n", reference);
    std::printf("figure: lead-details-200 %.1f ms ref %.1f ratio %.2f goal 50\n", with, reference, with / reference);
    return 0;
}
