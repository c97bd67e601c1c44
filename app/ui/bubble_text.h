#pragma once
// The text of a message bubble (the chat's and the SMS conversation's), broken into lines and painted by
// one rule, so that a bubble is measured exactly as it is painted: LF, CR, CRLF, U+2028 and U+2029 each
// end a line; a paragraph breaks at spaces, and inside a word only when the word is wider than a line.
// Every line is painted on its own, in the direction of the whole text, at the bubble's leading edge
// for the screen's direction.

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QString>

#include <vector>

class QPainter;
class QRect;

namespace ui {

// A line break of a message: LF, CR (alone or before LF), a line or a paragraph separator.
bool isLineBreak(QChar c);

// One line of a bubble's text: its characters [start, start + length) of the text.
struct BubbleTextLine {
    int start = 0;
    int length = 0;
};

// The number of lines of a bubble's text and the widest line's painted width.
struct BubbleTextSize {
    int lines = 0;
    int widest = 0;
};

// The lines of bubble texts in one font. It keeps the widths it measured (of words and of whole lines):
// a list measures thousands of bubbles before its first paint. For the interface thread only.
class BubbleText {
public:
    explicit BubbleText(const QFont& font);

    const QFont& font() const { return font_; }
    // The height of each line.
    int lineHeight() const { return metrics_.lineSpacing(); }

    // The lines of `text` in a box `width` wide; `lines` (when given) receives each line. The lines are
    // the same whether or not they are asked for.
    BubbleTextSize breakText(const QString& text, int width, std::vector<BubbleTextLine>* lines = nullptr) const;
    // The same, every paragraph broken by a text layout: the lines breakText's word-by-word path, kept for
    // speed, must give alike.
    BubbleTextSize layOutText(const QString& text, int width, std::vector<BubbleTextLine>* lines = nullptr) const;

    // Paints `lines` of `text` one under another from the top of `box`, each line at the box's leading
    // edge for `screenDirection` (the left in a left-to-right screen).
    void paint(QPainter* painter, const QString& text, const std::vector<BubbleTextLine>& lines, const QRect& box,
               Qt::LayoutDirection screenDirection) const;

private:
    // Widths of texts, looked up by their hash and compared in place: no copy of a text already
    // measured. Emptied when it holds `limit` texts.
    class WidthCache {
    public:
        explicit WidthCache(qsizetype limit)
            : limit_(limit)
        {
        }
        qreal width(QStringView text, bool rightToLeft, const auto& measure);

    private:
        struct Entry {
            QString text;
            qreal width = 0;
        };
        QHash<size_t, Entry> widths_;
        qsizetype limit_;
    };

    BubbleTextSize breakLines(const QString& text, int width, std::vector<BubbleTextLine>* lines, bool wordByWord) const;
    qreal paintedWidth(QStringView line, bool rightToLeft) const;
    template <typename AddLine>
    void breakByLayout(const QString& text, qsizetype from, qsizetype to, int width, bool rightToLeft, const AddLine& addLine) const;

    QFont font_;
    QFontMetrics metrics_;
    QFontMetricsF metricsF_;
    mutable WidthCache advances_{50'000};
    mutable WidthCache lineWidths_{5'000};
};

} // namespace ui
