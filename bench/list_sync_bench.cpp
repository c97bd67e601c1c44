// What a synchronisation costs a shown list, run by hand: build/bench/list_sync_bench
//
//  - One changed row after a sync: in the customer list of 100, 1,000 and 10,000 customers as cards
//    (900 px window), and in the staff ticket list of as many tickets as its table (1400 px): from the
//    store's write of the refetched page until the list has painted again. The row changes come with
//    the write, as the synchroniser tells them from the change log's ids on a worker thread before it
//    writes (SyncCache::rowChanges); the changed row is in view. The refetched pages are made before
//    the rounds (at 10,000 rows, some 350 MB while the measure runs). Against it, measured in the same run
//    and warm (its rounds one after the other): a plain QListView over as many text rows, and a plain
//    QTableView shaped as the ticket table (nine stretched columns, 45-pixel rows, scrolled by the
//    pixel), over a model of as many rows, one dataChanged, until painted.
//  - Opening the customer list over a cached page of 10,000: from creating the screen until the first
//    card is painted.
//  - 1,000 deletions over 200 cached pages of 50 rows: the synchroniser's removal until the pages are in
//    the file.
// QUENRIDGE_BENCH_SMOKE=1: small lists and few rounds.
#include "bench_support.h"
#include "Api/api_types.h"
#include "Api/sync_cache.h"
#include "modules/customer/customer_view_screen.h"
#include "modules/ticket/ticket_view_screen.h"
#include "shared/list/card_grid_view.h"
#include "shared/list/module_list_screen.h"
#include "shared/list/record_list_loader.h"
#include "shared/list/record_list_model.h"
#include "shared/local/disk_queue.h"
#include "shared/local/hive_service.h"
#include "ui/root.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QListView>
#include <QTableView>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

