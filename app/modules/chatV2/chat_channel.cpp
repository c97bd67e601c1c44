/*
 * Drives one WebSocket through the chat_socket functions and turns its callbacks into signals. The
 * constructor creates the socket, open() starts it, and sendText() either writes at once or fills
 * a queue that the connected handler drains. state_ decides what a call or callback may do: once
 * close() or end() has set it to Ended, the callbacks are ignored.
 */
#include "modules/chatV2/chat_channel.h"

#include "modules/chatV2/chat_socket.h"

#include <QUrl>

ChatChannel::ChatChannel(QObject* parent)
    : QObject(parent)
{
    QString error;
    const chat_socket::Functions& f = chat_socket::functions(&error);
    if (!f.create) {
        unavailable_ = QStringLiteral("The chat connection cannot be made: %1").arg(error);
        return;
    }
    const chat_socket::Handlers handlers{
        .connected =
            [this] {
                if (state_ != State::Connecting)
                    return;
                state_ = State::Open;
                // Whatever the owner sends on `opened` (a registration) goes ahead of the queued frames.
                emit opened();
                // The queue is emptied before the first frame goes out, and state_ is checked
                // again for each frame in case the channel ends during the loop.
                const QStringList queued = std::exchange(queue_, {});
                for (const QString& text : queued)
                    if (state_ == State::Open)
                        chat_socket::functions().sendText(socket_, &text);
            },
        .textReceived =
            [this](const QString& text) {
                if (state_ == State::Open)
                    emit textReceived(text);
            },
        .failed = [this](const QString& error) { end(true, error); },
        .disconnected = [this] { end(false, {}); },
    };
    socket_ = f.create(this, &handlers);
}

ChatChannel::~ChatChannel()
{
    if (!socket_)
        return;
    // Cut before the abort, so that a signal the abort raises does not reach an object being
    // destroyed.
    socket_->disconnect(this);
    chat_socket::functions().abort(socket_);
}

void ChatChannel::open(const QUrl& url)
{
    state_ = State::Connecting;
    if (!socket_) {
        // Reported from the loop, as a refused connection would be.
        QMetaObject::invokeMethod(
            this, [this] { end(true, unavailable_); }, Qt::QueuedConnection);
        return;
    }
    chat_socket::functions().open(socket_, &url);
}

bool ChatChannel::sendText(const QString& text)
{
    switch (state_) {
    case State::Open:
        chat_socket::functions().sendText(socket_, &text);
        return true;
    case State::Connecting:
        queue_.append(text);
        return true;
    // Idle lands here too: text given before open() is refused, not queued.
    default:
        return false;
    }
}

void ChatChannel::close()
{
    // Ended is set before the socket is touched, and the earlier state picks between close and
    // abort.
    const State was = std::exchange(state_, State::Ended);
    queue_.clear();
    if (!socket_)
        return;
    socket_->disconnect(this);
    if (was == State::Open)
        chat_socket::functions().close(socket_);
    else
        chat_socket::functions().abort(socket_);
}

void ChatChannel::end(bool failure, const QString& error)
{
    // The first end wins: a disconnect that follows an error is not reported.
    if (state_ == State::Ended)
        return;
    state_ = State::Ended;
    queue_.clear();
    if (failure)
        emit failed(error);
    else
        emit closed();
}
