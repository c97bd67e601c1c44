#include "ui/bubble_text.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QStringTokenizer>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <type_traits>

namespace ui {

namespace {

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

// Whether a paragraph may break only after its spaces, as the word-by-word path breaks it: emoji and
// ideographs may break between themselves, a word after a hyphen, a slash or an exclamation mark, and a
// digit or an opening parenthesis after ".", ",", ":", ";" or ")" ("Total:120", "a.(b)"), which only
// the text layout's rules tell.
// Whether every character of a paragraph is a space or holds to its neighbours, so that the paragraph
// breaks only after its spaces without asking the line-breaking rules.
bool plainly(QStringView paragraph)
{
    const auto plain = [&](qsizetype at) {
        const QChar c = paragraph.at(at);
        if (c == u' ')
            return true;
        if (!holdsToItsNeighbours(c))
            return false;
        const QChar next = at + 1 < paragraph.size() ? paragraph.at(at + 1) : QChar(u' ');
        return !(QStringView(u".,:;)").contains(c) && (next.isDigit() || next == u'('));
    };
    for (qsizetype at = 0; at < paragraph.size(); ++at)
        if (!plain(at))
            return false;
    return true;
}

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

// The next place a letter (a grapheme cluster) ends at, or starts at going back, as `letters` gives it, or -1:
// the finder may give one between the halves of a surrogate pair (an emoji after a Tibetan or Indic letter),
// which is passed over.
qsizetype toLetterBoundary(QTextBoundaryFinder& letters, QStringView text, bool forward = true)
{
    qsizetype at = forward ? letters.toNextBoundary() : letters.toPreviousBoundary();
    while (at > 0 && at < text.size() && text.at(at - 1).isHighSurrogate() && text.at(at).isLowSurrogate())
        at = forward ? letters.toNextBoundary() : letters.toPreviousBoundary();
    return at;
}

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
QTextLayout::FormatRange spacedOut(qsizetype start, qsizetype length, qreal by)
{
    QTextLayout::FormatRange range;
    range.start = int(start);
    range.length = int(length);
    range.format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    range.format.setFontLetterSpacing(by);
    return range;
}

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

private:
    // The last character of `text` with a script of its own (the first, when `first`), or 0.
    static char32_t lastLetter(QStringView text, bool first)
    {
        char32_t found = 0;
        for (qsizetype at = 0; at < text.size(); ++at) {
            char32_t c = text.at(at).unicode();
            if (QChar::isHighSurrogate(c) && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
                c = QChar::surrogateToUcs4(char16_t(c), text.at(++at).unicode());
            if (QChar::script(c) > QChar::Script_Common) {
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
bool mayBeEmoji(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0xD83C && u <= 0xD83E) || (u >= 0x2190 && u <= 0x2BFF) || u == 0xFE0F || u == 0x20E3;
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

// The advance kept for a mark that no font draws: it is measured after the letter it follows.
constexpr float unfontedMark = -2;

// A buffer kept from call to call (a list breaks thousands of texts), emptied for each, and given back once a
// long text has been through it: one message of millions of characters holds nothing after it is broken.
template <typename T>
class Reused {
public:
    explicit Reused(std::vector<T>& items)
        : items_(items)
    {
        items_.clear();
    }
    ~Reused()
    {
        if (items_.capacity() > kept)
            std::vector<T>().swap(items_);
    }
    Reused(const Reused&) = delete;
    Reused& operator=(const Reused&) = delete;

private:
    static constexpr std::size_t kept = 4096;
    std::vector<T>& items_;
};

// What tells a font from another, whatever its size, without holding it: its header (its revision, checksum
// and dates), a few dozen bytes.
QByteArray identityOf(const QRawFont& font)
{
    return font.isValid() ? font.fontTable("head") : QByteArray();
}

// Whether a font draws its glyphs from colour bitmaps (as colour emoji fonts do): the painter decodes such a
// glyph each time it draws it, so they are drawn from images kept instead.
bool drawsInColour(const QRawFont& font)
{
    if (!font.isValid())
        return false;
    // By the font's identity, as few as the fonts a text meets: no font (nor the glyphs it decoded) is held
    // here.
    static QHash<QByteArray, bool> colour;
    const QByteArray identity = identityOf(font);
    const auto it = colour.constFind(identity);
    if (it != colour.constEnd() && !identity.isEmpty())
        return *it;
    const bool drawn = !font.fontTable("CBLC").isEmpty() || !font.fontTable("sbix").isEmpty();
    if (!identity.isEmpty())
        colour.insert(identity, drawn);
    return drawn;
}

// The device transform a painter has before its own: a scale by the device's pixel ratio and the place of
// what it paints on in the device.
QTransform deviceMatrix(const QPainter* painter)
{
    return painter->worldTransform().inverted() * painter->deviceTransform();
}

// Sets `painter` to draw from the device pixel `origin`, at the scale of `pixelRatio`: text laid out at
// (0, 0) then falls on the same fractions of a device pixel wherever the line is. The painter's transform
// is made to take (0, 0) to `origin` exactly: a glyph halfway between two pixels goes the same way wherever
// the line is drawn.
void drawFrom(QPainter* painter, const QTransform& device, const QPoint& origin, qreal pixelRatio)
{
    // The offset that the device's scale `scale` and offset `offset` take to `to` exactly.
    const auto along = [](qreal to, qreal scale, qreal offset) {
        qreal by = (to - offset) / scale;
        for (int tries = 0; tries < 8 && by * scale + offset != to; ++tries)
            by = std::nextafter(by, by * scale + offset < to ? qInf() : -qInf());
        return by;
    };
    const qreal scaleX = device.m11() ? device.m11() : 1;
    const qreal scaleY = device.m22() ? device.m22() : 1;
    painter->setWorldTransform(QTransform::fromScale(pixelRatio / scaleX, pixelRatio / scaleY) *
                               QTransform::fromTranslate(along(origin.x(), scaleX, device.dx()), along(origin.y(), scaleY, device.dy())));
}

// What an image kept in a cache costs it: its pixels and what holds them, in bytes.
qsizetype costOf(const QImage& image)
{
    return image.sizeInBytes() + qsizetype(sizeof(QImage)) + 64;
}

// The part of an image that holds ink (an empty rectangle when none does).
QRect inkOf(const QImage& image)
{
    QRect covered;
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int left = 0;
        while (left < width && qAlpha(row[left]) == 0)
            ++left;
        if (left == width)
            continue;
        int right = width - 1;
        while (qAlpha(row[right]) == 0)
            --right;
        covered |= QRect(left, y, right - left + 1, 1);
    }
    return covered;
}

} // namespace

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

qreal BubbleText::WidthCache::width(QStringView text, bool rightToLeft, const auto& measure)
{
    if (widths_.size() >= limit_)
        widths_.clear();
    const size_t key = qHash(text, rightToLeft);
    const auto it = widths_.constFind(key);
    if (it != widths_.constEnd() && it->text == text)
        return it->width;
    QString copy = text.toString();
    const qreal w = measure(copy);
    widths_.insert(key, {std::move(copy), w});
    return w;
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

qreal BubbleText::paintedWidth(QStringView line, bool rightToLeft, bool kept) const
{
    if (line.isEmpty())
        return 0;
    // A line measured to be painted keeps its glyphs for its first paint, which then lays nothing out again.
    auto laidOut = std::make_unique<Arranged>();
    if (!arranged(line, rightToLeft, *laidOut)) {
        QTextLayout layout(line.toString());
        laidOut->width = layOutLine(layout, font_, rightToLeft).naturalTextWidth();
        if (!kept)
            return laidOut->width;
        laidOut->glyphs.push_back({layout.glyphRuns(), 0, 0});
    }
    if (!kept)
        return laidOut->width;
    const qreal width = laidOut->width;
    measured_.insert({line.toString(), rightToLeft}, laidOut.release());
    return width;
}

// The lines of one paragraph [from, to) as a text layout breaks them: at word boundaries, and anywhere
// inside a word longer than a line. The layout measures a line inside its paragraph, where the letters
// at a break keep their joined forms and a tab reaches the paragraph's tab stop; alone a line may be
// wider, and then it is broken a little earlier until it fits. Unless `whole`, the paragraph is laid out
// a stretch at a time when it is long (a layout seeks the next place a line may break however far it is, so
// a token of a million characters laid out whole costs its length on every line): a stretch starts a few
// letters before its first line, on lines of one letter each, so that the letters before the line shape it
// and tell where it may break as in the whole paragraph, and a line is kept only when it ends well before
// its stretch does; else the stretch is laid out again from that line, longer. The lines are nearly always
// those of the whole paragraph; where the rules reach further than the stretch (a run of digits and signs
// between scripts) a line may end a letter or a word elsewhere, and it still fits.
template <typename AddLine>
void BubbleText::breakByLayout(const QString& text, qsizetype from, qsizetype to, int width, bool rightToLeft, bool whole,
                               const AddLine& addLine) const
{
    // What a line's end must leave of its stretch, and the letters before its start: the line-breaking
    // rules and the shaping of the letters at either end look that far at most.
    constexpr qsizetype margin = 32;
    constexpr qsizetype context = 8;
    constexpr qsizetype farContext = 256;
    // A paragraph up to this long is laid out whole, as it always was.
    constexpr qsizetype wholeUpTo = 2000;
    qsizetype stretch = 1024;
    bool withContext = true;
    qsizetype start = from;
    do {
        qsizetype begin = withContext ? std::max(from, start - context) : start;
        qsizetype end = whole || to - from <= wholeUpTo ? to : std::min(to, start + stretch);
        // Numbers and the signs between them take their direction from the strong letters around them, however
        // far they are (within reason): the stretch reaches the nearest on either side.
        const auto strong = [&](qsizetype at) {
            const QChar::Direction direction = text.at(at).direction();
            return direction == QChar::DirL || direction == QChar::DirR || direction == QChar::DirAL;
        };
        for (qsizetype at = start - 1; withContext && at >= from && start - at <= farContext; --at)
            if (strong(at)) {
                begin = std::min(begin, at);
                break;
            }
        for (qsizetype at = end; at < to && at - end < farContext; ++at)
            if (strong(at)) {
                end = at + 1;
                break;
            }
        // A stretch with no place to break before its margin but between letters is broken between letters at
        // once, as the layout would after seeking the next place to break on every line, at the stretch's end.
        bool anywhere = false;
        if (const QStringView stretched = QStringView(text).mid(begin, end - begin);
            end < to && !stretched.contains(u' ') && plainly(stretched)) {
            anywhere = true; // letters and digits that hold to one another
        } else if (end < to) {
            QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text.constData() + begin, end - begin);
            breaks.setPosition(start - begin);
            const qsizetype next = breaks.toNextBoundary();
            anywhere = next < 0 || begin + next > end - margin;
        }
        // Emoji stand in for themselves: their lines break alike, and no colour bitmap is decoded for it.
        QList<QTextLayout::FormatRange> spacing;
        QTextLayout layout(breakingStandIns(QStringView(text).mid(begin, end - begin), spacing), font_);
        layout.setFormats(spacing);
        QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
        option.setWrapMode(anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        while (line.isValid() && begin + line.textStart() < start) {
            line.setLineWidth(0);
            line = layout.createLine();
        }
        if (!line.isValid() || begin + line.textStart() != start) {
            // The letters before it do not end where the line starts: the stretch starts with the line.
            layout.endLayout();
            withContext = false;
            continue;
        }
        qsizetype taken = start;
        for (; line.isValid(); line = layout.createLine()) {
            const qsizetype lineStart = begin + line.textStart();
            qsizetype lineEnd = 0;
            qreal painted = 0;
            for (qreal lineWidth = width;;) {
                line.setLineWidth(lineWidth);
                lineEnd = lineStart + line.textLength();
                // A paragraph of one line is that line laid out alone: it is measured, and kept for its paint,
                // from the paragraph's layout (its emoji drawn where they stand).
                const bool alone = to > from && begin == from && end == to && lineStart == from && lineEnd == to && text.at(to - 1) != u' ';
                painted = lineWidths_.width(withoutTrailingSpaces(text, lineStart, lineEnd), rightToLeft, [&](const QString& shown) {
                    if (!alone || whole)
                        return paintedWidth(shown, rightToLeft, !whole);
                    auto laidOut = std::make_unique<Arranged>();
                    laidOut->width = line.naturalTextWidth(); // its emoji reach no further than their advances
                    if (spacing.isEmpty()) {
                        laidOut->glyphs.push_back({line.glyphRuns(), 0, 0});
                    } else {
                        std::vector<std::pair<qsizetype, Piece>> emoji;
                        for (const QTextLayout::FormatRange& range : spacing)
                            emoji.emplace_back(range.start, piece(QStringView(text).mid(from + range.start, range.length)));
                        placeStandIns(line, emoji, 2, to - from, laidOut->glyphs);
                    }
                    const qreal measured = laidOut->width;
                    measured_.insert({shown, rightToLeft}, laidOut.release());
                    return measured;
                });
                // At a width of nothing the layout still takes one letter: that line goes as it is.
                if (painted <= width || lineWidth <= 0)
                    break;
                lineWidth -= std::max<qreal>(1, painted - width);
            }
            if (end < to && lineEnd + margin > end)
                break;
            addLine(lineStart, lineEnd, painted);
            taken = lineEnd;
        }
        layout.endLayout();
        if (taken == start && end < to)
            stretch *= 2; // no line ended well inside it
        else if (anywhere)
            stretch = std::max<qsizetype>(stretch, 4096); // a line broken between letters costs its own length only
        start = taken;
        withContext = true;
    } while (start < to);
}

// Greedy over the places the line-breaking rules allow a break, as a text layout breaks: a line takes what
// fits with the spaces between, the spaces it ends with do not count, and an emoji sequence wider than a line
// is broken between its emoji. Each emoji, and each word that breaks only after its spaces, is shaped once
// and kept, whatever the length of the message: a line is as wide as its pieces add up.
template <typename AddLine>
bool BubbleText::breakByClusters(const QString& text, qsizetype from, qsizetype to, int width, const AddLine& addLine) const
{
    const QStringView paragraph = QStringView(text).mid(from, to - from);
    if (!std::any_of(paragraph.begin(), paragraph.end(), mayBeEmoji))
        return false;
    // Each word without emoji breaks only after its spaces (told before anything is measured).
    for (const QStringView word : QStringTokenizer(paragraph, u' '))
        if (std::none_of(word.begin(), word.end(), mayBeEmoji) && !plainly(word))
            return false;
    // The paragraph's pieces: spaces, emoji, and words without emoji, each word whole.
    struct Piece {
        qsizetype start = 0;
        qsizetype end = 0;
        qreal advance = 0;
        bool space = false;
    };
    static std::vector<Piece> pieces;
    const Reused reused(pieces);
    // As many as half its characters, nearly always (an emoji takes two, a word more, a space one): a paragraph
    // of millions of characters is not copied from buffer to buffer as it grows.
    pieces.reserve(std::size_t(paragraph.size() / 2 + 64));
    const auto advance = [&](QStringView piece) { return advanceOf(piece); };
    for (qsizetype at = 0; at < paragraph.size();) {
        if (paragraph.at(at) == u' ') {
            pieces.push_back({at, at + 1, advance(paragraph.mid(at, 1)), true});
            ++at;
            continue;
        }
        const qsizetype end = std::find(paragraph.begin() + at, paragraph.end(), u' ') - paragraph.begin();
        const QStringView word = paragraph.mid(at, end - at);
        if (std::none_of(word.begin(), word.end(), mayBeEmoji)) {
            // A word that breaks only after its spaces is as wide in its line as alone; one wider than a line is
            // broken between its letters by a text layout.
            if (!plainly(word))
                return false;
            pieces.push_back({at, end, advance(word), false});
            if (pieces.back().advance > width)
                return false;
        } else if (!eachLetter(word, [&](qsizetype c, QStringView cluster) {
                       const bool emoji = isEmoji(cluster);
                       if (emoji)
                           pieces.push_back({at + c, at + c + cluster.size(), advance(cluster), false});
                       return emoji;
                   })) {
            return false;
        }
        at = end;
    }
    qreal line = 0;   // the current line [start, end), without the spaces it ends with
    qreal spaces = 0; // the spaces it ends with
    qsizetype start = 0;
    qsizetype end = 0;
    const auto endLine = [&](qsizetype next) {
        addLine(from + start, from + end, line);
        line = spaces = 0;
        start = end = next;
    };
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, paragraph.data(), paragraph.size());
    std::size_t c = 0;
    for (qsizetype at = 0; at < paragraph.size();) {
        qsizetype next = breaks.toNextBoundary();
        if (next <= at)
            next = paragraph.size();
        // The pieces [first, c) up to the next place to break: a word or an emoji, and the spaces after it.
        const std::size_t first = c;
        qreal word = 0;
        qreal trailing = 0;
        qsizetype wordEnd = at;
        for (; c < pieces.size() && pieces[c].start < next; ++c) {
            if (pieces[c].space) {
                trailing += pieces[c].advance;
            } else {
                word += trailing + pieces[c].advance;
                trailing = 0;
                wordEnd = pieces[c].end;
            }
        }
        if (word == 0) {
            spaces += trailing;
        } else if (line + spaces + word <= width) {
            line += spaces + word;
            end = wordEnd;
            spaces = trailing;
        } else {
            if (line > 0 || spaces > 0)
                endLine(at);
            if (word <= width) {
                line = word;
                end = wordEnd;
            } else {
                for (std::size_t i = first; i < c; ++i) {
                    if (pieces[i].space)
                        continue;
                    if (line > 0 && line + pieces[i].advance > width)
                        endLine(pieces[i].start);
                    line += pieces[i].advance;
                    end = pieces[i].end;
                }
            }
            spaces = trailing;
        }
        at = next;
    }
    addLine(from + start, from + end, line);
    return true;
}

qreal BubbleText::characterAdvance(char32_t c) const
{
    const auto measure = [this](char32_t c) -> qreal {
        // Marks and format characters (joiners, variation selectors) sit on the letter before them; a mark no font
        // draws stands as a box of its own, as wide as its letters draw it.
        switch (QChar::category(c)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_Enclosing:
            return metricsF_.inFontUcs4(uint(c)) ? 0 : unfontedMark;
        case QChar::Other_Format:
            return 0;
        default:
            break;
        }
        // Skin tones join the emoji before them.
        if (c >= 0x1F3FB && c <= 0x1F3FF)
            return 0;
        return QChar::requiresSurrogates(c) ? metricsF_.horizontalAdvance(QString::fromUcs4(&c, 1)) : metricsF_.horizontalAdvance(QChar(c));
    };
    if (c <= 0xFFFF) {
        if (basicAdvances_.empty())
            basicAdvances_.assign(0x10000, -1.0f);
        float& advance = basicAdvances_[c];
        if (advance == -1.0f)
            advance = float(measure(c));
        return advance;
    }
    const auto it = otherAdvances_.constFind(c);
    if (it != otherAdvances_.constEnd())
        return *it;
    if (otherAdvances_.size() >= 50'000)
        otherAdvances_.clear(); // a peer sending every character there is keeps no more than these
    return *otherAdvances_.insert(c, measure(c));
}

qreal BubbleText::advanceAfter(char32_t letter, char32_t c, qreal alone) const
{
    const QChar::Script script = QChar::script(letter);
    // A sign as wide as the second of two after the letter, so that nothing of the letter (its kerning) counts;
    // a mark (which joins no other mark) as what it adds to the letter.
    const auto after = [&](char32_t sign) {
        const QString letterAlone = QString::fromUcs4(&letter, 1);
        const QString signAlone = QString::fromUcs4(&sign, 1);
        const QString before = sign == c && alone == unfontedMark ? letterAlone : letterAlone + signAlone;
        return metricsF_.horizontalAdvance(before + signAlone) - metricsF_.horizontalAdvance(before);
    };
    if (std::size_t(script) >= scriptsApart_.size())
        scriptsApart_.resize(std::size_t(script) + 1, -1);
    qint8& apart = scriptsApart_[std::size_t(script)];
    if (apart < 0) {
        // Whether a space after its letters is drawn otherwise than alone (as everything of no script is, then).
        apart = std::abs(after(u' ') - characterAdvance(u' ')) > 0.01;
    }
    if (!apart && alone != unfontedMark)
        return alone;
    const quint64 key = quint64(script) << 32 | c;
    const auto it = advancesAfter_.constFind(key);
    if (it != advancesAfter_.constEnd())
        return *it;
    if (advancesAfter_.size() >= 50'000)
        advancesAfter_.clear();
    return *advancesAfter_.insert(key, after(c));
}

// Greedy over the places the line-breaking rules allow a break, each stretch between them as wide as its
// characters' advances add up (the spaces it ends with do not count where the line breaks after them), a
// stretch wider than a line broken between its characters. A tab counts as a tab stop's width.
void BubbleText::estimateByCharacters(QStringView paragraph, int width, BubbleTextSize& size) const
{
    constexpr qreal tabWidth = 80; // a text option's tab stop distance
    const auto advance = [&](QStringView piece) { return advanceOf(piece); };
    qreal line = 0;   // the current line, without the spaces it ends with
    qreal spaces = 0; // the spaces it ends with
    const auto endLine = [&] {
        ++size.lines;
        size.widest = std::max(size.widest, int(std::ceil(line)));
        line = 0;
        spaces = 0;
    };
    // Each character of [at, end) with its advance, `letter` the last with a script of its own before `at`: the
    // letter after it.
    const auto forEach = [&](qsizetype at, qsizetype end, char32_t letter, const auto& take) {
        char32_t before = 0;
        while (at < end) {
            char32_t c = paragraph.at(at).unicode();
            qsizetype next = at + 1;
            if (QChar::isHighSurrogate(c) && next < end && paragraph.at(next).isLowSurrogate())
                c = QChar::surrogateToUcs4(char16_t(c), paragraph.at(next++).unicode());
            // After a zero-width joiner an emoji joins the one before it; a sign of no script is drawn by the fonts
            // of the letter before it.
            const bool ofNoScript = QChar::script(c) <= QChar::Script_Common;
            qreal advance = c == u'\t' ? tabWidth : before == 0x200D ? 0 : characterAdvance(c);
            if (advance == unfontedMark)
                advance = letter ? advanceAfter(letter, c, advance) : 0;
            else if (letter && ofNoScript && advance > 0)
                advance = advanceAfter(letter, c, advance);
            take(c, advance);
            if (!ofNoScript)
                letter = c;
            before = c;
            at = next;
        }
        return letter;
    };
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, paragraph.data(), paragraph.size());
    // Signs before the first letter take its script.
    char32_t letter = Scripts(paragraph).letter();
    for (qsizetype at = 0; at < paragraph.size();) {
        qsizetype end = finder.toNextBoundary();
        if (end <= at)
            end = paragraph.size();
        qreal word = 0;
        qreal trailing = 0;
        constexpr qsizetype longWord = 64;
        int letters = 0; // with a script of their own
        int signs = 0;   // nor emoji nor spaces
        bool tab = false;
        const char32_t letterBefore = letter;
        letter = forEach(at, end, letter, [&](char32_t c, qreal advance) {
            letters += QChar::script(c) > QChar::Script_Common;
            signs += c != u' ' && c < 0x2190;
            tab = tab || c == u'\t';
            if (c == u' ') {
                trailing += advance;
            } else {
                word += trailing + advance;
                trailing = 0;
            }
        });
        // A word of letters (not a long token) is as wide as it is shaped (its letters kerned, joined or stacked;
        // those no font draws as boxes), kept by its text.
        if (letters > 0 && signs > 1 && end - at <= longWord && !tab) {
            qsizetype wordEnd = end;
            while (wordEnd > at && paragraph.at(wordEnd - 1) == u' ')
                --wordEnd;
            word = advance(paragraph.mid(at, wordEnd - at));
        }
        if (word == 0) {
            spaces += trailing;
        } else if (line + spaces + word <= width) {
            line += spaces + word;
            spaces = trailing;
        } else {
            if (line > 0 || spaces > 0)
                endLine();
            if (word <= width) {
                line = word;
            } else {
                forEach(at, end, letterBefore, [&](char32_t c, qreal advance) {
                    if (c == u' ')
                        return;
                    if (line > 0 && line + advance > width)
                        endLine();
                    line += advance;
                });
            }
            spaces = trailing;
        }
        at = end;
    }
    endLine();
}

// Greedy, word by word, with the advances of words cached: they choose where a line may end, and the line
// is then measured as it is painted (a script drawn by another font, or marks, may make it wider than its
// words add up), giving up words at its end while it is too wide; the widths of lines are cached too. A
// paragraph with a tab (whose width depends on where it stands), with a word wider than a line, or that
// may break elsewhere than after its spaces goes through a text layout (every paragraph does, for
// layOutText). Whether the lines are asked for or not, the same lines come out: a row is as tall as the
// lines it paints. An estimate takes a line as its words add up, measuring only one they bring to the edge.
BubbleTextSize BubbleText::breakText(const QString& text, int width, std::vector<BubbleTextLine>* lines) const
{
    return breakLines(text, width, lines, Breaking::Measured);
}

BubbleTextSize BubbleText::layOutText(const QString& text, int width, std::vector<BubbleTextLine>* lines) const
{
    return breakLines(text, width, lines, Breaking::LaidOut);
}

BubbleTextSize BubbleText::estimateText(const QString& text, int width) const
{
    return breakLines(text, width, nullptr, Breaking::Estimated);
}

BubbleTextSize BubbleText::breakLines(const QString& text, int width, std::vector<BubbleTextLine>* lines, Breaking breaking) const
{
    // How far the sum of a line's word advances may be from the line's painted width.
    constexpr qreal shapingSlack = 2;
    constexpr qsizetype longWord = 200;
    const auto advance = [&](QStringView word) { return advanceOf(word); };
    const qreal space = metricsF_.horizontalAdvance(QLatin1Char(' '));
    const bool rightToLeft = text.isRightToLeft();
    // Lines measured as painted are kept too: a list measured again at a width it had meets them again.
    const auto lineWidth = [&](qsizetype start, qsizetype end) {
        return lineWidths_.width(withoutTrailingSpaces(text, start, end), rightToLeft,
                                 [&](const QString& line) { return paintedWidth(line, rightToLeft, breaking == Breaking::Measured); });
    };
    BubbleTextSize size;
    const auto addLine = [&](qsizetype start, qsizetype end, qreal painted) {
        ++size.lines;
        size.widest = std::max(size.widest, int(std::ceil(painted)));
        if (lines)
            lines->push_back({int(start), int(withoutTrailingSpaces(text, start, end).size())});
    };
    struct Word {
        qsizetype start = 0;
        qsizetype end = 0;
        qreal width = 0;
    };
    static std::vector<Word> words; // a paragraph's words
    for (qsizetype from = 0;;) {
        const qsizetype to = std::find_if(text.cbegin() + from, text.cend(), isLineBreak) - text.cbegin();
        // The paragraph's lines, kept until it is known to need no text layout.
        const BubbleTextSize before = size;
        const std::size_t linesBefore = lines ? lines->size() : 0;
        const QStringView paragraph = QStringView(text).mid(from, to - from);
        // Emoji among words that break only at their spaces are broken by the advances kept of each: their lines
        // need no shaping.
        const bool byClusters = breaking != Breaking::LaidOut && breakByClusters(text, from, to, width, addLine);
        // An estimate takes a paragraph that is not plainly broken at its spaces by its characters.
        bool byLayout = !byClusters &&
            (breaking == Breaking::LaidOut || paragraph.contains(u'\t') ||
             !(breaking == Breaking::Estimated ? plainly(paragraph) : breaksOnlyAtSpaces(paragraph)));
        const Reused reused(words);
        for (const QStringView word : QStringTokenizer(paragraph, u' ')) {
            if (byLayout || byClusters)
                break;
            // A word of hundreds of characters is wider than any bubble, or nearly: no advance of it is kept.
            const qreal w = word.size() > longWord ? width + 1 : advance(word);
            byLayout = w > width;
            const qsizetype start = word.data() - text.constData();
            words.push_back({start, start + word.size(), w});
        }
        if (words.empty() && !byLayout && !byClusters)
            addLine(from, to, 0);
        for (std::size_t first = 0; first < words.size() && !byLayout;) {
            // The words that fit by their advances; a run of spaces stays at the end of the line it ends.
            std::size_t last = first;
            qreal line = words[first].width;
            while (last + 1 < words.size() && line + space + words[last + 1].width <= width)
                line += space + words[++last].width;
            // The line is kept as it is painted: measured so, it gives up words at its end while that is wider.
            // An estimate measures only a line its words bring to the edge, where shaping (a pixel or so) tells.
            const bool measured = breaking == Breaking::Measured || line > width - shapingSlack;
            qreal painted = measured ? lineWidth(words[first].start, words[last].end) : line;
            while (measured && painted > width && last > first)
                painted = lineWidth(words[first].start, words[--last].end);
            byLayout = painted > width;
            if (!byLayout)
                addLine(words[first].start, words[last].end, painted);
            for (first = last + 1; first < words.size() && words[first].start == words[first].end;)
                ++first;
        }
        if (byLayout) {
            size = before;
            if (lines)
                lines->resize(linesBefore);
            if (breaking == Breaking::Estimated)
                estimateByCharacters(paragraph, width, size);
            else
                breakByLayout(text, from, to, width, rightToLeft, breaking == Breaking::LaidOut, addLine);
        }
        if (to == text.size())
            break;
        // A Windows line break ends one line.
        from = text.at(to) == u'\r' && to + 1 < text.size() && text.at(to + 1) == u'\n' ? to + 2 : to + 1;
    }
    return size;
}

BubbleText::GlyphImage BubbleText::colourGlyph(const QGlyphRun& run, quint32 glyph, const QPoint& fraction, qreal pixelRatio) const
{
    const QRawFont font = run.rawFont();
    GlyphKey key{identityOf(font), font.pixelSize(), glyph, fraction, pixelRatio};
    if (const GlyphImage* kept = glyphs_.object(key))
        return *kept;
    // Drawn once by the painter, its pen position as far into a device pixel as where it is copied to, then
    // cut to its ink.
    const int room = int(std::ceil(2 * std::max<qreal>(font.pixelSize(), 1) * pixelRatio)) + 4;
    QImage drawn(2 * room, 2 * room, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        painter.setWorldTransform(QTransform::fromScale(pixelRatio, pixelRatio) *
                                  QTransform::fromTranslate(room + fraction.x() / 1024.0, room + fraction.y() / 1024.0));
        QGlyphRun one;
        one.setRawFont(font);
        one.setGlyphIndexes({glyph});
        one.setPositions({QPointF(0, 0)});
        painter.drawGlyphRun(QPointF(0, 0), one);
    }
    GlyphImage out;
    if (const QRect ink = inkOf(drawn); !ink.isEmpty()) {
        out.image = drawn.copy(ink);
        out.offset = ink.topLeft() - QPoint(room, room);
    }
    glyphs_.insert(std::move(key), new GlyphImage(out), costOf(out.image));
    return out;
}

void BubbleText::drawLine(QPainter* painter, const std::vector<PlacedRuns>& glyphs, const QPoint& origin, qreal pixelRatio) const
{
    const QTransform device = deviceMatrix(painter);
    const QTransform saved = painter->worldTransform();
    for (const PlacedRuns& placed : glyphs)
        for (const QGlyphRun& run : placed.runs) {
            if (!drawsInColour(run.rawFont())) {
                drawFrom(painter, device, origin, pixelRatio);
                painter->drawGlyphRun(QPointF(placed.x, placed.y), run);
                continue;
            }
            // Each colour glyph copied whole device pixels from where the painter would put it.
            painter->setWorldTransform(device.inverted());
            const QList<quint32> indexes = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i) {
                // The pen position in device pixels, and how far into its pixel (in 1024ths).
                const QPointF at = QPointF(origin) + (positions[i] + QPointF(placed.x, placed.y)) * pixelRatio;
                const QPoint pixel(int(std::floor(at.x())), int(std::floor(at.y())));
                const QPoint fraction(qRound((at.x() - pixel.x()) * 1024), qRound((at.y() - pixel.y()) * 1024));
                const GlyphImage glyph = colourGlyph(run, indexes[i], fraction, pixelRatio);
                if (!glyph.image.isNull())
                    painter->drawImage(pixel + glyph.offset, glyph.image);
            }
        }
    painter->setWorldTransform(saved);
}

BubbleText::PaintedLine BubbleText::drawnLine(const std::vector<PlacedRuns>& glyphs, QTextLayout* layout, qreal width, QRgb ink,
                                              qreal pixelRatio, const QList<QTextLayout::FormatRange>& selection) const
{
    PaintedLine out{{}, {}, width};
    // Drawn on what its glyphs cover (marks and stacked letters may reach far past the line), in device
    // pixels, then cut to its ink.
    QRectF reach(0, 0, width, lineHeight());
    for (const PlacedRuns& placed : glyphs)
        for (const QGlyphRun& run : placed.runs)
            if (!drawsInColour(run.rawFont()))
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
    if (const QRect covered = inkOf(drawn); !covered.isEmpty()) {
        out.image = drawn.copy(covered);
        out.offset = covered.topLeft() + drawnOn.topLeft();
    }
    return out;
}

BubbleText::Piece BubbleText::piece(QStringView text) const
{
    const QString key = text.toString();
    if (const Piece* kept = pieces_.object(key))
        return *kept;
    QTextLayout layout(key);
    const QTextLine line = layOutLine(layout, font_, false);
    Piece out{layout.glyphRuns(), line.horizontalAdvance(), line.naturalTextWidth(), line.ascent()};
    pieces_.insert(key, new Piece(out));
    return out;
}

bool BubbleText::byPieces(QStringView line, bool rightToLeft, std::vector<PlacedRuns>& glyphs, qreal& width) const
{
    // A line of emoji among Latin text without a tab: no letter of it is shaped with an emoji, nor takes its
    // script from one, so it is drawn as its pieces are, one after another, as a layout of the whole line
    // places them.
    if (rightToLeft || !std::any_of(line.begin(), line.end(), mayBeEmoji))
        return false;
    if (!eachLetter(line, [](qsizetype, QStringView cluster) {
            return isEmoji(cluster) || std::all_of(cluster.begin(), cluster.end(), [](QChar c) { return c >= u' ' && c < QChar(0x250); });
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
    eachLetter(line, [&](qsizetype at, QStringView cluster) {
        if (isEmoji(cluster)) {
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
    if (!std::any_of(line.begin(), line.end(), mayBeEmoji))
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
    Scripts scripts(line);
    eachLetter(line, [&](qsizetype, QStringView cluster) {
        endsWithEmoji = isEmoji(cluster) && drawnInColour(cluster, scripts.letter());
        if (!endsWithEmoji) {
            shaped += cluster;
            scripts.pass(cluster);
            return;
        }
        Piece drawn = piece(cluster);
        spacing << spacedOut(shaped.size(), 1, drawn.advance - sign.advance);
        emoji.push_back({shaped.size(), std::move(drawn)});
        shaped += standIn;
    });
    if (emoji.empty())
        return false;
    QTextLayout layout(shaped);
    layout.setFormats(spacing);
    const QTextLine laidOut = layOutLine(layout, font_, rightToLeft);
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
    if (!std::any_of(paragraph.begin(), paragraph.end(), mayBeEmoji))
        return out;
    // The stand-in: a sign of the same plane that breaks as an ideograph (as a pictograph does), of no direction
    // and no script of its own, drawn by no colour font, spaced out to the emoji's advance; an emoji of one
    // character stands so (those of several keep themselves), so each character keeps its place.
    static const QString standIn = QStringLiteral("\U0001F000");
    const Piece sign = piece(standIn);
    if (sign.width != sign.advance || sign.runs.isEmpty() ||
        std::any_of(sign.runs.cbegin(), sign.runs.cend(), [](const QGlyphRun& run) { return drawsInColour(run.rawFont()); }))
        return out;
    Scripts scripts(paragraph);
    eachLetter(paragraph, [&](qsizetype at, QStringView cluster) {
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
        spacing << spacedOut(at, 2, drawn.advance - sign.advance);
    });
    return out;
}

bool BubbleText::drawnInColour(QStringView emoji, char32_t letter) const
{
    const Piece alone = piece(emoji);
    if (alone.runs.isEmpty() ||
        !std::all_of(alone.runs.cbegin(), alone.runs.cend(), [](const QGlyphRun& run) { return drawsInColour(run.rawFont()); }))
        return false;
    if (!letter)
        return true;
    const std::pair key(int(QChar::script(letter)), emoji.toString());
    if (const bool* kept = colourAfter_.object(key))
        return *kept;
    QTextLayout layout(QString::fromUcs4(&letter, 1) + u' ' + key.second);
    layOutLine(layout, font_, false);
    const QList<QGlyphRun> runs = layout.glyphRuns();
    const bool colour = std::any_of(runs.cbegin(), runs.cend(), [](const QGlyphRun& run) { return drawsInColour(run.rawFont()); });
    colourAfter_.insert(key, new bool(colour));
    return colour;
}

bool BubbleText::arranged(QStringView line, bool rightToLeft, Arranged& out) const
{
    return byPieces(line, rightToLeft, out.glyphs, out.width) || byStandIns(line, rightToLeft, out.glyphs, out.width);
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
        const qreal width = layOutLine(layout, font_, rightToLeft).naturalTextWidth();
        out = drawnLine({{layout.glyphRuns(), 0}}, &layout, width, ink, pixelRatio, {});
    }
    // A line too big for the budget is painted from this once and drawn again next time.
    if (const qsizetype cost = costOf(out.image); cost <= painted_.maxCost())
        painted_.insert(std::move(key), new PaintedLine(out), cost);
    return out;
}

void BubbleText::dropPaintedWith(const QObject* list) const
{
    QObject::connect(list, &QObject::destroyed, [this] { dropPainted(); });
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
    const QTransform device = deviceMatrix(painter);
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
            const qreal width = layOutLine(layout, font_, rightToLeft).naturalTextWidth();
            layout.draw(painter, QPointF(leading(width), y), selectionOf(line, from, to, selected));
            continue;
        }
        // A selected line is drawn afresh, the same way.
        PaintedLine painted;
        if (selected) {
            QTextLayout layout(text.mid(line.start, line.length));
            const qreal width = layOutLine(layout, font_, rightToLeft).naturalTextWidth();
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
    const QTextLine laidOut = layOutLine(layout, font_, text.isRightToLeft());
    const qreal x = screenDirection == Qt::RightToLeft ? std::round(box.x() + box.width() - laidOut.naturalTextWidth()) : box.x();
    return line.start + laidOut.xToCursor(point.x() - x);
}

// ---- selectable text ------------------------------------------------------------------------------------

SelectableBubbleText::SelectableBubbleText(const BubbleText& bubble, QWidget* parent)
    : QWidget(parent)
    , bubble_(bubble)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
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
        const qsizetype next = toLetterBoundary(letters, text_, forward);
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
    select(shift ? anchor_ : to, to);
}

void SelectableBubbleText::contextMenuEvent(QContextMenuEvent* event)
{
    // Opened without waiting for it: the menu belongs to this text and goes with it, or with its screen.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("bubbleTextMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* copying = menu->addAction(tr("Copy"), this, &SelectableBubbleText::copy);
    copying->setEnabled(anchor_ != cursor_);
    menu->addAction(tr("Select All"), this, [this] { select(0, int(text_.size())); });
    menu->popup(event->globalPos());
}

} // namespace ui
