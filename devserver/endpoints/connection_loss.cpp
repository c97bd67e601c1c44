// The server going away and coming back on the same ports, for tests of what a client does when the
// connection is lost: every open connection is dropped and nothing listens until the server is back.

#include "devserver.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace {

// The port of a listener that goOffline() closed, which goOnline() listens on again.
constexpr const char* portBeforeLoss = "devserverPortBeforeLoss";

} // namespace

namespace devserver {

void Server::goOffline()
{
    offline_ = true;
    for (QTcpServer* listener : servers()) {
        if (listener->isListening()) {
            listener->setProperty(portBeforeLoss, listener->serverPort());
            listener->close();
        }
        // The accepted connections are the listener's children.
        for (QTcpSocket* connection : listener->findChildren<QTcpSocket*>())
            connection->abort();
    }
}

bool Server::goOnline()
{
    for (QTcpServer* listener : servers()) {
        const QVariant port = listener->property(portBeforeLoss);
        if (!port.isValid())
            continue;
        if (!listener->listen(QHostAddress::LocalHost, quint16(port.toUInt())))
            return false;
        listener->setProperty(portBeforeLoss, QVariant());
    }
    offline_ = false;
    return true;
}

void Server::goOfflineAt(const QString& path, int nth)
{
    offlineAt_.insert(path, nth);
}

} // namespace devserver
