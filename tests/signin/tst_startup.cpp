/*
 * Runs the start-up function against scratch stores and a plain widget, then checks the first
 * screen, the language, the failure box with its exit code, and taps on notifications. A further
 * test loads notes from the dev server that belongs to the stores. Values a start-up should find
 * are saved before main::main() runs, and the outcome is read from the widget tree, the navigator
 * and the process-wide constants. Those constants outlive a test, so init() puts the token and the
 * language back before each one.
 */
#include "main.h"
#include "my_app.h"

#include "core/json.h"
#include "core/route_registry.h"
#include "layout/cubit/cubit.h"
#include "modules/forgot_password/cubit/cubit.h"
#include "modules/home/start/home_screen.h"
#include "modules/login/login_screen.h"
#include "modules/notification/local_notification_service.h"
#include "shared/components/constants.h"
#include "ui/navigator.h"
#include "ui/root.h"

#include "engine/application.h"

#include "scoped.h"
#include "scratch_stores.h"
#include "test_support.h"

#include <QMessageBox>
#include <QTest>

namespace {

// Values stored before a start, as a previous run would have left them.
struct Stored {
    // An unset field is not written at all, so start-up meets a missing key and not an empty text.
    std::optional<QString> token;
    std::optional<QString> lang;
    std::optional<QString> currentPage;
    std::optional<QString> link;
};

} // namespace

// Qt Test calls init() before and cleanup() after each table row as well as each plain test, so no
// row sees the stores or widgets of the one before.
class TestStartup : public QObject {
    Q_OBJECT
    std::unique_ptr<ScratchStores> stores;
    // Start-up builds its widgets below this one, which is how findChild() reaches the application
    // and the failure box.
    std::unique_ptr<QWidget> view;
    // Points at view without owning it, so init() fills it again whenever a new view is made.
    engine::AppContext context;
    // Stays empty until the exit handler is called, which keeps "no exit yet" apart from exit code
    // 0.
    std::optional<int> exitCode;

    // Writes the values as a previous run would have left them, and runs start-up. The stores stay
    // open (a test run keeps credentials in memory only), so opening them again does nothing.
    void start(const Stored& stored)
    {
        // The first entry spells out std::pair, which fixes the element type for the bare braces
        // after it.
        for (const auto& [key, value] :
             {std::pair{"token", stored.token}, {"lang", stored.lang}, {"current_page", stored.currentPage}, {"link", stored.link}})
            if (value)
                QVERIFY(QCoro::waitFor(CacheHelper::saveData(key, *value, session::Work::now())));
        // waitFor() runs an event loop until the coroutine has finished, so the caller sees the
        // result of a completed start-up.
        QCoro::waitFor(main::main(&context));
    }

    // Gives null when the view holds no MyApp, which is the case after a start-up that failed.
    QWidget* shownScreen() const
    {
        auto* app = view->findChild<MyApp*>();
        return app ? app->root()->navigator()->topScreen() : nullptr;
    }

private slots:
    void initTestCase()
    {
        // Takes the place of a real exit: the code is only recorded and the test process goes on.
        // The handler is set once for the whole run and captures this, so exitCode must be cleared
        // before each test.
        main::setExitHandler([this](int code) { exitCode = code; });
    }
    void init()
    {
        stores = std::make_unique<ScratchStores>();
        QVERIFY(stores->opened());
        view = std::make_unique<QWidget>();
        view->resize(800, 600);
        context = {view.get(), nullptr, {}};
        exitCode.reset();
        // These are process-wide, so a token or language from an earlier row would otherwise still
        // be set when the next one begins.
        constants::authToken.reset();
        constants::appLocale = "en";
    }
    void cleanup()
    {
        // The view goes first, so its screens are destroyed while the stores still exist.
        view.reset();
        stores.reset();
    }

