// The ticket's add-note screen against the devserver: the Add button follows the text, the note body
// keeps the id's type and the text as typed, a stored note refreshes the notes page, reloads the opener
// and closes; a refused or unreached note keeps the screen open with its text; closing sends nothing.
#include "test_main.h"
#include "replies_seen.h"
#include "core/json.h"
#include "Api/crud_api.h"
#include "core/session.h"
#include "modules/AppCubit/app_cubit.h"
#include "modules/ticket/ticket_note_create_screen.h"
#include "ui/message_bar.h"
#include "shared/local/hive_service.h"
#include "ui/navigator.h"
#include "ui/root.h"

#include "long_replies.h"
#include "screenshot.h"
#include "world.h"

#include <devserver.h>

#include <QAbstractButton>
#include <functional>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

namespace {

// Types a note into the add-note screen, presses Add or the back button, and checks what reached
// the server, what the store holds, how often the opener was reloaded and what the message bar
// said. open() builds the scene and returns it as Opened; the reload counter and the hook in it
// are shared with the callback the screen was given, so a test can still read them once the screen
// has gone. A World has to be running before open(), and overrides or holds have to be in place
// before Add is pressed. The data functions pair a server answer or a ticket with the outcome, and
// the test bodies derive from that row which branch to check.
struct Opened {
    std::unique_ptr<ui::Root> root;
    // Becomes null when the screen is destroyed, which the tests take as the sign that it closed.
    // A raw pointer taken from it must not be used after that point.
    QPointer<TicketNotesCreateScreen> screen;
    std::shared_ptr<int> reloads = std::make_shared<int>(0);
    // Shared and initially empty, because the callback is handed to the screen inside open(),
    // before a test can set its hook. The callback looks through the pointer at each reload, so a
    // hook set later still runs.
    std::shared_ptr<std::function<void()>> atReload = std::make_shared<std::function<void()>>(); // run inside the reload
};

// The ticket text has to be a JSON object: the parse result is dereferenced and read as an object
// at once.
Opened open(const char* ticket, const QString& locale = QStringLiteral("en"))
{
    Opened opened{testsupport::makeRoot(QSize(700, 600), locale), nullptr};
    // A plain home screen lies below the pushed one, so that closing the note screen has somewhere
    // to return to.
    opened.root->setHome(new QWidget);
    // The lambda captures copies of the shared pointers. Capturing the local Opened by reference
    // would leave it dangling once open() has returned.
    auto reloads = opened.reloads;
    auto atReload = opened.atReload;
    opened.screen = new TicketNotesCreateScreen(json::parse(QByteArray(ticket))->as_object(), [reloads, atReload]() -> QCoro::Task<> {
        ++*reloads;
        if (*atReload)
            (*atReload)();
        // Nothing is awaited, so the count and the hook are both done by the time the caller gets
        // the task; the co_return is what makes the lambda a coroutine.
        co_return;
    });
    // The push is not awaited here; settle() gives the event loop time to bring the screen up
    // before a test touches it.
    QCoro::Task<QVariant> pushed = opened.root->navigator()->push(opened.screen);
    Q_UNUSED(pushed);
    testsupport::settle();
    return opened;
}

} // namespace

