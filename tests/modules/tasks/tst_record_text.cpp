// Record values with markup on the lead, task and time screens: a card, the details and the time-off
// calendar show `<b>B</b><img …>&amp;` as written. Labels that show it never guess rich text, and a
// tooltip that carries it is escaped, so Qt neither draws the markup nor opens the picture's path.
#include "test_main.h"
#include "core/clock.h"
#include "core/json.h"
#include "modules/leads/leads_details_screen.h"
#include "modules/leads/leads_module.h"
#include "modules/leads/leads_view_screen.h"
#include "modules/schedule/day_details_screen.h"
#include "modules/task/task_details_screen.h"
#include "modules/task/task_view_screen.h"
#include "modules/task/tasks_module.h"
#include "modules/timeoff/new_availability_request_screen.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "widgets/calendar/month_calendar.h"

#include "screenshot.h"
#include "world.h"

#include <devserver.h>

#include <QHelpEvent>
#include <QLabel>
#include <QTest>
#include <QToolTip>

namespace {

// Holds a tag, a picture with a file path and an entity. The quotes in it mean it cannot be pasted
// into JSON as it stands, and the "<b>B</b>" part is what walk() searches for.
const QString marker = QStringLiteral(R"(<b>B</b><img src="file:///nonexistent/x.png">&amp;)");

// The marker as a JSON text.
std::string markerJson()
{
    // Serializing adds the outer quotes and escapes the inner ones, so the result stands as a
    // whole JSON value.
    return json::serialize(json::toJson(marker));
}

// Builds a record from a template in which each @ stands for the marker. {"id":1,"name":@} gets
// the quoted, escaped text as its name, so a shape writes @ without quotes of its own. The result
// is used unchecked: a shape must be valid JSON with an object at the top.
boost::json::object markedRecord(const char* shape)
{
    QString text = QString::fromLatin1(shape);
    text.replace(QStringLiteral("@"), QString::fromStdString(markerJson()));
    return json::parse(text.toStdString())->as_object();
}

// What under `scope` shows the marker: every label holding it, and whether any label or tooltip would
// render it as markup.
struct RichTexts {
    // Proves there was something to judge: with no label found, an empty `rendered` would say
    // nothing.
    int labels = 0;
    QStringList rendered;
};

// Searches all levels below `scope`, but not `scope` itself. Labels are judged by their text
// format and tooltips by their text, because a tooltip has no format to set.
RichTexts walk(const QWidget* scope)
{
    RichTexts shown;
    for (const QLabel* label : scope->findChildren<QLabel*>()) {
        // text() returns the string as it was set, whatever the format, so a label that would draw
        // the markup is found as well.
        if (!label->text().contains(QStringLiteral("<b>B</b>")))
            continue;
        ++shown.labels;
        // A QLabel starts as Qt::AutoText, which guesses from the content and would take the
        // marker for rich text. Only an explicit PlainText passes.
        if (label->textFormat() != Qt::PlainText)
            shown.rendered << QStringLiteral("label ") + label->objectName();
    }
    // Qt guesses the format of a tooltip too. An escaped one holds "&lt;b&gt;" and does not match
    // here.
    for (const QWidget* widget : scope->findChildren<QWidget*>())
        if (widget->toolTip().contains(QStringLiteral("<b>B</b>")))
            shown.rendered << QStringLiteral("tooltip of ") + widget->objectName();
    return shown;
}

} // namespace

// Each row builds one screen or card from marked records and leaves it in `shown`. The shared end
// of shownLiterally() then walks that widget, so a new case needs only a row name and a branch.
class TestRecordText : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        leads::registerModule();
        tasks::registerModule();
    }
    // Runs after each row, also when a failed check has left the test function early, so the fixed
    // time does not reach the next row.
    void cleanup() { Clock::setNow(std::nullopt); }

    void shownLiterally_data()
    {
        QTest::addColumn<QString>("screen");
        // The names are also the values the branches compare with. "time-off requests" has no
        // comparison of its own and takes the final else, as would a new name without a branch.
        for (const char* screen : {"lead card", "lead details", "task card", "task details", "day details", "time-off requests"})
            QTest::newRow(screen) << screen;
    }
    void shownLiterally()
    {
        QFETCH(QString, screen);
        testsupport::World world;
        QVERIFY(world.ready());
        // The same day as the dated records below and as the calendar dot that is looked up.
        Clock::setNow(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
        auto root = testsupport::makeRoot(QSize(1000, 900));
        root->setHome(new QWidget);
        QWidget* shown = nullptr;
        if (screen == QLatin1String("lead card")) {
            auto* list = new LeadsViewScreen;
            root->navigator()->push(list);
            // Bound by hand rather than filled from the server, and walked alone, so whatever else
            // the list shows does not count.
            auto* card = new LeadCard(list, list);
            card->bind(markedRecord(R"({"id":1,"name":@,"email":@,"phone":@,"status":1})"), 0);
            QCOMPARE(card->name(), marker);
            shown = card;
        } else if (screen == QLatin1String("lead details")) {
            shown = new LeadsDetailsScreen(markedRecord(
                R"({"id":1,"name":@,"email":@,"phone":@,"fax_number":@,"website":@,"organization_name":@,"department":@,
                    "employees":[{"id":1,"name":@}],"addresses":[{"unit":@,"city":@,"branch":@,"department":@,"postal":@}]})"));
            root->navigator()->push(shown);
        } else if (screen == QLatin1String("task card")) {
            auto* card = new TaskCard;
            card->bind(markedRecord(R"({"id":1,"title":@,"state":@,"priority":@,"due_date":@,"employees":[{"name":@}]})"), 1);
            QCOMPARE(card->title(), marker);
            shown = card;
            root->navigator()->push(card);
        } else if (screen == QLatin1String("task details")) {
            // An array of one subtask. The owners' text passed with it is the marker too, so the
            // card, the project's fields and the owners are tested together.
            boost::json::array subtasks{markedRecord(R"({"id":2,"title":@,"state":@,"priority":@,"due_date":@,"employees":[{"name":@}]})")};
            // This has to pass the owners as ready text, since the constructor takes them apart
            // from the record.
            shown = new TaskProjectDetailsScreen(markedRecord(R"({"id":1,"title":@,"state":@,"priority":@,"due_date":@,"task_type":100})"),
                                                 subtasks, marker);
            root->navigator()->push(shown);
        } else if (screen == QLatin1String("day details")) {
            // One event of each of three types, all on the day the screen is opened for.
            boost::json::array events{
                markedRecord(R"({"date":"2026-12-14","type":"time_off","data":{"id":1,"type":@,"status":@,"availability":@}})"),
                markedRecord(R"({"date":"2026-12-14","type":"reminder","data":{"model":@,"description":@,"remind_at_date":@}})"),
                markedRecord(R"({"date":"2026-12-14","type":"time_sheet","data":{"start_time":@,"end_time":@}})")};
            shown = new DayDetailsScreen(QDate(2026, 12, 14), events);
            root->navigator()->push(shown);
        } else {
            // One employee's reason on the approver's calendar: the card and the day's dot.
            world.server().setOverride(
                "api/fetchData",
                {.body =
                     QByteArray(
                         R"({"data":{"data":[{"id":9,"date":"2026-12-14","type":"x","status":"pending","employee_id":5,"availability":)") +
                     QByteArray::fromStdString(markerJson()) + "}]}}"});
            auto* requests = new NewAvailabilityRequestScreen;
            root->navigator()->push(requests);
            // The record comes over the server, so the dot is looked up only once the day list
            // holds it.
            QTRY_COMPARE(requests->dayList().size(), std::size_t(1));
            MonthCalendar* calendar = requests->calendar();
            const QPoint dot = calendar->dotCentre(QDate(2026, 12, 14), 0).toPoint();
            // The event Qt sends when the pointer rests on a widget, here aimed at the dot. walk()
            // reads only the toolTip() property, so a tooltip shown for a position has to be asked
            // for like this.
            QHelpEvent help(QEvent::ToolTip, dot, calendar->mapToGlobal(dot));
            QCoreApplication::sendEvent(calendar, &help);
            QTRY_VERIFY(QToolTip::isVisible());
            QVERIFY2(!QToolTip::text().contains(QStringLiteral("<b>B</b>")), qPrintable(QToolTip::text()));
            // The check above would also pass for a tooltip without the reason. This one proves
            // the reason is there, in escaped form.
            QVERIFY(QToolTip::text().contains(QStringLiteral("&lt;b&gt;B&lt;/b&gt;")));
            QToolTip::hideText();
            shown = requests;
        }
        testsupport::settle(100);
        // A details screen shows its record once its lookups have answered: slower on a loaded machine.
        RichTexts found;
        // Each try walks again and stores its result, so the next check judges the same walk that
        // ended the wait.
        QTRY_VERIFY2((found = walk(shown)).labels > 0, "the marker is shown somewhere");
        QVERIFY2(found.rendered.isEmpty(), qPrintable(found.rendered.join(QStringLiteral(", "))));
    }
};

QUENRIDGE_TEST_MAIN(TestRecordText)
#include "tst_record_text.moc"
