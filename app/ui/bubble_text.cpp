#include "ui/bubble_text.h"

#include <QPainter>
#include <QStringTokenizer>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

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
// ideographs may break between themselves, and a word after a hyphen, a slash or an exclamation mark,
// which only the text layout's rules tell.
bool breaksOnlyAtSpaces(QStringView paragraph)
{
    if (std::all_of(paragraph.begin(), paragraph.end(), [](QChar c) { return c == u' ' || holdsToItsNeighbours(c); }))
        return true;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, paragraph.data(), paragraph.size());
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < paragraph.size(); at = finder.toNextBoundary())
        if (paragraph.at(at - 1) != u' ')
            return false;
    return true;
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

BubbleText::BubbleText(const QFont& font)
    : font_(font)
    , metrics_(font)
    , metricsF_(font)
{
}

qreal BubbleText::paintedWidth(QStringView line, bool rightToLeft) const
{
    if (line.isEmpty())
        return 0;
    QTextLayout layout(line.toString());
    return layOutLine(layout, font_, rightToLeft).naturalTextWidth();
}

// The lines of one paragraph [from, to) as a text layout breaks them: at word boundaries, and anywhere
// inside a word longer than a line. The layout measures a line inside its paragraph, where the letters
// at a break keep their joined forms and a tab reaches the paragraph's tab stop; alone a line may be
// wider, and then it is broken a little earlier until it fits.
template <typename AddLine>
void BubbleText::breakByLayout(const QString& text, qsizetype from, qsizetype to, int width, bool rightToLeft, const AddLine& addLine) const
{
    QTextLayout layout(text.mid(from, to - from), font_);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        for (qreal lineWidth = width;;) {
            line.setLineWidth(lineWidth);
            const qsizetype start = from + line.textStart();
            const qsizetype end = start + line.textLength();
            const qreal painted = paintedWidth(withoutTrailingSpaces(text, start, end), rightToLeft);
            // At a width of nothing the layout still takes one letter: that line goes as it is.
            if (painted <= width || lineWidth <= 0) {
                addLine(start, end, painted);
                break;
            }
            lineWidth -= std::max<qreal>(1, painted - width);
        }
    }
    layout.endLayout();
}

// Greedy, word by word, with the advances of words cached; a line is laid out only where its words'
// advances cannot tell: a line is as wide as its words and spaces added up but for what its shaping does
// at its end and across its spaces (a pixel or so). A paragraph with a tab (whose width depends on where
// it stands), with a word wider than a line, or that may break elsewhere than after its spaces goes
// through a text layout (every paragraph does, for layOutText). Whether the lines are asked
// for or not, the same lines come out: a row is as tall as the lines it paints.
BubbleTextSize BubbleText::breakText(const QString& text, int width, std::vector<BubbleTextLine>* lines) const
{
    return breakLines(text, width, lines, true);
}

BubbleTextSize BubbleText::layOutText(const QString& text, int width, std::vector<BubbleTextLine>* lines) const
{
    return breakLines(text, width, lines, false);
}

BubbleTextSize BubbleText::breakLines(const QString& text, int width, std::vector<BubbleTextLine>* lines, bool wordByWord) const
{
    // How far the sum of a line's word advances may be from the line's painted width.
    constexpr qreal shapingSlack = 2;
    const auto advance = [&](QStringView word) {
        return word.isEmpty() ? 0 : advances_.width(word, false, [&](const QString& w) { return metricsF_.horizontalAdvance(w); });
    };
    const qreal space = metricsF_.horizontalAdvance(QLatin1Char(' '));
    const bool rightToLeft = text.isRightToLeft();
    // Lines measured as painted are kept too: a list measured again at a width it had meets them again.
    const auto lineWidth = [&](qsizetype start, qsizetype end) {
        return lineWidths_.width(withoutTrailingSpaces(text, start, end), rightToLeft,
                                 [&](const QString& line) { return paintedWidth(line, rightToLeft); });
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
    static std::vector<Word> words; // a paragraph's words, reused
    for (qsizetype from = 0;;) {
        const qsizetype to = std::find_if(text.cbegin() + from, text.cend(), isLineBreak) - text.cbegin();
        // The paragraph's lines, kept until it is known to need no text layout.
        const BubbleTextSize before = size;
        const std::size_t linesBefore = lines ? lines->size() : 0;
        const QStringView paragraph = QStringView(text).mid(from, to - from);
        bool byLayout = !wordByWord || paragraph.contains(u'\t') || !breaksOnlyAtSpaces(paragraph);
        words.clear();
        for (const QStringView word : QStringTokenizer(paragraph, u' ')) {
            if (byLayout)
                break;
            const qreal w = advance(word);
            byLayout = w > width;
            const qsizetype start = word.data() - text.constData();
            words.push_back({start, start + word.size(), w});
        }
        if (words.empty() && !byLayout)
            addLine(from, to, 0);
        for (std::size_t first = 0; first < words.size() && !byLayout;) {
            // The words that fit by their advances; a run of spaces stays at the end of the line it ends.
            std::size_t last = first;
            qreal line = words[first].width;
            while (last + 1 < words.size() && line + space + words[last + 1].width <= width)
                line += space + words[++last].width;
            // A line near the edge is measured as it is painted, and gives up words at its end while that is
            // wider; a line well inside is taken as its words add up, and measured only for the box's width.
            const bool nearEdge = line > width - shapingSlack;
            qreal painted = nearEdge ? lineWidth(words[first].start, words[last].end) : line;
            while (nearEdge && painted > width && last > first)
                painted = lineWidth(words[first].start, words[--last].end);
            byLayout = painted > width;
            if (!byLayout)
                addLine(words[first].start, words[last].end, lines && !nearEdge ? lineWidth(words[first].start, words[last].end) : painted);
            for (first = last + 1; first < words.size() && words[first].start == words[first].end;)
                ++first;
        }
        if (byLayout) {
            size = before;
            if (lines)
                lines->resize(linesBefore);
            breakByLayout(text, from, to, width, rightToLeft, addLine);
        }
        if (to == text.size())
            break;
        // A Windows line break ends one line.
        from = text.at(to) == u'\r' && to + 1 < text.size() && text.at(to + 1) == u'\n' ? to + 2 : to + 1;
    }
    return size;
}

void BubbleText::paint(QPainter* painter, const QString& text, const std::vector<BubbleTextLine>& lines, const QRect& box,
                       Qt::LayoutDirection screenDirection) const
{
    const bool rightToLeft = text.isRightToLeft();
    const int height = lineHeight();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const BubbleTextLine& line = lines[i];
        if (line.length == 0)
            continue;
        QTextLayout layout(text.mid(line.start, line.length));
        const qreal width = layOutLine(layout, font_, rightToLeft).naturalTextWidth();
        const qreal x = screenDirection == Qt::RightToLeft ? box.x() + box.width() - width : box.x();
        layout.draw(painter, QPointF(x, box.y() + int(i) * height));
    }
}

} // namespace ui
