// Letters, words and emoji of a bubble's text as its lines are broken and drawn.
#include "ui/bubble_text.h"
#include "ui/bubble_text_parts.h"

#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <array>

namespace ui {

namespace bubble {

// The characters [start, end) of a text without the spaces they end with: spaces where a line was broken
// are not drawn.
QStringView withoutTrailingSpaces(const QString& text, qsizetype start, qsizetype end)
{
    while (end > start && text.at(end - 1) == u' ')
        --end;
    return QStringView(text).mid(start, end - start);
}

// A line of a bubble's text laid out on its own, the way the bubble paints it: the measure and the paint
// both lay a line out here, so a line is painted exactly as wide as it was measured, shaped alone (a
// letter at the end of a line takes its final form), in the direction of the whole text, from x = 0.
QTextLine layOutLine(QTextLayout& layout, const QFont& font, bool rightToLeft)
{
    layout.setFont(font);
    // The glyphs shaped to lay the line out are kept for its glyph runs and its paint: else the layout lets go of
    // them as it ends, and shapes the line again for each run asked of it.
    layout.setCacheEnabled(true);
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return line;
}

// A character beside which no line may break but after a space: a letter, digit or mark of the Latin or
// Arabic scripts, a digit, or punctuation that holds to its neighbours.
bool holdsToItsNeighbours(QChar c)
{
    if (c.isDigit())
        return true;
    if (c.isLetter() || c.isMark()) {
        const QChar::Script script = c.script();
        return script == QChar::Script_Latin || script == QChar::Script_Arabic || script == QChar::Script_Inherited;
    }
    return QStringView(u".,:;'\"()").contains(c);
}

// Whether every character of a paragraph is a space or holds to its neighbours, so that the paragraph
// breaks only after its spaces without asking the line-breaking rules.
bool plainly(QStringView paragraph)
{
    // ASCII at a glance (a room of thousands of messages asks for every character): 0 breaks, 1 holds, 2 holds
    // unless a digit or an opening parenthesis follows.
    static constexpr std::array<char, 128> ascii = [] {
        std::array<char, 128> kinds{};
        for (char c = '0'; c <= '9'; ++c)
            kinds[std::size_t(c)] = 1;
        for (char c = 'a'; c <= 'z'; ++c)
            kinds[std::size_t(c)] = kinds[std::size_t(c - 'a' + 'A')] = 1;
        for (const char c : {' ', '\'', '"', '('})
            kinds[std::size_t(c)] = 1;
        for (const char c : {'.', ',', ':', ';', ')'})
            kinds[std::size_t(c)] = 2;
        return kinds;
    }();
    const auto plain = [&](qsizetype at) {
        const QChar c = paragraph.at(at);
        if (c == u' ')
            return true;
        if (!holdsToItsNeighbours(c))
            return false;
        const QChar next = at + 1 < paragraph.size() ? paragraph.at(at + 1) : QChar(u' ');
        return !(QStringView(u".,:;)").contains(c) && (next.isDigit() || next == u'('));
    };
    for (qsizetype at = 0; at < paragraph.size(); ++at) {
        const char16_t u = paragraph.at(at).unicode();
        if (u >= ascii.size()) {
            if (!plain(at))
                return false;
        } else if (const char kind = ascii[u]; kind == 0) {
            return false;
        } else if (kind == 2 && at + 1 < paragraph.size() && (paragraph.at(at + 1).isDigit() || paragraph.at(at + 1) == u'(')) {
            return false;
        }
    }
    return true;
}

// Whether a paragraph may break only after its spaces, as the word-by-word path breaks it: emoji and
// ideographs may break between themselves, a word after a hyphen, a slash or an exclamation mark, and a
// digit or an opening parenthesis after ".", ",", ":", ";" or ")" ("Total:120", "a.(b)"), which only
// the text layout's rules tell.
bool breaksOnlyAtSpaces(QStringView paragraph)
{
    if (plainly(paragraph))
        return true;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, paragraph.data(), paragraph.size());
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < paragraph.size(); at = finder.toNextBoundary())
        if (paragraph.at(at - 1) != u' ')
            return false;
    return true;
}

