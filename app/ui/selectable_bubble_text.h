#pragma once
// A bubble's text as selectable text, laid over the bubble it belongs to.

#include "ui/bubble_text.h"

#include <QWidget>

namespace ui {

// A bubble's text as selectable text, laid over the bubble: the very lines the bubble paints, painted the
// same way one under another at the same pitch, on the bubble's fill, so that laying it over
// the bubble changes nothing but what is selected. The pointer selects (a double click a word), and so
// does the keyboard (Shift with the arrows, Home and End; Select All); Copy copies, and the context menu
// offers both.
class SelectableBubbleText final : public QWidget {
    Q_OBJECT
public:
    explicit SelectableBubbleText(const BubbleText& bubble, QWidget* parent = nullptr);

    // The bubble's fill and the text's colour.
    void setColours(const QColor& fill, const QColor& ink);
    // The text and the lines its bubble paints, for a screen of `screenDirection`.
    void setText(const QString& text, std::vector<BubbleTextLine> lines, Qt::LayoutDirection screenDirection);
    const QString& text() const { return text_; }
    // The characters [start, start + length) selected.
    void setSelection(int start, int length);
    QString selectedText() const;
    // As tall as the lines, as wide as the widest.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int positionAt(const QPoint& point) const;
    void select(int anchor, int cursor);
    void copy() const;

    const BubbleText& bubble_;
    QString text_;
    std::vector<BubbleTextLine> lines_;
    Qt::LayoutDirection screenDirection_ = Qt::LeftToRight;
    QColor fill_ = Qt::white;
    QColor ink_ = Qt::black;
    int anchor_ = 0;
    int cursor_ = 0;
};

} // namespace ui
