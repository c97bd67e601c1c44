// A bubble's lines painted as Qt draws each whole, from the glyphs kept of each.
#include "ui/bubble_text.h"
#include "ui/bubble_text_parts.h"

#include <QGlyphRun>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <memory>

namespace ui {

// Draws a bubble's broken lines and turns a point back into a position in the text. paint picks
// the lines in reach, gets the glyphs and width of each from paintedLine, places them by that
// width and draws any selection over them. paintedLine looks in painted_ first, then takes a
// result left in measured_, then tries arranged, and shapes a QTextLayout only when these fail.
// positionAt lays its line out afresh and must place it as paint does, or points would miss the
// letters drawn. Positions count UTF-16 units of the whole text; line.start converts them to a
// line's own.
BubbleText::PaintedLine BubbleText::paintedLine(QStringView line, bool rightToLeft) const
{
    PaintedKey key{line.toString(), rightToLeft};
    if (const PaintedLine* kept = painted_.object(key))
        return *kept;
    PaintedLine out;
    Arranged laidOut;
    // take removes the entry and hands over its ownership, so the glyphs can be moved out; from
    // here on the line is kept in painted_ alone.
    if (const std::unique_ptr<Arranged> measured(measured_.take(key)); measured) {
        out = {std::move(measured->glyphs), measured->width};
    } else if (arranged(line, rightToLeft, laidOut)) {
        out = {std::move(laidOut.glyphs), laidOut.width};
    } else {
        QTextLayout layout(key.first);
        const QTextLine laidOutLine = bubble::layOutLine(layout, font_, rightToLeft);
        out = {inDrawingOrder(laidOutLine, line), laidOutLine.naturalTextWidth()};
    }
    // Roughly the bytes held: with 8-byte coordinates, 10 characters in one run of 10 glyphs cost
    // 64 + 20 + 96 + 10 * 20 = 380.
    qsizetype cost = 64 + key.first.size() * 2;
    for (const PlacedRuns& placed : out.glyphs)
        for (const QGlyphRun& run : placed.runs)
            cost += 96 + run.glyphIndexes().size() * qsizetype(sizeof(quint32) + sizeof(QPointF));
    // The cache owns a copy and may drop it at once if it costs too much, so out is returned
    // rather than read back.
    painted_.insert(std::move(key), new PaintedLine(out), cost);
    return out;
}

void BubbleText::paint(QPainter* painter, const QString& text, const std::vector<BubbleTextLine>& lines, const QRect& box,
                       Qt::LayoutDirection screenDirection, int selectionStart, int selectionEnd, const QPalette* palette,
                       const QRect& reach) const
{
    // Cheap on each paint: once warming_ is set, this returns at once.
    warmScripts();
    const bool rightToLeft = text.isRightToLeft();
    const int height = lineHeight();
    // Only the lines that cross `reach` are laid out: a message of thousands of lines paints those in view.
    std::size_t first = 0;
    std::size_t last = lines.size();
    if (!reach.isNull() && height > 0) {
        const int above = (reach.top() - box.y()) / height - 1;
        const int below = (reach.bottom() - box.y()) / height + 2;
        first = std::size_t(std::clamp<qint64>(above, 0, qint64(lines.size())));
        last = std::size_t(std::clamp<qint64>(below, 0, qint64(lines.size())));
    }
    // A painter that only scales by the device's pixel ratio and moves draws each line from a whole device
    // pixel, kept or afresh alike, on the bubble itself: a kept line is drawn from its glyphs as Qt draws it.
    const QTransform& transform = painter->deviceTransform();
    const qreal pixelRatio = painter->device() ? painter->device()->devicePixelRatio() : 1;
    const bool aligned = transform.type() <= QTransform::TxScale && transform.m11() == pixelRatio && transform.m22() == pixelRatio;
    const QTransform device = bubble::deviceMatrix(painter);
    // The side follows the screen's direction, not the text's: on a right-to-left screen, x 10,
    // width 200 and a line of 150.4 start at 60.
    const auto leading = [&](qreal width) {
        return screenDirection == Qt::RightToLeft ? std::round(box.x() + box.width() - width) : qreal(box.x());
    };
    const auto selectionOf = [&](const BubbleTextLine& line, int from, int to, bool selected) {
        QList<QTextLayout::FormatRange> selection;
        if (selected) {
            QTextLayout::FormatRange range;
            range.start = from - line.start;
            range.length = to - from;
            range.format.setBackground(palette->brush(QPalette::Highlight));
            range.format.setForeground(palette->brush(QPalette::HighlightedText));
            selection << range;
        }
        return selection;
    };
    for (std::size_t i = first; i < last; ++i) {
        const BubbleTextLine& line = lines[i];
        if (line.length == 0)
            continue;
        // Counted from the index in the whole list, so skipped and empty lines still take up their
        // height.
        const qreal y = box.y() + int(i) * height;
        // The selection's end is exclusive: 10 to 45 on a line covering 40 to 60 gives 40 to 45,
        // and one past the line leaves from >= to.
        const int from = std::max(selectionStart, line.start);
        const int to = std::min(selectionEnd, line.start + line.length);
        const bool selected = palette && from < to;
        if (!aligned) {
            QTextLayout layout(text.mid(line.start, line.length));
            const qreal width = bubble::layOutLine(layout, font_, rightToLeft).naturalTextWidth();
            layout.draw(painter, QPointF(leading(width), y), selectionOf(line, from, to, selected));
            continue;
        }
        const PaintedLine painted = paintedLine(QStringView(text).mid(line.start, line.length), rightToLeft);
        drawLine(painter, painted.glyphs, transform.map(QPointF(leading(painted.width), y)).toPoint(), pixelRatio);
        if (!selected)
            continue;
        // What is selected is drawn again over it by a layout with the selection's colours, only there: the rest
        // of the line stays as it was.
        QTextLayout layout(text.mid(line.start, line.length));
        const QTextLine laidOut = bubble::layOutLine(layout, font_, rightToLeft);
        const qreal start = laidOut.cursorToX(from - line.start);
        const qreal end = laidOut.cursorToX(to - line.start);
        painter->save();
        bubble::drawFrom(painter, device, transform.map(QPointF(leading(laidOut.naturalTextWidth()), y)).toPoint(), pixelRatio);
        // Right-to-left text can put end left of start, hence min and abs. The clip is in the
        // line's own coordinates, so it has to follow drawFrom.
        painter->setClipRect(QRectF(std::min(start, end), 0, std::abs(end - start), height), Qt::IntersectClip);
        layout.draw(painter, QPointF(0, 0), selectionOf(line, from, to, selected));
        painter->restore();
    }
}

int BubbleText::positionAt(const QString& text, const std::vector<BubbleTextLine>& lines, const QRect& box,
                           Qt::LayoutDirection screenDirection, const QPoint& point) const
{
    if (lines.empty())
        return 0;
    const int below = point.y() - box.y();
    // Points above the box fall on the first line, points below it on the last.
    const BubbleTextLine& line = lines[std::size_t(std::clamp(below < 0 ? 0 : below / lineHeight(), 0, int(lines.size()) - 1))];
    if (line.length == 0)
        return line.start;
    QTextLayout layout(text.mid(line.start, line.length));
    const QTextLine laidOut = bubble::layOutLine(layout, font_, text.isRightToLeft());
    const qreal x = screenDirection == Qt::RightToLeft ? std::round(box.x() + box.width() - laidOut.naturalTextWidth()) : box.x();
    // Never inside what is drawn as one letter: at its start.
    const QStringView shown = QStringView(text).mid(line.start, line.length);
    qsizetype at = laidOut.xToCursor(point.x() - x);
    if (bubble::insideDrawnLetter(shown, at)) {
        QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, shown.data(), shown.size());
        letters.setPosition(at);
        at = std::max<qsizetype>(0, bubble::toLetterBoundary(letters, shown, false));
    }
    return line.start + int(at);
}

} // namespace ui
