// The team list and the team details against the devserver: the fetch, the empty screen, alternating
// cards, managers by name (found, missing, absent, names unreadable), the members' box, the busy view;
// the details' manager and members; pictures.
#include "test_main.h"
#include "core/json.h"
#include "modules/employee_team/team_details_screen.h"
#include "modules/employee_team/teams_view_screen.h"
#include "modules/employees/staff_module.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "shared/list/record_list_model.h"
#include "Api/get_list_api.h"
#include "ui/root.h"

#include "screenshot.h"
#include "shown_screen.h"
#include "scoped.h"
#include "world.h"

#include <devserver.h>

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Builds a JSON array of members 1 to 12. Both %1 in the pattern are filled by the one arg() call,
// so the first entry is {"id":1,"name":"Member 1"}.
QString twelve()
{
    QStringList members;
    for (int i = 1; i <= 12; ++i)
        members << QStringLiteral(R"({"id":%1,"name":"Member %1"})").arg(i);
    return QLatin1Char('[') + members.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Three teams: manager "12" (known), "77" (unknown), none; twelve members, none, ids as texts.
std::string teams()
{
    // The array from twelve() goes in for %1 without quotes, so that it parses as a list and not
    // as a text.
    return QStringLiteral(R"([
 {"id":1,"name":"Support Desk","team description":"Tickets and calls","manager":"12","employees":%1},
 {"id":2,"name":"Sales","team description":"Renewals","manager":"77","employees":[]},
 {"id":3,"name":"Night Shift","employees":[{"id":"4","name":"Omar Saleh"},{"id":5}]}
])")
        .arg(twelve())
        .toStdString();
}

// Replaces the server's teams but adds to its employees, so a second call swaps the teams and
// appends employee 12 once more. It must run before the screen is shown, or the screen fetches the
// old records.
void seed(testsupport::World& world, const std::string& records = teams())
{
    world.server().store().records("Team") = json::parse(std::string_view(records))->as_array();
    auto& employees = world.server().store().records("Employee");
    // This employee is what makes manager "12" a known one; nothing is added for "77", which has
    // to fall back to N/A.
    employees.push_back(boost::json::object{{"id", 12}, {"name", "Hugo Lambert"}});
}

testsupport::ShownScreen<TeamsViewScreen> showTeamsViewScreen(QSize size = QSize(1200, 900), const QString& locale = QStringLiteral("en"))
{
    return testsupport::showScreen([] { return new TeamsViewScreen; }, {.size = size, .locale = locale});
}

// The cast is not checked, which holds as long as the grid is filled with team cards. The result
// can be null for a row that has no card, which cardOf() allows for.
TeamCard* cardAt(TeamsViewScreen* screen, int row)
{
    return static_cast<TeamCard*>(screen->grid()->cardAt(row));
}

// Walks the rows the proxy shows and passes over those without a card. The first match wins, so
// the seeded names must differ; with no match it returns null, which the callers do not test for.
TeamCard* cardOf(TeamsViewScreen* screen, const QString& name)
{
    for (int row = 0; row < screen->proxy()->rowCount(); ++row)
        if (auto* card = cardAt(screen, row); card && card->name() == name)
            return card;
    return nullptr;
}

} // namespace

