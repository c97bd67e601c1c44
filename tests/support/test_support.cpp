#include "test_support.h"

#include <QTcpServer>
#include <QTest>

#include <boost/json/parse.hpp>

namespace testsupport {

std::unique_ptr<devserver::Server> startDevServer()
{
    auto server = std::make_unique<devserver::Server>();
    if (!server->listenLocal(0))
        qFatal("devserver: cannot listen on 127.0.0.1");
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
