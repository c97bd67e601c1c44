// The credential store as users meet it. Runs twice: on a private gnome-keyring Secret Service
// (tests/support/with_keyring.sh) and on the in-memory fallback. A second process (this program started
// with "--start") plays the next start of the client on the same folders and the same store.
#include "main.h"
#include "my_app.h"

#include "modules/AppCubit/app_cubit.h"
#include "modules/home/signed_in/home_screen.h"
#include "modules/home/start/home_screen.h"
#include "modules/login/cubit/cubit.h"
#include "modules/login/login_screen.h"
#include "modules/login/sign_out.h"
#include "shared/components/constants.h"
#include "shared/local/known_folders.h"
#include "shared/local/secret_vault.h"
#include "ui/navigator.h"
#include "ui/root.h"

#include "engine/application.h"

#include "../account/account_fixture.h"
#include "scratch_stores.h"
#include "test_support.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const QString kAdminToken = QStringLiteral("dev-admin-7f3a9c2e51d04b86");
// How long the credential store may take in these tests, with room for a busy machine; a job that runs
// longer counts as failed.
constexpr auto kStoreTimeout = 5000ms;
// The same where a row makes the store fail and waits for its time-out to fire.
constexpr auto kFailingStoreTimeout = 1000ms;
// What a call may take beyond the store's time-outs on a busy machine. Without the time-out a stopped
// store keeps a call waiting for D-Bus's own 25 s.
constexpr auto kSlack = 4000ms;

// A short, one-way form of a token for the second process to report.
QString fingerprint(const QString& token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex().left(12));
}

// ---- the private keyring, seen from outside the client -------------------------------------------

bool onTestKeyring()
{
    return SecretVault::backendAvailable();
}

// The entry as the credential store holds it, read with secret-tool; none when it holds none.
std::optional<QByteArray> storedEntry(const QString& entry)
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"), {"lookup", "server", "quenridge", "user", entry});
    if (!tool.waitForFinished(10000) || tool.exitCode() != 0)
        return std::nullopt;
    const QByteArray text = tool.readAllStandardOutput().trimmed();
    // Binary entries are kept in base64.
    return text.startsWith('{') ? text : QByteArray::fromBase64(text);
}

bool storeHolds(const QString& entry, const QString& secret)
{
    const auto stored = storedEntry(entry);
    return stored && stored->contains(secret.toUtf8());
}

QDBusMessage callSecretService(const QString& method, const QVariantList& arguments)
{
    auto call = QDBusMessage::createMethodCall("org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service",
                                               method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
}

uint daemonPid()
{
    const auto reply = QDBusConnection::sessionBus().interface()->servicePid("org.freedesktop.secrets");
    return reply.isValid() ? reply.value() : 0;
}

// Starts the keyring daemon unlocked, replacing a running one; waits until it answers on the bus.
bool startDaemon()
{
    QProcess daemon;
    daemon.start(QStringLiteral("gnome-keyring-daemon"), {"--replace", "--unlock", "--components=secrets"});
    daemon.write(qgetenv("QUENRIDGE_TEST_KEYRING_PASSWORD"));
    daemon.closeWriteChannel();
    if (!daemon.waitForFinished(15000) || daemon.exitCode() != 0)
        return false;
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        if (daemonPid() && callSecretService("ReadAlias", {QStringLiteral("default")}).type() == QDBusMessage::ReplyMessage)
            return true;
        QTest::qWait(50);
    }
    return false;
}

bool lockStore()
{
    const QList<QDBusObjectPath> collections{QDBusObjectPath("/org/freedesktop/secrets/collection/login")};
    return callSecretService("Lock", {QVariant::fromValue(collections)}).type() == QDBusMessage::ReplyMessage;
}

// ---- the next start of the client ---------------------------------------------------------------

// What the second process saw when it started on the same folders.
struct NextStart {
    QString screen; // "home", "sign-in" or "other"
    QString token;  // the fingerprint of the token it loaded, "none" without one
    bool ok = false;
};

