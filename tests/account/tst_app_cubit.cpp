// The account state holder against the devserver: logout, deletion, language switch, profile update
// and the picture choice with its editor.
#include "test_main.h"
#include "replies_seen.h"
#include "Api/crud_api.h"
#include "Api/get_list_api.h"
#include "Api/overview_api.h"
#include "Api/sync_cache.h"
#include "core/detach.h"
#include "shared/forms/form_screen.h"
#include "ui/dialogs.h"
#include "shared/components/constants.h"
#include "core/channels.h"
#include "modules/AppCubit/image_editor.h"
#include "modules/home/home_values.h"
#include "modules/login/login_screen.h"
#include "modules/profile/profile_screen.h"
#include "shared/local/known_folders.h"
#include "widgets/drawer/side_menu_drawer.h"

#include "account_fixture.h"
#include "plugin_api.h"

#include <QBuffer>
#include <QCalendarWidget>
#include <QImageReader>
#include <QPushButton>

using accounttest::AccountSession;
using accounttest::formOf;
using accounttest::formValue;
using devserver::Override;
using namespace AppStates;

namespace {

// A PNG padded with trailing bytes to exactly `size` bytes (readers stop at the image's end).
QString pictureOfSize(const QString& folder, qint64 size, QSize pixels = QSize(80, 40))
{
    QImage image(pixels, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int x = 0; x < pixels.width() / 2; ++x)
        for (int y = 0; y < pixels.height(); ++y)
            image.setPixelColor(x, y, Qt::red); // left half red, so a turn shows
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // `size` must be at least the length of the encoded PNG. A smaller one gives a negative count,
    // for which QByteArray is empty; the write then returns more than `size` and the helper stops
    // in qFatal.
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    // The size is part of the name: 4000 gives "picture-4000.png", which uploadPicture() looks for
    // in the upload. Two pictures of one size in the same folder overwrite each other.
    const QString path = folder + QStringLiteral("/picture-%1.png").arg(size);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != size)
        qFatal("cannot write the test picture");
    return path;
}

// Answers every "openFile" of the file-selection channel with the path (null: cancelled).
void fakeFileDialog(std::optional<QString> path)
{
    // The path is captured by value because the handler lives on after this function returns,
    // until another call replaces it or cleanup() removes it.
    channels::messenger().setMethodHandler(
        plugins::kFileSelectorChannel, [path](const std::string& method, const boost::json::value&, engine::Reply reply) {
            if (method != "openFile")
                return reply(engine::MethodResult::notImplemented());
            // A cancelled dialog is still a success, with null as its value, so the caller has to
            // tell the two apart by the value and not by an error.
            reply(engine::MethodResult::success(path ? boost::json::value(path->toStdString()) : boost::json::value(nullptr)));
        });
}

// Work of the signed-in session, one of each kind that stores what its reply brings: a sync, a list read
// of a new page, an edit with the refresh of the cache that follows it, a lookup list, the dashboard's
// overview, a profile update and a language switch. Sets `done` when it has ended (a language switch
// runs on by itself: `done` at once).
QCoro::Task<> sessionWork(QString work, QString token, AppCubit* cubit, bool& done)
{
    // The text parameters are taken by value, so they live in the coroutine's frame while the test
    // signs one user out and the next one in. `cubit` and `done` are not copied and must outlive
    // the task.
    boost::json::array page{moduleMap(QStringLiteral("TicketF0P1"))};
    if (work == "sync") {
        // session::Work::now() is evaluated as the call is made, before the reply is awaited, so
        // it stands for the session that started the work and not for the one signed in when the
        // reply comes.
        co_await SyncCache::loadModulesData(std::move(page), session::Work::now());
    } else if (work == "list read") {
        RecordMap query{{"model", "Task"}, {"page", 1}};
        co_await CrudApi::getData(QStringLiteral("TaskF0P1"), std::move(query), std::move(token), session::Work::now());
    } else if (work == "write") {
        RecordMap record{{"title", "Printer back online"}};
        // The edit's own request is not the one its test row holds back. It is answered normally,
        // and the refresh that follows it is what waits at the server.
        co_await CrudApi::edit(std::move(token), QStringLiteral("Ticket"), QStringLiteral("1"), std::move(record));
    } else if (work == "lookup list") {
        co_await GetListApi::getEmployees(GetListApi::silent);
    } else if (work == "overview") {
        co_await OverviewApi::getTicketAndTasksOverview(std::move(token));
    } else if (work == "profile update") {
        ProfileUpdate update{.name = QStringLiteral("Amira Renamed"),
                             .phone = QStringLiteral("+1 416 555 0199"),
                             .email = QStringLiteral("renamed@demo.example")};
        co_await cubit->updateUserData(std::move(update));
    } else if (work == "language") {
        // Nothing is awaited here, so the caller cannot learn from `done` when the switch has
        // ended and has to allow it extra time.
        cubit->changeLanguageServer(QStringLiteral("ar"));
    }
    done = true;
}

