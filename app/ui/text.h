#pragma once
// Text on screens. Whatever the server sent (a record's name, subject, note title, reason…) is shown as
// plain text: a label never guesses whether such a text is HTML, and a tooltip escapes it, so markup in a
// record is shown literally and never makes Qt load a picture or follow a path. The heading and caption
// looks of the screens, and the emptying of a layout that a screen fills again, live here too.

#include <QString>

class QLabel;
class QLayout;
class QWidget;

namespace ui {

// A label that shows `text` literally (Qt::PlainText).
QLabel* plainLabel(const QString& text = {}, QWidget* parent = nullptr);
// Sets the label to show `text` literally.
void setPlainText(QLabel* label, const QString& text);
// The tooltip of the widget shows `text` literally; an empty text clears it.
void setPlainToolTip(QWidget* widget, const QString& text);
// The tooltip form of a literal text (for a model's ToolTipRole or an action): escaped rich text, or
// empty for an empty text.
QString toolTipText(const QString& text);

// What a one-line place shows of a text: the text up to its first line break (LF, CR, a line or a
// paragraph separator), then "…" when there is more.
QString firstLine(const QString& text);

// A screen's section heading: DM Sans bold in the dark main colour (18 px unless given), plain text.
QLabel* heading(const QString& text, QWidget* parent = nullptr, int pixelSize = 18);
// The small grey caption over a value or a box (12 px unless given), plain text.
QLabel* caption(const QString& text, QWidget* parent = nullptr, int pixelSize = 12);

// Empties the layout: its widgets are hidden and deleted once control returns to the event loop (a
// slot of one of them may be running), nested layouts and spacers are deleted at once.
void clearLayout(QLayout* layout);

} // namespace ui
