#include "test_main.h"
#include "store_fixture.h"

#include "core/json.h"

#include <QTest>

namespace {
boost::json::value parsed(std::string_view text)
{
    return *json::parse(text);
}
} // namespace

class TestHiveService : public QObject {
    Q_OBJECT
    std::unique_ptr<StoreFixture> fixture;

private slots:
    void init() { fixture = std::make_unique<StoreFixture>(); }
    void cleanup() { fixture.reset(); }

    void beforeTheBoxIsOpenEverythingAnswersNothing()
    {
        QVERIFY(!QCoro::waitFor(HiveService::readData("authUser")));
        QCoro::waitFor(HiveService::writeData("authUser", boost::json::object{{"id", 1}}));
        QVERIFY(!QCoro::waitFor(HiveService::isKeyFound("authUser")));
        QCoro::waitFor(HiveService::deleteAllData());

        const QString log = fixture->logText();
        QVERIFY2(log.contains(R"(Error reading data for key "authUser": the box "myBox" is not open)"), qPrintable(log));
        QVERIFY(log.contains(R"(Error writing data for key "authUser": the box "myBox" is not open)"));
        QVERIFY(log.contains(R"(Error clearing data: the box "myBox" is not open)"));

        QVERIFY(QCoro::waitFor(HiveService::initHive()));
        QVERIFY(!QCoro::waitFor(HiveService::isKeyFound("authUser"))); // the early write stored nothing
    }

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
        for (int i = 1; i <= 50; ++i)
            HiveService::writeData("last_sync_time", i); // not waited for
        QCOMPARE(QCoro::waitFor(HiveService::readData("last_sync_time")), boost::json::value(50));

        StoreFixture::restart();
        QVERIFY(QCoro::waitFor(HiveService::initHive()));
        QCOMPARE(QCoro::waitFor(HiveService::readData("last_sync_time")), boost::json::value(50));
    }

    void valuesKeepKindsAndKeyOrderAcrossRestart()
    {
        QVERIFY(QCoro::waitFor(HiveService::initHive()));
        const char* text = R"({"z":1,"a":2.0,"m":{"list":[1,2.5,"3",null,true,[{"k":-7}]],"big":18446744073709551615},)"
                           R"("empty":{},"none":null,"arabic":"مرحبا","real":1E-3})";
        const boost::json::value written = parsed(text);
        QCoro::waitFor(HiveService::writeData("TicketF0P1", written));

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
        QCoro::waitFor(HiveService::writeData("notifications", boost::json::array{1}));
        QCoro::waitFor(HiveService::deleteAllData());
        QVERIFY(!QCoro::waitFor(HiveService::isKeyFound("notifications")));
        QVERIFY(fixture->logText().contains("Box \"myBox\" cleared\n"));

        StoreFixture::restart();
        QVERIFY(QCoro::waitFor(HiveService::initHive()));
        QVERIFY(!QCoro::waitFor(HiveService::isKeyFound("notifications")));
    }

    void unreadableFileIsMovedAsideAndStartsEmpty()
    {
        QVERIFY(QDir().mkpath(fixture->documents()));
        QFile garbage(fixture->documents() + "/myBox.sqlite");
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("this is not a database, and it is long enough to have a header of its own........");
        garbage.close();

        QVERIFY(QCoro::waitFor(HiveService::initHive()));
        QVERIFY(!QCoro::waitFor(HiveService::isKeyFound("authUser")));
        QCoro::waitFor(HiveService::writeData("listModules", boost::json::array{}));
        const QString log = fixture->logText();
        QVERIFY2(log.contains("The box \"myBox\" could not be read"), qPrintable(log));
        QCOMPARE(QDir(fixture->documents()).entryList({"myBox.sqlite.unreadable-*"}).size(), 1);

        StoreFixture::restart();
        QVERIFY(QCoro::waitFor(HiveService::initHive()));
        QVERIFY(QCoro::waitFor(HiveService::isKeyFound("listModules")));
    }

    void unusableFolderFailsTheOpening()
    {
        QFile blocker(fixture->documents()); // a file where the documents folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(!QCoro::waitFor(HiveService::initHive()));
        QVERIFY(!HiveService::isOpen());
    }
};

QUENRIDGE_TEST_GUILESS_MAIN(TestHiveService)
#include "tst_hive_service.moc"
