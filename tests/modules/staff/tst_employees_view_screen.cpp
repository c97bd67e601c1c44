// The employee list against the devserver: the status selection, role names, the address line, the
// status rule, a failed role lookup, search over both statuses, and pictures.
#include "test_main.h"
#include "Api/get_list_api.h"
#include "core/json.h"
#include "modules/employees/employees_view_screen.h"
#include "modules/employees/staff_module.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "shared/list/record_list_model.h"
#include "ui/root.h"
#include "ui/screen_frame.h"

#include "screenshot.h"
#include "shown_screen.h"
#include "scoped.h"
#include "world.h"

#include <devserver.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

// Five employees: "active" 1, "1", 0, null and absent; roles as texts, numbers and none.
const char* const employees = R"([
 {"id":1,"name":"Amira Haddad","email":"amira@demo.example","phone":"+14165550101","active":1,"roles":["1","9"],"address":"1 King St","city":"Toronto","postal":"M5H"},
 {"id":2,"name":"Daniel Brooks","email":"daniel@demo.example","phone":"+14165550102","active":"1","roles":[1,2],"postal":"M5V"},
 {"id":3,"name":"Lena Ortiz","email":"lena@demo.example","active":0,"city":"Ottawa"},
 {"id":4,"name":"Sam Null","email":"sam@other.example","active":null},
 {"id":5,"name":null,"phone":"+14165550105"}
])";

// Replaces the server's whole employee list; the text has to be a JSON array. It must run before
// the screen is shown, since the screen loads its page by itself.
void seed(testsupport::World& world, const char* records = employees)
{
    world.server().store().records("Employee") = json::parse(std::string_view(records))->as_array();
}

testsupport::ShownScreen<EmployeesViewScreen> showEmployeesViewScreen(QSize size = QSize(1400, 900),
                                                                      const QString& locale = QStringLiteral("en"))
{
    return testsupport::showScreen([] { return new EmployeesViewScreen; }, {.size = size, .locale = locale});
}

// Reads the names through the proxy, so only rows that pass the status selection and the search
// are counted. The result is sorted, which frees the tests from the order of the rows; the lists
// they expect therefore have to be in alphabetical order.
QStringList shownNames(EmployeesViewScreen* screen)
{
    QStringList names;
    for (int row = 0; row < screen->proxy()->rowCount(); ++row)
        names << json::textOf(RecordListModel::recordOf(screen->proxy()->index(row, 0))->at("name"));
    names.sort();
    return names;
}

// Goes through the shown rows and skips those without a card. The result is null when no card
// bears the name, and the tests use it unchecked, so they compare the shown names or the row count
// first. The cast relies on this screen's grid holding EmployeeCard widgets.
EmployeeCard* cardOf(EmployeesViewScreen* screen, const QString& name)
{
    for (int row = 0; row < screen->proxy()->rowCount(); ++row)
        if (auto* card = static_cast<EmployeeCard*>(screen->grid()->cardAt(row)); card && card->value("name") == name)
            return card;
    return nullptr;
}

} // namespace

