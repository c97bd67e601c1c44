/*
 * Extracts plain text from HTML in a single forward scan, without building a tree. parse() splits
 * the input into tags, comments and text, decodes character references, and sorts the text into
 * head and body. Tags add no separator, so "<p>a</p><p>b</p>" gives "ab". Malformed input raises
 * no error: an unclosed comment or tag simply uses up the rest.
 */
#include "shared/screen_parts/html_text.h"

#include <QHash>

namespace html {

namespace {

// Names are matched with their case, so "&AMP;" is not found and stays as written.
const QHash<QString, QString>& namedReferences()
{
    static const QHash<QString, QString> table{
        {"amp", "&"},         {"lt", "<"},          {"gt", ">"},
        {"quot", "\""},       {"apos", "'"},        {"nbsp", QString(QChar(0xA0))},
        {"copy", "\u00A9"},   {"reg", "\u00AE"},    {"trade", "\u2122"},
        {"hellip", "\u2026"}, {"mdash", "\u2014"},  {"ndash", "\u2013"},
        {"lsquo", "\u2018"},  {"rsquo", "\u2019"},  {"ldquo", "\u201C"},
        {"rdquo", "\u201D"},  {"laquo", "\u00AB"},  {"raquo", "\u00BB"},
        {"euro", "\u20AC"},   {"pound", "\u00A3"},  {"yen", "\u00A5"},
        {"cent", "\u00A2"},   {"deg", "\u00B0"},    {"times", "\u00D7"},
        {"divide", "\u00F7"}, {"middot", "\u00B7"}, {"bull", "\u2022"},
        {"para", "\u00B6"},   {"sect", "\u00A7"},   {"shy", "\u00AD"},
        {"iexcl", "\u00A1"},  {"iquest", "\u00BF"}, {"plusmn", "\u00B1"},
        {"frac12", "\u00BD"}, {"frac14", "\u00BC"}, {"frac34", "\u00BE"},
        {"eacute", "\u00E9"}, {"egrave", "\u00E8"}, {"agrave", "\u00E0"},
        {"aacute", "\u00E1"}, {"ccedil", "\u00E7"}, {"uuml", "\u00FC"},
        {"ouml", "\u00F6"},   {"auml", "\u00E4"},   {"szlig", "\u00DF"},
        {"ntilde", "\u00F1"}, {"larr", "\u2190"},   {"rarr", "\u2192"},
        {"check", "\u2713"},
    };
    return table;
}

// Decodes the character references of a text: "&name;", "&#10;", "&#x41;"; the legacy references
// "&amp", "&lt", "&gt", "&quot" and "&nbsp" also without ";". Anything else stays as written.
QString decodeReferences(QStringView text)
{
    if (!text.contains(u'&'))
        return text.toString();
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c != u'&') {
            out += c;
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        if (j < text.size() && text[j] == u'#') {
            ++j;
            const bool hex = j < text.size() && (text[j] == u'x' || text[j] == u'X');
            if (hex)
                ++j;
            const qsizetype start = j;
            const auto isDigit = [hex](QChar d) {
                return (d >= u'0' && d <= u'9') || (hex && ((d >= u'a' && d <= u'f') || (d >= u'A' && d <= u'F')));
            };
            while (j < text.size() && isDigit(text[j]))
                ++j;
            bool ok = false;
            // A number too large for uint, or no digits at all, leaves `ok` false, and the
            // reference stays as written. For "&#x41;" the digits "41" are read in base 16 as 65,
            // which gives "A".
            const uint code = text.mid(start, j - start).toUInt(&ok, hex ? 16 : 10);
            if (ok && j > start) {
                if (j < text.size() && text[j] == u';')
                    ++j;
                // Zero, surrogates and numbers above the Unicode range are no characters of their
                // own, so they become the replacement character U+FFFD.
                const char32_t point = (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) ? 0xFFFD : code;
                out += QString::fromUcs4(&point, 1);
                i = j;
                continue;
            }
        } else {
            // Takes the longest run of letters and digits, at most 32, so a long run after a stray
            // "&" is not read to its end.
            while (j < text.size() && text[j].isLetterOrNumber() && j - i <= 32)
                ++j;
            const QString name = text.mid(i + 1, j - i - 1).toString();
            const bool terminated = j < text.size() && text[j] == u';';
            if (const auto it = namedReferences().constFind(name); it != namedReferences().constEnd()) {
                static const QStringList legacy{"amp", "lt", "gt", "quot", "nbsp"};
                // "&lt 5" becomes "< 5", while "&copy 5" stays because that name needs its ";".
                // "&ampx" stays as well, since the name read is "ampx".
                if (terminated || legacy.contains(name)) {
                    out += *it;
                    i = terminated ? j + 1 : j;
                    continue;
                }
            }
        }
        // Only the "&" is copied and the scan goes on right behind it, so a reference that follows
        // is still found: "&&amp;" gives "&&".
        out += c;
        ++i;
    }
    return out;
}

// `all` holds the head and body pieces together in document order, which the two separate strings
// could not restore.
struct Texts {
    QString head;
    QString body;
    QString all;
};

// Expects a lower-case name, as parse() passes it.
bool isHeadElement(const QString& name)
{
    static const QStringList names{"html", "head", "title", "style", "script", "meta", "link", "base", "noscript"};
    return names.contains(name);
}

// bodyStarted only ever turns from false to true: at the first opening tag that is not a head
// element, or at the first text outside an element's raw content that is not blank. Closing tags
// do not change it.
Texts parse(QStringView html)
{
    Texts texts;
    bool bodyStarted = false;
    const auto addText = [&](QStringView raw, bool decode, bool headElement) {
        if (raw.isEmpty())
            return;
        const QString text = decode ? decodeReferences(raw) : raw.toString();
        if (!bodyStarted && !headElement) {
            if (text.trimmed().isEmpty())
                return; // blanks before the body belong to no element
            bodyStarted = true;
        }
        (bodyStarted && !headElement ? texts.body : texts.head) += text;
        texts.all += text;
    };

    qsizetype i = 0;
    const qsizetype n = html.size();
    while (i < n) {
        const qsizetype lt = html.indexOf(u'<', i);
        if (lt < 0) {
            addText(html.mid(i), true, false);
            break;
        }
        addText(html.mid(i, lt - i), true, false);
        i = lt;
        // Handled before the general "<!" case, because a comment may contain ">" and ends only at
        // "-->".
        if (html.mid(i, 4) == u"<!--") {
            const qsizetype end = html.indexOf(u"-->", i + 4);
            i = end < 0 ? n : end + 3;
            continue;
        }
        const QChar next = i + 1 < n ? html[i + 1] : QChar();
        if (next == u'!' || next == u'?') {
            const qsizetype end = html.indexOf(u'>', i);
            i = end < 0 ? n : end + 1;
            continue;
        }
        const bool closing = next == u'/';
        const qsizetype nameStart = i + (closing ? 2 : 1);
        if (nameStart >= n || !html[nameStart].isLetter()) {
            if (closing) { // "</" not followed by a letter: a bogus comment up to ">"
                const qsizetype end = html.indexOf(u'>', i);
                i = end < 0 ? n : end + 1;
            } else {
                // A "<" that opens no tag is text, as in "a < b". It is added alone, and the scan
                // resumes at the next character.
                addText(u"<", false, false);
                ++i;
            }
            continue;
        }
        qsizetype j = nameStart;
        while (j < n && !html[j].isSpace() && html[j] != u'/' && html[j] != u'>')
            ++j;
        const QString name = html.mid(nameStart, j - nameStart).toString().toLower();
        // The end of the tag, skipping quoted attribute values.
        QChar quote;
        // A ">" inside quotes does not end the tag: in <a title="x>y"> the scan stops at the last
        // one.
        while (j < n) {
            const QChar c = html[j];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'>') {
                break;
            }
            ++j;
        }
        i = j < n ? j + 1 : n;
        if (closing)
            continue;
        if (name == u"body" || !isHeadElement(name))
            bodyStarted = true;
        // Raw text elements: their content is text up to their end tag.
        if (name == u"script" || name == u"style" || name == u"title" || name == u"textarea" || name == u"xmp") {
            const QString endTag = QStringLiteral("</") + name;
            qsizetype end = i;
            // The name must end after the match: within a script, "</scripts>" is passed over and
            // the search goes on one character further.
            while (true) {
                end = html.indexOf(endTag, end, Qt::CaseInsensitive);
                if (end < 0)
                    break;
                const qsizetype after = end + endTag.size();
                if (after >= n || html[after].isSpace() || html[after] == u'>' || html[after] == u'/')
                    break;
                ++end;
            }
            const qsizetype stop = end < 0 ? n : end;
            // Titles and text areas may hold character references; the content of the other raw
            // elements is kept literally.
            const bool decode = name == u"title" || name == u"textarea";
            // The same element can land on either side: a title before the body starts goes to the
            // head, a script after it goes to the body text. A textarea has already started the
            // body above.
            addText(html.mid(i, stop - i), decode, !bodyStarted);
            if (end < 0) {
                i = n;
            } else {
                // Skips the end tag as a whole, including blanks before its ">".
                const qsizetype close = html.indexOf(u'>', end);
                i = close < 0 ? n : close + 1;
            }
        }
    }
    return texts;
}

} // namespace

QString bodyText(const QString& html)
{
    return parse(html).body;
}

QString documentText(const QString& html)
{
    return parse(html).all;
}

} // namespace html

QString htmlToText(const QString& html)
{
    return html::bodyText(html);
}

// Parses twice, for descriptions whose markup is itself escaped: "&lt;b&gt;Hi&lt;/b&gt;" becomes
// "<b>Hi</b>" in the first pass and "Hi" in the second. The second pass takes the whole text, so a
// title found there is kept.
QString htmlDescriptionText(const QString& html)
{
    return html::documentText(html::bodyText(html));
}
