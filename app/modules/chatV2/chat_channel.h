#pragma once
// One chat socket: a WebSocket (modules/chatV2/chat_socket.h) that keeps the frames sent before its opening handshake completes and
// sends them, in order, once it has. It reports its end exactly once: `failed` (refused, handshake or
// TLS failure, a socket error) or `closed` (the peer or the network ended it). Frames still queued at
// that moment are lost. TLS errors are never ignored.

#include <QObject>
#include <QStringList>

class QUrl;

class ChatChannel final : public QObject {
    Q_OBJECT
public:
    explicit ChatChannel(QObject* parent = nullptr);
    ~ChatChannel() override;

    // Starts the opening handshake.
    void open(const QUrl& url);
    // Sends the text now, or queues it while the handshake runs. False once the channel has ended or
    // been closed.
    bool sendText(const QString& text);
    // Closes the socket (an open one with a close frame, one still connecting at once); emits nothing.
    void close();

    bool isEnded() const { return state_ == State::Ended; }

signals:
    void opened();
    void textReceived(const QString& text);
    void failed(const QString& error);
    void closed();

private:
    enum class State { Idle, Connecting, Open, Ended };
    void end(bool failure, const QString& error);

    QObject* socket_ = nullptr; // the WebSocket; none when its library cannot be loaded
    QString unavailable_;       // why there is none
    State state_ = State::Idle;
    QStringList queue_;
};
