// How many lines a bubble's text likely takes, from the advances of its characters and words, no line shaped.
#include "ui/bubble_text.h"
#include "ui/bubble_text_parts.h"

#include <QCoreApplication>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// The advance kept for a mark that no font draws: it is measured after the letter it follows.
constexpr float unfontedMark = -2;

} // namespace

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

void BubbleText::warmScripts(std::size_t next) const
{
    // A letter of each: Arabic, Hebrew, Devanagari, Bengali, Tamil, Thai, Han, kana, Hangul, Cyrillic, Greek,
    // Tibetan, and an emoji.
    static constexpr char32_t letters[] = {U'\u0628', U'\u05D0', U'\u0915', U'\u0995', U'\u0B95', U'\u0E01',    U'\u4E2D',
                                           U'\u3042', U'\uD55C', U'\u0434', U'\u03B1', U'\u0F40', U'\U0001F600'};
    if (next == 0) {
        if (warming_)
            return;
        warming_ = true;
    } else {
        const char32_t letter = letters[next - 1];
        advanceAfter(letter, u' ', characterAdvance(u' '));
        if (QChar::requiresSurrogates(letter))
            colourAlone(QString::fromUcs4(&letter, 1));
    }
    if (next < std::size(letters))
        QTimer::singleShot(10, qApp, [this, alive = std::weak_ptr<bool>(alive_), next] {
            if (alive.lock())
                warmScripts(next + 1);
        });
}

bool BubbleText::isNumber(QStringView word)
{
    return !word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

qreal BubbleText::numberAdvance(QStringView number) const
{
    if (digitPairs_.empty()) {
        // What each pair of digits adds to them alone (their kerning), told once.
        digitPairs_.resize(100);
        for (char16_t a = u'0'; a <= u'9'; ++a)
            for (char16_t b = u'0'; b <= u'9'; ++b)
                digitPairs_[std::size_t(a - u'0') * 10 + std::size_t(b - u'0')] = float(
                    metricsF_.horizontalAdvance(QString(QChar(a)) + QChar(b)) - characterAdvance(a) - characterAdvance(b));
    }
    qreal sum = 0;
    for (qsizetype at = 0; at < number.size(); ++at) {
        sum += characterAdvance(number.at(at).unicode());
        if (at > 0)
            sum += digitPairs_[std::size_t(number.at(at - 1).unicode() - u'0') * 10 + std::size_t(number.at(at).unicode() - u'0')];
    }
    return sum;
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
    char32_t letter = bubble::Scripts(paragraph).letter();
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

BubbleTextSize BubbleText::estimateText(const QString& text, int width) const
{
    return breakLines(text, width, nullptr, Breaking::Estimated);
}

} // namespace ui
