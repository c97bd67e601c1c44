// Every note screen of a details screen (a lead's, a task's, a customer's, an employee's), for every way
// its note can end: stored, refused in any shape and size, or not reached (time-out, connection closed),
// with the screen kept open, left by its close button while the note was on its way, or left by a
// sign-out. Judged where the user sees it: the bar (the server's words in a few lines, on the screen the
// user is on, nothing after a sign-out), and the note field, on the screen still open or at the next
// opening of that record's note screen, for that session only.
#include "test_main.h"
#include "replies_seen.h"
#include "Api/crud_api.h"
#include "core/json.h"
#include "modules/AppCubit/app_cubit.h"
#include "modules/customer/customer_details_screen.h"
#include "modules/customer/customer_note_create_screen.h"
#include "modules/employees/employee_details_screen.h"
#include "modules/leads/leads_details_screen.h"
#include "modules/modules.h"
#include "modules/task/task_details_screen.h"
#include "shared/screen_parts/add_note_screen.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/root.h"

#include "long_replies.h"
#include "shown_screen.h"
#include "world.h"

#include <devserver.h>

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

namespace {

enum class Record { Lead, Task, Customer, Employee };
// The note screen stays open; is closed while the note is on its way; is closed so and the user then
// signs out and in again before opening it again; or the user signs out while the note is on its way.
enum class Leave { Stays, Closed, ClosedThenSignOut, SignOut };
// How the reply ends: it comes (held until the screen was left), no reply comes in time, or the
// connection closes without one.
enum class Ends { Reply, TimeOut, Dropped };

// A note screen open over its record's details.
struct NoteScreen {
    testsupport::ShownScreen<QWidget> details;
    QPointer<QWidget> form;
    QPointer<QPlainTextEdit> field;
    QPointer<QAbstractButton> add;
    QPointer<QAbstractButton> close;
};

boost::json::object recordOf(testsupport::World& world, Record record)
{
    switch (record) {
    case Record::Lead:
        return *world.server().store().find(QStringLiteral("Leads"), QStringLiteral("1"));
    case Record::Task:
        return *world.server().store().find(QStringLiteral("Task"), QStringLiteral("1"));
    case Record::Customer:
        return *world.server().store().find(QStringLiteral("Customer"), QStringLiteral("35"));
    case Record::Employee:
        return json::parse(QByteArray(R"({"id":7,"name":"Lena Ortiz"})"))->as_object();
    }
    return {};
}

QWidget* detailsOf(Record record, const boost::json::object& values)
{
    switch (record) {
    case Record::Lead:
        return new LeadsDetailsScreen(values);
    case Record::Task:
        return new TaskDetailsScreen(values);
    case Record::Customer:
        return new CustomerDetailsScreen(values);
    case Record::Employee:
        return new EmployeeDetailsScreen(values);
    }
    return nullptr;
}

// Opens the record's details, then its note screen from there, as the user does.
NoteScreen openNote(testsupport::World& world, Record record)
{
    NoteScreen note;
    const boost::json::object values = recordOf(world, record);
    note.details = testsupport::showScreen([&] { return detailsOf(record, values); }, {.size = QSize(700, 700), .settle = 100});
    ui::Navigator* navigator = note.details.root->navigator();
    switch (record) {
    case Record::Lead:
    case Record::Task: {
        QWidget* opened = record == Record::Lead ? static_cast<LeadsDetailsScreen*>(note.details.screen.data())->openNoteForm()
                                                 : static_cast<TaskDetailsScreen*>(note.details.screen.data())->openNoteForm();
        auto* form = static_cast<AddNoteScreen*>(opened);
        testsupport::settle();
        note = {std::move(note.details), form, form->noteEdit(), form->addButton(), form->findChild<QAbstractButton*>("backButton")};
        break;
    }
    case Record::Customer: {
        QTest::qWaitFor([&] { return note.details.screen->findChild<QPushButton*>("addNote") != nullptr; });
        if (auto* add = note.details.screen->findChild<QPushButton*>("addNote"))
            add->click();
        testsupport::settle();
        auto* form = navigator->topScreen()->findChild<CustomerNotesCreateScreen*>();
        if (form)
            note = {std::move(note.details), form, form->textField(), form->addButton(), form->findChild<QAbstractButton*>("closeNote")};
        break;
    }
    case Record::Employee: {
        QTest::qWaitFor([&] { return !static_cast<EmployeeDetailsScreen*>(note.details.screen.data())->isLoadingNotes(); });
        static_cast<QAbstractButton*>(static_cast<EmployeeDetailsScreen*>(note.details.screen.data())->addNoteButton())->click();
        QTest::qWaitFor([&] { return qobject_cast<CreateNoteCreateScreen*>(navigator->topScreen()) != nullptr; });
        auto* form = qobject_cast<CreateNoteCreateScreen*>(navigator->topScreen());
        testsupport::settle();
        if (form)
            note = {std::move(note.details), form, form->noteField(), form->addButton(), form->findChild<QAbstractButton*>("backButton")};
        break;
    }
    }
    return note;
}

const char* nameOf(Record record)
{
    switch (record) {
    case Record::Lead:
        return "lead";
    case Record::Task:
        return "task";
    case Record::Customer:
        return "customer";
    case Record::Employee:
        return "employee";
    }
    return "";
}

// What the bar of a refused or unreached note says before the server's words.
QString failedText(Record record)
{
    return record == Record::Lead ? QStringLiteral("Note is not created") : QStringLiteral("Failed to add note");
}

} // namespace

