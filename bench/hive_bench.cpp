// 10,000 writes and reads of 2 KB values through HiveService, and raw SQLite point reads of the same
// values for comparison. Run by hand: build/bench/hive_bench
//
// HiveService keeps every value in memory once the box is open: its reads touch no file, so they are
// reported on their own and never set against SQLite. What does read the file is opening the box (every
// value read and parsed); that is compared with raw SQLite point reads that parse the same values.
#include "bench_smoke.h"
#include "core/json.h"
#include "shared/local/disk_queue.h"
#include "shared/local/hive_service.h"
#include "shared/local/known_folders.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Every loop, every rate and the printed totals use this one number, so the measurements stay
// comparable. It must be at least 1, because values[0] and pending.back() are used without an
// emptiness check.
const int count = bench::sized(10'000, 200);
// Each round adds one sample to every series, and median() needs at least one.
const int rounds = bench::sized(3, 1);

// The same index gives the same key everywhere, so the readers find what the writers stored and a
// second pass of writes lands on the existing entries. Index 12 gives "TicketF12P1".
QString keyOf(int i)
{
    return QStringLiteral("TicketF%1P1").arg(i);
}

// A row-like value whose serialisation is about 2 KB.
boost::json::value valueOf(int i)
{
    boost::json::object row;
    row["id"] = i;
    row["subject"] = "Printer on the second floor does not answer";
    row["price"] = 12.5 + i;
    row["tags"] = boost::json::array{"hardware", "urgent", i % 7};
    // The body makes up most of the size. Its letter repeats every 26 rows (row 27 is all 'b'),
    // but its length is always 1850, which is what the parsing readers add up per value found.
    row["body"] = std::string(1850, char('a' + i % 26));
    return row;
}

// Turns the time of a whole pass into operations per second: 10,000 operations in 2,000,000,000 ns
// give 5,000.
double perSecond(qint64 nanoseconds)
{
    return count / (double(nanoseconds) / 1e9);
}

// Each write is finished before the next begins, so this measures the full round trip of a single
// write. The vector is held by reference across suspensions and must outlive the task; main
// ensures that by waiting for it.
QCoro::Task<qint64> writeAwaited(const std::vector<boost::json::value>& values)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i)
        co_await HiveService::writeData(keyOf(i), values[std::size_t(i)], session::Work::now());
    co_return timer.nsecsElapsed();
}

QCoro::Task<qint64> readAll(std::size_t& bytes)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        const auto value = co_await HiveService::readData(keyOf(i));
        // A missing key adds 0, so lost values show up as a smaller checksum rather than stopping
        // the run.
        bytes += value ? value->as_object().at("body").as_string().size() : 0;
    }
    co_return timer.nsecsElapsed();
}

// Writes without waiting, as most callers do, until the last one has reached the file.
qint64 writeWithoutWaiting(const std::vector<boost::json::value>& values)
{
    QElapsedTimer timer;
    timer.start();
    // A QCoro task starts when it is called, so the writes are already under way while the loop
    // fills this vector.
    std::vector<QCoro::Task<>> pending;
    pending.reserve(count);
    for (int i = 0; i < count; ++i)
        pending.push_back(HiveService::writeData(keyOf(i), values[std::size_t(i)], session::Work::now()));
    QCoro::waitFor(std::move(pending.back()));
    // The clock is read only after the drain, so work still queued when the last task ends is
    // counted too.
    diskqueue::drain();
    return timer.nsecsElapsed();
}

// Point reads straight from the file: one prepared SELECT per key, bytes copied out, optionally parsed.
qint64 rawReads(const QString& path, bool parse, std::size_t& bytes)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM entries WHERE key = ?1", -1, &select, nullptr);
    // Built before the clock starts, so key formatting is not timed. The bytes must also stay
    // alive through the loop, since SQLITE_STATIC makes SQLite use them without copying.
    std::vector<QByteArray> keys;
    for (int i = 0; i < count; ++i)
        keys.push_back(keyOf(i).toUtf8());

    QElapsedTimer timer;
    timer.start();
    for (const QByteArray& key : keys) {
        sqlite3_bind_text(select, 1, key.constData(), int(key.size()), SQLITE_STATIC);
        if (sqlite3_step(select) == SQLITE_ROW) {
            // The copy has to come before the reset, which invalidates the column's pointer.
            const std::string text(static_cast<const char*>(sqlite3_column_blob(select, 0)), std::size_t(sqlite3_column_bytes(select, 0)));
            if (parse) {
                const auto value = json::parse(text);
                bytes += value ? value->as_object().at("body").as_string().size() : 0;
            } else {
                bytes += text.size();
            }
        }
        // A statement that has been stepped must be reset before the next key can be bound.
        sqlite3_reset(select);
    }
    const qint64 elapsed = timer.nsecsElapsed();
    sqlite3_finalize(select);
    sqlite3_close(db);
    return elapsed;
}