// Starts this program as the next start of the client on the world's folders, and keeps it running
// until `whileRunning` has returned (the devserver of this process answers it meanwhile).
NextStart startAgain(const testsupport::World& world, const std::function<void()>& whileRunning = {})
{
    testsupport::World::closeStores(); // as at the end of a process
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {"--start", world.appData(), world.documents()});
    NextStart seen;
    QDeadlineTimer deadline(60000);
    while (!child.canReadLine() && child.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(20);
    const QString line = QString::fromUtf8(child.readLine()).trimmed();
    const QRegularExpressionMatch match = QRegularExpression("^screen=(\\S+) token=(\\S+)$").match(line);
    if (match.hasMatch()) {
        seen = {match.captured(1), match.captured(2), true};
        if (whileRunning)
            whileRunning();
    } else {
        qWarning("the next start reported \"%s\"", qPrintable(line));
    }
    child.closeWriteChannel(); // the child ends when its input ends
    deadline.setRemainingTime(30000);
    while (child.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(20);
    seen.ok = seen.ok && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    return seen;
}

// The second process: starts the client on the given folders, reports the first screen and the
// token, and runs until its input ends.
int runNextStart(int argc, char** argv)
{
    QApplication application(argc, argv);
    folders::setAppData(QString::fromLocal8Bit(argv[2]));
    folders::setDocuments(QString::fromLocal8Bit(argv[3]));
    QWidget view;
    view.resize(800, 600);
    view.show();
    engine::AppContext context{&view, nullptr, {}};
    main::setExitHandler([](int code) { QCoreApplication::exit(code); });
    QCoro::waitFor(main::main(&context));
    auto* app = view.findChild<MyApp*>();
    QWidget* top = app ? app->root()->navigator()->topScreen() : nullptr;
    const char* screen = qobject_cast<home::start::HomeScreen*>(top) ? "home" : qobject_cast<LoginScreen*>(top) ? "sign-in" : "other";
    const QString token = constants::authToken ? fingerprint(*constants::authToken) : QStringLiteral("none");
    std::printf("screen=%s token=%s\n", screen, qPrintable(token));
    std::fflush(stdout);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&input] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    QTimer::singleShot(60s, &application, [] { QCoreApplication::exit(2); });
    const int code = QApplication::exec();
    testsupport::World::closeStores();
    return code;
}

} // namespace

class TestKeyring : public QObject {
    Q_OBJECT

    // The home screen of the next start works with the token: the server sees it.
    static bool serverSawToken(const devserver::Server& server, qsizetype after, const QString& token)
    {
        const auto& requests = server.requests();
        for (qsizetype i = after; i < requests.size(); ++i)
            if (requests.at(i).bearerToken() == token)
                return true;
        return false;
    }

    // No file under the client's folders holds the secret.
    static QStringList filesHolding(const testsupport::World& world, const QString& secret)
    {
        testsupport::World::settle();
        QStringList found;
        QDirIterator it(world.root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(secret.toUtf8()))
                found << file.fileName();
        }
        return found;
    }

