/*
 * Drives the shared Session through sign-in values and sign-out, then watches an open home screen
 * follow it. The same state is reachable from several places: a token assigned to
 * constants::authToken is read back through Session::token(), and the counts through
 * home::notificationCount and home::unreadChatCount. Because the session outlives a single test,
 * the first test resets it before it attaches its signal spies.
 */
#include "test_main.h"
#include "core/session.h"
#include "modules/home/home_widgets.h"
#include "modules/notification/notification_icon_with_count.h"
#include "ui/root.h"

#include "../home/home_fixture.h"

#include <QSignalSpy>
#include <QTest>

class TestSession : public QObject {
    Q_OBJECT
private slots:
    // A change signals once; the same value again signals nothing; sign-out clears every part.
    void changesAndReset()
    {
        Session& session = Session::instance();
        // Reset before the spies exist, so that values left by earlier code cannot add signals to
        // the counts below.
        session.reset();
        QSignalSpy notifications(&session, &Session::unreadNotificationsChanged);
        QSignalSpy token(&session, &Session::tokenChanged);
        QSignalSpy roles(&session, &Session::rolesChanged);
        session.setUnreadNotifications(4);
        session.setUnreadNotifications(4);
        QCOMPARE(notifications.size(), 1);
        QCOMPARE(notifications.first().first().value<std::optional<std::int64_t>>(), std::optional<std::int64_t>(4));
        constants::authToken = QStringLiteral("secret");
        QCOMPARE(session.token(), std::optional<QString>("secret"));
        QVERIFY(session.signedIn());
        session.setRoles({"administration"});
        session.setUser({.id = 7, .name = "Ada", .email = "ada@example.com"});
        session.setUnreadMessages(2);

        session.reset();
        QVERIFY(!constants::authToken);
        QCOMPARE(session.user(), Session::User{});
        QVERIFY(session.roles().isEmpty());
        QVERIFY(session.permissions().isEmpty());
        // Sign-out leaves the notification count at 0 but the chat count without a value.
        QCOMPARE(home::notificationCount, std::optional<std::int64_t>(0));
        QVERIFY(!home::unreadChatCount);
        // Two signals each: one when the value was set, one when the reset cleared it.
        QCOMPARE(token.size(), 2);
        QCOMPARE(roles.size(), 2);
        QCOMPARE(notifications.size(), 2);
    }

    // The bells and the Chat tab of an open home screen follow counts that change after it was built.
    void openHomeFollowsCounts()
    {
        HomeFixture fixture;
        QVERIFY(fixture.opened());
        fixture.signIn("staff", {{"active_chat", 1}, {"active_notification", 1}});
        fixture.setOnline(false);
        Session::instance().setUnreadNotifications(1);
        ui::Root root;
        auto* screen = new home::start::HomeScreen;
        root.resize(1280, 800);
        root.setHome(screen);
        root.show();
        QTRY_VERIFY(!screen->isLoading);
        // At least one bell must exist, or the loop over the bells below would pass without
        // checking anything.
        QTRY_VERIFY(!screen->findChildren<NotificationIconWithCount*>().isEmpty());

        Session::instance().setUnreadNotifications(12);
        Session::instance().setUnreadMessages(4);
        const auto bells = screen->findChildren<NotificationIconWithCount*>();
        for (const auto* bell : bells) {
            QCOMPARE(bell->count(), 12);
            QCOMPARE(bell->accessibleName(), QString("Notifications: 12"));
        }
        const auto tabs = screen->findChildren<home::NavBarItem*>();
        const auto chat = std::find_if(tabs.begin(), tabs.end(), [](auto* tab) { return tab->toolTip() == "Chat"; });
        QVERIFY(chat != tabs.end());
        QCOMPARE((*chat)->badgeText(), QString("4"));
    }
};

QUENRIDGE_TEST_MAIN(TestSession)
#include "tst_session.moc"
