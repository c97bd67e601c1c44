#include "core/server_text.h"

#include "core/json.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace servertext {

namespace {

// Whether the text holds markup: a tag's opening ("<b", "</p", "<!DOCTYPE") with a ">" after it, or,
// in a text cut short (`runsOn`), one whose ">" may lie beyond the cut. One pass, whatever the text.
bool holdsMarkup(QStringView text, bool runsOn)
{
    const qsizetype lastClose = text.lastIndexOf(u'>');
    const auto space = [&text](qsizetype at) { return at < text.size() && text[at].isSpace(); };
    for (qsizetype at = text.indexOf(u'<'); at >= 0; at = text.indexOf(u'<', at + 1)) {
        qsizetype name = at + 1;
        while (space(name))
            ++name;
        if (name < text.size() && text[name] == u'/')
            ++name;
        while (space(name))
            ++name;
        if (name >= text.size())
            break;
        const char16_t c = text[name].unicode();
        const bool opens = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'!';
        if (opens && (runsOn || name < lastClose))
            return true;
    }
    return false;
}

// The last character of the text that is not white space; none when it is all white space.
QChar lastShown(QStringView text)
{
    for (qsizetype at = text.size() - 1; at >= 0; --at)
        if (!text[at].isSpace())
            return text[at];
    return {};
}

// Whether the text is a structure written out: it opens with "{" or "[" and ends with its closing one.
bool isStructure(QStringView line, QStringView whole)
{
    if (line.isEmpty())
        return false;
    const QChar last = lastShown(whole);
    return (line.front() == u'{' && last == u'}') || (line.front() == u'[' && last == u']');
}

// `text` (already one line) cut to fewer than `limit` characters and an ellipsis: at the end of a word
// when one ends in the last third, else at the end of a character (never inside a surrogate pair or
// before a combining mark).
QString cutAtWord(const QString& text, qsizetype limit)
{
    qsizetype end = std::min(text.size(), limit - 1);
    if (end < text.size()) {
        if (const qsizetype space = text.lastIndexOf(u' ', end); space >= end * 2 / 3) {
            end = space;
        } else {
            QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
            characters.setPosition(end);
            if (!characters.isAtBoundary())
                end = std::max<qsizetype>(characters.toPreviousBoundary(), 0);
        }
    }
    QString shown = text.left(end);
    while (!shown.isEmpty() && shown.back().isSpace())
        shown.chop(1);
    return shown + QChar(0x2026);
}

} // namespace

QStringView head(QStringView text, qsizetype most)
{
    if (text.size() <= most)
        return text;
    QStringView part = text.left(std::max<qsizetype>(most, 0));
    if (!part.isEmpty() && part.back().isHighSurrogate())
        part.chop(1);
    return part;
}

QString cut(QStringView line, qsizetype limit)
{
    if (line.size() <= limit)
        return line.toString();
    return head(line, std::max<qsizetype>(limit - 1, 0)).toString() + QChar(0x2026);
}

QString words(QStringView text, qsizetype limit)
{
    // Only the beginning is read: what is told comes from it, and a text of any size costs the same.
    const qsizetype window = std::max<qsizetype>(limit, 1) * 4;
    const bool runsOn = text.size() > window;
    const QStringView part = head(text, window);
    QString line;
    line.reserve(part.size());
    bool gap = false;
    for (const QChar c : part) {
        if (c.isSpace() || c.category() == QChar::Other_Control) {
            gap = !line.isEmpty();
            continue;
        }
        if (gap)
            line += u' ';
        gap = false;
        line += c;
    }
    if (line.isEmpty() || line == QLatin1String("null") || isStructure(line, text) || holdsMarkup(line, runsOn))
        return {};
    if (!runsOn && line.size() <= limit)
        return line;
    return cutAtWord(line, limit);
}

QString wordsOf(const boost::json::value& value, qsizetype limit)
{
    if (value.is_string())
        return words(json::textOf(value), limit);
    const auto firstOf = [limit](const boost::json::array& texts) {
        for (const auto& text : texts)
            if (text.is_string())
                if (QString said = words(json::textOf(text), limit); !said.isEmpty())
                    return said;
        return QString();
    };
    if (const auto* texts = value.if_array())
        return firstOf(*texts);
    if (const auto* fields = value.if_object()) {
        for (const auto& [field, inner] : *fields) {
            if (const auto* texts = inner.if_array()) {
                if (QString said = firstOf(*texts); !said.isEmpty())
                    return said;
            } else if (inner.is_string()) {
                if (QString said = words(json::textOf(inner), limit); !said.isEmpty())
                    return said;
            }
        }
    }
    return {};
}

} // namespace servertext
