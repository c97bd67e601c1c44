#include "test_main.h"
#include "core/json.h"

#include <QTest>

class TestJson : public QObject {
    Q_OBJECT
private slots:
    void textForm_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << "5" << "5";
        QTest::newRow("negative integer") << "-12" << "-12";
        QTest::newRow("whole real") << "5.0" << "5.0";
        QTest::newRow("real") << "2.5" << "2.5";
        QTest::newRow("small real") << "0.1" << "0.1";
        QTest::newRow("null") << "null" << "null";
        QTest::newRow("true") << "true" << "true";
        QTest::newRow("false") << "false" << "false";
        QTest::newRow("text") << "\"TicketF0P1\"" << "TicketF0P1";
        QTest::newRow("arabic text") << "\"مرحبا\"" << "مرحبا";
        QTest::newRow("list") << "[1, \"a\", null, 2.0]" << "[1, a, null, 2.0]";
        QTest::newRow("empty list") << "[]" << "[]";
        QTest::newRow("map") << "{\"b\": 1, \"a\": [true]}" << "{b: 1, a: [true]}";
    }
    void textForm()
    {
        QFETCH(QString, json);
        QFETCH(QString, text);
        auto value = json::parse(json.toUtf8());
        QVERIFY(value);
        QCOMPARE(json::textOf(*value), text);
    }

    void keyOrderSurvivesParseAndSerialise()
    {
        const QByteArray text = R"({"zeta":1,"alpha":{"y":2.5,"b":[3,{"k":null,"c":"x"}]},"mid":true})";
        auto value = json::parse(text);
        QVERIFY(value);
        // Boost writes reals in exponent form; the text parses back to the same value and order.
        const QByteArray written = json::toBytes(*value);
        QVERIFY(written.startsWith(R"({"zeta":1,"alpha":{"y":)"));
        QCOMPARE(json::toBytes(*json::parse(written)), written);
        QCOMPARE(*json::parse(written), *value);
        const auto& object = value->as_object();
        QCOMPARE(QString::fromUtf8(object.begin()->key().data(), qsizetype(object.begin()->key().size())), "zeta");
        // Integers and reals keep their kinds.
        QVERIFY(object.at("zeta").is_int64());
        QVERIFY(object.at("alpha").as_object().at("y").is_double());
    }

    void notJsonGivesNone()
    {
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
        QCOMPARE(json::real(o, "price"), std::optional<double>(3.0));
        QCOMPARE(json::string(o, "name"), std::optional<QString>("x"));
        QVERIFY(!json::string(o, "nul"));
        QCOMPARE(json::boolean(o, "ok"), std::optional<bool>(true));
        QVERIFY(json::array(o, "list"));
        QVERIFY(!json::array(o, "map"));
        QVERIFY(json::object(o, "map"));
        QCOMPARE(json::toInteger(o.at("text_id")), std::optional<std::int64_t>(12));
        QVERIFY(!json::toInteger(o.at("name")));
    }
};

QUENRIDGE_TEST_GUILESS_MAIN(TestJson)
#include "tst_json.moc"
