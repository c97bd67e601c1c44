// The signed-in employee's teams against the devserver: the cards (manager, members, initials), the
// empty view, every failure as "Server is busy" without a bar, and "Go To Home"; pictures.
#include "test_main.h"
#include "core/detach.h"
#include "core/json.h"
#include "modules/employees/staff_module.h"
#include "modules/home/signed_in/home_screen.h"
#include "modules/manager/teams_information_screen.h"
#include "modules/settings/account_parts.h"
#include "shared/components/components.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "ui/screen_frame.h"

#include "screenshot.h"
#include "shown_screen.h"
#include "scoped.h"
#include "world.h"

#include <devserver.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

// The screen reads its list from data.original.data, so the given array is set into that envelope:
// wrapped("[]") gives {"data":{"headers":{},"original":{"data":[]}}}. The argument must be valid
// JSON, as it is put in unchanged.
QByteArray wrapped(const char* teams)
{
    return QByteArray(R"({"data":{"headers":{},"original":{"data":)") + teams + "}}}";
}

testsupport::ShownScreen<TeamsInformationScreen> showTeamsInformation(const QString& locale = QStringLiteral("en"))
{
    return testsupport::showScreen([] { return new TeamsInformationScreen; }, {.size = QSize(800, 900), .locale = locale});
}

// Searches the whole tree below the scope, hidden labels included, and keeps the order in which
// findChildren() meets them. The comparisons therefore check the order of teams and members as
// well as their texts.
QStringList texts(QWidget* scope, const QString& name)
{
    QStringList out;
    for (auto* label : scope->findChildren<QLabel*>(name))
        out << label->text();
    return out;
}

} // namespace

