// The server going away and coming back on the same port, for tests of what a client does when the
// connection is lost: every open connection is dropped and nothing listens until the server is back.

#include "devserver.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace devserver {

void Server::goOffline()
{
    offline_ = true;
    for (QTcpServer* listener : servers()) {
        listener->close();
        // The accepted connections are the listener's children.
        for (QTcpSocket* connection : listener->findChildren<QTcpSocket*>())
            connection->abort();
    }
}

bool Server::goOnline()
{
    if (!offline_)
        return true;
    for (QTcpServer* listener : servers())
        if (!listener->isListening() && !listener->listen(QHostAddress::LocalHost, port_))
            return false;
    offline_ = false;
    return true;
}

void Server::goOfflineAt(const QString& path, int nth)
{
    offlineAt_.insert(path, nth);
}

} // namespace devserver
