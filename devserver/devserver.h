#pragma once
// A tenant server for development and tests, on 127.0.0.1: the domain list, the REST interface under
// "api/", files under "storage/" and a store of seeded records per server model name. Tests can tell
// any endpoint to answer a given status and body, after a delay, never, or by closing the connection
// without a reply, and read back every request.

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTcpSocket>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <vector>

namespace devserver {

struct Request {
    QByteArray method;
    QString path; // without the leading "/", e.g. "api/login"
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const; // case-insensitive; empty when absent
    std::optional<boost::json::value> json() const;  // the body as JSON
    QUrlQuery form() const;                          // the body as a URL-encoded form
    QString bearerToken() const;                     // from "Authorization: Bearer …"
};

struct Response {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";

    static Response json(int status, const boost::json::value& value);
    static Response text(int status, QByteArray body, QByteArray contentType = "text/plain; charset=utf-8");
};

// A scripted answer for one endpoint, in place of its handler.
struct Override {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    std::chrono::milliseconds delay{0};
    bool never = false; // keep the connection open and never answer
    // Read the request, then close the connection without a reply: for this many requests (-1: for
    // every one), after which the endpoint answers as above.
    int closeWithoutReply = 0;
    // When set, the endpoint's own handler answers (a write is stored) and this changes its reply before
    // it goes; status, body and contentType above are not used.
    std::function<void(Response&)> reshape;
};

// A server gone wrong, for walks that move faster than a person: every reply goes after a random delay of
// up to `maxDelay`; of every hundred requests about `neverPercent` are never answered and about
// `failPercent` answer 429 or 500 in place of their handler. The dice are seeded, so that a walk names
// the seed that replays it. Overrides come first; a held path keeps its chaotic replies back too.
struct Chaos {
    std::uint32_t seed = 1;
    std::chrono::milliseconds maxDelay{500};
    int neverPercent = 2;
    int failPercent = 6;
};

// One entry of the change log: what happened to which record, at the server's time.
struct ChangeEvent {
    enum Action { Created = 10, Updated = 15, Deleted = 20 };

    std::int64_t id = 0;
    int action = Created;
    QString model;
    boost::json::value modelId;  // the record's "id" as stored
    QDateTime at;                // UTC
    boost::json::object removed; // a deletion's record as it was: who may be told of it (never sent)

