#pragma once
// The screen shown for a route name that no screen is registered under yet: the name as a title and a
// way back. Installed into the route registry with the navigator.

class QString;
class QWidget;

namespace ui {

QWidget* placeholderScreen(const QString& title);

} // namespace ui
