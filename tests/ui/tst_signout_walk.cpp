// Every screen opened by name (and both home screens) with every reply it asks for held back; then its
// user signs out, another user signs in and every reply is let through, to the screen still on show.
// Nothing of the first user may reach either store or the process-wide values by then, and the second
// user's side menu, account information and home show the second user only. Logout tapped twice sends
// one sign-out, and no answer of it ends the next user's session.
#include "test_main.h"
#include "core/session.h"
#include "modules/AppCubit/app_cubit.h"
#include "modules/home/home_values.h"
#include "modules/home/signed_in/home_screen.h"
#include "modules/home/start/home_screen.h"
#include "modules/profile/profile_screen.h"
#include "modules/settings/settings_screen.h"
#include "shared/components/constants.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "widgets/drawer/cubit_app_scope.h"
#include "widgets/drawer/side_menu_drawer.h"

#include "screen_walk.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>

using namespace std::chrono_literals;

namespace {

const QString signedInHome = QStringLiteral("home (signed in)");
const QString startHome = QStringLiteral("home (started signed in)");

// Paths whose replies the walk never holds: the sign-in and sign-out themselves.
bool neverHeld(const QString& path)
{
    return path == QLatin1String("api/login") || path == QLatin1String("api/logout") || path == QLatin1String("domains.txt");
}

// Every text a screen shows or speaks.
QStringList textsOf(QWidget* top)
{
    QStringList texts;
    for (QWidget* widget : top->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(top))
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget))
            texts << label->text() << label->property("fullText").toString();
        if (auto* field = qobject_cast<QLineEdit*>(widget))
            texts << field->text();
        texts << widget->accessibleName() << widget->toolTip();
    }
    texts.removeAll(QString());
    return texts;
}

} // namespace