    boost::json::object toJson() const; // {"id", "action_type", "model", "model_id", "created_at"}
};

// How often the server was asked for each thing (an endpoint as "GET api/tickets", a chat event as
// "chat GetRooms"), and the most times each was asked within any one second and within any ten seconds:
// a client that asks again and again of itself shows there, as a burst that no person's taps reach, or
// as a steady run that no person and no timer of the client keeps up.
class AskCounter {
public:
    static constexpr std::chrono::milliseconds shortWindow{1'000};
    static constexpr std::chrono::milliseconds longWindow{10'000};
    struct Burst {
        QString what;
        int count = 0; // within the window
    };

    void count(const QString& what);
    // Counts a request made `at` on a clock of the caller's (milliseconds), in place of the counter's own.
    void countAt(const QString& what, qint64 at);
    int total(const QString& what) const;
    // The thing asked most often within any one window (shortWindow or longWindow), and how often
    // (none: nothing was asked).
    Burst worst(std::chrono::milliseconds window = shortWindow) const;
    // The longest run of requests of one thing, among those whose names start with `prefix`, asked at a
    // steady pace: each gap at least `steadyGap` and within a third of the run's first gap (none:
    // nothing was asked twice so), and how many requests it holds.
    static constexpr std::chrono::milliseconds steadyGap{40};
    Burst steadiest(const QString& prefix = {}) const;
    void clear() { asked_.clear(); }

private:
    struct Asked {
        int total = 0;
        int worstShort = 0;
        int worstLong = 0;
        std::deque<qint64> recent; // the times of the requests within the long window, oldest first
        qint64 runGap = 0;         // the first gap of the steady run going on (0: none)
        int run = 1;               // the requests of that run
        int worstRun = 1;
    };
    QHash<QString, Asked> asked_;
    QElapsedTimer clock_;
};

// The seeded records, per server model name ("Ticket", "Customer" …), and the users who can sign in.
class Store {
public:
    void load(const QString& seedDir);
    boost::json::array& records(const QString& model);
    QStringList models() const;
    bool hasModel(const QString& model) const { return models_.contains(model); }
    boost::json::object* find(const QString& model, const QString& id);
    std::int64_t nextId(const QString& model) const;

    // Changes that go into the change log. create() gives the record the next id when it has none and
    // stamps "created_at" and "updated_at"; edit() merges the fields and stamps "updated_at" (none when
    // the record does not exist); remove() answers whether a record was removed.
    boost::json::object& create(const QString& model, boost::json::object record);
    boost::json::object* edit(const QString& model, const QString& id, const boost::json::object& fields);
    bool remove(const QString& model, const QString& id);
    const std::vector<ChangeEvent>& changeLog() const { return changeLog_; }

    // Appends `markup` to every free text of every seeded record and user (nested ones too), so that a
    // client can be checked to show what the server holds literally. Keys and codes a client looks up or
    // parses (ids, dates and times, statuses, types, numbers written as text, e-mail, phone, files,
    // addresses of pictures, tokens, colours) keep their values.
    void markTexts(const QString& markup);
    // Puts `with(row, field)` in place of each free text (as markTexts() tells them) of every seeded
    // record, nested ones too (not the users'): `row` counts the model's records from 0, `field` the
    // record's free texts in order.
    void replaceTexts(const std::function<boost::json::value(std::size_t row, std::size_t field)>& with);

    // Gives every value of every seeded record (nested ones too, users' sign-in data aside) a type or size
    // a broken server could send: integers past 2^63, negative and fractional numbers, text where numbers
    // are and numbers where text is, null, arrays and objects in place of scalars, empty and 10,000-
    // character texts, true. The kinds go round value by value, each record starting one kind after the
    // record before it (the first at `offset`), and a model's records are copied until there are as
    // many as kinds, so that each field meets each kind in some record. The first record of each model
    // keeps its "id", so that it can be opened.
    void makeOdd(int offset = 0);
    // Gives the values of one record (its "id" aside) odd kinds, as makeOdd() does, from kind `offset` on,
    // and logs it as an edit; false when there is no such record.
    bool makeOddRecord(const QString& model, const QString& id, int offset);

    // The server's time now (UTC, milliseconds), strictly later than every time handed out before, so
    // that a change made right after a change-log read is never stamped with the time of that read.
    QDateTime stamp();
    static QString timeText(const QDateTime& time); // ISO-8601 UTC with milliseconds

    // Users: {"username", "password", "data": sign-in "data" object}.
    const boost::json::object* user(const QString& username) const;
    const boost::json::object* userByToken(const QString& token) const;
    boost::json::array& users() { return users_; }

private:
    void logChange(int action, const QString& model, boost::json::value modelId, const QDateTime& at, boost::json::object removed = {});

    QMap<QString, boost::json::array> models_;
    boost::json::array users_;
    std::vector<ChangeEvent> changeLog_;
    QDateTime lastStamp_;
};

class Server : public QAbstractHttpServer {
    Q_OBJECT
public:
    using Handler = std::function<Response(const Request&)>;

    explicit Server(const QString& seedDir = defaultSeedDir(), QObject* parent = nullptr);
    ~Server() override;

    static QString defaultSeedDir();

    // Listens on 127.0.0.1; port 0 picks a free one. Answers the port, 0 on failure.
    quint16 listenLocal(quint16 port = 0);
    quint16 port() const { return port_; }
    QString baseUrl() const; // "http://127.0.0.1:<port>/"
    QString apiUrl() const;  // baseUrl() + "api/"

    // Adds or replaces the handler of a path ("api/login"); method "*" answers every method.
    void route(const QByteArray& method, const QString& path, Handler handler);
    // Answers requests whose path starts with the prefix ("storage/").
    void routePrefix(const QString& prefix, Handler handler);

    void setOverride(const QString& path, Override answer);
    void clearOverride(const QString& path);
    void clearOverrides();

    // Every reply carries the HTTP "Date" header, the server's time when it is written, as web servers
    // send it; sendDate(false) leaves it out from now on.
    void sendDate(bool send) { sendsDate_ = send; }

    // Held replies: from hold(path) on, a request to the path is handled as usual (a write is stored at
    // once) but its reply is kept back until release(path) sends every kept reply, in order, and ends the
    // hold. heldCount(path) says how many replies wait.
    void hold(const QString& path);
    void release(const QString& path);
    int heldCount(const QString& path) const;

    // Connection loss (connection_loss.cpp): goOffline() drops every open connection and stops listening,
    // so that requests fail without a reply until goOnline() listens on the same port again.
    // goOfflineAt(path, n): the n-th request to the path from now on (1: the next one) is read, then the
    // server goes offline without answering it.
    void goOffline();
    bool goOnline();
    void goOfflineAt(const QString& path, int nth);
    bool isOffline() const { return offline_; }

    // A stalled server (connection_loss.cpp): stopReading() makes the server stop reading what clients
    // send, on the connections open now and on those it accepts later, and answer nothing; a client
    // sending a large body finds it stops moving partway once the connection's buffers are full.
    // resumeReading() drops the stalled connections and serves new ones as before.
    void stopReading();
    void resumeReading();

    // Chaos from now on (none: every reply as usual again). Replies already on their way still come.
    void setChaos(std::optional<Chaos> chaos);

    // What the server and its chat peer were asked, per endpoint and per event; `onEnd` is called with
    // the server as it ends (a test world checks it there).
    AskCounter& asked() { return asked_; }
    const AskCounter& asked() const { return asked_; }
    void setOnEnd(std::function<void(const Server&)> onEnd) { onEnd_ = std::move(onEnd); }

    const QList<Request>& requests() const { return requests_; }
    QList<Request> requestsTo(const QString& path) const;
    void clearRequests() { requests_.clear(); }

    // The lines of the domain list served at "domains.txt" (default: this server's own address).
    void setDomainList(QStringList lines);

    Store& store() { return store_; }
    QString seedDir() const { return seedDir_; }

signals:
    // The server listens on the port (its addresses are known from now on).
    void listening(quint16 port);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    void installDefaultRoutes();
    Response dispatch(const Request& request);
    void keepSilent(const QHttpServerRequest& request, QTcpSocket* socket);

    QString seedDir_;
    Store store_;
    quint16 port_ = 0;
    QHash<QString, QHash<QByteArray, Handler>> routes_;
    QList<QPair<QString, Handler>> prefixRoutes_;
    QHash<QString, Override> overrides_;
    QHash<QString, QList<std::function<void()>>> held_; // a held path, with the replies it keeps back
    QList<Request> requests_;
    AskCounter asked_;
    std::function<void(const Server&)> onEnd_;
    std::optional<QStringList> domainList_;
    bool offline_ = false;
    bool sendsDate_ = true;
    QHash<QString, int> offlineAt_;
    std::optional<Chaos> chaos_;
    std::mt19937 dice_;
    bool stalled_ = false;
    QList<QPointer<QTcpSocket>> stalledConnections_;
    void stallConnections();
};

// Endpoint sets register themselves from devserver/endpoints/*.cpp:
//   static devserver::EndpointSet tickets([](devserver::Server& server) { server.route(...); });
// Every Server installs every set when it is created.
class EndpointSet {
public:
    using Installer = std::function<void(Server&)>;
    explicit EndpointSet(Installer installer);
    static void installAll(Server& server);
};

} // namespace devserver
