// The chat room over rooms of 100, 1,000 and 10,000 messages (texts of varying length, images and
// documents, "created_at" as ISO-8601 text as the chat server sends it), run by hand:
// build/bench/chat_room_bench
//
// Measured:
// - opening, the first in the process (no bubble drawn yet): from handing the room its newest-messages
//   answer (10,000) to the first paint of the list; later openings are printed beside it;
// - the time of each frame while that list scrolls from the newest message to near the oldest (mean
//   and 99th percentile) and the resident memory the open room adds;
// - one incoming message: from handing the open room a "chat_message" to the list painted again at its
//   end, against a plain QListView scrolled by the pixel over a QStandardItemModel of as many wrapped
//   text rows, each with its height measured once and kept (as the room keeps its bubbles' heights),
//   taking one appended row (its height measured) and going to its end, warm, measured in the same
//   run (medians);
// - rooms of 10,000 messages in each script (Latin, CJK, emoji, Tibetan, and a mix of scripts, words of 1 to
//   3 letters or symbols, as many words a message as in the Latin room), each against the Latin room in the
//   same run: the first opening in a fresh process against Latin's in a fresh process (its script's fonts
//   loaded in the figure; median of three processes), the opening again (warm), one change of the window's
//   width with the room open at its end, a repaint of the room at rest, a 120 px scroll step (per frame, median
//   and 99th percentile, and the 99th percentile against 16 ms), paging up through a newly opened room to its
//   top (a page step and its paint, median and 99th percentile) and a 120 px wheel step from the end of a
//   newly opened room and its paint (median of 40); the first opening of each script in a fresh process that
//   opened a Latin room before, as a user meets it (against a second Latin room there; median of three
//   processes), and the heap its rooms leave once closed (against the Latin rooms');
// - one incoming message of 12,000 and 48,000 UTF-16 units of emoji sequences, with and without spaces, of
//   200,000 and 2,000,000 characters without a space, and of 2,000,000 units of emoji sequences with spaces,
//   from handing it to the open room to the room painted at its end, against a Latin message of as many
//   characters with spaces (and the memory, resident and heap, the last still holds once its room is closed);
//   and the first message of 2,000,000 units of emoji with spaces of a fresh process that opened a Latin room
//   and took a Latin one of as many characters (median of three processes).
// Each figure line names its limit and whether it was met. QUENRIDGE_BENCH_SMOKE=1: small rooms and few rounds.
// `chat_room_bench --open <script>` opens one room of that script and prints its opening, `--first <script>`
// does so after a Latin room, `--first-long` takes the long Latin and emoji messages after a Latin room (for the
// fresh process figures); `--rooms <script>` prints the Latin room's figures and that script's alone.
#include "bench_support.h"
#include "core/json.h"
#include "modules/chatV2/chat_message_list.h"
#include "modules/chatV2/chat_screen.h"
#include "modules/chatV2/websocket_manager.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "world.h"

#include <QApplication>
#include <QDateTime>
#include <QProcess>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QListView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <numeric>