class TestTicketNoteCreate : public QObject {
    Q_OBJECT

private slots:
    void addFollowsTheText()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto opened = open(R"({"id":42})");
        auto* screen = opened.screen.data();
        // This check would also pass if the whole screen were hidden, since isVisible() needs all
        // ancestors shown. The one after the key press rules that out.
        QVERIFY(!screen->addButton()->isVisible());
        QTest::keyClick(screen->noteField(), Qt::Key_A);
        QVERIFY(screen->addButton()->isVisible());
        QTest::keyClick(screen->noteField(), Qt::Key_Backspace);
        QVERIFY(!screen->addButton()->isVisible());
    }

    void stored_data()
    {
        QTest::addColumn<QByteArray>("ticket");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("key");
        // Bodies are compared as exact text, so the member order and the id's type both count: 42
        // must go out as a number and "42" as a string. The store key is the same for both rows,
        // as it holds the id without its type.
        QTest::newRow("number id") << QByteArray(R"({"id":42,"subject":"x"})") << "Called back"
                                   << R"({"model":"TicketNote","ticket_id":42,"notes":"Called back"})"
                                   << "TicketNoteModelIdTicket_id42P1";
        QTest::newRow("text id") << QByteArray(R"({"id":"42"})") << "Called back"
                                 << R"({"model":"TicketNote","ticket_id":"42","notes":"Called back"})"
                                 << "TicketNoteModelIdTicket_id42P1";
        // Three spaces count as a text: Add can be pressed, and the note goes out untrimmed.
        QTest::newRow("spaces as they are") << QByteArray(R"({"id":2})") << "   "
                                            << R"({"model":"TicketNote","ticket_id":2,"notes":"   "})"
                                            << "TicketNoteModelIdTicket_id2P1";
    }
    void stored()
    {
        QFETCH(QByteArray, ticket);
        QFETCH(QString, text);
        QFETCH(QString, body);
        QFETCH(QString, key);
        testsupport::World world;
        QVERIFY(world.ready());
        auto opened = open(ticket.constData());
        // The page must be absent at first, or finding it later would not show that this save
        // brought it.
        QVERIFY(!HiveService::peek(key));
        // Filled in by the hook while the reload runs. Looking into the store after the close
        // could not tell whether the page came before or after the reload.
        bool pageAtReload = false;
        *opened.atReload = [&pageAtReload, key] { pageAtReload = bool(HiveService::peek(key)); };
        opened.screen->noteField()->setPlainText(text);
        opened.screen->addButton()->click();
        QTRY_VERIFY(!opened.screen); // closed
        // Read after the screen has closed, so the count of one also shows that a single click did
        // not send the note twice.
        const auto notes = world.server().requestsTo("api/addNote");
        QCOMPARE(notes.size(), 1);
        QCOMPARE(QString::fromUtf8(notes.first().body), body);
        QCOMPARE(*opened.reloads, 1);
        QVERIFY(pageAtReload); // the notes page was refreshed before the reload
    }

    // A refused (422) or unreached note: the message, the screen open with its text, no reload; the
    // next Add sends it again. Closing sends nothing.
    void notStoredKeepsTheText_data()
    {
        QTest::addColumn<devserver::Override>("answer");
        QTest::newRow("422") << devserver::Override{.status = 422, .body = R"({"message":"The notes field is invalid."})"};
        QTest::newRow("no connection") << devserver::Override{.closeWithoutReply = -1};
    }
    void notStoredKeepsTheText()
    {
        QFETCH(devserver::Override, answer);
        testsupport::World world;
        QVERIFY(world.ready());
        auto opened = open(R"({"id":2})");
        world.server().setOverride("api/addNote", answer);
        opened.screen->noteField()->setPlainText("Kept");
        opened.screen->addButton()->click();
        // Both waits are needed. isUploading() is also false before the upload starts, so waiting
        // for that alone could succeed before anything was sent.
        QTRY_VERIFY(!world.server().requestsTo("api/addNote").isEmpty());
        QTRY_VERIFY(!opened.screen->isUploading());
        QCOMPARE(opened.screen->noteField()->toPlainText(), QStringLiteral("Kept"));
        QVERIFY(opened.screen->addButton()->isVisible());
        QCOMPARE(*opened.reloads, 0);
        QCOMPARE(opened.root->navigator()->topScreen(), opened.screen.data());

        // Forgets the refused attempt, so that a request found below could only come from closing
        // the screen.
        world.server().clearRequests();
        opened.screen->findChild<QAbstractButton*>("backButton")->click();
        QTRY_VERIFY(!opened.screen);
        QVERIFY(world.server().requestsTo("api/addNote").isEmpty());
    }

    // A note left while it is on its way (its close icon, or sign-out), for each kind of answer: the
    // outcome is told on the screen below in words, within its session only; a stored note still
    // refreshes the notes and reloads the opener; the text of one not stored comes back in the next
    // note screen of the ticket.
    void noteLeftWhileSaving_data()
    {
        QTest::addColumn<devserver::Override>("answer");
        QTest::addColumn<bool>("signOut");
        QTest::addColumn<QString>("said"); // the bar on the screen below; empty: none
        const QString kept = " Your note is back in the note field when you add a note to this ticket again.";
        const QString unreached = "❌ Failed to add note: The server could not be reached. Please try again." + kept;
        using O = devserver::Override;
        // This row and the next three show that the shape of a 200 body does not matter: an
        // object, true, a list and nothing at all count as stored.
        QTest::newRow("200 object") << O{.body = R"({"status":true})"} << false << QString();
        QTest::newRow("200 true") << O{.body = "true"} << false << QString();
        QTest::newRow("200 list") << O{.body = "[]"} << false << QString();
        QTest::newRow("200 empty") << O{.body = ""} << false << QString();
        // A web page under status 200 is not taken for the server's answer; it gets the same words
        // as a connection that failed.
        QTest::newRow("200 HTML") << O{.body = "<html>Sign in to the Wi-Fi</html>", .contentType = "text/html"} << false << unreached;
        QTest::newRow("422 message") << O{.status = 422, .body = R"({"message":"The notes field is invalid."})"} << false
                                     << "Failed to add note: The notes field is invalid." + kept;
        QTest::newRow("422 errors") << O{.status = 422, .body = R"({"errors":{"notes":["The notes are too long."]}})"} << false
                                    << "Failed to add note: The notes are too long." + kept;
        QTest::newRow("500 JSON") << O{.status = 500, .body = "{}"} << false
                                  << "Failed to add note: The server ran into a problem (error 500). Please try again later." + kept;
        QTest::newRow("503 HTML") << O{.status = 503,
                                       .body = "<html><body>503 Service Unavailable</body></html>",
                                       .contentType = "text/html"}
                                  << false
                                  << "Failed to add note: The server is unavailable right now (error 503). Please try again later." + kept;
        QTest::newRow("2 MB message") << O{.status = 422, .body = "{\"message\":\"" + testsupport::longWords() + "\"}"} << false
                                      << "Failed to add note: " + QString(QChar(0x2026)) + kept;
        QTest::newRow("2 MB HTML") << O{.status = 500, .body = testsupport::longPage(), .contentType = "text/html"} << false
                                   << "Failed to add note: The server ran into a problem (error 500). Please try again later." + kept;
        // The test body recognises this row by its tag, because the closed connection below sets
        // never as well. Renaming the row means changing the comparison there too.
        QTest::newRow("time-out") << O{.never = true} << false
                                  << "❌ Failed to add note: The server took too long to answer. Please try again." + kept;
        QTest::newRow("connection closed") << O{.never = true, .closeWithoutReply = 0} << false << unreached;
        // With a sign-out no words are expected for either answer, not even for the refused note.
        QTest::newRow("200 object, sign-out") << O{.body = R"({"status":true})"} << true << QString();
        QTest::newRow("422 message, sign-out") << O{.status = 422, .body = R"({"message":"The notes field is invalid."})"} << true
                                               << QString();
    }
    void noteLeftWhileSaving()
    {
        QFETCH(devserver::Override, answer);
        QFETCH(bool, signOut);
        QFETCH(QString, said);
        testsupport::World world;
        QVERIFY(world.ready());
        auto& server = world.server();
        const bool timeOut = answer.never && QString::fromLatin1(QTest::currentDataTag()) == "time-out";
        const bool closed = answer.never && !timeOut;
        server.setOverride("api/addNote", answer);
        // The answer is held back until the screen is gone; otherwise it could arrive first and
        // close the screen by itself. Rows with never set have no answer to hold.
        if (!answer.never)
            server.hold("api/addNote");
        const auto timeout = CrudApi::writeTimeout;
        // The time limit is static and outlives this test. The guard puts it back even when a
        // failed check returns early, and leaves the server released and online.
        const auto restore = qScopeGuard([&] {
            CrudApi::writeTimeout = timeout;
            server.release("api/addNote");
            server.goOnline();
        });
        // Only the time-out row gets the short limit of 2 seconds; the others get 60, so that a
        // held reply is not mistaken for one that never came.
        CrudApi::writeTimeout = std::chrono::milliseconds(timeOut ? 2000 : 60'000); // once the screen is left, on a busy machine too
        auto opened = open(R"({"id":2})");
        QStringList bars;
        connect(opened.root->messageBar(), &ui::MessageBar::barShown, opened.root.get(), [&bars](const QString& text) { bars << text; });
        opened.screen->noteField()->setPlainText("Called the customer back");
        const testsupport::RepliesSeen replies(server);
        opened.screen->addButton()->click();
        // The request must have reached the server before the screen is left, or the test would
        // cover a note that was never sent.
        QTRY_COMPARE(server.requestsTo("api/addNote").size(), 1);
        if (signOut)
            QCoro::waitFor(AppCubit::get(opened.screen)->logout(opened.screen));
        else
            opened.screen->findChild<QAbstractButton*>("backButton")->click();
        QTRY_VERIFY(!opened.screen);
        // Drops bars shown by the leaving itself, so that what is collected from here on belongs
        // to the answer.
        bars.clear();
        if (!answer.never)
            server.release("api/addNote");
        if (closed)
            server.goOffline();
        // The row's outcome follows from three conditions. The 200 HTML row fails on its leading
        // '<', and the rows with never set must be excluded explicitly because they leave the
        // status at its default, as the 200 rows do.
        const bool stored = answer.status == 200 && !answer.body.startsWith('<') && !answer.never;
        if (signOut) {
            // Nothing is expected to appear, so there is no change to wait for. The reply has to
            // be handled first, or the empty list of bars would prove nothing.
            QVERIFY(replies.allAnswered("api/addNote")); // answered, timed out or cut off, and handled
            QVERIFY2(bars.isEmpty(), qPrintable(bars.join(" | ")));
            QCOMPARE(*opened.reloads, 0);
            // Starts a new session, so that reopening the ticket below shows whether the refused
            // text leaked into it.
            QVERIFY(world.signIn(QStringLiteral("admin")));
        } else if (stored) {
            QTRY_COMPARE(*opened.reloads, 1);
            QVERIFY(HiveService::peek("TicketNoteModelIdTicket_id2P1"));
            QVERIFY(replies.allAnswered("api/addNote"));
            QVERIFY2(bars.isEmpty(), qPrintable(bars.join(" | ")));
        } else {
            QTRY_VERIFY(!bars.isEmpty());
            // The words, then where the note is kept.
            const QString kept = " Your note is back in the note field when you add a note to this ticket again.";
            // Both texts must end with the shared sentence before it is chopped off by length;
            // only the words ahead of it are then compared.
            QVERIFY(bars.last().endsWith(kept) && said.endsWith(kept));
            QVERIFY2(testsupport::saidAs(bars.last().chopped(kept.size()), said.chopped(kept.size())), qPrintable(bars.last().left(400)));
            QCOMPARE(*opened.reloads, 0);
        }
        // Matters for the closed connection, which left the server offline; the next screen is
        // opened against a reachable one.
        server.goOnline();
        // The next note screen of the ticket: the text not stored is back in its field, once.
        auto again = open(R"({"id":2})");
        QCOMPARE(again.screen->noteField()->toPlainText(), stored || signOut ? QString() : QStringLiteral("Called the customer back"));
        QCOMPARE(again.screen->addButton()->isVisible(), !stored && !signOut);
        // The kept text belongs to its ticket: a note screen for ticket 7 starts empty even when
        // ticket 2 has one waiting.
        QCOMPARE(open(R"({"id":7})").screen->noteField()->toPlainText(), QString());
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en") << "en";
        QTest::newRow("ar") << "ar";
    }
    void pictures()
    {
        QFETCH(QString, locale);
        testsupport::World world;
        QVERIFY(world.ready());
        auto opened = open(R"({"id":2})", locale);
        // Add shows only while there is text, so the field is filled to get the button into the
        // picture.
        opened.screen->noteField()->setPlainText("The printer was restarted.");
        testsupport::settle(50);
        QUENRIDGE_VERIFY_PICTURE(opened.root.get(), "ticket-note-create-" + locale, opened.screen->addButton(),
                                 opened.screen->findChild<QAbstractButton*>("backButton"));
    }
};

QUENRIDGE_TEST_MAIN(TestTicketNoteCreate)
#include "tst_ticket_note_create.moc"