private slots:
    void initTestCase()
    {
        qInfo("credential store: %s", onTestKeyring() ? "the test keyring" : "in memory (fallback)");
        AppCubit::setLogoutTimeout(2s);
    }
    void init()
    {
        SecretVault::setCredentialStore(nullptr); // a fresh start of the system store, its log lines included
        SecretVault::setTimeout(kStoreTimeout);
        if (onTestKeyring())
            QVERIFY(daemonPid());
    }

    // A sign-in on the sign-in screen keeps the token in the credential store and in no file; the next
    // start loads it and opens the home screen, which works with it. Without a credential store the
    // token lives for the run only: the next start shows the sign-in screen.
    void signInIsRemembered()
    {
        const bool kept = onTestKeyring();
        ScratchStores world;
        QVERIFY(world.opened());
        const auto server = testsupport::startDevServer();
        LoginCubit::setAddresses(server->baseUrl() + "domains.txt", server->baseUrl());
        {
            ui::Root root;
            root.resize(1000, 720);
            root.setLocale("en");
            root.setHome(new LoginScreen, "LoginScreen");
            root.show();
            auto* screen = qobject_cast<LoginScreen*>(root.navigator()->topScreen());
            QVERIFY(screen);
            screen->usernameController()->setText("admin");
            screen->passwordController()->setText("admin123");
            QTest::mouseClick(screen->signInButton(), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<home::signed_in::HomeScreen*>(root.navigator()->topScreen()), 15000);
            QCOMPARE(CacheHelper::getString("token"), kAdminToken);
            testsupport::World::settle();
        }
        LoginCubit::setAddresses(std::nullopt, std::nullopt);

        QCOMPARE(storeHolds("preferences", kAdminToken), kept);
        QCOMPARE(storeHolds("myBox", kAdminToken), kept); // the signed-in user's record carries it too
        QVERIFY2(filesHolding(world, kAdminToken).isEmpty(), qPrintable(filesHolding(world, kAdminToken).join(", ")));
        QVERIFY(!filesHolding(world, "Demo Services").isEmpty()); // the files were searched

        const qsizetype before = server->requests().size();
        bool sawToken = false;
        const NextStart next = startAgain(world, [&] {
            if (kept)
                sawToken = QTest::qWaitFor([&] { return serverSawToken(*server, before, kAdminToken); }, 20000);
        });
        QVERIFY(next.ok);
        QCOMPARE(next.screen, kept ? QString("home") : QString("sign-in"));
        QCOMPARE(next.token, kept ? fingerprint(kAdminToken) : QString("none"));
        QCOMPARE(sawToken, kept);
    }

    // Sign-out, logout and account deletion take the token out of the credential store; the next start
    // shows the sign-in screen.
    void leavingForgetsTheToken_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("sign-out") << "sign-out";
        QTest::newRow("logout") << "logout";
        QTest::newRow("account deletion") << "account deletion";
    }
    void leavingForgetsTheToken()
    {
        QFETCH(QString, how);
        accounttest::AccountSession s;
        QVERIFY(s.opened);
        QCOMPARE(storeHolds("preferences", kAdminToken), onTestKeyring());

        if (how == "sign-out")
            QCoro::waitFor(constants::signOut(s.top()));
        else if (how == "logout")
            QCoro::waitFor(s.cubit()->logout(s.top()));
        else
            s.cubit()->deleteUser(s.top());
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginScreen*>(s.top()), 15000);
        QVERIFY(!CacheHelper::getData("token"));
        testsupport::World::settle();

        QVERIFY(!storeHolds("preferences", kAdminToken));
        // Sign-out alone leaves the local document store, and so the user record, in place; logout and
        // deletion empty it, credentials included.
        if (how != "sign-out")
            QVERIFY(!storeHolds("myBox", kAdminToken));
        QVERIFY(filesHolding(s.world, kAdminToken).isEmpty());

        const NextStart next = startAgain(s.world);
        QVERIFY(next.ok);
        QCOMPARE(next.screen, QString("sign-in"));
        QCOMPARE(next.token, QString("none"));
    }

    // The credential store stops answering (stopped or killed mid-run) or is locked: the client keeps
    // the token in memory and says so on the console, no call waits longer than the store's time-out,
    // and after a sign-out the next start finds no token, whatever the store kept. Once the store
    // answers again (a killed or locked daemon is started anew), the running client writes to it again.
    void failingStoreFallsBackToMemory_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("how");
        QTest::newRow("stopped, sign-out") << "stopped"
                                           << "sign-out";
        QTest::newRow("stopped, logout") << "stopped"
                                         << "logout";
        QTest::newRow("locked, sign-out") << "locked"
                                          << "sign-out";
        QTest::newRow("killed, sign-out") << "killed"
                                          << "sign-out";
    }
    void failingStoreFallsBackToMemory()
    {
        QFETCH(QString, fault);
        QFETCH(QString, how);
        if (!onTestKeyring())
            QSKIP("needs the test keyring (tests/support/with_keyring.sh)");
        accounttest::AccountSession s;
        QVERIFY(s.opened);
        QVERIFY(storeHolds("preferences", kAdminToken));

        const uint pid = daemonPid();
        QVERIFY(pid);
        SecretVault::setTimeout(kFailingStoreTimeout);
        if (fault == "stopped")
            QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
        else if (fault == "killed")
            QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
        else
            QVERIFY(lockStore());
        auto resume = qScopeGuard([&] {
            if (fault == "stopped")
                ::kill(pid_t(pid), SIGCONT);
        });

        // A new sign-in while the store fails: the token is kept in memory, with one console line.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^Credential store failed \\(.+\\): credentials are kept in "
                                                "memory and written again at the next change$"));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(s.world.signIn("admin"));
        // Two entries (the preferences and the user record), one job each at most.
        QVERIFY2(clock.elapsed() < (2 * kFailingStoreTimeout + kSlack).count(), qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(CacheHelper::getString("token"), kAdminToken);
        QCOMPARE(QCoro::waitFor(HiveService::readData("authUser"))->at("token").as_string(), "dev-admin-7f3a9c2e51d04b86");

        clock.restart();
        if (how == "sign-out")
            QCoro::waitFor(constants::signOut(s.top()));
        else
            QCoro::waitFor(s.cubit()->logout(s.top()));
        QVERIFY2(clock.elapsed() < (2 * kFailingStoreTimeout + kSlack).count(), qPrintable(QString::number(clock.elapsed())));
        QTRY_VERIFY(qobject_cast<LoginScreen*>(s.top()));
        QVERIFY(!CacheHelper::getData("token"));
        QVERIFY(filesHolding(s.world, kAdminToken).isEmpty());

        // The store answers again (the daemon goes on, or a new one starts on the same keyring file);
        // the next start finds no token and drops what the store kept of the old session.
        resume.dismiss();
        if (fault == "stopped")
            QCOMPARE(::kill(pid_t(pid), SIGCONT), 0);
        else
            QVERIFY(startDaemon());
        const NextStart next = startAgain(s.world);
        QVERIFY(next.ok);
        QCOMPARE(next.screen, QString("sign-in"));
        QCOMPARE(next.token, QString("none"));
        QTRY_VERIFY(!storeHolds("preferences", kAdminToken));

        // This run goes on with the store: the next sign-in reaches it again, a restarted daemon too.
        QVERIFY(testsupport::World::openStores());
        QVERIFY(!CacheHelper::getData("token"));
        QVERIFY(s.world.signIn("admin"));
        QVERIFY(storeHolds("preferences", kAdminToken));
    }
};

// The test's main() lives in keyring_runner.cpp: this file sees the start-up's namespace "main".
int runKeyringTests(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--start") == 0)
        return runNextStart(argc, argv);
    QApplication application(argc, argv);
    TestKeyring test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keyring.moc"