// Most tests here follow one path: prepare the server's answer, show the screen, wait until it is
// no longer loading, then read the widgets by object name. An override has to come before the
// screen is shown, since the screen fetches on its own.
class TestTeamsInformation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        staff::registerModule();
        // Set once for the whole run and not put back, unlike the scoped time-out in answers().
        // goToHome() opens a home screen, whose requests fall under this limit.
        home::signed_in::HomeScreen::timing.requestTimeout = 300ms;
    }

    void initials_data()
    {
        QTest::addColumn<QString>("name");
        // A QString column cannot hold "no value", so this flag tells a missing name from an empty
        // one; the test turns it into std::nullopt.
        QTest::addColumn<bool>("absent");
        QTest::addColumn<QString>("initials");
        QTest::newRow("spaces around") << "  ann lee  " << false << "AL";
        QTest::newRow("blank") << "   " << false << "?";
        QTest::newRow("absent") << "" << true << "?";
        QTest::newRow("one word") << "hugo" << false << "H";
        // The initials come from the first two words, not from the first and the last: "mary ann
        // lee" gives MA, not ML.
        QTest::newRow("three words") << "mary ann lee" << false << "MA";
        // The gap between two spaces does not count as a word; otherwise the second initial would
        // be lost.
        QTest::newRow("two inner spaces") << "ann  lee" << false << "AL";
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(bool, absent);
        QFETCH(QString, initials);
        QCOMPARE(TeamsInformationScreen::getInitials(absent ? std::nullopt : std::optional(name)), initials);
    }

    // Runs on the devserver's own data, without an override, so the expected names and counts
    // depend on what it is seeded with.
    void cards()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // The admin (employee 1) manages "Field Services" and is a member of "Support Desk".
        auto shown = showTeamsInformation();
        TeamsInformationScreen* screen = shown.screen;
        QTRY_VERIFY(!screen->isLoading());
        testsupport::settle(200);
        QVERIFY(!screen->hasError());
        QCOMPARE(texts(screen, "teamName"), (QStringList{"Field Services", "Support Desk"}));
        QCOMPARE(texts(screen, "managerName"), (QStringList{"Amira Haddad", "Hugo Lambert"}));
        // Three members in "Field Services" and twelve in "Support Desk", one row for each member
        // of a team; someone in both teams would have a row in both.
        QCOMPARE(screen->findChildren<QWidget*>("memberRow").size(), 3 + 12);
        // Pictures where the employee has one; initials where not.
        const auto avatars = screen->findChildren<account::NetworkImage*>("memberAvatar");
        // Pictures load after the cards are up, so the test waits until every avatar has either
        // loaded or failed before it counts.
        QTRY_VERIFY(std::all_of(avatars.cbegin(), avatars.cend(), [](auto* a) { return a->isLoaded() || a->hasFailed(); }));
        int loaded = 0;
        for (auto* avatar : avatars)
            loaded += avatar->isLoaded();
        QVERIFY(loaded >= 3);
        QVERIFY(screen->findChild<ui::ScreenFrame*>()->isVisible());
    }

    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("never");
        QTest::addColumn<QString>("shows");
        QTest::newRow("empty") << 200 << wrapped("[]") << false << "empty";
        // One team with neither name nor manager, and four members: no name, a name with spaces
        // around it, a blank name, and a name whose picture the server does not have.
        QTest::newRow("absent manager, no name, no picture")
            << 200 << wrapped(R"([{"members":[{},{"name":"  ann lee  "},{"name":"   "},{"name":"Bo","image":"staff/missing.png"}]}])")
            << false << "card";
        QTest::newRow("500") << 500 << QByteArray("{}") << false << "busy";
        // Status and body play no part here, because the answer is held back for good and the
        // screen has to give up by itself.
        QTest::newRow("time-out") << 200 << QByteArray() << true << "busy";
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << false << "busy";
        // The list sits directly under "data", without the "original" level. That is an error to
        // the screen, not an empty list of teams.
        QTest::newRow("no original") << 200 << QByteArray(R"({"data":{"data":[]}})") << false << "busy";
    }
    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, never);
        QFETCH(QString, shows);
        testsupport::World world;
        QVERIFY(world.ready());
        // Columns that do not matter to a row still go into the override, so one call serves every
        // row.
        world.server().setOverride("api/getAuthEmployeeTeams", {.status = status, .body = body, .never = never});
        // Only the answer that never comes waits for the read's time-out.
        const testsupport::ScopedValue reads(TeamsInformationScreen::timeout, never ? 300ms : TeamsInformationScreen::timeout);
        auto shown = showTeamsInformation();
        TeamsInformationScreen* screen = shown.screen;
        QTRY_VERIFY(!screen->isLoading());
        testsupport::settle(100);
        QCOMPARE(screen->hasError(), shows == QLatin1String("busy"));
        if (shows == QLatin1String("busy")) {
            QVERIFY(screen->teams().empty());
            QVERIFY(testsupport::findByText(screen, QStringLiteral("Server is busy")));
            QVERIFY(!screen->findChild<ui::ScreenFrame*>()->isVisible()); // no bar
            // The busy and empty views have no cards, so the checks below are for the "card" row
            // alone.
            return;
        }
        if (shows == QLatin1String("empty")) {
            QVERIFY(testsupport::findByText(screen, QStringLiteral("You don't have any teams")));
            return;
        }
        QCOMPARE(texts(screen, "managerName"), QStringList{"N/A"});
        QCOMPARE(texts(screen, "teamName"), QStringList{"No Name"});
        QCOMPARE(screen->findChild<account::NetworkImage*>("managerAvatar")->initials()->text, QStringLiteral("?"));
        // A missing name is replaced by "No Name", but a blank one is shown as it came, and spaces
        // around a name stay. The initials below do trim: "  ann lee  " gives AL and "   " gives
        // the question mark.
        QCOMPARE(texts(screen, "memberName"), (QStringList{"No Name", "  ann lee  ", "   ", "Bo"}));
        const auto avatars = screen->findChildren<account::NetworkImage*>("memberAvatar");
        QStringList initials;
        for (auto* avatar : avatars)
            initials << avatar->initials()->text;
        QCOMPARE(initials, (QStringList{"?", "AL", "?", "B"}));
        // The picture that cannot be loaded gives way to the initials.
        QTRY_VERIFY(avatars.last()->hasFailed());
    }

    // The answer fails first, because the button belongs to the busy view; the press must then
    // lead to the home screen and leave nothing beneath it.
    void goToHome()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        world.server().setOverride("api/getAuthEmployeeTeams", {.status = 500, .body = "{}"});
        auto root = testsupport::makeRoot(QSize(800, 900));
        auto* below = new QWidget;
        root->setHome(below);
        auto* screen = new TeamsInformationScreen;
        detach(components::navigateTo(below, screen));
        QTRY_VERIFY(screen->hasError());
        screen->findChild<QPushButton*>("goToHome")->click();
        // Depth 1 alone proves little, as going back to the plain widget below would give it too.
        // The search for a home screen on the next line tells the two apart.
        QTRY_COMPARE(root->navigator()->depth(), 1);
        QTRY_VERIFY(root->findChild<home::signed_in::HomeScreen*>());
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("locale");
        for (const char* state : {"cards", "empty", "busy"})
            for (const char* locale : {"en", "ar"})
                QTest::addRow("%s-%s", state, locale) << state << locale;
    }
    void pictures()
    {
        QFETCH(QString, state);
        QFETCH(QString, locale);
        testsupport::World world;
        QVERIFY(world.ready());
        // The "cards" state gets no override and shows the teams the devserver holds by itself.
        if (state == QLatin1String("empty"))
            world.server().setOverride("api/getAuthEmployeeTeams", {.body = wrapped("[]")});
        else if (state == QLatin1String("busy"))
            world.server().setOverride("api/getAuthEmployeeTeams", {.status = 500, .body = "{}"});
        auto shown = showTeamsInformation(locale);
        QTRY_VERIFY(!shown.screen->isLoading());
        testsupport::settle(300);
        const QString name = QStringLiteral("own-teams-%1-%2").arg(state, locale);
        // The widget that marks the state: a team's name, or the message of the empty or busy
        // view. It is looked up after the loading has ended, since it does not exist before.
        QWidget* key = state == QLatin1String("cards") ? static_cast<QWidget*>(shown.screen->findChild<QLabel*>("teamName"))
            : state == QLatin1String("empty")          ? testsupport::findByText(shown.screen, QStringLiteral("You don't have any teams"))
                                                       : testsupport::findByText(shown.screen, QStringLiteral("Server is busy"));
        QUENRIDGE_VERIFY_PICTURE(shown.root.get(), name, key);
    }
};

QUENRIDGE_TEST_MAIN(TestTeamsInformation)
#include "tst_teams_information.moc"
