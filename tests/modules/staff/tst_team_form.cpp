// The team form against the devserver: members read as whole numbers and sent as JSON numbers, the
// manager as text, the body's key order, the members' box, an empty lookup that blocks saving, one
// request per save and what the form does with the outcome; pictures.
#include "test_main.h"
#include "replies_seen.h"
#include "Api/get_list_api.h"
#include "core/detach.h"
#include "core/json.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "modules/employee_team/team_details_screen.h"
#include "modules/employee_team/team_form_screen.h"
#include "modules/employees/staff_module.h"
#include "modules/home/signed_in/home_screen.h"
#include "modules/manager/teams_information_screen.h"
#include "shared/components/components.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "ui/screen_frame.h"
#include "widgets/drawer/side_menu_drawer.h"
#include "widgets/filters/multi_select_box.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/formFields/labelled_dropdown.h"

#include "screenshot.h"
#include "shown_screen.h"
#include "world.h"

#include <devserver.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Mixes the shapes a member's id can take. 4 is a number and "7" a text that reads as one, so both
// are kept. "x" and 0 come out as 0 and are dropped. 99 is a valid number that the employee lookup
// lacks. body() therefore expects the members 4, 7 and 99.
const char* const team = R"({"id":3,"name":"Desk","team description":"Calls","manager":"2",
 "employees":[{"id":4,"name":"Omar"},{"id":"7","name":"Nadia"},{"id":"x"},{"id":0},{"id":99}]})";

// Without a record the form opens for a new team; with one it edits that team. The screen is
// pushed because a stored create closes the form, which saving() sees as shown.screen turning
// null.
testsupport::ShownScreen<TeamFormScreen> showTeamForm(std::optional<boost::json::object> record,
                                                      const QString& locale = QStringLiteral("en"))
{
    // The lambda captures the parameter by reference and moves the record out of it, so it is good
    // for building one form; a second call would find the record already moved from.
    return testsupport::showScreen(
        [&record] {
            const bool creating = !record;
            return new TeamFormScreen(creating ? QStringLiteral("New Team") : QStringLiteral("Edit Team"), std::move(record));
        },
        {.size = QSize(900, 800), .locale = locale, .place = testsupport::ShowOptions::Pushed, .settle = 30});
}

} // namespace

