// The rules of the schedule, timesheets and time-off requests: the two word rules, leave labels, status
// names, initials, colours, the reason forms, the timesheet's days and its plan by day.
#include "test_main.h"
#include "core/json.h"
#include "modules/schedule/day_details_screen.h"
#include "modules/timeoff/new_availability_request_screen.h"
#include "modules/timesheet/timesheet_view_screen.h"
#include "test_support.h"

#include <QLocale>
#include <QTest>

namespace {

using testsupport::objectOf;

} // namespace

// Checks pure rule functions with fixed input, mostly static ones, so no screen is built and no
// server is needed. The slots whose names end in _data fill a table, and Qt Test runs the slot of
// the same name once for each row, fetching columns by name. Where two or three functions read the
// same input, one row holds an expected result for each, which keeps their differences side by
// side. The current day is passed in as an argument, and the one global the tests change is the
// default locale.
class TestTimeRules : public QObject {
    Q_OBJECT

private slots:
    // The two functions share a name but not a rule. DayDetailsScreen's splits at spaces and
    // lowers the rest of each word, while NewAvailabilityRequestScreen's splits at underscores,
    // turns them into spaces and leaves the other letters as they were. Merging them would break
    // rows such as "in EDIT", which gives "In Edit" by one and "In EDIT" by the other.
    void words_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("bySpaces");
        QTest::addColumn<QString>("byUnderscores");
        QTest::newRow("in EDIT") << "in EDIT"
                                 << "In Edit"
                                 << "In EDIT";
        QTest::newRow("annual_leave") << "annual_leave"
                                      << "Annual_leave"
                                      << "Annual Leave";
        QTest::newRow("two spaces") << "a  b"
                                    << "A  B"
                                    << "A  b";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        QTest::newRow("pending") << "pending"
                                 << "Pending"
                                 << "Pending";
        QTest::newRow("PENDING") << "PENDING"
                                 << "Pending"
                                 << "PENDING";
        // The empty part between two underscores is kept, so "a__b" becomes "A", "" and "B" joined
        // by spaces, which is two spaces in the result.
        QTest::newRow("double underscore") << "a__b"
                                           << "A__b"
                                           << "A  B";
    }
    void words()
    {
        QFETCH(QString, text);
        QFETCH(QString, bySpaces);
        QFETCH(QString, byUnderscores);
        QCOMPARE(DayDetailsScreen::capitalizeEachWord(text), bySpaces);
        QCOMPARE(NewAvailabilityRequestScreen::capitalizeEachWord(text), byUnderscores);
    }

    void labels()
    {
        // This code has a label of its own; the two after it come out as the underscore rule would
        // write them.
        QCOMPARE(NewAvailabilityRequestScreen::getLeaveLabel("medical_appointments"), QStringLiteral("Sick Leave"));
        QCOMPARE(NewAvailabilityRequestScreen::getLeaveLabel("half_day_off"), QStringLiteral("Half Day Off"));
        QCOMPARE(NewAvailabilityRequestScreen::getLeaveLabel("remote_work"), QStringLiteral("Remote Work"));
        QCOMPARE(NewAvailabilityRequestScreen::getLeaveLabel("N/A"), QStringLiteral("N/A")); // an absent code
        // Three codes here read as the words rule would write them, but "confirmed" shows as
        // "Published". A status outside the known ones, the empty one included, must give
        // "Unknown" and not its raw code.
        const std::pair<const char*, const char*> states[] = {{"new", "New"},           {"in_edit", "In Edit"},  {"confirmed", "Published"},
                                                              {"canceled", "Canceled"}, {"archived", "Unknown"}, {"", "Unknown"}};
        for (const auto& [status, name] : states)
            QCOMPARE(timesheets::getStateName(status), QString::fromLatin1(name));
        // At most two letters are taken, from the first two words: "mary ann smith" gives MA, not
        // MAS. Leading, trailing and doubled spaces count as no word, so a blank name gives no
        // letters at all.
        const std::pair<const char*, const char*> initials[] = {
            {"mary ann smith", "MA"}, {"Unknown", "U"}, {"  ", ""}, {" anna  price ", "AP"}};
        for (const auto& [name, letters] : initials)
            QCOMPARE(timesheets::getInitials(name), QString::fromLatin1(letters));
        // rgba() puts alpha in the top byte, so both values also check that the colour is fully
        // opaque. A missing colour falls back to a light grey.
        QCOMPARE(timesheets::colorOf(QStringLiteral("#6758ea")).rgba(), 0xFF6758EAu);
        QCOMPARE(timesheets::colorOf(std::nullopt).rgba(), 0xFFCCCCCCu);
    }

    // The reason of a time off (day details), the note of a request card and a dot's tooltip.
    void reasons_data()
    {
        QTest::addColumn<QString>("reason"); // "-": absent
        QTest::addColumn<QString>("fromTimeOff");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("plain") << "Family"
                               << "Family"
                               << "Family"
                               << "Family";
        QTest::newRow("json") << R"({"2025-05-01":[{"reason":"Dentist"}]})"
                              << "Dentist"
                              << "Dentist"
                              << "Dentist";
        // The entry exists but has no reason in it. Two functions put words in its place, while
        // the tooltip shows the JSON null as text.
        QTest::newRow("no reason") << R"({"2025-05-01":[{"full_day":true}]})"
                                   << "No reason"
                                   << "No reason"
                                   << "null";
        // A day with an empty list has nothing to quote: two functions give an empty text and the
        // tooltip falls back to the raw string.
        QTest::newRow("empty list") << R"({"2025-05-01":[]})"
                                    << ""
                                    << ""
                                    << R"({"2025-05-01":[]})";
        QTest::newRow("not json") << "{oops"
                                  << "{oops"
                                  << "{oops"
                                  << "{oops";
        // This parses as JSON but is not an object of days, which sets it apart from the row
        // before: the tooltip no longer repeats the raw text.
        QTest::newRow("a list") << "[1]"
                                << "[1]"
                                << "[1]"
                                << "Not Found Reason";
        QTest::newRow("absent") << "-"
                                << ""
                                << ""
                                << "Not Found Reason";
    }
    void reasons()
    {
        QFETCH(QString, reason);
        QFETCH(QString, fromTimeOff);
        QFETCH(QString, note);
        QFETCH(QString, tooltip);
        // The key is left out altogether for "-", so if_contains() returns a null pointer below
        // and the functions meet a really absent field, not an empty string.
        boost::json::object data;
        if (reason != QLatin1String("-"))
            data["availability"] = reason.toStdString();
        QCOMPARE(DayDetailsScreen::reasonFromTimeOff(data), fromTimeOff);
        QCOMPARE(NewAvailabilityRequestScreen::noteText(data.if_contains("availability")), note);
        QCOMPARE(NewAvailabilityRequestScreen::tooltipText(data.if_contains("availability")), tooltip);
    }

    // A request's entries: one for a text, one per listed reason of an object, each with the record's id.
    void entries()
    {
        // Both reasons sit under one day "d", so the size shows that entries are counted by reason
        // and not by day. The id is the number 7 in the record and is compared through its text.
        const auto entries = NewAvailabilityRequestScreen::entriesOf(objectOf(
            R"({"id":7,"type":"x","status":"pending","employee_id":2,"availability":{"d":[{"reason":"Dentist","full_day":false},{"reason":"Car"}]}})"));
        QCOMPARE(entries.size(), std::size_t(2));
        QCOMPARE(json::textOf(entries[1].at("reason")), QStringLiteral("Car"));
        QCOMPARE(json::textOf(entries[1].at("id")), QStringLiteral("7"));
        QCOMPARE(NewAvailabilityRequestScreen::entriesOf(objectOf(R"({"id":1,"availability":"Family"})")).size(), std::size_t(1));
        QCOMPARE(NewAvailabilityRequestScreen::entriesOf(objectOf(R"({"id":1})")).size(), std::size_t(0));
    }

    // The timesheet's days: from the dates, or today and 30 calendar days on; focused inside them.
    void period_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QDate>("focused");
        const QDate may10(2025, 5, 10);
        // May has 31 days, so 30 days on from 10 May is 9 June. Today is the first day here and
        // therefore also the focused one.
        QTest::newRow("no dates") << "{}" << may10 << may10 << QDate(2025, 6, 9) << may10;
        // Today is clamped into the period: 10 May lies after January, so the last day is focused.
        // The December row is the opposite case, where the first day is.
        QTest::newRow("january") << R"({"s_date":"2025-01-01","e_date":"2025-01-31"})" << may10 << QDate(2025, 1, 1) << QDate(2025, 1, 31)
                                 << QDate(2025, 1, 31);
        QTest::newRow("december") << R"({"s_date":"2025-12-01","e_date":"2025-12-31"})" << may10 << QDate(2025, 12, 1)
                                  << QDate(2025, 12, 31) << QDate(2025, 12, 1);
        QTest::newRow("after") << R"({"s_date":"2025-01-06","e_date":"2025-01-12"})" << QDate(2025, 2, 1) << QDate(2025, 1, 6)
                               << QDate(2025, 1, 12) << QDate(2025, 1, 12);
        QTest::newRow("before") << R"({"s_date":"2025-01-06","e_date":"2025-01-12"})" << QDate(2024, 12, 1) << QDate(2025, 1, 6)
                                << QDate(2025, 1, 12) << QDate(2025, 1, 6);
        // A start date that is a number counts as no start. The row then expects today and today
        // plus 30 for both ends, although the end date given is readable.
        QTest::newRow("not a text") << R"({"s_date":20250106,"e_date":"2025-01-12"})" << may10 << may10 << QDate(2025, 6, 9) << may10;
        // Across the change to summer time 30 days are 30 calendar days.
        QTest::newRow("dst") << R"({"s_date":"2025-03-25"})" << QDate(2025, 3, 20) << QDate(2025, 3, 25) << QDate(2025, 4, 19)
                             << QDate(2025, 3, 25);
    }
    void period()
    {
        QFETCH(QString, record);
        QFETCH(QDate, today);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QDate, focused);
        // The record and the day are the whole input, so no clock has to be set for these rows.
        const auto period = timesheets::periodOf(objectOf(record.toStdString()), today);
        QCOMPARE(period.first, first);
        QCOMPARE(period.last, last);
        QCOMPARE(period.focused, focused);
    }

    // The plan by day: English keys in either display language, a DST week keeps every day, an
    // unreadable key drops only its day, two keys of one day join.
    void plan()
    {
        // Nine keys for seven days: "Someday" is no date, and the lower-case "sun mar 30 2025"
        // names the same Sunday as the first key. 30 March 2025 is the day when summer time begins
        // in much of Europe.
        const QString week = QStringLiteral(R"({"Sun Mar 30 2025":[{"employee_id":"1"}],"Mon Mar 31 2025":[{"employee_id":"1"}],)"
                                            R"("Tue Apr 01 2025":[{"employee_id":"1"}],"Wed Apr 02 2025":[{"employee_id":"1"}],)"
                                            R"("Thu Apr 03 2025":[{"employee_id":"1"}],"Fri Apr 04 2025":[{"employee_id":"1"}],)"
                                            R"("Sat Apr 05 2025":[{"employee_id":"1"}],"Someday":[{"employee_id":"2"}],)"
                                            R"("sun mar 30 2025":[{"employee_id":"3"}]})");
        // The keys hold English day and month names whatever the interface shows. Parsing them
        // with the default locale would pass for "en" and lose the days for "ar".
        for (const char* language : {"en", "ar"}) {
            QLocale::setDefault(QLocale(QString::fromLatin1(language)));
            const auto plan = timesheets::decodePlan(week);
            QCOMPARE(plan.size(), 7);
            // The joined day keeps the order of the keys: the entry of the first Sunday key stays
            // in front and employee 3 comes second.
            const auto joined = plan.value(QDate(2025, 3, 30));
            QCOMPARE(joined.size(), std::size_t(2));
            QCOMPARE(joined[1].at("employee_id").as_string(), "3");
            for (int day = 0; day < 7; ++day)
                QVERIFY(plan.contains(QDate(2025, 3, 30).addDays(day)));
        }
        // The default locale belongs to the whole process, so it is set back to English before
        // anything else runs.
        QLocale::setDefault(QLocale(QLocale::English));
        // Blank text and text that is no JSON both give an empty plan, so callers need no separate
        // error path.
        QVERIFY(timesheets::decodePlan("   ").isEmpty());
        QVERIFY(timesheets::decodePlan("not json").isEmpty());
    }
};

// The .moc include after this is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the class's meta-object code would be missing when linking.
QUENRIDGE_TEST_MAIN(TestTimeRules)
#include "tst_time_rules.moc"
