// How fast the staff ticket list opens and scrolls over a large cached page, run by hand:
// build/bench/ticket_list_bench
//
// The page "TicketF0P1" is stored with 1,000 or 10,000 tickets (oldest first, so the list sorts them
// all), so the list reads it from the cache without a request; no server answers, so no saved filter
// is active. Measured, for the table (1400 px window) and the grid (900 px, the table hidden): from
// creating the screen to the first paint of a row or card and the resident memory added by then, then
// a scroll to the last row until it is painted, and the resident memory the open list adds.
// Figures: ticket-list-open-10000-cards, the first card painted (goal 50 ms) and the memory added by
// then (goal 20 MB).
#include "bench_support.h"
#include "Api/api_types.h"
#include "modules/ticket/ticket_view_screen.h"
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
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <cstdio>

namespace {

// Sees the first paint of the table's rows (when a table is set) or of a card after it is armed.
class Paint : public QObject {
public:
    QTableView* table = nullptr;
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (painted || event->type() != QEvent::Paint)
            return false;
        if (table ? watched == table->viewport() && table->model()->rowCount() > 0 : qobject_cast<TicketCard*>(watched) != nullptr)
            painted = true;
        return false;
    }
};

boost::json::array tickets(int count)
{
    boost::json::array rows;
    rows.reserve(std::size_t(count));
    for (int id = 1; id <= count; ++id)
        rows.push_back(bench::ticketRecord(id));
    return rows;
}

double waitForPaint(QApplication& app, Paint& probe, const QElapsedTimer& clock)
{
    while (!probe.painted && clock.elapsed() < 60000)
        app.processEvents(QEventLoop::AllEvents, 5);
    return probe.painted ? double(clock.nsecsElapsed()) / 1e6 : -1.0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir dir;
    if (!bench::openStores(dir, "ticket_list_bench"))
        return 1;
    Paint probe;
    app.installEventFilter(&probe);
    std::printf("%-8s %-6s %12s %16s %16s %12s\n", "rows", "view", "first paint", "memory then", "scroll to end", "memory");
    const int largest = bench::sized(10000, 200);
    double cardsFirst = 0;
    double cardsMemory = 0;
    // A list of 20 first, as the table and as cards, unreported: what every first screen of a process
    // loads (fonts, looks) is not the list's. Then the 10,000 cards, before larger lists have freed
    // memory the next ones reuse.
    for (int count : {20, largest, bench::sized(1000, 50)}) {
        boost::json::object page{{"data", tickets(count)}};
        QCoro::waitFor(HiveService::writeData(QStringLiteral("TicketF0P1"), ModuleEntry::make(page, nullptr), session::Work::now()));
        for (const bool table : {false, true}) {
            ui::Root root;
            root.resize(table ? 1400 : 900, 900);
            root.show();
            app.processEvents();
            const long before = residentKiB();

            QElapsedTimer clock;
            probe.painted = false;
            clock.start();
            auto* screen = new TicketViewScreen;
            probe.table = table ? screen->table() : nullptr;
            root.setHome(screen);
            const double first = waitForPaint(app, probe, clock);
            const long atFirst = residentKiB() - before;
            if (count == largest && !table) {
                cardsFirst = first;
                cardsMemory = atFirst / 1024.0;
            }
            if (screen->loader()->model()->rowCount() != count || screen->tableShown() != table)
                std::fprintf(stderr, "ticket_list_bench: %d rows shown of %d, table %d\n", screen->loader()->model()->rowCount(), count,
                             int(screen->tableShown()));

            probe.painted = false;
            clock.restart();
            if (table) {
                screen->table()->scrollToBottom();
            } else {
                QScrollBar* bar = screen->grid()->verticalScrollBar();
                bar->setValue(bar->maximum());
            }
            const double scrolled = waitForPaint(app, probe, clock);
            app.processEvents();
            const long after = residentKiB();
            if (count != 20)
                std::printf("%-8d %-6s %9.1f ms %12ld KiB %13.1f ms %9ld KiB\n", count, table ? "table" : "grid", first, atFirst, scrolled,
                            after - before);
            root.setHome(new QWidget);
            app.processEvents();
        }
    }
    std::printf("figure: ticket-list-open-10000-cards %.1f ms ref - ratio - goal 50\n", cardsFirst);
    std::printf("figure: ticket-list-open-10000-cards-memory %.1f MB ref - ratio - goal 20\n", cardsMemory);
    return 0;
}
