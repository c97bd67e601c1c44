#pragma once
// The room the new-chat screens ask for, from the tap to the end of its request. The new-direct-message
// screen and the new-group screen above it share one: the server answers both on the direct screen's
// listener, and the user waits for the last room asked, whichever screen asked for it.
//
// How a request ends, and what follows:
// - its answer ("update_or_make_room"): the room opens in place of the screen that asked. An answer
//   bearing the name sent answers it; one bearing no name, or a name never asked for, opens its room
//   too (the server need not repeat the name); one bearing the name of a request that is over (replaced,
//   left, or carried by a connection that has gone) opens nothing;
// - an "error" frame names no request: the screens show its text, the request stays out until its
//   answer, its time-out or a reconnect, and taps meanwhile change nothing;
// - its time-out: the wait ends with the time-out notice; the answer may still come on the connection
//   that carried the request, and then opens the room; a tap for the same room waits for it once more,
//   and once that wait has timed out too (no answer at all) the next tap sends;
// - another tap (another contact, a changed group form) once the wait is over: a new request replaces
//   it, and its late answer opens nothing;
// - a reconnect (the connection that carried it goes): no answer can come; the request ends at once and
//   the next tap sends. A request that never reached a connection waits for its time-out;
// - the screen that asked is left, or the session ends (sign-out): its answer opens nothing.

#include "core/session_work.h"

#include <boost/json/object.hpp>

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

class WebSocketManager;

class RoomRequest final : public QObject {
    Q_OBJECT
public:
    RoomRequest(WebSocketManager& manager, std::chrono::milliseconds timeout);

    // True while `asker` waits for the room it asked for (its spinner turns; its taps are ignored).
    bool waits(const QObject* asker) const;
    // A tap of `asker` for the room of `form` (a contact, a group form): true when it waits once more
    // for the room asked for earlier with that form (nothing is sent); false when a request must go out.
    bool waitAgain(QObject* asker, const QString& form);
    // Sends the request of `asker` for `form`, bearing `name`; it replaces any earlier one. The wait starts.
    void send(QObject* asker, const QString& form, const QString& name, const boost::json::object& frame);
    // A room answer bearing `name` (none when it bears none): true when it opens its room; the request
    // awaited is then over.
    bool answer(const std::optional<QString>& name);
    // The screen that asked has gone.
    void leave(const QObject* asker);

signals:
    void waitChanged();
    // The wait of `asker` timed out.
    void timedOut(QObject* asker);

private:
    enum class Phase { Waiting, TimedOut, WaitingAgain, Over };
    struct Asked {
        QPointer<QObject> asker;
        QString form;
        QString name;
        quint64 channel = 0; // the connection that carried it; 0 when none did
        session::Work work;
        Phase phase = Phase::Waiting;
    };
    bool mayBeAnswered() const;
    void onTimeout();
    void onChannelGone();
    // The request is over: its name opens nothing from now on.
    void retire();

    WebSocketManager& manager_;
    std::chrono::milliseconds timeout_;
    QTimer timer_;
    std::optional<Asked> asked_;
    // Names of the requests over without their answer, of every room request on this connection owner
    // (a screen opened again has a request of its own).
    QSet<QString>& retired_;
};
