#pragma once
// The length limit of a one-line text field: a limit for typing only.

class QLineEdit;

// Typing into the line edit stops at `limit` characters; a longer text set into it (a stored value) is
// kept, shown and sent whole, and typing may then not make it longer than it was set. (QLineEdit's
// setMaxLength would cut the set text.) What typing or a paste brings past the limit is taken back before
// the line edit tells of the change, so that its listeners only ever hear the text it shows. The limit is
// the line edit's validator: a field with a limit takes no other.
void limitTyping(QLineEdit* edit, int limit);
