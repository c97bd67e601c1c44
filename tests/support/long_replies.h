#pragma once
// Replies of any size a server may send with a refusal, and what a bar tells of each: the rows of a
// table test of a screen that tells a refusal in its own words followed by the server's.

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QTest>

namespace testsupport {

// The sentence the long replies repeat; a bar cuts it after one of its words.
inline const QByteArray longReplySentence = "The file could not be read because another user changed it. ";

// `size` bytes of that sentence, over and over.
inline QByteArray longWords(qsizetype size = 2 * 1024 * 1024)
{
    QByteArray text;
    text.reserve(size + longReplySentence.size());
    while (text.size() < size)
        text += longReplySentence;
    text.truncate(size);
    return text;
}

// An HTML page of `size` bytes or a little more.
inline QByteArray longPage(qsizetype size = 2 * 1024 * 1024)
{
    QByteArray page = "<!DOCTYPE html><html><head><title>Server Error</title></head><body>";
    while (page.size() < size)
        page += "<div class=\"trace\"><p>Something went <b>wrong</b> on the server.</p></div>\n";
    return page + "</body></html>";
}

// Rows (status, body, said) of refusals told as `prefix` followed by the server's words: its "message",
// its "error", a short plain reply, else a sentence for the status, never markup, at most a few lines.
// A `said` ending in "…" stands for its beginning followed by the long words cut short (see saidAs).
inline void refusalRows(const QString& prefix)
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("said");
    const QString cut = prefix + QChar(0x2026);
    QTest::newRow("404 error") << 404 << QByteArray(R"({"error":"Invoice not found"})") << prefix + "Invoice not found";
    QTest::newRow("404 plain") << 404 << QByteArray("Not found") << prefix + "Not found";
    QTest::newRow("422 message") << 422 << QByteArray(R"({"message":"The invoice is locked."})") << prefix + "The invoice is locked.";
    QTest::newRow("422 field errors") << 422 << QByteArray(R"({"errors":{"id":["The id is invalid."]}})") << prefix + "The id is invalid.";
    QTest::newRow("500 JSON") << 500 << QByteArray("{}") << prefix + "The server ran into a problem (error 500). Please try again later.";
    QTest::newRow("503 HTML") << 503 << QByteArray("<html><body>503 Service Unavailable</body></html>")
                              << prefix + "The server is unavailable right now (error 503). Please try again later.";
    QTest::newRow("2 MB message") << 422 << "{\"message\":\"" + longWords() + "\"}" << cut;
    QTest::newRow("2 MB HTML") << 500 << longPage() << prefix + "The server ran into a problem (error 500). Please try again later.";
}

// Whether a bar's text is what a row says: the same; or, for a `said` ending in "…", its beginning
// followed by the long words from their start, cut after a whole word within the words a bar tells
// (300 characters), a few lines filled, and "…".
inline bool saidAs(const QString& bar, const QString& said)
{
    if (!said.endsWith(QChar(0x2026)))
        return bar == said;
    const QString prefix = said.chopped(1);
    const QString words = QString::fromLatin1(longWords(4096));
    if (!bar.startsWith(prefix) || !bar.endsWith(QChar(0x2026)) || bar.contains(u'\n'))
        return false;
    const QString shown = bar.mid(prefix.size()).chopped(1);
    return shown.size() >= 150 && shown.size() < 300 && words.startsWith(shown) && words.at(shown.size()) == u' ';
}

} // namespace testsupport
