// How fast the quote list opens over a cached page of 1,000 quotes, and how long a large service
// description takes to become plain text, run by hand: build/bench/quote_list_bench [runs]
//
// "QuoteF0P1" is stored with 1,000 quotes; the list reads it from the cache (requests go to a closed
// port and fail at once). Measured: from creating the screen to the first paint of the table (1,300
// wide) and of a card (900 wide: two columns), as the median of several runs; and the plain text of a
// 100 KB HTML description (the service line's double reading), as the median of several runs.
#include "bench_support.h"
#include "Api/api_types.h"
#include "modules/leads/quote_view_screen.h"
#include "shared/list/record_list_loader.h"
#include "shared/list/record_list_model.h"
#include "shared/screen_parts/html_text.h"
#include "ui/root.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

boost::json::array quoteRows(int count)
{
    boost::json::array rows;
    rows.reserve(std::size_t(count));
    for (int id = count; id >= 1; --id) {
        const std::string n = std::to_string(id);
        rows.push_back(boost::json::object{{"id", id},
                                           {"quote_number", 4000 + id},
                                           {"name", "Client " + n},
                                           {"email", "c" + n + "@example.com"},
                                           {"phone", "+1 416 555 " + std::to_string(1000 + id % 9000)},
                                           {"state", id % 2 ? "new" : "send"},
                                           {"select_leads_or_add", "Leads"},
                                           {"total_cost", id * 10.5},
                                           {"date", "2025-03-05"},
                                           {"valid_until", "2025-06-30"},
                                           {"quote_template_id", id % 3 ? boost::json::value(1) : boost::json::value(nullptr)}});
    }
    return rows;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double firstPaint(QApplication& app, bench::PaintProbe& probe, QSize size)
{
    ui::Root root;
    root.resize(size);
    root.show();
    app.processEvents();
    QElapsedTimer clock;
    probe.painted = false;
    clock.start();
    auto* screen = new QuoteViewScreen;
    root.setHome(screen);
    const double took = bench::waitForPaint(probe, clock);
    if (screen->loader()->model()->rowCount() != 1000)
        std::fprintf(stderr, "quote_list_bench: %d rows shown\n", screen->loader()->model()->rowCount());
    root.setHome(new QWidget);
    app.processEvents();
    return took;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : bench::sized(7, 1);

    QTemporaryDir dir;
    if (!bench::openStores(dir, "quote_list_bench"))
        return 1;
    QCoro::waitFor(CacheHelper::saveData(QStringLiteral("link"), QStringLiteral("http://127.0.0.1:1/"), session::Work::now()));
    QCoro::waitFor(HiveService::writeData(
        QStringLiteral("QuoteF0P1"), ModuleEntry::make(boost::json::object{{"data", quoteRows(1000)}}, nullptr), session::Work::now()));

    bench::PaintProbe probe;
    app.installEventFilter(&probe);
    std::vector<double> table, cards;
    for (int run = 0; run <= runs; ++run) { // run 0 warms up
        probe.matches = [](QObject* watched) {
            auto* viewport = qobject_cast<QWidget*>(watched);
            return viewport && qobject_cast<QTableView*>(viewport->parent());
        };
        const double t = firstPaint(app, probe, QSize(1300, 900));
        probe.matches = bench::isA<QuoteCard>;
        const double c = firstPaint(app, probe, QSize(900, 900));
        if (run > 0) {
            table.push_back(t);
            cards.push_back(c);
        }
    }

    // A 100 KB description: paragraphs with markup and character references.
    QString html;
    for (int i = 0; html.size() < 100 * 1024; ++i)
        html += QStringLiteral("<p>Line %1: <b>deep</b> &amp; <i>careful</i> cleaning of the &lt;unit&gt; &#8212; done.</p>").arg(i);
    std::vector<double> parse;
    qsizetype length = 0;
    for (int run = 0; run < std::max(runs, 5); ++run) {
        QElapsedTimer clock;
        clock.start();
        length = htmlDescriptionText(html).size();
        parse.push_back(double(clock.nsecsElapsed()) / 1e6);
    }

    std::printf("1,000 cached quotes, table at 1300 px: first paint, median of %d: %.1f ms\n", runs, median(table));
    std::printf("1,000 cached quotes, cards at 900 px: first paint, median of %d: %.1f ms\n", runs, median(cards));
    std::printf("plain text of a %lld-character HTML description (%lld characters out): median %.2f ms\n",
                static_cast<long long>(html.size()), static_cast<long long>(length), median(parse));
    std::printf("figure: quote-list-open-1000-table %.1f ms ref - ratio - goal -\n", median(table));
    std::printf("figure: quote-list-open-1000-cards %.1f ms ref - ratio - goal -\n", median(cards));
    std::printf("figure: quote-description-text %.2f ms ref - ratio - goal -\n", median(parse));
    return 0;
}
