#include "test_main.h"
#include "store_fixture.h"

#include "core/json.h"

#include <QTest>

// Credentials must never reach a store file or a log file. Test runs never use the operating system's
// credential store, so this also covers the path where none can be reached: credentials live in memory
// for the run only.
class TestSecretsAtRest : public QObject {
    Q_OBJECT
    std::unique_ptr<StoreFixture> fixture;

    static constexpr const char* token = "tok-7f3a9c1e55d2b8";
    static constexpr const char* chatSession = "chs-0b6e2d94aa17f3";
    static constexpr const char* chatClientToken = "ccl-58c1e7d3029b4f";

    static boost::json::value authUser()
    {
        return *json::parse(QString(R"({"id":7,"name":"Ada","token":"%1","roles":["Admin"],)"
                                    R"("chat_client":{"id":3,"token":"%2","username":"ada"},"lang":"en"})")
                                .arg(token, chatClientToken)
                                .toStdString());
    }

private slots:
    void init()
    {
        fixture = std::make_unique<StoreFixture>();
        QVERIFY(StoreFixture::openStores());
    }
    void cleanup() { fixture.reset(); }

    void signInWritesKeepCredentialsOffDisk()
    {
        QVERIFY(QCoro::waitFor(CacheHelper::saveData("token", token, session::Work::now())));
        QVERIFY(QCoro::waitFor(CacheHelper::saveData("chat_session_token", chatSession, session::Work::now())));
        QVERIFY(QCoro::waitFor(CacheHelper::saveData("name", "Ada", session::Work::now())));
        QCoro::waitFor(HiveService::writeData("authUser", authUser(), session::Work::now()));

        // The running process sees every credential.
        QCOMPARE(CacheHelper::getString("token"), QString(token));
        QCOMPARE(CacheHelper::getString("chat_session_token"), QString(chatSession));
        const auto user = QCoro::waitFor(HiveService::readData("authUser"));
        QVERIFY(user);
        QCOMPARE(json::serialize(*user), json::serialize(authUser()));
        QCOMPARE(fixture->logText().count("Credential store unavailable"), 1);

        StoreFixture::restart(); // closes the files: everything written has reached them
        for (const char* secret : {token, chatSession, chatClientToken})
            QVERIFY2(fixture->filesContaining(secret).isEmpty(), qPrintable(fixture->filesContaining(secret).join(", ")));
        QVERIFY(!fixture->filesContaining("Ada").isEmpty()); // the files were searched

        // Without a credential store the credentials are gone after a restart; the rest stays in place.
        QVERIFY(StoreFixture::openStores());
        QVERIFY(!CacheHelper::getData("token"));
        QVERIFY(!CacheHelper::getData("chat_session_token"));
        QCOMPARE(CacheHelper::getString("name"), QString("Ada"));
        const auto reopened = QCoro::waitFor(HiveService::readData("authUser"));
        QVERIFY(reopened);
        QCOMPARE(json::serialize(*reopened),
                 std::string(R"({"id":7,"name":"Ada","token":null,"roles":["Admin"],)"
                             R"("chat_client":{"id":3,"token":null,"username":"ada"},"lang":"en"})"));
    }

    void removedAndClearedCredentialsAreGone()
    {
        QVERIFY(QCoro::waitFor(CacheHelper::saveData("token", token, session::Work::now())));
        QVERIFY(QCoro::waitFor(CacheHelper::removeArrayData({"id", "token"}, session::Work::now())));
        QVERIFY(!CacheHelper::getData("token"));

        QCoro::waitFor(HiveService::writeData("authUser", authUser(), session::Work::now()));
        QCoro::waitFor(HiveService::deleteAllData(session::Work::now()));
        QVERIFY(!QCoro::waitFor(HiveService::readData("authUser")));
        QCoro::waitFor(HiveService::writeData("authUser", boost::json::object{{"id", 7}, {"token", nullptr}}, session::Work::now()));
        const auto user = QCoro::waitFor(HiveService::readData("authUser"));
        QCOMPARE(json::serialize(*user), std::string(R"({"id":7,"token":null})"));
    }
};

QUENRIDGE_TEST_GUILESS_MAIN(TestSecretsAtRest)
#include "tst_secrets_at_rest.moc"
