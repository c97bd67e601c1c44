#pragma once
// Texts a peer can send to a chat or an SMS bubble, for the tests that paint them: words in English,
// Arabic and Persian, numbers and emoji, punctuation before a digit or a parenthesis ("Total:120"), words
// of scripts no installed font draws (Devanagari, Tamil), letters under stacked marks, between spaces, tabs
// and every kind of line break (LF, CR, CRLF, U+2028, U+2029), now and then a word wider than any bubble,
// and now and then a byte order mark first. Made from a seed, so a failing text is made again by its name.

#include <QList>
#include <QPainter>
#include <QTextLayout>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <cmath>
#include <utility>

namespace bubbletest {

// Qt's own paint of a bubble's lines, on the device's pixels: each line (a `start` and a `length` into
// `text`) laid out alone, in the text's direction, from the whole device pixel nearest the leading edge of
// `box`. What the bubbles' paint is compared with.
template <class Lines>
void paintAsQtLines(QPainter& painter, qreal ratio, const QFont& font, qreal lineHeight, const QString& text, const Lines& lines,
                    const QRect& box, Qt::LayoutDirection direction)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        QTextLayout layout(text.mid(lines[i].start, lines[i].length), font);
        QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
        option.setWrapMode(QTextOption::NoWrap);
        option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        const qreal width = line.naturalTextWidth();
        const qreal x = direction == Qt::RightToLeft ? std::round(box.x() + box.width() - width) : box.x();
        const QPoint origin = (QPointF(x, box.y() + int(i) * lineHeight) * ratio).toPoint();
        painter.setWorldTransform(QTransform::fromScale(ratio, ratio) * QTransform::fromTranslate(origin.x(), origin.y()));
        layout.draw(&painter, QPointF(0, 0));
    }
}

inline QList<std::pair<QString, QString>> randomTexts(quint32 seed, int count)
{
    const QStringList english{
        "Name:", "John", "Smith", "Phone:", "555",       "1234",    "the",   "meeting", "moved",   "to",      "3",
        "pm",    "Room", "4B,",   "bring",  "contract.", "invoice", "#4521", "paid",    "(total)", "thanks!", "john.smith@example.com"};
    const QStringList arabic{"مرحبا،", "هذه", "رسالة", "طويلة", "من",     "فريق", "الدعم",
                             "فاتورة", "رقم", "٤٥٢١",  "شكرا",  "الغرفة", "نقل",  "الاجتماع"};
    const QStringList persian{"پیشبینی", "پرداخت", "گزارش", "سپاس", "پیوند:", "ساعت", "۱۲۳۴"};
    const QStringList emoji{"👍", "🎉", "😀", "🚗🚗", "Thanks!👍"};
    const QStringList punctuated{"Total:120", "a.(b)", "x;(y)", "1,250.00", "(a)(b)", "3.5", "item)1", "see.(note)", "Ref:(4)", "Qty,2;3"};
    const QStringList unfonted{QStringLiteral("नमस्ते"), QStringLiteral("धन्यवाद"), QStringLiteral("बैठक"), QStringLiteral("வணக்கம்"),
                               QStringLiteral("நன்றி")};
    const QStringList marked{QStringLiteral("Vie\u0323\u0302t"), QStringLiteral("Nguye\u0302\u0303n"), QStringLiteral("ba\u0306\u0323ng"),
                             QStringLiteral("o\u031B\u0303i"),   QStringLiteral("ب\u0651\u0650ر"),     QStringLiteral("ca\u0302\u0300u")};
    // Mostly spaces, so paragraphs run over several lines.
    QStringList gaps(24, QStringLiteral(" "));
    gaps << "  "
         << "\t"
         << "\n"
         << "\r"
         << "\r\n"
         << QStringLiteral("\u2028") << QStringLiteral("\u2029");
    QRandomGenerator random(seed);
    const auto pick = [&](const QStringList& from) { return from.at(random.bounded(int(from.size()))); };
    QList<std::pair<QString, QString>> texts;
    for (int i = 0; i < count; ++i) {
        // Each text leans to one script, so both directions of a whole text come up.
        const QStringList& main = i % 3 == 0 ? english : i % 3 == 1 ? arabic : persian;
        QString text;
        const int words = 3 + random.bounded(40);
        for (int w = 0; w < words; ++w) {
            if (w > 0)
                text += pick(gaps);
            const int kind = random.bounded(13);
            QString word = pick(kind < 6        ? main
                                    : kind < 8  ? english
                                    : kind < 9  ? arabic
                                    : kind < 10 ? emoji
                                    : kind < 11 ? punctuated
                                    : kind < 12 ? unfonted
                                                : marked);
            if (random.bounded(25) == 0)
                word = word.repeated(12 + random.bounded(20));
            text += word;
        }
        if (random.bounded(6) == 0)
            text.prepend(QChar(0xFEFF));
        texts.push_back({QStringLiteral("random text %1 of seed %2").arg(i).arg(seed), text});
    }
    return texts;
}

