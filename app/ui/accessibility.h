#pragma once
// What screen readers and keyboard users need from every screen, filled in where a screen leaves it out:
// - a field (line, text box, spin box, drop-down) without an accessible name takes the text of its
//   label (a buddy label or the label just before it in its layout, nested layouts too), else its
//   placeholder or tooltip;
// - a drop-down is read by that name, its current text as its value and its text (Qt would read it
//   by its current text); so is a widget that acts as one (actsAs with the combo box role);
// - a button without text or name, or with a lone symbol ("+") as its text, takes its tooltip; one
//   named after its object name ("addNote") is named in words ("Add note");
// - an icon inside a line field that does nothing is read as a picture, not as a button;
// - a button that takes no focus takes it from Tab (a click still leaves the focus where it is);
// - a multi-line field passes Tab on to the next control instead of typing a tab;
// - the clear button of a line field is named and reachable;
// - a scroll area (not a list or a text box) lists its viewport, its scroll bars on show and its corner,
//   and answers an index past them with no child: a reader that counted before a scroll bar hid asks so.
// install() puts the filter on the application once; a name a screen sets itself always wins.

#include <QObject>
#include <QString>

class QLabel;
class QWidget;

namespace ui::a11y {

class Filler final : public QObject {
    Q_OBJECT
public:
    static void install();
    // Fills in the widget and the widgets under it now (install() does it as they are shown).
    static void fill(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

// The name a field takes from around it: its buddy label, the label before it in its layout (or in the
// layout of the box it sits in), its placeholder, its tooltip. Empty when there is none.
QString nameFromContext(const QWidget* field);
// The label that names a field: its buddy label, or the label before it in its layout; none when none.
const QLabel* labelFor(const QWidget* field);

// "addSubtask" → "Add subtask".
QString wordsOf(const QString& objectName);

// The texts of the labels under a widget that are not hidden, in order, joined by ", " (at most
// `parts` of them): the spoken name of a card. A label that shows its text cut ("Amira Had…") gives
// its accessible name, the whole text.
QString labelTexts(const QWidget* widget, int parts = 6);

// A widget that acts as one control: screen readers see it in `role` (a button by default) with a
// press action that sends it Return; `value` (when not empty) is read as its value. Call before the
// widget is first shown.
void actsAs(QWidget* widget, int role = -1);
// Drops the object's cached interface (made before it asked for another kind).
void forgetInterface(QObject* object);
void setValue(QWidget* widget, const QString& value);

// A widget made after its screen (a control rebuilt when its data comes) lands at the end of the Tab
// order: placeInTabOrder() puts it after the last Tab stop before it in its parent's layout;
// followLayoutInTabOrder() does so once the widget is first shown (in its layout by then).
void placeInTabOrder(QWidget* widget);
void followLayoutInTabOrder(QWidget* widget);

// The message of a field's check (empty: the field passed): it becomes the field's description and is
// announced as an alert.
void setFieldError(QWidget* field, const QString& message);

// Reads a text out at once (an alert from `source`).
void announce(QWidget* source, const QString& text);
// The events of setValue, setFieldError and announce go to the screen readers; while none is running
// (accessibility not active, as offscreen) they still reach an update handler installed with
// QAccessible::installUpdateHandler (how a test listens to them).

} // namespace ui::a11y
