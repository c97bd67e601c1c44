#pragma once
// Helpers shared by the tests: a devserver on a free local port, a port nothing listens on, and a
// scratch folder for the known folders of the application.

#include "devserver.h"

#include <QTemporaryDir>

#include <memory>

namespace testsupport {

// A devserver on 127.0.0.1 and a free port; fails the test when it cannot listen.
std::unique_ptr<devserver::Server> startDevServer();

// The address of a local port that refuses connections.
QString refusedBaseUrl();

} // namespace testsupport
