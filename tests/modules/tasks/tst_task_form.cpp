// The task form against the devserver, in both modes: presets under a project, the Parent field, the
// bodies, the edit prefill and what a cleared field sends, the dialog, the picker bounds, and failures.
#include "test_main.h"
#include "core/clock.h"
#include "core/json.h"
#include "modules/task/task_form.h"
#include "modules/task/tasks_module.h"
#include "ui/dialogs.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "widgets/filters/multi_select_box.h"
#include "widgets/formFields/dropdown_field.h"
#include "widgets/formFields/custom_text_form_field.h"

#include "screenshot.h"
#include "shown_screen.h"
#include "scoped.h"
#include "world.h"

#include <devserver.h>

#include <QCalendarWidget>
#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

using testsupport::objectOf;

testsupport::ShownScreen<TaskForm> showTaskForm(TaskForm* form, QSize size = QSize(800, 1000), const QString& locale = QStringLiteral("en"))
{
    return testsupport::showScreen(form, {.size = size, .locale = locale, .place = testsupport::ShowOptions::Pushed});
}

} // namespace

class TestTaskForm : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { tasks::registerModule(); }

    // From the list: no type, no Parent; from a project: type "10", the project as parent, its state
    // and priority. Another type hides Parent and still sends "parent_id".
    void presetsAndBodies()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto plain = showTaskForm(new CreateTaskScreen);
        QTRY_VERIFY(plain.screen->choiceBox(TaskForm::State)->isEnabled());
        QVERIFY(!plain.screen->parentRow()->isVisible());
        QVERIFY(!plain.screen->chosen(TaskForm::Type));

        auto project = *world.server().store().find("Task", "1");
        auto under = showTaskForm(new CreateTaskScreen(project));
        TaskForm* form = under.screen;
        QTRY_VERIFY(form->choiceBox(TaskForm::Parent)->isEnabled());
        QVERIFY(form->parentRow()->isVisible());
        QCOMPARE(form->choiceBox(TaskForm::Parent)->currentText(), QStringLiteral("Office move 2026"));
        QCOMPARE(form->chosen(TaskForm::State).value_or(""), QStringLiteral("in_progress"));
        form->choose(TaskForm::Type, QStringLiteral("100"));
        QVERIFY(!form->parentRow()->isVisible());
        form->subject()->setText("Pack");
        QCOMPARE(
            QString::fromStdString(json::serialize(form->body())),
            QStringLiteral(
                R"({"title":"Pack","description":"","state":"in_progress","employees":[],"parent_id":"1","task_type":"100","priority":"high","due_date":null})"));
        form->setDueDate(QDate(2025, 3, 7));
        QCOMPARE(json::textOf(form->body().at("due_date")), QStringLiteral("2025-03-07 00:00:00.000"));
        QCOMPARE(form->dueDateText(), QStringLiteral("7/3/2025"));
        form->setDueDate(QDate(1999, 12, 31)); // outside the picker's range: kept as it was
        QCOMPARE(form->dueDateText(), QStringLiteral("7/3/2025"));
        // The picker itself offers 1 January 2000 to 1 January 2100; closed, it changes nothing.
        form->findChild<QPushButton*>("dueDate")->click();
        QTRY_VERIFY(under.root->findChild<QCalendarWidget*>("duePicker"));
        auto* picker = under.root->findChild<QCalendarWidget*>("duePicker");
        QCOMPARE(picker->minimumDate(), QDate(2000, 1, 1));
        QCOMPARE(picker->maximumDate(), QDate(2100, 1, 1));
        QVERIFY(ui::closePopup(picker));
        QTRY_VERIFY(!under.root->navigator()->topPopup());
        QCOMPARE(form->dueDateText(), QStringLiteral("7/3/2025"));

        const int depth = under.root->navigator()->depth();
        QSignalSpy created(form, &TaskForm::created);
        QTRY_VERIFY(form->isReady()); // every list has come
        QCoro::waitFor(form->save());
        QTRY_COMPARE(under.root->navigator()->depth(), depth - 1);
        QCOMPARE(created.size(), 1);
    }

    // The required messages; create 422 and a time-out keep the form and call nothing back.
    void checksAndFailures()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = showTaskForm(new CreateTaskScreen);
        TaskForm* form = shown.screen;
        QTRY_VERIFY(form->isReady()); // every list has come
        QVERIFY(form->choiceBox(TaskForm::State)->isEnabled());
        QSignalSpy created(form, &TaskForm::created);
        QCoro::waitFor(form->save());
        QCOMPARE(form->subject()->errorText(), QStringLiteral("Please enter a subject"));
        QCOMPARE(form->errorText(TaskForm::State), QStringLiteral("Please select an option"));
        form->subject()->setText("Call");
        form->choose(TaskForm::State, QStringLiteral("new"));
        const int depth = shown.root->navigator()->depth();
        // "Creating Task..." stands over the form, not to be tapped away, until the refusal closes it.
        world.server().setOverride("api/create", {.status = 422, .body = R"({"message":"The title is invalid."})", .delay = 300ms});
        auto saving = form->save();
        testsupport::settle(50);
        QWidget* popup = shown.root->navigator()->topPopup();
        QVERIFY(popup && popup->findChild<QWidget*>("creatingTask"));
        QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(2, 2));
        testsupport::settle();
        QCOMPARE(shown.root->navigator()->topPopup(), popup);
        QCoro::waitFor(saving);
        QTRY_VERIFY(!shown.root->navigator()->topPopup());
        QCOMPARE(shown.root->navigator()->depth(), depth);
        world.server().setOverride("api/create", {.closeWithoutReply = -1});
        QCoro::waitFor(form->save());
        QCOMPARE(shown.root->navigator()->depth(), depth);
        QCOMPARE(created.size(), 0);
        QCOMPARE(form->subject()->text(), QStringLiteral("Call"));
    }

    // The employees dialog: "ann" finds Anna and JOANNE, ticks survive the search, a dismiss keeps the
    // selection and "Done" with none clears it.
    void employeeDialog()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = showTaskForm(new CreateTaskScreen);
        MultiSelectBox* box = shown.screen->employeeBox();
        QTRY_VERIFY(!box->options().isEmpty());
        box->setSelectedIds({"5"});
        box->openDialog();
        testsupport::settle();
        auto* dialog = shown.root->navigator()->topPopup()->findChild<SelectionDialog*>();
        QVERIFY(dialog);
        dialog->searchEdit()->setText("ann");
        QCOMPARE(dialog->shownLabels(), (QStringList{"Anna Price", "JOANNE Reyes"}));
        // A tap on a row ticks it.
        QListView* list = dialog->listView();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        QVERIFY(dialog->isTicked("Anna Price"));
        dialog->searchEdit()->clear();
        QVERIFY(dialog->isTicked("Bob Stone") && dialog->isTicked("Anna Price"));
        QCOMPARE(dialog->selection(), (QStringList{"5", "3"}));
        QTest::mouseClick(shown.root->navigator()->topPopup(), Qt::LeftButton, {}, QPoint(2, 2));
        testsupport::settle();
        QCOMPARE(box->selectedIds(), QStringList{"5"});
        box->openDialog();
        testsupport::settle();
        dialog = shown.root->navigator()->topPopup()->findChild<SelectionDialog*>();
        dialog->setTicked("Bob Stone", false);
        dialog->done();
        testsupport::settle();
        QVERIFY(box->selectedIds().isEmpty());
    }

    // Lookups as they come: a state without a name reads "Unnamed"; a failed lookup leaves its field
    // without options, and without employees the box reads "No items available" and does not open; a
    // chosen employee the lookup lacks shows an empty line.
    void lookupsAsTheyCome()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        world.server().setOverride("api/getStatusTask", {.body = R"({"data":{"new":null,"done":"Done"}})"});
        world.server().setOverride("api/getPrioritiesTask", {.status = 500, .body = "{}"});
        world.server().setOverride("api/getEmployees", {.status = 500, .body = "{}"});
        auto shown = showTaskForm(new CreateTaskScreen);
        TaskForm* form = shown.screen;
        QTRY_COMPARE(form->choiceBox(TaskForm::State)->count(), 2);
        QCOMPARE(form->choiceBox(TaskForm::State)->itemText(0), QStringLiteral("Unnamed"));
        QTRY_VERIFY(form->choiceBox(TaskForm::Type)->isEnabled());
        QVERIFY(!form->choiceBox(TaskForm::Priority)->isEnabled());
        QCOMPARE(form->choiceBox(TaskForm::Priority)->itemText(0), QStringLiteral("No options available"));
        QVERIFY(!form->choiceBox(TaskForm::Priority)->itemData(0).isValid());
        QCOMPARE(form->employeeBox()->shownText(), QStringLiteral("No items available"));
        form->employeeBox()->openDialog();
        testsupport::settle();
        QVERIFY(!shown.root->navigator()->topPopup());
        form->employeeBox()->setOptions({{"3", "Anna Price"}});
        form->employeeBox()->setSelectedIds({"99", "3"});
        QCOMPARE(form->employeeBox()->shownText(), QStringLiteral("\nAnna Price"));
    }

    // A list the server refuses for too many attempts: the form says so once, and fills the other four.
    void refusedLookup_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("choice"); // -1: the employees
        const std::pair<const char*, int> lists[] = {{"api/getEmployees", -1},
                                                     {"api/getTypesTask", TaskForm::Type},
                                                     {"api/getStatusTask", TaskForm::State},
                                                     {"api/getPrioritiesTask", TaskForm::Priority},
                                                     {"api/getParentsTask", TaskForm::Parent}};
        for (const bool editing : {false, true})
            for (const auto& [path, choice] : lists)
                QTest::addRow("%s %s", editing ? "edit" : "new", path) << editing << QString::fromLatin1(path) << choice;
    }
    void refusedLookup()
    {
        QFETCH(bool, editing);
        QFETCH(QString, path);
        QFETCH(int, choice);
        testsupport::World world;
        QVERIFY(world.ready());
        world.server().setOverride(path, {.status = 429, .body = R"({"message":"Too Many Attempts."})"});
        boost::json::object task;
        for (const auto& record : world.server().store().records(QStringLiteral("Task")))
            if (record.is_object() && json::textAt(record.get_object(), "task_type") == QStringLiteral("10"))
                task = record.get_object();
        // Made once its window is there: the refusal may come before the form is placed.
        auto shown = testsupport::showScreen(
            [&]() -> TaskForm* { return editing ? static_cast<TaskForm*>(new EditTaskScreen(task)) : new CreateTaskScreen; },
            {.size = QSize(800, 1000), .place = testsupport::ShowOptions::Pushed});
        TaskForm* form = shown.screen;
        const QString limit = QStringLiteral("Too many attempts. Please wait one minute before trying again.");
        QTRY_COMPARE(shown.bars().count(limit), 1);
        for (const int other : {int(TaskForm::Type), int(TaskForm::State), int(TaskForm::Priority), int(TaskForm::Parent)}) {
            QComboBox* box = form->choiceBox(TaskForm::Choice(other));
            if (other == choice)
                QTRY_COMPARE(box->itemText(0), QStringLiteral("No options available"));
            else
                QTRY_VERIFY2(box->isEnabled() && box->itemData(0).isValid(), qPrintable(box->accessibleName()));
        }
        if (choice == -1)
            QTRY_COMPARE(form->employeeBox()->shownText(), QStringLiteral("No items available"));
        else
            QTRY_VERIFY(!form->employeeBox()->options().isEmpty());
        testsupport::settle(300);
        QCOMPARE(shown.bars().count(limit), 1);
        QCOMPARE(world.server().requestsTo(path).size(), 1);
    }

    // The edit prefill and body: 2025-03-07 round trip; a UTC value back with Z; integer "task_type"
    // as "10"; an unknown status empty with its clear button, Save refused; a cleared description and
    // parent reach the server.
    void editPrefill()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto task = objectOf(R"({"id":2,"title":"Pack","description":"<p>x</p>","state":"gone","task_type":10,"parent_id":1,)"
                             R"("priority":"low","due_date":"2025-03-07 00:00:00.000","employees":[{"id":3,"name":"Anna"}]})");
        auto shown = showTaskForm(new EditTaskScreen(task));
        TaskForm* form = shown.screen;
        QTRY_VERIFY(form->isReady()); // every list has come
        QVERIFY(form->choiceBox(TaskForm::State)->isEnabled());
        QCOMPARE(form->dueDateText(), QStringLiteral("7/3/2025"));
        auto body = form->body();
        QCOMPARE(json::textOf(body.at("due_date")), QStringLiteral("2025-03-07 00:00:00.000"));
        QCOMPARE(json::serialize(body.at("task_type")), std::string(R"("10")"));
        QCOMPARE(json::serialize(body.at("employees")), std::string(R"(["3"])"));
        QCOMPARE(form->choiceBox(TaskForm::State)->currentIndex(), -1);
        QVERIFY(form->clearButton(TaskForm::State)->isVisibleTo(form));
        const int depth = shown.root->navigator()->depth();
        QCoro::waitFor(form->save());
        QCOMPARE(shown.root->navigator()->depth(), depth);
        QVERIFY(world.server().requestsTo("api/edit").isEmpty());

        task["due_date"] = "2025-03-07T10:00:00Z";
        auto utc = showTaskForm(new EditTaskScreen(task));
        QCOMPARE(json::textOf(utc.screen->body().at("due_date")), QStringLiteral("2025-03-07 10:00:00.000Z"));
        // A Subject of only spaces passes the check and is left out.
        utc.screen->subject()->setText(QStringLiteral("   "));
        QVERIFY(!utc.screen->body().contains("title"));

        form->choose(TaskForm::State, QStringLiteral("new"));
        form->description()->clear();
        form->clearButton(TaskForm::Parent)->click();
        // The edit form requires the parent while the type is "10".
        QCoro::waitFor(form->save());
        QCOMPARE(form->errorText(TaskForm::Parent), QStringLiteral("This field is required!"));
        QVERIFY(world.server().requestsTo("api/edit").isEmpty());
        form->choose(TaskForm::Type, QStringLiteral("100"));
        QCoro::waitFor(form->save());
        QTRY_COMPARE(shown.root->navigator()->depth(), depth - 1);
        const auto sent = json::parse(world.server().requestsTo("api/edit").constLast().body).value().as_object();
        QCOMPARE(json::serialize(sent.at("description")), std::string(R"("")"));
        QCOMPARE(json::serialize(sent.at("parent_id")), std::string("null"));
        QCOMPARE(json::textOf(world.server().store().find("Task", "2")->at("description")), QString());
    }

    // An edit opened on a part of a task without its owners (a reminder's {"id", "name"}): a subject and
    // a status sent leave the stored owners as they are, and so does the details' record that follows;
    // an owner the user chooses is sent.
    void partialRecordKeepsItsOwners_data()
    {
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QString>("ownersAfter");
        QTest::newRow("owners untouched") << QStringList() << R"([{"id":3,"name":"anna Price"},{"id":5,"name":"Bob Stone"}])";
        QTest::newRow("an owner chosen") << QStringList{"5"} << R"([{"id":"5","name":"Grace Chen"}])";
    }
    void partialRecordKeepsItsOwners()
    {
        QFETCH(QStringList, chosen);
        QFETCH(QString, ownersAfter);
        testsupport::World world;
        QVERIFY(world.ready());
        world.server().hold("api/getStatusTask");
        auto shown = showTaskForm(new EditTaskScreen(objectOf(R"({"id":1,"name":"Quarterly server patching"})")));
        QPointer<TaskForm> form = shown.screen.data();
        // The state is checked against its list: no save while it loads, the owners loaded or not.
        QTRY_VERIFY(!form->employeeBox()->options().isEmpty() && world.server().heldCount("api/getStatusTask") > 0);
        QVERIFY(!form->isReady());
        world.server().release("api/getStatusTask");
        QTRY_VERIFY(form->isReady());
        QVERIFY(form->field(TaskForm::State)->itemCount() > 0);
        std::optional<boost::json::object> followed;
        connect(form, &FormScreen::stored, this, [&followed](const boost::json::object& record) { followed = record; });
        form->subject()->setText(QStringLiteral("Patch the servers"));
        form->choose(TaskForm::State, QStringLiteral("in_progress"));
        if (!chosen.isEmpty())
            form->employeeBox()->setSelectedIds(chosen);
        QCoro::waitFor(form->save());
        QTRY_VERIFY(followed);
        const auto sent = json::parse(world.server().requestsTo("api/edit").constLast().body).value().as_object();
        QCOMPARE(sent.contains("employees"), !chosen.isEmpty());
        const auto* task = world.server().store().find("Task", "1");
        QCOMPARE(QString::fromStdString(json::serialize(task->at("employees"))), ownersAfter);
        QCOMPARE(json::textOf(task->at("title")), QStringLiteral("Patch the servers"));
        // The record handed on never claims the task has no owners.
        if (const auto* owners = followed->if_contains("employees"))
            QCOMPARE(owners->as_array().size(), chosen.isEmpty() ? std::size_t(2) : std::size_t(1));
    }

    // A stored due date the field cannot read shows the hint and goes back as stored, unless a day is
    // picked; a stored null is not sent.
    void editKeepsUnreadableDueDate_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("sent");
        QTest::newRow("a word") << R"("soon")"
                                << R"("soon")";
        QTest::newRow("a number") << "20260315"
                                  << "20260315";
        QTest::newRow("an object") << R"({"day":15})"
                                   << R"({"day":15})";
        QTest::newRow("null") << "null" << QString();
    }
    void editKeepsUnreadableDueDate()
    {
        QFETCH(QString, stored);
        QFETCH(QString, sent);
        testsupport::World world;
        QVERIFY(world.ready());
        auto task = objectOf(R"({"id":2,"title":"Pack","state":"new","task_type":100})");
        task["due_date"] = json::parse(stored.toStdString()).value();
        auto shown = showTaskForm(new EditTaskScreen(task));
        TaskForm* form = shown.screen;
        QCOMPARE(form->dueDateText(), QStringLiteral("Select a due date"));
        const auto body = form->body();
        QCOMPARE(body.contains("due_date") ? QString::fromStdString(json::serialize(body.at("due_date"))) : QString(), sent);
        form->setDueDate(QDate(2026, 3, 15));
        QCOMPARE(json::textOf(form->body().at("due_date")), QStringLiteral("2026-03-15 00:00:00.000"));
    }

    // The due-date picker opens on the held due date, else on today, both as local dates, and highlights
    // the very day it selected, whatever the screen's locale.
    void duePicker_data()
    {
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("opensOn");
        QTest::addColumn<QString>("sent");
        QTest::newRow("none, en") << ""
                                  << "en" << QByteArray() << QDate(2026, 12, 15) << "2026-12-15 00:00:00.000";
        QTest::newRow("none, ar") << ""
                                  << "ar" << QByteArray() << QDate(2026, 12, 15) << "2026-12-15 00:00:00.000";
        QTest::newRow("stored, en") << "2026-12-20 00:00:00.000"
                                    << "en" << QByteArray() << QDate(2026, 12, 20) << "2026-12-20 00:00:00.000";
        QTest::newRow("stored UTC, en") << "2026-12-20T10:00:00Z"
                                        << "en" << QByteArray() << QDate(2026, 12, 20) << "2026-12-20 10:00:00.000Z";
        // Early on the 20th in UTC is still the 19th in Toronto: the field, the picker and the day kept
        // all read the 20th.
        QTest::newRow("stored UTC, west of UTC")
            << "2026-12-20T02:00:00Z"
            << "en" << QByteArray("America/Toronto") << QDate(2026, 12, 20) << "2026-12-20 02:00:00.000Z";
    }
    void duePicker()
    {
        QFETCH(QString, due);
        QFETCH(QString, locale);
        QFETCH(QByteArray, zone);
        QFETCH(QDate, opensOn);
        QFETCH(QString, sent);
        std::optional<testsupport::ScopedZone> inZone;
        if (!zone.isEmpty())
            inZone.emplace(zone);
        testsupport::World world;
        QVERIFY(world.ready());
        Clock::setNow(QDateTime(QDate(2026, 12, 15), QTime(0, 30)));
        auto task = objectOf(R"({"id":2,"title":"Pack","state":"new","task_type":100})");
        if (!due.isEmpty())
            task["due_date"] = due.toStdString();
        auto shown = showTaskForm(due.isEmpty() ? static_cast<TaskForm*>(new CreateTaskScreen) : new EditTaskScreen(task), QSize(800, 1000),
                                  locale);
        shown.screen->findChild<QPushButton*>("dueDate")->click();
        testsupport::settle();
        auto* calendar = shown.root->findChild<QCalendarWidget*>("duePicker");
        QVERIFY(calendar);
        QCOMPARE(calendar->selectedDate(), opensOn);
        const auto cells = calendar->findChild<QTableView*>()->selectionModel()->selectedIndexes();
        QCOMPARE(cells.size(), 1);
        QCOMPARE(cells[0].data().toInt(), opensOn.day());
        QTest::mouseClick(calendar->findChild<QTableView*>()->viewport(), Qt::LeftButton, {},
                          calendar->findChild<QTableView*>()->visualRect(cells[0]).center());
        QTRY_COMPARE(shown.screen->dueDateText(), opensOn.toString("d/M/yyyy"));
        QCOMPARE(json::textOf(shown.screen->body().at("due_date")), sent);
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("locale");
        for (const char* mode : {"create", "edit"})
            for (const char* locale : {"en", "ar"})
                QTest::addRow("%s-%s", mode, locale) << mode << locale;
    }
    void pictures()
    {
        QFETCH(QString, mode);
        QFETCH(QString, locale);
        testsupport::World world;
        QVERIFY(world.ready());
        TaskForm* form = mode == QLatin1String("create")
            ? static_cast<TaskForm*>(new CreateTaskScreen(*world.server().store().find("Task", "1")))
            : static_cast<TaskForm*>(new EditTaskScreen(*world.server().store().find("Task", "2")));
        auto shown = showTaskForm(form, QSize(800, 1000), locale);
        QTRY_VERIFY(form->choiceBox(TaskForm::State)->isEnabled());
        QTRY_VERIFY(!form->employeeBox()->options().isEmpty());
        form->employeeBox()->openDialog();
        testsupport::settle(150);
        QUENRIDGE_VERIFY_PICTURE(shown.root.get(), "task-form-" + mode + "-" + locale, form->subject());
    }
};

QUENRIDGE_TEST_MAIN(TestTaskForm)
#include "tst_task_form.moc"
