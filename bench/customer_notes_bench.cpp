// How fast a customer's Notes tab shows a large cached page of notes, run by hand:
// build/bench/customer_notes_bench
//
// The customer's first page of notes is stored with 100 or 1,000 HTML notes, so the tab reads it from
// the cache without a request. Measured: from creating the details screen on its Notes tab to the first
// paint of a note, and the resident memory the open screen adds.
#include "bench_support.h"
#include "Api/api_types.h"
#include "modules/customer/customer_details_screen.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/local/known_folders.h"
#include "ui/root.h"
#include "widgets/html/note_html_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <cstdio>

namespace {

class NotePaint : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!painted && event->type() == QEvent::Paint && watched->parent()
            && qobject_cast<NoteHtmlView*>(watched->parent()))
            painted = true; // the browser's viewport
        return false;
    }
};

boost::json::array notes(int count)
{
    boost::json::array rows;
    rows.reserve(std::size_t(count));
    for (int id = count; id >= 1; --id) {
        const std::string n = std::to_string(id);
        rows.push_back(boost::json::object{
            {"id", id}, {"customer_id", 57},
            {"notes", "<p>Visit <b>" + n + "</b>: replaced the <i>filter</i> and checked the unit.</p>"
                      "<ul><li>Parts ordered</li><li>Follow-up in two weeks</li></ul>"},
            {"created_at", "2026-03-07T10:15:00.000000Z"}});
    }
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir dir;
    if (!bench::openStores(dir, "customer_notes_bench"))
        return 1;
    NotePaint probe;
    app.installEventFilter(&probe);
    const RecordMap customer{{"id", 57}, {"account_id", 4057}, {"name", "Person 57"}, {"is_business", 0}};
    std::printf("%-8s %14s %12s\n", "notes", "first paint", "memory");
    for (int count : {100, 1000}) {
        ui::Root root;
        root.resize(1400, 900);
        root.show();
        app.processEvents();
        const QString key = ChildDataKey(QStringLiteral("CustomerNote"), QStringLiteral("customer_id"), QStringLiteral("57"), 1);
        QCoro::waitFor(HiveService::writeData(key, ModuleEntry::make(boost::json::object{{"data", notes(count)}}, nullptr)));
        const long before = residentKiB();

        QElapsedTimer clock;
        probe.painted = false;
        clock.start();
        auto* screen = new CustomerDetailsScreen(customer);
        screen->tabs()->setCurrentIndex(CustomerDetailsScreen::NotesTab);
        root.setHome(screen);
        while (!probe.painted || screen->isNotesLoading)
            app.processEvents(QEventLoop::AllEvents, 5);
        const double took = double(clock.nsecsElapsed()) / 1e6;
        if (screen->notes.size() != std::size_t(count))
            std::fprintf(stderr, "customer_notes_bench: %zu notes read of %d\n", screen->notes.size(), count);
        app.processEvents();
        std::printf("%-8d %11.1f ms %9ld KiB\n", count, took, residentKiB() - before);
        root.setHome(new QWidget);
        app.processEvents();
    }
    return 0;
}
