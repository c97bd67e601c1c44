/*
 * Checks HiveService, which keeps JSON values by key in an SQLite file: what it answers before it
 * is opened, the order of writes, the round trip of values, and how it opens damaged files and
 * files in an earlier layout. The fixture leaves the box closed, so a test calls initHive()
 * itself, after laying out any files it needs. Stored data is read from the running process, then
 * again after StoreFixture::restart() and a second initHive(). Disk work runs through diskqueue,
 * which must be drained before a test looks at the file's size.
 */
#include "test_main.h"
#include "store_fixture.h"

#include "core/json.h"
#include "shared/local/disk_queue.h"

#include <QFileInfo>
#include <QTest>

#include <sqlite3.h>

namespace {
// The text must be valid JSON, since the parse result is dereferenced without a check.
boost::json::value parsed(std::string_view text)
{
    return *json::parse(text);
}

// The statement that made the box's table of rows, read from the file.
QByteArray entriesTableOf(const QString& path)
{
    sqlite3* db = nullptr;
    // Stays empty when the file cannot be opened or has no such table.
    QByteArray sql;
    sqlite3_stmt* select = nullptr;
    // Opens read-only so that looking at the file cannot change it. The chain stops at the first
    // step that fails, and the text is copied into sql while the statement that owns it is still
    // alive.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_schema WHERE name = 'entries'", -1, &select, nullptr) == SQLITE_OK &&
        sqlite3_step(select) == SQLITE_ROW)
        sql = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)));
    // Runs on every path, as SQLite accepts a null statement here. It has to come before the
    // close, which refuses a connection that still has open statements.
    sqlite3_finalize(select);
    sqlite3_close(db);
    return sql;
}

// Every thread has its own copy, starting at 0, so a job can read 1 only on the thread where an
// earlier job set it.
thread_local int diskThreadMark = 0;
} // namespace

class TestHiveService : public QObject {
    Q_OBJECT
    std::unique_ptr<StoreFixture> fixture;

private slots:
    // Leaves the box closed on purpose: the first test needs it that way, and others put a file in
    // its place before opening it.
    void init() { fixture = std::make_unique<StoreFixture>(); }
    void cleanup() { fixture.reset(); }

    // A read or lookup finds nothing, a write stores nothing, and reading, writing and clearing
    // each leave an error line that names the box.
    void beforeTheBoxIsOpenEverythingAnswersNothing()
    {
        QVERIFY(!QCoro::waitFor(HiveService::readData("authUser")));
        QCoro::waitFor(HiveService::writeData("authUser", boost::json::object{{"id", 1}}, session::Work::now()));
        QVERIFY(!QCoro::waitFor(HiveService::isKeyFound("authUser")));
        QCoro::waitFor(HiveService::deleteAllData(session::Work::now()));

        const QString log = fixture->logText();
        QVERIFY2(log.contains(R"(Error reading data for key "authUser": the box "myBox" is not open)"), qPrintable(log));
        QVERIFY(log.contains(R"(Error writing data for key "authUser": the box "myBox" is not open)"));
        QVERIFY(log.contains(R"(Error clearing data: the box "myBox" is not open)"));

        QVERIFY(QCoro::waitFor(HiveService::initHive()));
        QVERIFY(!QCoro::waitFor(HiveService::isKeyFound("authUser"))); // the early write stored nothing
    }

    // The whole log is captured after the opening and compared again at the end, so a single line
    // added by either call would fail the test.
    void absentKeyIsNoneWithoutALogLine()
    {
        QVERIFY(QCoro::waitFor(HiveService::initHive()));
        const QString before = fixture->logText();
        QVERIFY(before.contains("Box \"myBox\" opened\n"));
        QVERIFY(!QCoro::waitFor(HiveService::readData("never-written")));
        QVERIFY(!QCoro::waitFor(HiveService::isKeyFound("never-written")));
        QCOMPARE(fixture->logText(), before);
    }

