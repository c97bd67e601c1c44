#pragma once
// Named looks. A widget's look lives in the application style sheet (app/styles/*.qss), chosen by a
// role: `ui::setRole(label, "chat-time")` matches `QLabel[role="chat-time"] { … }`. A state that changes
// while the widget is shown (selected, failed, unread …) is a dynamic property the sheet selects on,
// set through `ui::setState` so the new look is applied at once. No widget builds a style sheet of its
// own, so binding a card or a row costs a property write, not a style sheet parse.

#include <QMargins>
#include <QVariant>

class QString;
class QWidget;

namespace ui {

// Gives the widget the named look of the application style sheet.
void setRole(QWidget* widget, const char* role);
// Sets a state property the style sheet selects on and applies the matching look (nothing happens when
// the value is unchanged).
void setState(QWidget* widget, const char* property, const QVariant& value);

// A part of a screen that lays out its children (a card, a page's column, a row): the widget is named,
// takes the named look and is laid out by a new `Layout` (QVBoxLayout, QHBoxLayout) with the margins and
// spacing given, which it answers.
template <typename Layout>
Layout* layOut(QWidget* widget, const QString& objectName, const char* role, QMargins margins, int spacing)
{
    widget->setObjectName(objectName);
    setRole(widget, role);
    auto* layout = new Layout(widget);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace ui
