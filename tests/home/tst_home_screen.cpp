// What the home screens show and where their controls lead: the bottom bar, the wide and narrow card
// layouts, the customer's pictures, the Home tab, the top bar by role and the shift sheet.
#include "test_main.h"
#include "shared/components/constants.h"
#include "home_fixture.h"

#include "core/route_registry.h"
#include "shared/components/components.h"

#include "modules/home/home_widgets.h"
#include "modules/notification/notification_icon_with_count.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "ui/screen_frame.h"
#include "widgets/appBar/custom_app_bar.h"
#include "widgets/dashboard/dashboard_widget.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace {

// Keeps the order of the given list, so fed from navItems() the result can be compared with the
// labels as they stand from left to right.
QStringList tooltips(const QList<home::NavBarItem*>& items)
{
    QStringList out;
    for (const auto* item : items)
        out << item->toolTip();
    return out;
}

// Creates the screen, makes it the root's home and returns it still typed, so a test can read its
// members. The size is set before the screen goes in, because the card tests depend on the width
// it is laid out with. The raw pointer dies with the screen: a tap on Home destroys it, so a test
// that goes on after that needs a QPointer or the new top screen.
template <class Screen>
Screen* showHome(ui::Root& root, QSize size = {1280, 800})
{
    auto* screen = new Screen;
    root.resize(size);
    root.setHome(screen);
    root.show();
    return screen;
}