class TestSignOutWalk : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::World> world_;
    QSet<QString> held_; // every path a screen of the walk asked for so far
    home::HomeTimings signedInTiming_;
    home::HomeTimings startTiming_;

    // The values of one user that another must never see.
    struct Person {
        QString name;
        QString email;
        QString username;
        QString token;
    };
    Person person() const
    {
        const auto& user = world_->user();
        return {json::textAt(user, "name"), json::textAt(user, "email"), json::textAt(user, "username"), world_->token()};
    }

    // What changed under each key of `before` (heldNow) since.
    static QStringList changedSince(const QMap<QString, std::optional<QString>>& before, const QStringList& pages)
    {
        QStringList changed;
        const auto after = heldNow(pages);
        for (auto it = before.begin(); it != before.end(); ++it)
            if (after.value(it.key()) != it.value())
                changed << QStringLiteral("%1 became %2 (was %3)")
                               .arg(it.key(), after.value(it.key()).value_or(QStringLiteral("none")).left(200),
                                    it.value().value_or(QStringLiteral("none")).left(200));
        return changed;
    }

    // What both stores and the process-wide values hold under every key a session writes; `pages` are
    // the cached pages the first session registered.
    static QMap<QString, std::optional<QString>> heldNow(const QStringList& pages)
    {
        QMap<QString, std::optional<QString>> now;
        QStringList box{"authUser",  "listModules", "last_sync_time", "notifications", "getTicketAndTasksOverview",
                        "employees", "typeTask",    "statusTask",     "parentsTask",   "prioritiesTask"};
        box << pages;
        for (const QString& key : box) {
            const auto value = QCoro::waitFor(HiveService::readData(key));
            now.insert(QStringLiteral("box ") + key, value ? std::optional(QString::fromStdString(json::serialize(*value))) : std::nullopt);
        }
        for (const char* key : {"id",
                                "name",
                                "email",
                                "phone",
                                "image",
                                "username",
                                "lang",
                                "token",
                                "roles",
                                "roles_name",
                                "permissions",
                                "organizationName",
                                "organizationLogo",
                                "current_page",
                                "customer_id",
                                "chat_server",
                                "chat_server_ws",
                                "chat_session_token",
                                "link",
                                "links"}) {
            const auto value = CacheHelper::getData(QString::fromUtf8(key));
            now.insert(QStringLiteral("preference ") + key, value ? std::optional(CacheHelper::textOf(*value)) : std::nullopt);
        }
        const auto count = [](const std::optional<std::int64_t>& value) {
            return value ? std::optional(QString::number(*value)) : std::optional<QString>();
        };
        now.insert(QStringLiteral("notification list"), QString::fromStdString(json::serialize(constants::notifications)));
        now.insert(QStringLiteral("notification count"), count(home::notificationCount));
        now.insert(QStringLiteral("unread notifications"), count(Session::instance().unreadNotifications()));
        now.insert(QStringLiteral("unread messages"), count(Session::instance().unreadMessages()));
        now.insert(QStringLiteral("locale"), constants::appLocale);
        return now;
    }

    // The cached pages the registry names.
    static QStringList registeredPages()
    {
        QStringList pages;
        const auto registry = QCoro::waitFor(HiveService::readData(QStringLiteral("listModules")));
        if (registry && registry->is_array())
            for (const auto& entry : registry->get_array())
                if (const auto* map = entry.if_object())
                    if (const QString key = json::textAt(*map, "dataKey"); !key.isEmpty())
                        pages << key;
        return pages;
    }

    QWidget* make(const QString& name, ui::Navigator* navigator)
    {
        if (name == signedInHome)
            return new home::signed_in::HomeScreen;
        if (name == startHome)
            return new home::start::HomeScreen(navigator);
        const route::Route* route = screenwalk::routeNamed(name);
        return route ? new CubitAppScope(routes::create(*route, screenwalk::argumentsFor(*world_, name, QStringLiteral("Walk")))) : nullptr;
    }

    // Findings on the second user's side menu, account information and home: each shows the second
    // user and nothing of the first.
    QStringList secondUsersScreens(const Person& first, const Person& second)
    {
        QStringList found;
        const auto check = [&](const QString& where, QWidget* top, bool showsName) {
            const QStringList texts = textsOf(top);
            for (const QString& text : texts)
                for (const QString& value : {first.name, first.email, first.username})
                    if (!value.isEmpty() && text.contains(value))
                        found << QStringLiteral("%1 shows the first user's \"%2\" (\"%3\")").arg(where, value, text);
            if (showsName && !texts.join('\n').contains(second.name))
                found << QStringLiteral("%1 does not show \"%2\"").arg(where, second.name);
        };
        auto root = testsupport::makeRoot(QSize(1280, 860));
        auto* menu = new SideMenuDrawer;
        root->setHome(menu);
        testsupport::settle(50);
        check(QStringLiteral("the side menu"), menu, true);

        auto* profile = new ProfileScreen;
        root->setHome(profile);
        QTest::qWaitFor([&] { return !profile->nameController->text().isEmpty(); }, 5000);
        check(QStringLiteral("account information"), profile, true);
        if (profile->emailController->text() != second.email)
            found << QStringLiteral("account information shows the e-mail \"%1\"").arg(profile->emailController->text());

        auto* home = new home::signed_in::HomeScreen;
        root->setHome(home);
        screenwalk::settleReads(*world_);
        check(QStringLiteral("the home screen"), home, false);
        root.reset();
        testsupport::settle(50);
        return found;
    }

