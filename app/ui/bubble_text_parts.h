#pragma once
// The pieces the bubble's text is made of, shared by its rooms (line breaking, the row estimate, the stand-in
// shaping, the emoji images and the paint): letters as they are drawn, scripts, emoji, and the fonts that
// draw them.

#include <QFont>
#include <QImage>
#include <QRawFont>
#include <QStringView>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTransform>

#include <type_traits>

class QPainter;

namespace ui::bubble {

// The characters [start, end) of a text without the spaces they end with: spaces where a line was broken
// are not drawn.
QStringView withoutTrailingSpaces(const QString& text, qsizetype start, qsizetype end);
// A line of a bubble's text laid out on its own, the way the bubble paints it: the measure and the paint
// both lay a line out here, so a line is painted exactly as wide as it was measured, shaped alone (a
// letter at the end of a line takes its final form), in the direction of the whole text, from x = 0.
QTextLine layOutLine(QTextLayout& layout, const QFont& font, bool rightToLeft);
// Whether every character of a paragraph is a space or holds to its neighbours, so that the paragraph
// breaks only after its spaces without asking the line-breaking rules.
bool plainly(QStringView paragraph);
// Whether a paragraph may break only after its spaces, as the word-by-word path breaks it.
bool breaksOnlyAtSpaces(QStringView paragraph);

// Whether the place `at` of `text` lies inside what a text layout draws as one letter, though Qt's letter
// boundaries may fall there (an emoji sequence after a Tibetan, Indic or Thai letter).
bool insideDrawnLetter(QStringView text, qsizetype at);
// The next place a letter (a grapheme cluster) ends at, or starts at going back, as `letters` gives it, or -1:
// never inside what is drawn as one letter.
qsizetype toLetterBoundary(QTextBoundaryFinder& letters, QStringView text, bool forward = true);

// Gives `take` each letter (grapheme cluster) of `text` in order, with where it starts; a `take` that answers
// false stops the walk, which then answers false.
template <typename Take>
bool eachLetter(QStringView text, const Take& take)
{
    QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    for (qsizetype at = 0; at < text.size();) {
        qsizetype next = toLetterBoundary(letters, text);
        if (next <= at)
            next = text.size();
        if constexpr (std::is_void_v<decltype(take(at, text))>)
            take(at, text.mid(at, next - at));
        else if (!take(at, text.mid(at, next - at)))
            return false;
        at = next;
    }
    return true;
}

// The characters [start, start + length) of a layout spaced out by `by` (a stand-in made as wide as what it
// stands for).
QTextLayout::FormatRange spacedOut(qsizetype start, qsizetype length, qreal by);

// The script a text layout shapes each character of a text with, walked from the text's start cluster by
// cluster: a character's own, or for one of no script of its own (a space, a digit, a sign, an emoji) that of
// the nearest letter before it, else of the first after it.
class Scripts {
public:
    explicit Scripts(QStringView text)
        : text_(text)
    {
    }
    // The letter that gives what stands next its script (0 for none).
    char32_t letter() const
    {
        if (!last_ && !looked_) {
            looked_ = true;
            first_ = lastLetter(text_, true);
        }
        return last_ ? last_ : first_;
    }
    // Walks past `cluster`.
    void pass(QStringView cluster)
    {
        if (const char32_t c = lastLetter(cluster, false))
            last_ = c;
    }
    // Walks past a text whose last character of a script of its own is `letter` (0 for none).
    void pass(char32_t letter)
    {
        if (letter)
            last_ = letter;
    }

private:
    // The last character of `text` with a script of its own (the first, when `first`), or 0.
    static char32_t lastLetter(QStringView text, bool first)
    {
        char32_t found = 0;
        for (qsizetype at = 0; at < text.size(); ++at) {
            char32_t c = text.at(at).unicode();
            if (QChar::isHighSurrogate(c) && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
                c = QChar::surrogateToUcs4(char16_t(c), text.at(++at).unicode());
            // ASCII at a glance: its letters are Latin, the rest of no script.
            if (c < 0x80 ? (c | 0x20) >= u'a' && (c | 0x20) <= u'z' : QChar::script(c) > QChar::Script_Common) {
                found = c;
                if (first)
                    break;
            }
        }
        return found;
    }
    QStringView text_;
    char32_t last_ = 0;
    mutable char32_t first_ = 0;
    mutable bool looked_ = false;
};

// Whether a character may start or join an emoji: a surrogate of the planes of pictographs, a symbol of the
// arrows to the miscellaneous symbols, a variation selector for emoji or a keycap.
// (A function object: an algorithm given it tests each character in place.)
inline constexpr auto mayBeEmoji = [](QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0xD83C && u <= 0xD83E) || (u >= 0x2190 && u <= 0x2BFF) || u == 0xFE0F || u == 0x20E3;
};
// Whether a letter with what joins it (a grapheme cluster) is an emoji or a pictographic symbol: drawn by a
// font that neither kerns nor joins it to what stands beside it, so a line of them is as wide as they are
// one by one.
bool isEmoji(QStringView cluster);

// What tells a font from another, whatever its size, without holding it: its header (its revision, checksum
// and dates), a few dozen bytes.
QByteArray identityOf(const QRawFont& font);
// Whether a font draws its glyphs from colour bitmaps (as colour emoji fonts do): the painter decodes such a
// glyph each time it draws it, so they are drawn from images kept instead.
bool drawsInColour(const QRawFont& font);
// The device transform a painter has before its own: a scale by the device's pixel ratio and the place of
// what it paints on in the device.
QTransform deviceMatrix(const QPainter* painter);
// Sets `painter` to draw from the device pixel `origin`, at the scale of `pixelRatio`.
void drawFrom(QPainter* painter, const QTransform& device, const QPoint& origin, qreal pixelRatio);
// What an image kept in a cache costs it: its pixels and what holds them, in bytes.
qsizetype costOf(const QImage& image);
// The part of an image that holds ink (an empty rectangle when none does).
QRect inkOf(const QImage& image);

} // namespace ui::bubble
