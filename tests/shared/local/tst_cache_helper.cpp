/*
 * Checks the key-value preferences store behind CacheHelper, and HiveService where the session
 * rule covers both, using files of a fixture built anew for each test. Persistence is tested along
 * one path: write and wait for the result, read from the running process, then call
 * StoreFixture::restart() and CacheHelper::init() and read what the file kept. Each write or
 * removal carries a session::Work, which decides whether it is still accepted. Log lines are read
 * back through the fixture, so their exact wording is part of what the tests pin.
 */
#include "test_main.h"
#include "store_fixture.h"
#include "shared/local/hive_service.h"

#include <QTest>

using Value = CacheHelper::Value;
using MaybeValue = std::optional<CacheHelper::Value>;
// QTest::addColumn and QFETCH find a column's type through its metatype, so both types are
// declared here, at global scope and ahead of their first use in the tables below.
Q_DECLARE_METATYPE(boost::json::value)
Q_DECLARE_METATYPE(MaybeValue)

class TestCacheHelper : public QObject {
    Q_OBJECT
    std::unique_ptr<StoreFixture> fixture;

private slots:
    // QTest calls this before every test function and every data row, so no row sees the
    // preferences of another. When the QVERIFY fails, the test itself is not run.
    void init()
    {
        fixture = std::make_unique<StoreFixture>();
        QVERIFY(StoreFixture::openStores());
    }
    // Destroys the fixture before the next init() makes one. Assigning over a live fixture would
    // construct the new one first, and two would exist at once.
    void cleanup() { fixture.reset(); }

    // The first read happens while the write is still pending, so it shows that a saved value is
    // visible before its task finishes. The task is kept in a variable because its result is still
    // needed: it must be true before the restart can prove anything about the file.
    void writeIsReadBackAtOnceAndAfterRestart()
    {
        auto pending = CacheHelper::saveData("lang", "en", session::Work::now()); // not waited for
        QCOMPARE(CacheHelper::getString("lang"), QString("en"));
        QVERIFY(QCoro::waitFor(std::move(pending)));

        StoreFixture::restart();
        QVERIFY(QCoro::waitFor(CacheHelper::init()));
        QCOMPARE(CacheHelper::getString("lang"), QString("en"));
    }

    // Pairs each JSON value with what the store should hold for it. An empty second column stands
    // for a refused value: saveData gives false and the key stays absent.
    void typesWrittenValues_data()
    {
        QTest::addColumn<boost::json::value>("written");
        QTest::addColumn<MaybeValue>("stored"); // none: refused

        QTest::newRow("text") << boost::json::value("en") << MaybeValue(QString("en"));
        QTest::newRow("integer") << boost::json::value(42) << MaybeValue(qint64(42));
        QTest::newRow("boolean") << boost::json::value(true) << MaybeValue(true);
        // The expected value holds a double, so a 5.0 that came back from the file as the integer
        // 5 would fail the comparison after the restart.
        QTest::newRow("whole real stays real") << boost::json::value(5.0) << MaybeValue(5.0);
        QTest::newRow("real") << boost::json::value(1.25) << MaybeValue(1.25);
        QTest::newRow("list of integers as texts") << boost::json::value(boost::json::array{1, 2}) << MaybeValue(QStringList{"1", "2"});
        // Each element becomes its JSON text: the real 1.0 keeps its ".0" and null becomes the
        // word "null", while the string loses its quotes.
        QTest::newRow("mixed list as texts") << boost::json::value(boost::json::array{"a", 1.0, true, nullptr})
                                             << MaybeValue(QStringList{"a", "1.0", "true", "null"});
        QTest::newRow("none") << boost::json::value() << MaybeValue();
        QTest::newRow("map") << boost::json::value(boost::json::object{{"a", 1}}) << MaybeValue();
    }
    void typesWrittenValues()
    {
        QFETCH(boost::json::value, written);
        QFETCH(MaybeValue, stored);

        // The row decides both outcomes. For 42 the save gives true and the reads give qint64(42);
        // for the map it gives false, and the key is absent before and after the restart.
        QCOMPARE(QCoro::waitFor(CacheHelper::saveData("key", written, session::Work::now())), stored.has_value());
        QCOMPARE(CacheHelper::getData("key"), stored);
        StoreFixture::restart();
        QVERIFY(QCoro::waitFor(CacheHelper::init()));
        QCOMPARE(CacheHelper::getData("key"), stored); // the same kind after a restart
        if (!stored)
            QVERIFY(!fixture->logText().contains("Saved data"));
    }

