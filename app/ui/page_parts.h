#pragma once
// The frames of a screen's page that many screens share: a plain white page, a column that scrolls, and
// a page of a bar over such a column.

class QScrollArea;
class QString;
class QHBoxLayout;
class QVBoxLayout;
class QWidget;

namespace ui {

// A full-screen page without a scrolling body (a viewer, a one-field form): the screen is named, drawn
// white, and laid out by a column without margins or spacing, which it answers.
QVBoxLayout* plainPage(QWidget* screen, const QString& objectName);

// A frameless scroll area, made in `parent`, around a body that resizes with it; the body's column has
// the margins and spacing given.
struct ScrollingColumn {
    QScrollArea* scroll;
    QVBoxLayout* column;
};
ScrollingColumn scrollingColumn(QWidget* parent, int margin, int spacing);

// A row of chips that scrolls sideways, filling `strip`: no frame, no vertical bar, 56 high, 4 above and
// below the chips and 8 between them. Answers the row; its widget is the scroll area's.
QHBoxLayout* chipRow(QWidget* strip);

// A screen of `bar` over a scrolling column with the margins and spacing given, which it answers: the
// screen is named `objectName` and draws a styled background, the column's body `objectName` + "Content".
QVBoxLayout* scrollingPage(QWidget* screen, QWidget* bar, const QString& objectName, int margin, int spacing);

} // namespace ui
