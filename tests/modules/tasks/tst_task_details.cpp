// The task and project details against the devserver: the attribute rules, user names, subtasks, notes
// paging and their status rule, the task note form, and pictures.
#include "test_main.h"
#include "core/json.h"
#include "modules/task/task_details_screen.h"
#include "modules/task/task_form.h"
#include "widgets/filters/multi_select_box.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "modules/task/tasks_module.h"
#include "shared/screen_parts/add_note_screen.h"
#include "ui/navigator.h"
#include "ui/root.h"

#include "screenshot.h"
#include "shown_screen.h"
#include "world.h"

#include <devserver.h>

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace std::chrono_literals;

namespace {

using testsupport::objectOf;

// Keeps the concrete screen type, so a test can call the accessors of the screen it made. The
// screen is pushed on the navigator, which the depth checks in noteForm() rely on.
template <typename Screen>
testsupport::ShownScreen<Screen> showTaskDetails(Screen* screen, QSize size = QSize(900, 900), const QString& locale = QStringLiteral("en"))
{
    return testsupport::showScreen(screen, {.size = size, .locale = locale, .place = testsupport::ShowOptions::Pushed});
}

} // namespace

// Apart from rules(), which calls only static functions, each test starts its own World and takes
// its records from that server's store or writes them inline. Overrides are set before the request
// they are meant for. What the screen loads by itself is awaited with QTRY macros, while
// coroutines the test starts are run to their end with QCoro::waitFor.
class TestTaskDetails : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { tasks::registerModule(); }

    void rules_data()
    {
        QTest::addColumn<QString>("task");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("owners");
        // Owners are numbered from 1 in list order, one to a line, and the first letter is raised:
        // "ann" becomes "1. Ann".
        QTest::newRow("10") << R"({"task_type":10,"employees":[{"name":"ann"},{"name":"Bob"}]})"
                            << "Task"
                            << "1. Ann\n2. Bob";
        QTest::newRow("100") << R"({"task_type":100,"employees":[]})"
                             << "Project"
                             << "";
        // A type without a name reads "N/A", and an owner with an empty name still keeps its
        // number.
        QTest::newRow("other") << R"({"task_type":7,"employees":[{"name":""}]})"
                               << "N/A"
                               << "1. ";
        // The type counts only as a number: the text "10" is not taken for 10. A record without
        // "employees" gives the same empty text as an empty list.
        QTest::newRow("text 10") << R"({"task_type":"10"})"
                                 << "N/A"
                                 << "";
    }
    void rules()
    {
        QFETCH(QString, task);
        QFETCH(QString, type);
        QFETCH(QString, owners);
        const auto record = objectOf(task.toStdString());
        QCOMPARE(TaskDetailsScreen::typeName(record), type);
        QCOMPARE(TaskDetailsScreen::ownerLines(record), owners);
        // The same for each row: the note's date is the day part of its time stamp.
        QCOMPARE(TaskDetailsScreen::noteDate(objectOf(R"({"created_at":"2025-03-07T10:00:00Z"})")), QStringLiteral("2025-03-07"));
    }

    // "by" reads "N/A" until the users arrive; no "updator_id" leaves the label alone; an empty record
    // (opened by name) shows empty texts and "N/A".
    void userNames()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // The keys are texts while "by" is the number 5, so the lookup has to match across the two
        // types. The delay leaves time to see the label before the names arrive.
        world.server().setOverride("api/getEmployees", {.status = 200, .body = R"({"5":"Bob Stone","1":"Amira Haddad"})", .delay = 300ms});
        auto shown = showTaskDetails(new TaskDetailsScreen(objectOf(R"({"id":42,"title":"T","by":5,"task_type":10})")));
        QCOMPARE(shown.screen->attribute("Issued By"), QStringLiteral("N/A"));
        QCOMPARE(shown.screen->attribute("Updated By"), QString());
        QTRY_COMPARE(shown.screen->attribute("Issued By"), QStringLiteral("Bob Stone"));
        // Checked again now that the names are in: their arrival must not fill a label that has no
        // id.
        QCOMPARE(shown.screen->attribute("Updated By"), QString());
        // The key carries both the task's id and the page, 42 and 2 here, which keeps tasks and
        // pages apart.
        QCOMPARE(shown.screen->notesKey(2), QStringLiteral("TaskNoteModelIdTask_id42P2"));

        auto empty = showTaskDetails(new TaskDetailsScreen({}));
        QCOMPARE(empty.screen->attribute("Priority"), QStringLiteral("N/A"));
        QCOMPARE(empty.screen->attribute("Due Date"), QStringLiteral("N/A"));
        QCOMPARE(empty.screen->attribute("Status"), QString());
    }

    // Page 2 appends, an empty page 3 stops paging and keeps the notes.
    void notesPaging()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // A copy of the stored record, so the screen does not hold on to the store's own.
        auto task = *world.server().store().find("Task", "2");
        auto shown = showTaskDetails(new TaskDetailsScreen(task), QSize(900, 600));
        // The screen asks for its first page itself, hence the wait. The later pages are awaited
        // through loadMore(), so plain comparisons do.
        QTRY_COMPARE(shown.screen->notes().size(), std::size_t(10));
        QCoro::waitFor(shown.screen->loadMore());
        QCOMPARE(shown.screen->notes().size(), std::size_t(20));
        QCoro::waitFor(shown.screen->loadMore());
        // The counts run 10, 20, 25: this load brings the last five. The one after it leaves 25
        // notes, with atEnd() true and page() still 3.
        QCOMPARE(shown.screen->notes().size(), std::size_t(25));
        QCoro::waitFor(shown.screen->loadMore());
        QVERIFY(shown.screen->atEnd());
        QCOMPARE(shown.screen->notes().size(), std::size_t(25));
        QCOMPARE(shown.screen->page(), 3);
    }

    // Notes answered 300: the server-busy panel.
    void notesStatus()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // Both endpoints answer 500, and they do so before the screen is made, so its first load
        // already meets the failure.
        world.server().setOverride("api/getDataForChangedModels", {.status = 500});
        world.server().setOverride("api/fetchData", {.status = 500, .body = "{}"});
        auto shown = showTaskDetails(new TaskDetailsScreen(*world.server().store().find("Task", "2")));
        QTRY_VERIFY(shown.screen->hasError());
        bool busy = false;
        // The label is found by its whole English text, which works because showTaskDetails()
        // defaults to the "en" locale.
        for (QLabel* label : shown.screen->findChildren<QLabel*>())
            busy = busy || label->text() == QLatin1String("Sorry, The server is busy");
        QVERIFY(busy);
    }

    // A project with and without subtasks.
    void projects()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto project = *world.server().store().find("Task", "1");
        boost::json::array subtasks{*world.server().store().find("Task", "2"), *world.server().store().find("Task", "3")};
        auto with = showTaskDetails(new TaskProjectDetailsScreen(project, subtasks, "1. anna Price\n2. Bob Stone"));
        // One card for each subtask, and no "noSubtasks" label beside them. The project without
        // subtasks below must show that label.
        QCOMPARE(with.screen->findChildren<QFrame*>("subtaskCard").size(), 2);
        QVERIFY(!with.screen->findChild<QLabel*>("noSubtasks"));
        // The owners' text handed to the constructor is shown as given: "anna" keeps its small
        // letter, whereas ownerLines() would raise it.
        QCOMPARE(with.screen->attribute("Owners"), QStringLiteral("1. anna Price\n2. Bob Stone"));
        auto without = showTaskDetails(new TaskProjectDetailsScreen(*world.server().store().find("Task", "4"), {}, "N/A"));
        QVERIFY(without.screen->findChild<QLabel*>("noSubtasks"));
    }

    // A subtask's state and priority boxes show their whole word however narrow the window.
    void subtaskBoxes_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("locale");
        // Two widths by two locales give four rows, named like "360-ar", and the picture taken in
        // the test carries the same two values.
        for (int width : {360, 520})
            for (const char* locale : {"en", "ar"})
                QTest::addRow("%d-%s", width, locale) << width << locale;
    }
    void subtaskBoxes()
    {
        QFETCH(int, width);
        QFETCH(QString, locale);
        testsupport::World world;
        QVERIFY(world.ready());
        auto subtask = *world.server().store().find("Task", "2");
        // Set on a copy, so the words under test do not depend on what the store holds.
        subtask["state"] = "in_progress";
        subtask["priority"] = "urgent";
        auto shown = showTaskDetails(
            new TaskProjectDetailsScreen(*world.server().store().find("Task", "1"), boost::json::array{subtask}, "N/A"), QSize(width, 900),
            locale);
        // The layout has to be finished before the texts are measured against their boxes.
        testsupport::settle(100);
        auto* card = shown.screen->findChild<QFrame*>("subtaskCard");
        QVERIFY(card);
        QLabel* state = nullptr;
        // The state is shown with its first letter raised and its underscore kept, in the "ar"
        // rows as well.
        for (auto* label : card->findChildren<QLabel*>())
            if (label->text() == QLatin1String("In_progress"))
                state = label;
        QVERIFY(state);
        // Taken before the check, since a failed QVERIFY2 leaves the function and there would be
        // no picture of the clipped text.
        testsupport::capture(shown.root.get(), QStringLiteral("task-subtask-%1-%2").arg(width).arg(locale));
        const QStringList clipped = testsupport::clippedTexts(card);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1String("; "))));
    }

    // The note form: "description" and "task_id" with the id's stored type; "Add" only with text; a 500
    // keeps the form; a stored note reads the notes again.
    void noteForm_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("number") << "1";
        // The id is written as JSON: 1 is a number and "1" with its quotes a text. The same string
        // is parsed into the project and put into the expected body, so each must come back in the
        // type it had.
        QTest::newRow("text") << R"("1")";
    }
    void noteForm()
    {
        QFETCH(QString, id);
        testsupport::World world;
        QVERIFY(world.ready());
        auto project = *world.server().store().find("Task", "1");
        project["id"] = json::parse(id.toStdString()).value();
        auto shown = showTaskDetails(new TaskProjectDetailsScreen(project, {}, "N/A"));
        // Waits for the three stored notes, so that the four at the end can only come from reading
        // them again.
        QTRY_COMPARE(shown.screen->notes().size(), std::size_t(3));
        auto* form = static_cast<AddNoteScreen*>(shown.screen->openNoteForm());
        // Gives the form time to appear. Without it the button could be invisible merely because
        // the form is not up yet.
        testsupport::settle();
        QVERIFY(!form->addButton()->isVisible());
        QTest::keyClicks(form->noteEdit(), QStringLiteral("Keys handed over"));
        QVERIFY(form->addButton()->isVisible());
        // Compared as text, so the order of the keys is fixed too, and a text id has to keep its
        // quotes.
        QCOMPARE(QString::fromStdString(json::serialize(form->body())),
                 QStringLiteral(R"({"model":"TaskNote","task_id":%1,"description":"Keys handed over"})").arg(id));
        // Counted with the form open: a refused note leaves the depth alone, a stored one takes
        // one screen off.
        const int depth = shown.root->navigator()->depth();
        world.server().setOverride("api/addNote", {.status = 500, .body = "{}"});
        QCoro::waitFor(form->addNote());
        QCOMPARE(shown.root->navigator()->depth(), depth);
        // The same form is sent again without typing, so its text must have outlived the refusal.
        // The count goes from three to four, one note for the two attempts.
        world.server().clearOverrides();
        QCoro::waitFor(form->addNote());
        QTRY_COMPARE(shown.root->navigator()->depth(), depth - 1);
        QTRY_COMPARE(shown.screen->notes().size(), std::size_t(4));
    }

    // After an edit through the bar's edit button, the details show the task as stored: title, status,
    // owners with their names; a refused edit leaves the details as they were.
    void showsEditedTask()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = showTaskDetails(new TaskDetailsScreen(*world.server().store().find("Task", "2")));
        QCOMPARE(shown.screen->attribute("Status"), QStringLiteral("Pending"));
        // Clicks the button in the bar and then searches the whole root for the form, because the
        // click returns nothing. The search goes by type alone, so an earlier form must be gone
        // before this is called again.
        const auto openEdit = [&shown]() -> TaskForm* {
            shown.screen->findChild<QAbstractButton*>("editButton")->click();
            testsupport::settle();
            return shown.root->findChild<TaskForm*>();
        };
        // A QPointer turns null when the form is deleted. It is still set after the refused save
        // and must become null after the accepted one.
        QPointer<TaskForm> form = openEdit();
        QVERIFY(form);
        QTRY_VERIFY(form->isReady());
        // Save shows once the first list is in; the states are picked from theirs, as a user would.
        QTRY_VERIFY(form->choiceBox(TaskForm::State)->isEnabled());
        form->subject()->setText("Pack the racks");
        form->choose(TaskForm::State, QStringLiteral("completed"));
        // Only the id is chosen here. The details must later show the name that belongs to it,
        // "Anna Price".
        form->employeeBox()->setSelectedIds({"3"});
        world.server().setOverride("api/edit", {.status = 422, .body = R"({"message":"Nope"})"});
        QCoro::waitFor(form->save());
        QVERIFY(form);
        QCOMPARE(shown.screen->attribute("Status"), QStringLiteral("Pending"));
        // The form still holds the three changes, so saving again sends them without entering
        // anything anew.
        world.server().clearOverrides();
        QCoro::waitFor(form->save());
        // Waits for the form's deletion, with more time than the usual five seconds of
        // QTRY_VERIFY. The second openEdit() depends on it, or it could find this form again.
        QTRY_VERIFY_WITH_TIMEOUT(!form, 15000);
        QTRY_COMPARE(shown.screen->findChild<QLabel*>("taskTitle")->text(), QStringLiteral("Pack the racks"));
        // Several widgets may bear the name "barTitle", so the one not hidden within the screen is
        // read. When there is none the result is empty, and the QTRY_COMPARE below goes on trying.
        const auto barTitle = [&shown] {
            for (QWidget* title : shown.screen->findChildren<QWidget*>("barTitle"))
                if (title->isVisibleTo(shown.screen))
                    return title->accessibleName();
            return QString();
        };
        QTRY_COMPARE(barTitle(), QStringLiteral("PACK THE RACKS"));
        QCOMPARE(shown.screen->attribute("Status"), QStringLiteral("Completed"));
        QCOMPARE(shown.screen->attribute("Owners"), QStringLiteral("1. Anna Price"));
        // A second edit starts from the edited task.
        QPointer<TaskForm> again = openEdit();
        QVERIFY(again);
        QCOMPARE(again->subject()->text(), QStringLiteral("Pack the racks"));
        // The form gives the owners as ids in text form, the same "3" that was chosen in the first
        // edit.
        QCOMPARE(again->employees(), QStringList{"3"});
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("locale");
        for (const char* kind : {"task", "project"})
            for (const char* locale : {"en", "ar"})
                QTest::addRow("%s-%s", kind, locale) << kind << locale;
    }
    void pictures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, locale);
        testsupport::World world;
        QVERIFY(world.ready());
        // The project screen derives from the task screen, so one base pointer serves both kinds
        // and the lines below need no branches.
        TaskDetailsScreen* screen = kind == QLatin1String("task")
            ? new TaskDetailsScreen(*world.server().store().find("Task", "2"))
            : new TaskProjectDetailsScreen(
                  *world.server().store().find("Task", "1"),
                  boost::json::array{*world.server().store().find("Task", "2"), *world.server().store().find("Task", "3")},
                  "1. anna Price\n2. Bob Stone");
        auto shown = showTaskDetails(screen, QSize(1000, 1400), locale);
        // The notes arrive after the screen is up. A picture taken earlier would lack them and
        // depend on timing.
        QTRY_VERIFY(!screen->notes().empty());
        testsupport::settle(200);
        QUENRIDGE_VERIFY_PICTURE(shown.root.get(), "task-details-" + kind + "-" + locale, screen->findChild<QLabel*>("taskTitle"));
    }
};

QUENRIDGE_TEST_MAIN(TestTaskDetails)
#include "tst_task_details.moc"
