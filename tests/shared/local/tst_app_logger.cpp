/*
 * Runs the file logger against a scratch documents folder with the clock held at one moment, so
 * file names and time stamps can be compared exactly. Each test gets its own fixture, and tests
 * that need logger settings store them first and then restart the logger, which reads them only at
 * its first use. The tests then place files by hand, log lines and look at what is on disk:
 * naming, size limit, cleaning, reading, clearing and order.
 */
#include "test_main.h"
#include "store_fixture.h"

#include <QTest>

// Lets a settings object be a column of a data-driven test, where values travel in a QVariant.
Q_DECLARE_METATYPE(boost::json::object)

namespace {
// The 42 ms show that the stamp pads milliseconds to three digits, ".042".
const QDateTime march7 = QDateTime(QDate(2026, 3, 7), QTime(10, 0, 0, 42));

// Repeats only the first byte of fill, which must not be empty. A failed QVERIFY leaves this
// helper, not the test that called it.
void writeFile(const QString& path, qint64 size, QByteArray fill = "x")
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, fill.at(0)));
}
} // namespace

class TestAppLogger : public QObject {
    Q_OBJECT
    std::unique_ptr<StoreFixture> fixture;

    // Opens the box with the given logger settings; the logger reads them at its first use.
    void openBoxWith(const boost::json::object& settings)
    {
        QVERIFY(QCoro::waitFor(HiveService::initHive()));
        for (const auto& entry : settings)
            QCoro::waitFor(HiveService::writeData(QString::fromUtf8(entry.key()), entry.value(), session::Work::now()));
        diskqueue::drain();
        AppLogger::reset(); // the settings are read once per process: start the logger anew
        // Comes after the drain, so that no queued write can bring the folder back and each test
        // starts without log files.
        QDir(fixture->logs()).removeRecursively();
    }

private slots:
    void init()
    {
        fixture = std::make_unique<StoreFixture>();
        Clock::setNow(march7);
    }
    // The fixture must go here and not at the next init: an assignment there would build the new
    // fixture first, and the old one's destructor would then clear the folders just set.
    void cleanup() { fixture.reset(); }

