#pragma once
// The length limit of a one-line text field: a limit for typing only.

#include <QtGlobal>

class QLineEdit;
class QString;

// Typing into the line edit stops at `limit` characters; a longer text set into it (a stored value) is
// kept, shown and sent whole, and typing may then not make it longer than it was set. (QLineEdit's
// setMaxLength would cut the set text.) What typing or a paste brings past the limit is taken back before
// the line edit tells of the change, so that its listeners only ever hear the text it shows; the cut
// falls between whole characters, and undo takes back the whole edit that was cut. An edit none of which
// fits is refused. The limit is the line edit's validator: a field with a limit takes no other. The
// limit counts UTF-16 units, as QString::size does.
void limitTyping(QLineEdit* edit, int limit);

// The last place at or before `at` that falls between whole characters of `text` (grapheme clusters: a
// surrogate pair, a letter and its combining marks, an emoji sequence), so that a cut there splits none.
qsizetype wholeCharactersUpTo(const QString& text, qsizetype at);
