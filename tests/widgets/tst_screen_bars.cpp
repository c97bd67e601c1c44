// The screen bars: what each control opens, and where going back leads.
#include "test_main.h"
#include "core/route_registry.h"
#include "modules/home/home_values.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "modules/notification/notification_icon_with_count.h"
#include "shared/network/styles/colors.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "ui/screen_frame.h"
#include "widgets/appBar/screen_bars.h"

#include "test_support.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// The object name is what identifies a screen in these tests: stackNames() and the topScreen()
// checks read it back. The widget starts without a parent.
QWidget* namedScreen(const QString& name)
{
    auto* screen = new QWidget;
    screen->setObjectName(name);
    return screen;
}

// A screen framed with the given bar, a side menu and a notification drawer.
ui::ScreenFrame* framedScreen(const QString& name, QWidget* bar)
{
    // The frame gets the screen's name, so the stack lists show it under that name and not under
    // its bar or its empty body.
    auto* frame = new ui::ScreenFrame;
    frame->setObjectName(name);
    frame->setTopBar(bar);
    frame->setBody(new QWidget);
    // Both drawers are passed as builders and not as finished widgets, so a test that opens no
    // drawer need not supply one.
    frame->setStartDrawer([] { return namedScreen(QStringLiteral("SideMenuDrawer")); });
    frame->setEndDrawer([] { return namedScreen(QStringLiteral("NotificationDrawer")); });
    return frame;
}

// Keeps the order of navigator->screens(), which the expected lists write from HomeScreen at the
// bottom to the newest screen at the top.
QStringList stackNames(ui::Navigator* navigator)
{
    QStringList names;
    for (QWidget* screen : navigator->screens())
        names.append(screen->objectName());
    return names;
}

// Finds a bar's control by its object name and clicks it. QVERIFY2 returns from this helper only,
// so after a missing button the failure is recorded but the calling test goes on to its next line.
void tap(QWidget* bar, const char* button)
{
    auto* control = bar->findChild<QToolButton*>(QString::fromLatin1(button));
    QVERIFY2(control, button);
    control->click();
}

} // namespace

// Each test works on its own Root with HomeScreen as the bottom of the stack. Depths and name
// lists therefore count it: one pushed screen gives a depth of 2.
class TestScreenBars : public QObject {
    Q_OBJECT
    std::unique_ptr<ui::Root> root;

private slots:
    // Qt Test calls this before each test function and before each data row, so neither row of the
    // back test sees screens left by the other.
    void init()
    {
        root = std::make_unique<ui::Root>();
        root->resize(1000, 700);
        root->setHome(namedScreen(QStringLiteral("HomeScreen")));
        root->show();
    }
    // Also runs after a test that failed, so its window and screens are gone before init() builds
    // the next root.
    void cleanup() { root.reset(); }

    // Both rows expect the same stack. Opened from the list, Home, old list, Details must become
    // Home, new list; opened from elsewhere, Home, Details must become Home, new list. Leaving the
    // old list in place would show TicketViewScreen twice in the first row.
    void detailsBackReplacesTheListBelow_data()
    {
        QTest::addColumn<bool>("openedFromList");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("from its list") << true << QStringList{"HomeScreen", "TicketViewScreen"};
        QTest::newRow("from elsewhere") << false << QStringList{"HomeScreen", "TicketViewScreen"};
    }
    void detailsBackReplacesTheListBelow()
    {
        QFETCH(bool, openedFromList);
        QFETCH(QStringList, after);
        ui::Navigator* navigator = root->navigator();
        // Stays null in the second row, where no list is pushed; the last check then only asks for
        // some top screen.
        QWidget* oldList = nullptr;
        if (openedFromList) {
            oldList = namedScreen(QStringLiteral("TicketViewScreen"));
            navigator->push(oldList);
        }
        // Counted through a reference, so the test can tell one build of the list from none or
        // several.
        int built = 0;
        auto* bar = new DetailsAppBar({.title = QStringLiteral("t-104"), .backScreenBuilder = [&built] {
                                           ++built;
                                           return namedScreen(QStringLiteral("TicketViewScreen"));
                                       }});
        navigator->push(framedScreen(QStringLiteral("TicketDetailsScreen"), bar));

        tap(bar, "backButton");
        // The builder must have run by the time the click returns, but the stack is polled,
        // because the screens being replaced may leave it a little later.
        QCOMPARE(built, 1);
        QTRY_COMPARE(stackNames(navigator), after);
        QVERIFY(navigator->topScreen() != oldList); // a fresh list, which loads its data anew
    }

