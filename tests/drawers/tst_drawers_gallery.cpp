// Renders the side menu and the notification drawer in English and Arabic, and both log screens, and
// checks each picture: the drawer or screen shown whole, the side menu at the start edge, everything laid
// out in the window's direction. scripts/screenshots.sh keeps the pictures for a person to look at.
#include "test_main.h"
#include "drawers_fixture.h"

#include "core/clock.h"
#include "modules/home/home_values.h"
#include "modules/logs/log_screen.h"
#include "modules/logs/logs_configurations_screen.h"
#include "modules/notification/notification_drawer.h"
#include "shared/local/app_logger.h"
#include "shared/local/hive_service.h"
#include "widgets/drawer/side_menu_drawer.h"

#include "screenshot.h"

#include <QDir>
#include <QFile>
#include <QListView>

class TestDrawersGallery : public QObject {
    Q_OBJECT

    boost::json::array sampleNotifications()
    {
        // The four items differ in what a row has to show: a link in the body, a body with an
        // image, an item already read, and one with neither title nor body.
        return boost::json::array{
            boost::json::object{
                {"id", "n1"},
                {"title", "New ticket assigned"},
                {"body", "<p>Ticket <a href=\"http://127.0.0.1/app/tickets/3\">#3 New workstation set-up</a> was assigned to you.</p>"},
                {"created_at", "2026-12-05T14:06:00Z"}},
            boost::json::object{{"id", "n2"},
                                {"title", "Task due soon"},
                                {"body",
                                 "<p>Task <a href=\"http://127.0.0.1/app/tasks/2\">Backup restore drill</a> ends on 18 December. "
                                 "<img src=\"http://127.0.0.1:9/tracker.png\"></p>"},
                                {"created_at", "2026-12-10T08:30:00Z"}},
            boost::json::object{{"id", "n3"},
                                {"title", "Ticket closed"},
                                {"body", "<p>Ticket #4 VPN drops every hour was closed.</p>"},
                                {"created_at", "2026-12-02T10:01:00Z"},
                                {"read_at", "2026-12-02T12:00:00Z"}},
            boost::json::object{{"id", "n4"}, {"created_at", "2026-12-01T09:00:00Z"}},
        };
    }

    // `key` is the widget the picture is about; `start` is passed just for the side menu, which
    // must also stand at the start edge.
    void shoot(DrawersFixture& world, const QString& name, QWidget* key, QWidget* start = nullptr)
    {
        testsupport::settle(150);
        QUENRIDGE_VERIFY_PICTURE(world.root.get(), name, key, start);
    }

private slots:
    void drawers_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("ar") << QStringLiteral("ar");
    }
    void drawers()
    {
        QFETCH(QString, locale);
        DrawersFixture world;
        QVERIFY(world.opened());
        // The language is set before any drawer is built, so the drawers are created in the
        // direction they are pictured in.
        world.root->setLocale(locale);
        world.root->resize(1000, 720);
        // Each write is waited for, so the roles, organization, language and user image are all
        // stored before the menu is opened.
        QCoro::waitFor(CacheHelper::saveData("roles", QStringLiteral("[\"administration\"]"), session::Work::now()));
        QCoro::waitFor(CacheHelper::saveData("organizationName", QStringLiteral("Demo Services"), session::Work::now()));
        QCoro::waitFor(CacheHelper::saveData("lang", locale, session::Work::now()));
        constants::setCurrentScreen(QStringLiteral("leads"));
        QCoro::waitFor(HiveService::writeData("authUser", boost::json::object{{"image", "users/admin.png"}}, session::Work::now()));
        auto* menu = world.openDrawer<SideMenuDrawer>(false);
        // The avatar may appear some time after the menu itself, so the picture waits for it.
        QTRY_VERIFY(world.frame->findChild<QWidget*>(QStringLiteral("userAvatar")));
        shoot(world, QStringLiteral("side_menu_") + locale, menu, menu);

        // The empty drawer has to be pictured before the samples are stored, since from then on
        // the drawer has rows. One language is enough for it.
        if (locale == QLatin1String("en")) {
            auto* empty = world.openDrawer<NotificationDrawer>(true);
            QTRY_VERIFY(!empty->isLoading());
            shoot(world, QStringLiteral("notification_drawer_empty"), empty);
        }
        // Both copies are filled: the drawer takes its rows from the stored list, while "Clear
        // All" follows the process-wide one.
        constants::notifications = sampleNotifications();
        QCoro::waitFor(HiveService::writeData("notifications", sampleNotifications(), session::Work::now()));
        auto* drawer = world.openDrawer<NotificationDrawer>(true);
        QTRY_VERIFY(!drawer->isLoading());
        shoot(world, QStringLiteral("notification_drawer_") + locale, drawer);
    }

    void logScreens()
    {
        DrawersFixture world;
        QVERIFY(world.opened());
        // These thirty lines go to a single file of today, which together with the three files
        // written below makes the four expected in the list.
        for (int i = 1; i <= 30; ++i)
            QCoro::waitFor(AppLogger::log(QStringLiteral("Line %1 of today's log").arg(i)));
        const QString logs = AppLogger::logDirectory();
        for (const char* name : {"2026-12-10_1.txt", "2026-12-09_1.txt", "2026-12-09_2.txt"}) {
            QFile file(QDir(logs).filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The names are 16 characters long, and 16 % 3 is 1, so each file gets 2048 * 2 = 4096
            // bytes.
            file.write(QByteArray(2048 * (1 + int(qstrlen(name)) % 3), 'x'));
        }
        // A global that the fixture does not clear, which is why the test resets it at its end.
        home::notificationCount = 3;
        auto* screen = new LogScreen;
        world.navigator()->push(screen);
        QTRY_COMPARE(screen->logFiles().size(), 4);
        // Selects the second file so that the picture shows a selected row beside unselected ones.
        screen->toggleSelection(screen->logFiles().at(1));
        shoot(world, QStringLiteral("log_screen"), screen);

        screen->viewFile(screen->logFiles().at(0));
        // The dialog opens some time after the call, and topPopup() below needs it to be there.
        QTRY_VERIFY(world.navigator()->popupCount() == 1);
        shoot(world, QStringLiteral("log_dialog"), world.navigator()->topPopup());
        // Closes the dialog, so that the next screen is pushed and pictured without it.
        world.navigator()->pop();

        auto* configurations = new LogsConfigurationsScreen;
        world.navigator()->push(configurations);
        shoot(world, QStringLiteral("logs_configurations"), configurations);
        home::notificationCount.reset();
    }
};

QUENRIDGE_TEST_MAIN(TestDrawersGallery)
#include "tst_drawers_gallery.moc"
