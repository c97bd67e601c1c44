// The lead and task lists against the devserver: the saved-filter rules of both lists in one table
// (the page's key and body, chips, "All", deletion, the latest fetch), the status rule of each list,
// what the cards and the task table show, the search, one read after a create, both filter editors,
// and pictures.
#include "test_main.h"
#include "replies_seen.h"
#include "core/clock.h"
#include "core/json.h"
#include "modules/leads/lead_form.h"
#include "modules/leads/leads_create_filter_screen.h"
#include "modules/leads/leads_module.h"
#include "modules/leads/leads_view_screen.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "modules/task/task_create_filter_screen.h"
#include "modules/task/task_details_screen.h"
#include "modules/task/task_form.h"
#include "modules/task/task_view_screen.h"
#include "modules/task/tasks_module.h"
#include "shared/list/record_list_loader.h"
#include "shared/list/record_list_model.h"
#include "shared/list/saved_filter_list.h"
#include "shared/list/saved_filter_strip.h"
#include "shared/local/cache_helper.h"
#include "shared/screen_parts/filter_chips.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "ui/toast.h"
#include "widgets/filters/multi_select_box.h"
#include "widgets/formFields/custom_text_form_field.h"

#include "screenshot.h"
#include "shown_screen.h"
#include "world.h"

#include <devserver.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolButton>

#include <qcoro/qcorotask.h>

#include <cmath>

using namespace std::chrono_literals;

namespace {

using testsupport::objectOf;

// The saved filters of the leads or the tasks list.
SavedFilterList* filtersOf(ModuleListScreen* screen)
{
    // Leads are recognised by a checked cast; whatever else comes in is taken for the task list by
    // an unchecked one. A third kind of list screen therefore needs its own branch above the last
    // return.
    if (auto* leads = qobject_cast<LeadsViewScreen*>(screen))
        return leads->savedFilters();
    return static_cast<TaskViewScreen*>(screen)->savedFilters();
}

// A model other than "Leads" gives the task list. The screen starts reading its page by itself
// once shown, so a test prepares the server's overrides and saved filters before calling this. The
// lambda holds the model by reference and must not be kept beyond this call.
testsupport::ShownScreen<ModuleListScreen> showLeadTaskLists(const QString& model, QSize size, const QString& locale = QStringLiteral("en"))
{
    return testsupport::showScreen(
        [&model] {
            return model == QLatin1String("Leads") ? static_cast<ModuleListScreen*>(new LeadsViewScreen)
                                                   : static_cast<ModuleListScreen*>(new TaskViewScreen);
        },
        {.size = size, .locale = locale});
}

// The list pages come from "fetchData" with the list's body (the change log's page read fails).
void pagesFromFetchData(testsupport::World& world)
{
    // Without this the page may come from the change log, and then there would be no
    // "api/fetchData" request for lastFetchBody() to return. It has to be set before the screen is
    // shown, as the first read starts then.
    world.server().setOverride("api/getDataForChangedModels", {.status = 500});
}

// No saved filter of the model is active for the user.
void noActiveFilter(testsupport::World& world)
{
    // This clears the flag on the saved filters of both lists, not just on one model's. It must
    // run before addFilter(): a filter added as active earlier would be switched off again here.
    for (auto& entry : world.server().store().records("Filter"))
        entry.as_object()["active"] = 0;
}

// Stores a saved filter for user 1, such as "Saved 41" with the filter_model "App\Models\Leads"
// for id 41. The filter argument must be valid JSON text. The id comes back as text because the
// strip looks its chips up by a text key.
QString addFilter(testsupport::World& world, const QString& model, std::int64_t id, std::string_view filter, int active)
{
    boost::json::object record{{"id", id},
                               {"name", "Saved " + std::to_string(id)},
                               {"filter_model", ("App\\Models\\" + model).toStdString()},
                               {"user_id", 1},
                               {"active", active}};
    record["filter"] = json::parse(filter).value();
    world.server().store().create("Filter", record);
    return QString::number(id);
}

QString lastFetchBody(testsupport::World& world)
{
    // The empty case is answered apart, since constLast() needs a list with at least one entry. A
    // test that expected a read then fails on comparing the body with an empty string.
    const auto sent = world.server().requestsTo("api/fetchData");
    return sent.isEmpty() ? QString() : QString::fromUtf8(sent.constLast().body);
}

QString firstTitleKey(const QString& model)
{
    return model == QLatin1String("Leads") ? QStringLiteral("name") : QStringLiteral("title");
}

QStringList shownTitles(ModuleListScreen* screen, const QString& model)
{
    QStringList titles;
    for (int row = 0; row < screen->loader()->model()->rowCount(); ++row)
        titles << json::textOf(screen->loader()->model()->record(row).at(firstTitleKey(model).toStdString()));
    return titles;
}

// Gives null when no popup came up or when the top popup holds something other than a selection
// dialog, such as an alert. The popup is looked up only after settling, as it need not be there
// the moment openDialog() returns.
SelectionDialog* openSelection(ui::Navigator* navigator, MultiSelectBox* box)
{
    box->openDialog();
    testsupport::settle();
    auto* popup = navigator->topPopup();
    return popup ? popup->findChild<SelectionDialog*>() : nullptr;
}

} // namespace

