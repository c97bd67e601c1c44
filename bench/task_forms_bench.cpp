// How fast the task forms' employee dialog searches and the task details page their notes, run by hand:
// build/bench/task_forms_bench
//
// Search: the selection dialog over 5,000 employees, open in a window; from a key typed into "Search"
// (a, n, n, then three backspaces) to the next paint of the list's rows.
// Notes: a task whose 20 pages of 10 HTML notes are cached; from scrolling the details screen to its end
// until the page's notes are in and the grown page is drawn, for pages 2 to 20.
#include "bench_support.h"
#include "Api/api_types.h"
#include "modules/task/task_details_screen.h"
#include "ui/dialogs.h"
#include "ui/root.h"
#include "widgets/filters/multi_select_box.h"
#include "widgets/html/note_html_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <vector>

namespace {

// employees() indexes these two tables with a literal 16 and 10, so a change in either table's
// length needs the same change there.
const char* const firstNames[] = {"Anna", "Bob",    "Carla", "Dmitri", "Eve",   "Farid", "Grace", "Hana",
                                  "Ivan", "Joanne", "Karim", "Lena",   "Marta", "Nadia", "Omar",  "Paula"};
const char* const lastNames[] = {"Price", "Stone", "Reyes", "Olsen", "Haddad", "Brown", "Khan", "Meyer", "Novak", "Sato"};

// Ids run from 1 to count. Id 1 becomes "Bob Price 1" and id 16 "Anna Stone 16": the last name
// moves on once per 16 ids. The pairs repeat after 160 ids, so the id at the end is what keeps
// each label distinct.
QList<LookupOption> employees(int count)
{
    QList<LookupOption> options;
    options.reserve(count);
    for (int id = 1; id <= count; ++id)
        options.append(
            {QString::number(id),
             QStringLiteral("%1 %2 %3").arg(QLatin1String(firstNames[id % 16]), QLatin1String(lastNames[(id / 16) % 10])).arg(id)});
    return options;
}

// Ids are page * 10 + i, so page 1 holds 10 to 19 and page 2 holds 20 to 29, and no id occurs on
// two pages. The task_id is that of the task main() opens.
boost::json::array notePage(int page)
{
    boost::json::array rows;
    for (int i = 0; i < 10; ++i) {
        const std::string n = std::to_string(page * 10 + i);
        rows.push_back(
            boost::json::object{{"id", page * 10 + i},
                                {"task_id", 42},
                                {"description", "<p>Note <b>" + n + "</b>: checked the <i>racks</i>.</p><ul><li>Cables</li></ul>"},
                                {"created_at", "2026-03-07T10:15:00.000000Z"}});
    }
    return rows;
}

// sendEvent delivers at once and does not take ownership, so both events can live on the stack.
// Whatever the key handler leaves to the event loop, such as a repaint, is still to come when this
// returns.
void type(QWidget* target, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

// Filled by both measurements and printed only at the end of main(), so a run that fails early
// prints no figures.
bench::Figures figures;

// Needs at least one time. Takes a copy because it sorts; the figures get the times in measured
// order. The median is the element at size / 2: index 9 of the 19 page times is the middle one,
// index 3 of the 6 key times the upper of the two middle ones.
void report(const char* what, const char* figure, std::vector<double> times)
{
    for (double took : times)
        figures.add(figure, took);
    std::sort(times.begin(), times.end());
    std::printf("%-34s median %8.1f ms   max %8.1f ms\n", what, times[times.size() / 2], times.back());
}

} // namespace

int main(int argc, char** argv)
{
    // The platform plugin is chosen while QApplication is constructed, so the default must be set
    // before it. A platform the caller has set stays.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Unbuffered, so that each result shows at once even when the output goes to a pipe.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    QTemporaryDir dir;
    if (!bench::openStores(dir, "task_forms_bench"))
        return 1;
    // As a filter on the application it sees the events of every object in this thread; each
    // measurement sets matches to pick the one whose paint counts.
    bench::PaintProbe probe;
    app.installEventFilter(&probe);

    {
        ui::Root root;
        root.resize(1200, 900);
        auto* home = new QWidget;
        root.setHome(home);
        root.show();
        app.processEvents();
        QElapsedTimer clock;
        // The list's viewport: its rows are drawn there.
        probe.matches = [](QObject* watched) {
            // Top-level objects have no parent, hence the null check first.
            return watched->parent() && watched->parent()->objectName() == QLatin1String("selectionList");
        };
        probe.painted = false;
        clock.start();
        auto* dialog = new SelectionDialog(QStringLiteral("Employees"), employees(5000), {QStringLiteral("7")});
        auto showing = ui::showDialog(home, dialog);
        const double opened = bench::waitForPaint(probe, clock);
        std::printf("%-34s %8.1f ms\n", "dialog open, 5,000 employees", opened);
        figures.add("selection-open-5000", opened);
        std::vector<double> times;
        // The search text becomes a, an, ann, then an, a and empty, so both narrowing and widening
        // the list are timed.
        const std::pair<int, QString> keys[] = {{Qt::Key_A, "a"},        {Qt::Key_N, "n"},        {Qt::Key_N, "n"},
                                                {Qt::Key_Backspace, ""}, {Qt::Key_Backspace, ""}, {Qt::Key_Backspace, ""}};
        for (const auto& [key, text] : keys) {
            // Handles what the previous key left queued, so that a late paint of it does not end
            // this key's timing.
            app.processEvents();
            probe.painted = false;
            clock.restart();
            type(dialog->searchEdit(), key, text);
            times.push_back(bench::waitForPaint(probe, clock));
        }
        report("search keystroke to redraw", "selection-search-keystroke-5000", times);
        dialog->done();
        app.processEvents();
    }

    {
        // All pages are stored before the screen exists; waitFor returns only when each write has
        // finished.
        for (int page = 1; page <= 20; ++page) {
            const QString key = ChildDataKey(QStringLiteral("TaskNote"), QStringLiteral("task_id"), QStringLiteral("42"), page);
            QCoro::waitFor(HiveService::writeData(key, ModuleEntry::make(boost::json::object{{"data", notePage(page)}}, nullptr),
                                                  session::Work::now()));
        }
        ui::Root root;
        root.resize(1000, 700);
        root.show();
        app.processEvents();
        auto* screen = new TaskDetailsScreen(boost::json::object{{"id", 42}, {"title", "Rack move"}, {"task_type", 10}});
        root.setHome(screen);
        while (screen->notes().size() < 10 && !screen->hasError())
            app.processEvents(QEventLoop::AllEvents, 5);
        if (screen->hasError()) {
            std::fprintf(stderr, "task_forms_bench: the first page of notes was not read\n");
            return 1;
        }
        // The scroll bar's range depends on the layout, and the loop below reads it straight away.
        for (int i = 0; i < 20; ++i)
            app.processEvents(); // laid out
        auto* scroll = screen->findChild<QScrollArea*>();
        QScrollBar* bar = scroll->verticalScrollBar();
        std::vector<double> times;
        for (int page = 2; page <= 20; ++page) {
            // A bar already at its end would not change value and so would send no signal. Moving
            // it to the top first, before the clock starts, makes the jump to the end a real
            // change.
            if (bar->maximum() == 0 || bar->value() == bar->maximum())
                bar->setValue(0);
            QElapsedTimer clock;
            clock.start();
            bar->setValue(bar->maximum()); // the end of the list asks for the next page
            while (screen->notes().size() < std::size_t(page * 10)) {
                app.processEvents(QEventLoop::AllEvents, 5);
                // The clock runs from the scroll, so reading the page and drawing it share these
                // 10 seconds.
                if (clock.elapsed() > 10'000) {
                    std::fprintf(stderr, "task_forms_bench: page %d not read\n", page);
                    return 1;
                }
            }
            // The page grown by the new notes, drawn.
            QWidget* body = scroll->widget();
            // Armed only now, so that paints of the body before the notes were in do not count.
            // The pointer is captured by value because the probe outlives this pass of the loop.
            probe.matches = [body](QObject* watched) { return watched == body; };
            probe.painted = false;
            while (!probe.painted && clock.elapsed() < 10'000)
                app.processEvents(QEventLoop::AllEvents, 5);
            if (!probe.painted) {
                std::fprintf(stderr, "task_forms_bench: page %d never drawn (%zu notes, scroll %d of %d)\n", page, screen->notes().size(),
                             bar->value(), bar->maximum());
                return 1;
            }
            const double took = double(clock.nsecsElapsed()) / 1e6;
            times.push_back(took);
            // The longest case: 190 notes are already listed when this page is added.
            if (page == 20)
                std::printf("%-34s %8.1f ms\n", "page 20 appended", took);
        }
        report("notes end of list to page drawn", "task-notes-next-page", times);
    }
    figures.print();
    return 0;
}
