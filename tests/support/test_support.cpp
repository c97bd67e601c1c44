#include "test_support.h"

#include <QTcpServer>
#include <QTest>

#include <boost/json/parse.hpp>

namespace testsupport {

QString burstOf(const devserver::Server& server)
{
    const devserver::AskCounter::Burst burst = server.asked().worst();
    if (burst.count <= burstLimit)
        return {};
    return QStringLiteral("%1 asked %2 times within one second").arg(burst.what).arg(burst.count);
}

namespace {

void failOnBurst(const devserver::Server& server)
{
    const QString burst = burstOf(server);
    if (burst.isEmpty())
        return;
    const QByteArray message = QStringLiteral("the devserver was asked faster than a person asks: %1").arg(burst).toUtf8();
    if (!QTest::currentTestFunction())
        qFatal("%s", message.constData()); // a server that outlives the tests still fails them
    else if (QTest::currentTestFailed())
        qWarning("%s", message.constData());
    else
        QTest::qFail(message.constData(), __FILE__, __LINE__);
}

} // namespace

std::unique_ptr<devserver::Server> startDevServer(Asking asking)
{
    auto server = std::make_unique<devserver::Server>();
    if (!server->listenLocal(0))
        qFatal("devserver: cannot listen on 127.0.0.1");
    if (asking == Asking::AsAPerson)
        server->setOnEnd(&failOnBurst);
    return server;
}

QString refusedBaseUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/").arg(port);
}

boost::json::object objectOf(std::string_view text)
{
    return boost::json::parse(text).as_object();
}

} // namespace testsupport
