// Module cache speed, run by hand: build/bench/cache_bench (QUENRIDGE_BENCH_SMOKE=1: small sizes, one round)
//  - CrudApi::getData of a cached page of 50 and of 1,000 rows against parsing the same page's JSON
//    with Boost.JSON alone;
//  - one whole synchroniser run against the devserver (the change check, then the deletions applied
//    and stored) of 1,000 deletion events over 200 cached pages, against taking the same rows out of
//    the same pages in memory and serialising them.
#include "Api/crud_api.h"
#include "Api/sync_cache.h"
#include "core/session.h"
#include "devserver.h"
#include "shared/local/app_logger.h"
#include "shared/local/cache_helper.h"
#include "shared/local/disk_queue.h"
#include "shared/local/hive_service.h"
#include "shared/local/known_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <unordered_set>
#include <vector>

namespace {

// Read once before main() runs, so the variable has to be set when the process starts.
const bool smoke = qEnvironmentVariableIntValue("QUENRIDGE_BENCH_SMOKE") == 1;

// The row depends on the id alone, so a cached row and the server's row with the same id are
// equal. Id 41 gives customer 41 % 40 + 1 = 2, assignee 41 % 7 + 1 = 7 and, as 41 is not divisible
// by 3, priority Medium.
boost::json::object ticketRow(std::int64_t id)
{
    boost::json::object row;
    row["id"] = id;
    row["title"] = "Printer on the second floor does not answer";
    row["description"] = "The printer shows a paper jam although the trays are empty; restarting it did not help "
                         "and the queue keeps growing through the morning.";
    row["status"] = "Open";
    row["priority"] = id % 3 == 0 ? "High" : "Medium";
    row["customer_id"] = id % 40 + 1;
    row["assigned_to"] = id % 7 + 1;
    row["creator_id"] = 3;
    row["price"] = 120.5;
    row["is_billable"] = true;
    row["due_date"] = nullptr;
    row["created_at"] = "2026-12-01T09:15:00.000000Z";
    row["updated_at"] = "2026-12-02T11:40:00.000000Z";
    row["customer"] = boost::json::object{{"id", id % 40 + 1}, {"name", "Northwind Clinic"}, {"phone", "+1 416 555 0110"}};
    row["tags"] = boost::json::array{"hardware", "floor-2"};
    return row;
}

// A cached entry as a refetch stores it: {"data": page object, "lastUpdated"}.
boost::json::value entryOf(std::int64_t firstId, int rows)
{
    // The ids run on from firstId without a gap: firstId 51 with 50 rows gives 51 to 100. The
    // array ends up two levels down, under "data" of the page under "data" of the entry.
    boost::json::array data;
    data.reserve(std::size_t(rows));
    for (int i = 0; i < rows; ++i)
        data.emplace_back(ticketRow(firstId + i));
    boost::json::object page{
        {"current_page", 1}, {"data", std::move(data)}, {"from", 1}, {"last_page", 1}, {"per_page", rows}, {"to", rows}, {"total", rows}};
    return boost::json::object{{"data", std::move(page)}, {"lastUpdated", "2026-12-02T11:40:00.000Z"}};
}

// The key is taken by value so that it lives in the coroutine across each co_await. All reads run
// inside one coroutine, so the caller enters QCoro::waitFor once for the batch and not once for
// each read.
QCoro::Task<std::size_t> readPages(QString key, int count)
{
    std::size_t rows = 0;
    for (int i = 0; i < count; ++i) {
        // Made anew in each turn because both are moved into the call.
        RecordMap query;
        QString token;
        ApiResult result = co_await CrudApi::getData(key, std::move(query), std::move(token), session::Work::now());
        rows += result.data.size();
    }
    co_return rows;
}

void benchRead(int rows, int count)
{
    // 20,000 reads become 200 and 1,000 become 10; the max keeps at least one, as the figures
    // divide by the count.
    if (smoke)
        count = std::max(1, count / 100);
    // The row count is part of the key, so the pages of 50 and of 1,000 rows are stored apart.
    const QString key = QStringLiteral("TicketF0P%1").arg(rows);
    const boost::json::value entry = entryOf(1, rows);
    QCoro::waitFor(HiveService::writeData(key, entry, session::Work::now()));
    // The text holds the whole entry, wrapper included, so the reference parses the same content
    // that was stored.
    const std::string text = boost::json::serialize(entry);

    // Start values in nanoseconds far above any real round, so the first round replaces them. The
    // best round is kept because other load on the machine can only make a round slower.
    double bestRead = 1e18, bestParse = 1e18;
    for (int round = 0; round < (smoke ? 1 : 3); ++round) {
        QElapsedTimer timer;
        timer.start();
        const std::size_t read = QCoro::waitFor(readPages(key, count));
        bestRead = std::min(bestRead, double(timer.nsecsElapsed()));
        // The count shows that each read really returned the full page; a cache miss with no rows
        // would otherwise pass for a fast read.
        if (read != std::size_t(rows) * std::size_t(count))
            std::printf("unexpected row count %zu\n", read);

        timer.restart();
        std::size_t parsed = 0;
        // Summing the sizes uses each parse result and gives a total to compare with the reads.
        for (int i = 0; i < count; ++i)
            parsed += boost::json::parse(text).as_object().at("data").as_object().at("data").as_array().size();
        bestParse = std::min(bestParse, double(timer.nsecsElapsed()));
        if (parsed != read)
            std::printf("unexpected parse count\n");
    }
    // The times are nanoseconds for the whole batch: 20,000 reads in 1e8 ns are 0.1 s, hence
    // 200,000 reads/s here and 5 us for each read in the figure below.
    std::printf("getData, cached page of %4d rows (%7zu bytes of JSON): %9.0f reads/s; parsing alone %9.0f/s\n", rows, text.size(),
                count / (bestRead / 1e9), count / (bestParse / 1e9));
    // The ratio is read time over parse time, so above 1 means getData takes longer than parsing
    // the text.
    std::printf("figure: cache-read-%d %.1f us ref %.1f ratio %.2f goal -\n", rows, bestRead / count / 1e3, bestParse / count / 1e3,
                bestRead / bestParse);
}

// The least a store does for the deletions: the rows taken out of each page held in memory, and each
// page serialised for its file. Nanoseconds.
double removeInMemory(const std::vector<boost::json::value>& pages, const std::unordered_set<std::int64_t>& deleted)
{
    QElapsedTimer timer;
    timer.start();
    std::size_t bytes = 0;
    for (const auto& page : pages) {
        // Works on a copy, leaving the caller's pages whole; the copying is part of the measured
        // time.
        boost::json::value copy = page;
        auto& rows = copy.at("data").at("data").as_array();
        // remove_if moves the kept rows forward in their order and erase cuts off the rest, one
        // pass for each page. as_int64() throws for any other kind of number, which fits ids
        // written by ticketRow().
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [&](const boost::json::value& row) { return deleted.contains(row.at("id").as_int64()); }),
                   rows.end());
        bytes += boost::json::serialize(copy).size();
    }
    const double elapsed = double(timer.nsecsElapsed());
    // Using the byte count keeps the serialising from being optimised away; the clock has been
    // read by then.
    if (bytes == 0)
        std::printf("nothing serialised\n");
    return elapsed;
}

