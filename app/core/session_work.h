#pragma once
// The session a piece of work (a sync, a list read, a write) was started under. Sign-out ends the work
// of its session before it empties the stores: the stores drop every later write of that work, so
// nothing of one user reaches the stores after the next one signs in.
//
// Every store write names its work, and there is no default: the work is taken when the operation
// starts, before its first request, and carried to each write it makes after the replies came.

#include <QtGlobal>

namespace session {

class Work {
public:
    // Work of the session signed in now (or of nobody yet: a sign-in's own work, which the session it
    // opens carries on).
    static Work now() { return Work(current()); }
    // Work of this computer rather than of a user: values that outlive every sign-out (the server
    // link, the language, the organisation's name and logo) and sign-out's own clearing. It never ends.
    static Work device() { return Work(deviceGeneration); }

    // Whether the session it was started under has ended since.
    bool ended() const { return generation_ != deviceGeneration && current() != generation_; }

    // Sign-out: the work started so far belongs to an ended session.
    static void endAll();

private:
    static constexpr quint64 deviceGeneration = ~quint64(0);

    explicit Work(quint64 generation)
        : generation_(generation)
    {
    }
    static quint64 current();

    quint64 generation_;
};

} // namespace session