const int rounds = bench::sized(21, 3);

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double elapsedMs(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// Turns the event loop until the probe saw a paint (the whole wait is measured by the caller).
void waitForPaint(bench::PaintProbe& probe)
{
    while (!probe.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

bool inside(QObject* watched, QWidget* root)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && (widget == root || root->isAncestorOf(widget));
}

// The plain-Qt reference: texts in a table model, one of them changed with one dataChanged.
class PlainModel : public QAbstractTableModel {
public:
    PlainModel(int rows, int columns)
        : columns_(columns)
    {
        for (int row = 0; row < rows; ++row)
            names_.push_back(QStringLiteral("Person %1").arg(row + 1));
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(names_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columns_; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return index.column() == 0 ? QVariant(names_[std::size_t(index.row())]) : QVariant(index.column() * 1000 + index.row());
    }
    void rename(int row, const QString& name)
    {
        names_[std::size_t(row)] = name;
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }

private:
    int columns_;
    std::vector<QString> names_;
};

// A plain view of `count` rows (a list, or a table shaped as the ticket table) whose second row
// changes each round, warm: the median until painted.
double plainChangedRow(ui::Root& root, bench::PaintProbe& probe, int count, bool table)
{
    PlainModel model(count, table ? int(TicketViewScreen::ColumnCount) : 1);
    QAbstractItemView* view = table ? static_cast<QAbstractItemView*>(new QTableView) : new QListView;
    view->setModel(&model);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    if (auto* grid = qobject_cast<QTableView*>(view)) {
        grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        grid->horizontalHeader()->setFixedHeight(50);
        grid->verticalHeader()->hide();
        grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        grid->verticalHeader()->setDefaultSectionSize(45);
        grid->setShowGrid(false);
    }
    if (auto* list = qobject_cast<QListView*>(view))
        list->setUniformItemSizes(true); // as any list of thousands of rows would be
    root.resize(table ? 1400 : 900, 900);
    root.setHome(view);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    std::vector<double> times;
    probe.matches = [view](QObject* watched) { return inside(watched, view); };
    for (int round = 0; round < rounds; ++round) {
        probe.painted = false;
        QElapsedTimer clock;
        clock.start();
        model.rename(1, QStringLiteral("Renamed %1").arg(round));
        waitForPaint(probe);
        times.push_back(elapsedMs(clock));
    }
    root.setHome(new QWidget);
    QCoreApplication::processEvents();
    return median(times);
}

// A list screen over a cached page, and the record of the page a sync changes.
struct SyncedList {
    QString key;                                       // the cached page
    std::function<boost::json::object(int id)> record; // the page's records, ids 1 to count
    const char* field;                                 // the field a sync changes
    std::function<int(int count)> changedId;           // the record changed: one in view
    std::function<ModuleListScreen*()> make;
    std::function<QWidget*(ModuleListScreen*)> painted; // the view that repaints; nullptr: not shown yet
    int windowWidth;
};

boost::json::object pageOf(const SyncedList& list, int count)
{
    boost::json::array rows;
    rows.reserve(std::size_t(count));
    for (int id = 1; id <= count; ++id)
        rows.push_back(list.record(id));
    return boost::json::object{{"data", std::move(rows)}};
}

// One sync's change of a record in view, until the list has painted it: the median.
double listChangedRow(ui::Root& root, bench::PaintProbe& probe, int count, const SyncedList& list)
{
    QCoro::waitFor(HiveService::writeData(list.key, ModuleEntry::make(pageOf(list, count), nullptr), session::Work::now()));
    root.resize(list.windowWidth, 900);
    ModuleListScreen* screen = list.make();
    root.setHome(screen);
    QWidget* painted = nullptr;
    QElapsedTimer wait;
    wait.start();
    while ((!(painted = list.painted(screen)) || screen->loader()->model()->rowCount() != count) && wait.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!painted || screen->loader()->model()->rowCount() != count) {
        std::fprintf(stderr, "list_sync_bench: %d rows shown of %d, the view %s\n", screen->loader()->model()->rowCount(), count,
                     painted ? "shown" : "not shown");
        return 0;
    }
    probe.matches = [painted](QObject* watched) { return inside(watched, painted); };

    const int id = list.changedId(count);
    const QString key = QString::number(id);
    // The server's answers, one a round: the page with one record changed, and the changed rows as the
    // synchroniser tells them by the change log's ids. Made before the rounds and on a thread of their
    // own, as the synchroniser parses a page off the interface thread: made between two rounds, the
    // thousands of records would leave the processor's caches cold for the list's round, and the plain
    // view's rounds have nothing between them.
    std::vector<HiveService::Write> answers;
    answers.reserve(std::size_t(rounds));
    std::thread([&, stored = HiveService::shared(list.key)] {
        for (int round = 0; round < rounds; ++round) {
            boost::json::value entry = ModuleEntry::make(pageOf(list, count), nullptr);
            ModuleEntry::rows(entry)->at(std::size_t(id - 1)).as_object()[list.field] = "Renamed " + std::to_string(round);
            // Each round's page differs from the one before in that record alone, as from the stored one.
            auto rows = SyncCache::rowChanges(stored.get(), *ModuleEntry::rows(entry), {key});
            answers.push_back({list.key, std::move(entry), std::move(rows)});
        }
    }).join();
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        std::vector<HiveService::Write> writes;
        writes.push_back(std::move(answers[std::size_t(round)]));
        diskqueue::drain();
        probe.painted = false;
        QElapsedTimer clock;
        clock.start();
        auto stored = HiveService::writeAll(std::move(writes), session::Work::now());
        waitForPaint(probe);
        times.push_back(elapsedMs(clock));
        QCoro::waitFor(std::move(stored));
        RecordListModel* rows = screen->loader()->model();
        const int row = rows->rowOfKey(key);
        const QString value = row >= 0 ? json::textOf(rows->record(row).at(list.field)) : QString();
        if (value != QStringLiteral("Renamed %1").arg(round))
            std::fprintf(stderr, "list_sync_bench: record %d reads %s\n", id, qPrintable(value));
    }
    root.setHome(new QWidget);
    QCoreApplication::processEvents();
    return median(times);
}

const SyncedList customerCards{
    .key = QStringLiteral("CustomerF0P1"),
    .record = &bench::customerRecord,
    .field = "name",
    .changedId = [](int) { return 2; },
    .make = [] { return new CustomerViewScreen; },
    .painted = [](ModuleListScreen* screen) -> QWidget* { return screen->grid()->isVisible() ? screen->grid() : nullptr; },
    .windowWidth = 1400,
};

// The newest ticket is the first row.
const SyncedList ticketTable{
    .key = QStringLiteral("TicketF0P1"),
    .record = &bench::ticketRecord,
    .field = "subject",
    .changedId = [](int count) { return count; },
    .make = [] { return new TicketViewScreen; },
    .painted = [](ModuleListScreen* screen) -> QWidget* {
        auto* tickets = static_cast<TicketViewScreen*>(screen);
        return tickets->tableShown() && tickets->table()->isVisible() ? tickets->table() : nullptr;
    },
    .windowWidth = 1400,
};

double listOpen(ui::Root& root, bench::PaintProbe& probe, int count)
{
    QCoro::waitFor(
        HiveService::writeData(customerCards.key, ModuleEntry::make(pageOf(customerCards, count), nullptr), session::Work::now()));
    diskqueue::drain();
    probe.matches = bench::isA<CustomerCard>;
    std::vector<double> times;
    for (int round = 0; round < bench::sized(7, 2); ++round) {
        probe.painted = false;
        QElapsedTimer clock;
        clock.start();
        auto* screen = new CustomerViewScreen;
        root.setHome(screen);
        waitForPaint(probe);
        times.push_back(elapsedMs(clock));
        if (screen->loader()->model()->rowCount() != count)
            std::fprintf(stderr, "list_sync_bench: %d rows opened of %d\n", screen->loader()->model()->rowCount(), count);
        root.setHome(new QWidget);
        QCoreApplication::processEvents();
    }
    return median(times);
}

boost::json::value ticketPage(int firstId, int rows)
{
    boost::json::array data;
    for (int id = firstId; id < firstId + rows; ++id)
        data.push_back(boost::json::object{
            {"id", id}, {"title", "Ticket " + std::to_string(id)}, {"status", "open"}, {"description", std::string(200, 'x')}});
    return ModuleEntry::make(boost::json::object{{"data", std::move(data)}}, nullptr);
}

double syncDeletions()
{
    constexpr int pages = 200;
    constexpr int rowsPerPage = 50;
    std::vector<double> times;
    for (int round = 0; round < bench::sized(7, 2); ++round) {
        boost::json::array registry;
        for (int p = 0; p < pages; ++p) {
            const QString key = QStringLiteral("TicketF0P%1").arg(p + 1);
            QCoro::waitFor(HiveService::writeData(key, ticketPage(p * rowsPerPage + 1, rowsPerPage), session::Work::now()));
            registry.emplace_back(moduleMap(key));
        }
        SyncCache::PreparedChanges::Deletions deletions{{QStringLiteral("Ticket"), {}}};
        for (int id = 1; id <= pages * rowsPerPage; id += 10) // five rows of each page
            deletions.front().second << QString::number(id);
        diskqueue::drain();
        QElapsedTimer clock;
        clock.start();
        const bool stored = QCoro::waitFor(
            SyncCache::removeIdsFromModules(SyncCache::getModulesWithIds(deletions, registry), session::Work::now()));
        times.push_back(elapsedMs(clock));
        const auto first = HiveService::shared(QStringLiteral("TicketF0P1"));
        if (!stored || !first || ModuleEntry::rows(*first)->size() != rowsPerPage - rowsPerPage / 10)
            std::fprintf(stderr, "list_sync_bench: the deletions were not applied\n");
    }
    return median(times);
}

void figure(const char* name, double value, double ref, int goal)
{
    if (ref > 0)
        std::printf("figure: %s %.2f ms ref %.2f ratio %.2f goal %d\n", name, value, ref, value / ref, goal);
    else
        std::printf("figure: %s %.2f ms ref - ratio - goal %d\n", name, value, goal);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QUENRIDGE_TEST_MODE", "1"); // never touch the user's credential store
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!bench::openStores(dir, "list_sync_bench"))
        return 1;
    bench::PaintProbe probe;
    app.installEventFilter(&probe);
    ui::Root root;
    root.resize(1400, 900);
    root.show();
    app.processEvents();

    // "open", "table", "cards" or "deletions": that measure alone (for a profiler).
    const int largest = bench::sized(10000, 200);
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (only == QLatin1String("open")) {
        std::printf("open: %.1f ms\n", listOpen(root, probe, largest));
        return 0;
    }
    if (only == QLatin1String("table") || only == QLatin1String("cards")) {
        const SyncedList& list = only == QLatin1String("table") ? ticketTable : customerCards;
        std::printf("%s: %.2f ms\n", qPrintable(only), listChangedRow(root, probe, largest, list));
        return 0;
    }
    if (only == QLatin1String("deletions")) {
        std::printf("deletions: %.1f ms\n", syncDeletions());
        return 0;
    }
    std::printf("one changed row after a sync, until painted (median of %d; the plain views warm)\n", rounds);
    std::printf("%-8s %16s %12s %16s %12s\n", "rows", "customer cards", "QListView", "ticket table", "QTableView");
    double cards = 0, list = 0, table = 0, plainTable = 0;
    for (int count : {bench::sized(100, 20), bench::sized(1000, 50), largest}) {
        cards = listChangedRow(root, probe, count, customerCards);
        list = plainChangedRow(root, probe, count, false);
        table = listChangedRow(root, probe, count, ticketTable);
        plainTable = plainChangedRow(root, probe, count, true);
        std::printf("%-8d %13.2f ms %9.2f ms %13.2f ms %9.2f ms\n", count, cards, list, table, plainTable);
    }
    root.resize(1400, 900);
    const double open = listOpen(root, probe, largest);
    std::printf("customer list over %d cached customers, screen to first painted card: %.1f ms\n", largest, open);
    const double deletions = syncDeletions();
    std::printf("1,000 deletions over 200 cached pages of 50 rows, until in the file: %.1f ms\n", deletions);

    // The goals: a ratio of at most 2 against the plain view, at most 50 ms.
    figure("list-changed-row-10000-cards", cards, list, 2);
    figure("list-changed-row-10000-ticket-table", table, plainTable, 2);
    figure("list-open-10000", open, 0, 50);
    figure("sync-1000-deletions", deletions, 0, 50);
    return 0;
}
