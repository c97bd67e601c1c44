/*
 * Paints a bubble's text with a selection that mouse and keyboard can change. The selection is a
 * pair of character positions, anchor_ and cursor_, and both kinds of input end in select(), which
 * clamps them and repaints. Painting and hit testing are handed to the BubbleText with the same
 * text, lines, rectangle and direction, so that a click finds the character drawn under it. The
 * lines given to setText() must therefore belong to that very text.
 */
#include "ui/selectable_bubble_text.h"
#include "ui/bubble_text_parts.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace ui {

// The BubbleText is kept by reference, so it must outlive this widget.
SelectableBubbleText::SelectableBubbleText(const BubbleText& bubble, QWidget* parent)
    : QWidget(parent)
    , bubble_(bubble)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    // Promises Qt that paintEvent() covers the whole rectangle, so Qt skips erasing the
    // background. This holds as long as the fill colour is opaque.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

void SelectableBubbleText::setColours(const QColor& fill, const QColor& ink)
{
    fill_ = fill;
    ink_ = ink;
    update();
}

void SelectableBubbleText::setText(const QString& text, std::vector<BubbleTextLine> lines, Qt::LayoutDirection screenDirection)
{
    // The same text with new lines, as after a change of width, keeps its selection; positions
    // into another text would mean nothing.
    if (text != text_)
        anchor_ = cursor_ = 0;
    text_ = text;
    lines_ = std::move(lines);
    screenDirection_ = screenDirection;
    setAccessibleName(text_);
    updateGeometry();
    update();
}

void SelectableBubbleText::setSelection(int start, int length)
{
    select(start, start + length);
}

QString SelectableBubbleText::selectedText() const
{
    const int from = std::min(anchor_, cursor_);
    return text_.mid(from, std::max(anchor_, cursor_) - from);
}

QSize SelectableBubbleText::sizeHint() const
{
    return QSize(width(), int(lines_.size()) * bubble_.lineHeight());
}

void SelectableBubbleText::select(int anchor, int cursor)
{
    // Positions lie between characters, so the text's size is itself valid. setSelection(3, 10) on
    // five characters gives anchor 3 and cursor 5.
    anchor_ = std::clamp(anchor, 0, int(text_.size()));
    cursor_ = std::clamp(cursor, 0, int(text_.size()));
    update();
}

void SelectableBubbleText::copy() const
{
    if (const QString selected = selectedText(); !selected.isEmpty())
        QGuiApplication::clipboard()->setText(selected);
}

int SelectableBubbleText::positionAt(const QPoint& point) const
{
    return bubble_.positionAt(text_, lines_, rect(), screenDirection_, point);
}

void SelectableBubbleText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), fill_);
    painter.setPen(ink_);
    const QPalette colours = palette();
    bubble_.paint(&painter, text_, lines_, rect(), screenDirection_, std::min(anchor_, cursor_), std::max(anchor_, cursor_), &colours);
}

void SelectableBubbleText::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const int at = positionAt(event->position().toPoint());
    // With Shift the anchor stays: a click at 4, then a Shift click at 9, selects characters 4 to
    // 8.
    select(event->modifiers() & Qt::ShiftModifier ? anchor_ : at, at);
}

void SelectableBubbleText::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        select(anchor_, positionAt(event->position().toPoint()));
}

void SelectableBubbleText::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The word under the pointer.
    const int at = positionAt(event->position().toPoint());
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text_);
    words.setPosition(at);
    // The start of a word is kept, as toPreviousBoundary() would go on to what lies before it. In
    // "hello world" positions 6 and 8 both give 6 to 11. At position 11 no next boundary is left,
    // so the end falls back to the text's size.
    const qsizetype start = words.isAtBoundary() && words.boundaryReasons() & QTextBoundaryFinder::StartOfItem ? at
                                                                                                               : words.toPreviousBoundary();
    words.setPosition(at);
    const qsizetype end = words.toNextBoundary();
    select(int(std::max<qsizetype>(0, start)), int(end < 0 ? text_.size() : end));
}

void SelectableBubbleText::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        select(0, int(text_.size()));
        return;
    }
    // The arrows move by a letter in the reading order of the text; with Shift they stretch the selection.
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool forward = event->key() == (text_.isRightToLeft() ? Qt::Key_Left : Qt::Key_Right);
    int to = -1;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, text_);
        letters.setPosition(cursor_);
        // A negative answer means no boundary lies that way, and the cursor stays.
        const qsizetype next = bubble::toLetterBoundary(letters, text_, forward);
        to = next < 0 ? cursor_ : int(next);
        break;
    }
    case Qt::Key_Home:
        to = 0;
        break;
    case Qt::Key_End:
        to = int(text_.size());
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Without Shift both ends move to the new place, which drops the selection. With the anchor at
    // 4, Shift and Home select 0 to 4.
    select(shift ? anchor_ : to, to);
}

void SelectableBubbleText::contextMenuEvent(QContextMenuEvent* event)
{
    // Opened without waiting for it: the menu belongs to this text and goes with it, or with its screen.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("bubbleTextMenu"));
    // Without this each closed menu would stay a child of the widget until that is destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* copying = menu->addAction(tr("Copy"), this, &SelectableBubbleText::copy);
    copying->setEnabled(anchor_ != cursor_);
    menu->addAction(tr("Select All"), this, [this] { select(0, int(text_.size())); });
    menu->popup(event->globalPos());
}

} // namespace ui