// False when the run did not leave the pages as the server has them.
bool benchSync(devserver::Server& server)
{
    const int pages = smoke ? 20 : 200;
    constexpr int rowsPerPage = 50;
    // One row in ten: 200 * 50 / 10 = 1,000 deletions, or 100 in a smoke run.
    const int deletions = pages * rowsPerPage / 10;

    // Sums over all rounds, reported as means, unlike the best round taken in benchRead().
    double total = 0, reference = 0;
    const int rounds = smoke ? 1 : 5;
    // Each round builds the pages, the server's tickets and the sync time again, because the run
    // before has taken rows out of them.
    for (int round = 0; round < rounds; ++round) {
        boost::json::array registry;
        std::vector<boost::json::value> cached;
        auto& tickets = server.store().records("Ticket");
        tickets.clear();
        for (int p = 0; p < pages; ++p) {
            const QString key = QStringLiteral("TicketF0P%1").arg(p + 1);
            // Page 1 gets ids 1 to 50, page 2 gets 51 to 100, and so on; the server's tickets
            // below cover the same range.
            cached.push_back(entryOf(std::int64_t(p) * rowsPerPage + 1, rowsPerPage));
            QCoro::waitFor(HiveService::writeData(key, cached.back(), session::Work::now()));
            registry.emplace_back(moduleMap(key));
        }
        for (int id = 1; id <= pages * rowsPerPage; ++id)
            tickets.emplace_back(ticketRow(id));
        QCoro::waitFor(HiveService::writeData(listModules, registry, session::Work::now()));
        // The server's stamp is taken before the removals below, so that they count as changes
        // since the last sync.
        QCoro::waitFor(HiveService::writeData(QStringLiteral("last_sync_time"),
                                              boost::json::string(devserver::Store::timeText(server.store().stamp()).toStdString()),
                                              session::Work::now()));
        // Every tenth ticket goes: five rows of each page.
        std::unordered_set<std::int64_t> deleted;
        // Ids 1, 11, 21, 31 and 41 fall on the first page, 51 to 91 on the second. The set must
        // hold exactly what the server removed, as the reference works from it.
        for (int id = 1; id <= pages * rowsPerPage; id += 10) {
            server.store().remove("Ticket", QString::number(id));
            deleted.insert(id);
        }
        // Empties the disk queue before the clock starts, so writes left from the set-up are not
        // charged to the sync.
        diskqueue::drain();

        QElapsedTimer timer;
        timer.start();
        const auto error = QCoro::waitFor(SyncCache::loadModulesData(registry, session::Work::now()));
        total += double(timer.nsecsElapsed());
        // Runs on this round's full pages, which the sync did not change, so both sums cover the
        // same work.
        reference += removeInMemory(cached, deleted);
        // Checked outside the timed part: each page must be stored with 50 - 5 = 45 rows. One
        // wrong page ends the benchmark without a sync figure.
        for (int p = 1; p <= pages; ++p) {
            const auto page = QCoro::waitFor(HiveService::readData(QStringLiteral("TicketF0P%1").arg(p)));
            const auto* rows = page ? ModuleEntry::rows(*page) : nullptr;
            if (error || !rows || rows->size() != std::size_t(rowsPerPage - rowsPerPage / 10)) {
                std::fprintf(stderr, "the sync left page %d %s\n", p, rows ? "with rows it should have removed" : "missing");
                return false;
            }
        }
    }
    std::printf("SyncCache::loadModulesData, %d deletion events over %d cached pages of %d rows: %.1f ms per run; "
                "in memory alone %.1f ms\n",
                deletions, pages, rowsPerPage, total / rounds / 1e6, reference / rounds / 1e6);
    // The ratio needs no division by the rounds, since both sums run over the same number of them.
    std::printf("figure: cache-sync-%d-deletions %.1f ms ref %.1f ratio %.2f goal -\n", deletions, total / rounds / 1e6,
                reference / rounds / 1e6, total / reference);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QUENRIDGE_TEST_MODE", "1"); // never touch the user's credential store
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // The folders are set before the stores are opened, so that their files go into the temporary
    // directory.
    folders::setDocuments(dir.path());
    folders::setAppData(dir.path());
    if (!QCoro::waitFor(CacheHelper::init()) || !QCoro::waitFor(HiveService::initHive())) {
        std::fprintf(stderr, "cannot open the stores\n");
        return 1;
    }
    devserver::Server server;
    if (!server.listenLocal(0)) {
        std::fprintf(stderr, "cannot start the devserver\n");
        return 1;
    }
    // Signed in as the administrator: the requests take the session's token.
    const auto* admin = server.store().user("admin");
    const QString token = QString::fromUtf8(admin->at("data").at("token").as_string().c_str());
    // Stored before the measurements because the sync sends requests to this server and needs its
    // address and the token.
    QCoro::waitFor(CacheHelper::saveData("link", server.baseUrl(), session::Work::now()));
    QCoro::waitFor(CacheHelper::saveData("token", token, session::Work::now()));
    Session::instance().setToken(token);

    // Both calls read 1,000,000 rows a round, 50 * 20,000 and 1,000 * 1,000, so they differ in
    // page size and not in the amount of data.
    benchRead(50, 20'000);
    benchRead(1000, 1'000);
    // The result is kept rather than returned at once, so the stores are closed after a failed
    // sync too.
    const bool synced = benchSync(server);

    // The queue is emptied before the stores close, and all of this comes before the temporary
    // directory is removed at the end of main().
    diskqueue::drain();
    HiveService::close();
    CacheHelper::close();
    AppLogger::reset();
    return synced ? 0 : 1;
}
