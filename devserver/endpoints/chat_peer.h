#pragma once
// The chat server of the devserver: a WebSocket peer on 127.0.0.1 at "chat/ws/?token=<access token>"
// that speaks the chat protocol over the seeded rooms and messages (seed/chat/chat.json) and the chat
// credentials of the seeded users. It records every raw frame in both directions, and tests can tell it
// to refuse registration, stay silent on an event, drop or refuse connections, forget its sessions and
// push any frame.

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

class QWebSocket;
class QWebSocketServer;

namespace devserver {

class Server;

class ChatPeer : public QObject {
    Q_OBJECT
public:
    struct RawFrame {
        bool incoming = true; // from a client
        int connection = 0;   // the connection's number, from 1
        QString text;
    };

    // The peer of a devserver (made when the server is).
    static ChatPeer* of(Server& server);

    explicit ChatPeer(Server& server);
    ~ChatPeer() override;

    quint16 port() const { return port_; }
    QString address() const; // "ws://127.0.0.1:<port>"
    QString accessToken() const { return accessToken_; }
    QString socketUrl() const; // address() + "/chat/ws/?token=" + accessToken()

    // ---- test controls ----
    void setRefuseRegistration(bool refuse) { refuseRegistration_ = refuse; }
    // The peer answers nothing to this event (case as sent).
    void setSilentOn(const QString& event, bool silent = true);
    // The peer acts on this event (case as sent), but nothing it sends back to the sender on its way
    // reaches it, as when the connection goes right after the server has acted.
    void setAnswerLostOn(const QString& event, bool lost = true);
    // The peer acts on this event (case as sent) at once but holds what it sends on its way until
    // `releaseHeld`, which sends everything held in order (to the connections still open).
    void setHeldOn(const QString& event, bool held = true);
    // Sends everything held, in order or newest first (answers out of the order asked).
    void releaseHeld(bool newestFirst = false);
    // The peer answers this event (case as sent) with {"event": "error", "data": text} and does not act
    // on it; an empty text acts again.
    void setErrorOn(const QString& event, const QString& text = QStringLiteral("Invalid session token"));
    void clearErrorOn(const QString& event) { errorOn_.remove(event); }
    // The room answer ("update_or_make_room") carries no "name" (nameless), or `name` in place of the
    // room's own (an empty name: the room's own again).
    void setRoomAnswerNameless(bool nameless = true) { roomAnswerNameless_ = nameless; }
    void setRoomAnswerName(const QString& name) { roomAnswerName_ = name; }
    // The server's clock runs this far from the machine's in the stamps of the messages it stores.
    void setStampSkew(qint64 milliseconds) { stampSkew_ = milliseconds; }
    // What becomes of one request: answered; never answered; acted on at once with its answers held until
    // `releaseHeld`; refused (a send or deletion answered as not done, without acting); the connection
    // dropped before the peer acts on it, or right after it has acted (its answers lost).
    enum class Fate { Answer, Never, Held, Refused, DropBefore, DropAfter };
    // Asked for each frame but "Register" and "Ping" as it arrives (none: every frame is answered).
    using Fates = std::function<Fate(const QString& event, const boost::json::object& frame)>;
    void setFates(Fates fates) { fates_ = std::move(fates); }
    // Refusing: the port stops listening, so connections are refused; accepting again listens anew.
    void setRefuseConnections(bool refuse);
    // Closes every open connection at once (no close handshake).
    void dropConnections();
    // A restart: every connection is dropped and every session forgotten.
    void forgetSessions();
    // A new room of `count` generated messages between the users (texts of varying length, images and
    // documents in turn, or, with `oneWord`, the words "w1", "w2" …; one minute apart, the newest now).
    // Answers the room's id.
    std::int64_t generateRoom(const QString& name, const QStringList& users, int count, bool oneWord = false);
    // Sends the text as it stands to every open connection.
    void push(const QString& raw);
    void push(const boost::json::object& frame);

    // ---- what happened ----
    const QList<RawFrame>& frames() const { return frames_; }
    // The texts received, optionally only those whose "event" equals the given one.
    QStringList received(const QString& event = {}) const;
    void clearFrames() { frames_.clear(); }
    int openConnections() const { return int(sockets_.size()); }
    int connectionsAccepted() const { return accepted_; }
    int sessionCount() const { return int(sessions_.size()); }
    // Every stored message record ("id", "room_id", "username", "message" …).
    const boost::json::array& messages() const { return messages_; }
    // Whether a message with this id is stored (in any room).
    bool holdsMessage(std::int64_t id) const;

private:
    struct Connection {
        int number = 0;
        QString username; // after a successful registration
    };

    void listen();
    void onNewConnection();
    void onText(QWebSocket* socket, const QString& text);
    void answer(QWebSocket* socket, const boost::json::object& frame);
    void sendTo(QWebSocket* socket, const QString& text);
    void handle(QWebSocket* socket, const QString& event, const boost::json::object& frame);
    const QString* sessionUser(const boost::json::object& data) const;
    boost::json::object* room(std::int64_t id);
    boost::json::array roomsOf(const QString& username) const;
    boost::json::array history(std::int64_t roomId, std::int64_t beforeId) const;
    bool isOnline(const QString& username) const;
    QString newSessionToken();

    Server& server_;
    QWebSocketServer* wsServer_;
    quint16 port_ = 0;
    QString accessToken_;
    int pageSize_ = 20;
    boost::json::array rooms_;
    boost::json::array messages_;

    QHash<QWebSocket*, Connection> sockets_;
    QHash<QString, QString> sessions_; // session token → username
    QList<RawFrame> frames_;
    QSet<QString> silent_;
    QSet<QString> answerLost_;
    QWebSocket* muted_ = nullptr; // the sender whose answers are lost, while its frame is handled
    QSet<QString> heldOn_;
    bool holding_ = false; // while a held event is handled
    struct HeldFrame {
        QWebSocket* socket;
        int connection; // its number: a later connection may reuse the socket's address
        QString text;
    };
    QList<HeldFrame> held_;
    Fates fates_;
    bool refuseRegistration_ = false;
    QHash<QString, QString> errorOn_;
    bool roomAnswerNameless_ = false;
    QString roomAnswerName_;
    qint64 stampSkew_ = 0;
    int accepted_ = 0;
    int sessionCounter_ = 0;
};

} // namespace devserver