// What both stores hold under every key that session work writes, as text (none: absent).
QMap<QString, std::optional<QString>> storesNow()
{
    // Every key gets an entry, an absent one as nullopt. Two snapshots therefore have the same
    // keys, and a value that appears later shows up as a difference just like one that changes or
    // vanishes.
    QMap<QString, std::optional<QString>> held;
    for (const char* key : {"authUser", "listModules", "last_sync_time", "TicketF0P1", "TaskF0P1", "employees", "getTicketAndTasksOverview",
                            "notifications"}) {
        const auto value = QCoro::waitFor(HiveService::readData(QString::fromUtf8(key)));
        // The prefixes "box " and "preference " keep the two stores apart in one map and name the
        // store in the message of a failed comparison.
        held.insert(QStringLiteral("box ") + key, value ? std::optional(QString::fromStdString(json::serialize(*value))) : std::nullopt);
    }
    for (const char* key : {"id", "name", "email", "phone", "image", "username", "lang", "token", "roles", "roles_name", "permissions",
                            "organizationName", "organizationLogo", "current_page", "customer_id", "link"}) {
        const auto value = CacheHelper::getData(QString::fromUtf8(key));
        held.insert(QStringLiteral("preference ") + key, value ? std::optional(CacheHelper::textOf(*value)) : std::nullopt);
    }
    return held;
}

} // namespace

// Each test function and data row gets its own AccountSession from init(). A reply is steered in
// one of two ways: setOverride() fixes what the server answers, while hold() keeps the request
// waiting until release(). The tests on late answers share one course: hold a reply, end the
// session, sign in as "staff", take a snapshot with storesNow(), release the reply, and compare.
class TestAppCubit : public QObject {
    Q_OBJECT
    std::unique_ptr<AccountSession> s;

    // The sign-in screen is known by the type of the top screen; the cast gives null for a screen
    // of another type, and also when there is none.
    bool onSignIn() const { return qobject_cast<LoginScreen*>(s->top()); }
    // Preferences are read directly, whereas hive() below has to run a coroutine to its end. The
    // two look into separate stores, and a sign-out has to be checked in both.
    std::optional<QString> pref(const char* key) const { return CacheHelper::getString(QString::fromUtf8(key)); }
    bool hive(const char* key) const { return QCoro::waitFor(HiveService::isKeyFound(QString::fromUtf8(key))); }

    // The states the holder emits from now on, by name.
    QStringList recordStates(std::function<void()> action)
    {
        // Only states emitted while `action` runs are recorded, in order of emission. An action
        // that starts work without awaiting it must therefore wait inside itself, or later states
        // are missed.
        QStringList names;
        auto connection = connect(s->cubit(), &AppCubit::changed, this, [&] {
            names << std::visit(
                [](const auto& state) {
                    // The type name comes as a pointer and a length, and the length is passed on
                    // explicitly so that nothing depends on a terminating zero.
                    return QString::fromUtf8(bloc::typeName<std::decay_t<decltype(state)>>().data(),
                                             qsizetype(bloc::typeName<std::decay_t<decltype(state)>>().size()));
                },
                s->cubit()->state());
        });
        action();
        // The slot writes into the local list by reference, so it must be disconnected before the
        // function returns. A failed check inside `action` returns only from that lambda, and this
        // line is still reached.
        disconnect(connection);
        return names;
    }

    // Picks the file through the fake dialog and waits until the editor is on screen.
    account::ImageEditorDialog* pickUntilEditor(QCoro::Task<>& task, const QString& path)
    {
        fakeFileDialog(path);
        // The picking stays suspended while its editor is open, so the task is handed to the
        // caller, who closes the editor with a button and then waits for the task to end.
        task = s->cubit()->pickImage(s->top());
        account::ImageEditorDialog* editor = nullptr;
        QDeadlineTimer deadline(5000);
        // The popup on top may at first be another one, such as the "Processing..." notice, so the
        // search is repeated every 10 ms. After 5 seconds the answer is null, which callers check
        // before they use the editor.
        while (!(editor = s->navigator()->topPopup() ? s->navigator()->topPopup()->findChild<account::ImageEditorDialog*>() : nullptr) &&
               !deadline.hasExpired())
            QTest::qWait(10);
        return editor;
    }

private slots:
    void init()
    {
        s = std::make_unique<AccountSession>();
        QVERIFY(s->opened);
        // The short limit lets the row whose logout is never answered end quickly. The setting is
        // static, so setting it here also undoes the 20 seconds that some tests choose.
        AppCubit::setLogoutTimeout(std::chrono::milliseconds(300));
    }
    void cleanup()
    {
        // The messenger is shared by all tests, so a fake dialog left in place would still answer
        // in the next one.
        channels::messenger().setMethodHandler(plugins::kFileSelectorChannel, {});
        s.reset();
    }