    void detailsBarShowsTheTitleUpperCasedAndEditsOnlyWhenAsked()
    {
        int edits = 0;
        auto* bar = new DetailsAppBar({.title = QStringLiteral("Team Details"),
                                       .backScreenBuilder = [] { return new QWidget; },
                                       .editForm =
                                           [&edits](const boost::json::object&) {
                                               ++edits;
                                               return namedScreen(QStringLiteral("TeamEditScreen"));
                                           }});
        root->navigator()->push(framedScreen(QStringLiteral("TeamDetailsScreen"), bar));
        // The title is read through its accessible name, so the check does not depend on how the
        // bar draws the text.
        QCOMPARE(bar->findChild<QWidget*>(QStringLiteral("barTitle"))->accessibleName(), QStringLiteral("TEAM DETAILS"));
        tap(bar, "editButton");
        QCOMPARE(edits, 1);
        // Editing adds a screen on top and keeps the details screen below it, unlike going back,
        // which replaces it.
        QCOMPARE(stackNames(root->navigator()), (QStringList{"HomeScreen", "TeamDetailsScreen", "TeamEditScreen"}));

        // With editing switched off the button is not created at all, so findChild() returns null;
        // a button that was merely hidden would still be found.
        DetailsAppBar timesheet({.title = QStringLiteral("Timesheet"), .showEditButton = false});
        QCOMPARE(timesheet.findChild<QToolButton*>(QStringLiteral("editButton")), nullptr);
    }

    void editAndScheduleBarsCloseTheirScreen()
    {
        auto* edit = new EditAppBar(QStringLiteral("Edit Ticket"));
        root->navigator()->push(framedScreen(QStringLiteral("TicketEditScreen"), edit));
        tap(edit, "backButton");
        // Waits until the first screen has left, so that the second half starts again from
        // HomeScreen alone.
        QTRY_COMPARE(stackNames(root->navigator()), QStringList{"HomeScreen"});

        auto* schedule = new ScheduleAppBar({.title = QStringLiteral("My Schedule")});
        root->navigator()->push(framedScreen(QStringLiteral("ScheduleViewScreen"), schedule));
        // This bar shows its title as given, where DetailsAppBar turns it into upper case.
        QCOMPARE(schedule->findChild<QWidget*>(QStringLiteral("barTitle"))->accessibleName(), QStringLiteral("My Schedule"));
        tap(schedule, "backButton");
        QTRY_COMPARE(stackNames(root->navigator()), QStringList{"HomeScreen"});
    }

    void listBarOpensDrawersChatAndTheCreateForm()
    {
        int forms = 0;
        auto* bar = new CustomScreenBar({.iconPath = QStringLiteral("assets/icons/add-plus.svg"),
                                         .addScreenBuilder =
                                             [&forms] {
                                                 ++forms;
                                                 return namedScreen(QStringLiteral("TicketCreateScreen"));
                                             },
                                         .showAddButton = true,
                                         .badgeCount = 150});
        ui::ScreenFrame* frame = framedScreen(QStringLiteral("TicketViewScreen"), bar);
        root->navigator()->push(frame);
        // The bell keeps the full number, 150, whatever it draws in the badge.
        QCOMPARE(bar->bell()->count(), 150);

        tap(bar, "menuButton");
        QVERIFY(frame->isStartDrawerOpen());
        // The same frame serves both drawers, so the first is closed before the bell opens the
        // other.
        frame->closeDrawer();

        // Starts from a value other than 0, so that reading 0 afterwards proves the tap reset it.
        // The index lives outside the root, so init() and cleanup() do not restore it.
        home::selectedNavIndex = 2;
        tap(bar, "notificationButton");
        QVERIFY(frame->isEndDrawerOpen());
        QCOMPARE(home::selectedNavIndex.get(), 0);
        frame->closeDrawer();

        tap(bar, "chatButton");
        QCOMPARE(root->navigator()->topScreen()->objectName(), QStringLiteral("ChatListScreen"));
        root->navigator()->pop();
        // Depth 2 is HomeScreen plus the list screen. The test waits for it so that the chat
        // screen is gone before the add button opens the next one.
        QTRY_COMPARE(root->navigator()->depth(), 2);

        tap(bar, "addButton");
        QCOMPARE(forms, 1);
        QCOMPARE(root->navigator()->topScreen()->objectName(), QStringLiteral("TicketCreateScreen"));

        // No icon path is given and showAddButton is left at its default, so the add button and
        // icon must be absent as well as the chat button that is switched off.
        CustomScreenBar bare({.showChatIcon = false});
        QCOMPARE(bare.findChild<QToolButton*>(QStringLiteral("chatButton")), nullptr);
        QCOMPARE(bare.findChild<QToolButton*>(QStringLiteral("addButton")), nullptr);
        QCOMPARE(bare.findChild<QLabel*>(QStringLiteral("barIcon")), nullptr);
    }

