#pragma once
// Texts a peer can send to a chat or an SMS bubble, for the tests that paint them: words in English,
// Arabic and Persian, numbers and emoji, between spaces, tabs and every kind of line break (LF, CR,
// CRLF, U+2028, U+2029), now and then a word wider than any bubble. Made from a seed, so a failing
// text is made again by its name.

#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <utility>

namespace bubbletest {

inline QList<std::pair<QString, QString>> randomTexts(quint32 seed, int count)
{
    const QStringList english{
        "Name:", "John", "Smith", "Phone:", "555",       "1234",    "the",   "meeting", "moved",   "to",      "3",
        "pm",    "Room", "4B,",   "bring",  "contract.", "invoice", "#4521", "paid",    "(total)", "thanks!", "john.smith@example.com"};
    const QStringList arabic{"مرحبا،", "هذه", "رسالة", "طويلة", "من",     "فريق", "الدعم",
                             "فاتورة", "رقم", "٤٥٢١",  "شكرا",  "الغرفة", "نقل",  "الاجتماع"};
    const QStringList persian{"پیشبینی", "پرداخت", "گزارش", "سپاس", "پیوند:", "ساعت", "۱۲۳۴"};
    const QStringList emoji{"👍", "🎉", "😀", "🚗🚗", "Thanks!👍"};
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
            const int kind = random.bounded(10);
            QString word = pick(kind < 6 ? main : kind < 8 ? english : kind < 9 ? arabic : emoji);
            if (random.bounded(25) == 0)
                word = word.repeated(12 + random.bounded(20));
            text += word;
        }
        texts.push_back({QStringLiteral("random text %1 of seed %2").arg(i).arg(seed), text});
    }
    return texts;
}

} // namespace bubbletest
