#pragma once
// The application's side of the engine's named channels.

#include "engine/channels.h"

#include <qcoro/qcorotask.h>

namespace channels {

// The messenger the application talks through; set by the entry point, or by a test.
engine::Messenger& messenger();
void setMessenger(engine::Messenger* messenger);

// Calls a method on a channel and waits for its answer. A window the plug-in shows for the call is a
// child of `caller` when one is named (see engine::Messenger::invokeMethod); screens call through
// platform::invokeFor, which names their route.
QCoro::Task<engine::MethodResult> invoke(std::string channel, std::string method, boost::json::value arguments = nullptr,
                                         QWidget* caller = nullptr);

} // namespace channels