Q_DECLARE_METATYPE(Record)
Q_DECLARE_METATYPE(Leave)
Q_DECLARE_METATYPE(Ends)

class TestNoteScreens : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { modules::registerAll(); }

    void noteOutcomes_data()
    {
        QTest::addColumn<Record>("record");
        QTest::addColumn<Leave>("leave");
        QTest::addColumn<devserver::Override>("answer");
        QTest::addColumn<Ends>("ends");
        QTest::addColumn<QString>("words"); // after the failure's text; empty: stored. A "…" stands for the long words cut short.
        using O = devserver::Override;
        const QString unreached = "The server could not be reached. Please try again.";
        struct Answer {
            const char* name;
            O answer;
            QString words;
            Ends ends = Ends::Reply;
        };
        const QList<Answer> answers = {
            {"200", O{.body = R"({"status":true})"}, QString()},
            {"422 message", O{.status = 422, .body = R"({"message":"The notes field is invalid."})"}, "The notes field is invalid."},
            {"422 field errors", O{.status = 422, .body = R"({"errors":{"notes":["The notes are too long."]}})"},
             "The notes are too long."},
            {"500 JSON", O{.status = 500, .body = "{}"}, "The server ran into a problem (error 500). Please try again later."},
            {"503 HTML", O{.status = 503, .body = "<html><body>503 Service Unavailable</body></html>", .contentType = "text/html"},
             "The server is unavailable right now (error 503). Please try again later."},
            {"2 MB message", O{.status = 422, .body = "{\"message\":\"" + testsupport::longWords() + "\"}"}, QString(QChar(0x2026))},
            {"2 MB HTML", O{.status = 500, .body = testsupport::longPage(), .contentType = "text/html"},
             "The server ran into a problem (error 500). Please try again later."},
            {"time-out", O{.never = true}, "The server took too long to answer. Please try again.", Ends::TimeOut},
            {"connection closed", O{.never = true}, unreached, Ends::Dropped},
        };
        for (const Record record : {Record::Lead, Record::Task, Record::Customer, Record::Employee}) {
            for (const Answer& answer : answers) {
                for (const Leave leave : {Leave::Stays, Leave::Closed})
                    QTest::addRow("%s, %s, %s", nameOf(record), answer.name, leave == Leave::Stays ? "stays" : "closed")
                        << record << leave << answer.answer << answer.ends << answer.words;
            }
            for (const Answer& answer : {answers[0], answers[1]})
                QTest::addRow("%s, %s, sign-out", nameOf(record), answer.name)
                    << record << Leave::SignOut << answer.answer << answer.ends << answer.words;
            QTest::addRow("%s, 422 message, closed, then sign-out", nameOf(record))
                << record << Leave::ClosedThenSignOut << answers[1].answer << answers[1].ends << answers[1].words;
        }
    }
    void noteOutcomes()
    {
        QFETCH(Record, record);
        QFETCH(Leave, leave);
        QFETCH(devserver::Override, answer);
        QFETCH(Ends, ends);
        QFETCH(QString, words);
        testsupport::World world;
        QVERIFY(world.ready());
        auto& server = world.server();
        const bool stored = words.isEmpty();
        const auto timeout = CrudApi::writeTimeout;
        const auto restore = qScopeGuard([&] {
            CrudApi::writeTimeout = timeout;
            server.release("api/addNote");
            server.goOnline();
        });
        // The time-out comes once the screen has been left, on a busy machine too.
        CrudApi::writeTimeout = std::chrono::milliseconds(ends == Ends::TimeOut ? 2000 : 60'000);
        server.setOverride("api/addNote", answer);
        // The reply waits until the screen has been left (or, kept open, until it was sent).
        if (ends == Ends::Reply)
            server.hold("api/addNote");

        NoteScreen note = openNote(world, record);
        QVERIFY(note.form && note.field && note.add && note.close);
        ui::Root* root = note.details.root.get();
        QList<int> heights;
        connect(root->messageBar(), &ui::MessageBar::barShown, root, [&heights, root] { heights << root->messageBar()->height(); });
        const QString text = QStringLiteral("Called the customer back about the invoice.");
        note.field->setPlainText(text);
        QVERIFY(note.add->isVisible());
        const testsupport::RepliesSeen replies(server);
        note.add->click();
        QTRY_COMPARE(server.requestsTo("api/addNote").size(), 1);
        const bool closed = leave == Leave::Closed || leave == Leave::ClosedThenSignOut;
        if (closed) {
            note.close->click();
            QTRY_VERIFY(!note.form);
        } else if (leave == Leave::SignOut) {
            QCoro::waitFor(AppCubit::get(root)->logout(root));
            QTRY_VERIFY(!note.form);
        }
        note.details.barsShown->clear();
        heights.clear();
        if (ends == Ends::Reply)
            server.release("api/addNote");
        else if (ends == Ends::Dropped)
            server.goOffline();

        const QStringList& bars = note.details.bars();
        if (leave == Leave::SignOut) {
            QVERIFY(replies.allAnswered("api/addNote")); // answered, timed out or cut off, and handled
            QVERIFY2(bars.isEmpty(), qPrintable(bars.join(" | ")));
            QVERIFY(world.signIn(QStringLiteral("admin")));
        } else if (stored) {
            if (leave == Leave::Stays)
                QTRY_VERIFY(!note.form); // it closes
            QVERIFY(replies.allAnswered("api/addNote"));
            for (const QString& bar : bars)
                QVERIFY2(!bar.contains(failedText(record)), qPrintable(bar));
        } else {
            QTRY_VERIFY(!bars.isEmpty());
            const QString kept = closed ? QStringLiteral(" Your note is back in the note field when you add a note to this ") +
                    nameOf(record) + QStringLiteral(" again.")
                                        : QString();
            QString bar = bars.last();
            QVERIFY2(bar.endsWith(kept), qPrintable(bar));
            bar.chop(kept.size());
            const QString failure = (ends != Ends::Reply ? QStringLiteral("❌ ") : QString()) + failedText(record) + ": ";
            QVERIFY2(testsupport::saidAs(bar, failure + words), qPrintable(bar.left(400)));
            QVERIFY2(heights.last() <= 150, qPrintable(QString::number(heights.last())));
        }
        if (leave == Leave::Stays && !stored) {
            // The screen stays open with the note, and can send it again.
            QVERIFY(note.form);
            QTRY_VERIFY(note.add->isVisible() && note.add->isEnabled());
            QCOMPARE(note.field->toPlainText(), text);
            QCOMPARE(root->navigator()->topScreen()->isAncestorOf(note.form) || root->navigator()->topScreen() == note.form, true);
        }

        // The next note screen of the record: the note not stored is back in its field, once, in the
        // session that wrote it.
        server.goOnline();
        server.clearOverride("api/addNote");
        if (leave == Leave::ClosedThenSignOut) {
            QCoro::waitFor(AppCubit::get(root)->logout(root));
            QVERIFY(world.signIn(QStringLiteral("admin")));
        }
        note = {};
        NoteScreen again = openNote(world, record);
        QVERIFY(again.field);
        const bool back = leave == Leave::Closed && !stored;
        QCOMPARE(again.field->toPlainText(), back ? text : QString());
        QCOMPARE(again.add->isVisible(), back);
        again = {};
        NoteScreen third = openNote(world, record);
        QVERIFY(third.field);
        QCOMPARE(third.field->toPlainText(), QString());
    }
};

QUENRIDGE_TEST_MAIN(TestNoteScreens)
#include "tst_note_screens.moc"