    void readsLogTheKeyNeverTheValue_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("preference") << "lang";
        QTest::newRow("absent") << "missing";
        QTest::newRow("token") << "token";
        QTest::newRow("chat token") << "chat_session_token";
        QTest::newRow("password") << "password";
    }
    void readsLogTheKeyNeverTheValue()
    {
        QFETCH(QString, key);
        // "missing" is the one key that is not saved. Its read returns nothing but must still log
        // the key.
        if (key != "missing")
            QVERIFY(QCoro::waitFor(CacheHelper::saveData(key, "value-7c1e", session::Work::now())));
        QCOMPARE(CacheHelper::getString(key), key == "missing" ? std::nullopt : std::optional<QString>("value-7c1e"));

        const QString log = fixture->logText();
        // The closing quote followed directly by the newline pins the end of the line, so nothing,
        // such as the value, can follow the key unnoticed.
        QVERIFY2(log.contains(QString(R"(: Read data for key "%1")").arg(key) + "\n"), qPrintable(log));
        if (key != "missing")
            QVERIFY(log.contains(QString(R"(: Saved data for key "%1")").arg(key) + "\n"));
        QVERIFY(!log.contains("value-7c1e"));
    }

    void removesKeys()
    {
        for (const char* key : {"id", "name", "token"})
            QVERIFY(QCoro::waitFor(CacheHelper::saveData(key, key, session::Work::now())));

        QVERIFY(QCoro::waitFor(CacheHelper::removeData("id", session::Work::now())));
        // "never-written" has no entry, yet the call must succeed and log a line for it, just as
        // for the two keys that exist.
        QVERIFY(QCoro::waitFor(CacheHelper::removeArrayData({"name", "never-written", "token"}, session::Work::now())));
        const QString log = fixture->logText();
        QVERIFY(log.contains("Removed data for key \"id\"\n"));
        for (const char* key : {"name", "never-written", "token"})
            QVERIFY(log.contains(QString("Removed key from array: %1\n").arg(key)));

        // Written after the removals so that something should survive the restart. Finding it
        // there shows that the file was loaded, and that the three keys are absent because they
        // were removed.
        QVERIFY(QCoro::waitFor(CacheHelper::saveData("link", "http://a/", session::Work::now())));
        StoreFixture::restart();
        QVERIFY(QCoro::waitFor(CacheHelper::init()));
        for (const char* key : {"id", "name", "token"})
            QVERIFY(!CacheHelper::getData(key));
        QCOMPARE(CacheHelper::getString("link"), QString("http://a/"));

        // Checked twice: at once for the running process, and after a restart for the file.
        QVERIFY(QCoro::waitFor(CacheHelper::clearData(session::Work::now())));
        QVERIFY(!CacheHelper::getData("link"));
        StoreFixture::restart();
        QVERIFY(QCoro::waitFor(CacheHelper::init()));
        QVERIFY(!CacheHelper::getData("link"));
        QVERIFY(fixture->logText().contains("All preferences cleared\n"));
    }

    // Work of a session that has ended changes nothing in either store, whatever the write; work of this
    // computer outlives every sign-out. The token is a credential: kept apart, and refused all the same.
    void writesOfAnEndedSessionAreDropped()
    {
        // Taken before endAll(), so it belongs to the session that ends below; "next" has to be
        // taken after that call for the opposite reason.
        const session::Work ended = session::Work::now();
        const session::Work device = session::Work::device();
        for (const char* key : {"name", "token", "gone", "list"})
            QVERIFY(QCoro::waitFor(CacheHelper::saveData(key, "first", ended)));
        QCoro::waitFor(HiveService::writeData("authUser", boost::json::object{{"name", "first"}}, ended));
        session::Work::endAll();
        const session::Work next = session::Work::now();

        QVERIFY(!QCoro::waitFor(CacheHelper::saveData("name", "late", ended)));
        QVERIFY(!QCoro::waitFor(CacheHelper::saveData("token", "late", ended)));
        QVERIFY(!QCoro::waitFor(CacheHelper::removeData("gone", ended)));
        QVERIFY(!QCoro::waitFor(CacheHelper::removeArrayData({"list", "name"}, ended)));
        QVERIFY(!QCoro::waitFor(CacheHelper::clearData(ended)));
        QCoro::waitFor(HiveService::writeData("authUser", boost::json::object{{"name", "late"}}, ended));
        // "notifications" was not written before, so its absence further down shows that the late
        // batch stored nothing.
        QCoro::waitFor(HiveService::writeAll({{"notifications", boost::json::array{1}, std::nullopt, {}}}, ended));
        QCoro::waitFor(HiveService::deleteAllData(ended));
        // Still "first" for all four keys: neither the late saves, the two removals nor the
        // clearing took effect.
        for (const char* key : {"name", "token", "gone", "list"})
            QCOMPARE(CacheHelper::getString(key), QString("first"));
        QCOMPARE(QCoro::waitFor(HiveService::readData("authUser")), boost::json::value(boost::json::object{{"name", "first"}}));
        QVERIFY(!QCoro::waitFor(HiveService::isKeyFound("notifications")));

        // The same key that refused "late" accepts "next", so the refusal depends on the Work
        // passed in and not on the key.
        QVERIFY(QCoro::waitFor(CacheHelper::saveData("name", "next", next)));
        QCOMPARE(CacheHelper::getString("name"), QString("next"));
        // Ends the second session as well. The device Work was made before both endings and must
        // still be able to save and to clear.
        session::Work::endAll();
        QVERIFY(QCoro::waitFor(CacheHelper::saveData("link", "http://127.0.0.1/", device)));
        QVERIFY(QCoro::waitFor(CacheHelper::clearData(device)));
        QVERIFY(!CacheHelper::getData("name"));
    }

    void unreadableFileIsMovedAsideAndStartsEmpty()
    {
        QVERIFY(QCoro::waitFor(CacheHelper::saveData("lang", "ar", session::Work::now())));
        // Closes the store first, so that its files can be replaced while nothing holds them open.
        StoreFixture::restart();
        const QString path = fixture->appData() + "/preferences.sqlite";
        // SQLite keeps a write-ahead log and its shared index beside the database. They belong to
        // the old content and must go with it, or they would stand next to the garbage file.
        for (const QString& name : {path, path + "-wal", path + "-shm"})
            QFile::remove(name);
        QFile garbage(path);
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        // An SQLite database starts with a fixed header text, so a file of nothing but "x" cannot
        // be opened as one.
        garbage.write(QByteArray(8192, 'x'));
        garbage.close();

        QVERIFY(QCoro::waitFor(CacheHelper::init()));
        QVERIFY(!CacheHelper::getData("lang"));
        QVERIFY(QCoro::waitFor(CacheHelper::saveData("lang", "en", session::Work::now())));
        QVERIFY2(fixture->logText().contains("The preferences store could not be read"), qPrintable(fixture->logText()));
        const QStringList aside = QDir(fixture->appData()).entryList({"preferences.sqlite.unreadable-*"});
        // The damaged file is renamed, not deleted, and exactly one copy is expected. The restart
        // that follows shows that its replacement is a readable store.
        QCOMPARE(aside.size(), 1);

        StoreFixture::restart();
        QVERIFY(QCoro::waitFor(CacheHelper::init()));
        QCOMPARE(CacheHelper::getString("lang"), QString("en"));
    }

    void loggerFailureDoesNotFailTheStore()
    {
        StoreFixture::restart();
        QDir(fixture->logs()).removeRecursively();
        QFile blocker(fixture->logs()); // a file where the log folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        QVERIFY(QCoro::waitFor(CacheHelper::init()));
        // Proves that logging really fails in this setup; without it, the successful save and
        // removal below would say nothing about a broken logger.
        QVERIFY(!QCoro::waitFor(AppLogger::log("nowhere")));
        QVERIFY(QCoro::waitFor(CacheHelper::saveData("lang", "en", session::Work::now())));
        QVERIFY(QCoro::waitFor(CacheHelper::removeData("lang", session::Work::now())));
    }
};

QUENRIDGE_TEST_GUILESS_MAIN(TestCacheHelper)
#include "tst_cache_helper.moc"