private slots:
    void initTestCase()
    {
        screenwalk::registerModules();
        QCOMPARE(route::unregistered(), QStringList());
        world_ = std::make_unique<testsupport::World>(testsupport::World::Options{.asking = testsupport::Asking::AsAWalk});
        QVERIFY(world_->ready());
        AppCubit::setLogoutTimeout(5s);
        // Only the replies drive the screens: no refresh tick of a home screen runs during a step.
        signedInTiming_ = home::signed_in::HomeScreen::timing;
        startTiming_ = home::start::HomeScreen::timing;
        home::signed_in::HomeScreen::timing.moduleRefresh = 1h;
        home::signed_in::HomeScreen::timing.notificationRefresh = 1h;
        home::start::HomeScreen::timing.moduleRefresh = 1h;
        home::start::HomeScreen::timing.notificationRefresh = 1h;
    }
    void cleanupTestCase()
    {
        home::signed_in::HomeScreen::timing = signedInTiming_;
        home::start::HomeScreen::timing = startTiming_;
        world_.reset();
    }

    // Logout tapped twice on the settings screen while the first answer is held: the second tap sends
    // nothing. Had it sent a request answered only after the next sign-in (here: never, until the
    // time-out), that answer would end the next user's session; the next user stays signed in with
    // everything of their own.
    void logoutTappedTwice()
    {
        devserver::Server& server = world_->server();
        QVERIFY(world_->signIn(QStringLiteral("admin")));
        const Person first = person();
        AppCubit::setLogoutTimeout(2s);
        auto root = testsupport::makeRoot(QSize(1280, 860));
        auto* settings = new SettingsScreen;
        root->setHome(settings);
        testsupport::settle(50);
        const auto logoutButton = [settings] { return settings->findChild<QPushButton*>(QStringLiteral("logoutButton")); };
        QVERIFY(logoutButton());
        server.hold(QStringLiteral("api/logout"));
        QTest::mouseClick(logoutButton(), Qt::LeftButton);
        QTRY_COMPARE(server.heldCount(QStringLiteral("api/logout")), 1);
        server.setOverride(QStringLiteral("api/logout"), {.never = true});
        QVERIFY(logoutButton());
        QTest::mouseClick(logoutButton(), Qt::LeftButton);
        QTest::qWait(100);
        const qsizetype requests = server.requestsTo(QStringLiteral("api/logout")).size();

        server.release(QStringLiteral("api/logout"));
        QTRY_VERIFY(!Session::instance().signedIn());
        QVERIFY(world_->signIn(QStringLiteral("staff")));
        const Person second = person();
        const QStringList pages = registeredPages();
        const auto signedIn = heldNow(pages);
        QTest::qWait(2500); // past the time-out of a second sign-out
        testsupport::World::settle();
        server.clearOverride(QStringLiteral("api/logout"));
        AppCubit::setLogoutTimeout(5s);

        QStringList found;
        if (requests != 1)
            found << QStringLiteral("%1 sign-out requests were sent").arg(requests);
        if (!Session::instance().signedIn())
            found << QStringLiteral("the next user was signed out");
        found << changedSince(signedIn, pages);
        root.reset();
        testsupport::settle(50);
        found << secondUsersScreens(first, second);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("\n  "))));
    }

    void everyScreen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("home (signed in)") << signedInHome;
        QTest::newRow("home (start)") << startHome;
        for (const route::Route* route : route::all())
            QTest::newRow(route->name.data()) << route->text();
    }
    void everyScreen()
    {
        QFETCH(QString, name);
        const QString firstUser = screenwalk::portalScreen(name) ? QStringLiteral("customer") : QStringLiteral("admin");
        const QString secondUser = QStringLiteral("staff");
        devserver::Server& server = world_->server();

        // The screen of the first user, with every reply it asks for held back. A path the walk has not
        // met yet was answered: the screen is opened again with that one held too.
        std::unique_ptr<ui::Root> root;
        for (int attempt = 0;; ++attempt) {
            QVERIFY(world_->signIn(firstUser));
            // The first user's screens reach the server by another name than the sign-in does: the
            // connections their held replies keep busy never hold up the next sign-in.
            QVERIFY(world_->setLink(server.baseUrl().replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"))));
            for (const QString& path : std::as_const(held_))
                server.hold(path);
            root = testsupport::makeRoot(QSize(1280, 860));
            QWidget* screen = make(name, root->navigator());
            QVERIFY(screen);
            root->setHome(screen);
            screenwalk::settleReads(*world_);
            qsizetype before = held_.size();
            for (const auto& request : server.requests())
                if (!neverHeld(request.path))
                    held_.insert(request.path);
            if (held_.size() == before || attempt == 3)
                break;
            for (const QString& path : std::as_const(held_))
                server.release(path);
            root.reset();
            screenwalk::settleReads(*world_);
            testsupport::World::settle();
        }
        int waiting = 0;
        for (const QString& path : std::as_const(held_))
            waiting += server.heldCount(path);
        const QStringList pages = registeredPages();
        const Person first = person();

        // Sign-out from another window, so that the screen stays on show; then the second user.
        auto signInRoot = testsupport::makeRoot(QSize(800, 600));
        auto* anchor = new QWidget;
        signInRoot->setHome(anchor);
        QCoro::waitFor(AppCubit::get(anchor)->logout(anchor));
        QTRY_VERIFY(!Session::instance().signedIn());
        QVERIFY(world_->signIn(secondUser));
        const Person second = person();
        QVERIFY(second.name != first.name && second.email != first.email);
        const auto signedIn = heldNow(pages);

        // Every reply reaches the screen of the first user.
        for (const QString& path : std::as_const(held_))
            server.release(path);
        screenwalk::settleReads(*world_);
        testsupport::World::settle();
        QStringList found;
        found << changedSince(signedIn, pages);
        root.reset();
        signInRoot.reset();
        testsupport::settle(50);

        found << secondUsersScreens(first, second);
        qInfo("%s: %d replies held", qPrintable(name), waiting);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("\n  "))));
    }
};

QUENRIDGE_TEST_MAIN(TestSignOutWalk)
#include "tst_signout_walk.moc"
