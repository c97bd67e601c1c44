#pragma once
// Text on screens. Whatever the server sent (a record's name, subject, note title, reason…) is shown as
// plain text: a label never guesses whether such a text is HTML, and a tooltip escapes it, so markup in a
// record is shown literally and never makes Qt load a picture or follow a path. The heading and caption
// looks of the screens, and the emptying of a layout that a screen fills again, live here too.

#include <QString>
#include <QStringList>
#include <QStringView>

class QFont;
class QLabel;
class QLayout;
class QWidget;

namespace ui {

// The most characters a label shows of a text (a page's worth in any window): a longer one is cut with
// "…", so that a record value of any size costs what is shown.
constexpr qsizetype plainTextLimit = 2000;
// A label that shows `text` literally (Qt::PlainText), at most plainTextLimit characters of it.
QLabel* plainLabel(const QString& text = {}, QWidget* parent = nullptr);
// Sets the label to show `text` literally, at most plainTextLimit characters of it.
void setPlainText(QLabel* label, const QString& text);
// The tooltip of the widget shows `text` literally; an empty text clears it.
void setPlainToolTip(QWidget* widget, const QString& text);
// The tooltip form of a literal text (for a model's ToolTipRole or an action): escaped rich text, or
// empty for an empty text.
QString toolTipText(const QString& text);

// The most characters a one-line place shows of a text (more than any window is wide).
constexpr qsizetype oneLineLimit = 1000;
// What a one-line place shows of a text: the text up to its first line break (LF, CR, a line or a
// paragraph separator), then "…" when there is more; at most oneLineLimit characters, "…" included.
QString firstLine(const QString& text);

// `text` as it fits `lines` lines of `width` pixels in `font`: whole when it fits, else its lines that
// fit, each ended by a line break (so that a word longer than a line breaks as laid out here), the last
// cut with "…". Only as much of the text is laid out as those lines can hold, so a text of any size
// costs the same.
QString fitText(QStringView text, const QFont& font, int width, int lines);
// The lines of `text` as laid out in at most `lines` lines of `width` pixels, the last cut with "…" when
// the text goes on (for a widget that paints its lines itself). As bounded as fitText().
QStringList fitLines(QStringView text, const QFont& font, int width, int lines);

// Shows a server's text in the label, the one way a label shows what a server or a file said: its words
// (servertext::words: plain, white space made single spaces, never markup or a structure; `fallback`
// when it says nothing in words) as they fit `lines` lines of the label's width, the last cut with "…".
// The words are fitted again whenever the label's width or font changes; setPlainText() or another
// setServerText() replaces them.
void setServerText(QLabel* label, QStringView text, int lines = 3, const QString& fallback = {});
// The words a label shows through setServerText(), before they were fitted; empty for another label.
QString serverTextOf(const QLabel* label);

// A screen's section heading: DM Sans bold in the dark main colour (18 px unless given), plain text.
QLabel* heading(const QString& text, QWidget* parent = nullptr, int pixelSize = 18);
// The small grey caption over a value or a box (12 px unless given), plain text.
QLabel* caption(const QString& text, QWidget* parent = nullptr, int pixelSize = 12);

// Empties the layout: its widgets are hidden and deleted once control returns to the event loop (a
// slot of one of them may be running), nested layouts and spacers are deleted at once.
void clearLayout(QLayout* layout);

} // namespace ui
