// The chat room over a room of 10,000 messages (texts of varying length, images and documents), run by
// hand: build/bench/chat_room_bench
//
// Measured: from handing the room its newest-messages answer to the first paint of the list; the time of
// each frame while the list scrolls from the newest to the oldest message (mean and 99th percentile);
// and the resident memory the open room adds.
#include "bench_support.h"
#include "core/json.h"
#include "endpoints/chat_peer.h"
#include "modules/chatV2/chat_message_list.h"
#include "modules/chatV2/chat_screen.h"
#include "modules/chatV2/websocket_manager.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "world.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace {

// The room's answer as the chat server sends it.
boost::json::array messages(int count)
{
    static const char* images[] = {"chat/site-photo.png", "chat/whiteboard.png", "carousel/portal.jpg", "carousel/support.jpg", "carousel/welcome.jpg"};
    boost::json::array out;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (int i = 0; i < count; ++i) {
        boost::json::object body{{"audio", nullptr}, {"photo", nullptr}, {"document", nullptr}, {"text", ""}};
        if (i % 10 == 3) {
            boost::json::array photos;
            for (int p = 0; p <= i % 5; ++p)
                photos.emplace_back(images[p]);
            body["photo"] = std::move(photos);
        } else if (i % 10 == 7) {
            body["document"] = boost::json::array{"chat/service-agreement.pdf"};
        } else {
            body["text"] = QStringLiteral("Message %1 %2").arg(i + 1).arg(QStringLiteral("lorem ipsum ").repeated(i % 13)).toStdString();
        }
        const QByteArray encoded = QByteArray::fromStdString(json::serialize(body)).toBase64();
        out.push_back(boost::json::object{{"id", i + 1}, {"room_id", 1}, {"username", i % 3 ? "staff" : "admin"},
                                          {"message", encoded.toStdString()}, {"created_at", now - qint64(count - i) * 60'000}});
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    testsupport::World world;
    if (!world.ready()) {
        std::fprintf(stderr, "the test world did not start\n");
        return 1;
    }
    WebSocketManager manager; // outlives the room
    ui::Root root;
    root.resize(900, 760);
    root.show();
    const boost::json::object frame{{"event", "last_messages_in_room"}, {"data", messages(10'000)}};
    QTest::qWait(100);
    const long before = residentKiB();

    auto* room = new ChatScreen(QStringLiteral("1"), QStringLiteral("Support team"), QStringLiteral("admin"), QString(),
                                QStringLiteral("Group chat"), ChatScreen::Timings{std::chrono::hours(1), std::chrono::hours(1)}, &manager);
    root.navigator()->push(room);
    QTest::qWait(50);
    auto* view = room->messageView();
    QElapsedTimer timer;
    timer.start();
    for (const auto& m : frame.at("data").as_array())
        (void)ChatMessageEntry::parse(m.as_object());
    const double parsing = timer.nsecsElapsed() / 1e6;
    timer.restart();
    room->_handleWebSocketMessage(frame);
    const double handled = timer.nsecsElapsed() / 1e6;
    QCoreApplication::processEvents();
    view->viewport()->repaint();
    const double firstPaint = timer.nsecsElapsed() / 1e6;

    // From the newest message to the oldest, one wheel step (120 px) per frame.
    std::vector<double> frames;
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    while (bar->value() > 0) {
        timer.restart();
        bar->setValue(std::max(0, bar->value() - 120));
        view->viewport()->repaint();
        frames.push_back(timer.nsecsElapsed() / 1e6);
        QCoreApplication::processEvents();
    }
    const long after = residentKiB();
    std::sort(frames.begin(), frames.end());
    const double mean = std::accumulate(frames.begin(), frames.end(), 0.0) / std::max<std::size_t>(1, frames.size());
    const double p99 = frames.empty() ? 0 : frames[std::min(frames.size() - 1, std::size_t(frames.size() * 0.99))];
    std::printf("chat room, %d messages\n", int(room->messages().size()));
    std::printf("  reading the 10,000 entries alone: %.1f ms\n", parsing);
    std::printf("  first paint: %.1f ms (the answer read and listed in %.1f ms)\n", firstPaint, handled);
    std::printf("  scrolling: %zu frames, mean %.2f ms, 99th percentile %.2f ms, worst %.2f ms\n", frames.size(), mean, p99,
                frames.empty() ? 0 : frames.back());
    std::printf("  memory added: %.1f MB\n", (after - before) / 1024.0);
    return 0;
}
