#pragma once
// Labels line their text up by the edge where reading starts in the interface. A QLabel given
// Qt::AlignLeft (the default) or Qt::AlignRight places its text by the text's own direction, so an
// English name or a number in the Arabic, mirrored interface would stay at the left of its box while
// the box's neighbours follow the mirror. Installed once for the application, this turns such a
// label's left/right into the start/end edge of its layout direction, and follows later changes of
// the direction. A label given an absolute edge (Qt::AlignAbsolute) or centred text is left alone.
// Line edits, and the paragraphs of text views and editors (QTextEdit, QPlainTextEdit), are placed the
// same way.

class QLabel;
class QLineEdit;
class QTextDocument;
class QWidget;

namespace ui {

// Installs the alignment for every label of the application (once; later calls do nothing).
void installLeadingAlignment();

// Brings one label's alignment in line with its layout direction now.
void alignByLeadingEdge(QLabel* label);
// The same for a line edit's text.
void alignByLeadingEdge(QLineEdit* edit);
// The same for the paragraphs of a text editor's document.
void alignByLeadingEdge(QWidget* editor, QTextDocument* document);

} // namespace ui
