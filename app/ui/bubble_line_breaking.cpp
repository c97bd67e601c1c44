// The lines of a bubble's text: word by word where it can, for speed, by a text layout where it must.
#include "ui/bubble_text.h"
#include "ui/bubble_text_parts.h"

#include <QStringTokenizer>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <memory>

namespace ui {

namespace {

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

} // namespace

qreal BubbleText::paintedWidth(QStringView line, bool rightToLeft, bool kept) const
{
    if (line.isEmpty())
        return 0;
    // A line measured to be painted keeps its glyphs for its first paint, which then lays nothing out again.
    auto laidOut = std::make_unique<Arranged>();
    if (!arranged(line, rightToLeft, *laidOut)) {
        QTextLayout layout(line.toString());
        const QTextLine laidOutLine = bubble::layOutLine(layout, font_, rightToLeft);
        laidOut->width = laidOutLine.naturalTextWidth();
        if (!kept)
            return laidOut->width;
        laidOut->glyphs = inDrawingOrder(laidOutLine, line);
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
            end < to && !stretched.contains(u' ') && bubble::plainly(stretched)) {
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
                // from the paragraph's layout.
                const bool alone = to > from && begin == from && end == to && lineStart == from && lineEnd == to && text.at(to - 1) != u' ';
                painted = lineWidths_.width(bubble::withoutTrailingSpaces(text, lineStart, lineEnd), rightToLeft,
                                            [&](const QString& shown) {
                                                // A line whose emoji stand in for themselves is laid out again as it is drawn.
                                                if (!alone || whole || !spacing.isEmpty())
                                                    return paintedWidth(shown, rightToLeft, !whole);
                                                auto laidOut = std::make_unique<Arranged>();
                                                laidOut->width = line.naturalTextWidth();
                                                laidOut->glyphs = inDrawingOrder(line, shown);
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

qreal BubbleText::wordAdvance(QStringView word, bool estimated) const
{
    if (!isNumber(word))
        return advanceOf(word);
    // Nearly every number is a word not met before: none is kept (a room of thousands of messages would keep each).
    return estimated ? numberAdvance(word) : metricsF_.horizontalAdvance(word.toString());
}

const BubbleText::EmojiWord& BubbleText::emojiWord(QStringView word, char32_t letter) const
{
    // A letter of no script (none) is told apart from every script's.
    const int script = letter ? int(QChar::script(letter)) : -1;
    const size_t key = qHash(word, size_t(script));
    if (const auto it = emojiWords_.constFind(key); it != emojiWords_.constEnd() && it->script == script && it->text == word)
        return *it;
    if (emojiWords_.size() >= 1'000)
        emojiWords_.clear();
    EmojiWord made{word.toString(), script, false, {}};
    // The letter before each of its clusters: the word's own letters take over from the one before it.
    char32_t last = letter;
    made.drawn = bubble::eachLetter(word, [&](qsizetype at, QStringView cluster) {
        const char32_t before = last;
        bubble::Scripts own(cluster);
        own.pass(cluster);
        if (const char32_t c = own.letter())
            last = c;
        // An emoji drawn by outline fonts alone may kern or shape with what stands beside it.
        const bool emoji = bubble::isEmoji(cluster) && colourAlone(cluster) != Colour::None &&
            (!before || QChar::script(before) == QChar::Script_Latin || drawnInColour(cluster, before));
        if (emoji)
            made.letters.push_back({at, cluster.size(), advanceOf(cluster)});
        return emoji;
    });
    if (!made.drawn)
        made.letters.clear();
    bubble::Scripts own(word);
    own.pass(word);
    made.lastLetter = own.letter();
    return *emojiWords_.insert(key, std::move(made));
}

// Greedy over the places the line-breaking rules allow a break, as a text layout breaks: a line takes what
// fits with the spaces between, the spaces it ends with do not count, and an emoji sequence wider than a line
// is broken between its emoji. Each emoji, and each word that breaks only after its spaces, is shaped once
// and kept, whatever the length of the message: a line is as wide as its pieces add up.
template <typename AddLine>
bool BubbleText::breakByClusters(const QString& text, qsizetype from, qsizetype to, int width, bool estimated, const AddLine& addLine) const
{
    const QStringView paragraph = QStringView(text).mid(from, to - from);
    if (!std::any_of(paragraph.begin(), paragraph.end(), bubble::mayBeEmoji))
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
    // An emoji takes the script of the letter before it (first, of the first after it): beside a letter of
    // another script than Latin, a font of one family may draw it by that script's fonts, not as it is alone.
    bubble::Scripts scripts(paragraph);
    for (qsizetype at = 0; at < paragraph.size();) {
        if (paragraph.at(at) == u' ') {
            pieces.push_back({at, at + 1, advance(paragraph.mid(at, 1)), true});
            ++at;
            continue;
        }
        const qsizetype end = std::find(paragraph.begin() + at, paragraph.end(), u' ') - paragraph.begin();
        const QStringView word = paragraph.mid(at, end - at);
        if (std::none_of(word.begin(), word.end(), bubble::mayBeEmoji)) {
            // A word that breaks only after its spaces is as wide in its line as alone; one wider than a line is
            // broken between its letters by a text layout.
            if (!bubble::plainly(word))
                return false;
            pieces.push_back({at, end, wordAdvance(word, estimated), false});
            if (pieces.back().advance > width)
                return false;
            scripts.pass(word);
        } else {
            const EmojiWord& emoji = emojiWord(word, scripts.letter());
            if (!emoji.drawn)
                return false;
            for (const EmojiWord::Letter& letter : emoji.letters)
                pieces.push_back({at + letter.start, at + letter.start + letter.length, letter.advance, false});
            if (emoji.lastLetter)
                scripts.pass(emoji.lastLetter);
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

BubbleTextSize BubbleText::breakLines(const QString& text, int width, std::vector<BubbleTextLine>* lines, Breaking breaking) const
{
    // How far the sum of a line's word advances may be from the line's painted width.
    constexpr qreal shapingSlack = 2;
    constexpr qsizetype longWord = 200;
    const qreal space = metricsF_.horizontalAdvance(QLatin1Char(' '));
    const bool rightToLeft = text.isRightToLeft();
    // Lines measured as painted are kept too: a list measured again at a width it had meets them again.
    const auto lineWidth = [&](qsizetype start, qsizetype end) {
        return lineWidths_.width(bubble::withoutTrailingSpaces(text, start, end), rightToLeft,
                                 [&](const QString& line) { return paintedWidth(line, rightToLeft, breaking == Breaking::Measured); });
    };
    BubbleTextSize size;
    const auto addLine = [&](qsizetype start, qsizetype end, qreal painted) {
        ++size.lines;
        size.widest = std::max(size.widest, int(std::ceil(painted)));
        if (lines)
            lines->push_back({int(start), int(bubble::withoutTrailingSpaces(text, start, end).size())});
    };
    struct Word {
        qsizetype start = 0;
        qsizetype end = 0;
        qreal width = 0;
    };
    static std::vector<Word> words; // a paragraph's words
    // The lines of the paragraph [from, to).
    const auto breakParagraph = [&](qsizetype from, qsizetype to) {
        // The paragraph's lines, kept until it is known to need no text layout.
        const BubbleTextSize before = size;
        const std::size_t linesBefore = lines ? lines->size() : 0;
        const QStringView paragraph = QStringView(text).mid(from, to - from);
        // Emoji among words that break only at their spaces are broken by the advances kept of each: their lines
        // need no shaping.
        const bool byClusters = breaking != Breaking::LaidOut &&
            breakByClusters(text, from, to, width, breaking == Breaking::Estimated, addLine);
        // An estimate takes a paragraph that is not plainly broken at its spaces by its characters.
        bool byLayout = !byClusters &&
            (breaking == Breaking::LaidOut || paragraph.contains(u'\t') ||
             !(breaking == Breaking::Estimated ? bubble::plainly(paragraph) : bubble::breaksOnlyAtSpaces(paragraph)));
        const Reused reused(words);
        for (const QStringView word : QStringTokenizer(paragraph, u' ')) {
            if (byLayout || byClusters)
                break;
            // A word of hundreds of characters is wider than any bubble, or nearly: no advance of it is kept. An
            // estimate takes a number (nearly every one a new word) from its digits.
            const qreal w = word.size() > longWord ? width + 1 : wordAdvance(word, breaking == Breaking::Estimated);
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
            // A line painted narrower than its words add up (its spaces drawn by the font of the script around
            // them) that would still take the next word is left to a layout, which tells where it breaks.
            const bool narrower = breaking == Breaking::Measured && painted <= width && last + 1 < words.size() &&
                words[last + 1].width > 0 && painted + words[last + 1].width <= width + shapingSlack &&
                lineWidth(words[first].start, words[last + 1].end) <= width;
            byLayout = painted > width || narrower;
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
    };
    for (qsizetype from = 0;;) {
        const qsizetype to = std::find_if(text.cbegin() + from, text.cend(),
                                          [](QChar c) {
                                              const char16_t u = c.unicode();
                                              return u <= u'\r' ? u == u'\n' || u == u'\r' : u >= 0x2028 && u <= 0x2029;
                                          }) -
            text.cbegin();
        // An estimate takes a paragraph of hundreds of thousands of characters from its first stretch, in proportion:
        // as many lines for each as long a stretch (a message of millions of characters is estimated, then broken as it
        // is shown).
        constexpr qsizetype sampled = 50'000;
        if (breaking == Breaking::Estimated && to - from > 2 * sampled) {
            qsizetype cut = from + sampled;
            while (cut < to && text.at(cut).isLowSurrogate())
                ++cut;
            const BubbleTextSize stretch = breakLines(text.mid(from, cut - from), width, nullptr, Breaking::Estimated);
            size.lines += int(std::ceil(double(stretch.lines) * double(to - from) / double(cut - from)));
            size.widest = std::max(size.widest, stretch.widest);
        } else {
            breakParagraph(from, to);
        }
        if (to == text.size())
            break;
        // A Windows line break ends one line.
        from = text.at(to) == u'\r' && to + 1 < text.size() && text.at(to + 1) == u'\n' ? to + 2 : to + 1;
    }
    return size;
}

} // namespace ui
