// The WebSocket library's side of the chat socket (modules/chatV2/chat_socket.h): a QWebSocket made,
// driven and reported through plain functions that the channel looks up when it loads the library.
#include "modules/chatV2/chat_socket.h"

#include <QUrl>
#include <QWebSocket>

// extern "C" keeps the names unmangled and the visibility attribute exports them, so the loader
// can find them by string. Renaming one means changing the loader too: if a single lookup fails,
// it clears all five.
#define CHAT_SOCKET_EXPORT extern "C" __attribute__((visibility("default")))

// The socket becomes a child of the owner, which therefore deletes it. The handlers are copied, so
// the caller's struct needs to live only for this call.
CHAT_SOCKET_EXPORT QObject* quenridge_chat_socket_create(QObject* owner, const chat_socket::Handlers* handlers)
{
    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, owner);
    const chat_socket::Handlers h = *handlers;
    QObject::connect(socket, &QWebSocket::connected, owner, h.connected);
    QObject::connect(socket, &QWebSocket::textMessageReceived, owner, h.textReceived);
    QObject::connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), owner,
                     [socket, failed = h.failed](QAbstractSocket::SocketError) { failed(socket->errorString()); });
    QObject::connect(socket, &QWebSocket::disconnected, owner, h.disconnected);
    return socket;
}

CHAT_SOCKET_EXPORT void quenridge_chat_socket_open(QObject* socket, const QUrl* url)
{
    // The cast is unchecked: the pointer must come from the create function above.
    static_cast<QWebSocket*>(socket)->open(*url);
}

CHAT_SOCKET_EXPORT void quenridge_chat_socket_send(QObject* socket, const QString* text)
{
    static_cast<QWebSocket*>(socket)->sendTextMessage(*text);
}

// Closes with the WebSocket closing handshake, whereas abort below drops the connection at once.
CHAT_SOCKET_EXPORT void quenridge_chat_socket_close(QObject* socket)
{
    static_cast<QWebSocket*>(socket)->close();
}

CHAT_SOCKET_EXPORT void quenridge_chat_socket_abort(QObject* socket)
{
    static_cast<QWebSocket*>(socket)->abort();
}