    void writesNotWaitedForAreSeenAndKeptInOrder()
    {
        QVERIFY(QCoro::waitFor(HiveService::initHive()));
        // All fifty writes go to one key and their tasks are dropped. Reading 50 shows that the
        // read does not overtake them; 50 again after the restart shows that the last write also
        // reached the file last, since any other order would leave a smaller number.
        for (int i = 1; i <= 50; ++i)
            HiveService::writeData("last_sync_time", i, session::Work::now()); // not waited for
        QCOMPARE(QCoro::waitFor(HiveService::readData("last_sync_time")), boost::json::value(50));

        StoreFixture::restart();
        QVERIFY(QCoro::waitFor(HiveService::initHive()));
        QCOMPARE(QCoro::waitFor(HiveService::readData("last_sync_time")), boost::json::value(50));
    }

    void valuesKeepKindsAndKeyOrderAcrossRestart()
    {
        QVERIFY(QCoro::waitFor(HiveService::initHive()));
        // Chosen to expose lossy storage: "z" stands before "a", so sorted keys would show; 2.0
        // must not turn into 2; and 18446744073709551615 is the largest unsigned 64-bit integer,
        // too big for a signed one and not exact as a double.
        const char* text = R"({"z":1,"a":2.0,"m":{"list":[1,2.5,"3",null,true,[{"k":-7}]],"big":18446744073709551615},)"
                           R"("empty":{},"none":null,"arabic":"مرحبا","real":1E-3})";
        const boost::json::value written = parsed(text);
        QCoro::waitFor(HiveService::writeData("TicketF0P1", written, session::Work::now()));

        StoreFixture::restart();
        QVERIFY(QCoro::waitFor(HiveService::initHive()));
        const auto read = QCoro::waitFor(HiveService::readData("TicketF0P1"));
        QVERIFY(read);
        // The serialisation tells integers from reals and keeps the key order.
        QCOMPARE(json::serialize(*read), json::serialize(written));
        QVERIFY(read->at("a").is_double());
        QVERIFY(read->at("z").is_int64());
    }

    void deleteAllDataClearsTheFileToo()
    {
        QVERIFY(QCoro::waitFor(HiveService::initHive()));
        QCoro::waitFor(HiveService::writeData("notifications", boost::json::array{1}, session::Work::now()));
        QCoro::waitFor(HiveService::deleteAllData(session::Work::now()));
        QVERIFY(!QCoro::waitFor(HiveService::isKeyFound("notifications")));
        QVERIFY(fixture->logText().contains("Box \"myBox\" cleared\n"));

        // The check above could be met from memory alone; reopening shows that the rows have left
        // the file too.
        StoreFixture::restart();
        QVERIFY(QCoro::waitFor(HiveService::initHive()));
        QVERIFY(!QCoro::waitFor(HiveService::isKeyFound("notifications")));
    }

    void unreadableFileIsMovedAsideAndStartsEmpty()
    {
        // Nothing has opened the box yet, so its folder may not exist and is made here for the
        // garbage file.
        QVERIFY(QDir().mkpath(fixture->documents()));
        QFile garbage(fixture->documents() + "/myBox.sqlite");
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("this is not a database, and it is long enough to have a header of its own........");
        garbage.close();

        QVERIFY(QCoro::waitFor(HiveService::initHive()));
        QVERIFY(!QCoro::waitFor(HiveService::isKeyFound("authUser")));
        // An empty array is still a stored value: after the restart the key must be found, which
        // shows that the replacement file takes writes.
        QCoro::waitFor(HiveService::writeData("listModules", boost::json::array{}, session::Work::now()));
        const QString log = fixture->logText();
        QVERIFY2(log.contains("The box \"myBox\" could not be read"), qPrintable(log));
        QCOMPARE(QDir(fixture->documents()).entryList({"myBox.sqlite.unreadable-*"}).size(), 1);

        StoreFixture::restart();
        QVERIFY(QCoro::waitFor(HiveService::initHive()));
        QVERIFY(QCoro::waitFor(HiveService::isKeyFound("listModules")));
    }

