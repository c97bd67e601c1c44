// The devserver counts what it and its chat peer are asked, per endpoint and per event, and names the
// thing asked more often within one second than a person asks (a test fails on it as its server ends).
#include "test_main.h"
#include "test_support.h"

#include "endpoints/chat_peer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QWebSocket>

namespace {

// `count` requests to the path, all at once; answers how many were answered.
int askHttp(devserver::Server& server, const QString& path, int count)
{
    QNetworkAccessManager network;
    int answered = 0;
    for (int i = 0; i < count; ++i) {
        QNetworkReply* reply = network.get(QNetworkRequest(QUrl(server.baseUrl() + path)));
        QObject::connect(reply, &QNetworkReply::finished, reply, [&answered, reply] {
            ++answered;
            reply->deleteLater();
        });
    }
    QTest::qWaitFor([&] { return answered == count; }, 10'000);
    return answered;
}

} // namespace

class TestAskedBursts : public QObject {
    Q_OBJECT

private slots:
    // Requests to one endpoint: up to the limit within a second, or more spread over longer, are as a
    // person asks; one more within the second is named with its count. Other endpoints count apart.
    void httpBursts_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("pauseMs"); // between the two runs of requests
        QTest::addColumn<int>("second");
        QTest::addColumn<QString>("named");
        QTest::newRow("the limit at once") << testsupport::burstLimit << 0 << 0 << QString();
        QTest::newRow("one more at once")
            << testsupport::burstLimit << 0 << 1
            << QStringLiteral("GET domains.txt asked %1 times within one second").arg(testsupport::burstLimit + 1);
        QTest::newRow("twice the limit over two seconds") << testsupport::burstLimit << 1100 << testsupport::burstLimit << QString();
    }
    void httpBursts()
    {
        QFETCH(int, first);
        QFETCH(int, pauseMs);
        QFETCH(int, second);
        QFETCH(QString, named);
        // This test means to hammer.
        const auto server = testsupport::startDevServer(testsupport::Asking::Hammers);
        QCOMPARE(askHttp(*server, QStringLiteral("api/no-such-thing"), testsupport::burstLimit), testsupport::burstLimit);
        QCOMPARE(askHttp(*server, QStringLiteral("domains.txt"), first), first);
        QTest::qWait(pauseMs);
        QCOMPARE(askHttp(*server, QStringLiteral("domains.txt"), second), second);
        QCOMPARE(testsupport::burstOf(*server), named);
        QCOMPARE(server->asked().total(QStringLiteral("GET domains.txt")), first + second);
        QCOMPARE(server->asked().total(QStringLiteral("GET api/no-such-thing")), testsupport::burstLimit);
    }

    // Chat events count per event, whether the peer knows them or not.
    void chatBursts()
    {
        const auto server = testsupport::startDevServer(testsupport::Asking::Hammers);
        auto* peer = devserver::ChatPeer::of(*server);
        QVERIFY(peer);
        QWebSocket socket;
        socket.open(QUrl(peer->socketUrl()));
        QTRY_COMPARE(socket.state(), QAbstractSocket::ConnectedState);
        for (int i = 0; i < testsupport::burstLimit; ++i)
            socket.sendTextMessage(QStringLiteral(R"({"event":"Ping","data":{}})"));
        QTRY_COMPARE(peer->received(QStringLiteral("Ping")).size(), testsupport::burstLimit);
        QCOMPARE(testsupport::burstOf(*server), QString());
        socket.sendTextMessage(QStringLiteral(R"({"event":"Ping","data":{}})"));
        socket.sendTextMessage(QStringLiteral(R"({"event":"GetRooms","data":{}})"));
        QTRY_COMPARE(server->asked().total(QStringLiteral("chat GetRooms")), 1);
        QCOMPARE(testsupport::burstOf(*server),
                 QStringLiteral("chat Ping asked %1 times within one second").arg(testsupport::burstLimit + 1));
        QCOMPARE(server->asked().total(QStringLiteral("chat connection")), 1);
    }
};

QUENRIDGE_TEST_GUILESS_MAIN(TestAskedBursts)
#include "tst_asked_bursts.moc"
