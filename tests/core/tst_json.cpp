/*
 * Pins down how JSON is parsed, written back, shown as text, read by key, formatted as money and
 * taken from route arguments. The tests parse a short literal, hand the value to a helper and
 * compare the result, with no state shared between them. Missing keys, wrong kinds and malformed
 * text are expected to give an empty result or a fallback, so callers can read records without
 * checking each field's kind first.
 */
#include "test_main.h"
#include "core/json.h"
#include "core/money.h"
#include "core/route_args.h"

#include <QTest>

class TestJson : public QObject {
    Q_OBJECT
private slots:
    void textForm_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << "5"
                                 << "5";
        QTest::newRow("negative integer") << "-12"
                                          << "-12";
        // A whole real keeps its ".0", so it stays distinguishable from the integer 5.
        QTest::newRow("whole real") << "5.0"
                                    << "5.0";
        QTest::newRow("real") << "2.5"
                              << "2.5";
        QTest::newRow("small real") << "0.1"
                                    << "0.1";
        QTest::newRow("null") << "null"
                              << "null";
        QTest::newRow("true") << "true"
                              << "true";
        QTest::newRow("false") << "false"
                               << "false";
        QTest::newRow("text") << "\"TicketF0P1\""
                              << "TicketF0P1";
        QTest::newRow("arabic text") << "\"مرحبا\""
                                     << "مرحبا";
        // Text loses its quotes inside a list too, and null is written out as a word. The result
        // is meant for display and cannot be parsed back as JSON.
        QTest::newRow("list") << "[1, \"a\", null, 2.0]"
                              << "[1, a, null, 2.0]";
        QTest::newRow("empty list") << "[]"
                                    << "[]";
        // Keys are unquoted and stay in their written order, "b" before "a"; nested values follow
        // the same rules.
        QTest::newRow("map") << "{\"b\": 1, \"a\": [true]}"
                             << "{b: 1, a: [true]}";
    }
    void textForm()
    {
        QFETCH(QString, json);
        QFETCH(QString, text);
        auto value = json::parse(json.toUtf8());
        // Parsing gives an empty result on failure, so this must pass before the value is
        // dereferenced.
        QVERIFY(value);
        QCOMPARE(json::textOf(*value), text);
    }

    void keyOrderSurvivesParseAndSerialise()
    {
        // The keys are out of alphabetical order at each level, so a parser or writer that sorted
        // them would be caught.
        const QByteArray text = R"({"zeta":1,"alpha":{"y":2.5,"b":[3,{"k":null,"c":"x"}]},"mid":true})";
        auto value = json::parse(text);
        QVERIFY(value);
        // Boost writes reals in exponent form; the text parses back to the same value and order.
        const QByteArray written = json::toBytes(*value);
        // The expected prefix stops just before 2.5, since the written form of a real differs from
        // the source text.
        QVERIFY(written.startsWith(R"({"zeta":1,"alpha":{"y":)"));
        // Writing, parsing and writing again must give identical bytes. This is the check that
        // covers order, because equality of Boost objects ignores the order of keys.
        QCOMPARE(json::toBytes(*json::parse(written)), written);
        QCOMPARE(*json::parse(written), *value);
        const auto& object = value->as_object();
        // The key is a view with its own length, so the size is passed instead of relying on a
        // terminating zero.
        QCOMPARE(QString::fromUtf8(object.begin()->key().data(), qsizetype(object.begin()->key().size())), "zeta");
        // Integers and reals keep their kinds.
        QVERIFY(object.at("zeta").is_int64());
        QVERIFY(object.at("alpha").as_object().at("y").is_double());
    }

    void notJsonGivesNone()
    {
        // Covers text that is not JSON, empty input and a document cut off midway. All three give
        // no value, not a JSON null.
        QVERIFY(!json::parse(QByteArray("<html>busy</html>")));
        QVERIFY(!json::parse(QByteArray("")));
        QVERIFY(!json::parse(QByteArray("{\"a\":")));
    }

    void safeReads()
    {
        auto value = json::parse(QByteArray(R"({"id":7,"name":"x","price":3,"ok":true,"list":[],"map":{},"text_id":"12","nul":null})"));
        const auto& o = value->as_object();
        QCOMPARE(json::integer(o, "id"), std::optional<std::int64_t>(7));
        QVERIFY(!json::integer(o, "name"));
        QVERIFY(!json::integer(o, "missing"));
        // The stored value is the integer 3, and reading it as a real widens it to 3.0.
        QCOMPARE(json::real(o, "price"), std::optional<double>(3.0));
        QCOMPARE(json::string(o, "name"), std::optional<QString>("x"));
        QVERIFY(!json::string(o, "nul"));
        QCOMPARE(json::boolean(o, "ok"), std::optional<bool>(true));
        // An empty list is still a list, so the read succeeds; only a missing key or another kind,
        // such as the map below, gives nothing.
        QVERIFY(json::array(o, "list"));
        QVERIFY(!json::array(o, "map"));
        QVERIFY(json::object(o, "map"));
        // Unlike a plain kind check, this conversion also accepts text made of digits, so "12"
        // gives 12 while "x" gives nothing.
        QCOMPARE(json::toInteger(o.at("text_id")), std::optional<std::int64_t>(12));
        QVERIFY(!json::toInteger(o.at("name")));
    }

    // Null, a missing key and empty text all give the fallback. A number is turned into text, and
    // the four letters "null" inside quotes count as ordinary text.
    void textOrFallback_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("shown");
        QTest::addRow("text") << R"({"k":"Acme"})"
                              << "Acme";
        QTest::addRow("null") << R"({"k":null})"
                              << "N/A";
        QTest::addRow("missing") << R"({})"
                                 << "N/A";
        QTest::addRow("empty text") << R"({"k":""})"
                                    << "N/A";
        QTest::addRow("number") << R"({"k":12})"
                                << "12";
        QTest::addRow("text null") << R"({"k":"null"})"
                                   << "null"; // a name someone typed stays
    }
    void textOrFallback()
    {
        QFETCH(QString, record);
        QFETCH(QString, shown);
        const auto value = json::parse(record.toUtf8());
        QCOMPARE(json::textOr(value->as_object(), "k", "N/A"), shown);
    }

    // Amounts come in as cents. The dollars column has a "$" and at least one decimal; the plain
    // column drops a trailing ".0" and is empty when there is no number.
    void moneyHasNoExponent_data()
    {
        QTest::addColumn<QString>("cents");
        QTest::addColumn<QString>("dollars");
        QTest::addColumn<QString>("plain");
        QTest::addRow("ten million cents") << "10000000"
                                           << "$100000.0"
                                           << "100000";
        QTest::addRow("real") << "1250.0"
                              << "$12.5"
                              << "12.5";
        // A number held as text is accepted: "99" cents gives 0.99.
        QTest::addRow("text") << R"("99")"
                              << "$0.99"
                              << "0.99";
        // 1e17 / 100 is 1e15, which must be written with all its digits.
        QTest::addRow("huge") << "1e17"
                              << "$1000000000000000.0"
                              << "1000000000000000";
        // 0.0007 / 100 is 0.000007, small enough that default formatting would switch to an
        // exponent.
        QTest::addRow("tiny") << "0.0007"
                              << "$0.000007"
                              << "0.000007";
        // The minus sign comes after the dollar sign.
        QTest::addRow("negative") << "-250"
                                  << "$-2.5"
                                  << "-2.5";
        // With no usable amount the dollar form falls back to zero, while the plain form stays
        // empty so that it differs from a real zero.
        QTest::addRow("null") << "null"
                              << "$0.0"
                              << "";
        QTest::addRow("not a number") << R"("abc")"
                                      << "$0.0"
                                      << "";
    }
    void moneyHasNoExponent()
    {
        QFETCH(QString, cents);
        QFETCH(QString, dollars);
        QFETCH(QString, plain);
        const auto value = json::parse(cents.toUtf8());
        QCOMPARE(money::dollarsFromCents(&*value), dollars);
        const auto amount = money::number(&*value);
        // The division happens here because plain() only formats the number it is given. The null
        // QString used when there is no amount compares equal to the empty text in the rows.
        QCOMPARE(amount ? money::plain(*amount / 100.0) : QString(), plain);
    }

    // Route arguments may hold any JSON value, so a wrong kind gives an empty container:
    // "customerId" read as an object is empty, and so is a record made from the number 3. Text
    // reads convert 7 to "7" and replace null with the fallback.
    void routeArguments()
    {
        const auto value = json::parse(QByteArray(R"({"customerId":7,"serviceLine":{"id":"3"},"list":[1],"nul":null})"));
        QCOMPARE(routes::args::text(*value, "customerId"), "7");
        QCOMPARE(routes::args::text(*value, "nul", "-"), "-");
        QCOMPARE(routes::args::object(*value, "serviceLine").size(), 1u);
        QVERIFY(routes::args::object(*value, "customerId").empty());
        QCOMPARE(routes::args::array(*value, "list").size(), 1u);
        QCOMPARE(routes::args::record(*value).size(), 4u);
        QVERIFY(routes::args::record(boost::json::value(3)).empty());
        // Looking up a key in a null value finds nothing, so a route opened without arguments can
        // use the same reads.
        QVERIFY(!routes::args::find(boost::json::value(), "x"));
    }
};

QUENRIDGE_TEST_GUILESS_MAIN(TestJson)
#include "tst_json.moc"
