// How fast an SMS conversation of many messages opens at its end, run by hand:
// build/bench/sms_conversation_bench
//
// A conversation of 2,000 and 10,000 messages (half from each side, texts of varied length in the SMS
// text encoding) is opened in a window 1,100 wide; no server is set, so the employee list and the mark
// as read fail at once. Measured: from creating the screen to the first paint of the message list with
// its last message in view, and the resident memory the open conversation adds.
#include "bench_support.h"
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

#include <cstdio>

namespace {

class ListPaint : public QObject {
public:
    QWidget* viewport = nullptr;
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!painted && watched == viewport && event->type() == QEvent::Paint)
            painted = true;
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
    return boost::json::object{{"id", 1}, {"client_name", "Grace Okafor"}, {"client_phone", "+1 416 555 0134"},
                               {"org_phone", "+1 416 555 0100"}, {"status", 0}, {"chatmsgs", std::move(messages)}};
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
    ListPaint probe;
    app.installEventFilter(&probe);
    std::printf("%-10s %12s %12s %10s\n", "messages", "first paint", "memory", "at end");
    for (int count : {2000, 10000, 10000}) {
        RecordMap record = conversation(count);
        ui::Root root;
        root.resize(1100, 820);
        root.show();
        app.processEvents();
        const long before = residentKiB();
        QElapsedTimer clock;
        clock.start();
        auto* screen = new SmschatDetailsScreen(std::move(record), [] {});
        probe.viewport = screen->messageList()->viewport();
        probe.painted = false;
        root.setHome(screen);
        while (!probe.painted)
            app.processEvents(QEventLoop::AllEvents, 5);
        const double first = double(clock.nsecsElapsed()) / 1e6;
        // The slide to the end takes 1 s; then the last message is in view.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 1300)
            app.processEvents(QEventLoop::AllEvents, 5);
        auto* bar = screen->messageList()->verticalScrollBar();
        const long after = residentKiB();
        std::printf("%-10d %9.1f ms %9ld KiB %10s\n", count, first, after - before, bar->value() == bar->maximum() ? "yes" : "no");
        root.setHome(new QWidget);
        app.processEvents();
    }
    return 0;
}
