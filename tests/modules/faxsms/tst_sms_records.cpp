// The SMS text encoding and the delivery state names.

#include "test_main.h"
#include "core/json.h"
#include "modules/sms_chat/sms_text.h"

#include <boost/json/value.hpp>

#include <QTest>

using faxsms::stringToBase64Url;

// Table-driven checks of two pure conversions, with no server or window. Each _data slot fills the
// table for the slot of the same name, which Qt Test then runs once per row. The codec rows go
// through decode, a round trip and the bubble text; the state rows are parsed from JSON first, so
// a value's type counts as well as its number.
class TestSmsRecords : public QObject {
    Q_OBJECT

private slots:
    void codec_data()
    {
        QTest::addColumn<QString>("encoded");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<QString>("text");
        const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("base64url with fill") << "8J-YgA==" << true << smile;
        // Differs from the row above in one character, + for -, and must give the same text.
        QTest::newRow("standard alphabet") << "8J+YgA==" << true << smile;
        QTest::newRow("Arabic") << "2YXYsdit2KjYpw==" << true << QString::fromUtf8("مرحبا");
        // Refused rows leave the text column empty; codec() never compares it, because it expects
        // the bubble to show the encoded string instead.
        QTest::newRow("no fill") << "8J-YgA" << false << "";
        QTest::newRow("a space") << "8J-Y gA==" << false << "";
        QTest::newRow("a line break") << "8J-YgA==\n" << false << "";
        QTest::newRow("malformed UTF-8") << "//4=" << false << "";
        QTest::newRow("both alphabets") << "+-8=" << false << "";
        QTest::newRow("empty") << "" << true << "";
        // A byte order mark is a character like any other: first, alone or inside the text, it is kept.
        QTest::newRow("byte order mark first") << "77u_SGVsbG8=" << true << QStringLiteral("\uFEFFHello");
        QTest::newRow("a byte order mark alone") << "77u_" << true << QStringLiteral("\uFEFF");
        QTest::newRow("a byte order mark inside") << "SGkg77u_dGhlcmU=" << true << QStringLiteral("Hi \uFEFFthere");
        QTest::newRow("byte order mark, then malformed UTF-8") << "77u__w==" << false << "";
        QTest::newRow("overlong UTF-8") << "wK8=" << false << "";
        QTest::newRow("UTF-8 of a surrogate") << "7aCA" << false << "";
        QTest::newRow("cut UTF-8") << "4oI=" << false << "";
    }
    void codec()
    {
        QFETCH(QString, encoded);
        QFETCH(bool, decodes);
        QFETCH(QString, text);
        const auto decoded = stringToBase64Url.decode(encoded);
        // QCOMPARE leaves the function on a mismatch, so the dereference below is reached only
        // when a value is there.
        QCOMPARE(decoded.has_value(), decodes);
        if (decodes) {
            QCOMPARE(*decoded, text);
            // The round trip is compared with the text, not with the encoded column: 8J-YgA== and
            // 8J+YgA== both decode to one text, and encode can give back only one of them.
            QCOMPARE(*stringToBase64Url.decode(stringToBase64Url.encode(text)), text);
        }
        // What a bubble shows: the text, or what came when it does not decode.
        const boost::json::value msg(encoded.toStdString());
        QCOMPARE(faxsms::smsText(&msg), decodes ? text : encoded);
    }

    void deliveryStates_data()
    {
        QTest::addColumn<QString>("status"); // JSON
        QTest::addColumn<QString>("name");
        QTest::newRow("0") << "0"
                           << "Received";
        QTest::newRow("10") << "10"
                            << "Not Sent";
        QTest::newRow("20") << "20"
                            << "Not Confirmed";
        QTest::newRow("30") << "30"
                            << "Sent";
        QTest::newRow("100") << "100"
                             << "Failed";
        QTest::newRow("5") << "5"
                           << "Unknown Status";
        QTest::newRow("40") << "40"
                            << "Unknown Status";
        QTest::newRow("99") << "99"
                            << "Unknown Status";
        QTest::newRow("text 30") << "\"30\""
                                 << "Unknown Status";
        QTest::newRow("null") << "null"
                              << "Unknown Status";
        // One above the largest signed 64-bit integer, so a reader that accepts only int64 numbers
        // must still answer with a name, not fail.
        QTest::newRow("2^63") << "9223372036854775808"
                              << "Unknown Status";
        // Narrowed to a signed 64-bit integer this would become -1.
        QTest::newRow("2^64 - 1") << "18446744073709551615"
                                  << "Unknown Status";
        QTest::newRow("real 30") << "30.0"
                                 << "Unknown Status";
    }
    void deliveryStates()
    {
        QFETCH(QString, status);
        QFETCH(QString, name);
        const boost::json::value value = *json::parse(status.toStdString());
        QCOMPARE(faxsms::deliveryStateName(&value), name);
        // A null pointer gets the same answer as a JSON null.
        QCOMPARE(faxsms::deliveryStateName(nullptr), QStringLiteral("Unknown Status"));
    }
};

// The class has Q_OBJECT inside a .cpp, so moc's output has to be included after it.
QUENRIDGE_TEST_MAIN(TestSmsRecords)
#include "tst_sms_records.moc"
