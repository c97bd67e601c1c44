// The stores at rest: a sign-out that the credential store refuses still signs out, and only a
// damaged store file is moved aside.
#include "test_main.h"
#include "../shared/local/store_fixture.h"

#include "shared/local/secret_vault.h"

#include <QDirIterator>
#include <QHash>
#include <QRegularExpression>
#include <QTest>

#include <sqlite3.h>

namespace {

// A credential store in memory that can be told to fail its next jobs.
class FakeCredentialStore final : public SecretVault::CredentialStore {
public:
    QHash<QString, QByteArray> entries;
    int failures = 0; // the next this many jobs fail

    QCoro::Task<Answer> read(QString entry) override
    {
        if (failed())
            co_return Answer{};
        if (!entries.contains(entry))
            co_return Answer{Answer::Kind::NotFound, {}, {}};
        co_return Answer{Answer::Kind::Done, entries.value(entry), {}};
    }
    QCoro::Task<Answer> write(QString entry, QByteArray data) override
    {
        if (failed())
            co_return Answer{};
        entries.insert(entry, data);
        co_return Answer{Answer::Kind::Done, {}, {}};
    }
    QCoro::Task<Answer> remove(QString entry) override
    {
        if (failed())
            co_return Answer{};
        co_return Answer{entries.remove(entry) ? Answer::Kind::Done : Answer::Kind::NotFound, {}, {}};
    }

private:
    bool failed()
    {
        if (failures == 0)
            return false;
        --failures;
        return true;
    }
};

const QStringList signOutKeys{"id", "name", "token", "email", "image", "phone"};

bool save(const QString& key, const CacheHelper::Input& value)
{
    return QCoro::waitFor(CacheHelper::saveData(key, value, session::Work::now()));
}

} // namespace

class TestMendsStores : public QObject {
    Q_OBJECT
    std::unique_ptr<StoreFixture> fixture;
    std::shared_ptr<FakeCredentialStore> keyring;

    static void restart()
    {
        StoreFixture::restart();
        QVERIFY(StoreFixture::openStores());
    }

    QString preferencesFile() const { return fixture->appData() + "/preferences.sqlite"; }

