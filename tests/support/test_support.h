#pragma once
// Helpers shared by the tests: a devserver on a free local port, a port nothing listens on, and a
// scratch folder for the known folders of the application.

#include "devserver.h"

#include <QMetaType>
#include <QTemporaryDir>

#include <boost/json/object.hpp>

#include <string_view>

#include <memory>

namespace testsupport {

// Whether a test asks its devserver no faster than a person could: a test fails as its devserver ends
// when the server or its chat peer was asked for one thing more than `burstLimit` times within one
// second, or more than `steadyLimit` times within ten seconds, which neither a person's taps nor the
// client's timers explain, only a client asking again and again of itself. A walk that acts for the
// user through every screen as fast as the machine goes keeps one devserver for its whole run and says
// so with `AsAWalk`: only a burst within one second fails it. Benchmarks, load tests and tests whose
// runs stand in for a timer say so with `Hammers`.
enum class Asking { AsAPerson, AsAWalk, Hammers };
inline constexpr int burstLimit = 30;
inline constexpr int steadyLimit = 60;
// Asked as by a person, no chat request (nor the chat connection) is asked `steadyRunLimit` times in a
// row at a steady pace, whatever the pace: a person's acts come unevenly, a client asking of itself
// comes like a clock ("chat GetPrevMessagesInRoom asked 12 times at a steady pace").
inline constexpr int steadyRunLimit = 12;

// The burst or steady run that breaks the rule ("chat GetPrevMessagesInRoom asked 412 times within one
// second", "chat LastSeenMsg asked 95 times within ten seconds"), empty when there is none.
QString burstOf(const devserver::Server& server, Asking asking = Asking::AsAPerson);
QString burstOf(const devserver::AskCounter& asked, Asking asking = Asking::AsAPerson);

// A devserver on 127.0.0.1 and a free port; fails the test when it cannot listen, and, asked as by a
// person, when it ends having been asked faster than that.
std::unique_ptr<devserver::Server> startDevServer(Asking asking = Asking::AsAPerson);

// The address of a local port that refuses connections.
QString refusedBaseUrl();

// The JSON object written in `text` (a test's own literal: throws when it is not one).
boost::json::object objectOf(std::string_view text);

} // namespace testsupport

// Overrides are handed to data-driven cases as values.
Q_DECLARE_METATYPE(devserver::Override)
