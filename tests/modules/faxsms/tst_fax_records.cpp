// The fax and SMS records: status names, sending-status icons, directions, word capitals, the date text
// and the number lists of the new-fax form.

#include "test_main.h"
#include "modules/fax/fax_records.h"
#include "shared/network/styles/colors.h"

#include <QTest>

using namespace faxsms;

namespace {

// The value of a JSON text; an empty text stands for a missing key.
std::optional<boost::json::value> value(const QString& json)
{
    if (json.isEmpty())
        return std::nullopt;
    // The parsed value is handed on as it is, so the text null gives a present value holding JSON
    // null. That keeps a null key apart from a missing one, which gets no value at all.
    return json::parse(json.toUtf8());
}

// The pointer leads into the optional it is given, so the optional must outlive it. That is why
// the tests hold the value in a local v first; a temporary passed here would leave the pointer
// dangling.
const boost::json::value* pointer(const std::optional<boost::json::value>& v)
{
    return v ? &*v : nullptr;
}

} // namespace

// The tests call the record functions directly, with no session, server or widget. Each table
// holds JSON text, and the test of the same name runs once per row: it parses the text, passes a
// pointer or a null pointer, and compares the result. A new status or date form therefore usually
// needs just a new row.
class TestFaxRecords : public QObject {
    Q_OBJECT

private slots:
    void sendingStatusIcons_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("asset");
        // QTest checks the type of each streamed cell against its column, so the tints are wrapped
        // in QColor whatever type the colour constants have.
        QTest::addColumn<QColor>("tint");
        namespace m = ColorManager::material;
        QTest::newRow("0") << "0"
                           << "notification-2.png" << QColor(ColorManager::mainColor);
        QTest::newRow("5") << "5"
                           << "send.png" << QColor(m::blueGrey);
        QTest::newRow("10") << "10"
                            << "in_progress.png" << QColor(m::orange);
        QTest::newRow("20") << "20"
                            << "success.png" << QColor(m::green);
        QTest::newRow("100") << "100"
                             << "fail.png" << QColor(m::red);
        // The cell holds a quoted JSON string here, not a number. Both spellings of a status must
        // give the same icon, so "100" is expected to match the row for 100.
        QTest::newRow("100 as text") << "\"100\""
                                     << "fail.png" << QColor(m::red);
        // From here on the rows share one fallback: a missing key, a null and numbers without an
        // icon of their own all give fax.png in black at alpha 97 of 255.
        QTest::newRow("missing") << ""
                                 << "fax.png" << QColor(0, 0, 0, 97);
        QTest::newRow("null") << "null"
                              << "fax.png" << QColor(0, 0, 0, 97);
        QTest::newRow("789") << "789"
                             << "fax.png" << QColor(0, 0, 0, 97);
        QTest::newRow("other") << "42"
                               << "fax.png" << QColor(0, 0, 0, 97);
    }
    void sendingStatusIcons()
    {
        QFETCH(QString, status);
        QFETCH(QString, asset);
        QFETCH(QColor, tint);
        const auto v = value(status);
        const SendingStatusIcon icon = sendingStatusIcon(pointer(v));
        QCOMPARE(icon.asset, QStringLiteral("assets/icons/fax/") + asset);
        QCOMPARE(icon.tint, tint);
    }

    // The same number has a different meaning for a fax and for an SMS, so both names stand side
    // by side. For example, 10 is a new fax but an active SMS, and 40 is spam for a fax while an
    // SMS falls back to New.
    void statusNumberings_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("fax");
        QTest::addColumn<QString>("sms");
        QTest::newRow("0") << "0"
                           << "All"
                           << "New";
        QTest::newRow("10") << "10"
                            << "New"
                            << "Active";
        QTest::newRow("20") << "20"
                            << "Active"
                            << "Finished";
        QTest::newRow("30") << "30"
                            << "Finished"
                            << "Spam";
        QTest::newRow("30 as text") << "\"30\""
                                    << "Finished"
                                    << "Spam";
        QTest::newRow("40") << "40"
                            << "Spam"
                            << "New";
        // 50 is outside both numberings and shows the two fallbacks: All for a fax, New for an
        // SMS.
        QTest::newRow("50") << "50"
                            << "All"
                            << "New";
        QTest::newRow("missing") << ""
                                 << "All"
                                 << "New";
        // The whole text has to be a number. Reading just the leading digits would turn "30a" into
        // 30 and give Finished and Spam instead of the fallbacks.
        QTest::newRow("not digits") << "\"30a\""
                                    << "All"
                                    << "New";
        // JSON text with a decimal point parses to a double, not an integer, so this row covers a
        // separate value kind that must still name status 30.
        QTest::newRow("real") << "30.0"
                              << "Finished"
                              << "Spam";
    }
    void statusNumberings()
    {
        QFETCH(QString, status);
        QFETCH(QString, fax);
        QFETCH(QString, sms);
        const auto v = value(status);
        QCOMPARE(faxStatusName(pointer(v)), fax);
        QCOMPARE(smsStatus(pointer(v)).name, sms);
    }

    void smsStatusColours()
    {
        namespace m = ColorManager::material;
        // The values are named locals because smsStatus takes a pointer. 7 has no status of its
        // own and stands for the fallback colour, green.
        const boost::json::value active(10), finished(20), spam(30), other(7);
        QCOMPARE(smsStatus(&active).colour, QColor(m::blue));
        QCOMPARE(smsStatus(&finished).colour, QColor(m::red));
        QCOMPARE(smsStatus(&spam).colour, QColor(m::grey));
        QCOMPARE(smsStatus(&other).colour, QColor(m::green));
    }

    void directions_data()
    {
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("name");
        QTest::newRow("1") << "1"
                           << "Incoming";
        QTest::newRow("1 as text") << "\"1\""
                                   << "Incoming";
        QTest::newRow("2") << "2"
                           << "Outgoing";
        // Only 1, as a number or as text, is incoming. 0 and a missing key count as outgoing, just
        // as 2 does.
        QTest::newRow("0") << "0"
                           << "Outgoing";
        QTest::newRow("missing") << ""
                                 << "Outgoing";
    }
    void directions()
    {
        QFETCH(QString, direction);
        QFETCH(QString, name);
        const auto v = value(direction);
        QCOMPARE(directionName(pointer(v)), name);
    }

    void wordCapitals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("customers") << "customers"
                                   << "Customers";
        QTest::newRow("MANUAL") << "MANUAL"
                                << "Manual";
        // Both spaces must survive, so the empty word between them has to pass through without
        // being dropped or read for a first letter.
        QTest::newRow("two spaces") << "a  b"
                                    << "A  B";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("mixed") << "cOLD lEAD"
                               << "Cold Lead";
    }
    void wordCapitals()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(capitalizeEachWord(text), shown);
    }

    // The shown text is in UTC on a 12-hour clock, without seconds. An offset is taken off the
    // time, and a time without a zone is kept as it stands. Input that is no valid date text gives
    // an empty text.
    void dateText_data()
    {
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Z") << "\"2026-12-10T14:05:00.000000Z\""
                           << "2026-12-10 02:05 PM";
        QTest::newRow("offset") << "\"2026-12-08T16:45:00+02:00\""
                                << "2026-12-08 02:45 PM";
        // 01:30 at two hours ahead of UTC is 23:30 of the day before, so the date has to change
        // along with the hour.
        QTest::newRow("offset over midnight") << "\"2026-12-08T01:30:00+02:00\""
                                              << "2026-12-07 11:30 PM";
        // The offset is written without a colon and must be read all the same: 22:10 plus five
        // hours is 03:10 on the next day.
        QTest::newRow("negative offset") << "\"2026-12-08T22:10:00-0500\""
                                         << "2026-12-09 03:10 AM";
        QTest::newRow("no zone") << "\"2026-12-08T08:15:00\""
                                 << "2026-12-08 08:15 AM";
        QTest::newRow("space, no zone") << "\"2026-12-08 00:15:09\""
                                        << "2026-12-08 12:15 AM";
        QTest::newRow("date only") << "\"2026-12-08\""
                                   << "2026-12-08 12:00 AM";
        QTest::newRow("missing") << ""
                                 << "";
        QTest::newRow("null") << "null"
                              << "";
        QTest::newRow("a word") << "\"yesterday\""
                                << "";
        // The day does not exist in February. It must give an empty text and not roll over into
        // March.
        QTest::newRow("impossible day") << "\"2026-02-30T10:00:00Z\""
                                        << "";
        QTest::newRow("a number") << "20261208"
                                  << "";
    }
    void dateText()
    {
        QFETCH(QString, createdAt);
        QFETCH(QString, shown);
        const auto v = value(createdAt);
        QCOMPARE(formatFaxDate(pointer(v)), shown);
    }

    void numberLists_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("lists"); // organization | customers | leads | vendors | contacts, ids=names
        // The raw string needs the delimiter x because "Acme (+2)" holds a bracket followed by a
        // quote, which would end a plain raw string. A list entry serves as both id and name, and
        // a null entry stays as an item with both empty, shown as "=". The contact number is too
        // large for 32 bits.
        QTest::newRow("all forms") << R"x({"data": {"org_phones": ["+1", null], "customer_phones": {"+2": "Acme (+2)"},
            "lead_phones": {"+3": "Lead"}, "vendor_phones": {"+4": 4}, "contact_phones": [14165550150]}})x"
                                   << "+1=+1,= | +2=Acme (+2) | +3=Lead | +4=4 | 14165550150=14165550150";
        // The forms are swapped here: the organization and contact lists come as objects, the
        // customers as an array, the leads as a text, and the vendors are absent. Each gives an
        // empty list, so four separators remain.
        QTest::newRow("wrong forms") << R"({"data": {"org_phones": {"+1": "x"}, "customer_phones": ["+2"],
            "lead_phones": "x", "contact_phones": {"a": 1}}})"
                                     << " |  |  |  | ";
        QTest::newRow("failed read") << R"({"statusCode": 400, "data": []})"
                                     << " |  |  |  | ";
        QTest::newRow("no data") << R"({})"
                                 << " |  |  |  | ";
    }
    void numberLists()
    {
        QFETCH(QString, reply);
        QFETCH(QString, lists);
        const FaxOptions options = faxOptionsOf(json::parse(reply.toUtf8())->as_object());
        QStringList shown;
        // The order of these pointers is the order of the columns in the expected text, so the two
        // must be changed together.
        for (const auto* list : {&options.organization, &options.customers, &options.leads, &options.vendors, &options.contacts}) {
            QStringList items;
            for (const auto& item : *list)
                items << json::textOf(item.at("id")) + '=' + json::textOf(item.at("name"));
            shown << items.join(',');
        }
        QCOMPARE(shown.join(QStringLiteral(" | ")), lists);
    }
};

QUENRIDGE_TEST_GUILESS_MAIN(TestFaxRecords)
#include "tst_fax_records.moc"
