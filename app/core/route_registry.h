#pragma once
// Screens of higher subsystems, reached by name from lower ones. Each subsystem registers its
// factories at start; a name nobody registered yet gives the placeholder screen that the interface
// library installs (ui/placeholder_screen.h), which keeps the arguments it was opened with (property
// "routeArguments", as JSON text). The names and the arguments each takes are the constants of
// core/route_names.h.

#include <boost/json/value.hpp>

#include <QString>

#include <functional>

class QWidget;

namespace route {
struct Route;
}

namespace routes {

using Factory = std::function<QWidget*(const boost::json::value& arguments)>;

// Registering an empty factory takes the name's factory away.
void registerFactory(const QString& name, Factory factory);
bool isRegistered(const QString& name);
// The factory registered for the name; an empty one when none is.
Factory factoryOf(const QString& name);
// A new screen for the name; a placeholder titled with the name when none is registered.
QWidget* create(const QString& name, const boost::json::value& arguments = nullptr);

// The screen for a name nobody registered: the interface library sets it at start. Without it, create()
// answers no screen for such a name.
using PlaceholderFactory = QWidget* (*)(const QString& title, const boost::json::value& arguments);
void setPlaceholderFactory(PlaceholderFactory factory);

// Screens whose code is loaded on first use: the first time a name nobody registered is asked for,
// `load` is called (once) to register them, and the name is looked up again.
using Loader = void (*)();
void setLoader(Loader load);

void registerFactory(const route::Route& route, Factory factory);
// Registers the placeholder screen under the route, until its module builds the real one.
void registerPlaceholder(const route::Route& route);
// A new screen for the route. An argument key the route does not take is logged (a caller's typo).
QWidget* create(const route::Route& route, const boost::json::value& arguments = nullptr);

} // namespace routes
