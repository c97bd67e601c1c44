#pragma once
// The screen shown for a route name that no screen is registered under yet: the name as a title and a
// way back. Installed into the route registry with the navigator.

#include <boost/json/value.hpp>

class QString;
class QWidget;

namespace ui {

// `arguments` are kept on the screen as the property "routeArguments" (JSON text), as its real screen
// will take them.
QWidget* placeholderScreen(const QString& title, const boost::json::value& arguments = nullptr);

} // namespace ui
