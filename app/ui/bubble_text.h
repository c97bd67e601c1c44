#pragma once
// The text of a message bubble (the chat's and the SMS conversation's), broken into lines and painted by
// one rule, so that a bubble is measured exactly as it is painted: LF, CR, CRLF, U+2028 and U+2029 each
// end a line; a paragraph breaks at spaces, and inside a word only when the word is wider than a line.
// Every line is painted on its own, in the direction of the whole text, at the bubble's leading edge
// for the screen's direction.
//
// Its rooms: bubble_line_breaking.cpp breaks the lines, bubble_row_estimate.cpp estimates rows it does
// not show, bubble_stand_ins.cpp shapes lines with colour emoji, bubble_emoji_cache.cpp keeps the emoji
// images, bubble_paint.cpp paints, selectable_bubble_text.h lays a bubble's text over it as selectable
// text; bubble_text_parts.h holds what they share.

#include <QCache>
#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QRawFont>
#include <QSet>
#include <QString>
#include <QTextLayout>

#include <functional>
#include <memory>
#include <utility>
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
    // How many lines `text` likely takes, for a list to size rows it does not show (the rows it shows take
    // breakText's lines). A paragraph that breaks only at its spaces, with no word wider than a line, is
    // taken from its words' advances, only a line they bring to the edge measured as it is painted; any
    // other (ideographs, emoji, syllables, a tab, a long token) between the places the line-breaking rules
    // allow, from the advances of the words of letters there, kept per word, and of the other characters, kept
    // per character (a sign after a letter as that letter's fonts draw it): no line is shaped, and no emoji is
    // drawn or decoded but the first time it is met. A paragraph of hundreds of thousands of characters is taken in
    // proportion to its first stretch.
    BubbleTextSize estimateText(const QString& text, int width) const;

    // Paints `lines` of `text` one under another from the top of `box`, each line at the box's leading
    // edge for `screenDirection` (the left in a left-to-right screen), from the whole device pixel nearest
    // it (so a line is drawn alike wherever and however it is painted, at any scale).
    // The characters [selectionStart, selectionEnd) of the text are painted in the palette's highlight. When
    // `reach` is given (in the painter's coordinates), only the lines that cross it are painted.
    // A line is shaped once and drawn from its glyphs kept, on the bubble itself as Qt draws its whole line
    // (its blending included): the lines' glyphs are kept within a memory budget, the least recently painted
    // going first. A selected line is laid out and drawn afresh. A colour emoji is decoded once in each size,
    // fraction of a pixel and pixel ratio, and drawn from that wherever it stands (within a budget of its own).
    void paint(QPainter* painter, const QString& text, const std::vector<BubbleTextLine>& lines, const QRect& box,
               Qt::LayoutDirection screenDirection, int selectionStart = 0, int selectionEnd = 0, const QPalette* palette = nullptr,
               const QRect& reach = {}) const;
    // The place in `text` (between two characters) nearest `point`, for lines painted in `box` as paint()
    // paints them.
    int positionAt(const QString& text, const std::vector<BubbleTextLine>& lines, const QRect& box, Qt::LayoutDirection screenDirection,
                   const QPoint& point) const;
    // Lets go of the painted lines and glyphs: a list calls it when its width, its colours, its language, its
    // font or its screen change, when the lines it painted will not be painted again.
    void dropPainted() const { dropPainted(false); }
    // The same when only the lines break anew (a list's width changed) or a list closed: what any line draws again
    // is kept within small budgets (the images of the colour emoji drawn last, the pieces of lines laid out last, how
    // emoji are drawn beside each script), so that the lines broken or opened next do not decode or shape it again.
    void dropLines() const { dropPainted(true); }
    // The same, when `event` tells a list that its colours, style, font, language or screen changed.
    void dropPaintedOn(const QEvent* event) const;
    // dropLines(), once `list` is gone, and the widths of the lines it measured: a screen closed gives back the memory
    // its lines and emoji took (what Qt decoded emoji from included), but for what dropLines() keeps.
    void dropPaintedWith(const QObject* list) const;