// Qt Test runs the private slots in the order declared and calls a slot once for each row of the
// slot named like it with "_data" added. The class is declared in a .cpp file, so its moc output
// has to be included at the end.
class TestTeamForm : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test function. The tests that talk to the server each build their
    // own World, so requests and overrides do not carry over from one to the next.
    void initTestCase() { staff::registerModule(); }

    // A new team saved, then Menu → Dashboard at once: while the save is on its way, and just after
    // it closed the form. The dashboard stays up while the save's messages and the form's fall away.
    void saveThenDashboard_data()
    {
        QTest::addColumn<bool>("waitForSave");
        QTest::newRow("while sending") << false;
        QTest::newRow("once saved") << true;
    }

    // Builds a real stack of home frame, team list and form, because the way out leads through the
    // home frame's drawer while the two other screens lie above it.
    void saveThenDashboard()
    {
        QFETCH(bool, waitForSave);
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(900, 800));
        auto* host = new ui::ScreenFrame;
        host->setBody(new QWidget);
        host->setStartDrawer([] { return new SideMenuDrawer; });
        root->setHome(host);
        // From the team list, as the "+" opens it.
        QWidget* list = routes::create(route::TeamsViewScreen);
        detach(components::navigateTo(host, list));
        testsupport::settle();
        // A QPointer, since the form is deleted during the test: it turns null then, and that is
        // how the test learns that the form has closed.
        QPointer<TeamFormScreen> form = new TeamFormScreen(QStringLiteral("New Team"), std::nullopt);
        detach(components::navigateTo(list, form));
        // The manager can only be chosen once the employees are there, so the fields are filled
        // after the lookups have ended.
        QTRY_VERIFY(form->hasLookups());
        form->nameField()->setText(QStringLiteral("Desk"));
        form->descriptionField()->setText(QStringLiteral("Calls"));
        form->manager()->setValue(QStringLiteral("1"));
        // Set up ahead of the click, so that the reply to the create request cannot arrive before
        // the watch begins.
        const testsupport::RepliesSeen replies(world.server());
        form->findChild<QPushButton*>("save")->click();
        // In the "while sending" row the test runs no event loop of its own between the click and
        // opening the drawer, so the reply is still to come. In the other row it waits until the
        // save has closed the form.
        if (waitForSave)
            QTRY_VERIFY(form.isNull());
        host->openStartDrawer();
        auto* menu = qobject_cast<SideMenuDrawer*>(host->openDrawerWidget());
        QVERIFY(menu);
        QAbstractButton* dashboard = nullptr;
        // The entry is found by its menuKey property and not by its text, so the wording and
        // language of the menu do not matter.
        for (auto* button : menu->findChildren<QAbstractButton*>(QStringLiteral("menuEntry")))
            if (button->property("menuKey").toString() == QLatin1String("home"))
                dashboard = button;
        QVERIFY(dashboard);
        dashboard->click();
        QVERIFY(replies.allAnswered("api/create")); // the save has ended, on the form or after it
        QTRY_VERIFY(form.isNull());
        QCOMPARE(world.server().requestsTo("api/create").size(), 1);
        // Checked last, after the reply has come and the form is gone, so that anything the ended
        // save might still push or pop would show here as another top screen.
        QVERIFY(qobject_cast<home::signed_in::HomeScreen*>(root->navigator()->topScreen()));
    }

    void members_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<qint64>("number");
        // The first column is JSON source, so a text id carries its own quotes: "\"7\"" parses to
        // a string, "4" to an integer. The second is cast to qint64 because Qt Test demands that
        // the type streamed in is the type of the column.
        QTest::newRow("number") << "4" << qint64(4);
        QTest::newRow("text") << "\"7\"" << qint64(7);
        QTest::newRow("not a number") << "\"x\"" << qint64(0);
        QTest::newRow("zero") << "0" << qint64(0);
        // Boost.JSON parses 5.0 as a double, not as an integer, and the form takes no member from
        // a double even when its value is whole. The result is 0, the same as for an id that
        // cannot be read.
        QTest::newRow("real") << "5.0" << qint64(0);
    }
    void members()
    {
        QFETCH(QString, id);
        QFETCH(qint64, number);
        QCOMPARE(TeamFormScreen::memberId(*json::parse(id.toStdString())), number);
    }

    // Opens the sample team and follows its members through the form: from the mixed ids of the
    // record to whole numbers, from there to the names in the box, and to the list in the body.
    void body()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = showTeamForm(json::parse(std::string_view(team))->as_object());
        TeamFormScreen* form = shown.screen;
        QTRY_VERIFY(form->hasLookups());
        QCOMPARE(form->members(), (QList<std::int64_t>{4, 7, 99}));
        // Members the lookup lacks give no line, and stay.
        QCOMPARE(form->getEmployeeNames(), (QStringList{"JOANNE Reyes", "Nadia Karim"}));
        QCOMPARE(form->membersBox()->shownText(), QStringLiteral("JOANNE Reyes\nNadia Karim"));
        const boost::json::object body = form->body();
        QStringList keys;
        // A Boost.JSON object is walked in the order its keys were inserted, so this collects the
        // order in which the body is sent. The key is a view with a length, hence the explicit
        // size.
        for (const auto& member : body)
            keys << QString::fromUtf8(member.key().data(), qsizetype(member.key().size()));
        QCOMPARE(keys, (QStringList{"name", "team description", "manager", "employees"}));
        // The manager goes out as the text it came in as, while the members go out as numbers,
        // even the one that came as "7".
        QCOMPARE(body.at("manager"), boost::json::value("2"));
        QCOMPARE(body.at("employees"), json::parse(std::string_view("[4,7,99]"))->as_array());
        // No member found: the placeholder, although members are chosen.
        form->setMembers({99});
        QCOMPARE(form->membersBox()->shownText(), QStringLiteral("Select Employees"));
    }

    // A failed lookup still counts as ended: hasLookups() turns true with no employees to offer.
    // The record's manager "2" then matches no option, so the form's own check stops the save.
    void emptyLookup()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        world.server().setOverride("api/getEmployees", {.status = 500, .body = "{}"});
        auto shown = showTeamForm(json::parse(std::string_view(team))->as_object());
        TeamFormScreen* form = shown.screen;
        QTRY_VERIFY(form->hasLookups());
        QCOMPARE(form->membersBox()->shownText(), QStringLiteral("No items available"));
        QVERIFY(!form->manager()->comboBox()->isEnabled());
        form->findChild<QPushButton*>("save")->click();
        // Leaves time for a request to reach the server; without it the check for an empty
        // api/edit list could pass merely because it came too early.
        testsupport::settle();
        QCOMPARE(form->manager()->errorText(), QStringLiteral("Please select an option"));
        QVERIFY(world.server().requestsTo("api/edit").isEmpty());
    }

    void saving_data()
    {
        QTest::addColumn<bool>("creating");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("closes");
        // A stored create closes the form, a stored edit leaves it open, and a refusal leaves it
        // open with what was typed.
        QTest::newRow("create stored") << true << 200 << true;
        QTest::newRow("create refused") << true << 422 << false;
        QTest::newRow("edit stored") << false << 200 << false;
    }
    void saving()
    {
        QFETCH(bool, creating);
        QFETCH(int, status);
        QFETCH(bool, closes);
        testsupport::World world;
        QVERIFY(world.ready());
        const QString path = creating ? QStringLiteral("api/create") : QStringLiteral("api/edit");
        // The 400 ms delay keeps the save under way while the test looks for the progress text and
        // clicks a second time, which happens after settling for 50 ms.
        world.server().setOverride(path,
                                   {.status = status,
                                    .body = status == 200 ? R"({"status":true,"message":"Created successfully","data":{"id":40}})"
                                                          : R"({"message":"The name has already been taken."})",
                                    .delay = 400ms});
        // The hold has to be in place before the form is shown, or the employees could arrive
        // before the test sees the form waiting for them.
        world.server().hold("api/getEmployees");
        auto shown = showTeamForm(creating ? std::nullopt : std::optional(json::parse(std::string_view(team))->as_object()));
        // A plain pointer, which dangles once a stored create has closed the form. Later steps ask
        // shown.screen first and touch the form only in the rows where it stays.
        TeamFormScreen* form = shown.screen;
        auto* save = form->findChild<QPushButton*>("save");
        // The manager is checked against the employees: no save while they load.
        QTRY_VERIFY(world.server().heldCount("api/getEmployees") > 0);
        QVERIFY(!form->isReady());
        QVERIFY(!save->isEnabled());
        world.server().release("api/getEmployees");
        QTRY_VERIFY(form->hasLookups());
        QVERIFY(form->isReady() && save->isEnabled());
        form->nameField()->setText(QStringLiteral("Desk"));
        form->descriptionField()->setText(QStringLiteral("Calls"));
        form->manager()->setValue(QStringLiteral("1"));
        // Both spies must be connected before the click. They keep what they have recorded when
        // the form is deleted, so the stored record can still be read after a create.
        QSignalSpy ended(form, &TeamFormScreen::saveEnded);
        QSignalSpy stored(form, &FormScreen::stored);
        save->click();
        testsupport::settle(50);
        // "Creating Team..." when editing too.
        QVERIFY(testsupport::findByText(shown.root.get(), QStringLiteral("Creating Team...")));
        // The second click falls into the running save and must add no request; the count of 1
        // below depends on it.
        save->click();
        // A create may delete the form, so either sign will do as the end of the save: the signal
        // or the vanished form.
        QTRY_VERIFY(!ended.isEmpty() || shown.screen.isNull());
        testsupport::settle(50);
        QCOMPARE(world.server().requestsTo(path).size(), 1);
        QCOMPARE(shown.screen.isNull(), closes);
        // A stored record is handed to the opener: the record as sent with the reply's fields over it; a
        // reply that names another record than the one edited adds nothing of it.
        QCOMPARE(stored.size(), status == 200 ? 1 : 0);
        // Both replies carry id 40. For a create it becomes the record's id; for the edit it
        // differs from the team's own 3, so 3 stays.
        if (status == 200)
            QCOMPARE(json::serialize(stored.first().first().value<boost::json::object>().at("id")), std::string(creating ? "40" : "3"));
        QVERIFY(!testsupport::findByText(shown.root.get(), QStringLiteral("Creating Team...")));
        if (!closes)
            QCOMPARE(form->nameField()->text(), QStringLiteral("Desk"));
    }

    // Details follow an edit with the team as the server keeps it: members are {"id", "name"}, so the
    // details name them, a second edit opens with them and sends them again, and the employee's own
    // teams list them; alike whether or not the reply carries the stored team.
    void editAgainKeepsMembers_data()
    {
        QTest::addColumn<bool>("replyHoldsTeam");
        QTest::newRow("reply with the team") << true;
        QTest::newRow("reply without the team") << false;
    }
    void editAgainKeepsMembers()
    {
        QFETCH(bool, replyHoldsTeam);
        testsupport::World world;
        QVERIFY(world.ready());
        // Only the answer is changed, after the server has handled the edit: its "data" is taken
        // out, so the form gets no stored team back although the store holds the new one.
        if (!replyHoldsTeam)
            world.server().setOverride(QStringLiteral("api/edit"), {.reshape = [](devserver::Response& reply) {
                                           auto answer = json::parse(reply.body.toStdString());
                                           if (answer && answer->is_object())
                                               answer->as_object().erase("data");
                                           reply.body = QByteArray::fromStdString(json::serialize(*answer));
                                       }});
        auto root = testsupport::makeRoot(QSize(900, 900));
        root->setHome(new QWidget);
        ui::Navigator* navigator = root->navigator();
        QPointer<TeamDetailsScreen> details = new TeamDetailsScreen(
            *world.server().store().find(QStringLiteral("Team"), QStringLiteral("1")));
        navigator->push(details);
        testsupport::settle();
        // Opens the form from the details, saves without a change and returns the members the form
        // opened with. QVERIFY cannot be used in a lambda that returns a value, so a failed step
        // returns a list no team has: -1 for no form, -2 for missing lookups, -3 for a save that
        // did not end.
        const auto editAndSave = [&](QWidget* from) {
            from->findChild<QAbstractButton*>("editButton")->click();
            testsupport::settle();
            QPointer<TeamFormScreen> form = qobject_cast<TeamFormScreen*>(navigator->topScreen());
            if (!form)
                return QList<std::int64_t>{-1};
            if (!QTest::qWaitFor([&] { return form->hasLookups(); }, testsupport::room))
                return QList<std::int64_t>{-2};
            const QList<std::int64_t> members = form->members();
            QSignalSpy ended(form, &TeamFormScreen::saveEnded);
            form->findChild<QPushButton*>("save")->click();
            if (!QTest::qWaitFor([&] { return !ended.isEmpty(); }, testsupport::room))
                return QList<std::int64_t>{-3};
            // A stored edit leaves the form open, so the test goes back by itself to reach the
            // details below.
            navigator->pop();
            return members;
        };
        const QList<std::int64_t> members{1, 7, 11};
        QCOMPARE(editAndSave(details), members);
        // The details are not refreshed in place: the old screen goes and another takes its
        // position, so the top screen has to be fetched anew.
        QTRY_VERIFY(!details);
        auto* fresh = qobject_cast<TeamDetailsScreen*>(navigator->topScreen());
        QVERIFY(fresh);
        QCOMPARE(fresh->findChild<QLabel*>("Employees")->text(), QStringLiteral("Amira Haddad\nNadia Karim\nPriya Nair"));
        QCOMPARE(editAndSave(fresh), members);
        // Two edits have been sent by now; last() picks the second, whose members come from the
        // details shown after the first save.
        const auto sent = json::parse(world.server().requestsTo("api/edit").last().body.toStdString())->as_object();
        QCOMPARE(sent.at("employees"), json::parse(std::string_view("[1,7,11]"))->as_array());
        const boost::json::object* kept = world.server().store().find(QStringLiteral("Team"), QStringLiteral("1"));
        QCOMPARE(json::serialize(kept->at("employees")),
                 std::string(R"([{"id":1,"name":"Amira Haddad"},{"id":7,"name":"Nadia Karim"},{"id":11,"name":"Priya Nair"}])"));

        // The signed-in employee (a member) finds the team among their own, with its members.
        QPointer<TeamsInformationScreen> teams = new TeamsInformationScreen;
        navigator->push(teams);
        QTRY_VERIFY(teams && !teams->isLoading());
        QVERIFY(!teams->hasError());
        QStringList listed;
        // Cards of other teams are skipped. If no card bears the name, the list stays empty and
        // the comparison below fails.
        for (QWidget* card : teams->findChildren<QWidget*>("teamInformationCard")) {
            const auto* name = card->findChild<QLabel*>("teamName");
            if (!name || name->text() != QLatin1String("Field Services"))
                continue;
            for (const QLabel* member : card->findChildren<QLabel*>("memberName"))
                listed << member->text();
        }
        QCOMPARE(listed, (QStringList{"Amira Haddad", "Nadia Karim", "Priya Nair"}));
    }

    void pictures_data()
    {
        QTest::addColumn<bool>("creating");
        QTest::addColumn<QString>("locale");
        // Two languages times two modes give four rows, from "new-en" to "edit-ar"; the test
        // builds its picture names from the same parts.
        for (const char* locale : {"en", "ar"}) {
            QTest::addRow("new-%s", locale) << true << locale;
            QTest::addRow("edit-%s", locale) << false << locale;
        }
    }
    void pictures()
    {
        QFETCH(bool, creating);
        QFETCH(QString, locale);
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = showTeamForm(creating ? std::nullopt : std::optional(json::parse(std::string_view(team))->as_object()), locale);
        QTRY_VERIFY(shown.screen->hasLookups());
        testsupport::settle(100);
        QUENRIDGE_VERIFY_PICTURE(shown.root.get(), QStringLiteral("team-form-%1-%2").arg(creating ? "new" : "edit", locale),
                                 shown.screen->nameField(), shown.screen->nameField());
    }
};

QUENRIDGE_TEST_MAIN(TestTeamForm)
#include "tst_team_form.moc"
