#pragma once
// Text direction helpers. A QLabel lines its text up by the text's own direction, so an English text
// in an Arabic screen would stay at the left; these keep texts at the start edge of the layout.

#include <Qt>

class QLabel;
class QPainter;
class QString;

namespace ui {

// Keeps the label's text at the start edge of its layout direction (the right edge in right-to-left
// layouts), also when the direction changes later. The vertical alignment is kept.
void alignToStart(QLabel* label);

// The absolute horizontal alignment of the start edge for a layout direction.
Qt::Alignment startAlignment(Qt::LayoutDirection direction);

// Lets the painter lay the text out in its own direction, so that an elided English text keeps its
// ellipsis at its end in a right-to-left screen.
void useTextDirection(QPainter* painter, const QString& text);

} // namespace ui
