// The side menu: which entries a user sees, which one is highlighted, the greeting, the pictures and
// what a tap opens.
#include "test_main.h"
#include "drawers_fixture.h"

#include "modules/home/home_widgets.h"
#include "shared/local/hive_service.h"
#include "widgets/drawer/cubit_app_scope.h"
#include "widgets/drawer/side_menu_drawer.h"

#include <QAbstractButton>
#include <QLabel>

namespace {

// isHidden() asks about the button's own state, so an entry is not dropped merely because a parent
// is off screen. The order found is kept, and the tests compare it with the expected order.
QList<QAbstractButton*> entries(const QWidget* menu)
{
    QList<QAbstractButton*> found;
    for (auto* button : menu->findChildren<QAbstractButton*>(QStringLiteral("menuEntry")))
        if (!button->isHidden())
            found.append(button);
    return found;
}

// With selectedOnly, a button lacking the selected property counts as not selected, since an
// invalid QVariant converts to false.
QStringList entryKeys(const QWidget* menu, bool selectedOnly = false)
{
    QStringList keys;
    for (auto* button : entries(menu))
        if (!selectedOnly || button->property("selected").toBool())
            keys.append(button->property("menuKey").toString());
    return keys;
}

// Hidden labels are not filtered out here, unlike in entries. A section with no entries therefore
// has to have no label at all for the expected lists to match.
QStringList headers(const QWidget* menu)
{
    QStringList texts;
    for (auto* label : menu->findChildren<QLabel*>(QStringLiteral("menuSection")))
        texts.append(label->text());
    return texts;
}

// Answers null when the key has no visible entry. The tapping test clicks the result directly, so
// the permissions it stores must open each key it asks for.
QAbstractButton* entry(const QWidget* menu, const QString& key)
{
    for (auto* button : entries(menu))
        if (button->property("menuKey").toString() == key)
            return button;
    return nullptr;
}

// The fourteen entries that the administration role opens, in menu order. Rows build on them:
// home, these and setting make 16 entries, and the two customer entries bring that to 18.
const QStringList staffKeys{"sms",
                            "fax",
                            "customer",
                            "service",
                            "leads",
                            "quotes",
                            "vendor",
                            "serviceContact",
                            "employees",
                            "teams",
                            "availabilityRequest",
                            "actualTimesheet",
                            "Task",
                            "Ticket"};
// Ends with Settings, although the setting key is not in staffKeys: the rows add that key
// themselves because setting is shown without any role too.
const QStringList staffHeaders{"SMS & Fax", "Customers & Services", "Vendors", "Employees & Teams", "Projects & Tasks", "Tickets",
                               "Settings"};

} // namespace

class TestSideMenu : public QObject {
    Q_OBJECT
    std::unique_ptr<DrawersFixture> world;

    // Null and empty differ here: a null text writes nothing, so the key stays as init left it,
    // while an empty text would be saved. The write is waited for, so a menu opened next finds it.
    // A failed QVERIFY returns from this helper and not from the calling test.
    void store(const char* key, const QString& text)
    {
        if (!text.isNull())
            QVERIFY(QCoro::waitFor(CacheHelper::saveData(QString::fromLatin1(key), text, session::Work::now())));
    }

private slots:
    void init()
    {
        world = std::make_unique<DrawersFixture>();
        QVERIFY(world->opened());
        // The menu's inputs start unset; each test stores the ones it is about.
        QVERIFY(QCoro::waitFor(CacheHelper::removeArrayData({"name", "roles", "roles_name", "permissions"}, session::Work::now())));
    }
    // Qt Test runs this after each test and data row, also after a failed one, so the next init
    // starts without the old fixture.
    void cleanup() { world.reset(); }