    // A sign-out, by logout or by a confirmed deletion, answered while the user has opened a screen with a
    // dialog, a date picker and a sheet: none of them stays over the sign-in screen, and a date picked
    // on the turn the answer lands reaches nobody.
    void signOutClosesEveryPopup_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("logout") << "api/logout";
        QTest::newRow("account deletion") << "api/deleteUser";
    }
    void signOutClosesEveryPopup()
    {
        QFETCH(QString, path);
        // With the usual 300 ms the logout would give up while the popups are still being opened;
        // the held answer has to be what ends it.
        AppCubit::setLogoutTimeout(std::chrono::seconds(20));
        s->server->hold(path);
        // Only logout() gives a task to wait for. A deletion is started and left to run, so the
        // optional stays empty on that path.
        std::optional<QCoro::Task<>> logout;
        if (path == QLatin1String("api/logout"))
            logout = s->cubit()->logout(s->top());
        else
            s->cubit()->deleteUser(s->top());
        // The request must have reached the server before any popup is opened, otherwise the test
        // would not cover popups opened during the wait.
        QTRY_COMPARE(s->server->heldCount(path), 1);

        auto* form = new QLabel(QStringLiteral("form"));
        s->navigator()->push(form);
        // `answered` counts the waits that have ended, and `heard` turns true if one of them ended
        // with a value. Closing by sign-out has to give three ends and no value.
        int answered = 0;
        bool heard = false;
        const auto wait = [&](QCoro::Task<QVariant> task) {
            // The pointers are passed as parameters and not captured. Parameters are copied into
            // the coroutine's frame, while captures belong to the temporary lambda object, which
            // is gone once the coroutine first suspends.
            detach([](QCoro::Task<QVariant> task, int* answered, bool* heard) -> QCoro::Task<> {
                const QVariant value = co_await std::move(task);
                ++*answered;
                *heard = *heard || value.isValid();
            }(std::move(task), &answered, &heard));
        };
        wait(ui::showDialog(form, new QLabel(QStringLiteral("Amira Haddad, Bruno Keller"))));
        wait(ui::showBottomSheet(form, new QLabel(QStringLiteral("Language"))));
        // The date picker answers an optional date and not a QVariant, so it cannot go through
        // `wait` and needs a coroutine of its own.
        detach([](const QWidget* form, int* answered, bool* heard) -> QCoro::Task<> {
            auto picking = ui::pickDate(form, {.objectName = QStringLiteral("picker")});
            const std::optional<QDate> picked = co_await std::move(picking);
            ++*answered;
            *heard = *heard || picked.has_value();
        }(form, &answered, &heard));
        QCOMPARE(s->navigator()->popupCount(), 3);

        s->server->release(path);
        QTRY_VERIFY(onSignIn());
        // The date is picked on the turn the sign-in screen takes the stack.
        if (auto* picker = s->root->findChild<QCalendarWidget*>(QStringLiteral("picker")))
            ui::closePopup(picker, QDate(2030, 1, 2));
        QCOMPARE(s->navigator()->popupCount(), 0);
        // Closing a popup must also end the wait of whoever opened it, or its coroutine would hang
        // for good. The waits may end on a later turn of the event loop, hence the retry.
        QTRY_COMPARE(answered, 3);
        QVERIFY(!heard);
        if (logout)
            QCoro::waitFor(std::move(*logout));
    }

    // Logout ends on the sign-in screen with both stores emptied except the server address and the
    // organisation's name and logo, whatever the server answers.
    void logout_data()
    {
        // `requests` is the number of logout requests that reach the server, and an empty
        // `logLine` leaves the log unchecked. The end state differs between rows, but the checks
        // on the stores and the screen are the same for all four.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("endState");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("accepted") << "" << 1 << "AppSuccessLogoutUserState"
                                  << "";
        QTest::newRow("refused 401") << "401" << 1 << "AppErrorLogoutUserState"
                                     << "❌ Logout failed: Unauthenticated.";
        // Without a token the logout sends nothing, so the count is 0, yet the user still ends on
        // the sign-in screen.
        QTest::newRow("no token stored") << "no token" << 0 << "AppErrorLogoutUserState"
                                         << "⚠️ Missing token or link during logout";
        // Ended by the 300 ms limit from init(). The line is only the beginning of what is logged,
        // which is enough because the log is searched for it as a part.
        QTest::newRow("never answered") << "never" << 1 << "AppErrorLogoutUserState"
                                        << "❌ Exception during logout: ";
    }
    void logout()
    {
        QFETCH(QString, answer);
        QFETCH(int, requests);
        QFETCH(QString, endState);
        QFETCH(QString, logLine);
        if (answer == "401")
            s->server->setOverride("api/logout", {.status = 401, .body = R"({"message":"Unauthenticated."})"});
        else if (answer == "never")
            s->server->setOverride("api/logout", {.never = true});
        else if (answer == "no token") {
            // The token is held in the preferences and in a global; both are emptied so that
            // neither can still supply it.
            QVERIFY(QCoro::waitFor(CacheHelper::removeData("token", session::Work::now())));
            constants::authToken = std::nullopt;
        }
        // The count and the list start out filled, since a reset could not be seen on values that
        // were already 0 and empty.
        home::notificationCount = 7;
        constants::notifications = boost::json::array{boost::json::object{{"id", 1}}};

        // Read before the logout, so that the later comparison is with the address as it was and
        // not with whatever the logout left.
        const QString link = *pref("link");
        // The logout runs to its end inside the action, so the list holds its whole course, from
        // the loading state to the final one.
        const QStringList states = recordStates([&] { QCoro::waitFor(s->cubit()->logout(s->top())); });

        QCOMPARE(states.first(), QStringLiteral("AppLoadingLogoutUserState"));
        QCOMPARE(states.last(), endState);
        QCOMPARE(s->server->requestsTo("api/logout").size(), requests);
        if (requests)
            QCOMPARE(s->server->requestsTo("api/logout").first().header("Authorization"), QByteArray("Bearer ") + accounttest::kAdminToken);
        QTRY_VERIFY(onSignIn());
        // A depth of 1 means the sign-in screen has replaced the stack, so no screen of the old
        // session is left beneath it to go back to.
        QCOMPARE(s->navigator()->depth(), 1);
        // Kept: the tenant and its name and logo. Gone: everything else of both stores.
        QCOMPARE(pref("link"), link);
        QCOMPARE(pref("organizationName"), QStringLiteral("Demo Services"));
        QCOMPARE(pref("organizationLogo"), QStringLiteral("logos/demo.png"));
        for (const char* key : {"token", "id", "name", "lang", "roles_name", "email", "image", "username"})
            QVERIFY2(!CacheHelper::getData(QString::fromUtf8(key)), key);
        QVERIFY(!hive("authUser"));
        QVERIFY(!hive("listModules"));
        // The count has to be a real 0; an optional without a value would fail this comparison.
        QCOMPARE(home::notificationCount, std::optional<std::int64_t>(0));
        QVERIFY(constants::notifications.empty());
        if (!logLine.isEmpty())
            QVERIFY2(s->scratch.logText().contains(logLine), qPrintable(s->scratch.logText()));
    }

    // Sign-out ends the session's work: work of every kind whose reply the server still held at sign-out
    // stores nothing once the reply arrives, and changes nothing the next user sees, although the next
    // user has signed in by then.
    void signOutEndsTheSessionsWork_data()
    {
        QTest::addColumn<QString>("work");
        QTest::addColumn<QString>("held");
        QTest::newRow("sync") << "sync"
                              << "api/getDataForChangedModels";
        QTest::newRow("list read") << "list read"
                                   << "api/checkUpdatesSince";
        // This row holds the same endpoint as "sync", because the refresh after an edit fetches
        // its data there too.
        QTest::newRow("write and its refresh") << "write"
                                               << "api/getDataForChangedModels";
        QTest::newRow("lookup list") << "lookup list"
                                     << "api/getEmployees";
        QTest::newRow("overview") << "overview"
                                  << "api/getTicketAndTasksOverview";
        QTest::newRow("profile update") << "profile update"
                                        << "api/updateUserProfile";
        QTest::newRow("language switch") << "language"
                                         << "api/updateLang";
    }
    void signOutEndsTheSessionsWork()
    {
        QFETCH(QString, work);
        QFETCH(QString, held);
        QCoro::waitFor(
            HiveService::writeData(QStringLiteral("listModules"), boost::json::array{moduleMap("TicketF0P1")}, session::Work::now()));
        s->server->hold(held);
        // Declared before the task so that it is destroyed after it: the coroutine keeps a
        // reference to this flag and writes to it at its end.
        bool done = false;
        QCoro::Task<> running = sessionWork(work, accounttest::kAdminToken, s->cubit(), done);
        // Proves that the work is really under way and waiting for its reply. Without this the
        // sign-out could come before the request, and the test would pass without trying anything.
        QTRY_COMPARE(s->server->heldCount(held), 1);

        // Only the work's endpoint is held, so the logout itself is answered and finishes while
        // the old reply still waits.
        QCoro::waitFor(s->cubit()->logout(s->top()));
        QTRY_VERIFY(onSignIn());
        QVERIFY(s->world.signIn(QStringLiteral("staff")));
        // Taken after the sign-in, because the sign-in fills the stores itself. From here on, a
        // difference can only come from the released reply.
        const auto signedIn = storesNow();
        const QString locale = constants::appLocale;
        // Makes sure the snapshot belongs to the next user; comparing two snapshots of the old one
        // would prove nothing.
        QCOMPARE(signedIn.value("preference username"), QStringLiteral("staff"));

        const QStringList states = recordStates([&] {
            s->server->release(held);
            QTRY_VERIFY(done);
            QTest::qWait(300); // a language switch runs on by itself
            testsupport::World::settle();
        });
        QVERIFY2(states.isEmpty(), qPrintable(states.join(", ")));
        const auto after = storesNow();
        for (auto it = signedIn.begin(); it != signedIn.end(); ++it)
            QVERIFY2(after.value(it.key()) == it.value(),
                     qPrintable(it.key() + ": " + after.value(it.key()).value_or("none") + " instead of " + it.value().value_or("none")));
        // For the language row a late switch would show here: both the global and the root would
        // have moved to "ar".
        QCOMPARE(constants::appLocale, locale);
        QCOMPARE(s->root->localeName(), locale);
    }

    // A profile update answered after its user signed out and the next one signed in: the next user's
    // side menu and account information show the next user, and the update does not report success.
    void profileUpdateAnsweredAfterSignOut()
    {
        s->server->hold("api/updateUserProfile");
        ProfileUpdate update{.name = QStringLiteral("Amira Renamed"), .email = QStringLiteral("renamed@demo.example")};
        QCoro::Task<ProfileUpdateResult> running = s->cubit()->updateUserData(std::move(update));
        // The logout may start only when the update has reached the server, so that its answer is
        // sure to come after the session has ended.
        QTRY_COMPARE(s->server->heldCount("api/updateUserProfile"), 1);
        QCoro::waitFor(s->cubit()->logout(s->top()));
        QTRY_VERIFY(onSignIn());
        QVERIFY(s->world.signIn(QStringLiteral("staff")));
        const QString name = json::textAt(s->world.user(), "name");
        const QString email = json::textAt(s->world.user(), "email");
        // The checks below tell the users apart by name, so the next user's must be present and
        // differ from the first one's.
        QVERIFY(!name.isEmpty() && name != QStringLiteral("Amira Haddad"));

        s->server->release("api/updateUserProfile");
        const ProfileUpdateResult result = QCoro::waitFor(std::move(running));
        testsupport::World::settle();
        QVERIFY(!result.accepted);
        // The caller's result and the holder's state are separate reports of the same update, so
        // each is checked for not claiming success.
        QVERIFY(!s->cubit()->is<AppSuccessUpdateUserState>());
        // The user is kept twice, as an object in the local store and as single preferences. A
        // late reply could reach either, so both are compared with the next user.
        const auto user = QCoro::waitFor(HiveService::readData(QStringLiteral("authUser")));
        QVERIFY(user && user->is_object());
        QCOMPARE(json::textAt(user->get_object(), "name"), name);
        QCOMPARE(json::textAt(user->get_object(), "email"), email);
        QCOMPARE(pref("name"), name);
        QCOMPARE(pref("email"), email);

        // Built only now, after the late reply was handled, so it shows what a menu opened at this
        // point would show.
        auto* menu = new SideMenuDrawer(s->root.get());
        auto* shownName = menu->findChild<QLabel*>(QStringLiteral("userName"));
        QVERIFY(shownName);
        QCOMPARE(shownName->property("fullText").toString(), name);
        delete menu;
        auto* profile = s->open(new ProfileScreen);
        // The first field is awaited, since the screen may fill its form after it has opened; once
        // the name is there, the e-mail is compared at once.
        QTRY_COMPARE(profile->nameController->text(), name);
        QCOMPARE(profile->emailController->text(), email);
    }

    // A second logout while the first waits for its answer does nothing: one request, one sign-out. The
    // next user can sign out again.
    void logoutTwice()
    {
        // The first logout must still be waiting when the second is tried, so its time limit is
        // set far beyond the length of the test.
        AppCubit::setLogoutTimeout(std::chrono::seconds(20));
        s->server->hold("api/logout");
        QCoro::Task<> first = s->cubit()->logout(s->top());
        QTRY_COMPARE(s->server->heldCount("api/logout"), 1);
        // Declared outside the action so that the task outlives it and can be awaited after the
        // first one has been answered.
        QCoro::Task<> second;
        const QStringList states = recordStates([&] {
            second = s->cubit()->logout(s->top());
            // Gives a second request time to arrive, so that the count of 1 below does not just
            // mean it was still on its way.
            QTest::qWait(100);
        });
        QVERIFY2(states.isEmpty(), qPrintable(states.join(", ")));
        QCOMPARE(s->server->requestsTo("api/logout").size(), 1);
        s->server->release("api/logout");
        QCoro::waitFor(std::move(first));
        QCoro::waitFor(std::move(second));
        QTRY_VERIFY(onSignIn());

        QVERIFY(s->world.signIn(QStringLiteral("staff")));
        // The lock against a second logout has to be lifted when the first one ends; if it stayed,
        // this call would send nothing and the session would remain signed in.
        QCoro::waitFor(s->cubit()->logout(s->top()));
        QCOMPARE(s->server->requestsTo("api/logout").size(), 1); // the sign-in cleared the record
        QVERIFY(!Session::instance().signedIn());
        QVERIFY(!pref("token"));
    }

    // A sign-out whose answer is held while the session ends the other way (a deletion, a logout) and
    // the next user signs in: the answer, when it comes, ends nothing of the next user's session.
    void signOutAnsweredAfterTheNextSignIn_data()
    {
        QTest::addColumn<QString>("held");
        QTest::newRow("logout answered after a deletion") << "api/logout";
        QTest::newRow("deletion confirmed after a logout") << "api/deleteUser";
    }
    void signOutAnsweredAfterTheNextSignIn()
    {
        QFETCH(QString, held);
        AppCubit::setLogoutTimeout(std::chrono::seconds(20));
        s->server->hold(held);
        std::optional<QCoro::Task<>> logout;
        if (held == "api/logout")
            logout = s->cubit()->logout(s->top());
        else
            s->cubit()->deleteUser(s->top());
        QTRY_COMPARE(s->server->heldCount(held), 1);
        // The other way out is not held, so it ends the session while the first answer is still
        // waiting. With the logout held, for example, the deletion is what brings up the sign-in
        // screen.
        if (held == "api/logout")
            s->cubit()->deleteUser(s->top());
        else
            QCoro::waitFor(s->cubit()->logout(s->top()));
        QTRY_VERIFY(onSignIn());
        // The screen can change before the session has ended, so both are awaited. Signing in
        // earlier could let the rest of the old sign-out fall on the new user.
        QTRY_VERIFY(!Session::instance().signedIn());
        QVERIFY(s->world.signIn(QStringLiteral("staff")));
        const auto signedIn = storesNow();

        // Created before the release, so that the late answer cannot slip by before anyone is
        // watching for it.
        const testsupport::RepliesSeen replies(*s->server);
        const QStringList states = recordStates([&] {
            s->server->release(held);
            if (logout)
                QCoro::waitFor(std::move(*logout));
            QVERIFY(replies.allAnswered(held)); // the late answer has come and been handled
            testsupport::World::settle();
        });
        QVERIFY2(states.isEmpty(), qPrintable(states.join(", ")));
        // A late answer taken for the current session would sign "staff" out, so the session
        // itself is checked as well as the stores.
        QVERIFY(Session::instance().signedIn());
        const auto after = storesNow();
        for (auto it = signedIn.begin(); it != signedIn.end(); ++it)
            QVERIFY2(after.value(it.key()) == it.value(),
                     qPrintable(it.key() + ": " + after.value(it.key()).value_or("none") + " instead of " + it.value().value_or("none")));
    }

    // Only a confirmed deletion signs out, and then it clears both stores as logout does.
    void deletion_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("done");
        const QByteArray userReply =
            R"({"status":true,"message":"ok","data":{"id":1,"name":"A","username":"admin","email":"a@b.c","roles":[],"organicationName":null}})";
        // Status 0 stands for no override: the devserver handles the request itself and really
        // removes the account, which deletion() checks afterwards.
        QTest::newRow("confirmed by the server") << 0 << QByteArray() << true;
        // The body looks like a valid reply with a user in it, so only the status code can show
        // that the deletion was refused.
        QTest::newRow("422 with the user-reply shape") << 422 << userReply << false;
        QTest::newRow("200 but not JSON") << 200 << QByteArray("<html>deleted</html>") << false;
        // A 200 is not enough by itself: the body must be JSON, as the row above shows, and must
        // not carry a false status.
        QTest::newRow("200 refusing with status false") << 200 << QByteArray(R"({"status":false,"message":"no","data":null})") << false;
        QTest::newRow("server error") << 500 << QByteArray(R"({"message":"boom"})") << false;
    }
    void deletion()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, done);
        if (status)
            s->server->setOverride("api/deleteUser", {.status = status, .body = body});

        s->cubit()->deleteUser(s->top());
        // deleteUser() gives nothing to await, so its end is seen by the loading state having
        // passed. This relies on that state being entered before the call returns.
        QTRY_VERIFY(!s->cubit()->is<AppLoadingDeleteUserState>());
        const auto requests = s->server->requestsTo("api/deleteUser");
        QCOMPARE(requests.size(), 1);
        // The request names the signed-in user by id and carries nothing else; the comparison is
        // with the whole body, so an extra field would fail it.
        QCOMPARE(json::serialize(*requests.first().json()), std::string(R"({"id":1})"));
        if (done) {
            QVERIFY(s->cubit()->is<AppSuccessDeleteUserState>());
            QTRY_VERIFY(onSignIn());
            QVERIFY(!s->server->store().user("admin")); // the server removed the account
            QVERIFY(!hive("authUser"));
            QVERIFY(!hive("listModules"));
            QVERIFY(!pref("lang"));
            QCOMPARE(pref("link"), s->server->baseUrl());
            QCOMPARE(pref("organizationName"), QStringLiteral("Demo Services"));
        } else {
            QVERIFY(s->cubit()->is<AppErrorDeleteUserState>());
            // A sign-out would come a little after the state change, so the test waits briefly
            // before it asserts that the screen has stayed.
            QTest::qWait(50);
            QVERIFY(!onSignIn());
            QCOMPARE(pref("token"), QString::fromUtf8(accounttest::kAdminToken));
            QVERIFY(hive("authUser"));
        }
    }

    // The interface switches only when the server accepts the language.
    void language_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("switched");
        QTest::newRow("accepted") << "" << true;
        QTest::newRow("404") << "404" << false;
        QTest::newRow("no connection") << "refused" << false;
    }
    void language()
    {
        QFETCH(QString, answer);
        QFETCH(bool, switched);
        if (answer == "404")
            s->server->setOverride("api/updateLang", {.status = 404, .body = R"({"message":"Not found"})"});
        else if (answer == "refused")
            AccountSession::save("link", testsupport::refusedBaseUrl());

        s->cubit()->changeLanguageServer("ar");
        QTRY_VERIFY(!s->cubit()->is<AppLoadingChangeLanguageServerState>());
        // When the connection is refused, the stored address no longer points to the devserver, so
        // there is no request to inspect.
        if (answer != "refused") {
            const auto requests = s->server->requestsTo("api/updateLang");
            QCOMPARE(requests.size(), 1);
            QCOMPARE(json::serialize(*requests.first().json()), std::string(R"({"lang":"ar"})"));
        }
        // The language is held in several places, and they must move together or not at all: the
        // stored preference, the global, the root's locale and the application's layout direction.
        QCOMPARE(s->cubit()->is<AppSuccessChangeLanguageServerState>(), switched);
        QCOMPARE(pref("lang"), switched ? QStringLiteral("ar") : QStringLiteral("en"));
        QCOMPARE(constants::appLocale, switched ? QStringLiteral("ar") : QStringLiteral("en"));
        QCOMPARE(s->root->localeName(), switched ? QStringLiteral("ar") : QStringLiteral("en"));
        QCOMPARE(QGuiApplication::layoutDirection(), switched ? Qt::RightToLeft : Qt::LeftToRight);
        // The layout direction belongs to the application and outlives this session, so English is
        // set again for the tests that follow.
        s->root->setLocale("en");
    }

    // Removing the picture uploads nothing and sends "unknown" with the stored name, phone and e-mail.
    void removePicture()
    {
        // The text "null" as the image asks for removal and is not taken for a path. The empty
        // name, phone and e-mail are filled in from the stored values before sending.
        const auto result = QCoro::waitFor(s->cubit()->updateUserData({.name = "", .phone = "", .email = "", .image = "null"}));
        QVERIFY(result.accepted);
        QCOMPARE(s->server->requestsTo("api/upload-image").size(), 0);
        const auto requests = s->server->requestsTo("api/updateUserProfile");
        QCOMPARE(requests.size(), 1);
        // The user's id travels in the query of the address, while the fields themselves are in
        // the form body read below.
        QCOMPARE(requests.first().query.queryItemValue("id"), QStringLiteral("1"));
        QCOMPARE(requests.first().header("Accept"), QByteArray("application/json"));
        const QUrlQuery form = formOf(requests.first());
        // Full decoding turns percent-encoded characters, such as the plus sign of a phone number,
        // back into plain text, so the values can be compared as the user sees them.
        QCOMPARE(form.queryItemValue("name", QUrl::FullyDecoded), QStringLiteral("Amira Haddad"));
        QCOMPARE(form.queryItemValue("phone", QUrl::FullyDecoded), QStringLiteral("+1 416 555 0101"));
        QCOMPARE(form.queryItemValue("email", QUrl::FullyDecoded), QStringLiteral("admin@demo.example"));
        QCOMPARE(form.queryItemValue("image"), QStringLiteral("unknown"));
        // Unlike the name, a username or password that was not given is left out of the form
        // altogether and not sent empty.
        QVERIFY(!form.hasQueryItem("username"));
        QVERIFY(!form.hasQueryItem("password"));
        QCOMPARE(pref("image"), QStringLiteral("unknown"));
        QVERIFY(s->cubit()->is<AppSuccessUpdateUserState>());
    }

    // A new picture is uploaded first and its stored address sent and kept.
    void uploadPicture()
    {
        const QString path = pictureOfSize(s->scratch.root(), 4000);
        const auto result = QCoro::waitFor(s->cubit()->updateUserData({.name = "Amira H.", .image = path}));
        QVERIFY(result.accepted);
        const auto uploads = s->server->requestsTo("api/upload-image");
        QCOMPARE(uploads.size(), 1);
        QCOMPARE(uploads.first().header("Authorization"), QByteArray("Bearer ") + accounttest::kAdminToken);
        QVERIFY(uploads.first().body.contains(R"(name="image"; filename="picture-4000.png")"));
        // The server picks the rest of the address, so only its beginning is fixed here. The value
        // is then used to check that both stores keep exactly what was sent.
        const QString sent = formValue(s->server->requestsTo("api/updateUserProfile").first(), "image");
        QVERIFY2(sent.startsWith("users/uploads/"), qPrintable(sent));
        QCOMPARE(pref("image"), sent);
        QCOMPARE(pref("name"), QStringLiteral("Amira H."));
        const auto stored = QCoro::waitFor(HiveService::readData("authUser"));
        QCOMPARE(json::string(stored->as_object(), "image"), sent);
        QCOMPARE(json::string(stored->as_object(), "name"), QStringLiteral("Amira H."));
    }

    // A failed upload sends nothing; a refused update reports the server's message and stores nothing.
    void refusals_data()
    {
        QTest::addColumn<QString>("path"); // the endpoint that refuses
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("profileRequests");
        // No profile request follows a refused upload, because the upload comes first and the
        // update needs the address it returns.
        QTest::newRow("upload refused") << "api/upload-image" << QByteArray(R"({"message":"The image is invalid."})")
                                        << "The image is invalid." << 0;
        QTest::newRow("update refused") << "api/updateUserProfile" << QByteArray(R"({"message":"The username has already been taken."})")
                                        << "The username has already been taken." << 1;
        // A body that is not JSON is shown to the user as it came.
        QTest::newRow("update refused without JSON")
            << "api/updateUserProfile" << QByteArray("Service Unavailable") << "Service Unavailable" << 1;
    }
    void refusals()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(int, profileRequests);
        s->server->setOverride(path, {.status = 422, .body = body});
        const QString picture = pictureOfSize(s->scratch.root(), 4000);
        const auto result = QCoro::waitFor(s->cubit()->updateUserData({.username = "someone", .image = picture}));
        QVERIFY(!result.accepted);
        QCOMPARE(result.message, message);
        QCOMPARE(s->server->requestsTo("api/updateUserProfile").size(), profileRequests);
        QVERIFY(s->cubit()->is<AppErrorUpdateUserState>());
        // The old values must remain in each row. With "update refused" the new picture is already
        // on the server by then, and still the stored address does not change.
        QCOMPARE(pref("username"), QStringLiteral("admin"));
        QCOMPARE(pref("image"), QStringLiteral("users/admin.png"));
    }

    // The password goes to the server and nowhere else: not the preferences, the local store, the log
    // or any file.
    void passwordSentNeverStored()
    {
        // An unusual text, so that the search through the files further down cannot match by
        // chance.
        const QString password = QStringLiteral("Zq7-never-kept");
        const auto result = QCoro::waitFor(s->cubit()->updateUserData({.username = "admin2", .password = password}));
        QVERIFY(result.accepted);
        QCOMPARE(formValue(s->server->requestsTo("api/updateUserProfile").first(), "password"), password);
        QCOMPARE(pref("username"), QStringLiteral("admin2"));
        QVERIFY(!CacheHelper::getData("password"));
        const auto stored = QCoro::waitFor(HiveService::readData("authUser"));
        QVERIFY(!stored->as_object().contains("password"));
        QCOMPARE(json::string(stored->as_object(), "username"), QStringLiteral("admin2"));
        // The search covers the scratch files by content, so a copy of the password would be found
        // whatever the name of its file.
        QCOMPARE(s->scratch.filesContaining(password.toUtf8()), QStringList());
        // The server now knows the new password.
        QCOMPARE(json::string(*s->server->store().user("admin2"), "password"), password);
    }

    // The picture limit: 2,000,000 bytes opens the editor, one byte more is refused.
    void pictureSizeLimit_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("exactly 2,000,000") << qint64(2'000'000) << true;
        QTest::newRow("2,000,001") << qint64(2'000'001) << false;
    }
    void pictureSizeLimit()
    {
        QFETCH(qint64, size);
        QFETCH(bool, accepted);
        const QString path = pictureOfSize(s->scratch.root(), size);
        // Kept so that the refused row can show that a picture which is too large leaves the
        // earlier choice as it was.
        const auto before = s->cubit()->chosenImage();
        if (accepted) {
            // A picture within the limit leaves the picking suspended at the editor, so it needs a
            // task and a click to end. The refused one opens no editor and can simply be awaited.
            QCoro::Task<> task;
            auto* editor = pickUntilEditor(task, path);
            QVERIFY(editor);
            // The picture counts as chosen while the editor is still open, so cancelling needs no
            // further step to keep it.
            QCOMPARE(s->cubit()->chosenImage(), path);
            QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
            QCoro::waitFor(std::move(task));
            QCOMPARE(s->navigator()->popupCount(), 0); // the "Processing..." notice is gone too
        } else {
            fakeFileDialog(path);
            QCoro::waitFor(s->cubit()->pickImage(s->top()));
            QCOMPARE(s->navigator()->popupCount(), 0);
            QTRY_COMPARE(s->barTexts(), QStringList{"Image is too large. Please select an image less than 2MB."});
            QCOMPARE(s->root->messageBar()->currentText(), QStringLiteral("Image is too large. Please select an image less than 2MB."));
            QCOMPARE(s->cubit()->chosenImage(), before);
            QVERIFY(s->scratch.logText().contains("❌ Image too large (>2MB)"));
        }
    }

    // The editor turns and crops; its result is written to "edited_image.jpg" and becomes the chosen
    // picture. Cancelling keeps the picture as chosen.
    void editPicture()
    {
        const QString path = pictureOfSize(s->scratch.root(), 5000);
        QCoro::Task<> task;
        auto* editor = pickUntilEditor(task, path);
        QVERIFY(editor);
        editor->rotateRight(); // 80x40 becomes 40x80, the red half on top
        // The crop is given in the turned picture, 40 wide and 80 high, whose rows 0 to 39 are
        // red. Rows 0 to 29 are cut out, so the result is 40x30 and red throughout.
        editor->setCropRect(QRect(0, 0, 40, 30));
        QTest::mouseClick(editor->doneButton(), Qt::LeftButton);
        QCoro::waitFor(std::move(task));

        const QString edited = AppCubit::editedImagePath();
        QCOMPARE(QFileInfo(edited).absolutePath(), QDir(s->scratch.documents()).absolutePath());
        QCOMPARE(s->cubit()->chosenImage(), edited);
        QImageReader reader(edited);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        const QImage image = reader.read();
        QCOMPARE(image.size(), QSize(40, 30));
        // The centre of the crop is compared with limits and not with pure red, because JPEG is
        // lossy and shifts colours slightly.
        QVERIFY(image.pixelColor(20, 15).red() > 200 && image.pixelColor(20, 15).blue() < 60);
        QTRY_VERIFY(s->barTexts().contains("Image edited Successfully"));

        // Cancelled: the chosen file stays as it is.
        QCoro::Task<> again;
        // At this point the choice is still the edited file. Picking the original again replaces
        // it, so the path checked below comes from this second pick and not from the first.
        auto* second = pickUntilEditor(again, path);
        QVERIFY(second);
        QTest::mouseClick(second->cancelButton(), Qt::LeftButton);
        QCoro::waitFor(std::move(again));
        QCOMPARE(s->cubit()->chosenImage(), path);
        QVERIFY(s->scratch.logText().contains("⚠️ No changes were made to the image."));
    }

    // Nothing chosen, and a file that is not a picture.
    void pickWithoutPicture()
    {
        // The fake dialog answers null, as a cancelled one does, and the picking ends without an
        // editor to close.
        fakeFileDialog(std::nullopt);
        QCoro::waitFor(s->cubit()->pickImage(s->top()));
        QVERIFY(s->scratch.logText().contains("❌ No image selected"));

        // The name ends in ".png" but the content is plain text, so the file passes for a picture
        // by name and fails only when it is read.
        const QString notPicture = s->scratch.root() + "/notes.png";
        QFile file(notPicture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("plain text, not a picture");
        file.close();
        fakeFileDialog(notPicture);
        QCoro::waitFor(s->cubit()->pickImage(s->top()));
        QTRY_VERIFY(s->barTexts().contains("Error processing image."));
        // The failing path must also take down what the picking opened; a notice left behind would
        // stay over the screen.
        QCOMPARE(s->navigator()->popupCount(), 0);
    }

    // A picture chosen by one user is never sent for the next one.
    void chosenPictureForgottenAtSignOut()
    {
        const QString path = pictureOfSize(s->scratch.root(), 3000);
        QCoro::Task<> task;
        auto* editor = pickUntilEditor(task, path);
        QVERIFY(editor);
        QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
        QCoro::waitFor(std::move(task));
        QCOMPARE(s->cubit()->chosenImage(), path);

        QCoro::waitFor(s->cubit()->logout(s->top()));
        QVERIFY(!s->cubit()->chosenImage());

        // Also when a session ends some other way: a new token means a new session.
        task = QCoro::Task<>();
        // The user is signed out by now, so the picture is chosen over the sign-in screen. That is
        // enough, since the choice only has to exist before the token changes.
        editor = pickUntilEditor(task, path);
        QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
        QCoro::waitFor(std::move(task));
        // The token is changed in the preferences and in the global, without any logout. The
        // choice must lapse from that change alone, because no sign-out runs to clear it.
        AccountSession::save("token", QStringLiteral("dev-staff-9b2d61f0a7c3e845"));
        constants::authToken = QStringLiteral("dev-staff-9b2d61f0a7c3e845");
        QVERIFY(!s->cubit()->chosenImage());
    }

    // The message is taken only from a JSON object in which it is text. Anything else comes back
    // as the whole body: {"message":5} is returned unchanged and not as "5", and a list that
    // merely contains the word "message" is returned as it stands.
    void parseError_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("message") << QByteArray(R"({"message":"No."})") << "No.";
        QTest::newRow("message not text") << QByteArray(R"({"message":5})") << R"({"message":5})";
        QTest::newRow("no message") << QByteArray(R"({"error":"x"})") << R"({"error":"x"})";
        QTest::newRow("a list") << QByteArray(R"(["message"])") << R"(["message"])";
        QTest::newRow("not JSON") << QByteArray("Bad Gateway") << "Bad Gateway";
    }
    void parseError()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QCOMPARE(AppCubit::_parseError(body), text);
    }
};

// The test class is declared in this .cpp file, so the moc output for its Q_OBJECT has to be
// included after the class; without that include the program would not link.
QUENRIDGE_TEST_MAIN(TestAppCubit)
#include "tst_app_cubit.moc"
