// How fast an SMS conversation of many messages opens at its end, run by hand:
// build/bench/sms_conversation_bench [runs]
//
// A conversation of 2,000 and 10,000 messages (half from each side, texts of varied length in the SMS
// text encoding) is opened in a window 1,100 wide; no server is set, so the employee list and the mark
// as read fail at once. Measured, over several runs (medians): from creating the screen to the first paint
// of the message list with the newest (last) message in view; whether the list still moved in the half
// second after that paint (a slide to the end); and the resident memory the open conversation adds. The
// last line is the figure of the 10,000 messages; its reference is a plain window of the same size, from
// show() to its first paint, measured between the runs (the conversation of 2,000 is printed above it).
#include "bench_support.h"
#include "first_frame_ref.h"
#include "modules/sms_chat/SmsChat_details_screen.h"
#include "modules/sms_chat/sms_text.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/local/known_folders.h"
#include "ui/root.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Notes the first paint of the message list that shows its last row.
class NewestInView : public QObject {
public:
    QListView* list = nullptr;
    bool seen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (seen || !list || watched != list->viewport() || event->type() != QEvent::Paint)
            return false;
        const int rows = list->model()->rowCount();
        const QRect last = rows > 0 ? list->visualRect(list->model()->index(rows - 1, 0)) : QRect();
        seen = last.isValid() && list->viewport()->rect().intersects(last);
        return false;
    }
};

RecordMap conversation(int count)
{
    boost::json::array messages;
    messages.reserve(std::size_t(count));
    const QString words = QStringLiteral("Thanks for your message, we will get back to you shortly with the details you asked for. ");
    for (int i = 1; i <= count; ++i) {
        const QString text = QStringLiteral("Message %1: ").arg(i) + words.left(20 + (i * 37) % words.size());
        messages.push_back(boost::json::object{{"msg", faxsms::stringToBase64Url.encode(text).toStdString()},
                                               {"msg_status", i % 2 ? 0 : 30},
                                               {"created_at", "2026-11-01T08:00:00Z"},
                                               {"by", i % 2}});
    }
    return boost::json::object{
        {"id", 1},     {"client_name", "Grace Okafor"},  {"client_phone", "+1 416 555 0134"}, {"org_phone", "+1 416 555 0100"},
        {"status", 0}, {"chatmsgs", std::move(messages)}};
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!bench::openStores(dir, "sms_conversation_bench"))
        return 1;
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    NewestInView probe;
    app.installEventFilter(&probe);
    std::printf("%-10s %16s %12s %8s\n", "messages", "newest in view", "memory", "slid");
    double median10000 = 0;
    std::vector<double> plain;
    for (int count : {bench::sized(2000, 50), bench::sized(10000, 200)}) {
        std::vector<double> times;
        std::vector<long> memories;
        int slid = 0;
        for (int run = 0; run <= runs; ++run) { // run 0 warms the fonts up
            RecordMap record = conversation(count);
            ui::Root root;
            root.resize(1100, 820);
            root.show();
            app.processEvents();
            const long before = residentKiB();
            QElapsedTimer clock;
            clock.start();
            auto* screen = new SmschatDetailsScreen(std::move(record), [] {});
            probe.list = screen->messageList();
            probe.seen = false;
            root.setHome(screen);
            while (!probe.seen && clock.elapsed() < 10000)
                app.processEvents(QEventLoop::AllEvents, 5);
            const double took = double(clock.nsecsElapsed()) / 1e6;
            // Nothing moves after the first frame: the list stays at its end.
            auto* bar = screen->messageList()->verticalScrollBar();
            const int at = bar->value();
            QElapsedTimer settle;
            settle.start();
            while (settle.elapsed() < 500)
                app.processEvents(QEventLoop::AllEvents, 5);
            if (run > 0) {
                times.push_back(probe.seen ? took : -1);
                memories.push_back(residentKiB() - before);
                slid += bar->value() != at || bar->value() != bar->maximum() ? 1 : 0;
            }
            probe.list = nullptr;
            root.setHome(new QWidget);
            app.processEvents();
            if (run > 0)
                plain.push_back(bench::plainWindowFrame(QSize(1100, 820)));
        }
        std::sort(times.begin(), times.end());
        std::sort(memories.begin(), memories.end());
        const double median = times[times.size() / 2];
        std::printf("%-10d %13.1f ms %9ld KiB %5d/%d\n", count, median, memories[memories.size() / 2], slid, runs);
        if (count == bench::sized(10000, 200))
            median10000 = median;
    }
    std::sort(plain.begin(), plain.end());
    const double reference = plain[plain.size() / 2];
    std::printf("a plain window of 1100 x 820, first frame: median %.1f ms\n", reference);
    std::printf("figure: sms-open-10000 %.1f ms ref %.1f ratio %.2f goal 50\n", median10000, reference, median10000 / reference);
    return 0;
}