// values() checks the role and address texts on bare records. The other tests go the whole way:
// records seeded in the devserver's store are loaded by the screen's loader, narrowed by the proxy
// to the selected status or the search, and drawn as cards. Seeds and overrides come before the
// screen is shown, and what was loaded is checked only after isLoading() has ended and the event
// loop has settled.
class TestEmployeesViewScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { staff::registerModule(); }

    void values_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<QString>("address");
        // Role "9" is not in the map and is dropped, so only Admin is left.
        QTest::newRow("texts, one known") << R"({"roles":["1","9"],"address":"1 King St","city":"Toronto","postal":"M5H"})"
                                          << QStringList{"Admin"} << "1 King St | Toronto | M5H";
        // The ids are numbers while the map's keys are texts, so 4 has to be found under "4". The
        // names follow the record's order, Manager before Employee, not the map's.
        QTest::newRow("numbers") << R"({"roles":[4,2],"postal":"M5V"})" << QStringList{"Manager", "Employee"}
                                 << "No Address | No City | M5V";
        // A record without "roles" gives an empty list, and each missing part of the address gets
        // its own placeholder.
        QTest::newRow("none") << R"({"city":"Ottawa"})" << QStringList{} << "No Address | Ottawa | No Postal";
    }
    void values()
    {
        QFETCH(QString, record);
        QFETCH(QStringList, roles);
        QFETCH(QString, address);
        const auto employee = json::parse(record.toStdString())->as_object();
        const boost::json::object roleMap{{"1", "Admin"}, {"2", "Employee"}, {"4", "Manager"}};
        QCOMPARE(EmployeesViewScreen::rolesOf(employee, roleMap), roles);
        QCOMPARE(EmployeesViewScreen::addressOf(employee), address);
    }

    // One screen goes through all the steps, and each starts from the state the last one left:
    // "Active", then "Not Active", then a search, then back.
    void statusesAndSearch()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        seed(world);
        auto shown = showEmployeesViewScreen();
        EmployeesViewScreen* screen = shown.screen;
        // The buttons show above the placeholder while the page loads, "Active" highlighted.
        QVERIFY(screen->activeButton()->isVisible());
        QCOMPARE(screen->selectedStatus(), QStringLiteral("Active"));
        QTRY_VERIFY(!screen->loader()->isLoading());
        testsupport::settle();
        QCOMPARE(screen->loader()->dataKey(1), QStringLiteral("EmployeeF0P1"));
        QVERIFY(!world.server().requestsTo("api/getRoles").isEmpty());
        // Both 1 and "1" count as active. The records with 0, null or no "active" at all stay out.
        QCOMPARE(shownNames(screen), (QStringList{"Amira Haddad", "Daniel Brooks"}));
        // Amira's second role, "9", has no name in the server's roles and leaves no trace on the
        // card. Daniel has two known roles, one per line.
        QCOMPARE(cardOf(screen, "Amira Haddad")->value("roles"), QStringLiteral("Admin"));
        QCOMPARE(cardOf(screen, "Daniel Brooks")->value("roles"), QStringLiteral("Admin\nEmployee"));
        QCOMPARE(cardOf(screen, "Daniel Brooks")->value("address"), QStringLiteral("No Address | No City | M5V"));
        // The fills alternate by shown row: the first card has the second colour, the next one is
        // white.
        QCOMPARE(static_cast<EmployeeCard*>(screen->grid()->cardAt(0))->look().fill, ColorManager::secondColor);
        QCOMPARE(static_cast<EmployeeCard*>(screen->grid()->cardAt(1))->look().fill, ColorManager::white);

        screen->notActiveButton()->click();
        testsupport::settle();
        // Only the 0 counts as not active. Sam, with null, and the record without the key appear
        // under neither button.
        QCOMPARE(shownNames(screen), QStringList{"Lena Ortiz"});
        QCOMPARE(static_cast<EmployeeCard*>(screen->grid()->cardAt(0))->look().fill, ColorManager::secondColor);
        QCOMPARE(cardOf(screen, "Lena Ortiz")->value("roles"), QString());
        // Lena's record has no phone and no roles: the phone gets a placeholder, the roles stay an
        // empty text.
        QCOMPARE(cardOf(screen, "Lena Ortiz")->value("phone"), QStringLiteral("N/A"));

        // The search looks through both statuses (and the null one) and hides the buttons.
        SearchFieldWithFilter* search = screen->searchField();
        search->findChild<QToolButton*>("searchButton")->click();
        testsupport::settle();
        QVERIFY(!screen->activeButton()->isVisible());
        auto* menu = search->findChild<QComboBox*>("filterMenu");
        // Setting the index from code does not emit activated(), which QComboBox keeps for a
        // choice made by the user. The test emits it by hand so that the filter change takes
        // effect.
        menu->setCurrentIndex(menu->findText("Email"));
        emit menu->activated(menu->currentIndex());
        // The capitals check that case does not matter: the text is found in both demo.example and
        // other.example. The fifth record has no email and so does not match.
        QTest::keyClicks(search->findChild<QLineEdit*>("searchField"), QStringLiteral("EXAMPLE"));
        testsupport::settle();
        QCOMPARE(shownNames(screen), (QStringList{"Amira Haddad", "Daniel Brooks", "Lena Ortiz", "Sam Null"}));
        // Closed: the selected status's employees again, the buttons back.
        search->findChild<QToolButton*>("closeButton")->click();
        testsupport::settle();
        QVERIFY(screen->activeButton()->isVisible());
        QCOMPARE(shownNames(screen), QStringList{"Lena Ortiz"});
        // The names are compared straight after the click, without a settle(): changing the status
        // has to narrow the rows already loaded at once, not wait for a new load.
        screen->activeButton()->click();
        QCOMPARE(shownNames(screen), (QStringList{"Amira Haddad", "Daniel Brooks"}));
    }

    // A page that did load, but with nobody active (0 and "0" alike), differs from an empty one.
    // The list has no rows, yet the search field stays and the empty view does not appear, so the
    // user can still switch to the other status.
    void allNotActive()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        seed(world, R"([{"id":1,"name":"A","active":0},{"id":2,"name":"B","active":"0"}])");
        auto shown = showEmployeesViewScreen(QSize(700, 800));
        QTRY_VERIFY(!shown.screen->loader()->isLoading());
        testsupport::settle();
        QVERIFY(shown.screen->searchField()->isVisible());
        QVERIFY(!shown.screen->emptyView()->isVisible());
        QCOMPARE(shown.screen->proxy()->rowCount(), 0);
        shown.screen->notActiveButton()->click();
        QCOMPARE(shown.screen->proxy()->rowCount(), 2);
    }

    void statusRule_data()
    {
        // "answer" names the case to set up and "shows" the outcome: the empty view, the error
        // page or the cards. "300" and "400" are names of cases, not statuses the server sends;
        // the overrides in statusRule() bring them about.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("shows");
        QTest::newRow("200 empty") << "200 empty"
                                   << "empty";
        QTest::newRow("300") << "300"
                             << "empty";
        QTest::newRow("400") << "400"
                             << "busy";
        QTest::newRow("roles 500") << "roles 500"
                                   << "cards";
        QTest::newRow("roles time-out") << "roles time-out"
                                        << "cards";
        QTest::newRow("roles not JSON") << "roles not JSON"
                                        << "cards";
    }
    void statusRule()
    {
        QFETCH(QString, answer);
        QFETCH(QString, shows);
        testsupport::World world;
        QVERIFY(world.ready());
        seed(world);
        if (answer == QLatin1String("200 empty")) {
            world.server().store().records("Employee").clear();
        } else if (answer == QLatin1String("300")) {
            // Both data paths fail here, and still the screen is expected to show its empty view
            // rather than the error page.
            world.server().setOverride("api/getDataForChangedModels", {.status = 500});
            world.server().setOverride("api/fetchData", {.status = 500, .body = "{}"});
        } else if (answer == QLatin1String("400")) {
            // The reply is well-formed JSON, but its only key is "x". This case has to end on the
            // error page.
            world.server().setOverride("api/checkUpdatesSince", {.body = R"({"x":1})"});
        } else if (answer == QLatin1String("roles 500")) {
            world.server().setOverride("api/getRoles", {.status = 500, .body = "{}"});
        } else if (answer == QLatin1String("roles time-out")) {
            world.server().setOverride("api/getRoles", {.never = true});
        } else {
            // The last branch takes what is left, the row "roles not JSON": a 200 whose body
            // cannot be parsed.
            world.server().setOverride("api/getRoles", {.status = 200, .body = "<html>", .contentType = "text/html"});
        }
        // Only the roles that never come wait for the read's time-out.
        const testsupport::ScopedValue lists(GetListApi::timeout, answer == QLatin1String("roles time-out") ? 300ms : GetListApi::timeout);
        auto shown = showEmployeesViewScreen(QSize(700, 800));
        EmployeesViewScreen* screen = shown.screen;
        QTRY_VERIFY(!screen->loader()->isLoading());
        testsupport::settle();
        if (shows == QLatin1String("busy")) {
            QVERIFY(screen->errorPage() && screen->errorPage()->isVisible());
            return;
        }
        if (shows == QLatin1String("empty")) {
            QVERIFY(screen->emptyView()->isVisible());
            // Either there is no add button or it is hidden; both are accepted.
            QVERIFY(!screen->emptyView()->addButton() || !screen->emptyView()->addButton()->isVisible());
            // An empty list keeps the status buttons but hides the search field, the opposite of
            // what allNotActive() expects of the field.
            QVERIFY(screen->activeButton()->isVisible());
            QVERIFY(!screen->searchField()->isVisible());
            return;
        }
        // Whichever way the roles fail, the employees are still listed: the two active ones show,
        // and their roles are an empty text instead of bare ids.
        QVERIFY(screen->roleMap().empty());
        QCOMPARE(screen->proxy()->rowCount(), 2);
        QCOMPARE(cardOf(screen, "Amira Haddad")->value("roles"), QString());
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("locale");
        // Five states in two languages make ten rows. The state is also the key that pictures()
        // acts on, so a new state needs its branch there.
        for (const char* state : {"active", "not-active", "search", "empty", "busy"})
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
        // These two states come from the server's answer and have to be set up before the screen
        // loads. "not-active" and "search" are clicks, made once the loading has ended.
        if (state == QLatin1String("empty"))
            world.server().store().records("Employee").clear();
        else if (state == QLatin1String("busy"))
            world.server().setOverride("api/checkUpdatesSince", {.body = R"({"x":1})"});
        auto shown = showEmployeesViewScreen(QSize(1000, 800), locale);
        EmployeesViewScreen* screen = shown.screen;
        QTRY_VERIFY(!screen->loader()->isLoading());
        if (state == QLatin1String("not-active"))
            screen->notActiveButton()->click();
        else if (state == QLatin1String("search"))
            screen->searchField()->findChild<QToolButton*>("searchButton")->click();
        testsupport::settle(100);
        const QString name = QStringLiteral("employees-%1-%2").arg(state, locale);
        // Each state has a different widget to point at: the busy page and the empty view have no
        // cards, while the other three states have at least one. In "search" nothing has been
        // typed, so the grid is still filled.
        if (state == QLatin1String("busy"))
            QUENRIDGE_VERIFY_PICTURE(shown.root.get(), name, screen->errorPage());
        else if (state == QLatin1String("empty"))
            QUENRIDGE_VERIFY_PICTURE(shown.root.get(), name, screen->emptyView());
        else
            QUENRIDGE_VERIFY_PICTURE(shown.root.get(), name, screen->grid()->cardAt(0), screen->grid()->cardAt(0));
    }
};

QUENRIDGE_TEST_MAIN(TestEmployeesViewScreen)
#include "tst_employees_view_screen.moc"
