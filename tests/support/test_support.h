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

// A devserver on 127.0.0.1 and a free port; fails the test when it cannot listen.
std::unique_ptr<devserver::Server> startDevServer();

// The address of a local port that refuses connections.
QString refusedBaseUrl();

// The JSON object written in `text` (a test's own literal: throws when it is not one).
boost::json::object objectOf(std::string_view text);

} // namespace testsupport

// Overrides are handed to data-driven cases as values.
Q_DECLARE_METATYPE(devserver::Override)