private:
    void dropPainted(bool keepingPieces) const;
    // Widths of texts, looked up by their hash and compared in place: no copy of a text already
    // measured. Emptied when it holds `limit` texts.
    class WidthCache {
    public:
        explicit WidthCache(qsizetype limit)
            : limit_(limit)
        {
        }
        void clear() { widths_.clear(); }
        qreal width(QStringView text, bool rightToLeft, const auto& measure)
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

    private:
        struct Entry {
            QString text;
            qreal width = 0;
        };
        QHash<size_t, Entry> widths_;
        qsizetype limit_;
    };

    enum class Breaking { Measured, Estimated, LaidOut };
    BubbleTextSize breakLines(const QString& text, int width, std::vector<BubbleTextLine>* lines, Breaking breaking) const;
    // The width of `line` as paint() paints it; `kept`, its glyphs are kept for its paint.
    qreal paintedWidth(QStringView line, bool rightToLeft, bool kept) const;
    template <typename AddLine>
    void breakByLayout(const QString& text, qsizetype from, qsizetype to, int width, bool rightToLeft, bool whole,
                       const AddLine& addLine) const;
    // The lines of a paragraph [from, to) of emoji, spaces and words that break only after their spaces, from
    // the advances of its emoji and words kept one by one: false, and no line added, for any other paragraph
    // (one without emoji included). An estimate takes a number from its digits.
    template <typename AddLine>
    bool breakByClusters(const QString& text, qsizetype from, qsizetype to, int width, bool estimated, const AddLine& addLine) const;
    // The estimate of one paragraph from its characters' advances: its lines are added to `size`.
    void estimateByCharacters(QStringView paragraph, int width, BubbleTextSize& size) const;
    qreal characterAdvance(char32_t c) const;
    // Loads the fonts of the next of the common scripts (and their advances), one script each time the event loop is
    // idle, from the first paint on: the first room of a script the user opens then meets its fonts loaded.
    void warmScripts(std::size_t next = 0) const;
    // Whether `word` is of ASCII digits only; and the advance of such a number from its digits' advances and what
    // each pair of them adds (their kerning), for an estimate: nearly every number is a word not met before.
    static bool isNumber(QStringView word);
    qreal numberAdvance(QStringView number) const;
    // The advance of a word, a letter or a few, shaped alone (kept by its text).
    qreal advanceOf(QStringView piece) const;
    // The advance of a word of a line: a number's is not kept, and an estimate takes it from its digits.
    qreal wordAdvance(QStringView word, bool estimated) const;
    // The advance of `c`, a sign of no script of its own (`alone` wide alone) or a mark no font draws, after
    // `letter`: a text layout draws it by the fonts of the letter's script, which for some scripts (Devanagari,
    // Tamil, ...) are only those that shape that script.
    qreal advanceAfter(char32_t letter, char32_t c, qreal alone) const;

    // Glyphs of a line, placed `x` from its start.
    struct PlacedRuns {
        QList<QGlyphRun> runs;
        qreal x = 0;
        qreal y = 0; // down from where the runs' own line put its baseline
    };
    // A line as paint() draws it: its glyphs, placed as a layout of the whole line places them, and its width.
    struct PaintedLine {
        std::vector<PlacedRuns> glyphs;
        qreal width = 0;
    };
    using PaintedKey = std::pair<QString, bool>; // a line and whether its text runs right to left
    PaintedLine paintedLine(QStringView line, bool rightToLeft) const;
    // The glyphs of a laid out `line` of `text`, in the order its layout draws them.
    // `swap` (when given) answers for a letter at a place whether it is drawn by other glyphs than the line's, and
    // gives them: they stand alone in the order.
    using Swap = std::function<bool(qsizetype at, QStringView letter, PlacedRuns& placed)>;
    static std::vector<PlacedRuns> inDrawingOrder(const QTextLine& line, QStringView text, const Swap& swap = {});
    // A piece of a line laid out alone: its glyphs from (0, 0), its advance (spaces included), its width as a
    // line (a last letter that reaches past its advance included) and its ascent (the highest of its fonts').
    struct Piece {
        QList<QGlyphRun> runs;
        qreal advance = 0;
        qreal width = 0;
        qreal ascent = 0;
    };
    Piece piece(QStringView text) const;
    // The glyphs and width of a line of emoji and left-to-right text, from its pieces (the text between
    // emoji, and each emoji) laid out once each: false for any other line.
    bool byPieces(QStringView line, bool rightToLeft, std::vector<PlacedRuns>& glyphs, qreal& width) const;
    // How much of `emoji`, laid out alone, a colour font draws.
    enum class Colour { None, Partly, Whole };
    Colour colourAlone(QStringView emoji) const;
    // Whether a line draws `emoji` from a colour font where it follows `letter` (0 for none) and signs of no script:
    // a text layout shapes a sign with the letter before it, and the fonts of a script it must shape by their
    // rules (Devanagari, Tamil, ...) draw what follows its letters on their own, an emoji they lack as boxes.
    bool drawnInColour(QStringView emoji, char32_t letter) const;
    // A line with emoji laid out by its pieces: its glyphs and width.
    struct Arranged {
        std::vector<PlacedRuns> glyphs;
        qreal width = 0;
    };
    bool arranged(QStringView line, bool rightToLeft, Arranged& out) const;
    // A line with colour emoji laid out whole with their breaking stand-ins in their places (as wide, of the same
    // direction and script, drawn by no colour font), each stand-in's glyph then swapped for its emoji's, so that no
    // colour bitmap is decoded to lay it out: false where a stand-in could move a letter or the baseline.
    bool byStandIns(QStringView line, bool rightToLeft, Arranged& out) const;
    // A paragraph for a text layout to break, its colour emoji standing as signs that break alike and are as wide
    // (`spacing` receives their letter spacing): as long as the paragraph, each character in its place.
    QString breakingStandIns(QStringView paragraph, QList<QTextLayout::FormatRange>& spacing) const;

    // A colour glyph (an emoji of a bitmap font) as the painter draws it, in device pixels, and where that
    // lies from the device pixel its pen position falls in; kept for each fraction of a pixel the pen position
    // takes there, as far as the painter tells fractions apart (see colourGlyph).
    struct GlyphImage {
        QImage image;
        QPoint offset;
    };
    // A glyph by its font's identity (its header) and size: the key holds no font, so a font and the glyphs it
    // decoded go once nothing draws with it.
    struct GlyphKey {
        QByteArray font;
        qreal pixelSize = 0;
        quint32 glyph = 0;
        QPoint fraction;
        qreal pixelRatio = 1;
        bool operator==(const GlyphKey&) const = default;
        friend size_t qHash(const GlyphKey& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.font, key.pixelSize, key.glyph, key.fraction.x(), key.fraction.y(), key.pixelRatio);
        }
    };
    // `identity` is the identity of the run's font; `fraction` is in 1024ths of a device pixel.
    GlyphImage colourGlyph(const QGlyphRun& run, const QByteArray& identity, quint32 glyph, const QPoint& fraction, qreal pixelRatio) const;
    // A colour font the glyphs not kept are drawn with: the same face with an engine of its own, so that what Qt
    // keeps in an engine of the glyphs it drew (the decoded bitmaps) goes with it, and not with the
    // application's fonts. Replaced once it drew `kept` glyphs (in a pixel ratio each), let go of with the
    // glyphs drawn.
    struct Decoder {
        static constexpr qsizetype kept = 64;
        QRawFont font;
        QSet<quint64> drawn; // each glyph it drew, and the pixel ratio
    };
    // Draws the glyphs of a line with its top left at the device pixel `origin` of `painter` (whose device
    // transform is a scale by `pixelRatio`), each colour glyph from its kept image.
    void drawLine(QPainter* painter, const std::vector<PlacedRuns>& glyphs, const QPoint& origin, qreal pixelRatio) const;

    QFont font_;
    QFontMetrics metrics_;
    QFontMetricsF metricsF_;
    mutable WidthCache advances_{50'000};
    mutable WidthCache lineWidths_{5'000};
    // How much of an emoji a colour font draws alone (a Colour), by its text.
    mutable WidthCache colourAlone_{5'000};
    // The advance of each character met, by its code point (those of the Basic Multilingual Plane in place,
    // negative until measured).
    mutable std::vector<float> basicAdvances_;
    mutable QHash<char32_t, qreal> otherAdvances_;
    // By script: whether signs after its letters are drawn otherwise than alone (-1 until asked); and their
    // advances there, by script and sign.
    mutable std::vector<qint8> scriptsApart_;
    mutable std::vector<float> digitPairs_; // what each pair of digits adds, by 10 × first + second
    mutable bool warming_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true); // for what is left to do while idle

    mutable QHash<quint64, qreal> advancesAfter_;
    // The lines painted, their glyphs' cost in bytes.
    mutable QCache<PaintedKey, PaintedLine> painted_{32 << 20};
    // The colour glyphs drawn, their cost in bytes: a bitmap font's glyph is decoded each time the painter
    // draws it.
    mutable QCache<GlyphKey, GlyphImage> glyphs_{8 << 20};
    // The fonts they are drawn with, by the identity and size of the fonts they stand for.
    mutable QHash<std::pair<QByteArray, qreal>, Decoder> decoders_;
    // Whether a colour font (by its identity, size and the pixel ratio) is drawn alike wherever across a pixel its pen
    // position falls.
    mutable QHash<std::pair<QByteArray, std::pair<qreal, qreal>>, bool> alikeAcross_;
    // The pieces of lines laid out, by their text.
    mutable QCache<QString, Piece> pieces_{20'000};
    // Whether an emoji is drawn in colour after a letter, by the letter's script and the emoji.
    mutable QCache<std::pair<int, QString>, bool> colourAfter_{1'000};
    // The lines with emoji measured and not painted yet, by their text and direction: their glyphs and width.
    mutable QCache<std::pair<QString, bool>, Arranged> measured_{2'000};
    // A word of emoji as a paragraph broken by its clusters takes it: its letters (each where it starts, its length
    // and advance), or none where one of them is not an emoji drawn as it is alone. Kept by the word and the script of
    // the letter before it: a room of thousands of messages, or a message of millions of emoji, meets each many times.
    struct EmojiWord {
        QString text;
        int script = 0;
        bool drawn = false;
        struct Letter {
            qsizetype start = 0;
            qsizetype length = 0;
            qreal advance = 0;
        };
        std::vector<Letter> letters;
        char32_t lastLetter = 0; // its last character of a script of its own, if any
    };
    const EmojiWord& emojiWord(QStringView word, char32_t letter) const;
    mutable QHash<size_t, EmojiWord> emojiWords_;
};

} // namespace ui