// Texts of every script a peer may write, with every kind of emoji sequence beside their words, after a
// space or none: Latin, Greek, Cyrillic, Arabic, Hebrew, Devanagari, Tamil, Thai, Tibetan, Chinese, Japanese
// and Korean words, symbols, and emoji alone, with a skin tone, joined into a family, as a flag, a keycap, with
// a presentation selector or a tag sequence. Made from a seed, each text leaning to one script.
inline QList<std::pair<QString, QString>> everyScriptTexts(quint32 seed, int count)
{
    const QList<QStringList> scripts{
        {"Name:", "John", "meeting", "Łódź", "ősz", "invoice", "(paid)", "Room 4B"},
        {QStringLiteral("Καλημέρα"), QStringLiteral("ευχαριστώ"), QStringLiteral("Привет"), QStringLiteral("спасибо")},
        {QStringLiteral("مرحبا،"), QStringLiteral("فاتورة"), QStringLiteral("٤٥٢١"), QStringLiteral("شكرا")},
        {QStringLiteral("שלום"), QStringLiteral("תודה"), QStringLiteral("חשבונית")},
        {QStringLiteral("नमस्ते"), QStringLiteral("धन्यवाद"), QStringLiteral("क्षमा"), QStringLiteral("बैठक")},
        {QStringLiteral("வணக்கம்"), QStringLiteral("நன்றி"), QStringLiteral("கூட்டம்")},
        {QStringLiteral("สวัสดี"), QStringLiteral("ขอบคุณ"), QStringLiteral("ประชุม")},
        {QStringLiteral("བཀྲ་ཤིས་"), QStringLiteral("ཐུགས་རྗེ་ཆེ།"), QStringLiteral("ལེགས")},
        {QStringLiteral("会议明天开始。"), QStringLiteral("ありがとう"), QStringLiteral("확인감사"), QStringLiteral("谢谢！")},
        {QStringLiteral("⮜"), QStringLiteral("★"), QStringLiteral("→"), QStringLiteral("✓"), QStringLiteral("€20")},
    };
    const QStringList emoji{QStringLiteral("😀"),
                            QStringLiteral("👋🏽"),
                            QStringLiteral("👍🏿"),
                            QStringLiteral("👨\u200D👩\u200D👧"),
                            QStringLiteral("👩🏽\u200D💻"),
                            QStringLiteral("🇹🇭"),
                            QStringLiteral("🇸🇦🇮🇳"),
                            QStringLiteral("1\uFE0F\u20E3"),
                            QStringLiteral("❤\uFE0F"),
                            QStringLiteral("🏴\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F"),
                            QStringLiteral("🎉🎉")};
    QRandomGenerator random(seed);
    const auto pick = [&](const QStringList& from) { return from.at(random.bounded(int(from.size()))); };
    QList<std::pair<QString, QString>> texts;
    for (int i = 0; i < count; ++i) {
        const QStringList& main = scripts.at(i % scripts.size());
        QString text;
        const int words = 4 + random.bounded(30);
        for (int w = 0; w < words; ++w) {
            const int kind = random.bounded(10);
            // An emoji right after a word (no space) now and then.
            if (w > 0 && !(kind == 0 && !text.isEmpty()))
                text += random.bounded(12) == 0 ? QStringLiteral("\n") : QStringLiteral(" ");
            text += kind < 5 ? pick(main) : kind < 8 ? pick(emoji) : pick(scripts.at(random.bounded(int(scripts.size()))));
        }
        texts.push_back({QStringLiteral("text %1 of every script, seed %2").arg(i).arg(seed), text});
    }
    return texts;
}

} // namespace bubbletest