// Point writes straight to a file set up like the box's: one transaction per write.
qint64 rawWrites(const QString& path, const std::vector<boost::json::value>& values)
{
    // Starting without the file matters: the CREATE TABLE below has no IF NOT EXISTS, and every
    // write should be an insert into a fresh table.
    QFile::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                 "CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO entries (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value", -1,
                       &insert, nullptr);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        const QByteArray key = keyOf(i).toUtf8();
        // Serialising happens inside the timed loop, so the rate includes it. Both buffers live
        // until the end of the iteration, past the step that reads them.
        const QByteArray text = json::toBytes(values[std::size_t(i)]);
        sqlite3_bind_text(insert, 1, key.constData(), int(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, text.constData(), int(text.size()), SQLITE_STATIC);
        // No BEGIN is issued, so SQLite commits on each step.
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    const qint64 elapsed = timer.nsecsElapsed();
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return elapsed;
}

// Takes a copy, so the caller's samples keep their order. Three samples give index 1, the middle
// one; an even number gives the upper of the two middle ones.
qint64 median(std::vector<qint64> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qputenv("QUENRIDGE_TEST_MODE", "1"); // never the user's credential store
    QTemporaryDir scratch;
    folders::setDocuments(scratch.path());
    folders::setAppData(scratch.path());

    std::vector<boost::json::value> values;
    for (int i = 0; i < count; ++i)
        values.push_back(valueOf(i));
    std::printf("value size: %zu bytes serialised\n", json::serialize(values[0]).size());

    std::vector<qint64> awaited, unawaited, reads, opens, raw, rawParsed, rawWritten;
    std::size_t sink = 0;
    for (int round = 0; round < rounds; ++round) {
        // Each round starts from an empty box: the awaited writes fill it, and the unawaited ones
        // then write the same keys again.
        QFile::remove(scratch.path() + "/myBox.sqlite");
        if (!QCoro::waitFor(HiveService::initHive()))
            return 1;
        awaited.push_back(QCoro::waitFor(writeAwaited(values)));
        unawaited.push_back(writeWithoutWaiting(values));
        reads.push_back(QCoro::waitFor(readAll(sink)));
        // The box must be closed here, or the timed initHive() below would not start from the
        // file.
        HiveService::close();
        // Opening reads every value from the file and parses it.
        QElapsedTimer opening;
        opening.start();
        if (!QCoro::waitFor(HiveService::initHive()))
            return 1;
        opens.push_back(opening.nsecsElapsed());
        // Closed again before rawReads opens the same file through its own connection.
        HiveService::close();
        raw.push_back(rawReads(scratch.path() + "/myBox.sqlite", false, sink));
        rawParsed.push_back(rawReads(scratch.path() + "/myBox.sqlite", true, sink));
        rawWritten.push_back(rawWrites(scratch.path() + "/raw.sqlite", values));
    }

    const double hiveReads = perSecond(median(reads));
    const double hiveOpen = perSecond(median(opens));
    const double rawReadRate = perSecond(median(raw));
    const double rawParsedRate = perSecond(median(rawParsed));
    std::printf("%d operations, median of %d rounds\n", count, rounds);
    std::printf("HiveService writes, each waited for: %10.0f /s\n", perSecond(median(awaited)));
    std::printf("HiveService writes, not waited for:  %10.0f /s (until the last reached the file)\n", perSecond(median(unawaited)));
    std::printf("raw SQLite point writes (serialised):%10.0f /s\n", perSecond(median(rawWritten)));
    std::printf("HiveService reads of its in-memory copy (no file read): %10.0f /s\n", hiveReads);
    std::printf("HiveService open, every value read from the file and parsed: %10.0f values/s\n", hiveOpen);
    std::printf("raw SQLite point reads (bytes only):  %10.0f /s\n", rawReadRate);
    std::printf("raw SQLite point reads + JSON parse:  %10.0f /s  -> opening the box reads at %.2fx of this\n", rawParsedRate,
                hiveOpen / rawParsedRate);
    // Printing the sum gives the reads a visible result, so their work cannot be dropped as
    // unused.
    std::printf("(checksum %zu)\n", sink);
    const double openMs = double(median(opens)) / 1e6;
    const double rawParsedMs = double(median(rawParsed)) / 1e6;
    // This ratio compares times, the one printed above compares rates, so they are inverses: an
    // open of 50 ms against 100 ms of raw reads shows 2.00x above and 0.50 here.
    std::printf("figure: hive-open-10000 %.1f ms ref %.1f ratio %.2f goal -\n", openMs, rawParsedMs, openMs / rawParsedMs);
    std::printf("figure: hive-memory-reads-10000 %.1f ms ref - ratio - goal -\n", double(median(reads)) / 1e6);
    return 0;
}