    void firstScreen_data()
    {
        QTest::addColumn<std::optional<QString>>("token");
        QTest::addColumn<bool>("home");
        // The cell type must be exactly the column type, hence the written-out optional in place
        // of a bare literal.
        QTest::newRow("no token") << std::optional<QString>() << false;
        QTest::newRow("token stored") << std::optional<QString>("t-1") << true;
    }
    void firstScreen()
    {
        QFETCH(std::optional<QString>, token);
        QFETCH(bool, home);
        // currentScreen is read lazily from "current_page" when start-up leaves it alone. Nothing
        // has read it before the first row in this process.
        start({.token = token, .currentPage = "Ticket"});
        QVERIFY(!exitCode);
        QCOMPARE(constants::authToken, token);
        // With a token, start-up opens the home screen and the stored "Ticket" gives way to
        // "home". Without one the login screen shows and "Ticket" is still what currentScreen()
        // returns.
        if (home) {
            QVERIFY(qobject_cast<home::start::HomeScreen*>(shownScreen()));
            QCOMPARE(constants::currentScreen(), QString("home"));
        } else {
            QVERIFY(qobject_cast<LoginScreen*>(shownScreen()));
            QCOMPARE(constants::currentScreen(), QString("Ticket"));
        }
        QCOMPARE(view->window()->windowTitle(), QString("TOLVANE"));
        auto* app = MyApp::of(shownScreen());
        QVERIFY(app);
        // The reset flow keeps one state holder per application: made on first use, then served again.
        auto* const cubit = app->forgotPasswordCubit();
        QVERIFY(cubit);
        // The application is the QObject parent, so it deletes the cubit with itself and callers
        // must not.
        QCOMPARE(cubit->parent(), app);
        QCOMPARE(app->forgotPasswordCubit(), cubit);
        QVERIFY(cubit->is<ForgotPasswordInitialState>());
    }