class TestLeadTaskLists : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Runs once, before the first test. The tests build the module screens directly, so both
        // modules are registered here and not by each test.
        leads::registerModule();
        tasks::registerModule();
    }
    // Qt Test calls this after each test row, also when a failed check left the test early. A time
    // set by taskCells() or pictures() therefore never reaches the next row.
    void cleanup() { Clock::setNow(std::nullopt); }

    // The other data functions call this to run their test once for each list. Qt Test takes a
    // name ending in "_data" as a data function, so this one is not run as a test. The texts
    // double as store names and as the start of the page keys, hence "Task" in the singular.
    void models_data()
    {
        QTest::addColumn<QString>("model");
        QTest::newRow("leads") << "Leads";
        QTest::newRow("tasks") << "Task";
    }

    // No active filter: "<Model>F0P1", a body of "model" and "page" only, "All" selected.
    void noFilter_data() { models_data(); }
    void noFilter()
    {
        QFETCH(QString, model);
        testsupport::World world;
        QVERIFY(world.ready());
        pagesFromFetchData(world);
        noActiveFilter(world);
        auto shown = showLeadTaskLists(model, QSize(900, 700));
        QTRY_VERIFY(!shown.screen->loader()->isLoading());
        QCOMPARE(shown.screen->loader()->dataKey(1), model + "F0P1");
        // The body is compared as text, so the order of its members counts too, and a "filters"
        // member with an empty array would already fail.
        QCOMPARE(lastFetchBody(world), QStringLiteral("{\"model\":\"%1\",\"page\":1}").arg(model));
        QVERIFY(filtersOf(shown.screen)->strip()->isAllSelected());
        // A failed read also ends the loading and could leave the right key behind; rows in the
        // model show that the page was really filled.
        QVERIFY(shown.screen->loader()->model()->rowCount() > 0);
    }

    // Active filter 7 with an empty-valued entry: "…F7P1" and only the non-empty criteria; "asc" stays;
    // an active filter without "filter" reads its own key with the bare body.
    void activeFilter_data() { models_data(); }
    void activeFilter()
    {
        QFETCH(QString, model);
        testsupport::World world;
        QVERIFY(world.ready());
        pagesFromFetchData(world);
        noActiveFilter(world);
        // The two lists filter by attributes of their own, so the same test runs with "status" and
        // the value 1 for leads, and with "state" and the value "pending" for tasks.
        const char* attribute = model == QLatin1String("Leads") ? "status" : "state";
        const QString value = model == QLatin1String("Leads") ? "1" : "pending";
        // Of this filter the empty period, the search entry with the value "" and the "sort_by"
        // entry with an empty array must all drop out of the request. Left over are the "status"
        // or "state" entry and "sort_type", whose value "asc" is plain text and not an array.
        addFilter(
            world, model, 7,
            QStringLiteral(
                R"({"period":[],"search":[{"type":"like","value":"","attribute":"name"}],"filters":[{"value":["%1"],"attribute":"%2"},)"
                R"({"value":[],"attribute":"sort_by"},{"value":"asc","attribute":"sort_type"}],"sorting":[]})")
                .arg(value, attribute)
                .toStdString(),
            1);
        auto shown = showLeadTaskLists(model, QSize(900, 700));
        QTRY_VERIFY(!shown.screen->loader()->isLoading());
        QCOMPARE(shown.screen->loader()->dataKey(1), model + "F7P1");
        QCOMPARE(lastFetchBody(world),
                 QStringLiteral(
                     R"({"model":"%1","page":1,"filters":[{"value":["%2"],"attribute":"%3"},{"value":"asc","attribute":"sort_type"}]})")
                     .arg(model, value, attribute));
        QVERIFY(!filtersOf(shown.screen)->strip()->isAllSelected());
        // The chip must be drawn active from the stored flag alone, as nothing was tapped here.
        QVERIFY(filtersOf(shown.screen)->strip()->isHighlighted("7"));
    }

    // The saved filters fail to load while the active one is read: the page is still read under the
    // active filter's own criteria, never every record under the filter's key.
    void activeFilterWithoutSavedList_data() { models_data(); }
    void activeFilterWithoutSavedList()
    {
        QFETCH(QString, model);
        testsupport::World world;
        QVERIFY(world.ready());
        pagesFromFetchData(world);
        noActiveFilter(world);
        const char* attribute = model == QLatin1String("Leads") ? "status" : "state";
        const QString value = model == QLatin1String("Leads") ? "1" : "pending";
        // The "by" entry has an empty value, so the expected body below holds one criterion.
        // Finding it there shows that the stored filter was really applied, while the key "F7P1"
        // alone would also fit a page read without criteria.
        addFilter(world, model, 7,
                  QStringLiteral(R"({"filters":[{"value":["%1"],"attribute":"%2"},{"value":[],"attribute":"by"}]})")
                      .arg(value, attribute)
                      .toStdString(),
                  1);
        // "api/getFilter" is the read that fills the chips. It fails from the start, so the
        // criteria can't have come from the list of chips.
        world.server().setOverride("api/getFilter", {.status = 500});
        auto shown = showLeadTaskLists(model, QSize(900, 700));
        QTRY_VERIFY(!shown.screen->loader()->isLoading());
        QCOMPARE(shown.screen->loader()->dataKey(1), model + "F7P1");
        QCOMPARE(lastFetchBody(world),
                 QStringLiteral(R"({"model":"%1","page":1,"filters":[{"value":["%2"],"attribute":"%3"}]})").arg(model, value, attribute));
    }

    // A chip tap: setActiveFilter with the list's model, the chip's key, the chips read again and only
    // that chip drawn active. "All": resetAllFilter with "App\Models\…" and F0P1. Deleting the active
    // chip sends only the deletion and keeps the rows.
    void chipsAllAndDeletion_data() { models_data(); }
    void chipsAllAndDeletion()
    {
        QFETCH(QString, model);
        testsupport::World world;
        QVERIFY(world.ready());
        pagesFromFetchData(world);
        noActiveFilter(world);
        // Filter 41 has no criterion with a value, so the list opens under the key "F41P1" with
        // nothing narrowing it. That makes the drop to three rows after the tap on 42 a clear sign
        // that the second chip's page has arrived.
        const QString first = addFilter(world, model, 41, R"({"filters":[{"value":[],"attribute":"by"}]})", 1);
        const QString second = addFilter(world, model, 42, R"({"filters":[{"value":["1","2","3"],"attribute":"id"}]})", 0);
        auto shown = showLeadTaskLists(model, QSize(900, 700));
        SavedFilterList* filters = filtersOf(shown.screen);
        QTRY_VERIFY(!shown.screen->loader()->isLoading());
        QCOMPARE(shown.screen->loader()->dataKey(1), model + "F41P1");
        // The opening has sent requests of its own, among them a read of the chips. They are
        // dropped so that the counts below see the tap's requests alone.
        world.server().clearRequests();

        filters->strip()->chip(second)->click();
        // The criterion names the ids 1, 2 and 3, so three rows mean that the chip's page is
        // shown. Waiting for this also makes sure that the activation has been sent before it is
        // counted.
        QTRY_COMPARE(shown.screen->loader()->model()->rowCount(), 3);
        QCOMPARE(shown.screen->loader()->dataKey(1), model + "F42P1");
        const auto activation = world.server().requestsTo("api/setActiveFilter");
        QCOMPARE(activation.size(), 1);
        QCOMPARE(activation[0].query.queryItemValue("filter_model"), model);
        QCOMPARE(activation[0].query.queryItemValue("filter_id"), second);
        // The chips are read beside the page and may come later than the rows, so both this
        // request and the highlight are waited for. The checks on the other chips follow once the
        // new highlight is drawn.
        QTRY_COMPARE(world.server().requestsTo("api/getFilter").size(), 1);
        QTRY_VERIFY(filters->strip()->isHighlighted(second));
        QVERIFY(!filters->strip()->isHighlighted(first));
        QVERIFY(!filters->strip()->isAllSelected());
        QCOMPARE(lastFetchBody(world),
                 QStringLiteral(R"({"model":"%1","page":1,"filters":[{"value":["1","2","3"],"attribute":"id"}]})").arg(model));

        world.server().clearRequests();
        filters->strip()->allChip()->click();
        // No more than three records can match the ids of chip 42, so a higher count can come only
        // from the page without a filter.
        QTRY_VERIFY(shown.screen->loader()->model()->rowCount() > 3);
        QCOMPARE(shown.screen->loader()->dataKey(1), model + "F0P1");
        // The page of "All" can show before its reset has reached the server, so the request is
        // waited for first. The next line reads entry 0 and needs it to be there.
        QTRY_COMPARE(world.server().requestsTo("api/resetAllFilter").size(), 1);
        QCOMPARE(world.server().requestsTo("api/resetAllFilter")[0].query.queryItemValue("filter_model"), "App\\Models\\" + model);
        QVERIFY(filters->strip()->isAllSelected());
        QVERIFY(!filters->strip()->isHighlighted(second));

        // Back on the second chip, then its deletion: only the deletion is sent, the rows stay. Each tap
        // reads the chips again beside its page; that read has come before the deletion is counted.
        QTRY_COMPARE(world.server().requestsTo("api/getFilter").size(), 1);
        world.server().clearRequests();
        filters->strip()->chip(second)->click();
        QTRY_COMPARE(shown.screen->loader()->model()->rowCount(), 3);
        QTRY_COMPARE(world.server().requestsTo("api/getFilter").size(), 1);
        QTRY_VERIFY(filters->strip()->isHighlighted(second));
        // Cleared once more after the chip is highlighted, because from here on the total number
        // of requests is checked and not just those to one path.
        world.server().clearRequests();
        // The deletion goes straight to the list of chips and not through a tap, and waitFor()
        // returns when its task has finished.
        QCoro::waitFor(filters->chips()->remove(world.token(), second));
        // A page or chip read set off by the deletion would start a little later. The pause gives
        // it time to appear, so that the count of one below means something.
        testsupport::settle(100);
        QCOMPARE(world.server().requests().size(), 1);
        QCOMPARE(world.server().requests()[0].path, QStringLiteral("api/deleteFilter"));
        QCOMPARE(shown.screen->loader()->model()->rowCount(), 3);
        // A key without a chip gives null, so this shows that the deleted chip has left the strip
        // and not merely lost its highlight.
        QVERIFY(!filters->strip()->chip(second));
    }

    // A chip's page answered late, after "All" was pressed: the chip's rows never show.
    void delayedEarlierAnswer_data() { models_data(); }
    void delayedEarlierAnswer()
    {
        QFETCH(QString, model);
        testsupport::World world;
        QVERIFY(world.ready());
        pagesFromFetchData(world);
        noActiveFilter(world);
        const QString chip = addFilter(world, model, 43, R"({"filters":[{"value":["1"],"attribute":"id"}]})", 0);
        auto shown = showLeadTaskLists(model, QSize(900, 700));
        SavedFilterList* filters = filtersOf(shown.screen);
        QTRY_VERIFY(!shown.screen->loader()->isLoading());
        const int all = shown.screen->loader()->model()->rowCount();
        // The late answer below has a single row. With one row in the full list as well, the last
        // check could not tell the two pages apart.
        QVERIFY(all > 1);
        // Set only after the first page has loaded, so that page keeps its real rows. From here on
        // a page read is answered 400 ms late with one row. A read for "All" would get that row
        // too, so the final count holds only if "All" shows the rows already held.
        world.server().setOverride("api/fetchData", {.status = 200, .body = R"({"data":{"data":[{"id":1}]}})", .delay = 400ms});
        // Built before the tap, so that the replies to both choices are followed from their start.
        const testsupport::RepliesSeen replies(world.server());
        filters->strip()->chip(chip)->click();
        // "All" is pressed only when the chip's choice has been sent. Pressed at once, it could
        // overtake the choice, and the test would no longer cover an earlier answer that comes
        // late.
        QTRY_VERIFY(replies.asked("api/setActiveFilter") > 0);
        filters->strip()->allChip()->click();
        // The chip's choice and "All" answered, then the chip's page if it is read after all.
        QVERIFY(replies.allAnswered("api/setActiveFilter") && replies.allAnswered("api/resetAllFilter"));
        QVERIFY(replies.allAnswered("api/fetchData", 0));
        QCOMPARE(shown.screen->loader()->dataKey(1), model + "F0P1");
        QCOMPARE(shown.screen->loader()->model()->rowCount(), all);
    }

    // Status 300 gives the empty view on both lists; 400 the server-busy panel on the lead list and an
    // empty list on the task list.
    void statusRule_data()
    {
        // The statuses in this table are those the list ends up with, not HTTP codes sent by the
        // server. The third column says whether the server-busy panel is expected, which is so for
        // leads with 400 alone.
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("busy");
        QTest::newRow("leads 300") << "Leads" << 300 << false;
        QTest::newRow("leads 400") << "Leads" << 400 << true;
        QTest::newRow("tasks 300") << "Task" << 300 << false;
        QTest::newRow("tasks 400") << "Task" << 400 << false;
    }
    void statusRule()
    {
        QFETCH(QString, model);
        QFETCH(int, status);
        QFETCH(bool, busy);
        testsupport::World world;
        QVERIFY(world.ready());
        // Status 300 is brought about by letting both ways to a page fail: the change log and
        // "api/fetchData" answer 500. Status 400 comes from a reply to "api/checkUpdatesSince"
        // that arrives but holds nothing except {"x":1}.
        if (status == 300) {
            pagesFromFetchData(world);
            world.server().setOverride("api/fetchData", {.status = 500, .body = "{}"});
        } else {
            world.server().setOverride("api/checkUpdatesSince", {.body = R"({"x":1})"});
        }
        auto shown = showLeadTaskLists(model, QSize(900, 700));
        QTRY_VERIFY(!shown.screen->loader()->isLoading());
        testsupport::settle();
        // With the panel up there is no empty view to check, so the row ends here. The three other
        // rows go on and must have no error page at all.
        if (busy) {
            QVERIFY(shown.screen->errorPage() && shown.screen->errorPage()->isVisible());
            return;
        }
        QVERIFY(!shown.screen->errorPage());
        QVERIFY(shown.screen->emptyView()->isVisible());
        // The label holds rich text. It is turned into plain text first, so the comparison covers
        // the words and not the markup around them.
        QCOMPARE(QTextDocumentFragment::fromHtml(shown.screen->emptyView()->messageLabel()->text()).toPlainText(),
                 model == QLatin1String("Leads") ? QStringLiteral("You have no leads yet.") : QStringLiteral("You have no tasks yet."));
        // The chips stay usable over an empty list.
        QVERIFY(filtersOf(shown.screen)->strip()->isVisible());
    }

    void columns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // Only the first pair names its type; the bare braces after it take the type deduced from
        // that one. 349 lies in the one-column range, and 700 and 1000 share two columns.
        for (auto [width, columns] : {std::pair{349, 1}, {700, 2}, {1000, 2}, {1600, 4}})
            QTest::addRow("%d", width) << width << columns;
    }
    void columns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(ModuleListScreen::familyColumns(width), columns);
    }

    // What a task shows: its kind, owners and the table's cells.
    void taskCells_data()
    {
        QTest::addColumn<QString>("task");
        QTest::addColumn<bool>("project");
        QTest::addColumn<QString>("cardOwners");
        QTest::addColumn<QStringList>("cells");
        // From midnight on 13 December to noon on the 14th is 36 hours, and whole days are
        // counted, so the first cell reads "1 days". State and priority are shown in capitals,
        // while the owners keep their spelling, "anna" included. The number 100 as task_type is
        // what makes this a project.
        QTest::newRow("project")
            << R"({"task_type":100,"title":"Move","state":"new","priority":"high","due_date":"2025-03-07","employees":[{"name":"anna"},{"name":"Bob"}],"updated_at":"2026-12-13T00:00:00Z"})"
            << true << "1. anna\n2. Bob" << QStringList{"1 days", "Move", "Project", "NEW", "HIGH", "2025-03-07", "1. anna\n2. Bob"};
        // The update was an hour ago, which gives "0 days". An empty list of employees reads "N/A"
        // both on the card and in the table, just like a missing title, state, priority or due
        // date.
        QTest::newRow("type 10") << R"({"task_type":10,"employees":[],"updated_at":"2026-12-14T11:00:00Z"})" << false << "N/A"
                                 << QStringList{"0 days", "N/A", "Task", "N/A", "N/A", "N/A", "N/A"};
        // Exactly 13 days lie between the two times. An owner without a name still gets a number,
        // but the card leaves the name blank ("1. ") where the table writes "1. Unknown".
        QTest::newRow("no type, unnamed owner") << R"({"title":"x","employees":[{"id":4}],"updated_at":"2026-12-01T12:00:00Z"})" << false
                                                << "1. " << QStringList{"13 days", "x", "Task", "N/A", "N/A", "N/A", "1. Unknown"};
        // The text "100" is not the number 100, so this stays a plain task. The employees are
        // missing here and not merely empty, with the same "N/A" as the result.
        QTest::newRow("text 100") << R"({"task_type":"100","updated_at":"2026-12-14T12:00:00Z"})" << false << "N/A"
                                  << QStringList{"0 days", "N/A", "Task", "N/A", "N/A", "N/A", "N/A"};
    }
    void taskCells()
    {
        QFETCH(QString, task);
        QFETCH(bool, project);
        QFETCH(QString, cardOwners);
        QFETCH(QStringList, cells);
        // 36 hours after the first task's update.
        Clock::setNow(QDateTime(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC));
        const auto record = objectOf(task.toStdString());
        // The three functions are static and work on the record alone, so this test needs neither
        // a screen nor the server.
        QCOMPARE(TaskViewScreen::isProject(record), project);
        QCOMPARE(TaskViewScreen::ownersText(record), cardOwners);
        QStringList texts;
        for (const TableCell& cell : TaskViewScreen::tableRow(record))
            texts << cell.text;
        QCOMPARE(texts, cells);
    }

    // A card's Owners block shows one line: further owners, and a line too long for the card, are cut
    // with "…", whole characters only and nothing cut by the edge.
    void taskCardOwnersOneLine_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("employees");
        QTest::addColumn<QString>("shown"); // empty: "1. " and the start of the name, then "…"
        const QString five = R"([{"name":"anna Price"},{"name":"Bob Stone"},{"name":"Cleo"},{"name":"Dan"},{"name":"Eve"}])";
        const QString longName = R"([{"name":"Maximiliana Alexandrovna Konstantinopolskaya-Featherstonehaugh of Llanfairpwllgwyngyll"}])";
        // Arabic runs from right to left, so each case is also checked in a mirrored layout. The
        // expected text is the same in both locales, with the ellipsis at its end.
        for (const char* locale : {"en", "ar"}) {
            QTest::addRow("one owner, %s", locale) << locale << R"([{"name":"anna Price"}])"
                                                   << "1. anna Price";
            QTest::addRow("five owners, %s", locale) << locale << five << "1. anna Price…";
            QTest::addRow("long name, %s", locale) << locale << longName << "";
        }
    }
    void taskCardOwnersOneLine()
    {
        QFETCH(QString, locale);
        QFETCH(QString, employees);
        QFETCH(QString, shown);
        testsupport::World world;
        QVERIFY(world.ready());
        noActiveFilter(world);
        // Every task gets the same employees, so it doesn't matter which of them the list puts
        // first on the card read below.
        for (auto& task : world.server().store().records("Task"))
            task.as_object()["employees"] = json::parse(employees.toStdString()).value();
        auto list = showLeadTaskLists("Task", QSize(700, 700), locale);
        auto* screen = static_cast<TaskViewScreen*>(list.screen.data());
        QTRY_VERIFY(!screen->loader()->isLoading());
        testsupport::settle(100);
        auto* card = static_cast<TaskCard*>(screen->grid()->cardAt(0));
        QVERIFY(card);
        // The card keeps the full text with all owners and their line breaks; only the label drawn
        // from it is cut. A cut text stored in the card would fail here.
        QCOMPARE(card->owners(), TaskViewScreen::ownersText(screen->loader()->model()->record(0)));
        QLabel* owners = nullptr;
        // The label is found by its text, which starts with "1. ". The last visible match is
        // taken, so no other label on the card may start like that.
        for (QLabel* label : card->findChildren<QLabel*>())
            if (label->isVisible() && label->text().startsWith(QLatin1String("1. ")))
                owners = label;
        QVERIFY(owners);
        const QString text = owners->text();
        QVERIFY2(!text.contains(u'\n'), qPrintable(text));
        // Where the long name is cut depends on the font and the width, so only its start and the
        // closing ellipsis (U+2026) are fixed. "1. Max" makes sure that a good part of the name is
        // left before the cut.
        if (shown.isEmpty())
            QVERIFY2(text.startsWith(QLatin1String("1. Max")) && text.endsWith(QChar(0x2026)), qPrintable(text));
        else
            QCOMPARE(text, shown);
        // A label lower than two line spacings has room for one line only. This catches text
        // wrapped by the label itself, which the check for a line break can't see.
        QVERIFY(owners->height() < 2 * owners->fontMetrics().lineSpacing());
        // The advance is fractional and the label's width a whole number of pixels, so it is
        // rounded up: a text 120.2 wide needs 121.
        QVERIFY2(std::ceil(QFontMetricsF(owners->font()).horizontalAdvance(text)) <= owners->contentsRect().width(), qPrintable(text));
        // Nor is any other text of the card cut by an edge.
        QUENRIDGE_VERIFY_PICTURE(list.root.get(), "task_card_" + QString(QTest::currentDataTag()).replace(", ", "_").replace(' ', '_'),
                                 card);
    }

    // The task list: 1000 wide a grid of cards, 1001 the table; a project opens the project details
    // with its subtasks, a task the task details.
    void taskLayout()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        QVERIFY(!TaskViewScreen::usesTable(1000));
        QVERIFY(TaskViewScreen::usesTable(1001));
        // The list is 32 pixels narrower than the window, so 1032 gives exactly 1000, the widest
        // list that still shows cards. One pixel more, 1033, gives 1001 and the table.
        auto shown = showLeadTaskLists("Task", QSize(1032, 800));
        auto* screen = static_cast<TaskViewScreen*>(shown.screen.data());
        QTRY_VERIFY(!screen->loader()->isLoading());
        testsupport::settle(50);
        QCOMPARE(screen->listWidth(), 1000);
        QVERIFY(screen->grid()->isVisible());
        // The table may not exist yet while cards are shown, so a missing one counts the same as a
        // hidden one.
        QVERIFY(!screen->table() || !screen->table()->isVisible());
        auto* card = static_cast<TaskCard*>(screen->grid()->cardAt(0));
        QVERIFY(card);

        shown.root->resize(1033, 800);
        QTRY_VERIFY(screen->table() && screen->table()->isVisible());
        QVERIFY(!screen->grid()->isVisible());
        QCOMPARE(screen->table()->view()->model()->rowCount(), screen->loader()->model()->rowCount());

        // The project "Office move 2026" with its two subtasks in the list.
        const auto rows = screen->loader()->model()->toArray();
        // Points into the rows array above, which therefore has to stay alive and unchanged until
        // the last use of the project.
        const boost::json::object* project = nullptr;
        for (const auto& row : rows)
            if (json::textOf(row.at("title")) == QLatin1String("Office move 2026"))
                project = &row.as_object();
        QVERIFY(project);
        const auto subtasks = TaskViewScreen::subtasksOf(*project, rows);
        QCOMPARE(subtasks.size(), std::size_t(2));
        ui::Navigator* navigator = shown.root->navigator();
        const int depth = navigator->depth();
        // The position in the loader's array serves as the row in the table. This holds only as
        // long as the table lists the records in the loader's order.
        const int row = int(std::find(rows.begin(), rows.end(), boost::json::value(*project)) - rows.begin());
        QTableView* view = screen->table()->view();
        // The click needs the cell's rectangle within the viewport. Without scrolling there first,
        // a row further down would be clicked outside the visible part and nothing would open.
        view->scrollTo(view->model()->index(row, 1));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 1)).center());
        QTRY_COMPARE(navigator->depth(), depth + 1);
        auto* opened = navigator->topScreen()->findChild<TaskProjectDetailsScreen*>();
        QVERIFY(opened);
        QCOMPARE(opened->findChildren<QFrame*>("subtaskCard").size(), 2);
    }

    // A record created from the list (its bar, or the empty list's button): the list reads its page once,
    // from the server once; the empty list shows the new record.
    void oneReadAfterCreate_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<bool>("changeLog"); // the page comes from the change log, else from "fetchData"
        // Each model runs three times: with rows and the change log, with rows and pages from
        // "fetchData", and with an empty list and the change log.
        for (const char* model : {"Leads", "Task"}) {
            QTest::addRow("%s", model) << model << false << true;
            QTest::addRow("%s, page from fetchData", model) << model << false << false;
            QTest::addRow("%s, empty list", model) << model << true << true;
        }
    }
    void oneReadAfterCreate()
    {
        QFETCH(QString, model);
        QFETCH(bool, empty);
        QFETCH(bool, changeLog);
        testsupport::World world;
        QVERIFY(world.ready());
        if (!changeLog)
            pagesFromFetchData(world);
        noActiveFilter(world);
        // The records go before the screen is shown, so the list never holds a row before the
        // create.
        if (empty)
            world.server().store().records(model).clear();
        auto shown = showLeadTaskLists(model, QSize(900, 700));
        QTRY_VERIFY(!shown.screen->loader()->isLoading());
        QCOMPARE(shown.screen->loader()->model()->rowCount() == 0, empty);
        // Reads still running from the opening would otherwise fall into the counts taken after
        // the form is sent.
        testsupport::settle(100);
        auto* add = shown.screen->findChild<QAbstractButton*>(empty ? QStringLiteral("noDataAddButton") : QStringLiteral("addButton"));
        QVERIFY(add && add->isVisible());
        add->click();
        QTRY_VERIFY(shown.root->navigator()->depth() > 1);
        QWidget* top = shown.root->navigator()->topScreen();
        // The top screen may be the form itself or only contain it, so both are tried.
        auto* form = qobject_cast<FormScreen*>(top);
        if (!form && top)
            form = top->findChild<FormScreen*>();
        QVERIFY(form);
        if (auto* lead = qobject_cast<LeadForm*>(form)) {
            // The states come from a lookup of their own. Sending the form before they arrive
            // would leave it without a status to choose.
            QTRY_VERIFY(lead->statusBox()->count() > 0);
            for (const char* name : {"Name", "Email", "Phone", "Website", "Unit", "Branch", "addressDepartment", "City", "Postal"})
                lead->field(name)->setText(QString::fromLatin1(name).toLower());
        } else {
            auto* task = qobject_cast<TaskForm*>(form);
            QVERIFY(task);
            // The box is enabled some time after the form opens, so the choice of "new" has to
            // wait for that.
            QTRY_VERIFY(task->choiceBox(TaskForm::State)->isEnabled());
            task->subject()->setText(QStringLiteral("Call"));
            task->choose(TaskForm::State, QStringLiteral("new"));
        }
        // The form's lookups are done by now and are dropped here. What remains is the write and
        // whatever the list reads because of it.
        world.server().clearRequests();
        // The spy is in place before the form is sent, since the list may reload while submit() is
        // still running.
        QSignalSpy reads(shown.screen->loader(), &RecordListLoader::reloaded);
        QCoro::waitFor(form->submit());
        QTRY_COMPARE(shown.root->navigator()->depth(), 1);
        // An empty list emits no reload in this case, so its new row is waited for; a list with
        // rows is waited for by its reload.
        if (empty)
            QTRY_COMPARE(shown.screen->loader()->model()->rowCount(), 1);
        else
            QTRY_COMPARE(reads.size(), 1);
        // A second read would come shortly after the first. Without this pause the counts below
        // could be taken too early to notice it.
        testsupport::settle(300);
        QTRY_VERIFY(!shown.screen->loader()->isLoading());
        // The page as the server gives it: from the change log or the module data (the write brings the
        // cache up to date) or from "fetchData"; "isModulesUpdated" only asks, and a failing change log
        // gives nothing.
        const QByteArray key = shown.screen->loader()->dataKey(1).toUtf8();
        int pageReads = 0;
        for (const auto& request : world.server().requests()) {
            // A request counts as a source of the page only if its reply can bring one. When the
            // change log is made to fail, its requests are left out, even if they name the page's
            // key.
            const bool answers = request.path != QLatin1String("api/isModulesUpdated") &&
                (changeLog || request.path != QLatin1String("api/getDataForChangedModels"));
            // A "fetchData" request counts whatever its body holds, so a read of a wrong page is
            // noticed too. Other paths count only when the body names the page's key, such as
            // "LeadsF0P1".
            if (request.path == QLatin1String("api/fetchData") || (answers && request.body.contains(key)))
                ++pageReads;
        }
        // The lead form brings the cache up to date through the change-log sync: with its refetch refused,
        // the page stays as cached (the rows are never dropped) and is not read from the server.
        const bool refusedSync = !changeLog && model == QLatin1String("Leads");
        QCOMPARE(pageReads, refusedSync ? 0 : 1);
        if (refusedSync)
            QVERIFY(shown.screen->loader()->model()->rowCount() > 0);
        // The list reads its page once (the empty list follows the cache the write brought up to date).
        QCOMPARE(reads.size(), empty ? 0 : 1);
    }

    // Cards: an unknown lead state and a missing e-mail read "N/A"; the search "ANN" by name and by
    // e-mail.
    void leadCardsAndSearch()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        noActiveFilter(world);
        auto shown = showLeadTaskLists("Leads", QSize(1400, 900));
        auto* screen = static_cast<LeadsViewScreen*>(shown.screen.data());
        QTRY_VERIFY(!screen->loader()->isLoading());
        // The states are loaded apart from the page and can come after it. getNameById() is asked
        // only when they are there, or "Won" for id 5 would not be found.
        QTRY_VERIFY(!screen->leadStates().empty());
        QCOMPARE(screen->getNameById("9"), QStringLiteral("N/A"));
        QCOMPARE(screen->getNameById("5"), QStringLiteral("Won"));
        QCOMPARE(screen->getNameById("null"), QStringLiteral("N/A"));
        testsupport::settle(50);
        // Each card named below is brought into view and read.
        const auto cardOf = [&](const QString& name) -> LeadCard* {
            // The card is asked for after its row is focused and the layout run at once, so no
            // wait is needed in between. A name that is not in the list gives null, which the loop
            // below reports by name.
            QAbstractItemModel* model = screen->grid()->model();
            for (int row = 0; row < model->rowCount(); ++row)
                if (json::textOf(RecordListModel::recordOf(model->index(row, 0))->at("name")) == name) {
                    screen->grid()->focusRow(row);
                    screen->grid()->doLayout();
                    return static_cast<LeadCard*>(screen->grid()->cardAt(row));
                }
            return nullptr;
        };
        // Each entry pairs a lead with the one getter to read on its card: the state for two of
        // them, the e-mail for "Greenway Grocers". All three are expected to read "N/A".
        const std::tuple<const char*, QString (LeadCard::*)() const> expected[] = {
            {"Omar Farouk", &LeadCard::state}, {"Greenway Grocers", &LeadCard::email}, {"Mila Novak", &LeadCard::state}};
        for (const auto& [name, read] : expected) {
            LeadCard* card = cardOf(QString::fromLatin1(name));
            QVERIFY2(card, name);
            QCOMPARE((card->*read)(), QStringLiteral("N/A"));
        }

        SearchFieldWithFilter* search = screen->searchField();
        search->findChild<QToolButton*>("searchButton")->click();
        auto* field = search->findChild<QLineEdit*>("searchField");
        // The search ignores case and matches inside a word: "ANN" finds "Anne Cho" at the start
        // and "Joanna Miles" in the middle.
        QTest::keyClicks(field, QStringLiteral("ANN"));
        QStringList names;
        // The names are read from the proxy, which holds the rows left by the search; the loader's
        // own model is not narrowed.
        for (int row = 0; row < screen->proxy()->rowCount(); ++row)
            names << json::textOf(RecordListModel::recordOf(screen->proxy()->index(row, 0))->at("name"));
        // Sorted because the test is about which leads are found, not about their order in the
        // list.
        names.sort();
        QCOMPARE(names, (QStringList{"Anne Cho", "Joanna Miles"}));
        auto* menu = search->findChild<QComboBox*>("filterMenu");
        const int email = menu->findText(QStringLiteral("Email"));
        menu->setCurrentIndex(email);
        // QComboBox emits activated() for a choice made by the user, not for setCurrentIndex(), so
        // the signal is sent by hand. The typed "ANN" stays and is now matched against the e-mail,
        // which adds "Victor Lam".
        emit menu->activated(email);
        names.clear();
        for (int row = 0; row < screen->proxy()->rowCount(); ++row)
            names << json::textOf(RecordListModel::recordOf(screen->proxy()->index(row, 0))->at("name"));
        names.sort();
        QCOMPARE(names, (QStringList{"Anne Cho", "Joanna Miles", "Victor Lam"}));
    }

    // Both editors' bodies, member by member.
    void editorBodies_data()
    {
        QTest::addColumn<QString>("model");
        // The choices are written as steps split by ";" and done in order. A number is the index
        // of a criterion box with the ids to select, "type" and "field" set the index of a sorting
        // box. So "0=2,1;type=2" selects the ids 2 and 1 in box 0 and then takes the third sorting
        // type.
        QTest::addColumn<QString>("choices");
        QTest::addColumn<QString>("filters");
        QTest::newRow("leads nothing")
            << "Leads"
            << ""
            << R"([{"value":[],"attribute":"status"},{"value":[],"attribute":"sort_type"},{"value":[],"attribute":"sort_by"}])";
        // The ids keep the order in which they were given, "2" before "1". Index 2 of the sorting
        // type writes "desc" as plain text, while the field left alone stays an empty array.
        QTest::newRow("leads two states, desc")
            << "Leads"
            << "0=2,1;type=2"
            << R"([{"value":["2","1"],"attribute":"status"},{"value":"desc","attribute":"sort_type"},{"value":[],"attribute":"sort_by"}])";
        // Going back to index 0 must turn "asc" into an empty array again and not leave the
        // earlier value behind. Field index 1 is "name".
        QTest::newRow("leads asc then none")
            << "Leads"
            << "type=1;type=0;field=1"
            << R"([{"value":[],"attribute":"status"},{"value":[],"attribute":"sort_type"},{"value":"name","attribute":"sort_by"}])";
        // Criteria without a choice are written all the same, each with an empty array and in a
        // fixed order. They are left out only when a list reads its page under the saved filter.
        QTest::newRow("tasks nothing")
            << "Task"
            << ""
            << R"([{"value":[],"attribute":"task_type"},{"value":[],"attribute":"state"},{"value":[],"attribute":"employee_id"},)"
               R"({"value":[],"attribute":"sort_type"},{"value":[],"attribute":"sort_by"},{"value":[],"attribute":"by"}])";
        // Box 0 writes "employee_id" and box 1 writes "by", so employee 3 can stand in both
        // without one choice removing the other. Box 3 gives the task type 100, and field index 2
        // sorts by "task_type".
        QTest::newRow("tasks same employee twice, by type")
            << "Task"
            << "0=3;1=3;3=100;field=2"
            << R"([{"value":["100"],"attribute":"task_type"},{"value":[],"attribute":"state"},{"value":["3"],"attribute":"employee_id"},)"
               R"({"value":[],"attribute":"sort_type"},{"value":"task_type","attribute":"sort_by"},{"value":["3"],"attribute":"by"}])";
    }
    void editorBodies()
    {
        QFETCH(QString, model);
        QFETCH(QString, choices);
        QFETCH(QString, filters);
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(700, 800));
        // An empty widget serves as the first screen, so the editor lies on top of something and
        // can close when it is saved.
        root->setHome(new QWidget);
        FilterEditorBase* editor = model == QLatin1String("Leads") ? static_cast<FilterEditorBase*>(new LeadsCreateFilterScreen)
                                                                   : static_cast<FilterEditorBase*>(new TaskCreateFilterScreen);
        root->navigator()->push(editor);
        editor->nameEdit()->setText("Open leads");
        // The "nothing" rows have an empty text, which without SkipEmptyParts would give one empty
        // step and touch a criterion box.
        for (const QString& choice : choices.split(';', Qt::SkipEmptyParts)) {
            const QString key = choice.section('=', 0, 0);
            const QString value = choice.section('=', 1);
            if (key == QLatin1String("type"))
                editor->sortingTypeBox()->setCurrentIndex(value.toInt());
            else if (key == QLatin1String("field"))
                editor->sortingFieldBox()->setCurrentIndex(value.toInt());
            else
                editor->criterionBox(key.toInt())->setSelectedIds(value.split(','));
        }
        // The whole body is compared as text, order included. The parts of the filter that the
        // editor doesn't offer are null, unlike a criterion without a choice, which is an empty
        // array.
        QCOMPARE(
            QString::fromStdString(json::serialize(editor->filterBody())),
            QStringLiteral(
                R"({"name":"Open leads","filter_model":"App\\Models\\%1","user_id":1,"filter":{"period":null,"search":null,"filters":%2,"sorting":null}})")
                .arg(model, filters));
        // Saved as the server gets it: {"model": "Filter"} first; the editor closes.
        const int depth = root->navigator()->depth();
        QCoro::waitFor(editor->save());
        const auto sent = world.server().requestsTo("api/create");
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent[0].body.startsWith("{\"model\":\"Filter\",\"name\":\"Open leads\""));
        // One screen less means that the editor closed itself after the save was accepted.
        QTRY_COMPARE(root->navigator()->depth(), depth - 1);
    }

    // The editors' lookups, the dialog (its search keeps hidden ticks, "Done" returns them, a tap beside
    // keeps the old choice), the empty name and a refused or unanswered save.
    void editorDialogAndFailures_data() { models_data(); }
    void editorDialogAndFailures()
    {
        QFETCH(QString, model);
        testsupport::World world;
        QVERIFY(world.ready());
        auto root = testsupport::makeRoot(QSize(700, 800));
        root->setHome(new QWidget);
        ui::Navigator* navigator = root->navigator();
        const bool leads = model == QLatin1String("Leads");
        FilterEditorBase* editor = leads ? static_cast<FilterEditorBase*>(new LeadsCreateFilterScreen)
                                         : static_cast<FilterEditorBase*>(new TaskCreateFilterScreen);
        navigator->push(editor);
        const int statusBox = leads ? 0 : TaskCreateFilterScreen::Status;
        // The options come from the server after the editor is shown. The dialog takes two of them
        // below, so it can't be opened before they are there.
        QTRY_VERIFY(!editor->criterionBox(statusBox)->options().isEmpty());
        if (!leads) {
            QTRY_VERIFY(!editor->criterionBox(TaskCreateFilterScreen::CreatedBy)->options().isEmpty());
            QTRY_COMPARE(editor->criterionBox(TaskCreateFilterScreen::Type)->options().size(), 2); // a lookup of its own
        }
        MultiSelectBox* box = editor->criterionBox(statusBox);
        SelectionDialog* dialog = openSelection(navigator, box);
        QVERIFY(dialog);
        const QString first = box->options().at(0).label;
        const QString second = box->options().at(1).label;
        dialog->setTicked(first, true);
        // The first three letters of the second label, in capitals, show that the search ignores
        // case. The check after it needs labels that differ enough for this text to hide the first
        // one.
        dialog->searchEdit()->setText(second.left(3).toUpper());
        QVERIFY(!dialog->shownLabels().contains(first));
        // Ticked while the first label is hidden by the search. After clearing the search the
        // first tick must still be there, so filtering hides entries without resetting them.
        dialog->setTicked(second, true);
        dialog->searchEdit()->clear();
        QVERIFY(dialog->isTicked(first));
        dialog->done();
        testsupport::settle();
        // Both ids are expected in the order of the options, the one ticked before the search and
        // the one ticked during it.
        QCOMPARE(box->selectedIds(), (QStringList{box->options().at(0).id, box->options().at(1).id}));
        dialog = openSelection(navigator, box);
        dialog->setTicked(first, false);
        // The point lies in the popup's corner, beside the dialog. The tick was removed just
        // before, so two ids left in the box show that closing this way drops the change.
        QTest::mouseClick(navigator->topPopup(), Qt::LeftButton, {}, QPoint(2, 2));
        testsupport::settle();
        QCOMPARE(box->selectedIds().size(), 2);

        // No name: the alert, nothing sent.
        const int depth = navigator->depth();
        editor->saveButton()->click();
        testsupport::settle();
        // Exactly one popup also shows that the selection dialogs opened before are gone. The
        // button found in it is the alert's own.
        QCOMPARE(navigator->popupCount(), 1);
        navigator->topPopup()->findChild<QPushButton*>("emptyNameOk")->click();
        testsupport::settle();
        QVERIFY(world.server().requestsTo("api/create").isEmpty());

        // Refused (422), then not answered: the editor stays with its choices and the message.
        editor->nameEdit()->setText("Mine");
        world.server().setOverride("api/create", {.status = 422, .body = R"({"message":"The name has already been taken."})"});
        QCoro::waitFor(editor->save());
        testsupport::settle();
        // The depth was taken with the editor open, so an equal depth means that it did not close
        // on the refusal.
        QCOMPARE(navigator->depth(), depth);
        QVERIFY(!editor->saving());
        QCOMPARE(box->selectedIds().size(), 2);
        auto* toast = root->findChild<ui::Toast*>();
        QVERIFY(toast && toast->findChild<QLabel*>()->text().startsWith("Failed to save filter: The name has already been taken."));
        world.server().setOverride("api/create", {.closeWithoutReply = -1});
        QCoro::waitFor(editor->save());
        testsupport::settle();
        QCOMPARE(navigator->depth(), depth);
        QCOMPARE(editor->nameEdit()->text(), QStringLiteral("Mine"));
        // The flag has to be cleared when no answer comes as well, or the editor would stay in its
        // saving state.
        QVERIFY(!editor->saving());
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("locale");
        for (const char* state : {"leads-cards", "leads-empty", "tasks-cards", "tasks-table", "leads-editor", "tasks-editor"})
            for (const char* locale : {"en", "ar"})
                QTest::addRow("%s-%s", state, locale) << state << locale;
    }
    void pictures()
    {
        QFETCH(QString, state);
        QFETCH(QString, locale);
        testsupport::World world;
        QVERIFY(world.ready());
        // The cards and the table show the days since the last update, so without a fixed time the
        // pictures would change from day to day.
        Clock::setNow(QDateTime(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC));
        const QString name = "lists-" + state + "-" + locale;
        if (state.endsWith("editor")) {
            auto root = testsupport::makeRoot(QSize(700, 800), locale);
            root->setHome(new QWidget);
            FilterEditorBase* editor = state.startsWith("leads") ? static_cast<FilterEditorBase*>(new LeadsCreateFilterScreen)
                                                                 : static_cast<FilterEditorBase*>(new TaskCreateFilterScreen);
            root->navigator()->push(editor);
            editor->nameEdit()->setText("Open leads");
            const int box = state.startsWith("leads") ? 0 : TaskCreateFilterScreen::Employees;
            QTRY_VERIFY(!editor->criterionBox(box)->options().isEmpty());
            // One option is selected before the dialog opens, so the picture shows a ticked entry
            // beside the others. Its id comes from the loaded options, which is why they are
            // waited for above.
            editor->criterionBox(box)->setSelectedIds({editor->criterionBox(box)->options().at(0).id});
            SelectionDialog* dialog = openSelection(root->navigator(), editor->criterionBox(box));
            QVERIFY(dialog);
            testsupport::settle(100);
            QUENRIDGE_VERIFY_PICTURE(root.get(), name, dialog);
            return;
        }
        const bool tasks = state.startsWith("tasks");
        // With both ways to a page failing, the list has no rows and shows its empty view, as in
        // the rows with status 300 of statusRule().
        if (state == QLatin1String("leads-empty")) {
            pagesFromFetchData(world);
            world.server().setOverride("api/fetchData", {.status = 500, .body = "{}"});
        }
        // Taking off the 32 pixels beside the list, 1400 leaves 1368 and so the table, while 1000
        // leaves 968 and so the cards. Leads have no such switch in these pictures and use 1100.
        auto shown = showLeadTaskLists(tasks ? "Task" : "Leads",
                                       QSize(state == QLatin1String("tasks-table") ? 1400 : (tasks ? 1000 : 1100), 800), locale);
        QTRY_VERIFY(!shown.screen->loader()->isLoading());
        testsupport::settle(150);
        QWidget* window = shown.root.get();
        if (state.endsWith("cards")) {
            QWidget* first = shown.screen->grid()->cardAt(0);
            QUENRIDGE_VERIFY_PICTURE(window, name, first, first);
        } else if (state.endsWith("table")) {
            // The table is built only when it is needed, so it is waited for before its pointer is
            // used.
            QTRY_VERIFY(shown.screen->table());
            testsupport::settle(100);
            QUENRIDGE_VERIFY_PICTURE(window, name, shown.screen->table());
        } else {
            // Of the six states only "leads-empty" gets here: the editors returned above, and the
            // others end in "cards" or "table".
            QUENRIDGE_VERIFY_PICTURE(window, name, shown.screen->emptyView()->addButton());
        }
    }
};

// The class with Q_OBJECT is declared in this .cpp and not in a header, so the moc output has to
// be included at the end, after the class.
QUENRIDGE_TEST_MAIN(TestLeadTaskLists)
#include "tst_lead_task_lists.moc"