    QStringList movedAside() const
    {
        QStringList found;
        QDirIterator it(fixture->root(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            if (const QString path = it.next(); path.contains(".unreadable-"))
                found << path;
        return found;
    }

private slots:
    void init()
    {
        keyring = std::make_shared<FakeCredentialStore>();
        SecretVault::setCredentialStore(keyring);
        fixture = std::make_unique<StoreFixture>();
    }
    void cleanup()
    {
        fixture.reset();
        SecretVault::setCredentialStore(nullptr);
    }

    // The credential store refuses the sign-out once. After a restart the old token is gone; the next
    // user's preferences are paired with the next user's token or with none, never with the old one.
    void refusedSignOutStaysSignedOut_data()
    {
        QTest::addColumn<bool>("nextUser");
        QTest::addColumn<int>("failuresAtNextSignIn");
        QTest::newRow("restart after sign-out") << false << 0;
        QTest::newRow("next user signs in") << true << 0;
        QTest::newRow("next user's token refused too") << true << 1;
    }
    void refusedSignOutStaysSignedOut()
    {
        QFETCH(bool, nextUser);
        QFETCH(int, failuresAtNextSignIn);
        QVERIFY(StoreFixture::openStores());
        QVERIFY(save("id", 7));
        QVERIFY(save("token", "token-of-ada"));
        restart();
        QCOMPARE(CacheHelper::getString("token"), QString("token-of-ada")); // the credential store works

        keyring->failures = 1;
        QVERIFY(QCoro::waitFor(CacheHelper::removeArrayData(signOutKeys, session::Work::now())));
        QVERIFY(!CacheHelper::getData("token"));
        if (nextUser) {
            QVERIFY(save("id", 8));
            keyring->failures = failuresAtNextSignIn;
            QVERIFY(save("token", "token-of-bob"));
        }

        restart();
        const auto token = CacheHelper::getString("token");
        QVERIFY(token != QString("token-of-ada"));
        if (nextUser) {
            QCOMPARE(CacheHelper::getInteger("id"), qint64(8));
            QCOMPARE(token, failuresAtNextSignIn ? std::nullopt : std::optional(QString("token-of-bob")));
        } else {
            QVERIFY(!token);
        }
        // A stale entry is deleted once the credential store answers again.
        if (!token) {
            StoreFixture::settle();
            QVERIFY(!keyring->entries.value("preferences").contains("token-of-ada"));
        }
    }

    // A run without a credential store in between: what is signed in and out there leaves the stored
    // entry of the earlier run behind, and that token never comes back at the next start with a store.
    void runWithoutCredentialStoreLeavesTheOldTokenBehind_data()
    {
        QTest::addColumn<bool>("nextUser");
        QTest::newRow("signed out") << false;
        QTest::newRow("next user signed in") << true;
    }
    void runWithoutCredentialStoreLeavesTheOldTokenBehind()
    {
        QFETCH(bool, nextUser);
        QVERIFY(StoreFixture::openStores());
        QVERIFY(save("id", 7));
        QVERIFY(save("token", "token-of-ada"));
        restart();
        QCOMPARE(CacheHelper::getString("token"), QString("token-of-ada"));

        SecretVault::setCredentialStore(nullptr); // a test run: no credential store can be reached
        restart();
        QVERIFY(!CacheHelper::getData("token"));
        if (nextUser) {
            QVERIFY(save("id", 8));
            QVERIFY(save("token", "token-of-bob"));
        } else {
            QVERIFY(QCoro::waitFor(CacheHelper::removeArrayData(signOutKeys, session::Work::now())));
        }

        SecretVault::setCredentialStore(keyring);
        restart();
        QVERIFY(!CacheHelper::getData("token")); // Bob's token lived in memory for that run only
        QCOMPARE(CacheHelper::getInteger("id"), nextUser ? std::optional<qint64>(8) : std::nullopt);
        StoreFixture::settle();
        QVERIFY(!keyring->entries.value("preferences").contains("token-of-ada"));
    }

    // Only a damaged file is moved aside (the session and cache start empty); a busy file or one that
    // cannot be opened is reported, and nothing is moved aside or lost.
    void onlyADamagedFileIsMovedAside_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("damaged");
        QTest::newRow("corrupt") << "corrupt" << true;
        QTest::newRow("busy") << "busy" << false;
        QTest::newRow("cannot open") << "cannot open" << false;
    }
    void onlyADamagedFileIsMovedAside()
    {
        QFETCH(QString, fault);
        QFETCH(bool, damaged);
        QVERIFY(QDir().mkpath(fixture->appData()));
        sqlite3* holder = nullptr;
        if (fault == "corrupt") {
            QFile file(preferencesFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("SQLite format 3").append('\0').append(QByteArray(4080, '\x5a')));
        } else if (fault == "busy") {
            // Another process holds the file locked for writing.
            QCOMPARE(sqlite3_open(QFile::encodeName(preferencesFile()).constData(), &holder), SQLITE_OK);
            QCOMPARE(sqlite3_exec(holder,
                                  "CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)"
                                  " WITHOUT ROWID; INSERT INTO entries VALUES ('id', '7');"
                                  " BEGIN EXCLUSIVE;",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
        } else {
            QVERIFY(QDir().mkpath(preferencesFile())); // not a file at all
        }

        if (!damaged)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Cannot open the preferences store"));
        const bool opened = QCoro::waitFor(CacheHelper::init());
        if (holder) {
            sqlite3_exec(holder, "COMMIT;", nullptr, nullptr, nullptr);
            sqlite3_close(holder);
        }
        QCOMPARE(opened, damaged);
        QCOMPARE(movedAside().size(), damaged ? 1 : 0);
        if (damaged) {
            QVERIFY(!CacheHelper::getData("id"));
            QVERIFY(save("id", 9));
        } else {
            QVERIFY(QFileInfo::exists(preferencesFile()));
        }
        if (fault == "busy") { // once free, the file opens with its data
            QVERIFY(QCoro::waitFor(CacheHelper::init()));
            QCOMPARE(CacheHelper::getInteger("id"), qint64(7));
        }
    }
};

QUENRIDGE_TEST_GUILESS_MAIN(TestMendsStores)
#include "tst_mends_stores.moc"
