#pragma once
// The room the new-chat screens ask for, from the tap to the end of its request. The new-direct-message
// screen and the new-group screen above it share one: the server answers both on the direct screen's
// listener, and the user waits for the last room asked, whichever screen asked for it.
//
// How a request ends, and what follows:
// - its answer ("update_or_make_room" bearing the name sent): the room opens in place of the screen that
//   asked; an answer bearing another name opens nothing;
// - an "error" answer: the wait ends at once; the next tap sends;
// - its time-out: the wait ends with the time-out notice; the answer may still come on the connection
//   that carried the request, and then opens the room; a tap for the same room waits for it once more,
//   and once that wait has timed out too (no answer at all) the next tap sends;
// - another tap (another contact, a changed group form) once the wait is over: a new request replaces
//   it, and its late answer opens nothing;
// - a reconnect, or a request that never reached a connection: no answer can come; the wait runs to its
//   time-out and the next tap sends;
// - the screen that asked is left, or the session ends (sign-out): its answer opens nothing.

#include "core/session_work.h"

#include <boost/json/object.hpp>

#include <QObject>
#include <QPointer>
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
    // An "error" answer: the request is refused and the wait ends.
    void refuse();
    // A room answer bearing `name`: true when it answers the request awaited, which is then over.
    bool answer(const QString& name);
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

    WebSocketManager& manager_;
    std::chrono::milliseconds timeout_;
    QTimer timer_;
    std::optional<Asked> asked_;
};