namespace {

// The code point that starts at `at` of `text` (a lone surrogate as itself).
char32_t codePointAt(QStringView text, qsizetype at)
{
    const QChar c = text.at(at);
    if (c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(at + 1));
    return c.unicode();
}

// The code point that ends at `at` of `text`, and where it starts.
char32_t codePointBefore(QStringView text, qsizetype at, qsizetype* start = nullptr)
{
    qsizetype from = at - 1;
    if (from > 0 && text.at(from).isLowSurrogate() && text.at(from - 1).isHighSurrogate())
        --from;
    if (start)
        *start = from;
    return codePointAt(text, from);
}

bool isRegionalIndicator(char32_t c)
{
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

// Whether a character may stand in an emoji sequence after a zero-width joiner: a pictograph.
bool isPictograph(char32_t c)
{
    return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2190 && c <= 0x2BFF) || c == 0x00A9 || c == 0x00AE || c == 0x203C || c == 0x2049 ||
        c == 0x2122 || c == 0x2139 || c == 0x3030 || c == 0x303D || c == 0x3297 || c == 0x3299;
}

} // namespace

// Whether the place `at` of `text` lies inside a letter as a text layout draws it though the letter finder may
// break there: between the halves of a surrogate pair, or inside an emoji sequence (before a skin tone, a
// presentation selector, a keycap, a tag or a zero-width joiner, after a joiner before a pictograph, between the
// two regional indicators of a flag). Qt's finder breaks such sequences after Tibetan, Indic and Thai letters,
// and its shaping draws them whole all the same.
bool insideDrawnLetter(QStringView text, qsizetype at)
{
    if (at <= 0 || at >= text.size())
        return false;
    if (text.at(at - 1).isHighSurrogate() && text.at(at).isLowSurrogate())
        return true;
    const char32_t next = codePointAt(text, at);
    qsizetype beforeStart = 0;
    const char32_t before = codePointBefore(text, at, &beforeStart);
    const bool afterEmoji = isPictograph(before) || before == 0xFE0F || before == 0x200D || (before >= 0x1F3FB && before <= 0x1F3FF) ||
        (before >= 0xE0020 && before <= 0xE007F) || isRegionalIndicator(before) || before == 0x20E3;
    if (afterEmoji && ((next >= 0x1F3FB && next <= 0x1F3FF) || next == 0x200D || (next >= 0xE0020 && next <= 0xE007F)))
        return true;
    if (next == 0xFE0F || next == 0xFE0E || next == 0x20E3)
        return true;
    if (before == 0x200D && isPictograph(next)) {
        // Joined only to a pictograph before the joiner.
        qsizetype joinedStart = beforeStart;
        return joinedStart > 0 &&
            (isPictograph(codePointBefore(text, joinedStart)) || codePointBefore(text, joinedStart) == 0xFE0F ||
             (codePointBefore(text, joinedStart) >= 0x1F3FB && codePointBefore(text, joinedStart) <= 0x1F3FF));
    }
    if (isRegionalIndicator(before) && isRegionalIndicator(next)) {
        // A flag is a pair: the indicators before this place, counted back, are odd in number.
        int count = 0;
        for (qsizetype from = at; from > 0 && isRegionalIndicator(codePointBefore(text, from, &from));)
            ++count;
        return count % 2 == 1;
    }
    return false;
}

// The next place a letter (a grapheme cluster) ends at, or starts at going back, as `letters` gives it, or -1:
// the finder may give one inside what a text layout draws as one letter (the halves of a surrogate pair, an
// emoji sequence after a Tibetan, Indic or Thai letter), which is passed over.
qsizetype toLetterBoundary(QTextBoundaryFinder& letters, QStringView text, bool forward)
{
    qsizetype at = forward ? letters.toNextBoundary() : letters.toPreviousBoundary();
    while (insideDrawnLetter(text, at))
        at = forward ? letters.toNextBoundary() : letters.toPreviousBoundary();
    return at;
}

// The characters [start, start + length) of a layout spaced out by `by` (a stand-in made as wide as what it
// stands for).
QTextLayout::FormatRange spacedOut(qsizetype start, qsizetype length, qreal by)
{
    QTextLayout::FormatRange range;
    range.start = int(start);
    range.length = int(length);
    range.format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    range.format.setFontLetterSpacing(by);
    return range;
}

// Whether a letter with what joins it (a grapheme cluster) is an emoji or a pictographic symbol: drawn by a
// font that neither kerns nor joins it to what stands beside it, so a line of them is as wide as they are
// one by one.
bool isEmoji(QStringView cluster)
{
    const char32_t first = cluster.size() > 1 && cluster.at(0).isHighSurrogate() && cluster.at(1).isLowSurrogate()
        ? QChar::surrogateToUcs4(cluster.at(0), cluster.at(1))
        : cluster.at(0).unicode();
    return (first >= 0x1F000 && first <= 0x1FAFF) || (first >= 0x2190 && first <= 0x2BFF) || cluster.contains(QChar(0xFE0F)) ||
        cluster.contains(QChar(0x20E3));
}

} // namespace bubble

} // namespace ui