    // A box written by an earlier version keeps its rows in a table without row ids: it opens with
    // them, moves to the current layout, and takes large writes, which reach the file itself (not
    // only its log) once the disk thread is idle, and are there after a restart. When the move fails
    // (here a table in its way), the box keeps the earlier layout with its rows, and works the same.
    void earlierLayoutKeepsItsRowsAndTakesLargeWrites_data()
    {
        QTest::addColumn<bool>("moveFails");
        QTest::newRow("moved") << false;
        QTest::newRow("the move fails") << true;
    }
    void earlierLayoutKeepsItsRowsAndTakesLargeWrites()
    {
        QFETCH(bool, moveFails);
        const QString path = fixture->documents() + "/myBox.sqlite";
        QVERIFY(QDir().mkpath(fixture->documents()));
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        // Built with plain SQLite calls so that the box meets a file it did not create. The value
        // column holds JSON text, which is why the date has its own double quotes inside the SQL
        // string.
        QCOMPARE(sqlite3_exec(db,
                              "CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID;"
                              "INSERT INTO entries VALUES ('last_sync_time', '\"2026-01-02T03:04:05.000Z\"');",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        // Occupies a table name that the move needs, so the move cannot complete.
        if (moveFails)
            QCOMPARE(sqlite3_exec(db, "CREATE TABLE entries_by_rowid (other TEXT);", nullptr, nullptr, nullptr), SQLITE_OK);
        // Closed before initHive(), so that this connection holds no lock on the file while the
        // layout is changed.
        sqlite3_close(db);

        QVERIFY(QCoro::waitFor(HiveService::initHive()));
        QCOMPARE(QCoro::waitFor(HiveService::readData("last_sync_time")), boost::json::value("2026-01-02T03:04:05.000Z"));
        // The flag doubles as the expected result: the table is still WITHOUT ROWID exactly when
        // the move fails.
        QCOMPARE(entriesTableOf(path).toUpper().contains("WITHOUT ROWID"), moveFails);

        // Pages of about 6 MB in all: more than the file's log holds before it is copied.
        std::vector<HiveService::Write> writes;
        // 30 pages of 100 rows with 2000 characters each make 6,000,000 bytes of descriptions
        // alone, which the size check below relies on. Ids run from 1001 to 30100 without repeats,
        // because the row part stays below 1000.
        for (int page = 1; page <= 30; ++page) {
            boost::json::array rows;
            for (int id = 1; id <= 100; ++id)
                rows.push_back(boost::json::object{{"id", page * 1000 + id}, {"description", std::string(2000, 'x')}});
            writes.push_back({QStringLiteral("TicketF0P%1").arg(page),
                              boost::json::object{{"data", boost::json::object{{"data", std::move(rows)}}}}, std::nullopt});
        }
        QVERIFY(QCoro::waitFor(HiveService::writeAll(std::move(writes), session::Work::now())));
        // The file's size means something only once the disk thread has finished and the log has
        // been copied into it; measured earlier, it could be far smaller.
        diskqueue::drain();
        QVERIFY2(QFileInfo(path).size() > 6'000'000, qPrintable(QString::number(QFileInfo(path).size())));

        StoreFixture::restart();
        QVERIFY(QCoro::waitFor(HiveService::initHive()));
        QVERIFY(QCoro::waitFor(HiveService::isKeyFound("last_sync_time")));
        const auto last = QCoro::waitFor(HiveService::readData("TicketF0P30"));
        QVERIFY(last);
        QCOMPARE(last->at("data").at("data").as_array().size(), std::size_t(100));
    }

    // Waiting for the queue keeps the disk thread: the next job does not wait for a new one.
    void drainingKeepsTheDiskThread()
    {
        diskqueue::runAndWait([] { diskThreadMark = 1; });
        // Starts at 0, the value a new thread would report, so 1 can come only from the thread
        // that ran the first job. The reference stays valid because runAndWait() returns after the
        // job is done.
        int mark = 0;
        diskqueue::runAndWait([&mark] { mark = diskThreadMark; });
        QCOMPARE(mark, 1);
    }

    void unusableFolderFailsTheOpening()
    {
        // A plain file with the folder's name keeps the folder from being created, so the box has
        // no place for its database. The opening must report false and isOpen() must agree.
        QFile blocker(fixture->documents()); // a file where the documents folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(!QCoro::waitFor(HiveService::initHive()));
        QVERIFY(!HiveService::isOpen());
    }
};

QUENRIDGE_TEST_GUILESS_MAIN(TestHiveService)
#include "tst_hive_service.moc"
