/*
 * Drives the login screen as a user would and checks what reaches the servers, the stores and the
 * window. For each test init() opens empty stores, starts three local servers and shows a login
 * screen in a fresh root. A test usually has server "a" publish a list of addresses, sets how the
 * servers answer, submits credentials and waits for the home screen or an error. It then compares
 * the recorded requests and stored preferences with what was expected. Clock, addresses, token and
 * language are global, so init() and cleanup() put them back around each test.
 */
#include "test_main.h"
#include "modules/home/signed_in/home_screen.h"
#include "modules/login/cubit/cubit.h"
#include "modules/login/login_screen.h"
#include "modules/login/sign_out.h"

#include "core/clock.h"
#include "core/json.h"
#include "shared/components/components.h"
#include "shared/components/constants.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "ui/toast.h"

#include "screenshot.h"
#include "scratch_stores.h"
#include "test_support.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using devserver::Override;

namespace {

// Shown in the message bar when an attempt fails before a usable reply has been read. A readable
// reply whose status is false is reported by a toast with another text.
const QString kIncorrect = QStringLiteral("Incorrect username or password.");
// Must equal the token the development server holds for "admin". tokenNeverReachesALogFile()
// compares the stored token with it first, because searching the files for a different text would
// prove nothing.
const char* kAdminToken = "dev-admin-7f3a9c2e51d04b86";

// Status and user are set separately, so a test can pair a refusal with a complete user and show
// that the status alone decides.
QByteArray signInReply(bool status, const boost::json::object& user)
{
    return json::toBytes(boost::json::object{{"status", status}, {"message", "ok"}, {"data", user}});
}

// The user is returned by value, so a test can change or erase fields for its reply without
// touching the server's own record. The username must exist in the server's store, as the result
// is dereferenced unchecked.
boost::json::object seededUser(devserver::Server& server, const QString& username)
{
    return server.store().user(username)->at("data").as_object();
}

} // namespace

class TestSignIn : public QObject {
    Q_OBJECT
    std::unique_ptr<ScratchStores> stores;
    // In most tests "a" both serves the domain list and is the first address on it, "b" is a
    // second candidate, and "dev" is the fallback tried after the list. Some tests pass "b" as the
    // fallback.
    std::unique_ptr<devserver::Server> a, b, dev;
    std::unique_ptr<ui::Root> root;

    ui::Navigator* navigator() const { return root->navigator(); }
    // Null as soon as another screen is on top, which the tests use to tell whether the login
    // screen has been left.
    LoginScreen* loginScreen() const { return qobject_cast<LoginScreen*>(navigator()->topScreen()); }

    // The list is always fetched from "a", whichever addresses it names. The second argument is
    // the address tried once the list is used up.
    void useDomainList(const QStringList& lines, const QString& devLink)
    {
        a->setDomainList(lines);
        LoginCubit::setAddresses(a->baseUrl() + "domains.txt", devLink);
    }

    // Types the credentials and taps the sign-in button.
    void submit(const QString& username, const QString& password)
    {
        LoginScreen* screen = loginScreen();
        QVERIFY(screen);
        screen->usernameController()->setText(username);
        screen->passwordController()->setText(password);
        QTest::mouseClick(screen->signInButton(), Qt::LeftButton);
    }

    // Waits until the attempt has ended, on the home screen or back at the button.
    void waitForAttempt() { QTRY_VERIFY_WITH_TIMEOUT(!loginScreen() || !loginScreen()->cubit()->is<LoginLoadingState>(), 10000); }

