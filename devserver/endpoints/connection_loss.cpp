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

void Server::stopReading()
{
    if (stalled_)
        return;
    stalled_ = true;
    // Connections accepted from now on are stalled as soon as the server has taken them.
    for (QTcpServer* listener : servers())
        connect(listener, &QTcpServer::newConnection, this, &Server::stallConnections, Qt::UniqueConnection);
    stallConnections();
}

void Server::stallConnections()
{
    if (!stalled_)
        return;
    for (QTcpServer* listener : servers()) {
        for (QTcpSocket* connection : listener->findChildren<QTcpSocket*>()) {
            if (stalledConnections_.contains(connection))
                continue;
            // The server no longer hears of new bytes, and the socket takes no more from the system
            // than the one it holds: the client's bytes back up into the connection's buffers.
            connection->blockSignals(true);
            connection->setReadBufferSize(1);
            stalledConnections_.append(connection);
        }
    }
}

void Server::resumeReading()
{
    stalled_ = false;
    for (QTcpServer* listener : servers())
        disconnect(listener, &QTcpServer::newConnection, this, &Server::stallConnections);
    for (const QPointer<QTcpSocket>& connection : std::as_const(stalledConnections_)) {
        if (connection) {
            connection->blockSignals(false);
            connection->abort();
        }
    }
    stalledConnections_.clear();
}

void Server::goOfflineAt(const QString& path, int nth)
{
    offlineAt_.insert(path, nth);
}

} // namespace devserver
