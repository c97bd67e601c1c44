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

} // namespace bubbletest
