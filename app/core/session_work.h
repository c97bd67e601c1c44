#pragma once
// The session a piece of work (a sync, a list read, a write) was started under. Sign-out ends the work
// of its session before it empties the stores: the stores drop every later write of that work, so
// nothing of one user reaches the stores after the next one signs in.

#include <QtGlobal>

namespace session {

class Work {
public:
    // Work of the session now signed in (or of nobody).
    Work()
        : generation_(current())
    {
    }
    // Whether the session it was started under has ended since.
    bool ended() const { return current() != generation_; }

    // Sign-out: the work started so far belongs to an ended session.
    static void endAll();

private:
    static quint64 current();

    quint64 generation_;
};

} // namespace session
