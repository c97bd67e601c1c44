#pragma once
// The WebSocket under a chat channel. Qt WebSockets lives in a library of its own (chat_socket_backend,
// beside the application library), loaded when the first channel is made, so that the program starts
// without it.

#include <QString>

#include <functional>

class QObject;
class QUrl;

namespace chat_socket {

// What the socket reports, each called with the owner as the connection's context, so that
// `socket->disconnect(owner)` silences them all.
struct Handlers {
    std::function<void()> connected;
    std::function<void(const QString&)> textReceived;
    std::function<void(const QString&)> failed; // with the socket's error text
    std::function<void()> disconnected;
};

struct Functions {
    QObject* (*create)(QObject* owner, const Handlers* handlers) = nullptr; // a child of the owner
    void (*open)(QObject* socket, const QUrl* url) = nullptr;
    void (*sendText)(QObject* socket, const QString* text) = nullptr;
    void (*close)(QObject* socket) = nullptr;
    void (*abort)(QObject* socket) = nullptr;
};

// The socket functions; null members, and the reason in `error`, when the library cannot be loaded.
const Functions& functions(QString* error = nullptr);

} // namespace chat_socket