namespace {

const int rounds = bench::sized(21, 3); // incoming messages timed per room size

// "created_at" as the server writes it: UTC, microseconds, "Z".
std::string isoStamp(qint64 epochMs)
{
    return QDateTime::fromMSecsSinceEpoch(epochMs, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz000Z")).toStdString();
}

QString textOf(int i)
{
    return QStringLiteral("Message %1 %2").arg(i + 1).arg(QStringLiteral("lorem ipsum ").repeated(i % 13));
}

// The script of a room's texts.
enum class Script { Latin, Cjk, Emoji, Tibetan, Mixed };

// A text of a room in a script, as many words as textOf(i) has: ideographs and kana without spaces, emoji
// between spaces, Tibetan syllables between tshegs, or words of several scripts between spaces.
QString textOf(int i, Script script)
{
    if (script == Script::Latin)
        return textOf(i);
    static const QStringList cjk{QStringLiteral("会议"), QStringLiteral("明天"),       QStringLiteral("下午"), QStringLiteral("三点"),
                                 QStringLiteral("开始"), QStringLiteral("请带"),       QStringLiteral("合同"), QStringLiteral("谢谢"),
                                 QStringLiteral("客户"), QStringLiteral("发票"),       QStringLiteral("已付"), QStringLiteral("会議"),
                                 QStringLiteral("です"), QStringLiteral("ありがとう"), QStringLiteral("확인"), QStringLiteral("감사")};
    static const QStringList emoji{QStringLiteral("👍"),      QStringLiteral("🎉"), QStringLiteral("😀"),        QStringLiteral("🚗"),
                                   QStringLiteral("❤️"), QStringLiteral("🙏"), QStringLiteral("😂😂"),       QStringLiteral("🔥"),
                                   QStringLiteral("✅"),      QStringLiteral("📎"), QStringLiteral("👋🏽"), QStringLiteral("🇸🇦"),
                                   QStringLiteral("☕"),      QStringLiteral("📅"), QStringLiteral("🤝"),     QStringLiteral("💡")};
    static const QStringList tibetan{QStringLiteral("བཀྲ"),  QStringLiteral("ཤིས"), QStringLiteral("བདེ"), QStringLiteral("ལེགས"),
                                     QStringLiteral("ཐུགས"), QStringLiteral("རྗེ"),  QStringLiteral("ཆེ"),  QStringLiteral("ལགས"),
                                     QStringLiteral("ཁྱེད"),  QStringLiteral("རང"), QStringLiteral("སྐུ"),  QStringLiteral("ཁམས"),
                                     QStringLiteral("བཟང"), QStringLiteral("པོ"),  QStringLiteral("ཡིན"), QStringLiteral("ནམ")};
    static const QStringList mixed{
        QStringLiteral("invoice"), QStringLiteral("فاتورة"), QStringLiteral("会议"),    QStringLiteral("👍"),
        QStringLiteral("བཀྲ་ཤིས"),   QStringLiteral("नमस्ते"),   QStringLiteral("paid"),    QStringLiteral("شكرا"),
        QStringLiteral("明天"),    QStringLiteral("🎉🎉"),     QStringLiteral("Привет"),  QStringLiteral("ありがとう"),
        QStringLiteral("ལེགས"),     QStringLiteral("١٢٣٤"),   QStringLiteral("Room 4B"), QStringLiteral("🚗")};
    const QStringList& words = script == Script::Cjk ? cjk : script == Script::Emoji ? emoji : script == Script::Tibetan ? tibetan : mixed;
    const QString between = script == Script::Cjk ? QString() : script == Script::Tibetan ? QStringLiteral("་") : QStringLiteral(" ");
    QString text = QString::number(i + 1);
    for (int w = 0; w < 1 + 2 * (i % 13); ++w) {
        text += w == 0 ? QStringLiteral(" ") : between;
        text += words[(i * 7 + w * 3) % words.size()];
        if (script == Script::Tibetan && w % 6 == 5)
            text += QStringLiteral("། ");
        if (script == Script::Cjk && w % 8 == 7)
            text += QStringLiteral("。");
    }
    return text;
}

// One message of the room as the chat server sends it.
boost::json::object serverMessage(int i, qint64 at, Script script = Script::Latin)
{
    static const char* images[] = {"chat/site-photo.png", "chat/whiteboard.png", "carousel/portal.jpg", "carousel/support.jpg",
                                   "carousel/welcome.jpg"};
    boost::json::object body{{"audio", nullptr}, {"photo", nullptr}, {"document", nullptr}, {"text", ""}};
    if (i % 10 == 3) {
        boost::json::array photos;
        for (int p = 0; p <= i % 5; ++p)
            photos.emplace_back(images[p]);
        body["photo"] = std::move(photos);
    } else if (i % 10 == 7) {
        body["document"] = boost::json::array{"chat/service-agreement.pdf"};
    } else {
        body["text"] = textOf(i, script).toStdString();
    }
    const QByteArray encoded = QByteArray::fromStdString(json::serialize(body)).toBase64();
    return boost::json::object{{"id", i + 1},
                               {"room_id", 1},
                               {"username", i % 3 ? "staff" : "admin"},
                               {"message", encoded.toStdString()},
                               {"created_at", isoStamp(at)},
                               {"updated_at", isoStamp(at)}};
}

// The room's newest-messages answer: count messages a minute apart, up to a minute ago.
boost::json::object newestPage(int count, qint64 now, Script script = Script::Latin)
{
    boost::json::array out;
    for (int i = 0; i < count; ++i)
        out.push_back(serverMessage(i, now - qint64(count - i) * 60'000, script));
    return {{"event", "last_messages_in_room"}, {"data", std::move(out)}};
}

// A live message of another user.
boost::json::object incoming(int i, qint64 at)
{
    boost::json::object data = serverMessage(i, at);
    data.erase("room_id");
    data["room"] = 1;
    data["username"] = "staff";
    return {{"event", "chat_message"}, {"data", std::move(data)}};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The heap in use, in MB: what a closed room still holds shows here, whatever the allocator gave back.
// Large blocks (a decoded emoji bitmap among them) are mapped apart from the arena and count too.
double heapMB()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// The processor time of this thread: on a busy machine, the part of the wall time the work itself took.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double msSince(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// The open room of `count` messages; nullptr when it did not open.
ChatScreen* openRoom(ui::Root& root, WebSocketManager& manager, int count, qint64 now, double* firstPaint = nullptr, double* cpu = nullptr,
                     Script script = Script::Latin)
{
    auto* room = new ChatScreen(QStringLiteral("1"), QStringLiteral("Support team"), QStringLiteral("admin"), QString(),
                                QStringLiteral("Group chat"), ChatScreen::Timings{std::chrono::hours(1), std::chrono::hours(1)}, &manager);
    root.navigator()->push(room);
    QTest::qWait(50);
    const boost::json::object frame = newestPage(count, now, script);
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = threadCpuMs();
    room->_handleWebSocketMessage(frame);
    QCoreApplication::processEvents();
    room->messageView()->viewport()->repaint();
    if (firstPaint)
        *firstPaint = msSince(timer);
    if (cpu)
        *cpu = threadCpuMs() - cpuBefore;
    QTest::qWait(400); // the fade-in ends
    return room;
}

// One incoming message of the open room, median of `rounds`.
double incomingMessage(ChatScreen* room, int count, qint64 now)
{
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        const boost::json::object frame = incoming(count + r, now + r);
        QElapsedTimer timer;
        timer.start();
        room->_handleWebSocketMessage(frame);
        QCoreApplication::processEvents();
        room->messageView()->viewport()->repaint();
        times.push_back(msSince(timer));
    }
    return median(times);
}

// The reference: a QListView over as many wrapped text rows of kept heights taking one appended row,
// going to its end.
double referenceInsert(ui::Root& root, int count)
{
    QListView view(&root);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setWordWrap(true);
    view.setGeometry(root.rect());
    const int width = view.viewport()->width() - 24;
    const QFontMetrics metrics(view.font());
    const auto row = [&metrics, width](const QString& text) {
        auto* item = new QStandardItem(text);
        item->setData(QSize(width, metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text).height() + 16),
                      Qt::SizeHintRole);
        return item;
    };
    QStandardItemModel model;
    for (int i = 0; i < count; ++i)
        model.appendRow(row(textOf(i)));
    view.setModel(&model);
    view.show();
    view.scrollToBottom();
    QTest::qWait(50);
    for (int r = 0; r < 3; ++r) { // warm
        model.appendRow(row(textOf(count + r)));
        view.scrollToBottom();
        QCoreApplication::processEvents();
        view.viewport()->repaint();
    }
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        model.appendRow(row(textOf(count + 3 + r)));
        view.scrollToBottom();
        QCoreApplication::processEvents();
        view.viewport()->repaint();
        times.push_back(msSince(timer));
    }
    return median(times);
}

// A figure against its reference, with the limit it is held to (in ms).
void figure(const std::string& name, double value, double ref, double limit)
{
    std::printf("figure: %s %.2f ms ref %.2f ratio %.2f limit %.2f ms %s\n", name.c_str(), value, ref, value / ref, limit,
                value <= limit ? "met" : "missed");
}

// The limits: a frame within twice the Latin frame (so within 16 ms while that is under 8 ms); an opening or
// a width change within 1.5 times the Latin one or 50 ms more, whichever is larger; one message within twice
// the Latin body of its length or 300 ms more, whichever is larger.
double frameLimit(double latin)
{
    return 2 * latin;
}
double openLimit(double latin)
{
    return std::max(1.5 * latin, latin + 50);
}
double messageLimit(double latin)
{
    return std::max(2 * latin, latin + 300);
}

// The median and the 99th percentile of frame times.
struct Frames {
    double median = 0;
    double p99 = 0;
};

Frames framesOf(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    if (times.empty())
        return {};
    return {times[times.size() / 2], times[std::min(times.size() - 1, std::size_t(times.size() * 0.99))]};
}

// One change of the window's width with the open room at its end: from the resize to the list painted again.
double widthChange(ui::Root& root, ChatScreen* room, int width)
{
    room->messageView()->scrollToBottom();
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    root.resize(width, root.height());
    QCoreApplication::processEvents();
    room->messageView()->viewport()->repaint();
    return msSince(timer);
}

// A room's openings, its width change and its frames.
struct RoomTimes {
    double open = 0;     // the first in this process
    double warmOpen = 0; // again
    double widthChange = 0;
    Frames repaint;   // at rest
    Frames scroll;    // a 120 px step
    Frames paging;    // a page up and its paint, from the end to the top, no line drawn before
    double wheel = 0; // a 120 px wheel step from the end and its paint, no line drawn before (median)
};

RoomTimes scriptRoom(ui::Root& root, WebSocketManager& manager, int count, qint64 now, Script script)
{
    RoomTimes times;
    ChatScreen* room = openRoom(root, manager, count, now, &times.open, nullptr, script);
    const int width = root.width();
    times.widthChange = widthChange(root, room, width - 180);
    root.resize(width, root.height());
    QTest::qWait(50);
    root.navigator()->pop();
    QTest::qWait(50);
    room = openRoom(root, manager, count, now, &times.warmOpen, nullptr, script);
    auto* view = room->messageView();
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    std::vector<double> frames;
    QElapsedTimer timer;
    for (int r = 0; r < bench::sized(60, 5); ++r) {
        timer.restart();
        view->viewport()->repaint();
        frames.push_back(msSince(timer));
    }
    times.repaint = framesOf(frames);
    frames.clear();
    for (int r = 0; r < bench::sized(300, 20) && bar->value() > 0 && !room->isLoadingMore(); ++r) {
        timer.restart();
        bar->setValue(std::max(0, bar->value() - 120));
        view->viewport()->repaint();
        frames.push_back(msSince(timer));
        QCoreApplication::processEvents();
    }
    times.scroll = framesOf(frames);
    root.navigator()->pop();
    QTest::qWait(50);

    // The room opened again at its end (a closed room keeps no painted line, so every row is new): `step`
    // and the paint after it, timed until the top, the room asking for older messages, or `most` steps.
    const auto stepping = [&](int most, const auto& step) {
        ChatScreen* opened = openRoom(root, manager, count, now, nullptr, nullptr, script);
        auto* list = opened->messageView();
        QScrollBar* scroll = list->verticalScrollBar();
        scroll->setValue(scroll->maximum());
        QCoreApplication::processEvents();
        std::vector<double> taken;
        QElapsedTimer clock;
        for (int r = 0; r < most && scroll->value() > 0 && !opened->isLoadingMore(); ++r) {
            clock.restart();
            step(list, scroll);
            list->viewport()->repaint();
            taken.push_back(msSince(clock));
            QCoreApplication::processEvents();
        }
        root.navigator()->pop();
        QTest::qWait(50);
        return taken;
    };
    // Paging up through the room to its top.
    times.paging = framesOf(stepping(
        INT_MAX, [](QAbstractScrollArea*, QScrollBar* scroll) { scroll->setValue(std::max(0, scroll->value() - scroll->pageStep())); }));
    // Wheel steps from the end, as the user turns the wheel.
    times.wheel = median(stepping(bench::sized(40, 5), [](QAbstractScrollArea* list, QScrollBar*) {
        const QPoint at = list->viewport()->rect().center();
        QWheelEvent wheel(at, list->viewport()->mapToGlobal(at), QPoint(0, 120), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(list->viewport(), &wheel);
    }));
    return times;
}

// What fresh processes of this benchmark run with `arguments` print after each of `labels`, the median of a
// few processes each; -1 where none told.
std::vector<double> inFreshProcesses(const QStringList& arguments, const QList<QByteArray>& labels)
{
    std::vector<std::vector<double>> values(labels.size());
    for (int r = 0; r < bench::sized(3, 1); ++r) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), arguments);
        if (!child.waitForFinished(120'000))
            continue;
        for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
            for (qsizetype i = 0; i < labels.size(); ++i)
                if (line.startsWith(labels[i] + ": "))
                    values[std::size_t(i)].push_back(line.mid(labels[i].size() + 2).toDouble());
    }
    std::vector<double> medians;
    for (const std::vector<double>& told : values)
        medians.push_back(told.empty() ? -1 : median(told));
    return medians;
}

// The opening of a room of `script` in a fresh process of this benchmark, the median of a few processes.
double freshOpening(const char* script)
{
    return inFreshProcesses({QStringLiteral("--open"), QString::fromLatin1(script)}, {"opening"}).front();
}

// The first opening of a room of `script` in a fresh process that opened a Latin room before (for Latin, its
// second opening), as a user meets a room of a new script, the median of a few processes.
double firstOfScript(const char* script)
{
    return inFreshProcesses({QStringLiteral("--first"), QString::fromLatin1(script)}, {"opening"}).front();
}

// From handing the open room one incoming message of `text` to the room painted at its end; the room is
// closed afterwards.
double longMessage(ui::Root& root, WebSocketManager& manager, qint64 now, const QString& text)
{
    ChatScreen* room = openRoom(root, manager, 20, now);
    boost::json::object frame = incoming(20, now);
    const boost::json::object body{{"audio", nullptr}, {"photo", nullptr}, {"document", nullptr}, {"text", text.toStdString()}};
    frame["data"].as_object()["message"] = QByteArray::fromStdString(json::serialize(body)).toBase64().toStdString();
    QElapsedTimer timer;
    timer.start();
    room->_handleWebSocketMessage(frame);
    QCoreApplication::processEvents();
    room->messageView()->viewport()->repaint();
    const double ms = msSince(timer);
    root.navigator()->pop();
    QTest::qWait(50);
    return ms;
}

// `length` characters of `unit` repeated; whole units of emoji sequences, as near `length` as they come.
QString filled(const QString& unit, int length)
{
    return unit.repeated(length / unit.size() + 1).left(length);
}
QString sequences(const QString& unit, int length)
{
    return unit.repeated(length / unit.size());
}

// Emoji sequences of every kind: joined, with a skin tone, a flag, with a variation selector, a keycap.
QString emojiSequences()
{
    return QStringLiteral("👨‍👩‍👧👋🏽🇸🇦❤️👍🎉1️⃣😂");
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    testsupport::World world({.asking = testsupport::Asking::Hammers}); // a benchmark asks as fast as it can
    if (!world.ready()) {
        std::fprintf(stderr, "the test world did not start\n");
        return 1;
    }
    WebSocketManager manager; // outlives the rooms
    ui::Root root;
    root.resize(900, 760);
    root.show();
    QTest::qWait(100);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const int largest = bench::sized(10'000, 200);
    const std::pair<const char*, Script> scripts[] = {
        {"latin", Script::Latin}, {"cjk", Script::Cjk}, {"emoji", Script::Emoji}, {"tibetan", Script::Tibetan}, {"mixed", Script::Mixed}};
    if (argc == 3 && QByteArray(argv[1]) == "--open") {
        for (const auto& [name, script] : scripts)
            if (QByteArray(argv[2]) == name) {
                double paint = 0;
                openRoom(root, manager, largest, now, &paint, nullptr, script);
                std::printf("opening: %.2f\n", paint);
                return 0;
            }
        return 1;
    }
    if (argc == 3 && QByteArray(argv[1]) == "--first") {
        openRoom(root, manager, largest, now);
        root.navigator()->pop();
        QTest::qWait(50);
        for (const auto& [name, script] : scripts)
            if (QByteArray(argv[2]) == name) {
                double paint = 0;
                double cpu = 0;
                openRoom(root, manager, largest, now, &paint, &cpu, script);
                std::printf("opening: %.2f\nprocessor: %.2f\n", paint, cpu);
                return 0;
            }
        return 1;
    }
    if (argc == 2 && QByteArray(argv[1]) == "--first-long") {
        // After a Latin room, a long Latin message, then the first long emoji message of the process.
        openRoom(root, manager, largest, now);
        root.navigator()->pop();
        QTest::qWait(50);
        const int length = bench::sized(2'000'000, 200'000);
        std::printf("latin: %.2f\n", longMessage(root, manager, now, filled(QStringLiteral("lorem ipsum dolor sit amet "), length)));
        std::printf("emoji: %.2f\n", longMessage(root, manager, now, sequences(emojiSequences() + u' ', length)));
        return 0;
    }
    if (argc == 3 && QByteArray(argv[1]) == "--rooms") {
        // The Latin room's figures, then those of one script's room (to profile one script alone).
        for (const auto& [name, script] : scripts)
            if (name == std::string("latin") || QByteArray(argv[2]) == name) {
                const RoomTimes t = scriptRoom(root, manager, largest, now, script);
                std::printf("%s: opening %.1f ms, again %.1f ms, width change %.1f ms, repaint %.2f/%.2f ms, scroll step %.2f/%.2f ms, "
                            "page up %.2f/%.2f ms, wheel step %.2f ms\n",
                            name, t.open, t.warmOpen, t.widthChange, t.repaint.median, t.repaint.p99, t.scroll.median, t.scroll.p99,
                            t.paging.median, t.paging.p99, t.wheel);
            }
        return 0;
    }

    // Opening a room of 10,000: first in a process that has drawn no bubble yet, then again (the text
    // measures the process keeps are warm by then); the figure is the median of all openings.
    std::vector<double> openings;
    std::vector<double> openingsCpu;
    for (int r = 0; r < bench::sized(4, 1); ++r) {
        double paint = 0;
        double cpu = 0;
        openRoom(root, manager, largest, now, &paint, &cpu);
        openings.push_back(paint);
        openingsCpu.push_back(cpu);
        root.navigator()->pop();
        QTest::qWait(50);
    }
    const double coldOpen = openings.front();
    const double coldOpenCpu = openingsCpu.front();
    const long before = residentKiB();
    double firstPaint = 0;
    double firstPaintCpu = 0;
    ChatScreen* room = openRoom(root, manager, largest, now, &firstPaint, &firstPaintCpu);
    openings.push_back(firstPaint);
    openingsCpu.push_back(firstPaintCpu);
    firstPaint = median(openings);
    auto* view = room->messageView();
    std::vector<double> frames;
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    while (bar->value() > 0) {
        timer.restart();
        bar->setValue(std::max(0, bar->value() - 120));
        view->viewport()->repaint();
        frames.push_back(msSince(timer));
        QCoreApplication::processEvents();
        if (room->isLoadingMore())
            break; // near the top the room asks for older messages
    }
    const long after = residentKiB();
    std::sort(frames.begin(), frames.end());
    const double mean = std::accumulate(frames.begin(), frames.end(), 0.0) / std::max<std::size_t>(1, frames.size());
    const double p99 = frames.empty() ? 0 : frames[std::min(frames.size() - 1, std::size_t(frames.size() * 0.99))];
    const int opened = int(room->messages().size());
    root.navigator()->pop();
    QTest::qWait(50);

    // One incoming message per room size, the reference beside it.
    struct Row {
        int count;
        double room;
        double ref;
    };
    std::vector<Row> rows;
    for (int count : {bench::sized(100, 20), bench::sized(1'000, 50), largest}) {
        const double ref = referenceInsert(root, count);
        ChatScreen* sized = openRoom(root, manager, count, now);
        const double value = incomingMessage(sized, count, now);
        root.navigator()->pop();
        QTest::qWait(50);
        rows.push_back({count, value, ref});
    }

    // The room of each script, the Latin one first; then each in a fresh process.
    std::vector<std::pair<const char*, RoomTimes>> scriptTimes;
    std::vector<double> heldAfterClose; // the heap each script's rooms left once closed
    for (const auto& [name, script] : scripts) {
        const double heapBefore = heapMB();
        scriptTimes.emplace_back(name, scriptRoom(root, manager, largest, now, script));
        QTest::qWait(100);
        heldAfterClose.push_back(heapMB() - heapBefore);
        const RoomTimes& t = scriptTimes.back().second;
        std::printf("room of %d messages, %s: opening (after other rooms) %.1f ms, again %.1f ms, width change %.1f ms, repaint "
                    "%.2f/%.2f ms, scroll step %.2f/%.2f ms, page up %.2f/%.2f ms (median/99th percentile), wheel step %.2f ms\n",
                    largest, name, t.open, t.warmOpen, t.widthChange, t.repaint.median, t.repaint.p99, t.scroll.median, t.scroll.p99,
                    t.paging.median, t.paging.p99, t.wheel);
        std::fflush(stdout);
    }
    std::vector<double> freshOpenings;
    std::vector<double> firstOpenings; // after a Latin room
    for (const auto& [name, script] : scripts) {
        freshOpenings.push_back(freshOpening(name));
        firstOpenings.push_back(firstOfScript(name));
        std::printf("room of %d messages, %s: opening in a fresh process %.1f ms, the first of its script after a Latin room %.1f ms\n",
                    largest, name, freshOpenings.back(), firstOpenings.back());
        std::fflush(stdout);
    }
    // The first long emoji message of a process that opened a Latin room and took a long Latin message.
    const std::vector<double> firstLong = inFreshProcesses({QStringLiteral("--first-long")}, {"latin", "emoji"});
    const double firstLongLatin = firstLong[0];
    const double firstLongEmoji = firstLong[1];
    std::printf("one incoming message of %d units, the first of a process after a Latin room: Latin %.1f ms, emoji with spaces %.1f ms\n",
                bench::sized(2'000'000, 200'000), firstLongLatin, firstLongEmoji);

    // One long incoming message of each kind against a Latin one of its length with spaces.
    struct Long {
        const char* name;
        int length;
        double value;
        double latin;
    };
    std::vector<Long> longs;
    const QString emojiSequences = ::emojiSequences();
    const auto latinOf = [&](int length) {
        return longMessage(root, manager, now, filled(QStringLiteral("lorem ipsum dolor sit amet "), length));
    };
    for (const int length : {bench::sized(12'000, 3'000), bench::sized(48'000, 6'000)}) {
        const double latinBody = latinOf(length);
        longs.push_back({"emoji-unspaced", length, longMessage(root, manager, now, sequences(emojiSequences, length)), latinBody});
        longs.push_back({"emoji-spaced", length, longMessage(root, manager, now, sequences(emojiSequences + u' ', length)), latinBody});
        std::printf("one incoming message of %d units: Latin %.1f ms, emoji sequences %.1f ms, with spaces %.1f ms\n", length, latinBody,
                    longs[longs.size() - 2].value, longs.back().value);
        std::fflush(stdout);
    }
    for (const int length : {bench::sized(200'000, 20'000), bench::sized(2'000'000, 200'000)}) {
        const double latinBody = latinOf(length);
        longs.push_back({"unspaced", length, longMessage(root, manager, now, filled(QStringLiteral("a1b2c3d4e5"), length)), latinBody});
        std::printf("one incoming message of %d characters: with spaces %.1f ms, without a space %.1f ms\n", length, latinBody,
                    longs.back().value);
        std::fflush(stdout);
    }
    // The longest in emoji with spaces; what it took of memory is given back once the room is closed.
    double longHeap = 0;
    {
        const int length = bench::sized(2'000'000, 200'000);
        const double latinBody = latinOf(length);
        const long held = residentKiB();
        const double heapHeld = heapMB();
        longs.push_back({"emoji-spaced", length, longMessage(root, manager, now, sequences(emojiSequences + u' ', length)), latinBody});
        QTest::qWait(100);
        std::printf("one incoming message of %d units, emoji with spaces: %.1f ms (Latin %.1f ms); memory still held once its "
                    "room closed: %.1f MB\n",
                    length, longs.back().value, latinBody, (residentKiB() - held) / 1024.0);
        longHeap = heapMB() - heapHeld;
        std::fflush(stdout);
    }

    for (const Row& r : rows)
        std::printf("one incoming message, room of %5d: %7.2f ms (QListView, one row appended: %.2f ms)\n", r.count, r.room, r.ref);
    std::printf("chat room of %d messages: first paint, the first opening %.1f ms (processor time %.1f ms); median of all %zu "
                "openings %.1f ms (processor time %.1f ms)\n",
                opened, coldOpen, coldOpenCpu, openings.size(), firstPaint, median(openingsCpu));
    std::printf("  scrolling: %zu frames, mean %.2f ms, 99th percentile %.2f ms, worst %.2f ms\n", frames.size(), mean, p99,
                frames.empty() ? 0 : frames.back());
    std::printf("  memory added: %.1f MB\n", (after - before) / 1024.0);
    for (const Row& r : rows)
        figure("chat-incoming-" + std::to_string(r.count), r.room, r.ref, 2 * r.ref);
    std::printf("figure: chat-open-10000 %.1f ms ref - ratio - limit 100 ms %s\n", coldOpen, coldOpen <= 100 ? "met" : "missed");
    const RoomTimes& latin = scriptTimes.front().second;
    for (std::size_t i = 1; i < scriptTimes.size(); ++i) {
        const std::string name = scriptTimes[i].first;
        const RoomTimes& t = scriptTimes[i].second;
        // The first opening of each script is taken in a fresh process, against Latin's in a fresh process.
        figure("chat-open-fresh-10000-" + name, freshOpenings[i], freshOpenings[0], openLimit(freshOpenings[0]));
        figure("chat-open-warm-10000-" + name, t.warmOpen, latin.warmOpen, openLimit(latin.warmOpen));
        figure("chat-width-10000-" + name, t.widthChange, latin.widthChange, openLimit(latin.widthChange));
        figure("chat-repaint-median-" + name, t.repaint.median, latin.repaint.median, frameLimit(latin.repaint.median));
        figure("chat-repaint-p99-" + name, t.repaint.p99, latin.repaint.p99, frameLimit(latin.repaint.p99));
        figure("chat-scroll-median-" + name, t.scroll.median, latin.scroll.median, frameLimit(latin.scroll.median));
        figure("chat-scroll-p99-" + name, t.scroll.p99, latin.scroll.p99, frameLimit(latin.scroll.p99));
        figure("chat-scroll-p99-16ms-" + name, t.scroll.p99, latin.scroll.p99, 16);
        figure("chat-page-median-" + name, t.paging.median, latin.paging.median, frameLimit(latin.paging.median));
        figure("chat-page-p99-" + name, t.paging.p99, latin.paging.p99, frameLimit(latin.paging.p99));
        figure("chat-wheel-median-" + name, t.wheel, latin.wheel, std::max(2 * latin.wheel, latin.wheel + 4));
        // The first room of its script in a fresh process that opened a Latin room before, against a second Latin room
        // there.
        figure("chat-open-first-of-script-10000-" + name, firstOpenings[i], firstOpenings[0], openLimit(firstOpenings[0]));
    }
    // What the rooms of each script leave on the heap once closed (their lines and emoji given back): within a
    // megabyte of what the Latin rooms left.
    for (std::size_t i = 0; i < scriptTimes.size(); ++i)
        std::printf("figure: chat-heap-after-close-%s %.2f MB ref %.2f limit %.2f MB %s\n", scriptTimes[i].first, heldAfterClose[i],
                    heldAfterClose[0], heldAfterClose[0] + 1, heldAfterClose[i] <= heldAfterClose[0] + 1 ? "met" : "missed");
    for (const Long& l : longs)
        figure("chat-long-" + std::string(l.name) + "-" + std::to_string(l.length), l.value, l.latin, messageLimit(l.latin));
    figure("chat-long-first-emoji-spaced-" + std::to_string(bench::sized(2'000'000, 200'000)), firstLongEmoji, firstLongLatin,
           messageLimit(firstLongLatin));
    std::printf("figure: chat-long-emoji-spaced-heap-after-close %.2f MB ref - limit 1.00 MB %s\n", longHeap,
                longHeap <= 1 ? "met" : "missed");
    return 0;
}