// findChildren() follows the object tree, not the picture, so the items are sorted by x to make
// list position equal screen position. Before the bar is laid out the x values may be equal and
// their order means nothing; poll this function with QTRY_COMPARE before indexing into its result.
QList<home::NavBarItem*> navItems(QWidget* screen)
{
    auto items = screen->findChildren<home::NavBarItem*>();
    std::sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    return items;
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and around each row of a _data
// function, so every row gets its own fixture and root and rows cannot lean on one another.
class TestHomeScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<HomeFixture> fixture;
    // Declared after the fixture so that it is also destroyed first if the test object goes away
    // without cleanup(); members are destroyed in reverse order.
    std::unique_ptr<ui::Root> root;

    // Asks the current root on each call, so it may only be used between init() and cleanup().
    ui::Navigator* navigator() const { return root->navigator(); }

private slots:
    // A failed check here makes Qt Test skip the test function, so no test runs with a null root.
    void init()
    {
        fixture = std::make_unique<HomeFixture>();
        QVERIFY(fixture->opened());
        root = std::make_unique<ui::Root>();
    }
    // The root goes first: its screens may still have timers and requests running, and the fixture
    // with its server has to outlive them.
    void cleanup()
    {
        root.reset();
        fixture.reset();
    }

    // The bottom bar by the chat and notification switches, and where its third item leads.
    void bottomBar_data()
    {
        // Four switch settings for each of the two home screens, eight rows. The variant prefix
        // keeps the row names distinct. Column types must match the QFETCH types exactly.
        QTest::addColumn<bool>("start");
        QTest::addColumn<int>("chat");
        QTest::addColumn<int>("notifications");
        QTest::addColumn<QStringList>("items");
        // The index the notification item reports for itself, not its place in the bar; -1 means
        // there is no such item and the check is skipped.
        QTest::addColumn<int>("notificationIndex");
        const QStringList both{"Home", "My Schedule", "Chat", "Notification"};
        const QStringList noChat{"Home", "My Schedule", "Notification"};
        const QStringList neither{"Home", "My Schedule"};
        for (bool start : {true, false}) {
            const char* variant = start ? "start: " : "after sign-in: ";
            QTest::addRow("%sboth on", variant) << start << 1 << 1 << both << 3;
            // With chat off the notification item stands at place 2 on both screens, but reports
            // index 2 on the start screen and 3 after sign-in, where it keeps the number it has
            // with chat on.
            QTest::addRow("%snotifications only", variant) << start << 0 << 1 << noChat << (start ? 2 : 3);
            QTest::addRow("%sneither", variant) << start << 0 << 0 << neither << -1;
            QTest::addRow("%schat only", variant) << start << 1 << 0 << QStringList{"Home", "My Schedule", "Chat"} << -1;
        }
    }
    void bottomBar()
    {
        QFETCH(bool, start);
        QFETCH(int, chat);
        QFETCH(int, notifications);
        QFETCH(QStringList, items);
        QFETCH(int, notificationIndex);
        fixture->signIn("staff", {{"active_chat", chat}, {"active_notification", notifications}});
        fixture->setOnline(false);
        // The two screens are different types, so one branch is cast to the common base to give
        // the conditional a single type.
        QWidget* screen = start ? static_cast<QWidget*>(showHome<home::start::HomeScreen>(*root))
                                : showHome<home::signed_in::HomeScreen>(*root);
        // The search is repeated on each poll. The list below is taken only after it matches, so
        // its pointers belong to the finished bar.
        QTRY_COMPARE(tooltips(navItems(screen)), items);
        const auto bar = navItems(screen);
        QVERIFY(bar.first()->isSelected());
        if (notificationIndex >= 0)
            QCOMPARE(bar.last()->index(), notificationIndex);
        // The third item: the chat home, or the notification drawer when chat is off.
        if (items.size() > 2) {
            // Set to 2 first so that the 0 expected after the click proves a reset; a value that
            // was 0 all along would pass unnoticed. The check does not poll, so the reset has to
            // happen within the click itself.
            home::selectedNavIndex = 2;
            bar[2]->click();
            QCOMPARE(home::selectedNavIndex.get(), 0);
            auto* frame = static_cast<home::HomeScreenBase*>(screen)->scaffoldKey();
            // Chat is pushed as a second screen, so the depth grows to 2. The drawer opens inside
            // the same screen's frame, so the depth stays 1.
            if (chat) {
                QTRY_COMPARE(navigator()->depth(), 2);
                QCOMPARE(navigator()->topScreen()->objectName(), QString("ChatListScreen"));
                QVERIFY(!home::chatOpenFlag.get());
            } else {
                QTRY_VERIFY(frame->isEndDrawerOpen());
                QCOMPARE(navigator()->depth(), 1);
            }
        }
    }

    // The Chat tab's badge shows a count other than none and 0.
    void chatBadge_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("badge");
        QTest::newRow("none") << R"({})"
                              << "";
        QTest::newRow("zero") << R"({"count":0})"
                              << "";
        QTest::newRow("five") << R"({"count":5})"
                              << "5";
    }
    void chatBadge()
    {
        QFETCH(QString, reply);
        QFETCH(QString, badge);
        fixture->signIn("staff");
        // Must be set before the screen is created, since the screen asks for the count while it
        // loads.
        fixture->server->setOverride("api/getUnreadMessagesCount", {.body = reply.toUtf8()});
        auto* screen = showHome<home::start::HomeScreen>(*root);
        QTRY_VERIFY(!screen->isLoading);
        // value(2) gives an empty string while the list is still short, so polling is harmless.
        // Once it matches, the plain [2] on the next line is within range.
        QTRY_COMPARE(tooltips(navItems(screen)).value(2), QString("Chat"));
        QCOMPARE(navItems(screen)[2]->badgeText(), badge);
    }

    // At least 800 wide the cards stand in a row; narrower they turn into a carousel. Without either
    // permission the wide box stays empty and the narrow layout shows nothing.
    void cardLayouts_data()
    {
        // 800 and 799 stand on either side of the switch between the layouts, so an off-by-one in
        // the comparison shows up.
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("permissions");
        QTest::addColumn<QString>("layout"); // "row", "carousel" or "none"
        QTest::addColumn<int>("cards");
        QTest::newRow("800 wide") << 800 << "[8010, 28010]"
                                  << "row" << 2;
        QTest::newRow("799 wide") << 799 << "[8010, 28010]"
                                  << "carousel" << 2;
        QTest::newRow("799 wide, tasks only") << 799 << "[28010]"
                                              << "carousel" << 1;
        // Layout and card count are separate columns because of this row: the scroll area exists
        // although it holds no card, whereas the narrow layout without cards creates no carousel
        // at all.
        QTest::newRow("wide without either") << 1024 << "[1010]"
                                             << "row" << 0;
        QTest::newRow("narrow without either") << 600 << "[1010]"
                                               << "none" << 0;
    }
    void cardLayouts()
    {
        QFETCH(int, width);
        QFETCH(QString, permissions);
        QFETCH(QString, layout);
        QFETCH(int, cards);
        fixture->signIn("staff");
        // Saved after signing in and before the screen is created, so the screen is built with
        // this row's permissions.
        HomeFixture::save("permissions", permissions);
        auto* screen = showHome<home::signed_in::HomeScreen>(*root, {width, 800});
        QTRY_COMPARE(screen->width(), width);
        auto* row = screen->findChild<QScrollArea*>("staffCards");
        auto* carousel = screen->findChild<home::PageCarousel*>("staffCarousel");
        QTRY_COMPARE(bool(row), layout == "row");
        QCOMPARE(bool(carousel), layout == "carousel");
        if (row)
            QCOMPARE(row->height(), 500);
        QCOMPARE(screen->findChildren<DashboardWidget*>().size(), cards);
        // The carousel pointer is null in the other layouts, hence the guard.
        if (carousel)
            QCOMPARE(carousel->options().viewportFraction, 0.8);

        // Crossing the width rebuilds the other layout.
        root->resize(width >= 800 ? 799 : 800, 800);
        // Here the search sits inside the macro and is repeated until the layout has changed.
        // Going from 800 with two cards to 799 must give a carousel; from 1024 without cards to
        // 799 gives none, and from 799 or 600 up to 800 none either.
        QTRY_COMPARE(bool(screen->findChild<home::PageCarousel*>("staffCarousel")), layout == "row" && cards > 0);
    }

    // The customer's pictures: the three default ones when the server has none, one framed picture
    // for one path, a carousel for more; a path given twice shares the index of its first place.
    void customerPictures_data()
    {
        // An empty list and a missing "data" key must end alike, with the three default pictures.
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("pages");
        QTest::addColumn<bool>("carousel");
        QTest::newRow("none: the default pictures") << R"({"data":[]})" << 3 << true;
        QTest::newRow("data absent") << R"({})" << 3 << true;
        QTest::newRow("one server picture") << R"({"data":["carousel/welcome.jpg"]})" << 1 << false;
        QTest::newRow("two server pictures") << R"({"data":["carousel/welcome.jpg","carousel/portal.jpg"]})" << 2 << true;
    }
    void customerPictures()
    {
        QFETCH(QString, reply);
        QFETCH(int, pages);
        QFETCH(bool, carousel);
        fixture->signIn("customer");
        fixture->server->setOverride("api/getCarouselHomeScreen", {.body = reply.toUtf8()});
        auto* screen = showHome<home::start::HomeScreen>(*root);
        QVERIFY(screen->isCustomer);
        QTRY_VERIFY(!screen->isLoading);
        // Counts the pages by object name, which covers the single framed picture as well as the
        // carousel.
        QTRY_COMPARE(screen->findChildren<QWidget*>("picturePage").size(), pages);
        auto* pictures = screen->findChild<home::PageCarousel*>("pictureCarousel");
        QCOMPARE(bool(pictures), carousel);
        // With a single picture there is no carousel and the pointer is null, so its options are
        // read only in this branch.
        if (carousel) {
            QCOMPARE(pictures->options().autoPlay, true);
            QCOMPARE(pictures->options().autoPlayInterval, 4000ms);
            QCOMPARE(pictures->options().viewportFraction, 0.88);
        }
        // Customers have no bottom bar; their ticket card shows the customer's counts.
        QVERIFY(navItems(screen).isEmpty());
        // findChildren() also matches subclasses, so the 0 for DashboardWidget holds only as long
        // as the customer's card is not derived from it.
        QCOMPARE(screen->findChildren<CustomerDashboardWidget*>().size(), 1);
        QCOMPARE(screen->findChildren<DashboardWidget*>().size(), 0);
        // Compared as serialized text, so the order of the keys counts as well as their values.
        QCOMPARE(QString::fromStdString(json::serialize(screen->customerTicketCounts)), QString(R"({"new":0,"overDue":0})"));
        // Polled because the id may reach the cache later than the pictures reach the screen.
        QTRY_COMPARE(CacheHelper::getString("customer_id"), QString("33"));
    }

    // Three entries with two distinct paths. Each page is compared by the first place of its path,
    // which gives the pages the indices 0, 1, 0, while the carousel's own index still runs 0, 1,
    // 2.
    void repeatedPicture()
    {
        fixture->signIn("customer");
        fixture->server->setOverride("api/getCarouselHomeScreen",
                                     {.body = R"({"data":["carousel/welcome.jpg","carousel/portal.jpg","carousel/welcome.jpg"]})"});
        auto* screen = showHome<home::signed_in::HomeScreen>(*root);
        QTRY_COMPARE(screen->carouselImages.size(), 3);
        QTRY_VERIFY(screen->findChild<home::PictureBox*>("picture")->url().isValid());
        auto* carousel = screen->findChild<home::PageCarousel*>("pictureCarousel");
        // One flag per page, true where the "picture" box is shown. isHidden() looks only at the
        // box's own state, so a page outside the viewport or under a hidden parent is still judged
        // correctly; isVisible() would mix the two up.
        const auto current = [&] {
            QList<bool> out;
            for (int i = 0; i < carousel->count(); ++i)
                out << !carousel->page(i)->findChild<home::PictureBox*>("picture")->isHidden();
            return out;
        };
        // Index 0 is current: both pages of the first picture are drawn as current.
        QCOMPARE(current(), (QList<bool>{true, false, true}));
        carousel->nextPage();
        // The index is awaited first, then the redraw that follows from it. Index 1 matches only
        // the middle page.
        QTRY_COMPARE(screen->currentCarouselIndex, 1);
        QTRY_COMPARE(current(), (QList<bool>{false, true, false}));
        // At the second occurrence no page is drawn as current.
        carousel->nextPage();
        QTRY_COMPARE(screen->currentCarouselIndex, 2);
        // The current index is 2 but the pages carry 0, 1, 0, so nothing matches.
        QTRY_COMPARE(current(), (QList<bool>{false, false, false}));
    }

    // Tapping Home puts a new home screen in place of this one: one home screen, one set of timers.
    void homeTabReplacesTheScreen()
    {
        fixture->signIn("staff");
        auto* first = showHome<home::signed_in::HomeScreen>(*root);
        QVERIFY(first->moduleTimerActive());
        // Becomes null when the screen is destroyed, which tells a real replacement from a new
        // screen merely laid over the old one. The raw pointer must not be dereferenced after
        // that.
        QPointer<QWidget> firstAlive(first);
        navItems(first).first()->click();
        QTRY_VERIFY(!firstAlive);
        QCOMPARE(navigator()->depth(), 1);
        auto* second = qobject_cast<home::signed_in::HomeScreen*>(navigator()->topScreen());
        QVERIFY(second);
        QVERIFY(second->moduleTimerActive());
        navItems(second).first()->click();
        QTRY_COMPARE(navigator()->screens().size(), 1);
        QTRY_VERIFY(navigator()->topScreen() != second);
        // Searches the navigator's whole object tree, so a home screen that was left alive but is
        // no longer in the list of screens would be counted too.
        QCOMPARE(navigator()->findChildren<home::HomeScreenBase*>().size(), 1);

        // A home screen opened over another screen (the menu's "Dashboard") takes the old one's place.
        components::navigateTo(navigator()->topScreen(), routes::create("TicketViewScreen"));
        QTRY_COMPARE(navigator()->depth(), 2);
        // The stack goes from home, ticket view to ticket view, home. A plain push would make the
        // depth 3; instead the old home is taken out from below, which is why the ticket view is
        // now first.
        components::navigateTo(navigator()->topScreen(), new home::signed_in::HomeScreen);
        QTRY_COMPARE(navigator()->depth(), 2);
        QCOMPARE(navigator()->screens().first()->objectName(), QString("TicketViewScreen"));
        QCOMPARE(navigator()->findChildren<home::HomeScreenBase*>().size(), 1);
    }

    // Without a stored token the top bar is the login button and the avatar does not react.
    void signedOutTopBar()
    {
        fixture->signIn("staff");
        // waitFor() runs the event loop until the removal is finished, so the screen cannot start
        // with the token still stored. Signing in first leaves the rest of the session in place,
        // so only the token is gone.
        QVERIFY(QCoro::waitFor(CacheHelper::removeData("token", session::Work::now())));
        constants::authToken = std::nullopt; // signed out: the session holds no token either
        fixture->setOnline(false);
        auto* screen = showHome<home::start::HomeScreen>(*root);
        QTRY_VERIFY(screen->topBar());
        QCOMPARE(screen->topBar()->objectName(), QString("loginBar"));
        QCOMPARE(screen->topBar()->height(), 100);
        const auto buttons = screen->findChildren<QAbstractButton*>();
        const auto profile = std::find_if(buttons.begin(), buttons.end(), [](auto* b) { return b->accessibleName() == "Profile"; });
        // Has to come before the dereference below: find_if returns end() when no button carries
        // that name.
        QVERIFY(profile != buttons.end());
        QTRY_VERIFY(!(*profile)->isEnabled());
        screen->topBar()->findChild<QAbstractButton*>("loginButton")->click();
        QTRY_COMPARE(navigator()->depth(), 2);
        QCOMPARE(navigator()->topScreen()->metaObject()->className(), "LoginScreen");
    }

    // The top bar's control by role.
    void appBarByRole_data()
    {
        // The rows follow three rules: Administrator brings the teams button, Customer the bell,
        // and the shift button appears only when neither role is there. The leading area is 200
        // wide exactly where there is a bell, otherwise 60.
        QTest::addColumn<QString>("roles");
        QTest::addColumn<bool>("teams");
        QTest::addColumn<bool>("bell");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<int>("leadingWidth");
        QTest::newRow("administrator and customer") << R"(["Administrator","Customer"])" << true << true << false << 200;
        QTest::newRow("administrator") << R"(["Administrator"])" << true << false << false << 60;
        QTest::newRow("customer") << R"(["Customer"])" << false << true << false << 200;
        QTest::newRow("employee") << R"(["Employee"])" << false << false << true << 60;
        QTest::newRow("no role at all") << R"([])" << false << false << true << 60;
        QTest::newRow("no stored roles") << "" << false << false << true << 60;
    }
    void appBarByRole()
    {
        QFETCH(QString, roles);
        QFETCH(bool, teams);
        QFETCH(bool, bell);
        QFETCH(bool, shift);
        QFETCH(int, leadingWidth);
        fixture->signIn("staff");
        // An empty cell means the key is removed rather than saved, which is a different case from
        // the row that stores an empty list. Both must end with the shift button.
        if (roles.isEmpty())
            QVERIFY(QCoro::waitFor(CacheHelper::removeData("roles_name", session::Work::now())));
        else
            HomeFixture::save("roles_name", roles);
        // The bar is built without a screen or root. No logo is given, so the organization's name
        // is shown, and 7 is the count the bell must pass on to its icon.
        CustomAppBar bar(std::nullopt, 7);
        QCOMPARE(bool(bar.teamsButton()), teams);
        QCOMPARE(bool(bar.bellButton()), bell);
        QCOMPARE(bool(bar.shiftButton()), shift);
        QCOMPARE(bar.menuButton()->parentWidget()->width(), leadingWidth);
        if (bell)
            QCOMPARE(bar.bellButton()->findChild<NotificationIconWithCount*>()->count(), 7);
        if (shift)
            QCOMPARE(bar.shiftButton()->text(), QString("Manage my shift"));
        QCOMPARE(bar.organizationName()->text(), QString("DEMO SERVICES"));
        QCOMPARE(bar.height(), 120);
    }

    // The logo: the picture below the storage base, or the white error icon when it cannot load.
    void appBarLogo()
    {
        fixture->signIn("staff");
        CustomAppBar bar(QString("org/logo.png"), 0);
        QVERIFY(bar.logo());
        QVERIFY(!bar.organizationName());
        QTRY_VERIFY(bar.logo()->findChild<home::PictureBox*>()->hasImage());
        // A logo is given here, unlike std::nullopt, so the bar still makes a logo widget and does
        // not fall back to the name; the failed load then puts a label in it.
        CustomAppBar broken(QString(""), 0);
        QTRY_VERIFY(broken.logo()->findChild<QLabel*>());
        QCOMPARE(broken.logo()->findChild<QLabel*>()->accessibleName(), QString("Logo not available"));
    }

    // The shift sheet shows the four actions as the server allows them.
    void shiftStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("enabled"); // one letter per row; empty: a message instead
        QTest::addColumn<QString>("message");
        QTest::newRow("empty status: all disabled") << 200 << "{}"
                                                    << "----"
                                                    << "";
        QTest::newRow("only start shift allowed")
            << 200 << R"({"start_shift_disabled":false,"start_break_disabled":true,"end_break_disabled":true,"end_shift_disabled":true})"
            << "x---"
            << "";
        // Only a literal false enables a row; a missing key, null or the string "false" leaves it
        // disabled. Read in order start shift, start break, stop break, stop shift, this reply
        // gives - x - x.
        QTest::newRow("null and non-boolean flags disable")
            << 200
            << R"({"start_shift_disabled":null,"start_break_disabled":false,"end_break_disabled":"false","end_shift_disabled":false})"
            << "-x-x"
            << "";
        // The server's own message is not shown here. A refused request and an unreadable reply
        // each have their own fixed text, and neither yields any rows.
        QTest::newRow("refused") << 403 << R"({"message":"no"})"
                                 << ""
                                 << "Failed to fetch status";
        QTest::newRow("not JSON") << 200 << "<html>"
                                  << ""
                                  << "Error loading shift status";
    }
    void shiftStatus()
    {
        QFETCH(int, status);
        QFETCH(QString, reply);
        QFETCH(QString, enabled);
        QFETCH(QString, message);
        fixture->signIn("staff");
        fixture->server->setOverride("api/shift-status", {.status = status, .body = reply.toUtf8()});
        ShiftActionsSheet sheet(fixture->server->apiUrl(), "dev-staff-9b2d61f0a7c3e845", nullptr);
        // Loading ends on success and on failure alike, so this wait suits every row of the table.
        QTRY_VERIFY(sheet.phase() != ShiftActionsSheet::Phase::Loading);
        QString shown;
        for (auto* row : sheet.rows())
            shown += row->isEnabled() ? "x" : "-";
        QCOMPARE(shown, enabled);
        QCOMPARE(sheet.message(), message);
        if (!enabled.isEmpty()) {
            QStringList labels;
            for (auto* row : sheet.rows())
                labels << row->text();
            QCOMPARE(labels, (QStringList{"Start Shift", "Start Break", "Stop Break", "Stop Shift"}));
        }
        // value(0) yields a default request if none was sent, so the header checks fail cleanly
        // instead of reading past the end.
        const auto request = fixture->server->requestsTo("api/shift-status").value(0);
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer dev-staff-9b2d61f0a7c3e845"));
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
    }

    // An action posts its body, closes the sheet and reports the outcome in a snack-bar.
    void shiftActions_data()
    {
        // The position in the sheet, from 0 for Start Shift to 3 for Stop Shift.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("snackBar");
        QTest::newRow("start shift") << 0 << "api/start-shift" << QByteArray("{}") << 200 << "{}"
                                     << "Action completed";
        // The only action that sends a field; the other three post an empty object.
        QTest::newRow("start break") << 1 << "api/start-break" << QByteArray(R"({"break_id":1})") << 200 << "{}"
                                     << "Action completed";
        QTest::newRow("stop break") << 2 << "api/end-break" << QByteArray("{}") << 200 << "{}"
                                    << "Action completed";
        QTest::newRow("stop shift refused with a message")
            << 3 << "api/end-shift" << QByteArray("{}") << 422 << R"({"message":"No shift running."})"
            << "Failed: No shift running.";
        QTest::newRow("refused without a message") << 0 << "api/start-shift" << QByteArray("{}") << 500 << "{}"
                                                   << "Failed: Unknown error";
    }
    void shiftActions()
    {
        QFETCH(int, row);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, reply);
        QFETCH(QString, snackBar);
        fixture->signIn("staff");
        // All four actions are allowed so that whichever row the data names can be clicked.
        fixture->server->setOverride(
            "api/shift-status",
            {.body =
                 R"({"start_shift_disabled":false,"start_break_disabled":false,"end_break_disabled":false,"end_shift_disabled":false})"});
        fixture->server->setOverride(path, {.status = status, .body = reply.toUtf8()});
        auto* screen = showHome<home::signed_in::HomeScreen>(*root);
        auto* bar = qobject_cast<CustomAppBar*>(screen->topBar());
        QVERIFY(bar && bar->shiftButton());
        bar->shiftButton()->click();
        QTRY_COMPARE(navigator()->popupCount(), 1);
        auto* sheet = navigator()->topPopup()->findChild<ShiftActionsSheet*>();
        // findChild() searches only descendants, never the object itself, so the popup is tried as
        // the sheet when nothing is found inside it.
        if (!sheet)
            sheet = qobject_cast<ShiftActionsSheet*>(navigator()->topPopup());
        QVERIFY(sheet);
        // The rows depend on the status reply; indexing before all four are there could read past
        // the end.
        QTRY_COMPARE(sheet->rows().size(), 4);
        sheet->rows()[row]->click();
        QTRY_COMPARE(root->messageBar()->currentText(), snackBar);
        // Not polled: by the time the snack-bar shows the outcome, the sheet must already be
        // closed.
        QCOMPARE(navigator()->popupCount(), 0);
        const auto sent = fixture->server->requestsTo(path);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].body, body);
        QCOMPARE(sent[0].header("Content-Type"), QByteArray("application/json"));
    }

    // A dismissed sheet does not stop its request; the snack-bar still follows.
    void shiftActionAfterDismiss()
    {
        fixture->signIn("staff");
        // Only the start flag is sent. The other rows are disabled but still present, so four rows
        // are expected below.
        fixture->server->setOverride("api/shift-status", {.body = R"({"start_shift_disabled":false})"});
        // The delay keeps the reply outstanding while the sheet is dismissed.
        fixture->server->setOverride("api/start-shift", {.body = "{}", .delay = 200ms});
        auto* screen = showHome<home::signed_in::HomeScreen>(*root);
        CustomAppBar::showShiftActionsModal(screen);
        QTRY_COMPARE(navigator()->popupCount(), 1);
        auto* sheet = navigator()->topPopup()->findChild<ShiftActionsSheet*>();
        if (!sheet)
            sheet = qobject_cast<ShiftActionsSheet*>(navigator()->topPopup());
        QTRY_COMPARE(sheet->rows().size(), 4);
        sheet->rows()[0]->click();
        // Follows the click with no wait between them, so the reply cannot have been handled yet.
        // From here on the sheet may be destroyed and its pointer must not be used; the outcome is
        // read from the root's message bar, which outlives it.
        navigator()->pop();
        QTRY_COMPARE(navigator()->popupCount(), 0);
        QTRY_COMPARE(root->messageBar()->currentText(), QString("Action completed"));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included at the
// end, after the full definition.
QUENRIDGE_TEST_MAIN(TestHomeScreen)
#include "tst_home_screen.moc"
