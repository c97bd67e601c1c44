// A bubble's text: its font, the advances it keeps, and what it lets go of.
#include "ui/bubble_text.h"
#include "ui/bubble_text_parts.h"

#include <QObject>

namespace ui {

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

qreal BubbleText::advanceOf(QStringView piece) const
{
    return piece.isEmpty() ? 0 : advances_.width(piece, false, [&](const QString& p) { return metricsF_.horizontalAdvance(p); });
}

BubbleText::BubbleText(const QFont& font)
    : font_(font)
    , metrics_(font)
    , metricsF_(font)
{
}

void BubbleText::dropPaintedWith(const QObject* list) const
{
    QObject::connect(list, &QObject::destroyed, [this] {
        dropLines();
        lineWidths_.clear();
    });
}

void BubbleText::dropPainted(bool keepingPieces) const
{
    // A cache trimmed to `kept`, the least recently used going first.
    const auto trim = [keepingPieces](auto& cache, qsizetype kept) {
        const qsizetype budget = cache.maxCost();
        cache.setMaxCost(keepingPieces ? kept : 0);
        cache.setMaxCost(budget);
    };
    painted_.clear();
    measured_.clear();
    // What the emoji were decoded from (Qt keeps it in the decoders' engines) goes; their images of a screen or so stay.
    decoders_.clear();
    trim(glyphs_, 128 << 10);
    trim(pieces_, 128);
    if (!keepingPieces) {
        colourAfter_.clear();
        emojiWords_.clear();
        alikeAcross_.clear();
    }
}

void BubbleText::dropPaintedOn(const QEvent* event) const
{
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::LanguageChange:
    case QEvent::ScreenChangeInternal:
        dropPainted();
        break;
    default:
        break;
    }
}

} // namespace ui
