// A bubble's text painted as Qt draws each of its lines whole, broken as a text layout breaks it, and
// selected by whole letters: with the fonts the test chooses (QUENRIDGE_TEST_FONTS, tests/fonts/font_sets.h),
// so it judges alike on every machine, and with the machine's own.
#include "test_main.h"
#include "bubble_texts.h"
#include "../../fonts/font_sets.h"
#include "../../fonts/tall_symbols.h"
#include "ui/selectable_bubble_text.h"

#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"

#include <QGlyphRun>
#include <QMap>
#include <QPainter>
#include <QRandomGenerator>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

class TestChatBubblePaint : public QObject {
    Q_OBJECT

public:
    static void initMain() { testfonts::chooseFontSet(); }

private slots:
    // The test's own fallback font, taller than the bubble's, added before any text is laid out: every font
    // resolved in the suite finds it among its fallbacks from the first.
    void initTestCase()
    {
        QVERIFY2(testfonts::fontSetProblem().isEmpty(), qPrintable(testfonts::fontSetProblem()));
        QVERIFY(!testfonts::tallSymbols().isEmpty());
    }

    // A painted line is kept and copied on the next paint: over random texts of every script (and a room's
    // emoji sequences, a page of distinct emoji, letters carrying marks far above and below their line, and
    // symbols drawn by a fallback font taller than the text's, beside words and emoji of either direction),
    // in each ink, at two widths, mirrored and not, on screens of 1, 1.25, 1.5, 2 and 3 device pixels to
    // the pixel, a bubble painted from the lines kept (after other bubbles and inks filled the store), and one
    // painted for the first time (its emoji drawn from the glyphs kept), is pixel for pixel the bubble Qt
    // draws itself, each line laid out alone from the whole device pixel nearest its leading edge. Selecting
    // a line's last letter moves nothing else of the line.
    // A row per scale (rows run apart, each far within its time-out): the lines painted at it, and the scale
    // its selection rows take (none where the row's is past them).
    void keptLinesPaintAsFreshOnes_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<qreal>("selectionRatio");
        QTest::newRow("1") << 1.0 << 1.0;
        QTest::newRow("1.25") << 1.25 << 1.25;
        QTest::newRow("1.5") << 1.5 << 1.5;
        QTest::newRow("2") << 2.0 << 1.75;
        QTest::newRow("3") << 3.0 << 0.0;
    }
    void keptLinesPaintAsFreshOnes()
    {
        QFETCH(const qreal, ratio);
        QFETCH(const qreal, selectionRatio);
        QFont font = styles::dmSansFont(15);
        font.setFamilies({styles::dmSans(), "Apple Color Emoji", "Segoe UI Emoji", "Noto Color Emoji", "Android Emoji"});
        const ui::BubbleText bubble(font);
        // The same with a fallback of the test's own, taller than the text font, for the symbols it draws: on
        // any machine a line of them stands on a lower baseline than its words alone would.
        QVERIFY(!testfonts::tallSymbols().isEmpty());
        QFont tallFont = font;
        tallFont.setFamilies(
            {styles::dmSans(), testfonts::tallSymbols(), "Apple Color Emoji", "Segoe UI Emoji", "Noto Color Emoji", "Android Emoji"});
        const ui::BubbleText tallBubble(tallFont);
        QVERIFY(QFontMetricsF(tallFont).ascent() == QFontMetricsF(font).ascent());
        QList<std::pair<QString, QString>> texts = bubbletest::randomTexts(20261222, 24);
        texts.append(bubbletest::everyScriptTexts(20261230, 8));
        // Emoji sequences after letters of scripts beside which Qt's letter boundaries split them: each is one
        // glyph.
        const QString sequences = QStringLiteral(
                                      "ཐུགས 👋🏽 नमस्ते 👨\u200D👩\u200D👧 สวัสดี 🇹🇭 ") +
            QStringLiteral("ཐུགས👍🏿 क्षमा🇮🇳 ขอบคุณ1\uFE0F\u20E3 ");
        texts.append({"emoji sequences after Tibetan, Devanagari and Thai", sequences.repeated(3)});
        texts.append(
            {"emoji sequences", QStringLiteral("👍🎉😀 👋🏽🇸🇦❤️ 👨\u200D👩\u200D👧 1\uFE0F\u20E3 ").repeated(9)});
        // Lines in a font of CFF outlines (Noto Sans CJK draws these where it is installed), no emoji: blended on
        // the bubble as Qt blends them, never drawn apart and copied.
        texts.append({"CJK, no emoji", QStringLiteral("会议明天下午三点开始。请带合同，谢谢！ありがとう확인감사").repeated(5)});
        texts.append({"Tibetan", QStringLiteral("བཀྲ་ཤིས་བདེ་ལེགས། ཐུགས་རྗེ་ཆེ། ").repeated(6)});
        // Emoji beside words of scripts that join and reorder, spaces on either side of them or none.
        texts.append({"Arabic with emoji",
                      QStringLiteral("مرحبا 👍 بكم 🎉🎉 شكرا❤️ فاتورة ١٢٣٤ 🇸🇦 ").repeated(5)});
        texts.append({"Devanagari with emoji",
                      QStringLiteral("नमस्ते 🙏 धन्यवाद😀 क्षमा 👋🏽 ").repeated(6)});
        // An emoji takes the script of the letter before it (or, first in its line, after it): drawn by that
        // script's fonts, in colour or as boxes.
        texts.append({"Tibetan with emoji", QStringLiteral("བཀྲ་ཤིས 🚗 ལེགས👍 ཐུགས 🎉🎉 ").repeated(5)});
        texts.append({"emoji before Devanagari", QStringLiteral("😀 नमस्ते 🙏 ok 🚗 ").repeated(5)});
        texts.append({"left to right with emoji among right to left words",
                      QStringLiteral("invoice 👍 فاتورة 🎉 paid شكرا 😂 Room 4B 🚗 नमस्ते ").repeated(4)});
        texts.append({"right to left with emoji among left to right words",
                      QStringLiteral("شكرا 👍 invoice 🎉 فاتورة paid 😂 ١٢٣٤ 🚗 Привет ").repeated(4)});
        QString page;
        for (char32_t c = 0x1F600; c < 0x1F680; ++c)
            page += QString::fromUcs4(&c, 1) + (c % 7 == 0 ? QStringLiteral(" ok ") : QString());
        texts.append({"a page of emoji", page});
        // The last letter of a line reaching past its advance: the line is as wide as Qt makes it.
        texts.append({"a last letter past its advance", QStringLiteral("Łódź ősz şeker 😀 ğüç 👍 Ǻ")});
        texts.append({"a last letter past its advance, after emoji", QStringLiteral("ok 😀 fj 👍 f")});
        texts.append({"a last letter far past its advance", QStringLiteral("Zaplaťte do pátku, ať\nok 👍 ť\n😀 ať")});
        // The rows of the taller fallback (their names say so).
        const QString taller = QStringLiteral("taller fallback: ");
        texts.append({"symbols of a fallback font among words and emoji", QStringLiteral("ok 🙼🙽🙾🙿 ok 😀 done ").repeated(6)});
        texts.append({taller + "symbols among words and emoji", QStringLiteral("ok 🞀🞁🞂🞃 ok 😀 done ").repeated(6)});
        texts.append({taller + "arrows beside emoji", QStringLiteral("⮜ back ⮞ 👍 next ⮝⮟🎉 ok ").repeated(5)});
        texts.append({taller + "a symbol ending a line", QStringLiteral("Łódź 😀 ok 🞃")});
        texts.append({taller + "symbols among right to left words",
                      QStringLiteral("شكرا 🞀 فاتورة 😀 ⮜⮝ مرحبا 👍 ").repeated(5)});
        texts.append({taller + "symbols in a left to right line with Arabic",
                      QStringLiteral("invoice 🞁 فاتورة 🎉 paid ⮞ ").repeated(4)});
        const auto bubbleOf = [&](const QString& name) -> const ui::BubbleText& { return name.startsWith(taller) ? tallBubble : bubble; };
        const QString above = QString(QChar(0x0301)).repeated(14);
        const QString below = QString(QChar(0x0316)).repeated(14);
        texts.append(
            {"stacked marks",
             (QStringLiteral("a") + above + QStringLiteral("b") + below + QStringLiteral(" x") + above + below + QStringLiteral(" plain "))
                 .repeated(4)});
        // A fresh paint by Qt, on the device's pixels: each line laid out alone, in the text's direction, from
        // the whole device pixel nearest the leading edge.
        const auto fresh = [&](QPainter& painter, qreal ratio, const ui::BubbleText& bubble, const QString& text,
                               const std::vector<ui::BubbleTextLine>& lines, const QRect& box, Qt::LayoutDirection direction) {
            bubbletest::paintAsQtLines(painter, ratio, bubble.font(), bubble.lineHeight(), text, lines, box, direction);
        };
        // Alike to a level of a colour channel: a translucent ink blended once onto the bubble, or first onto
        // nothing and then onto the bubble, rounds a pixel's last bit either way.
        const auto alike = [](const QImage& a, const QImage& b) {
            if (a.size() != b.size())
                return false;
            for (int y = 0; y < a.height(); ++y) {
                const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
                const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
                for (int x = 0; x < a.width(); ++x)
                    if (std::max({std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])),
                                  std::abs(qBlue(p[x]) - qBlue(q[x]))}) > 1)
                        return false;
            }
            return true;
        };
        const QList<QColor> inks{ColorManager::material::black87, ColorManager::white};
        // Room around the bubble for marks that reach far past their lines.
        constexpr int room = 64;
        QMap<QString, QString> differ; // by the text's name, the first case where it differs
        for (const int width : {330, 536})
            for (int round = 0; round < 2; ++round) // the second round paints from the lines kept
                for (const auto& [name, text] : texts)
                    for (const QColor& ink : inks)
                        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                            // The wide bubble at whole ratios; the second ink left to right, once.
                            if ((width != 330 && ratio != 1 && ratio != 2) ||
                                (ink != inks.first() && (round == 1 || direction == Qt::RightToLeft)))
                                continue;
                            const ui::BubbleText& bubble = bubbleOf(name);
                            std::vector<ui::BubbleTextLine> lines;
                            bubble.breakText(text, width, &lines);
                            const QRect box(17, 9 + room, width, int(lines.size()) * bubble.lineHeight());
                            const auto picture = [&](const auto& draw, qreal pixelRatio) {
                                QImage image((QSizeF(width + 34, box.height() + 18 + 2 * room) * ratio).toSize(), QImage::Format_RGB32);
                                image.setDevicePixelRatio(pixelRatio);
                                image.fill(ColorManager::mainColor);
                                QPainter painter(&image);
                                painter.setPen(ink);
                                draw(painter);
                                return image;
                            };
                            const QImage kept = picture([&](QPainter& p) { bubble.paint(&p, text, lines, box, direction); }, ratio);
                            const QImage drawn = picture([&](QPainter& p) { fresh(p, ratio, bubble, text, lines, box, direction); }, 1);
                            if (!alike(kept, drawn) && !differ.contains(name))
                                differ.insert(name,
                                              QStringLiteral("%1 px, ratio %2, round %3, %4, %5")
                                                  .arg(width)
                                                  .arg(ratio)
                                                  .arg(round)
                                                  .arg(ink.name(QColor::HexArgb))
                                                  .arg(direction == Qt::RightToLeft ? "mirrored" : "left to right"));
                        }
        // Every text that differs, with the first case where it does.
        QStringList named;
        for (auto it = differ.cbegin(); it != differ.cend(); ++it)
            named << it.key() + QStringLiteral(" (") + it.value() + u')';
        QVERIFY2(differ.isEmpty(),
                 qPrintable(QStringLiteral("%1 of %2 texts differ from Qt's lines: %3")
                                .arg(differ.size())
                                .arg(texts.size())
                                .arg(named.join(QStringLiteral("; ")))));
        // Selecting the last letter of each line (of an SMS, whose bubbles are selectable) repaints that letter
        // and nothing else of the line, at the row's scale.
        QPalette colours;
        colours.setColor(QPalette::Highlight, Qt::blue);
        colours.setColor(QPalette::HighlightedText, Qt::white);
        QList<std::pair<const ui::BubbleText*, QString>> selectable;
        if (selectionRatio > 0)
            selectable = {{&bubble, page},
                          {&bubble, QStringLiteral("Your table for four is ready at 7:30, see you soon ").repeated(4)},
                          {&tallBubble, QStringLiteral("ok 🞀🞁🞂🞃 ok 😀 done ").repeated(6)}};
        for (const auto& [owner, text] : selectable) {
            const ui::BubbleText& bubble = *owner;
            std::vector<ui::BubbleTextLine> lines;
            bubble.breakText(text, 330, &lines);
            const QRect box(17, 9, 330, int(lines.size()) * bubble.lineHeight());
            const auto picture = [&](int selectionStart, int selectionEnd) {
                QImage image((QSizeF(364, box.height() + 18) * selectionRatio).toSize(), QImage::Format_RGB32);
                image.setDevicePixelRatio(selectionRatio);
                image.fill(Qt::white);
                QPainter painter(&image);
                painter.setPen(Qt::black);
                bubble.paint(&painter, text, lines, box, Qt::LeftToRight, selectionStart, selectionEnd, &colours);
                return image;
            };
            const QImage plain = picture(0, 0);
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const ui::BubbleTextLine& line = lines[i];
                QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, text.mid(line.start, line.length));
                letters.toEnd();
                const int last = line.start + int(letters.toPreviousBoundary());
                const QImage selected = picture(last, line.start + line.length);
                // Where the selected letter lies on the line.
                QTextLayout layout(text.mid(line.start, line.length), bubble.font());
                layout.beginLayout();
                const QTextLine laidOut = layout.createLine();
                layout.endLayout();
                const qreal from = box.x() + laidOut.cursorToX(last - line.start) - 2;
                int moved = 0;
                for (int y = 0; y < plain.height(); ++y)
                    for (int x = 0; x < plain.width(); ++x)
                        if (x / selectionRatio < from && plain.pixel(x, y) != selected.pixel(x, y))
                            ++moved;
                QVERIFY2(moved == 0,
                         qPrintable(QStringLiteral("selectionRatio %1, line %2: %3 pixels before the selected letter changed")
                                        .arg(selectionRatio)
                                        .arg(i)
                                        .arg(moved)));
            }
        }
        // Dropped, the lines are drawn again alike.
        const ui::BubbleText& last = bubbleOf(texts.last().first);
        last.dropPainted();
        std::vector<ui::BubbleTextLine> lines;
        const QString& text = texts.last().second;
        last.breakText(text, 330, &lines);
        QImage once(400, int(lines.size()) * last.lineHeight(), QImage::Format_ARGB32_Premultiplied);
        once.fill(Qt::white);
        QImage again = once;
        for (QImage* image : {&once, &again}) {
            QPainter painter(image);
            painter.setPen(Qt::black);
            last.paint(&painter, text, lines, QRect(0, 0, 330, image->height()), Qt::LeftToRight);
        }
        QVERIFY(alike(once, again));
    }

    // The emoji a bubble decodes are given back with its lines: a page of colour emoji not drawn before, painted
    // at every ratio and let go of (as a closed room lets go), leaves the heap as it found it, give or take what
    // Qt keeps of metrics: none of the decoded images stays in Qt's fonts, outside the bubble's budget for them.
    void decodedEmojiAreGivenBack()
    {
#if defined(__GLIBC__)
        QFont font = styles::dmSansFont(15);
        font.setFamilies({styles::dmSans(), "Apple Color Emoji", "Segoe UI Emoji", "Noto Color Emoji", "Android Emoji"});
        const ui::BubbleText bubble(font);
        // The emoji a colour font draws whole (no other font is loaded on the way).
        QList<char32_t> emoji;
        for (char32_t c = 0x1F300; c < 0x1F700; ++c) {
            QTextLayout layout(QString::fromUcs4(&c, 1), font);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            const QList<QGlyphRun> runs = layout.glyphRuns();
            if (!runs.isEmpty() && std::all_of(runs.begin(), runs.end(), [](const QGlyphRun& run) {
                    return !run.rawFont().fontTable("CBDT").isEmpty() || !run.rawFont().fontTable("sbix").isEmpty();
                }))
                emoji << c;
        }
        if (emoji.size() < 200)
            QSKIP("no colour emoji font in this set");
        const auto heap = [] {
            const struct mallinfo2 in = mallinfo2();
            return qint64(in.uordblks + in.hblkhd);
        };
        const auto paintAll = [&](qsizetype from, qsizetype to) {
            QString text;
            for (qsizetype i = from; i < to; ++i)
                text += QString::fromUcs4(&emoji[i], 1) + (i % 6 == 0 ? QStringLiteral(" ") : QString());
            std::vector<ui::BubbleTextLine> lines;
            bubble.breakText(text, 330, &lines);
            const QRect box(7, 5, 330, int(lines.size()) * bubble.lineHeight());
            for (const qreal ratio : {1.0, 1.25, 1.5, 2.0, 3.0}) {
                QImage image((QSizeF(350, box.height() + 10) * ratio).toSize(), QImage::Format_RGB32);
                image.setDevicePixelRatio(ratio);
                image.fill(Qt::white);
                QPainter painter(&image);
                painter.setPen(Qt::black);
                bubble.paint(&painter, text, lines, box, Qt::LeftToRight);
            }
            bubble.dropPainted();
        };
        // The fonts set up for shaping and drawing by a few of them first.
        paintAll(0, 12);
        const qint64 before = heap();
        paintAll(12, emoji.size());
        const qint64 held = heap() - before;
        QVERIFY2(held < (1 << 20),
                 qPrintable(QStringLiteral("%1 emoji: %2 MB held").arg(emoji.size()).arg(double(held) / (1 << 20), 0, 'f', 2)));
#else
        QSKIP("the heap is read from glibc");
#endif
    }

    // The bubble breaks its text word by word where it can, for speed, and by a text layout where it must:
    // over seeded random texts (tabs, every line break, Arabic, Persian, emoji, over-wide words), in the
    // chat's font and a smaller one, at widths from 90 to 700 px, the lines it paints are the lines the
    // layout gives every paragraph, pixel for pixel.
    void wordByWordBreaksAsTheLayout()
    {
        QFont chat = styles::dmSansFont(15);
        chat.setFamilies({styles::dmSans(), "Apple Color Emoji", "Segoe UI Emoji", "Noto Color Emoji", "Android Emoji"});
        const QList<std::pair<QString, QString>> texts = bubbletest::randomTexts(20261216, 30);
        for (const auto& [fontName, font] : {std::pair{"the chat's font", chat}, std::pair{"a smaller font", styles::dmSansFont(13)}}) {
            const ui::BubbleText bubble(font);
            const auto painted = [&](const QString& text, const std::vector<ui::BubbleTextLine>& lines, int width) {
                QImage image(width, int(lines.size()) * bubble.lineHeight(), QImage::Format_RGB32);
                image.fill(Qt::white);
                QPainter painter(&image);
                painter.setFont(font);
                painter.setPen(Qt::black);
                bubble.paint(&painter, text, lines, image.rect(), Qt::LeftToRight);
                return image;
            };
            for (const auto& [name, text] : texts)
                for (int width = 90; width <= 700; width += 37) {
                    std::vector<ui::BubbleTextLine> fast;
                    std::vector<ui::BubbleTextLine> laidOut;
                    bubble.breakText(text, width, &fast);
                    bubble.layOutText(text, width, &laidOut);
                    if (painted(text, fast, width) == painted(text, laidOut, width))
                        continue;
                    std::size_t at = 0;
                    while (at < fast.size() && at < laidOut.size() && fast[at].start == laidOut[at].start &&
                           fast[at].length == laidOut[at].length)
                        ++at;
                    const auto lineOf = [&text](const std::vector<ui::BubbleTextLine>& lines, std::size_t i) {
                        return i < lines.size() ? text.mid(lines[i].start, lines[i].length) : QStringLiteral("(none)");
                    };
                    QFAIL(qPrintable(QStringLiteral("%1, %2 px, %3: line %4 is \"%5\", the layout's \"%6\"")
                                         .arg(name)
                                         .arg(width)
                                         .arg(QLatin1String(fontName))
                                         .arg(at)
                                         .arg(lineOf(fast, at), lineOf(laidOut, at))));
                }
        }
    }

    // Shift with the arrows selects whole letters, as they are drawn: an emoji after a Tibetan, Indic or Thai
    // letter, which Qt's letter boundaries would cut between the halves of its surrogate pair or between the
    // parts of its sequence, is taken whole, and copies as it reads.
    void arrowsSelectWholeLetters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fromTheEnd");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("selected");
        QTest::newRow("after Latin") << QStringLiteral("a 👍 ok") << false << 3 << QStringLiteral("a 👍");
        QTest::newRow("after Tibetan") << QStringLiteral("ས 👍 ok") << false << 3 << QStringLiteral("ས 👍");
        QTest::newRow("after Devanagari") << QStringLiteral("न 😀 ok") << false << 3 << QStringLiteral("न 😀");
        QTest::newRow("back over it") << QStringLiteral("ས 🚗") << true << 1 << QStringLiteral("🚗");
        // Sequences Qt's letter boundaries split beside Tibetan, Indic and Thai letters: one letter each.
        QTest::newRow("skin tone after Tibetan") << QStringLiteral("ས 👋🏽 ok") << false << 3 << QStringLiteral("ས 👋🏽");
        QTest::newRow("back over a skin tone") << QStringLiteral("ཐུགས 👋🏽") << true << 1 << QStringLiteral("👋🏽");
        QTest::newRow("back over a family") << QStringLiteral("नमस्ते 👨\u200D👩\u200D👧") << true << 1 << QStringLiteral("👨\u200D👩\u200D👧");
        QTest::newRow("back over a flag") << QStringLiteral("สวัสดี 🇹🇭") << true << 1 << QStringLiteral("🇹🇭");
        QTest::newRow("two flags after Thai") << QStringLiteral("ดี 🇹🇭🇮🇳") << true << 2 << QStringLiteral("🇹🇭🇮🇳");
    }
    void arrowsSelectWholeLetters()
    {
        QFETCH(QString, text);
        QFETCH(bool, fromTheEnd);
        QFETCH(int, steps);
        QFETCH(QString, selected);
        QFont font = styles::dmSansFont(15);
        font.setFamilies({styles::dmSans(), "Apple Color Emoji", "Segoe UI Emoji", "Noto Color Emoji", "Android Emoji"});
        const ui::BubbleText bubble(font);
        ui::SelectableBubbleText selectable(bubble);
        std::vector<ui::BubbleTextLine> lines;
        bubble.breakText(text, 400, &lines);
        selectable.setText(text, lines, Qt::LeftToRight);
        QTest::keyClick(&selectable, fromTheEnd ? Qt::Key_End : Qt::Key_Home);
        for (int step = 0; step < steps; ++step)
            QTest::keyClick(&selectable, fromTheEnd ? Qt::Key_Left : Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(selectable.selectedText(), selected);
    }

    // A long paragraph is laid out a stretch at a time, so that a token of any length costs what its lines
    // cost: over seeded random texts run together into tokens of thousands of characters (Arabic, Persian,
    // emoji, stacked marks, digits, tabs), at widths from 60 to 500 px, the lines hold the whole text in
    // order, each drawn alone fits the width (or is one letter), and they are as many as the whole paragraph
    // laid out at once gives, give or take one in a hundred. A paragraph of up to 2,000 characters is laid
    // out whole, its lines those of the layout.
    void longTokensBreakAsTheWholeLayout()
    {
        QFont chat = styles::dmSansFont(15);
        chat.setFamilies({styles::dmSans(), "Apple Color Emoji", "Segoe UI Emoji", "Noto Color Emoji", "Android Emoji"});
        const ui::BubbleText bubble(chat);
        const QList<std::pair<QString, QString>> pieces = bubbletest::randomTexts(20261221, 120);
        QRandomGenerator random(20261221);
        const auto alone = [&](const QString& line, bool rightToLeft) {
            QTextLayout layout(line, chat);
            QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
            option.setWrapMode(QTextOption::NoWrap);
            option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
            layout.setTextOption(option);
            layout.beginLayout();
            const qreal width = layout.createLine().naturalTextWidth();
            layout.endLayout();
            return width;
        };
        for (int t = 0; t < 24; ++t) {
            QString text;
            for (int p = 0; p < 14; ++p) {
                QString piece = pieces[random.bounded(int(pieces.size()))].second;
                if (random.bounded(4) != 0)
                    piece.remove(QRegularExpression(QStringLiteral("[ \\n\\r\\x{2028}\\x{2029}]")));
                text += piece;
            }
            if (t % 4 == 0)
                text = text.left(1900); // laid out whole
            for (const int width : {60, 97, 163, 300, 500}) {
                std::vector<ui::BubbleTextLine> stretched;
                std::vector<ui::BubbleTextLine> whole;
                bubble.breakText(text, width, &stretched);
                bubble.layOutText(text, width, &whole);
                const QString where = QStringLiteral("text %1 (%2 characters), %3 px").arg(t).arg(text.size()).arg(width);
                if (text.size() <= 2000) {
                    QVERIFY2(stretched.size() == whole.size(), qPrintable(where));
                    for (std::size_t i = 0; i < whole.size(); ++i)
                        QVERIFY2(stretched[i].start == whole[i].start && stretched[i].length == whole[i].length,
                                 qPrintable(QStringLiteral("%1, line %2").arg(where).arg(i)));
                    continue;
                }
                QVERIFY2(
                    std::abs(int(stretched.size()) - int(whole.size())) <= std::max<int>(1, int(whole.size()) / 100),
                    qPrintable(QStringLiteral("%1: %2 lines, the whole layout %3").arg(where).arg(stretched.size()).arg(whole.size())));
                qsizetype next = 0;
                for (std::size_t i = 0; i < stretched.size(); ++i) {
                    const auto& line = stretched[i];
                    const QString at = QStringLiteral("%1, line %2").arg(where).arg(i);
                    const QStringView gap = QStringView(text).mid(next, line.start - next);
                    QVERIFY2(line.start >= next &&
                                 std::all_of(gap.begin(), gap.end(), [](QChar c) { return c == u' ' || ui::isLineBreak(c); }),
                             qPrintable(at));
                    const QString shown = text.mid(line.start, line.length);
                    QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, shown);
                    const bool oneLetter = letters.toNextBoundary() >= shown.size();
                    QVERIFY2(oneLetter || alone(shown, text.isRightToLeft()) <= width, qPrintable(at));
                    next = line.start + line.length;
                }
                const QStringView rest = QStringView(text).mid(next);
                QVERIFY2(std::all_of(rest.begin(), rest.end(), [](QChar c) { return c == u' ' || ui::isLineBreak(c); }), qPrintable(where));
            }
        }
    }
};

QUENRIDGE_TEST_MAIN(TestChatBubblePaint)

#include "tst_chat_bubble_paint.moc"