    void scheduleBellOpensTheNotificationDrawer()
    {
        auto* bar = new ScheduleAppBar({.title = QStringLiteral("Teams"), .badgeCount = 3});
        ui::ScreenFrame* frame = framedScreen(QStringLiteral("MyTeamsScreen"), bar);
        root->navigator()->push(frame);
        // Again a value other than 0, so the check below can see the reset.
        home::selectedNavIndex = 1;
        tap(bar, "notificationButton");
        QVERIFY(frame->isEndDrawerOpen());
        QCOMPARE(home::selectedNavIndex.get(), 0);
        QCOMPARE(bar->sizeHint().height(), 80);
    }

    void rasterModuleIconIsTintedWhite()
    {
        QTemporaryDir folder;
        // A black 16 by 16 square, pixels 8 to 23, in the middle of a transparent 32 by 32
        // picture. Black turning white shows the tint, and the clear margin shows whether the
        // shape survives it.
        QImage fax(32, 32, QImage::Format_ARGB32);
        fax.fill(Qt::transparent);
        for (int y = 8; y < 24; ++y)
            for (int x = 8; x < 24; ++x)
                fax.setPixelColor(x, y, Qt::black);
        const QString path = folder.filePath(QStringLiteral("fax.png"));
        // Without this check a failed save would turn the test into the missing file case further
        // down.
        QVERIFY(fax.save(path));

        CustomScreenBar bar({.iconPath = path});
        const QImage shown = bar.findChild<QLabel*>(QStringLiteral("barIcon"))->pixmap().toImage();
        // The middle is worked out from the shown picture, as the bar may scale the icon to
        // another size than 32 by 32.
        const QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
        QCOMPARE(centre.rgb(), ColorManager::white.rgb());
        // The corner lies in the transparent margin, so the tint must colour only what was drawn
        // and not fill the whole rectangle.
        QCOMPARE(shown.pixelColor(1, 1).alpha(), 0);

        // A file that is missing draws nothing, and nothing breaks.
        CustomScreenBar missing({.iconPath = folder.filePath(QStringLiteral("gone.png"))});
        const QImage blank = missing.findChild<QLabel*>(QStringLiteral("barIcon"))->pixmap().toImage();
        // The label still holds a picture with a size, only a fully transparent one. This comes
        // first because a null image has no pixel to read.
        QVERIFY(!blank.isNull());
        QCOMPARE(blank.pixelColor(blank.width() / 2, blank.height() / 2).alpha(), 0);
    }

    void emptyViewButtonOpensTheCreateForm()
    {
        auto* empty = new MessageNoDataScreen({.imagePath = QStringLiteral("assets/icons/add-plus.svg"),
                                               .entityName = QStringLiteral("Leads"),
                                               .addScreenBuilder = [] { return namedScreen(QStringLiteral("LeadCreateScreen")); },
                                               .showAddButton = true});
        // The empty view is pushed as a screen in its own right, without a frame or bar, so its
        // button has to reach the navigator by itself.
        root->navigator()->push(empty);
        empty->addButton()->click();
        QCOMPARE(root->navigator()->topScreen()->objectName(), QStringLiteral("LeadCreateScreen"));
    }
};

QUENRIDGE_TEST_MAIN(TestScreenBars)
#include "tst_screen_bars.moc"