    // A null text leaves the preference unset.
    void entriesFollowRolesAndPermissions_data()
    {
        QTest::addColumn<QString>("permissions");
        QTest::addColumn<QString>("roleNames");
        QTest::addColumn<QString>("roles");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("sections");

        const QString admin = QStringLiteral("[\"administration\"]");
        // The baseline: home and setting need neither a role nor a permission.
        QTest::newRow("nothing stored") << QString() << QString() << QString() << QStringList{"home", "setting"} << QStringList{"Settings"};
        QTest::newRow("administration, not a customer") << QString() << QStringLiteral("[\"Admin\"]") << admin
                                                        << (QStringList{"home"} + staffKeys + QStringList{"setting"}) << staffHeaders;
        // The customer entries come between home and the staff entries, and add no section header.
        QTest::newRow("administration customer with both ids")
            << QStringLiteral("[26020,27010]") << QStringLiteral("[\"Customer\"]") << admin
            << (QStringList{"home", "InvoiceCustomer", "TicketCustomer"} + staffKeys + QStringList{"setting"}) << staffHeaders;
        // Differs from the row above in the missing ids alone, so the role administration does not
        // replace 26020 and 27010.
        QTest::newRow("administration does not open the customer entries")
            << QString() << QStringLiteral("[\"Customer\"]") << admin << (QStringList{"home"} + staffKeys + QStringList{"setting"})
            << staffHeaders;
        QTest::newRow("customer with both ids")
            << QStringLiteral("[26020,27010]") << QStringLiteral("[\"Customer\"]") << QString()
            << QStringList{"home", "InvoiceCustomer", "TicketCustomer", "setting"} << QStringList{"Settings"};
        QTest::newRow("customer without their ids") << QStringLiteral("[1020]") << QStringLiteral("[\"Customer\"]") << QString()
                                                    << QStringList{"home", "setting"} << QStringList{"Settings"};
        // The counterpart of the row above: the ids are right but the role name is not, so both
        // conditions are needed together.
        QTest::newRow("customer ids without the role") << QStringLiteral("[26020,27010]") << QStringLiteral("[\"Employee\"]") << QString()
                                                       << QStringList{"home", "setting"} << QStringList{"Settings"};
        // The role opens the staff entries when it is the sole element of the list. With manager
        // beside it, nothing more than the baseline is shown.
        QTest::newRow("administration among other roles") << QString() << QString() << QStringLiteral("[\"administration\",\"manager\"]")
                                                          << QStringList{"home", "setting"} << QStringList{"Settings"};
        // One id can open several entries: 32010 gives both sms and fax, under a single header.
        QTest::newRow("32010 opens SMS and fax") << QStringLiteral("[32010]") << QString() << QString()
                                                 << QStringList{"home", "sms", "fax", "setting"} << QStringList{"SMS & Fax", "Settings"};
        // Six ids open six entries but five headers besides Settings, so two entries share one. A
        // header appears as soon as one entry of its section does; SMS & Fax has none here and is
        // left out.
        QTest::newRow("staff ids") << QStringLiteral("[1010,22010,4010,35010,28010,8010]") << QStringLiteral("[\"Employee\"]") << QString()
                                   << QStringList{"home", "customer", "quotes", "serviceContact", "availabilityRequest",
                                                  "Task", "Ticket",   "setting"}
                                   << QStringList{"Customers & Services", "Vendors", "Employees & Teams",
                                                  "Projects & Tasks",     "Tickets", "Settings"};
        // The ids are compared as JSON numbers: "1010" in quotes does not open what 1010 opens in
        // the row above.
        QTest::newRow("ids sent as texts match nothing")
            << QStringLiteral("[\"1010\",\"8010\"]") << QString() << QString() << QStringList{"home", "setting"} << QStringList{"Settings"};
    }
    void entriesFollowRolesAndPermissions()
    {
        QFETCH(QString, permissions);
        QFETCH(QString, roleNames);
        QFETCH(QString, roles);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, sections);
        // All three preferences have to be in place before the menu is opened below.
        store("permissions", permissions);
        store("roles_name", roleNames);
        store("roles", roles);

