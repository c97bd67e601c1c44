// The widget-free values of the module screens: stored files of uploads, flags, base64 bodies, plain
// text of HTML and phone numbers.

#include "test_main.h"
#include "core/json.h"
#include "shared/screen_parts/html_text.h"
#include "shared/screen_parts/phone_number.h"
#include "shared/screen_parts/record_values.h"

#include <QtTest>

class TestScreenValues : public QObject {
    Q_OBJECT

private slots:
    void storedFile_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("object"); // the object read, as JSON; empty: none
        QTest::addRow("object") << QByteArray("{\"file\":\"tickets/a.pdf\",\"name\":\"a.pdf\"}")
                                << "{\"file\":\"tickets/a.pdf\",\"name\":\"a.pdf\"}";
        QTest::addRow("text") << QByteArray("\"tickets/a.pdf\"") << "{\"file\":\"tickets/a.pdf\"}";
        QTest::addRow("text holding an object")
            << QByteArray("\"{\\\"file\\\":\\\"b.png\\\",\\\"size\\\":3}\"") << "{\"file\":\"b.png\",\"size\":3}";
        QTest::addRow("text holding a list") << QByteArray("\"[1]\"") << "{\"file\":\"[1]\"}";
        QTest::addRow("number") << QByteArray("12") << QString();
        QTest::addRow("object without file") << QByteArray("{\"path\":\"a.pdf\"}") << QString();
        QTest::addRow("object with a number file") << QByteArray("{\"file\":3}") << QString();
        QTest::addRow("empty text") << QByteArray("\"\"") << QString();
        QTest::addRow("text holding an object without file") << QByteArray("\"{\\\"x\\\":1}\"") << QString();
        QTest::addRow("not JSON") << QByteArray("tickets/a.pdf") << QString();
        QTest::addRow("HTML page") << QByteArray("<html>Server Error</html>") << QString();
    }
    void storedFile()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, object);
        const auto read = readStoredFile(body);
        QCOMPARE(read.has_value(), !object.isEmpty());
        if (read) {
            QCOMPARE(QString::fromStdString(json::serialize(*read)), object);
            QCOMPARE(readStoredPath(body), json::textOf(read->at("file")));
        } else {
            QVERIFY(!readStoredPath(body));
        }
    }

    void flags_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("set");
        QTest::addColumn<QString>("untouched"); // what the form sends back when the user left it
        QTest::addColumn<QString>("toggled");   // … and when the user flipped it (number wire form)
        QTest::addRow("1") << "{\"active\":1}" << true << "1"
                           << "0";
        QTest::addRow("\"1\"") << "{\"active\":\"1\"}" << true << "\"1\""
                               << "0";
        QTest::addRow("true") << "{\"active\":true}" << true << "true"
                              << "0";
        QTest::addRow("0") << "{\"active\":0}" << false << "0"
                           << "1";
        QTest::addRow("\"0\"") << "{\"active\":\"0\"}" << false << "\"0\""
                               << "1";
        QTest::addRow("null") << "{\"active\":null}" << false << "null"
                              << "1";
        QTest::addRow("absent") << "{}" << false << "0"
                                << "1";
        QTest::addRow("2") << "{\"active\":2}" << false << "2"
                           << "1";
        QTest::addRow("1.0") << "{\"active\":1.0}" << true << "1E0"
                             << "0";
        QTest::addRow("\"true\"") << "{\"active\":\"true\"}" << true << "\"true\""
                                  << "0";
        QTest::addRow("\"false\"") << "{\"active\":\"false\"}" << false << "\"false\""
                                   << "1";
        QTest::addRow("\"yes\"") << "{\"active\":\"yes\"}" << false << "\"yes\""
                                 << "1";
    }
    void flags()
    {
        QFETCH(QString, record);
        QFETCH(bool, set);
        QFETCH(QString, untouched);
        QFETCH(QString, toggled);
        const auto object = json::parse(record.toUtf8())->get_object();
        QCOMPARE(isFlagSet(object, "active"), set);

        FlagField field(object, "active");
        QCOMPARE(field.checked(), set);
        QCOMPARE(QString::fromStdString(json::serialize(field.value())), untouched);
        field.setChecked(!set);
        QCOMPARE(QString::fromStdString(json::serialize(field.value())), toggled);
        field.setChecked(set); // flipped back: the value read again
        QCOMPARE(QString::fromStdString(json::serialize(field.value())), untouched);

        FlagField boolean(object, "active", FlagField::Wire::Boolean);
        boolean.setChecked(!set);
        QCOMPARE(QString::fromStdString(json::serialize(boolean.value())), set ? "false" : "true");
    }

    void base64_data()
    {
        QTest::addColumn<QString>("encoded");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("text");
        QTest::addRow("standard") << "SGVsbG8sIHdvcmxkIQ==" << true << "Hello, world!";
        QTest::addRow("standard with + and /") << "Pz8/Pj4+" << true << "???>>>";
        QTest::addRow("url-safe with - and _") << "Pz8_Pj4-" << true << "???>>>";
        QTest::addRow("arabic") << QString::fromLatin1(QString("مرحبا").toUtf8().toBase64()) << true << "مرحبا";
        QTest::addRow("missing =") << "SGVsbG8sIHdvcmxkIQ" << false << "";
        QTest::addRow("a space") << "SGVs bG8sIHdvcmxkIQ==" << false << "";
        QTest::addRow("a line break") << "SGVsbG8s\nIHdvcmxkIQ==" << false << "";
        QTest::addRow("= inside") << "SG=sbG8=" << false << "";
        QTest::addRow("both alphabets") << "Pz8/Pj4-" << false << "";
        QTest::addRow("bad UTF-8") << QString::fromLatin1(QByteArray("\xff\xfe\x41").toBase64()) << false << "";
        QTest::addRow("lone surrogate") << QString::fromLatin1(QByteArray("\xed\xa0\x80").toBase64()) << false << "";
        QTest::addRow("empty") << "" << false << "";
    }
    void base64()
    {
        QFETCH(QString, encoded);
        QFETCH(bool, valid);
        QFETCH(QString, text);
        const auto decoded = decodeBase64Text(encoded);
        QCOMPARE(decoded.has_value(), valid);
        if (decoded)
            QCOMPARE(*decoded, text);
    }

    void html_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");        // htmlToText
        QTest::addColumn<QString>("description"); // the quote line's two passes
        QTest::addRow("plain") << "just text"
                               << "just text"
                               << "just text";
        QTest::addRow("paragraphs") << "<p>a</p><p>b</p>"
                                    << "ab"
                                    << "ab";
        QTest::addRow("line break") << "a<br>b"
                                    << "ab"
                                    << "ab";
        QTest::addRow("references") << "<b>Fish &amp; chips &lt;3 &#233;&#xe9; &nbsp;x</b>"
                                    << QString::fromUtf8("Fish & chips <3 éé \u00A0x") << QString::fromUtf8("Fish & chips <3 éé \u00A0x");
        QTest::addRow("escaped markup") << "&lt;b&gt;bold&lt;/b&gt;"
                                        << "<b>bold</b>"
                                        << "bold";
        QTest::addRow("comment") << "a<!-- hidden -->b"
                                 << "ab"
                                 << "ab";
        QTest::addRow("document with head") << "<html><head><title>T</title><style>p{}</style></head><body><p>x</p></body></html>"
                                            << "x"
                                            << "x";
        QTest::addRow("attributes with >") << "<a href=\"x>y\" title='>'>link</a>"
                                           << "link"
                                           << "link";
        QTest::addRow("script text") << "<div>a<script>if (1 < 2) {}</script></div>"
                                     << "aif (1 < 2) {}"
                                     << "aif (1 < 2) {}";
        QTest::addRow("unknown reference") << "a &zz; b &amp c"
                                           << "a &zz; b & c"
                                           << "a &zz; b & c";
        QTest::addRow("lone <") << "1 < 2"
                                << "1 < 2"
                                << "1 < 2";
        QTest::addRow("empty") << ""
                               << ""
                               << "";
    }
    void html()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QFETCH(QString, description);
        QCOMPARE(htmlToText(html), text);
        QCOMPARE(htmlDescriptionText(html), description);
    }
    void documentTextKeepsTheHead()
    {
        QCOMPARE(html::documentText("<title>T</title><p>x</p>"), QStringLiteral("Tx"));
        QCOMPARE(html::bodyText("<title>T</title><p>x</p>"), QStringLiteral("x"));
    }

    void phones_data()
    {
        QTest::addColumn<QString>("iso");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("length");
        using L = phone::Length;
        QTest::addRow("US") << "US"
                            << "(416) 555-0100"
                            << "+14165550100" << int(L::Fits);
        QTest::addRow("US too short") << "US"
                                      << "555-0100"
                                      << "+15550100" << int(L::TooShort);
        QTest::addRow("US too long") << "US"
                                     << "416 555 0100 1"
                                     << "+141655501001" << int(L::TooLong);
        QTest::addRow("GB, two digits") << "GB"
                                        << "7911 123456"
                                        << "+447911123456" << int(L::Fits);
        QTest::addRow("IE, three digits") << "ie"
                                          << "85 123 4567"
                                          << "+353851234567" << int(L::Fits);
        QTest::addRow("IE too short") << "IE"
                                      << "851"
                                      << "+353851" << int(L::TooShort);
        QTest::addRow("empty") << "US"
                               << " - "
                               << "" << int(L::Empty);
    }
    void phones()
    {
        QFETCH(QString, iso);
        QFETCH(QString, typed);
        QFETCH(QString, number);
        QFETCH(int, length);
        const phone::Country* country = phone::countryByIso(iso);
        QVERIFY(country);
        QCOMPARE(normalizePhoneNumber(*country, typed), number);
        QCOMPARE(int(phone::checkLength(*country, typed)), length);
    }
    void countrySearch()
    {
        QStringList united;
        for (const auto* country : phone::searchCountries("united"))
            united << country->iso;
        QVERIFY(united.contains("US") && united.contains("GB") && united.contains("AE"));
        QVERIFY(!united.contains("DE"));

        QStringList dial44;
        for (const auto* country : phone::searchCountries("44"))
            dial44 << country->iso;
        QVERIFY(dial44.contains("GB"));
        for (const auto* country : phone::searchCountries("+44"))
            QCOMPARE(country->dialCode, 44);
        bool germany = false; // an ISO code matches as well as a name
        for (const auto* country : phone::searchCountries("de"))
            germany = germany || QLatin1StringView(country->iso) == u"DE";
        QVERIFY(germany);
        QCOMPARE(phone::searchCountries("").size(), qsizetype(phone::countries().size()));
        QVERIFY(phone::searchCountries("atlantis").isEmpty());
        QVERIFY(!phone::countryByIso(u"XX"));
    }
};

QUENRIDGE_TEST_MAIN(TestScreenValues)
#include "tst_screen_values.moc"
