#pragma once
// Named looks. A widget's look lives in the application style sheet (app/styles/*.qss), chosen by a
// role: `ui::setRole(label, "chat-time")` matches `QLabel[role="chat-time"] { … }`. A state that changes
// while the widget is shown (selected, failed, unread …) is a dynamic property the sheet selects on,
// set through `ui::setState` so the new look is applied at once. No widget builds a style sheet of its
// own, so binding a card or a row costs a property write, not a style sheet parse.

#include <QVariant>

class QWidget;

namespace ui {

// Gives the widget the named look of the application style sheet.
void setRole(QWidget* widget, const char* role);
// Sets a state property the style sheet selects on and applies the matching look (nothing happens when
// the value is unchanged).
void setState(QWidget* widget, const char* property, const QVariant& value);

} // namespace ui
