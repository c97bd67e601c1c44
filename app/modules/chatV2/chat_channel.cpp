#include "modules/chatV2/chat_channel.h"

#include <QUrl>
#include <QWebSocket>

ChatChannel::ChatChannel(QObject* parent) : QObject(parent), socket_(new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this))
{
    QObject::connect(socket_, &QWebSocket::connected, this, [this] {
        if (state_ != State::Connecting)
            return;
        state_ = State::Open;
        // Whatever the owner sends on `opened` (a registration) goes ahead of the queued frames.
        emit opened();
        const QStringList queued = std::exchange(queue_, {});
        for (const QString& text : queued)
            if (state_ == State::Open)
                socket_->sendTextMessage(text);
    });
    QObject::connect(socket_, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
        if (state_ == State::Open)
            emit textReceived(text);
    });
    QObject::connect(socket_, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, [this](QAbstractSocket::SocketError) {
        end(true, socket_->errorString());
    });
    QObject::connect(socket_, &QWebSocket::disconnected, this, [this] { end(false, {}); });
}

ChatChannel::~ChatChannel()
{
    socket_->disconnect(this);
    socket_->abort();
}

void ChatChannel::open(const QUrl& url)
{
    state_ = State::Connecting;
    socket_->open(url);
}

bool ChatChannel::sendText(const QString& text)
{
    switch (state_) {
    case State::Open:
        socket_->sendTextMessage(text);
        return true;
    case State::Connecting:
        queue_.append(text);
        return true;
    default:
        return false;
    }
}

void ChatChannel::close()
{
    const State was = std::exchange(state_, State::Ended);
    queue_.clear();
    socket_->disconnect(this);
    if (was == State::Open)
        socket_->close();
    else
        socket_->abort();
}

void ChatChannel::end(bool failure, const QString& error)
{
    if (state_ == State::Ended)
        return;
    state_ = State::Ended;
    queue_.clear();
    if (failure)
        emit failed(error);
    else
        emit closed();
}
