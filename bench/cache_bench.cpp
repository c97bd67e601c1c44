// Module cache speed, run by hand: build/bench/cache_bench
//  - CrudApi::getData of a cached page of 50 and of 1,000 rows, per second, against parsing the same
//    page's JSON with Boost.JSON alone;
//  - one synchroniser run that applies 1,000 deletion events over 200 cached pages.
#include "Api/crud_api.h"
#include "Api/sync_cache.h"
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

namespace {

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
    boost::json::array data;
    data.reserve(std::size_t(rows));
    for (int i = 0; i < rows; ++i)
        data.emplace_back(ticketRow(firstId + i));
    boost::json::object page{
        {"current_page", 1}, {"data", std::move(data)}, {"from", 1}, {"last_page", 1}, {"per_page", rows}, {"to", rows}, {"total", rows}};
    return boost::json::object{{"data", std::move(page)}, {"lastUpdated", "2026-12-02T11:40:00.000Z"}};
}

QCoro::Task<std::size_t> readPages(QString key, int count)
{
    std::size_t rows = 0;
    for (int i = 0; i < count; ++i) {
        RecordMap query;
        QString token;
        ApiResult result = co_await CrudApi::getData(key, std::move(query), std::move(token));
        rows += result.data.size();
    }
    co_return rows;
}

void benchRead(int rows, int count)
{
    const QString key = QStringLiteral("TicketF0P%1").arg(rows);
    const boost::json::value entry = entryOf(1, rows);
    QCoro::waitFor(HiveService::writeData(key, entry));
    const std::string text = boost::json::serialize(entry);

    double bestRead = 1e18, bestParse = 1e18;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        const std::size_t read = QCoro::waitFor(readPages(key, count));
        bestRead = std::min(bestRead, double(timer.nsecsElapsed()));
        if (read != std::size_t(rows) * std::size_t(count))
            std::printf("unexpected row count %zu\n", read);

        timer.restart();
        std::size_t parsed = 0;
        for (int i = 0; i < count; ++i)
            parsed += boost::json::parse(text).as_object().at("data").as_object().at("data").as_array().size();
        bestParse = std::min(bestParse, double(timer.nsecsElapsed()));
        if (parsed != read)
            std::printf("unexpected parse count\n");
    }
    std::printf("getData, cached page of %4d rows (%7zu bytes of JSON): %9.0f reads/s; parsing alone %9.0f/s; "
                "read/parse cost %.2f\n",
                rows, text.size(), count / (bestRead / 1e9), count / (bestParse / 1e9), bestRead / bestParse);
}

void benchSync(devserver::Server& server)
{
    constexpr int pages = 200;
    constexpr int rowsPerPage = 50;
    constexpr int deletions = 1000;

    double total = 0;
    constexpr int rounds = 5;
    for (int round = 0; round < rounds; ++round) {
        boost::json::array registry;
        auto& tickets = server.store().records("Ticket");
        tickets.clear();
        for (int p = 0; p < pages; ++p) {
            const QString key = QStringLiteral("TicketF0P%1").arg(p + 1);
            boost::json::value entry = entryOf(std::int64_t(p) * rowsPerPage + 1, rowsPerPage);
            QCoro::waitFor(HiveService::writeData(key, std::move(entry)));
            registry.emplace_back(moduleMap(key));
        }
        for (int id = 1; id <= pages * rowsPerPage; ++id)
            tickets.emplace_back(ticketRow(id));
        QCoro::waitFor(HiveService::writeData(listModules, registry));
        QCoro::waitFor(HiveService::writeData(QStringLiteral("last_sync_time"),
                                              boost::json::string(devserver::Store::timeText(server.store().stamp()).toStdString())));
        // Every tenth ticket goes: five rows of each page.
        static_assert(pages * rowsPerPage / 10 == deletions);
        for (int id = 1; id <= pages * rowsPerPage; id += 10)
            server.store().remove("Ticket", QString::number(id));
        diskqueue::drain();

        QElapsedTimer timer;
        timer.start();
        const auto error = QCoro::waitFor(SyncCache::loadModulesData(registry));
        total += double(timer.nsecsElapsed());
        const auto first = QCoro::waitFor(HiveService::readData(QStringLiteral("TicketF0P1")));
        const auto size = first->at("data").at("data").as_array().size();
        if (error || size != rowsPerPage - rowsPerPage / 10)
            std::printf("unexpected result: %zu rows left\n", size);
    }
    std::printf("SyncCache::loadModulesData, %d deletion events over %d cached pages of %d rows: %.1f ms per run\n", deletions, pages,
                rowsPerPage, total / rounds / 1e6);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QUENRIDGE_TEST_MODE", "1"); // never touch the user's credential store
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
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
    const auto* admin = server.store().user("admin");
    QCoro::waitFor(CacheHelper::saveData("link", server.baseUrl()));
    QCoro::waitFor(CacheHelper::saveData("token", QString::fromUtf8(admin->at("data").at("token").as_string().c_str())));

    benchRead(50, 20'000);
    benchRead(1000, 1'000);
    benchSync(server);

    diskqueue::drain();
    HiveService::close();
    CacheHelper::close();
    AppLogger::reset();
    return 0;
}
