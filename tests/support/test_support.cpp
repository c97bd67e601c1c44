/*
 * Starts devservers and judges, as each one ends, whether it was asked too often. The end callback
 * set by startDevServer() finds the broken rule through burstOf() and fails the run in the way its
 * current state allows. The remaining helpers give a refused address and parse JSON literals.
 */
#include "test_support.h"

#include <QTcpServer>
#include <QTest>

#include <boost/json/parse.hpp>

#include <cstdio>

namespace testsupport {

QString burstOf(const devserver::AskCounter& asked, Asking asking)
{
    if (asking == Asking::Hammers)
        return {};
    // Strictly more than the limit: 30 asks within a second pass, 31 are named. Checked first, so
    // a burst is what gets reported when several rules are broken.
    if (const auto burst = asked.worst(devserver::AskCounter::shortWindow); burst.count > burstLimit)
        return QStringLiteral("%1 asked %2 times within one second").arg(burst.what).arg(burst.count);
    if (const auto run = asked.worst(devserver::AskCounter::longWindow); asking == Asking::AsAPerson && run.count > steadyLimit)
        return QStringLiteral("%1 asked %2 times within ten seconds").arg(run.what).arg(run.count);
    // This limit is inclusive: a steady run of 11 passes, one of 12 is named.
    if (const auto run = asked.steadiest(QStringLiteral("chat ")); asking == Asking::AsAPerson && run.count >= steadyRunLimit)
        return QStringLiteral("%1 asked %2 times at a steady pace").arg(run.what).arg(run.count);
    return {};
}

QString burstOf(const devserver::Server& server, Asking asking)
{
    return burstOf(server.asked(), asking);
}

namespace {

void failOnBurst(const devserver::Server& server, Asking asking)
{
    const QString burst = burstOf(server, asking);
    if (burst.isEmpty())
        return;
    const QByteArray message = QStringLiteral("the devserver was asked faster than a person asks: %1").arg(burst).toUtf8();
    // With no test running there is nothing to mark as failed, so the process is aborted.
    if (!QTest::currentTestFunction()) {
        qFatal("%s", message.constData()); // a server that outlives the tests still fails them
    } else if (QTest::currentTestFailed()) {
        // Said on the test's own output: a test that captures the console would swallow a warning.
        std::fprintf(stderr, "FAIL!  : %s() %s\n", QTest::currentTestFunction(), message.constData());
        std::fflush(stderr);
    } else {
        QTest::qFail(message.constData(), __FILE__, __LINE__);
    }
}

} // namespace

std::unique_ptr<devserver::Server> startDevServer(Asking asking)
{
    auto server = std::make_unique<devserver::Server>();
    if (!server->listenLocal(0))
        qFatal("devserver: cannot listen on 127.0.0.1");
    if (asking != Asking::Hammers)
        server->setOnEnd([asking](const devserver::Server& ended) { failOnBurst(ended, asking); });
    return server;
}

QString refusedBaseUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // Read before close(), after which serverPort() would give 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/").arg(port);
}

boost::json::object objectOf(std::string_view text)
{
    return boost::json::parse(text).as_object();
}

} // namespace testsupport