// The tests seed the server first, then show the screen and wait for its loader or its lookup
// signal, and only then read the cards. Each test has its own World, so the seeded records last
// for one row.
class TestTeamsViewScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { staff::registerModule(); }

    // Covers the list with all its answers in order: the requests made, the look of the cards by
    // row, and the texts that stand in for what a team lacks.
    void cards()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        seed(world);
        auto shown = showTeamsViewScreen();
        TeamsViewScreen* screen = shown.screen;
        QTRY_VERIFY(!screen->loader()->isLoading());
        testsupport::settle();
        // Names first, then the page under its fixed key and body.
        QCOMPARE(world.server().requestsTo("api/getEmployeesList").size(), 1);
        QCOMPARE(screen->loader()->dataKey(1), QStringLiteral("TeamF0P1"));
        QCOMPARE(screen->proxy()->rowCount(), 3);
        // The two colours swap roles from row to row. Row 0 has fills[0] inside and fills[1] as
        // border, row 1 the reverse, and row 2 is like row 0, as (2 + 1) % 2 is 1 again.
        const QColor fills[] = {ColorManager::secondColor, ColorManager::white, ColorManager::secondColor};
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(cardAt(screen, row)->look().fill, fills[row]);
            QCOMPARE(cardAt(screen, row)->look().border, fills[(row + 1) % 2]);
        }
        QCOMPARE(cardOf(screen, "Support Desk")->manager(), QStringLiteral("Hugo Lambert"));
        QCOMPARE(cardOf(screen, "Sales")->manager(), QStringLiteral("N/A"));
        QCOMPARE(cardOf(screen, "Night Shift")->manager(), QStringLiteral("N/A"));
        QCOMPARE(cardOf(screen, "Night Shift")->description(), QStringLiteral("N/A"));
        // Members are named from the team's own record, not from the employee names: "4" brings
        // its name along, while 5 has none there and shows N/A.
        QCOMPARE(cardOf(screen, "Night Shift")->members(), (QStringList{"Omar Saleh", "N/A"}));
        QCOMPARE(cardOf(screen, "Sales")->members(), QStringList());
        // Twelve members scroll inside their 100-high box.
        QCOMPARE(cardOf(screen, "Support Desk")->members().size(), 12);
        auto* box = static_cast<QScrollArea*>(cardOf(screen, "Support Desk")->membersBox());
        QCOMPARE(box->height(), 100);
        // A maximum above 0 means that the content is taller than the visible part, so the box
        // really scrolls instead of cutting the names off.
        QVERIFY(box->verticalScrollBar()->maximum() > 0);
    }

    void states_data()
    {
        // The text picks both the server's answer and the checks, in two chains with different
        // last branches. A new row needs a branch in both: left out, it would get the odd team in
        // the first and the checks for missing names in the second.
        QTest::addColumn<QString>("answer");
        QTest::newRow("data null") << "data null";
        QTest::newRow("400") << "400";
        QTest::newRow("names 500") << "names 500";
        QTest::newRow("names not JSON") << "names not JSON";
        QTest::newRow("names time-out") << "names time-out";
        QTest::newRow("members not a list") << "members not a list";
    }
    void states()
    {
        QFETCH(QString, answer);
        testsupport::World world;
        QVERIFY(world.ready());
        seed(world);
        // Two overrides work together: with the request for changed models failing, the page is
        // asked for through api/fetchData, and that answer carries null where the list should be.
        if (answer == QLatin1String("data null")) {
            // The page's answer holds no list.
            world.server().setOverride("api/getDataForChangedModels", {.status = 500});
            world.server().setOverride("api/fetchData", {.body = R"({"data":null})"});
        } else if (answer == QLatin1String("400")) {
            // This changes the answer to the check for updates, not the page itself; an answer
            // without the expected content brings up the error page.
            world.server().setOverride("api/checkUpdatesSince", {.body = R"({"x":1})"});
        } else if (answer == QLatin1String("names 500")) {
            world.server().setOverride("api/getEmployeesList", {.status = 500, .body = "{}"});
        } else if (answer == QLatin1String("names not JSON")) {
            // A list of bare numbers, from which no employee's name can be read; the outcome is
            // the same as for a failed request.
            world.server().setOverride("api/getEmployeesList", {.body = "[1,2]"});
        } else if (answer == QLatin1String("names time-out")) {
            world.server().setOverride("api/getEmployeesList", {.never = true});
        } else {
            // Seeds again, so the three teams give way to a single one whose "employees" is a text
            // instead of a list.
            seed(world, R"([{"id":1,"name":"Odd","manager":"12","employees":"4,5"}])");
        }
        // Only the names that never come wait for their read's time-out.
        const testsupport::ScopedValue names(TeamsViewScreen::namesTimeout,
                                             answer == QLatin1String("names time-out") ? 300ms : TeamsViewScreen::namesTimeout);
        auto shown = showTeamsViewScreen(QSize(800, 800));
        TeamsViewScreen* screen = shown.screen;
        QTRY_VERIFY(!screen->loader()->isLoading());
        testsupport::settle();
        if (answer == QLatin1String("data null")) {
            QVERIFY(screen->emptyView()->isVisible());
            // The button's existence is tested before its visibility, so a missing button fails
            // the check instead of crashing the test.
            QVERIFY(screen->emptyView()->addButton() && screen->emptyView()->addButton()->isVisible());
            QCOMPARE(screen->emptyView()->addButton()->text(), QStringLiteral("NEW TEAM"));
            // The page's own request: the fixed body, no "page".
            const auto fetches = world.server().requestsTo("api/fetchData");
            QCOMPARE(fetches.size(), 1);
            QCOMPARE(json::parse(fetches.first().body.toStdString())->as_object(), (boost::json::object{{"model", "Team"}}));
            // The error page may not have been created at all, which counts as not shown.
            QVERIFY(!screen->errorPage() || !screen->errorPage()->isVisible());
        } else if (answer == QLatin1String("400")) {
            QVERIFY(screen->errorPage() && screen->errorPage()->isVisible());
        } else if (answer == QLatin1String("members not a list")) {
            // A text in place of the list gives no members and does not harm the rest of the card:
            // the manager is still found by name.
            QCOMPARE(cardAt(screen, 0)->members(), QStringList());
            QCOMPARE(cardAt(screen, 0)->manager(), QStringLiteral("Hugo Lambert"));
        } else {
            // Names are an extra, not a condition: without them all three teams still appear, and
            // even the known manager "12" shows N/A.
            QVERIFY(screen->employeeNames().empty());
            QCOMPARE(screen->proxy()->rowCount(), 3);
            QCOMPARE(cardOf(screen, "Support Desk")->manager(), QStringLiteral("N/A"));
        }
    }

    void details_data()
    {
        QTest::addColumn<QString>("team");
        QTest::addColumn<QString>("manager");
        QTest::addColumn<QString>("members");
        QTest::newRow("found")
            << R"({"id":1,"name":"Desk","team description":"Calls","manager":"12","employees":[{"id":1,"name":"Ann"},{"id":2}]})"
            << "Hugo Lambert"
            << "Ann\nN/A";
        QTest::newRow("absent") << R"({"id":2,"name":"Sales"})"
                                << "N/A"
                                << "";
        // A manager that is no number and members that are no list are treated like absent ones.
        QTest::newRow("not a number") << R"({"id":3,"manager":"abc","employees":"x"})"
                                      << "N/A"
                                      << "";
        // Null values show the fallback, never the text "null"; markup shows as written.
        QTest::newRow("nulls and markup")
            << R"({"id":4,"name":null,"team description":null,"manager":null,"employees":[{"id":1,"name":"<b>B</b>"}]})"
            << "N/A"
            << "<b>B</b>";
    }
    void details()
    {
        QFETCH(QString, team);
        QFETCH(QString, manager);
        QFETCH(QString, members);
        testsupport::World world;
        QVERIFY(world.ready());
        seed(world);
        auto root = testsupport::makeRoot(QSize(800, 800));
        auto* screen = new TeamDetailsScreen(json::parse(team.toStdString())->as_object());
        root->setHome(screen);
        // The names come from the server, so the signal needs the event loop to run; the spy is
        // connected before wait() starts it. Before the signal the manager's name cannot be relied
        // on.
        QSignalSpy arrived(screen, &TeamDetailsScreen::lookupArrived);
        QVERIFY(arrived.wait(testsupport::room));
        QCOMPARE(screen->shown("Manager"), manager);
        QCOMPARE(screen->shown("Employees"), members);
        // Only the "found" row contains "Calls"; in the others the description is absent or null,
        // and both show N/A.
        QCOMPARE(screen->shown("Team Description"), team.contains("\"Calls\"") ? QStringLiteral("Calls") : QStringLiteral("N/A"));
        if (QByteArray(QTest::currentDataTag()) == "nulls and markup")
            QCOMPARE(screen->shown("Name"), QStringLiteral("N/A"));
        // Plain text on every label keeps a name such as <b>B</b> from being drawn as bold, which
        // QLabel's automatic format would do.
        for (const char* caption : {"Name", "Team Description", "Manager", "Employees"})
            QCOMPARE(screen->findChild<QLabel*>(caption)->textFormat(), Qt::PlainText);
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("locale");
        // Two states in two languages give four rows, from "list-en" to "details-ar".
        for (const char* state : {"list", "details"})
            for (const char* locale : {"en", "ar"})
                QTest::addRow("%s-%s", state, locale) << state << locale;
    }
    void pictures()
    {
        QFETCH(QString, state);
        QFETCH(QString, locale);
        testsupport::World world;
        QVERIFY(world.ready());
        seed(world);
        const QString name = QStringLiteral("teams-%1-%2").arg(state, locale);
        // The details need a root of their own and wait for the lookup signal, where the list
        // waits for its loader. They show the first seeded team, the one with twelve members and a
        // known manager.
        if (state == QLatin1String("details")) {
            auto root = testsupport::makeRoot(QSize(900, 800), locale);
            auto* screen = new TeamDetailsScreen(world.server().store().records("Team").at(0).as_object());
            root->setHome(screen);
            QSignalSpy arrived(screen, &TeamDetailsScreen::lookupArrived);
            QVERIFY(arrived.wait(testsupport::room));
            testsupport::settle(100);
            QUENRIDGE_VERIFY_PICTURE(root.get(), name, screen->findChild<QLabel*>("Name"));
            return;
        }
        auto shown = showTeamsViewScreen(QSize(1100, 800), locale);
        QTRY_VERIFY(!shown.screen->loader()->isLoading());
        testsupport::settle(100);
        QUENRIDGE_VERIFY_PICTURE(shown.root.get(), name, cardAt(shown.screen, 0), cardAt(shown.screen, 0));
    }
};

QUENRIDGE_TEST_MAIN(TestTeamsViewScreen)
#include "tst_teams_view_screen.moc"