    void locale_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("locale");
        QTest::newRow("none") << std::optional<QString>() << "en";
        QTest::newRow("ar") << std::optional<QString>("ar") << "ar";
        // The match is case-sensitive: only the exact text "ar" selects Arabic, and "AR" falls
        // back to "en" just as "fr" does.
        QTest::newRow("AR") << std::optional<QString>("AR") << "en";
        QTest::newRow("fr") << std::optional<QString>("fr") << "en";
        QTest::newRow("en") << std::optional<QString>("en") << "en";
    }
    void locale()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QString, locale);
        start({.lang = stored});
        QCOMPARE(constants::appLocale, locale);
        auto* app = view->findChild<MyApp*>();
        QVERIFY(app);
        QCOMPARE(app->root()->localeName(), locale);
        QCOMPARE(app->root()->layoutDirection(), locale == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        // Only a missing language is written; any other stored text stays as it was.
        QCOMPARE(CacheHelper::getString("lang"), stored.value_or("en"));
    }

    // A link that is no address makes the HTTP client step fail. The box must name both the step
    // and the offending text, and no application may have been built.
    void failedStepShowsItAndExits()
    {
        start({.link = "not an address"});
        auto* box = view->findChild<QMessageBox*>("startupFailure");
        QVERIFY(box);
        QVERIFY(box->text().contains("Building the HTTP client"));
        QVERIFY(box->text().contains("not an address"));
        QVERIFY(!view->findChild<MyApp*>());
        // The exit waits for the user: nothing is requested while the box is open, and closing it
        // leads to code 1. That may take some turns of the event loop, hence the retrying checks.
        QVERIFY(!exitCode);
        box->close();
        QTRY_COMPARE(exitCode, std::optional<int>(1));
        QTRY_VERIFY(QDir(AppLogger::logDirectory()).entryList(QDir::Files).size() > 0);
    }

    // The box opens only behind an opened preferences store: when that step fails, start-up stops and
    // the box's file is not touched (a damaged one is not even moved aside).
    void failedPreferencesLeaveTheBoxUntouched()
    {
        // The stores have to be closed so that start-up really opens them again. This is also why
        // main::main() is called directly: start() would first save values through them.
        testsupport::World::closeStores();
        QVERIFY(QDir(stores->appData()).removeRecursively());
        // With a plain file at this path the folder cannot be created, so opening the preferences
        // fails.
        QFile blocker(stores->appData()); // a file where the application-data folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QDir documents(stores->documents());
        // Clears the box and whatever shares its name prefix, so that the final listing can only
        // contain the damaged file or something start-up made.
        for (const QString& file : documents.entryList({"myBox*"}, QDir::Files))
            QVERIFY(documents.remove(file));
        QFile damaged(stores->documents() + "/myBox.sqlite");
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("this is not a database, and it is long enough to have a header of its own........");
        damaged.close();

        QCoro::waitFor(main::main(&context));
        auto* box = view->findChild<QMessageBox*>("startupFailure");
        QVERIFY(box);
        QVERIFY(box->text().contains("Opening the preferences store"));
        testsupport::World::settle();
        QVERIFY(!HiveService::isOpen());
        // Comparing the whole listing catches a renamed file as well as an additional one.
        QCOMPARE(QDir(stores->documents()).entryList(QDir::Files), QStringList{"myBox.sqlite"});
        box->close();
        QTRY_COMPARE(exitCode, std::optional<int>(1));
    }

    // A tapped notification opens the chat room it names, once.
    void notificationTap_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("room"); // empty: nothing opens
        QTest::addColumn<QString>("name");
        // A numeric id is expected as the text "12", and a missing name becomes "Chat". A null
        // name is treated like a missing one.
        QTest::newRow("room id as number, no name") << R"({"action":"open_chat","room_id":12})"
                                                    << "12"
                                                    << "Chat";
        QTest::newRow("room id as text with name") << R"({"action":"open_chat","room_id":"r7","room_name":"Team"})"
                                                   << "r7"
                                                   << "Team";
        QTest::newRow("null name") << R"({"action":"open_chat","room_id":3,"room_name":null})"
                                   << "3"
                                   << "Chat";
        QTest::newRow("no room id") << R"({"action":"open_chat","room_name":"Team"})"
                                    << ""
                                    << "";
        // A null id counts as no id, so no room opens.
        QTest::newRow("null room id") << R"({"action":"open_chat","room_id":null})"
                                      << ""
                                      << "";
        QTest::newRow("other action") << R"({"action":"open_ticket","room_id":12})"
                                      << ""
                                      << "";
        QTest::newRow("not JSON") << "open_chat 12"
                                  << ""
                                  << "";
        // Valid JSON, but not an object, so it takes the same path as the text that does not
        // parse.
        QTest::newRow("a JSON list") << "[1,2]"
                                     << ""
                                     << "";
    }
    void notificationTap()
    {
        QFETCH(QString, payload);
        QFETCH(QString, room);
        QFETCH(QString, name);
        boost::json::value opened;
        int created = 0;
        // Builds an empty widget for "ChatScreen" and keeps the arguments it was given. The lambda
        // refers to opened and created, so both are declared first and outlive the factory.
        const testsupport::ScopedFactory chat("ChatScreen", [&](const boost::json::value& arguments) {
            opened = arguments;
            ++created;
            return new QWidget;
        });
        start({.token = "t-1"});
        // Saved after start-up has finished, so the name reaches the room only if it is looked up
        // at the time of the tap.
        QVERIFY(QCoro::waitFor(CacheHelper::saveData("username", "amira", session::Work::now())));
        auto* navigator = ui::Navigator::of(shownScreen());
        QCOMPARE(navigator->depth(), 1);

        // Picks the two payloads that do not begin with an object. An announced message must
        // arrive or Qt Test fails the row, so this also checks that the refusal is logged.
        if (!payload.startsWith('{'))
            QTest::ignoreMessage(QtDebugMsg, "Error handling notification navigation: the payload is not a JSON object");
        for (int tap = 0; tap < 2; ++tap)
            main::_handleNotificationNavigation({payload});
        // A notification may carry no payload at all, and that tap must leave the navigator as it
        // was.
        main::_handleNotificationNavigation({std::nullopt});

        // For the rows that open nothing, the depth is still 1 after all three taps, with only the
        // first screen on the stack.
        if (room.isEmpty()) {
            QCOMPARE(navigator->depth(), 1);
            return;
        }
        QCOMPARE(navigator->depth(), 2); // a second tap while the room is on top opens nothing
        QCOMPARE(navigator->topName(), QString("ChatScreen"));
        const auto& args = opened.as_object();
        QCOMPARE(json::textOf(args.at("room")), room);
        QCOMPARE(json::textOf(args.at("name")), name);
        QCOMPARE(json::textOf(args.at("userName")), QString("amira"));
        QCOMPARE(json::textOf(args.at("sessionToken")), QString(""));
        QCOMPARE(json::textOf(args.at("description")), QString("Chat notification"));
    }

    void tapsArriveThroughTheStream()
    {
        int created = 0;
        const testsupport::ScopedFactory chat("ChatScreen", [&](const boost::json::value&) {
            ++created;
            return new QWidget;
        });
        start({.token = "t-1"});
        QVERIFY(LocalNotificationService::streamController().hasListener());
        // The stream takes one listener at a time. Start-up already holds that place, so a second
        // listen() must be refused.
        QVERIFY(!LocalNotificationService::streamController().listen([](const NotificationResponse&) {}));
        LocalNotificationService::streamController().add({R"({"action":"open_chat","room_id":5})"});
        QCOMPARE(created, 0); // delivered as an event of the loop
        QTRY_COMPARE(created, 1);
    }

    void notesOfATask()
    {
        QVERIFY(stores->signIn(QStringLiteral("admin")));
        devserver::Server* server = &stores->server();
        auto& notes = server->store().records("TaskNote");
        // Notes 1 to 11 belong to task 4 and note 12 to task 5. Eleven is one more than a page of
        // ten, so task 4 fills page 1 and needs a second page.
        for (int i = 1; i <= 12; ++i)
            notes.push_back(boost::json::object{{"id", i}, {"task_id", i <= 11 ? 4 : 5}, {"note", "n"}});

        CubitApp cubit;
        QCOMPARE(cubit.notesBaseUrl(), server->apiUrl());
        QVERIFY(cubit.is<layout::AppInitialState>());
        // The coroutine runs up to its first suspension as soon as it is called, so the loading
        // state is visible before anything waits for it.
        auto first = cubit.fetchNotes(4, 1);
        QVERIFY(cubit.is<layout::AppNotesLoadingState>());
        // A second call while the first runs returns at once.
        QCOMPARE(QCoro::waitFor(cubit.fetchNotes(4, 1)), std::nullopt);
        // A QCoro task can be moved but not copied, so it is handed over to waitFor() here and
        // first must not be used again.
        QCOMPARE(QCoro::waitFor(std::move(first)), std::nullopt);
        QVERIFY(cubit.is<layout::AppNotesLoadedState>());
        QCOMPARE(cubit.notes().size(), std::size_t(10));
        QCOMPARE(cubit.lastPage(), 2);
        // One request for two calls shows that the overlapping call did not reach the server.
        QCOMPARE(server->requestsTo("api/getNotes").size(), 1);
        const auto sent = server->requestsTo("api/getNotes").first();
        QCOMPARE(sent.query.toString(), QString("page=1&model=TaskNote&field=task_id&id=4"));
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer dev-admin-7f3a9c2e51d04b86"));

        // Loading again appends.
        QCOMPARE(QCoro::waitFor(cubit.fetchNotes(4, 1)), std::nullopt);
        // The same page was fetched twice, so its ten notes are now held twice: 10 + 10 = 20.
        // Nothing is replaced or filtered for duplicates.
        QCOMPARE(cubit.notes().size(), std::size_t(20));

        server->setOverride("api/getNotes", {.status = 500, .body = "busy", .contentType = "text/plain"});
        QTest::ignoreMessage(QtDebugMsg, "onError -- CubitApp, Failed to load data. Status code: 500, body: busy");
        bloc::BlocObserver::install(nullptr);
        MyBlocObserver observer;
        bloc::BlocObserver::install(&observer);
        QCOMPARE(QCoro::waitFor(cubit.fetchNotes(4, 1)), QString("Failed to load data. Status code: 500, body: busy"));
        // The observer is a local object, so it has to be taken out before it is destroyed, or
        // later state changes would reach a dangling pointer.
        bloc::BlocObserver::install(nullptr);
        QVERIFY(cubit.is<layout::AppNotesErrorState>());
        QVERIFY(!cubit.isLoading());

        // A reply that is not a page of notes, or no connection, is an error too; the holder can load again.
        server->setOverride("api/getNotes", {.status = 200, .body = R"({"data":[]})"});
        // The returned optional holds the error text, so a set value means failure. It also proves
        // that the load really ran, because a call turned away as overlapping returns an unset
        // one.
        QVERIFY(QCoro::waitFor(cubit.fetchNotes(4, 1)));
        // The connection closes before any reply: no connection.
        server->setOverride("api/getNotes", {.closeWithoutReply = -1});
        QVERIFY(QCoro::waitFor(cubit.fetchNotes(4, 1)));
        QVERIFY(cubit.is<layout::AppNotesErrorState>());
        QVERIFY(!cubit.isLoading());
    }
};

// The test's main() lives in startup_runner.cpp: this file sees the start-up's namespace "main".
int runStartupTests(int argc, char** argv)
{
    // Widgets need a QApplication that exists before the first of them and lasts until qExec() has
    // returned.
    QApplication application(argc, argv);
    TestStartup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