    void firstLineCreatesFolderAndFile()
    {
        QVERIFY(!QDir(fixture->logs()).exists());
        QVERIFY(QCoro::waitFor(AppLogger::log("first\nsecond")));

        const QString path = fixture->logs() + "/2026-03-07_1.txt";
        QCOMPARE(QCoro::waitFor(AppLogger::getLogFile()), path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A message with a line break is one entry: one stamp, the break kept, one newline at the
        // end.
        QCOMPARE(file.readAll(), QByteArray("2026-03-07T10:00:00.042: first\nsecond\n"));
        QCOMPARE(AppLogger::maxFileSizeBytes(), 5 * 1024 * 1024);
    }

    void rollsOverAtTheLimit_data()
    {
        QTest::addColumn<qint64>("existing");
        QTest::addColumn<QString>("chosen");
        // The size is checked before the write: at 1048575 bytes the file still takes the 30-byte
        // entry and ends at 1048605, over the limit.
        QTest::newRow("under the limit") << qint64(1048575) << "2026-03-07_1.txt";
        QTest::newRow("exactly at the limit") << qint64(1048576) << "2026-03-07_2.txt";
    }
    void rollsOverAtTheLimit()
    {
        QFETCH(qint64, existing);
        QFETCH(QString, chosen);
        openBoxWith({{"maxFileSizeMB", 1}});
        QVERIFY(QDir().mkpath(fixture->logs()));
        writeFile(fixture->logs() + "/2026-03-07_1.txt", existing);

        QVERIFY(QCoro::waitFor(AppLogger::log("line")));
        QCOMPARE(AppLogger::maxFileSizeBytes(), 1048576);
        QCOMPARE(QFileInfo(QCoro::waitFor(AppLogger::getLogFile())).fileName(), chosen);
        QVERIFY(QFile(fixture->logs() + "/" + chosen).size() > (chosen.endsWith("_1.txt") ? existing : 0));

        // A file that fills up while in use gives way to the next one.
        QVERIFY(QCoro::waitFor(AppLogger::log(QString(1048576, 'y'))));
        QVERIFY(QCoro::waitFor(AppLogger::log("after")));
        // Both rows end at 3. File 1 is over the limit or was full from the start, so the long
        // line lands in file 2 and fills it, and "after" needs file 3.
        QVERIFY(QCoro::waitFor(AppLogger::getLogFile()).endsWith("_3.txt"));
    }

    void cleansOldFilesAtTheRetentionBoundary_data()
    {
        QTest::addColumn<boost::json::object>("settings");
        QTest::addColumn<QStringList>("kept");
        const QStringList all{"2026-03-01.txt",   "2026-03-03_1.txt", "2026-03-03_12.txt", "2026-03-04_1.txt",
                              "2026-03-07_1.txt", "abc_1.txt",        "notes.txt",         "2026-01-01_1.log"};
        // 7 March less 3 days is 4 March: that day is kept, 3 March goes. Names without a leading
        // date or without ".txt" are left alone.
        QTest::newRow("on, 3 days") << boost::json::object{{"autoClean", true}, {"retentionDays", 3}}
                                    << QStringList{"2026-01-01_1.log", "2026-03-04_1.txt", "2026-03-07_1.txt", "abc_1.txt", "notes.txt"};
        QTest::newRow("on, 5 days") << boost::json::object{{"autoClean", true}, {"retentionDays", 5}}
                                    << QStringList{"2026-01-01_1.log", "2026-03-03_1.txt", "2026-03-03_12.txt", "2026-03-04_1.txt",
                                                   "2026-03-07_1.txt", "abc_1.txt",        "notes.txt"};
        // Without "autoClean" nothing is deleted, however short the retention.
        QTest::newRow("switch missing") << boost::json::object{{"retentionDays", 1}} << all;
    }
    void cleansOldFilesAtTheRetentionBoundary()
    {
        QFETCH(boost::json::object, settings);
        QFETCH(QStringList, kept);
        openBoxWith(settings);
        QVERIFY(QDir().mkpath(fixture->logs()));
        for (const char* name :
             {"2026-03-01.txt", "2026-03-03_1.txt", "2026-03-03_12.txt", "2026-03-04_1.txt", "abc_1.txt", "notes.txt", "2026-01-01_1.log"})
            writeFile(fixture->logs() + "/" + QString(name), 10);

        // First use since the reset, so this starts the cleaning; it also creates the 7 March file
        // that each kept list includes.
        QVERIFY(QCoro::waitFor(AppLogger::log("start")));
        diskqueue::drain();
        QStringList left = QDir(fixture->logs()).entryList(QDir::Files);
        left.sort();
        kept.sort();
        QCOMPARE(left, kept);
    }

    void readsTodaysFilesSortedAsText()
    {
        QVERIFY(QDir().mkpath(fixture->logs()));
        for (const auto& [name, text] : std::initializer_list<std::pair<const char*, QByteArray>>{{"2026-03-07_1.txt", "one"},
                                                                                                  {"2026-03-07_2.txt", "two"},
                                                                                                  {"2026-03-07_10.txt", "ten"},
                                                                                                  {"2026-03-06_1.txt", "yesterday"}}) {
            QFile file(fixture->logs() + "/" + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        const AppLogger::ReadResult read = QCoro::waitFor(AppLogger::readLogs());
        QVERIFY(read.ok);
        // Text order puts "_10" before "_2". Each file's text is followed by a newline, and
        // yesterday's file is left out.
        QCOMPARE(read.text, QString("one\nten\ntwo\n"));
    }

    void clearLogsDeletesEveryFileAndStartsAnew()
    {
        QVERIFY(QDir().mkpath(fixture->logs() + "/kept-folder"));
        for (const char* name : {"2026-03-07_1.txt", "2026-03-07_2.txt", "notes.md", ".hidden"})
            writeFile(fixture->logs() + "/" + name, 100);
        QVERIFY(QCoro::waitFor(AppLogger::log("before")));

        QVERIFY(QCoro::waitFor(AppLogger::clearLogs()));
        // Hidden files and other extensions go too; only a new, empty file 1 remains.
        QCOMPARE(QDir(fixture->logs()).entryList(QDir::Files | QDir::Hidden), QStringList{"2026-03-07_1.txt"});
        QVERIFY(QDir(fixture->logs() + "/kept-folder").exists());
        QCOMPARE(QFile(fixture->logs() + "/2026-03-07_1.txt").size(), 0);
        QCOMPARE(QCoro::waitFor(AppLogger::getLogFile()), fixture->logs() + "/2026-03-07_1.txt");
    }

    void fileRemovedBehindTheLoggerIsStartedAgain()
    {
        QVERIFY(QCoro::waitFor(AppLogger::log("one")));
        QVERIFY(QFile::remove(fixture->logs() + "/2026-03-07_1.txt"));
        QVERIFY(QCoro::waitFor(AppLogger::log("two")));
        QVERIFY(fixture->logText().endsWith(": two\n"));
    }

    void linesKeepTheOrderTheyWereLoggedIn()
    {
        for (int i = 0; i < 200; ++i)
            AppLogger::log(QString::number(i)); // not waited for
        const QStringList lines = fixture->logText().split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 200);
        // The ": " makes the whole number count, as "10" also ends with "0".
        for (int i = 0; i < 200; ++i)
            QVERIFY(lines[i].endsWith(": " + QString::number(i)));
    }
};

QUENRIDGE_TEST_GUILESS_MAIN(TestAppLogger)
#include "tst_app_logger.moc"
