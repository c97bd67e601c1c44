// What a synchronisation costs a shown list, run by hand: build/bench/list_sync_bench
//
//  - One changed row after a sync, in a list of 100, 1,000 and 10,000 customers shown as cards and as a
//    table: from the store's write of the refetched page until the list has painted again. The row
//    changes come with the write, as the synchroniser tells them from the change log's ids on a worker
//    thread before it writes (SyncCache::rowChanges). Against it, measured in the same run: a plain
//    QListView / QTableView over a model of as many rows, one dataChanged, until painted. Each of the
//    list's rounds first makes the page it writes (outside the clock), which leaves the processor's
//    caches cold for the write and the paint: the figures' references are the plain views measured
//    the same way, each round right after making a page of as many customers.
//  - Opening the customer list over a cached page of 10,000: from creating the screen until the first
//    card is painted.
//  - 1,000 deletions over 200 cached pages of 50 rows: the synchroniser's removal until the pages are in
//    the file.
#include "bench_support.h"
#include "Api/api_types.h"
#include "Api/sync_cache.h"
#include "modules/customer/customer_view_screen.h"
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
#include <vector>

namespace {

constexpr int rounds = 21;
const QString pageKey = QStringLiteral("CustomerF0P1");

boost::json::array customers(int count)
{
    boost::json::array rows;
    rows.reserve(std::size_t(count));
    for (int id = 1; id <= count; ++id)
        rows.push_back(bench::customerRecord(id));
    return rows;
}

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
    explicit PlainModel(int rows)
    {
        for (int row = 0; row < rows; ++row)
            names_.push_back(QStringLiteral("Person %1").arg(row + 1));
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(names_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 4; }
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
    std::vector<QString> names_;
};

// With `afterPage`, each round first makes a page of as many customers (outside the clock), as the
// list's rounds do: the caches are then as cold as the list's.
double plainChangedRow(ui::Root& root, bench::PaintProbe& probe, int count, bool table, bool afterPage = false)
{
    PlainModel model(count);
    QAbstractItemView* view = table ? static_cast<QAbstractItemView*>(new QTableView) : new QListView;
    view->setModel(&model);
    if (auto* grid = qobject_cast<QTableView*>(view))
        grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    if (auto* list = qobject_cast<QListView*>(view))
        list->setUniformItemSizes(true); // as any list of thousands of rows would be
    root.setHome(view);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    std::vector<double> times;
    probe.matches = [view](QObject* watched) { return inside(watched, view); };
    for (int round = 0; round < rounds; ++round) {
        if (afterPage) {
            const boost::json::value page = ModuleEntry::make(boost::json::object{{"data", customers(count)}}, nullptr);
            (void)page;
        }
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

// The table form of the customer list (the list kit's table on wide windows).
ModuleListScreen* tableList()
{
    auto* screen = new ModuleListScreen({
        .loader = {.model = QStringLiteral("Customer"), .paging = true},
        .grid = {.columnsForWidth = &ModuleListScreen::familyColumns,
                 .createCard = [](QWidget* parent) { return new QWidget(parent); },
                 .bindCard = [](QWidget*, const boost::json::object&, int) {}},
        .table = {.above = 1,
                  .headers = {QStringLiteral("Name"), QStringLiteral("Business"), QStringLiteral("Email"), QStringLiteral("Phone")},
                  .row =
                      [](const boost::json::object& record) {
                          return TableRow{record.at("name"), record.at("organization_name"), record.at("email"), record.at("phone")};
                      }},
    });
    screen->start();
    return screen;
}

// One sync's change of row 2 (id 2) of the cached page, until the list has painted it.
double listChangedRow(ui::Root& root, bench::PaintProbe& probe, int count, bool table)
{
    boost::json::object page{{"data", customers(count)}};
    QCoro::waitFor(HiveService::writeData(pageKey, ModuleEntry::make(page, nullptr)));
    ModuleListScreen* screen = table ? tableList() : new CustomerViewScreen;
    root.setHome(screen);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (screen->loader()->model()->rowCount() != count)
        std::fprintf(stderr, "list_sync_bench: %d rows shown of %d\n", screen->loader()->model()->rowCount(), count);
    QWidget* painted = table ? static_cast<QWidget*>(screen->table()) : screen->grid();
    if (!painted) {
        std::fprintf(stderr, "list_sync_bench: the %s is not shown\n", table ? "table" : "grid");
        return 0;
    }
    probe.matches = [painted](QObject* watched) { return inside(watched, painted); };

    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        // The server's answer: the page with one customer renamed (parsed before the sync meets it).
        boost::json::value entry = ModuleEntry::make(boost::json::object{{"data", customers(count)}}, nullptr);
        ModuleEntry::rows(entry)->at(1).as_object()["name"] = "Renamed " + std::to_string(round);
        // What the synchroniser tells off the interface thread: the changed rows by the change log's ids.
        const auto before = HiveService::shared(pageKey);
        std::vector<HiveService::Write> writes;
        writes.push_back({pageKey, std::move(entry), std::nullopt});
        writes.back().rows = SyncCache::rowChanges(before.get(), *ModuleEntry::rows(writes.back().value), {QStringLiteral("2")});
        diskqueue::drain();
        probe.painted = false;
        QElapsedTimer clock;
        clock.start();
        auto stored = HiveService::writeAll(std::move(writes));
        waitForPaint(probe);
        times.push_back(elapsedMs(clock));
        QCoro::waitFor(std::move(stored));
        const auto name = json::textOf(screen->loader()->model()->record(1).at("name"));
        if (name != QStringLiteral("Renamed %1").arg(round))
            std::fprintf(stderr, "list_sync_bench: row 2 reads %s\n", qPrintable(name));
    }
    root.setHome(new QWidget);
    QCoreApplication::processEvents();
    return median(times);
}

double listOpen(ui::Root& root, bench::PaintProbe& probe, int count)
{
    boost::json::object page{{"data", customers(count)}};
    QCoro::waitFor(HiveService::writeData(pageKey, ModuleEntry::make(page, nullptr)));
    diskqueue::drain();
    probe.matches = bench::isA<CustomerCard>;
    std::vector<double> times;
    for (int round = 0; round < 7; ++round) {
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
    for (int round = 0; round < 7; ++round) {
        boost::json::array registry;
        for (int p = 0; p < pages; ++p) {
            const QString key = QStringLiteral("TicketF0P%1").arg(p + 1);
            QCoro::waitFor(HiveService::writeData(key, ticketPage(p * rowsPerPage + 1, rowsPerPage)));
            registry.emplace_back(moduleMap(key));
        }
        SyncCache::PreparedChanges::Deletions deletions{{QStringLiteral("Ticket"), {}}};
        for (int id = 1; id <= pages * rowsPerPage; id += 10) // five rows of each page
            deletions.front().second << QString::number(id);
        diskqueue::drain();
        QElapsedTimer clock;
        clock.start();
        const bool stored = QCoro::waitFor(SyncCache::removeIdsFromModules(SyncCache::getModulesWithIds(deletions, registry)));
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
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (only == QLatin1String("open")) {
        std::printf("open: %.1f ms\n", listOpen(root, probe, 10000));
        return 0;
    }
    if (only == QLatin1String("table") || only == QLatin1String("cards")) {
        const bool table = only == QLatin1String("table");
        std::printf("%s: %.2f ms\n", qPrintable(only), listChangedRow(root, probe, 10000, table));
        return 0;
    }
    if (only == QLatin1String("deletions")) {
        std::printf("deletions: %.1f ms\n", syncDeletions());
        return 0;
    }
    std::printf("one changed row after a sync, until painted (median of %d)\n", rounds);
    std::printf("%-8s %12s %12s %12s %12s\n", "rows", "cards", "QListView", "table", "QTableView");
    double cards10k = 0, table10k = 0;
    for (int count : {100, 1000, 10000}) {
        const double cards = listChangedRow(root, probe, count, false);
        const double list = plainChangedRow(root, probe, count, false);
        const double table = listChangedRow(root, probe, count, true);
        const double plainTable = plainChangedRow(root, probe, count, true);
        std::printf("%-8d %9.2f ms %9.2f ms %9.2f ms %9.2f ms\n", count, cards, list, table, plainTable);
        if (count == 10000) {
            cards10k = cards;
            table10k = table;
        }
    }
    // The list's rounds run right after the synchroniser's page was made, which leaves the caches cold;
    // the figures compare them with the plain views measured the same way.
    const double listAfterPage = plainChangedRow(root, probe, 10000, false, true);
    const double tableAfterPage = plainChangedRow(root, probe, 10000, true, true);
    std::printf("the plain views of 10,000 rows, each round right after making a page of 10,000 customers: "
                "QListView %.2f ms, QTableView %.2f ms\n",
                listAfterPage, tableAfterPage);
    const double open = listOpen(root, probe, 10000);
    std::printf("customer list over 10,000 cached customers, screen to first painted card: %.1f ms\n", open);
    const double deletions = syncDeletions();
    std::printf("1,000 deletions over 200 cached pages of 50 rows, until in the file: %.1f ms\n", deletions);

    // The goals: a ratio of at most 2 against the plain view, at most 50 ms.
    figure("list-changed-row-10000-cards", cards10k, listAfterPage, 2);
    figure("list-changed-row-10000-table", table10k, tableAfterPage, 2);
    figure("list-open-10000", open, 0, 50);
    figure("sync-1000-deletions", deletions, 0, 50);
    return 0;
}