    bool onHome() const { return qobject_cast<home::signed_in::HomeScreen*>(navigator()->topScreen()); }
    // An absent key gives an empty optional, which is different from a stored empty text. Tests
    // write !pref("token") to require that nothing was stored.
    std::optional<QString> pref(const char* key) const { return CacheHelper::getString(key); }

private slots:
    void init()
    {
        stores = std::make_unique<ScratchStores>();
        QVERIFY(stores->opened());
        // A fixed time makes the stored "last_sync_time" predictable, so storesTheSession() can
        // compare it to the millisecond.
        Clock::setNow(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC));
        a = testsupport::startDevServer();
        b = testsupport::startDevServer();
        dev = testsupport::startDevServer();
        // Token and language are process-wide values, so whatever an earlier test left behind has
        // to be cleared before the login screen is built.
        constants::authToken.reset();
        constants::appLocale = "en";
        root = std::make_unique<ui::Root>();
        root->resize(1000, 720);
        root->setLocale("en");
        root->setHome(new LoginScreen, "LoginScreen");
        root->show();
    }
    void cleanup()
    {
        // The window goes first, so that its screens are gone before the servers they talk to and
        // the stores they read. The stores go last, and the overrides of addresses and clock are
        // removed before that.
        root.reset();
        a.reset();
        b.reset();
        dev.reset();
        LoginCubit::setAddresses(std::nullopt, std::nullopt);
        Clock::setNow(std::nullopt);
        stores.reset();
    }

    // Candidates are tried in file order, then the development server; the first that answers 200
    // with a "data" object wins.
    void candidateOrder_data()
    {
        QTest::addColumn<QString>("firstAnswer"); // how the first listed address answers
        QTest::addColumn<bool>("listSecond");     // the second listed address is b
        QTest::addColumn<QString>("winner");      // "a", "b" or "dev"
        QTest::newRow("first 401, second accepts") << "401" << true << "b";
        QTest::newRow("first null data, second accepts") << "null data" << true << "b";
        QTest::newRow("first not JSON, second accepts") << "not json" << true << "b";
        QTest::newRow("first accepts") << "" << true << "a";
        // With "b" left off the list, the refusal by "a" leaves only the development server.
        QTest::newRow("only one listed and it refuses") << "401" << false << "dev";
    }
    void candidateOrder()
    {
        QFETCH(QString, firstAnswer);
        QFETCH(bool, listSecond);
        QFETCH(QString, winner);
        if (firstAnswer == "401")
            a->setOverride("api/login", {.status = 401, .body = R"({"status":false,"data":null})"});
        else if (firstAnswer == "null data")
            a->setOverride("api/login", {.status = 200, .body = R"({"status":true,"data":null})"});
        else if (firstAnswer == "not json")
            a->setOverride("api/login", {.status = 200, .body = "<html>", .contentType = "text/html"});
        // Only "a" and perhaps "b" are listed. The development address is passed separately and
        // must not appear in the stored "links" checked at the end.
        QStringList list{a->baseUrl()};
        if (listSecond)
            list << b->baseUrl();
        useDomainList(list, dev->baseUrl());

        submit("admin", "admin123");
        QTRY_VERIFY_WITH_TIMEOUT(onHome(), 10000);
        const auto* expected = winner == "a" ? a.get() : winner == "b" ? b.get() : dev.get();
        QCOMPARE(pref("link"), expected->baseUrl());
        QCOMPARE(a->requestsTo("api/login").size(), 1);
        // "b" is asked once if it is listed and "a" did not win, otherwise never. In the "first
        // 401" row that gives 1; in the row with one listed address listSecond is false and gives
        // 0. These counts show that the search stops at the winner.
        QCOMPARE(b->requestsTo("api/login").size(), winner == "a" ? 0 : qsizetype(listSecond));
        QCOMPARE(dev->requestsTo("api/login").size(), winner == "dev" ? 1 : 0);
        // "links" holds the fetched list as JSON text in file order, including addresses that
        // refused.
        boost::json::array listed;
        for (const QString& line : list)
            listed.push_back(json::toJson(line));
        QCOMPARE(pref("links"), QString::fromStdString(json::serialize(listed)));
    }

    void sendsTheFormAsTyped()
    {
        useDomainList({a->baseUrl()}, dev->baseUrl());
        // Space, + and & have meanings of their own in a form body, so these values arrive whole
        // only if they are encoded. A bare & would end the password at "p+ss ", and trimming would
        // lose the space before "admin".
        submit(" admin", "p+ss &word");
        // Only the request matters here, so the test waits for the attempt to end either way and
        // does not expect the home screen.
        waitForAttempt();
        const auto sent = a->requestsTo("api/login");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].method, QByteArray("POST"));
        QCOMPARE(sent[0].form().queryItemValue("username", QUrl::FullyDecoded), QString(" admin"));
        QCOMPARE(sent[0].form().queryItemValue("password", QUrl::FullyDecoded), QString("p+ss &word"));
        QVERIFY(sent[0].header("Authorization").isEmpty());
    }

    void emptyListTriesOnlyTheDevelopmentServer()
    {
        // The fallback address refuses connections, so no server answers the login at all. That is
        // why "link" stays unset below, while "links" is still written as an empty list.
        useDomainList({}, testsupport::refusedBaseUrl());
        submit("admin", "admin123");
        QTRY_COMPARE_WITH_TIMEOUT(root->messageBar()->currentText(), kIncorrect, 10000);
        QVERIFY(loginScreen()->cubit()->is<LoginErrorState>());
        QVERIFY(loginScreen()->signInButton()->isVisible());
        QCOMPARE(pref("links"), QString("[]"));
        QVERIFY(!pref("link"));
        QVERIFY(!pref("token"));
    }

    void lineWithTrailingSpaceIsOfferedWithTheSpace()
    {
        useDomainList({a->baseUrl() + " "}, b->baseUrl());
        submit("admin", "admin123");
        QTRY_VERIFY_WITH_TIMEOUT(onHome(), 10000);
        // The space stays between the base address, which ends in a slash, and the path, so "a"
        // sees a request for " api/login". It does not accept that, and the attempt moves on to
        // the fallback, here "b".
        QCOMPARE(a->requestsTo(" api/login").size(), 1);
        QCOMPARE(pref("link"), b->baseUrl());
    }

    void domainListLinesSplitOnEveryLineEnd()
    {
        // The raw body is set by override to control its line ends: it opens with a blank line,
        // has another in the middle and finishes with a lone carriage return. Just the two
        // addresses may remain, without empty entries or stray "\r" characters.
        a->setOverride(
            "domains.txt",
            {.status = 200, .body = ("\r\n" + b->baseUrl() + "\r\n\r\n" + dev->baseUrl() + "\r").toUtf8(), .contentType = "text/plain"});
        LoginCubit::setAddresses(a->baseUrl() + "domains.txt", testsupport::refusedBaseUrl());
        const auto domains = QCoro::waitFor(LoginCubit::getDomains());
        QCOMPARE(domains, (QStringList{b->baseUrl(), dev->baseUrl()}));
    }

    void domainListNot200TriesOnlyTheDevelopmentServer()
    {
        // The body of the 404 names a working server on purpose. If it were read in spite of the
        // status, "b" would receive a login request.
        a->setOverride("domains.txt", {.status = 404, .body = b->baseUrl().toUtf8(), .contentType = "text/plain"});
        LoginCubit::setAddresses(a->baseUrl() + "domains.txt", dev->baseUrl());
        submit("admin", "admin123");
        QTRY_VERIFY_WITH_TIMEOUT(onHome(), 10000);
        QCOMPARE(b->requestsTo("api/login").size(), 0);
        QCOMPARE(pref("link"), dev->baseUrl());
    }

    void unreachableDomainListEndsTheAttempt()
    {
        // A refused connection is treated differently from a 404: the attempt ends without falling
        // back, so the development server gets no request although it is running.
        LoginCubit::setAddresses(testsupport::refusedBaseUrl() + "domains.txt", dev->baseUrl());
        submit("admin", "admin123");
        QTRY_COMPARE_WITH_TIMEOUT(root->messageBar()->currentText(), kIncorrect, 10000);
        QCOMPARE(dev->requestsTo("api/login").size(), 0);
    }

    void passwordGoesOnlyOverHttpsOrToThisMachine_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("offered");
        QTest::newRow("https") << "https://tenant.example/" << true;
        // Plain http is accepted when the host is this machine, in any of the forms in these four
        // rows. A remote name or a private network address is refused, since the password would
        // then cross a network unencrypted.
        QTest::newRow("http loopback v4") << "http://127.0.0.1:8080/" << true;
        QTest::newRow("http loopback range") << "http://127.0.0.2/" << true;
        QTest::newRow("http localhost") << "http://localhost:8080/" << true;
        QTest::newRow("http loopback v6") << "http://[::1]:8080/" << true;
        QTest::newRow("http remote") << "http://tenant.example/" << false;
        QTest::newRow("http private address") << "http://192.168.1.4/" << false;
        // A loopback host does not make up for another scheme, and https without a host is refused
        // as well.
        QTest::newRow("other scheme") << "ftp://127.0.0.1/" << false;
        QTest::newRow("no host") << "https:///" << false;
        QTest::newRow("not an address") << "tenant" << false;
        QTest::newRow("empty") << "" << false;
    }
    void passwordGoesOnlyOverHttpsOrToThisMachine()
    {
        QFETCH(QString, address);
        QFETCH(bool, offered);
        QCOMPARE(LoginCubit::mayReceivePassword(address), offered);
    }

    void plainHttpCandidateIsSkipped()
    {
        // Nothing answers on this documentation address: were it tried, the attempt would hang.
        useDomainList({"http://192.0.2.1:9/", b->baseUrl()}, dev->baseUrl());
        submit("admin", "admin123");
        // The limit is half the usual 10 seconds, so time spent waiting on the first address makes
        // the test fail.
        QTRY_VERIFY_WITH_TIMEOUT(onHome(), 5000);
        QCOMPARE(pref("link"), b->baseUrl());
    }

    void refusedReplyStoresNoToken()
    {
        // The reply is a 200 with a "data" object, which is enough for "a" to be chosen as the
        // server; the false status then refuses the sign-in. So "link" and "current_page" are
        // stored while the token is not, and the development server is not a second chance.
        a->setOverride("api/login", {.status = 200, .body = signInReply(false, seededUser(*a, "admin"))});
        useDomainList({a->baseUrl()}, dev->baseUrl());
        submit("admin", "admin123");
        QTRY_COMPARE_WITH_TIMEOUT(root->toast()->text(), QString("Login failed. Please check your credentials and try again."), 10000);
        QVERIFY(loginScreen());
        QVERIFY(loginScreen()->signInButton()->isVisible());
        QVERIFY(!pref("token"));
        QVERIFY(!constants::authToken);
        QCOMPARE(pref("link"), a->baseUrl());
        QCOMPARE(pref("current_page"), QString("home"));
    }

    void unreadableReplyIsAFailedAttempt()
    {
        auto user = seededUser(*a, "admin");
        // The id becomes a text where the stored one is an integer, so the user cannot be read
        // although the reply is a 200 with status true. By then "a" has been chosen: "link" keeps
        // its address and no further candidate is tried.
        user["id"] = "1";
        a->setOverride("api/login", {.status = 200, .body = signInReply(true, user)});
        useDomainList({a->baseUrl()}, dev->baseUrl());
        submit("admin", "admin123");
        QTRY_COMPARE_WITH_TIMEOUT(root->messageBar()->currentText(), kIncorrect, 10000);
        QCOMPARE(dev->requestsTo("api/login").size(), 0);
        QCOMPARE(pref("link"), a->baseUrl());
        QVERIFY(!pref("token"));
    }

    void validation_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("usernameError");
        QTest::addColumn<QString>("passwordError");
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "Please enter your username"
                                    << "Password must not be empty";
        QTest::newRow("5 characters") << "admin"
                                      << "12345"
                                      << ""
                                      << "Password must be at least 6 characters long";
        QTest::newRow("6 characters") << "admin"
                                      << "123456"
                                      << ""
                                      << "";
        // Five digits and a space make six characters, so the password is counted without
        // trimming.
        QTest::newRow("space counts") << "admin"
                                      << "12345 "
                                      << ""
                                      << "";
        // The length is counted in UTF-16 code units, as QString does. The emoji takes two, so
        // "ab😀c" is 2 + 2 + 1 = 5 and fails, while "ab😀cd" below is 6 and passes.
        QTest::newRow("5 code units") << "admin"
                                      << "ab😀c"
                                      << ""
                                      << "Password must be at least 6 characters long";
        QTest::newRow("6 code units") << "admin"
                                      << "ab😀cd"
                                      << ""
                                      << "";
    }
    void validation()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QString, usernameError);
        QFETCH(QString, passwordError);
        useDomainList({a->baseUrl()}, testsupport::refusedBaseUrl());
        submit(username, password);
        // The errors are read straight after the click, so the fields must be checked
        // synchronously, before any network work begins.
        QCOMPARE(loginScreen()->usernameField()->errorText(), usernameError);
        QCOMPARE(loginScreen()->passwordField()->errorText(), passwordError);
        const bool valid = usernameError.isEmpty() && passwordError.isEmpty();
        // A valid form is sent, which takes time, so its request is waited for. An invalid one
        // must cause no request at all, not even for the domain list, and so all requests to "a"
        // are counted.
        if (valid)
            QTRY_COMPARE_WITH_TIMEOUT(a->requestsTo("api/login").size(), 1, 10000);
        else
            QCOMPARE(a->requests().size(), 0);
    }

    void enterSubmitsOnlyFromThePassword()
    {
        useDomainList({a->baseUrl()}, testsupport::refusedBaseUrl());
        LoginScreen* screen = loginScreen();
        screen->usernameController()->setText("admin");
        screen->passwordController()->setText("admin123");
        QTest::keyClick(screen->usernameController(), Qt::Key_Return);
        // The pause lets the event loop run, so a request wrongly started by Return in the
        // username field would have time to arrive before the count.
        QTest::qWait(100);
        QCOMPARE(a->requests().size(), 0);
        QTest::keyClick(screen->passwordController(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(onHome(), 10000);
    }

    // What a successful sign-in stores, for a staff user and for a customer.
    void storesTheSession_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        // An empty optional means the key must be absent, and an optional holding "" means it must
        // be present but empty. Staff and admin expect the first for both columns; the customer's
        // image expects the second.
        QTest::addColumn<std::optional<QString>>("phone");
        QTest::addColumn<std::optional<QString>>("image");
        QTest::newRow("staff, no customer part") << "staff"
                                                 << "staff123" << std::optional<QString>() << std::optional<QString>();
        QTest::newRow("admin, no customer part") << "admin"
                                                 << "admin123" << std::optional<QString>() << std::optional<QString>();
        // The customer's phone is the customer part's; the user's image is null, so it stays empty.
        QTest::newRow("customer") << "customer"
                                  << "customer123" << std::optional<QString>("+1 416 555 0199") << std::optional<QString>("");
    }
    void storesTheSession()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(std::optional<QString>, phone);
        QFETCH(std::optional<QString>, image);
        // Home's first check for changes would move the sync cursor on to the server's time; held back,
        // the cursor read below is the one sign-in stored.
        a->setOverride("api/checkUpdatesSince", {.never = true});
        useDomainList({a->baseUrl()}, dev->baseUrl());
        submit(username, password);
        QTRY_VERIFY_WITH_TIMEOUT(onHome(), 10000);

        // The expected values come from the server's own record, so the test follows the seeded
        // data and does not repeat it.
        const boost::json::object user = seededUser(*a, username);
        // A depth of 1 means home has replaced the login screen and was not pushed on top of it,
        // so there is no signed-out screen to go back to.
        QCOMPARE(navigator()->depth(), 1);
        QCOMPARE(CacheHelper::getInteger("id"), user.at("id").as_int64());
        QCOMPARE(pref("name"), json::textOf(user.at("name")));
        QCOMPARE(pref("email"), json::textOf(user.at("email")));
        QCOMPARE(pref("username"), username);
        QCOMPARE(pref("phone"), phone);
        QCOMPARE(pref("image"), image);
        QCOMPARE(pref("token"), json::textOf(user.at("token")));
        QCOMPARE(constants::authToken, json::textOf(user.at("token")));
        // Roles, role names and permissions are kept as serialized JSON, the form in which the
        // permission checks later read them.
        QCOMPARE(pref("roles"), QString::fromStdString(json::serialize(user.at("roles"))));
        QCOMPARE(pref("roles_name"), QString::fromStdString(json::serialize(user.at("roles_name"))));
        QCOMPARE(pref("permissions"), QString::fromStdString(json::serialize(user.at("permissions"))));
        QCOMPARE(pref("organizationName"), QString("Demo Services"));
        QCOMPARE(pref("current_page"), QString("home"));
        const auto authUser = QCoro::waitFor(HiveService::readData("authUser"));
        QVERIFY(authUser);
        // Hive holds the whole user as received, beside the single fields copied into the
        // preferences.
        QCOMPARE(json::serialize(*authUser), json::serialize(user));
        // The fixed time from init(), written in UTC with milliseconds.
        QCOMPARE(QCoro::waitFor(HiveService::readData("last_sync_time")), boost::json::value("2024-05-06T07:08:09.000Z"));
        QCOMPARE(root->toast()->text(), "Login successful! Welcome " + json::textOf(user.at("name")) + ".");
    }

    void missingOrganisationIsStoredAsNone()
    {
        auto user = seededUser(*a, "staff");
        // The field is erased and not set to null, so the reply has no such key. The stored value
        // is then the text "none", not an absent preference.
        user.erase("organizationName");
        a->setOverride("api/login", {.status = 200, .body = signInReply(true, user)});
        useDomainList({a->baseUrl()}, dev->baseUrl());
        submit("staff", "staff123");
        QTRY_VERIFY_WITH_TIMEOUT(onHome(), 10000);
        QCOMPARE(pref("organizationName"), QString("none"));
    }

    // The stored language follows the user's; none in the reply means English.
    void language_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("replied"); // "-" leaves "lang" out of the reply
        QTest::addColumn<QString>("expected");
        QTest::newRow("same language") << "ar"
                                       << "ar"
                                       << "ar";
        QTest::newRow("Arabic user") << "en"
                                     << "ar"
                                     << "ar";
        QTest::newRow("English user") << "ar"
                                      << "en"
                                      << "en";
        QTest::newRow("no language, Arabic stored") << "ar"
                                                    << "-"
                                                    << "en";
    }
    void language()
    {
        QFETCH(QString, stored);
        QFETCH(QString, replied);
        QFETCH(QString, expected);
        // The preference, the global language and the window must agree before signing in,
        // otherwise the comparison afterwards could pass or fail because of the English set up by
        // init().
        QVERIFY(QCoro::waitFor(CacheHelper::saveData("lang", stored, session::Work::now())));
        constants::appLocale = stored;
        root->setLocale(stored);
        auto user = seededUser(*a, "staff");
        // Erasing "lang" covers the row where Arabic is stored and the reply names no language:
        // the result must be English, so the stored value is not kept.
        if (replied == "-")
            user.erase("lang");
        else
            user["lang"] = json::toJson(replied);
        a->setOverride("api/login", {.status = 200, .body = signInReply(true, user)});
        useDomainList({a->baseUrl()}, dev->baseUrl());
        submit("staff", "staff123");
        QTRY_VERIFY_WITH_TIMEOUT(onHome(), 10000);
        QCOMPARE(pref("lang"), expected);
        QCOMPARE(constants::appLocale, expected);
        QCOMPARE(root->localeName(), expected);
        // The layout direction is checked too, since a switch to or from Arabic has to turn the
        // open window around and not just change a stored name.
        QCOMPARE(root->layoutDirection(), expected == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
    }

    void signOutKeepsTheOrganisation()
    {
        useDomainList({a->baseUrl()}, dev->baseUrl());
        submit("customer", "customer123");
        QTRY_VERIFY_WITH_TIMEOUT(onHome(), 10000);

        QCoro::waitFor(constants::signOut(navigator()->topScreen()));
        // The login screen may appear after signOut() has finished, so this waits for it. A depth
        // of 1 then shows that home is no longer beneath it.
        QTRY_VERIFY(loginScreen());
        QCOMPARE(navigator()->depth(), 1);
        // These keys belong to the person and must be gone. The server address, the organisation,
        // the role names, the permissions and Hive's "authUser" outlast sign-out, as the checks
        // below require.
        for (const char* key : {"id", "name", "token", "email", "image", "phone"})
            QVERIFY2(!CacheHelper::getData(key), key);
        QVERIFY(!constants::authToken);
        QCOMPARE(pref("link"), a->baseUrl());
        QCOMPARE(pref("organizationName"), QString("Demo Services"));
        QVERIFY(pref("roles_name"));
        QVERIFY(pref("permissions"));
        // A logo base made of the kept "link" plus "storage/" shows that the new login screen
        // still knows the server.
        QVERIFY(QCoro::waitFor(HiveService::isKeyFound("authUser")));
        // No logo is stored, so the screen shows the organisation's name.
        QCOMPARE(loginScreen()->logoBase(), a->baseUrl() + "storage/");
        auto* name = loginScreen()->findChild<QLabel*>("organizationName");
        QVERIFY(name);
        QTRY_VERIFY(name->isVisible());
        QCOMPARE(name->text(), QString("Demo Services"));
    }

    void tokenNeverReachesALogFile()
    {
        useDomainList({a->baseUrl()}, dev->baseUrl());
        submit("admin", "admin123");
        QTRY_VERIFY_WITH_TIMEOUT(onHome(), 10000);
        QCOMPARE(CacheHelper::getString("token"), QString(kAdminToken)); // a read is logged too
        QCoro::waitFor(constants::signOut(navigator()->topScreen()));
        AppLogger::reset(); // waits for pending lines

        int files = 0;
        // The search also covers files other than the .txt logs under the scratch folder, for both
        // the token and the password. It runs after sign-out, so lines logged while signing out
        // are included.
        for (QDirIterator it(stores->path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray content = file.readAll();
            QVERIFY2(!content.contains(kAdminToken), qPrintable(file.fileName()));
            QVERIFY2(!content.contains("admin123"), qPrintable(file.fileName()));
            // endsWith() adds 1 for a .txt file and 0 for others. Without a count above zero the
            // test could pass simply because nothing had been logged.
            files += file.fileName().endsWith(".txt");
        }
        QVERIFY(files > 0); // the log was written
    }

    void eyeAndRememberMe()
    {
        LoginScreen* screen = loginScreen();
        LoginCubit* cubit = screen->cubit();
        // Nothing has been stored yet, so this is the default: remember me starts switched on.
        QVERIFY(cubit->rememberMe());
        QVERIFY(screen->rememberMeBox()->isChecked());

        // The eye does nothing while the password is empty.
        screen->passwordField()->suffixButton()->click();
        QVERIFY(cubit->isPassword());
        QCOMPARE(screen->passwordController()->echoMode(), QLineEdit::Password);
        screen->passwordController()->setText("secret1");
        screen->passwordField()->suffixButton()->click();
        QVERIFY(!cubit->isPassword());
        QCOMPARE(cubit->suffix(), LoginCubit::EyeIcon::visibilityOff);
        QCOMPARE(screen->passwordController()->echoMode(), QLineEdit::Normal);

        // The click has to reach three places: the cubit, the box on the screen and the stored
        // preference. The last is what a later screen starts from.
        QTest::mouseClick(screen->rememberMeBox(), Qt::LeftButton);
        QVERIFY(!cubit->rememberMe());
        QVERIFY(!screen->rememberMeBox()->isChecked());
        QCOMPARE(CacheHelper::getBool("rememberMe"), false);
        // A new screen reads the stored flag.
        LoginScreen other;
        QVERIFY(!other.cubit()->rememberMe());
    }

    // The screen wide and narrow, English and Arabic, fresh and after a failed check of the fields:
    // the sign-in button shown whole and laid out in the window's direction.
    void screenshots_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("checked");
        QTest::newRow("en wide") << "en" << QSize(1280, 720) << false;
        QTest::newRow("ar wide") << "ar" << QSize(1280, 720) << false;
        QTest::newRow("en narrow checked") << "en" << QSize(420, 760) << true;
        QTest::newRow("ar narrow checked") << "ar" << QSize(420, 760) << true;
    }
    void screenshots()
    {
        QFETCH(QString, locale);
        QFETCH(QSize, size);
        QFETCH(bool, checked);
        // Stored before the screen is built, so that the organisation's name can be shown in the
        // picture and waited for below.
        QVERIFY(QCoro::waitFor(CacheHelper::saveData("organizationName", "Demo Services", session::Work::now())));
        // The picture is taken in a root of its own, with the row's size and language, and not in
        // the one from init().
        auto shot = testsupport::makeRoot(size, locale);
        auto* screen = new LoginScreen;
        shot->setHome(screen, "LoginScreen");
        testsupport::settle(100);
        if (checked) {
            // Five characters are one too few and the username is still empty, so both fields show
            // an error and the picture includes the taller layout.
            screen->passwordController()->setText("12345");
            QTest::mouseClick(screen->signInButton(), Qt::LeftButton);
            QVERIFY(!screen->passwordField()->errorText().isEmpty());
        }
        QTRY_VERIFY(screen->findChild<QLabel*>("organizationName")->isVisible());
        testsupport::settle(50);
        // The row's tag names the picture, with underscores for spaces: "en narrow checked"
        // becomes "login_en_narrow_checked". Renaming a row therefore renames its picture.
        QUENRIDGE_VERIFY_PICTURE(shot.get(), "login_" + QString(QTest::currentDataTag()).replace(' ', '_'), screen->signInButton());
    }
};

QUENRIDGE_TEST_MAIN(TestSignIn)
#include "tst_signin.moc"
