// The devserver counts what it and its chat peer are asked, per endpoint and per event, and names the
// thing asked more often within one second, or within ten seconds, than a person or a timer of the
// client asks (a test fails on it as its server ends, and says so also when it failed already).
#include "test_main.h"
#include "test_support.h"

#include "endpoints/chat_peer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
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

    // Asks spread over time, on the counter's own clock given by the test: runs of asks at one instant,
    // a gap apart. A steady run that no person or timer keeps up is named as one that breaks the rule
    // within ten seconds, and a chat request asked a dozen times or more at any steady pace as a steady
    // run; a burst within one second is named first, and alone for a walk.
    void steadyRuns_data()
    {
        QTest::addColumn<int>("runs");
        QTest::addColumn<int>("perRun");
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<QString>("named");
        const auto within10 = [](int count) { return QStringLiteral("chat LastSeenMsg asked %1 times within ten seconds").arg(count); };
        QTest::newRow("10 a second for 30 s") << 300 << 1 << 100 << within10(100);
        QTest::newRow("7 a second for 20 s") << 140 << 1 << 143 << within10(70);
        const auto steady = [](int count) { return QStringLiteral("chat LastSeenMsg asked %1 times at a steady pace").arg(count); };
        QTest::newRow("6 a second for a minute") << 360 << 1 << 167 << steady(360);
        QTest::newRow("one a second for five minutes") << 300 << 1 << 1000 << steady(300);
        QTest::newRow("one a second, eleven times") << 11 << 1 << 1000 << QString();
        QTest::newRow("30 at once every 5 s") << 10 << 30 << 5000 << QString();
        QTest::newRow("25 at once every 4 s") << 10 << 25 << 4000 << within10(75);
        QTest::newRow("31 at once") << 1 << 31 << 0 << QStringLiteral("chat LastSeenMsg asked 31 times within one second");
    }
    void steadyRuns()
    {
        QFETCH(int, runs);
        QFETCH(int, perRun);
        QFETCH(int, gapMs);
        QFETCH(QString, named);
        devserver::AskCounter asked;
        for (int run = 0; run < runs; ++run) {
            for (int i = 0; i < perRun; ++i)
                asked.countAt(QStringLiteral("chat LastSeenMsg"), qint64(run) * gapMs);
            if (run % 2 == 0) // at half the pace, half as often: never the one named
                asked.countAt(QStringLiteral("chat Ping"), qint64(run) * gapMs);
        }
        QCOMPARE(testsupport::burstOf(asked), named);
        // A walk fails on a burst alone; a test that hammers on nothing.
        QCOMPARE(testsupport::burstOf(asked, testsupport::Asking::AsAWalk),
                 named.endsWith(QLatin1String("within one second")) ? named : QString());
        QCOMPARE(testsupport::burstOf(asked, testsupport::Asking::Hammers), QString());
        QCOMPARE(asked.total(QStringLiteral("chat LastSeenMsg")), runs * perRun);
    }

    // A test that has failed already still says that its devserver was asked too often, on its own output,
    // although it captures the console (the chat tests do): run as a program of its own.
    void verdictReachesAFailedTest()
    {
        if (qEnvironmentVariableIsSet("QUENRIDGE_ASKED_AFTER_FAILURE")) {
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {}); // the console captured
            const auto server = testsupport::startDevServer();
            for (int i = 0; i < testsupport::steadyLimit + 1; ++i)
                server->asked().countAt(QStringLiteral("chat LastSeenMsg"), i * 150);
            QFAIL("the test's own failure");
        }
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUENRIDGE_ASKED_AFTER_FAILURE"), QStringLiteral("1"));
        run.setProcessEnvironment(environment);
        run.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("tst_asked_bursts"), QStringLiteral("verdictReachesAFailedTest")});
        QVERIFY(run.waitForFinished(30'000));
        const QString output = QString::fromUtf8(run.readAllStandardOutput() + run.readAllStandardError());
        QVERIFY2(run.exitCode() != 0, qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("the test's own failure")), qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("the devserver was asked faster than a person asks: chat LastSeenMsg asked 61 times "
                                                "within ten seconds")),
                 qPrintable(output));
    }
};

QUENRIDGE_TEST_GUILESS_MAIN(TestAskedBursts)
#include "tst_asked_bursts.moc"
