#pragma once
// Screens of higher subsystems, reached by name from lower ones. Each subsystem registers its
// factories at start; a name nobody registered yet gives a simple placeholder screen, which keeps the
// arguments it was opened with (property "routeArguments", as JSON text).

#include <boost/json/value.hpp>

#include <QString>

#include <functional>

class QWidget;

namespace routes {

using Factory = std::function<QWidget*(const boost::json::value& arguments)>;

void registerFactory(const QString& name, Factory factory);
bool isRegistered(const QString& name);
// A new screen for the name; a placeholder titled with the name when none is registered.
QWidget* create(const QString& name, const boost::json::value& arguments = nullptr);

// The placeholder screen itself.
QWidget* placeholder(const QString& title);

} // namespace routes
