/*
 * Sends requests through DioHelper to a local devserver and checks both ends: the DioResponse the
 * caller receives and the requests the server recorded. The address comes from the "link" saved in
 * CacheHelper or, when none is stored, from the base given to init(). A test therefore saves the
 * link and sets the server's answer before it posts.
 */
#include "test_main.h"
#include "../local/store_fixture.h"

#include "shared/network/remote/dio_helper.h"
#include "test_support.h"

#include <QTest>

class TestDioHelper : public QObject {
    Q_OBJECT
    std::unique_ptr<StoreFixture> fixture;
    std::unique_ptr<devserver::Server> server;

private slots:
    void init()
    {
        fixture = std::make_unique<StoreFixture>();
        QVERIFY(StoreFixture::openStores());
        server = testsupport::startDevServer();
    }
    // Takes things down in the reverse order of init(): the server goes first, while the stores
    // are still there.
    void cleanup()
    {
        server.reset();
        fixture.reset();
    }

    void postsToTheStoredLinkWithHeaders()
    {
        // The stored link is the server's bare address, and startBaseUrl() must turn it into the
        // API address. The "lang" preference saved next is what the request's lang header should
        // carry.
        QVERIFY(QCoro::waitFor(CacheHelper::saveData("link", server->baseUrl(), session::Work::now())));
        QVERIFY(QCoro::waitFor(CacheHelper::saveData("lang", "ar", session::Work::now())));
        QCOMPARE(DioHelper::startBaseUrl(), server->apiUrl());
        QVERIFY(QCoro::waitFor(DioHelper(DioHelper::startBaseUrl()).init()));
        server->setOverride("api/updateLang", {.status = 200, .body = R"({"message":"ok","lang":"ar"})"});

        const DioResponse response = QCoro::waitFor(DioHelper::postData(boost::json::object{{"lang", "ar"}}, "tok-1", "updateLang"));
        QVERIFY(response.ok);
        QCOMPARE(response.statusCode, 200);
        QCOMPARE(json::serialize(response.data), std::string(R"({"message":"ok","lang":"ar"})"));

        // Looks at the request as the server received it: the token argument arrives as a Bearer
        // header and the object as compact JSON.
        const auto sent = server->requestsTo("api/updateLang");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].method, QByteArray("POST"));
        QCOMPARE(sent[0].header("lang"), QByteArray("ar"));
        QCOMPARE(sent[0].header("Authorization"), QByteArray("Bearer tok-1"));
        QCOMPARE(sent[0].header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(sent[0].body, QByteArray(R"({"lang":"ar"})"));
    }

    // The limit lies at 500: a 422 gives ok with an empty error, while a 503 gives not ok with an
    // error text. The status code is passed on in both cases.
    void statusesBelow500AreResponses_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("ok");
        QTest::newRow("404") << 404 << true;
        QTest::newRow("422") << 422 << true;
        QTest::newRow("500") << 500 << false;
        QTest::newRow("503") << 503 << false;
    }
    void statusesBelow500AreResponses()
    {
        QFETCH(int, status);
        QFETCH(bool, ok);
        QVERIFY(QCoro::waitFor(CacheHelper::saveData("link", server->baseUrl(), session::Work::now())));
        server->setOverride("api/deleteUser", {.status = status, .body = R"({"message":"no"})"});
        const DioResponse response = QCoro::waitFor(DioHelper::postData({}, "t", "deleteUser"));
        QCOMPARE(response.ok, ok);
        QCOMPARE(response.statusCode, status);
        QCOMPARE(response.error.isEmpty(), ok);
    }

    void refusedConnectionFails()
    {
        QVERIFY(QCoro::waitFor(CacheHelper::saveData("link", testsupport::refusedBaseUrl(), session::Work::now())));
        const DioResponse response = QCoro::waitFor(DioHelper::postData({}, "t", "deleteUser"));
        QVERIFY(!response.ok);
        // No answer arrived, so the status is 0; a server error such as 500 keeps its code.
        QCOMPARE(response.statusCode, 0);
        QVERIFY(!response.error.isEmpty());
    }

    void followsTheLinkOfTheLatestSignIn()
    {
        // Started without a stored link: the client points at another server.
        auto startServer = testsupport::startDevServer();
        QVERIFY(QCoro::waitFor(DioHelper(startServer->apiUrl()).init()));
        QCoro::waitFor(DioHelper::postData({}, "t", "updateLang"));
        QCOMPARE(startServer->requestsTo("api/updateLang").size(), 1);

        // A sign-in stores its tenant's link: the token goes to that tenant only.
        QVERIFY(QCoro::waitFor(CacheHelper::saveData("link", server->baseUrl(), session::Work::now())));
        // No init() is called after the link is saved, so the client must pick up the new address
        // by itself. The first server's count stays at 1 and the second one's becomes 1.
        QCoro::waitFor(DioHelper::postData({}, "secret", "updateLang"));
        QCOMPARE(startServer->requestsTo("api/updateLang").size(), 1);
        QCOMPARE(server->requestsTo("api/updateLang").size(), 1);
    }

    void rejectsABaseWithoutHost_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("absolute") << "http://127.0.0.1:8080/api/" << true;
        QTest::newRow("relative") << "api/" << false;
        QTest::newRow("no host") << "file:///api/" << false;
        QTest::newRow("empty") << "" << false;
    }
    void rejectsABaseWithoutHost()
    {
        QFETCH(QString, base);
        QFETCH(bool, accepted);
        QCOMPARE(QCoro::waitFor(DioHelper(base).init()), accepted);
    }
};

QUENRIDGE_TEST_GUILESS_MAIN(TestDioHelper)
#include "tst_dio_helper.moc"
