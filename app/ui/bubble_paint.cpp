// A bubble's lines painted, each drawn once in each ink and pixel ratio and then copied.
#include "ui/bubble_text.h"
#include "ui/bubble_text_parts.h"

#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <memory>

namespace ui {

BubbleText::PaintedLine BubbleText::drawnLine(const std::vector<PlacedRuns>& glyphs, QTextLayout* layout, qreal width, QRgb ink,
                                              qreal pixelRatio, const QList<QTextLayout::FormatRange>& selection) const
{
    PaintedLine out{{}, {}, width};
    // Drawn on what its glyphs cover (marks and stacked letters may reach far past the line), in device
    // pixels, then cut to its ink.
    QRectF reach(0, 0, width, lineHeight());
    for (const PlacedRuns& placed : glyphs)
        for (const QGlyphRun& run : placed.runs)
            if (!bubble::drawsInColour(run.rawFont()))
                reach |= run.boundingRect().translated(placed.x, placed.y);
    const int height = lineHeight();
    const QRect drawnOn = QRectF(reach.topLeft() * pixelRatio, reach.bottomRight() * pixelRatio)
                              .toAlignedRect()
                              .adjusted(-height, -height, height, height)
                              .intersected(QRect(-(1 << 14), -(1 << 14), 1 << 15, 1 << 15));
    QImage drawn(drawnOn.size(), QImage::Format_ARGB32_Premultiplied);
    if (drawn.isNull())
        return out;
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        painter.setPen(QColor::fromRgba(ink));
        if (selection.isEmpty() || !layout) {
            drawLine(&painter, glyphs, -drawnOn.topLeft(), pixelRatio);
        } else {
            painter.setWorldTransform(QTransform::fromScale(pixelRatio, pixelRatio) *
                                      QTransform::fromTranslate(-drawnOn.left(), -drawnOn.top()));
            layout->draw(&painter, QPointF(0, 0), selection);
        }
    }
    if (const QRect covered = bubble::inkOf(drawn); !covered.isEmpty()) {
        out.image = drawn.copy(covered);
        out.offset = covered.topLeft() + drawnOn.topLeft();
    }
    return out;
}

BubbleText::PaintedLine BubbleText::paintedLine(QStringView line, bool rightToLeft, QRgb ink, qreal pixelRatio) const
{
    PaintedKey key{line.toString(), ink, pixelRatio, rightToLeft};
    if (const PaintedLine* kept = painted_.object(key))
        return *kept;
    PaintedLine out;
    Arranged laidOut;
    if (const std::unique_ptr<Arranged> measured(measured_.take({key.line, rightToLeft})); measured) {
        out = drawnLine(measured->glyphs, nullptr, measured->width, ink, pixelRatio, {});
    } else if (arranged(line, rightToLeft, laidOut)) {
        out = drawnLine(laidOut.glyphs, nullptr, laidOut.width, ink, pixelRatio, {});
    } else {
        QTextLayout layout(key.line);
        const qreal width = bubble::layOutLine(layout, font_, rightToLeft).naturalTextWidth();
        out = drawnLine({{layout.glyphRuns(), 0}}, &layout, width, ink, pixelRatio, {});
    }
    // A line too big for the budget is painted from this once and drawn again next time.
    if (const qsizetype cost = bubble::costOf(out.image); cost <= painted_.maxCost())
        painted_.insert(std::move(key), new PaintedLine(out), cost);
    return out;
}

void BubbleText::paint(QPainter* painter, const QString& text, const std::vector<BubbleTextLine>& lines, const QRect& box,
                       Qt::LayoutDirection screenDirection, int selectionStart, int selectionEnd, const QPalette* palette,
                       const QRect& reach) const
{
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
    // pixel, kept or afresh alike: a kept line is copied there, pixel for pixel.
    const QTransform& transform = painter->deviceTransform();
    const qreal pixelRatio = painter->device() ? painter->device()->devicePixelRatio() : 1;
    const bool aligned = transform.type() <= QTransform::TxScale && transform.m11() == pixelRatio && transform.m22() == pixelRatio;
    const QTransform device = bubble::deviceMatrix(painter);
    const QRgb ink = painter->pen().color().rgba();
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
        const qreal y = box.y() + int(i) * height;
        const int from = std::max(selectionStart, line.start);
        const int to = std::min(selectionEnd, line.start + line.length);
        const bool selected = palette && from < to;
        if (!aligned) {
            QTextLayout layout(text.mid(line.start, line.length));
            const qreal width = bubble::layOutLine(layout, font_, rightToLeft).naturalTextWidth();
            layout.draw(painter, QPointF(leading(width), y), selectionOf(line, from, to, selected));
            continue;
        }
        // A selected line is drawn afresh, the same way.
        PaintedLine painted;
        if (selected) {
            QTextLayout layout(text.mid(line.start, line.length));
            const qreal width = bubble::layOutLine(layout, font_, rightToLeft).naturalTextWidth();
            painted = drawnLine({{layout.glyphRuns(), 0}}, &layout, width, ink, pixelRatio, selectionOf(line, from, to, selected));
        } else {
            painted = paintedLine(QStringView(text).mid(line.start, line.length), rightToLeft, ink, pixelRatio);
        }
        if (painted.image.isNull())
            continue;
        const QPoint origin = transform.map(QPointF(leading(painted.width), y)).toPoint();
        const QTransform saved = painter->worldTransform();
        painter->setWorldTransform(device.inverted());
        painter->drawImage(origin + painted.offset, painted.image);
        painter->setWorldTransform(saved);
    }
}

int BubbleText::positionAt(const QString& text, const std::vector<BubbleTextLine>& lines, const QRect& box,
                           Qt::LayoutDirection screenDirection, const QPoint& point) const
{
    if (lines.empty())
        return 0;
    const int below = point.y() - box.y();
    const BubbleTextLine& line = lines[std::size_t(std::clamp(below < 0 ? 0 : below / lineHeight(), 0, int(lines.size()) - 1))];
    if (line.length == 0)
        return line.start;
    QTextLayout layout(text.mid(line.start, line.length));
    const QTextLine laidOut = bubble::layOutLine(layout, font_, text.isRightToLeft());
    const qreal x = screenDirection == Qt::RightToLeft ? std::round(box.x() + box.width() - laidOut.naturalTextWidth()) : box.x();
    return line.start + laidOut.xToCursor(point.x() - x);
}

} // namespace ui