        auto* menu = world->openDrawer<SideMenuDrawer>(false);
        QVERIFY(menu);
        QCOMPARE(entryKeys(menu), keys);
        // The first comparison reads the buttons, this one the menu's own list. Both must agree in
        // content and order.
        QCOMPARE(menu->visibleKeys(), keys);
        QCOMPARE(headers(menu), sections);
    }

    void theCurrentScreenIsHighlighted_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("Task") << QStringLiteral("Task") << QStringList{"Task"};
        // Keys are matched with their case, so "task" highlights nothing and does not fall back to
        // another entry.
        QTest::newRow("task, lower case") << QStringLiteral("task") << QStringList{};
        // TicketCustomer is in the menu as well, so this row would fail if a key were matched by
        // its beginning.
        QTest::newRow("Ticket, not the customer's") << QStringLiteral("Ticket") << QStringList{"Ticket"};
        QTest::newRow("home") << QStringLiteral("home") << QStringList{"home"};
    }
    void theCurrentScreenIsHighlighted()
    {
        QFETCH(QString, current);
        QFETCH(QStringList, selected);
        // These three values repeat the row for an administration customer with both ids, so each
        // key under test has a button that could be highlighted.
        store("roles", QStringLiteral("[\"administration\"]"));
        store("roles_name", QStringLiteral("[\"Customer\"]"));
        store("permissions", QStringLiteral("[26020,27010]"));
        constants::setCurrentScreen(current);
        auto* menu = world->openDrawer<SideMenuDrawer>(false);
        // home, two customer entries, fourteen staff entries and setting: 1 + 2 + 14 + 1 = 18.
        // Without this check, a missing button could pass for one that is merely not selected.
        QCOMPARE(entries(menu).size(), 18);
        QCOMPARE(entryKeys(menu, true), selected);
    }

    void theGreetingStandsInForAMissingName_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        // The trailing space belongs to the expected text, in both languages.
        QTest::newRow("English, no name") << QStringLiteral("en") << QString() << QStringLiteral("Hi! ");
        QTest::newRow("Arabic, no name") << QStringLiteral("ar") << QString() << QStringLiteral("اهلا! ");
        // The locale affects the greeting alone: a stored name is shown as it is, with nothing put
        // before it.
        QTest::newRow("a stored name") << QStringLiteral("ar") << QStringLiteral("Amira Haddad") << QStringLiteral("Amira Haddad");
    }
    void theGreetingStandsInForAMissingName()
    {
        QFETCH(QString, locale);
        QFETCH(QString, name);
        QFETCH(QString, shown);
        // The locale is set before the menu is opened, so the greeting is built in the right
        // language.
        world->root->setLocale(locale);
        store("name", name);
        auto* menu = world->openDrawer<SideMenuDrawer>(false);
        auto* label = menu->findChild<QLabel*>(QStringLiteral("userName"));
        QVERIFY(label);
        // Compares the fullText property and not the label's text().
        QCOMPARE(label->property("fullText").toString(), shown);
    }

    void tappingAnEntryRecordsItAndPushesItsScreen()
    {
        // 21010 opens leads and 28010 opens Task, the two entries tapped below.
        store("permissions", QStringLiteral("[21010,28010]"));
        auto* menu = world->openDrawer<SideMenuDrawer>(false);

        entry(menu, "leads")->click();
        QCOMPARE(constants::currentScreen(), QStringLiteral("leads"));
        // A tap is recorded twice, in the running program and in the stored preference, so both
        // are checked.
        QCOMPARE(CacheHelper::getString("current_page"), QStringLiteral("leads"));
        // Tapping the entry of the screen that is already current is not ignored: it pushes a
        // second LeadsViewScreen, as the stack shows.
        entry(menu, "leads")->click();
        QCOMPARE(world->stackNames(), (QStringList{"HostScreen", "LeadsViewScreen", "LeadsViewScreen"}));
        QVERIFY(world->frame->isStartDrawerOpen()); // the menu stays open below

        // "Projects & Tasks" gives the task list a state holder of its own.
        entry(menu, "Task")->click();
        QCOMPARE(CacheHelper::getString("current_page"), QStringLiteral("Task"));
        // The top screen is the scope wrapped around the task list and not the list itself. The
        // cast gives null if the page was pushed without it.
        auto* page = qobject_cast<CubitAppScope*>(world->navigator()->topScreen());
        QVERIFY(page);
        QCOMPARE(page->content()->objectName(), QStringLiteral("TaskViewScreen"));
        CubitApp* const holder = page->cubit();
        QVERIFY(holder);
        // A lookup that starts from the page's content has to reach the holder of the scope around
        // it.
        QCOMPARE(CubitAppScope::of(page->content()), holder);
        // Opened again, it gets a new holder, not the first page's.
        entry(menu, "Task")->click();
        auto* again = qobject_cast<CubitAppScope*>(world->navigator()->topScreen());
        QVERIFY(again);
        QVERIFY(again != page);
        // Sharing one holder would let two open task lists change each other's state.
        QVERIFY(again->cubit() != holder);
        QCOMPARE(CubitAppScope::of(again->content()), again->cubit());
    }

    void thePicturesComeFromStorageAndFallBack_data()
    {
        QTest::addColumn<QString>("logo");
        QTest::addColumn<QString>("userImage"); // in the stored user record
        QTest::addColumn<bool>("logoShown");
        QTest::addColumn<bool>("pictureShown");
        QTest::newRow("both present") << QStringLiteral("org/logo.png") << QStringLiteral("users/admin.png") << true << true;
        // Paths are stored here but lead to no picture, so the fallbacks must cover a failed load
        // as well as an absent path.
        QTest::newRow("both missing on the server") << QStringLiteral("org/none.png") << QStringLiteral("users/none.png") << false << false;
        QTest::newRow("none stored") << QString() << QString() << false << false;
    }
    void thePicturesComeFromStorageAndFallBack()
    {
        QFETCH(QString, logo);
        QFETCH(QString, userImage);
        QFETCH(bool, logoShown);
        QFETCH(bool, pictureShown);
        // The two pictures have different sources: the logo path is a preference, the user's path
        // is part of the stored user record.
        store("organizationLogo", logo);
        store("organizationName", QStringLiteral("Demo Services"));
        boost::json::object user{{"name", "Amira"}};
        // For a null path the key is left out of the record altogether, which differs from an
        // empty image.
        if (!userImage.isNull())
            user["image"] = userImage.toStdString();
        QCoro::waitFor(HiveService::writeData(QStringLiteral("authUser"), user, session::Work::now()));

        auto* menu = world->openDrawer<SideMenuDrawer>(false);
        // The path from the user record is expected to turn up under the preference image,
        // possibly after the menu has opened, hence the retry. With no path in the record, that
        // preference must stay unset.
        if (!userImage.isNull())
            QTRY_COMPARE(CacheHelper::getString("image"), userImage);
        else
            QCOMPARE(CacheHelper::getString("image"), std::nullopt);

        // A missing box and a box still without its image both give false, so QTRY_VERIFY can poll
        // this while the picture loads.
        auto loaded = [menu](const char* name) {
            auto* box = menu->findChild<home::PictureBox*>(QString::fromLatin1(name));
            return box && box->hasImage();
        };
        // Looks for the widget by name alone. That is enough for a fallback, which has no image to
        // wait for.
        auto fallenBack = [menu](const char* name) { return menu->findChild<QWidget*>(QString::fromLatin1(name)) != nullptr; };
        if (logoShown)
            QTRY_VERIFY(loaded("organisationLogo"));
        else
            QTRY_VERIFY(fallenBack("organisationName"));
        // The fallback branch asks for more than the logo's does: the generic avatar has to be
        // there and the user's own picture must not be loaded.
        if (pictureShown)
            QTRY_VERIFY(loaded("userAvatar"));
        else
            QTRY_VERIFY(fallenBack("genericAvatar") && !loaded("userAvatar"));
    }
};

QUENRIDGE_TEST_MAIN(TestSideMenu)
#include "tst_side_menu.moc"
