// Lines with colour emoji shaped with stand-ins for their emoji, each emoji drawn in its place from its own piece.
#include "ui/bubble_text.h"
#include "ui/bubble_text_parts.h"

#include <QGlyphRun>
#include <QTextLayout>
#include <algorithm>

namespace ui {

BubbleText::Piece BubbleText::piece(QStringView text) const
{
    const QString key = text.toString();
    if (const Piece* kept = pieces_.object(key))
        return *kept;
    QTextLayout layout(key);
    const QTextLine line = bubble::layOutLine(layout, font_, false);
    Piece out{layout.glyphRuns(), line.horizontalAdvance(), line.naturalTextWidth(), line.ascent()};
    pieces_.insert(key, new Piece(out));
    return out;
}

bool BubbleText::byPieces(QStringView line, bool rightToLeft, std::vector<PlacedRuns>& glyphs, qreal& width) const
{
    // A line of emoji among Latin text without a tab: no letter of it is shaped with an emoji, nor takes its
    // script from one, so it is drawn as its pieces are, one after another, as a layout of the whole line
    // places them.
    if (rightToLeft || !std::any_of(line.begin(), line.end(), bubble::mayBeEmoji))
        return false;
    if (!bubble::eachLetter(line, [](qsizetype, QStringView cluster) {
            return bubble::isEmoji(cluster) || std::all_of(cluster.begin(), cluster.end(), [](QChar c) { return c >= u' ' && c < QChar(0x250); });
        }))
        return false;
    // Placed as the whole line places them: one after another by their advances, all on the line's one
    // baseline (as low as the tallest of the fonts the line uses puts it), the line as wide as its last piece
    // ends (a last letter reaching past its advance counts, as it counts in a line).
    qreal x = 0;
    qreal ascent = 0;
    std::vector<qreal> ascents;
    qsizetype text = 0; // the start of the piece not placed yet
    const auto place = [&](qsizetype from, qsizetype to) {
        if (to <= from)
            return;
        const Piece drawn = piece(line.mid(from, to - from));
        glyphs.push_back({drawn.runs, x});
        ascents.push_back(drawn.ascent);
        ascent = std::max(ascent, drawn.ascent);
        width = x + drawn.width;
        x += drawn.advance;
    };
    // The pieces: each emoji, and the text between them.
    bubble::eachLetter(line, [&](qsizetype at, QStringView cluster) {
        if (bubble::isEmoji(cluster)) {
            place(text, at);
            place(at, at + cluster.size());
            text = at + cluster.size();
        }
    });
    place(text, line.size());
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        glyphs[i].y = ascent - ascents[i];
    return true;
}

bool BubbleText::byStandIns(QStringView line, bool rightToLeft, std::vector<PlacedRuns>& glyphs, qreal& width) const
{
    if (!std::any_of(line.begin(), line.end(), bubble::mayBeEmoji))
        return false;
    // The stand-in: a sign of no direction of its own (as an emoji has none), of no script, drawn by the text
    // font, that joins nothing; spaced out to the emoji's advance.
    constexpr QChar standIn = u'*';
    const Piece sign = piece(QStringView(&standIn, 1));
    QString shaped;
    shaped.reserve(line.size());
    QList<QTextLayout::FormatRange> spacing;
    struct Emoji {
        qsizetype at = 0; // where it stands in `shaped`
        Piece drawn;
    };
    std::vector<Emoji> emoji;
    bool endsWithEmoji = false;
    bubble::Scripts scripts(line);
    bubble::eachLetter(line, [&](qsizetype, QStringView cluster) {
        endsWithEmoji = bubble::isEmoji(cluster) && drawnInColour(cluster, scripts.letter());
        if (!endsWithEmoji) {
            shaped += cluster;
            scripts.pass(cluster);
            return;
        }
        Piece drawn = piece(cluster);
        spacing << bubble::spacedOut(shaped.size(), 1, drawn.advance - sign.advance);
        emoji.push_back({shaped.size(), std::move(drawn)});
        shaped += standIn;
    });
    if (emoji.empty())
        return false;
    QTextLayout layout(shaped);
    layout.setFormats(spacing);
    const QTextLine laidOut = bubble::layOutLine(layout, font_, rightToLeft);
    std::vector<std::pair<qsizetype, Piece>> placed;
    for (const Emoji& e : emoji)
        placed.emplace_back(e.at, e.drawn);
    placeStandIns(laidOut, placed, 1, shaped.size(), glyphs);
    // As wide as the layout's line, the last letter reaching past its advance as the emoji does, not its stand-in.
    width = laidOut.naturalTextWidth();
    if (endsWithEmoji)
        width += (emoji.back().drawn.width - emoji.back().drawn.advance) - (sign.width - sign.advance);
    return true;
}

void BubbleText::placeStandIns(const QTextLine& line, const std::vector<std::pair<qsizetype, Piece>>& emoji, qsizetype standInLength,
                               qsizetype length, std::vector<PlacedRuns>& glyphs) const
{
    // One baseline, as low as the tallest font of the line (the emoji's included) puts it.
    qreal ascent = line.ascent();
    for (const auto& [at, drawn] : emoji)
        ascent = std::max(ascent, drawn.ascent);
    const qreal down = ascent - line.ascent();
    // The text between the stand-ins, as the layout placed it.
    qsizetype from = 0;
    const auto text = [&](qsizetype to) {
        if (to > from)
            glyphs.push_back({line.glyphRuns(int(from), int(to - from)), 0, down});
    };
    for (const auto& [at, drawn] : emoji) {
        text(at);
        from = at + standInLength;
        // The emoji where its stand-in's glyph stands.
        qreal x = 0;
        for (const QGlyphRun& run : line.glyphRuns(int(at), int(standInLength)))
            if (!run.positions().isEmpty())
                x = run.positions().constFirst().x();
        glyphs.push_back({drawn.runs, x, ascent - drawn.ascent});
    }
    text(length);
}

QString BubbleText::breakingStandIns(QStringView paragraph, QList<QTextLayout::FormatRange>& spacing) const
{
    QString out = paragraph.toString();
    if (!std::any_of(paragraph.begin(), paragraph.end(), bubble::mayBeEmoji))
        return out;
    // The stand-in: a sign of the same plane that breaks as an ideograph (as a pictograph does), of no direction
    // and no script of its own, drawn by no colour font, spaced out to the emoji's advance; an emoji of one
    // character stands so (those of several keep themselves), so each character keeps its place.
    static const QString standIn = QStringLiteral("\U0001F000");
    const Piece sign = piece(standIn);
    if (sign.width != sign.advance || sign.runs.isEmpty() ||
        std::any_of(sign.runs.cbegin(), sign.runs.cend(), [](const QGlyphRun& run) { return bubble::drawsInColour(run.rawFont()); }))
        return out;
    bubble::Scripts scripts(paragraph);
    bubble::eachLetter(paragraph, [&](qsizetype at, QStringView cluster) {
        const char32_t letter = scripts.letter();
        scripts.pass(cluster);
        // Pictographs of the planes of emoji only (an ideograph's breaking), flags (which pair) aside.
        const char32_t first = cluster.size() > 1 && cluster.at(0).isHighSurrogate() && cluster.at(1).isLowSurrogate()
            ? QChar::surrogateToUcs4(cluster.at(0), cluster.at(1))
            : 0;
        if (cluster.size() != 2 || first < 0x1F300 || first > 0x1FAFF || (first >= 0x1F3FB && first <= 0x1F3FF))
            return;
        const Piece drawn = piece(cluster);
        if (drawn.width != drawn.advance || !drawnInColour(cluster, letter))
            return;
        out[at] = standIn.at(0);
        out[at + 1] = standIn.at(1);
        spacing << bubble::spacedOut(at, 2, drawn.advance - sign.advance);
    });
    return out;
}

bool BubbleText::drawnInColour(QStringView emoji, char32_t letter) const
{
    const Piece alone = piece(emoji);
    if (alone.runs.isEmpty() ||
        !std::all_of(alone.runs.cbegin(), alone.runs.cend(), [](const QGlyphRun& run) { return bubble::drawsInColour(run.rawFont()); }))
        return false;
    if (!letter)
        return true;
    const std::pair key(int(QChar::script(letter)), emoji.toString());
    if (const bool* kept = colourAfter_.object(key))
        return *kept;
    QTextLayout layout(QString::fromUcs4(&letter, 1) + u' ' + key.second);
    bubble::layOutLine(layout, font_, false);
    const QList<QGlyphRun> runs = layout.glyphRuns();
    const bool colour = std::any_of(runs.cbegin(), runs.cend(), [](const QGlyphRun& run) { return bubble::drawsInColour(run.rawFont()); });
    colourAfter_.insert(key, new bool(colour));
    return colour;
}

bool BubbleText::arranged(QStringView line, bool rightToLeft, Arranged& out) const
{
    return byPieces(line, rightToLeft, out.glyphs, out.width) || byStandIns(line, rightToLeft, out.glyphs, out.width);
}

} // namespace ui
