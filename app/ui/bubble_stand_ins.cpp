// Lines of emoji among Latin words drawn from their pieces, each shaped once; and the stand-ins that break a
// paragraph with colour emoji as its emoji break, no emoji decoded for it.
#include "ui/bubble_text.h"
#include "ui/bubble_text_parts.h"

#include <QGlyphRun>
#include <QTextLayout>
#include <algorithm>

namespace ui {

namespace {

// The stand-in of an emoji: a sign of the same plane that breaks as an ideograph (as a pictograph does), of no
// direction and no script of its own, drawn by no colour font.
const QString& standInSign()
{
    static const QString sign = QStringLiteral("\U0001F000");
    return sign;
}

} // namespace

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

std::vector<BubbleText::PlacedRuns> BubbleText::inDrawingOrder(const QTextLine& line, QStringView text, const Swap& swap)
{
    // A layout gives a line's glyphs by font, but draws them by its items (runs of one script, an emoji apart)
    // from left to right, so where glyphs of two items overlap (an emoji after a letter) the later one is drawn
    // over the earlier: the glyphs are taken by such stretches, and drawn in the same order.
    std::vector<PlacedRuns> out;
    qsizetype start = 0;
    int kind = -2; // -1 for an emoji, else the script of the stretch's letters
    const auto take = [&](qsizetype end) {
        if (end > start)
            out.push_back({line.glyphRuns(int(start), int(end - start)), 0, 0});
        start = end;
    };
    bubble::eachLetter(text, [&](qsizetype at, QStringView cluster) {
        if (PlacedRuns swapped; swap && swap(at, cluster, swapped)) {
            take(at);
            out.push_back(std::move(swapped));
            start = at + cluster.size();
            kind = -2;
            return;
        }
        int next = kind;
        if (bubble::isEmoji(cluster)) {
            next = -1;
        } else {
            const QChar::Script script = cluster.at(0).script();
            if (script > QChar::Script_Common || kind == -1 || kind == -2)
                next = int(script);
        }
        if (next != kind && kind != -2)
            take(at);
        kind = next;
    });
    if (start == 0 && out.empty()) {
        out.push_back({line.glyphRuns(), 0, 0}); // one stretch
        return out;
    }
    take(text.size());
    const auto left = [](const PlacedRuns& placed) {
        qreal x = qInf();
        for (const QGlyphRun& run : placed.runs)
            if (!run.positions().isEmpty())
                x = std::min(x, run.positions().constFirst().x());
        return x;
    };
    std::stable_sort(out.begin(), out.end(), [&](const PlacedRuns& a, const PlacedRuns& b) { return left(a) < left(b); });
    return out;
}

bool BubbleText::byPieces(QStringView line, bool rightToLeft, std::vector<PlacedRuns>& glyphs, qreal& width) const
{
    // A line of colour emoji among Latin text without a tab: no letter of it is shaped with an emoji, nor takes its
    // script from one, so it is drawn as its pieces are, one after another, as a layout of the whole line
    // places them.
    if (rightToLeft || !std::any_of(line.begin(), line.end(), bubble::mayBeEmoji))
        return false;
    // Symbols drawn by outline fonts alone (which may kern, or stand in a font of other metrics) go to a layout.
    if (!bubble::eachLetter(line, [this](qsizetype, QStringView cluster) {
            if (bubble::isEmoji(cluster))
                return colourAlone(cluster) != Colour::None;
            return std::all_of(cluster.begin(), cluster.end(), [](QChar c) { return c >= u' ' && c < QChar(0x250); });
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

QString BubbleText::breakingStandIns(QStringView paragraph, QList<QTextLayout::FormatRange>& spacing) const
{
    QString out = paragraph.toString();
    if (!std::any_of(paragraph.begin(), paragraph.end(), bubble::mayBeEmoji))
        return out;
    // The stand-in, spaced out to the emoji's advance; an emoji of one character stands so (those of several keep
    // themselves), so each character keeps its place.
    const QString& standIn = standInSign();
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

BubbleText::Colour BubbleText::colourAlone(QStringView emoji) const
{
    // Kept by its text: a message of a million emoji asks for each.
    const qreal colour = colourAlone_.width(emoji, false, [&](const QString& text) {
        const Piece alone = piece(text);
        const auto coloured = [](const QGlyphRun& run) { return bubble::drawsInColour(run.rawFont()); };
        if (!alone.runs.isEmpty() && std::all_of(alone.runs.cbegin(), alone.runs.cend(), coloured))
            return qreal(Colour::Whole);
        return qreal(std::any_of(alone.runs.cbegin(), alone.runs.cend(), coloured) ? Colour::Partly : Colour::None);
    });
    return Colour(int(colour));
}

bool BubbleText::drawnInColour(QStringView emoji, char32_t letter) const
{
    // Alone, kept by its text (a message of a million emoji asks for each).
    if (colourAlone(emoji) != Colour::Whole)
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

bool BubbleText::byStandIns(QStringView line, bool rightToLeft, Arranged& out) const
{
    QList<QTextLayout::FormatRange> spacing;
    const QString standIns = breakingStandIns(line, spacing);
    if (spacing.isEmpty())
        return false;
    const Piece sign = piece(standInSign());
    const QRawFont signFont = sign.runs.constFirst().rawFont();
    const qreal signX = sign.runs.constFirst().positions().value(0).x();
    QTextLayout layout(standIns);
    layout.setFormats(spacing);
    const QTextLine laidOut = bubble::layOutLine(layout, font_, rightToLeft);
    // The line's baseline with its emoji: a line is as high as the highest of the fonts that draw it, so where the
    // stand-ins' font did not set it, the emoji's font may lower it.
    const qreal signAscent = signFont.ascent();
    qreal ascent = laidOut.ascent();
    for (const QTextLayout::FormatRange& range : std::as_const(spacing)) {
        const Piece drawn = piece(line.mid(range.start, range.length));
        if (drawn.runs.size() != 1)
            return false;
        const qreal emojiAscent = drawn.runs.constFirst().rawFont().ascent();
        if (signAscent > emojiAscent && laidOut.ascent() <= signAscent)
            return false; // the stand-in may have lowered the line more than its emoji does
        ascent = std::max(ascent, emojiAscent);
    }
    bool sound = true;
    const auto swap = [&](qsizetype at, QStringView letter, PlacedRuns& placed) {
        if (!sound || QStringView(standIns).mid(at, letter.size()) == letter)
            return false;
        // Drawn by the font it was measured in alone, it is as wide as its emoji; its emoji is drawn where its pen
        // position is.
        const QList<QGlyphRun> runs = laidOut.glyphRuns(int(at), int(letter.size()));
        if (runs.size() != 1 || runs.constFirst().glyphIndexes().size() != 1 || runs.constFirst().rawFont() != signFont) {
            sound = false;
            return false;
        }
        const Piece drawn = piece(letter);
        placed = {drawn.runs, runs.constFirst().positions().constFirst().x() - signX, laidOut.ascent() - drawn.ascent};
        return true;
    };
    out.glyphs = inDrawingOrder(laidOut, line, swap);
    if (!sound)
        return false;
    for (PlacedRuns& placed : out.glyphs)
        placed.y += ascent - laidOut.ascent();
    out.width = laidOut.naturalTextWidth();
    return true;
}

bool BubbleText::arranged(QStringView line, bool rightToLeft, Arranged& out) const
{
    return byPieces(line, rightToLeft, out.glyphs, out.width) || byStandIns(line, rightToLeft, out);
}

} // namespace ui
