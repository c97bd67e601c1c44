// How fast a customer's Notes tab shows a large cached page of notes, run by hand:
// build/bench/customer_notes_bench [runs]
//
// The customer's first page of notes is stored with 100 or 1,000 HTML notes, so the tab reads it from
// the cache without a request. Measured, over several runs (medians): from creating the details screen on
// its Notes tab to the first paint of the notes list with a note drawn in it, and the resident memory the
// open screen adds (the most any open added, the first included). The last lines are the figures of the
// 1,000 notes; the time's reference is a plain window of the same size, from show() to its first paint,
// measured between the runs (the screen with 100 notes is printed beside it).
#include "bench_support.h"
#include "first_frame_ref.h"
#include "Api/api_types.h"
#include "modules/customer/customer_details_screen.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/local/known_folders.h"
#include "ui/root.h"
#include "shared/notes/notes_list.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Whether the screen's notes list has drawn a note (its delegate paints inside the list's paint).
bool notePainted(const QWidget* screen)
{
    const auto* list = screen->findChild<notes::NotesView*>();
    return list && list->noteDelegate()->paints() > 0;
}

boost::json::array noteRows(int count)
{
    boost::json::array rows;
    rows.reserve(std::size_t(count));
    for (int id = count; id >= 1; --id) {
        const std::string n = std::to_string(id);
        rows.push_back(boost::json::object{{"id", id},
                                           {"customer_id", 57},
                                           {"notes",
                                            "<p>Visit <b>" + n +
                                                "</b>: replaced the <i>filter</i> and checked the unit.</p>"
                                                "<ul><li>Parts ordered</li><li>Follow-up in two weeks</li></ul>"},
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

    QTemporaryDir dir;
    if (!bench::openStores(dir, "customer_notes_bench"))
        return 1;
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const RecordMap customer{{"id", 57}, {"account_id", 4057}, {"name", "Person 57"}, {"is_business", 0}};
    std::printf("%-8s %14s %12s %10s\n", "notes", "first paint", "memory", "laid out");
    double median1000 = 0;
    std::vector<double> plain;
    long memory1000 = 0;
    for (int count : {bench::sized(100, 20), bench::sized(1000, 50)}) {
        const QString key = ChildDataKey(QStringLiteral("CustomerNote"), QStringLiteral("customer_id"), QStringLiteral("57"), 1);
        QCoro::waitFor(
            HiveService::writeData(key, ModuleEntry::make(boost::json::object{{"data", noteRows(count)}}, nullptr), session::Work::now()));
        std::vector<double> times;
        std::vector<long> memories;
        int laidOut = 0;
        for (int run = 0; run <= runs; ++run) { // run 0 warms the fonts up
            ui::Root root;
            root.resize(1400, 900);
            root.show();
            app.processEvents();
            const long before = residentKiB();
            QElapsedTimer clock;
            clock.start();
            auto* screen = new CustomerDetailsScreen(customer);
            screen->tabs()->setCurrentIndex(CustomerDetailsScreen::NotesTab);
            root.setHome(screen);
            while (!notePainted(screen) || screen->isNotesLoading)
                app.processEvents(QEventLoop::AllEvents, 5);
            const double took = double(clock.nsecsElapsed()) / 1e6;
            if (screen->notes.size() != std::size_t(count))
                std::fprintf(stderr, "customer_notes_bench: %zu notes read of %d\n", screen->notes.size(), count);
            app.processEvents();
            if (run > 0)
                times.push_back(took);
            memories.push_back(residentKiB() - before); // the first open adds the most: it counts too
            if (auto* list = screen->findChild<notes::NotesView*>())
                laidOut = list->noteDelegate()->layouts();
            root.setHome(new QWidget);
            app.processEvents();
            if (run > 0)
                plain.push_back(bench::plainWindowFrame(QSize(1400, 900)));
        }
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        const long memory = *std::max_element(memories.begin(), memories.end());
        std::printf("%-8d %11.1f ms %9ld KiB %10d\n", count, median, memory, laidOut);
        if (count == bench::sized(1000, 50)) {
            median1000 = median;
            memory1000 = memory;
        }
    }
    std::sort(plain.begin(), plain.end());
    const double reference = plain[plain.size() / 2];
    std::printf("a plain window of 1400 x 900, first frame: median %.1f ms\n", reference);
    std::printf("figure: notes-open-1000 %.1f ms ref %.1f ratio %.2f goal 50\n", median1000, reference, median1000 / reference);
    std::printf("figure: notes-open-1000-memory %.1f MB ref - ratio - goal 20\n", double(memory1000) / 1024.0);
    return 0;
}
