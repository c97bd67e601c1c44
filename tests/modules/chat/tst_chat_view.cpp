// The room's view and composer: the bubble rules (tiles, document names, date labels across a
// daylight-saving change, action-sheet offers, avatar and room letters), the composer against the
// devserver and its chat peer, opening documents, and pictures of the room in English and Arabic.
#include "test_main.h"
#include "chat_world.h"
#include "bubble_texts.h"
#include "../../fonts/tall_symbols.h"
#include "ui/selectable_bubble_text.h"

#include "core/clock.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "modules/chatV2/chat_module.h"
#include "modules/chatV2/chat_bubble_rules.h"
#include "modules/chatV2/chat_emoji_sheet.h"
#include "modules/chatV2/chat_message_list.h"
#include "modules/chatV2/chat_screen.h"
#include "modules/chatV2/image_viewer_screen.h"
#include "modules/chatV2/voice_recorder.h"
#include "modules/chatV2/windows_audio_player_widget.h"
#include "plugin_api.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"

#include <QAccessible>
#include <algorithm>
#include <climits>
#include <functional>
#include <optional>
#include <QApplication>
#include <QClipboard>
#include <QPainter>
#include <QScopeGuard>
#include <QStyleOptionViewItem>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSet>
#include <QSlider>
#include <QToolButton>
#include <QTextLayout>
#include <QTextBoundaryFinder>
#include <QWheelEvent>

using namespace chattest;
using namespace std::chrono_literals;

namespace {

QString base64Of(const char* json)
{
    return QString::fromLatin1(QByteArray(json).toBase64());
}

ChatScreen::Timings fast()
{
    return {10ms, 2000ms, 10ms, 300ms, 400ms};
}

ChatMessageEntry entry(const char* user, qint64 ageSeconds, bool pending = false)
{
    ChatMessageEntry e;
    e.username = QString::fromLatin1(user);
    e.createdAt = Clock::nowUtc().toMSecsSinceEpoch() - ageSeconds * 1000;
    if (pending)
        e.isOptimistic = true;
    else
        e.id = 99;
    return e;
}

} // namespace

class TestChatView : public QObject {
    Q_OBJECT

public:
    // Date labels are checked across a daylight-saving change of a fixed zone.
    static void initMain() { qputenv("TZ", "Europe/Berlin"); }

private:
    std::unique_ptr<ChatWorld> chat;
    QStringList launched;
    bool launchAnswer = true;

    ChatScreen* openRoom(const QString& room = QStringLiteral("1"), const QString& title = QStringLiteral("Support team"))
    {
        auto* screen = new ChatScreen(room, title, QStringLiteral("admin"), QStringLiteral("opener-token"), QStringLiteral("Group chat"),
                                      fast(), chat->manager.get());
        chat->open(screen);
        return screen;
    }

    // A message of the room pushed by the peer as another user's (or the given user's) live message.
    void push(int id, const char* user, const char* body, int room = 1, qint64 at = 0)
    {
        boost::json::object data{{"id", id},
                                 {"room", room},
                                 {"username", user},
                                 {"message", base64Of(body).toStdString()},
                                 {"created_at", at ? at : Clock::nowUtc().toMSecsSinceEpoch()}};
        chat->peer().push(boost::json::object{{"event", "chat_message"}, {"data", std::move(data)}});
    }

    // A message of the room handed to it as the chat server sends a live one.
    static void deliver(ChatScreen* room, int id, const char* user, const boost::json::object& body, qint64 at)
    {
        const QByteArray encoded = QByteArray::fromStdString(json::serialize(body)).toBase64();
        room->_handleWebSocketMessage(boost::json::object{{"event", "chat_message"},
                                                          {"data",
                                                           boost::json::object{{"id", id},
                                                                               {"room", chatRoomNumber(room->roomIdText)},
                                                                               {"username", user},
                                                                               {"message", encoded.toStdString()},
                                                                               {"created_at", at}}}});
    }

    int rowOfId(ChatScreen* room, int id)
    {
        auto* model = room->messageView()->messageModel();
        for (int row = 0; row < model->rowCount(); ++row)
            if (const auto* e = model->entryAt(row); e && json::textOf(e->id) == QString::number(id))
                return row;
        return -1;
    }

    QStringList broadcasts() const
    {
        QStringList out;
        for (const auto& data : chat->sent("BroadcastMessage"))
            out << json::textOf(data.at("message"));
        return out;
    }

    QString file(const QString& name, const QByteArray& bytes = "bytes")
    {
        const QString path = chat->world.filePath(name);
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
        return path;
    }

    // Texts of a room in English and Arabic, short and over several lines, whose rows are sized as painted.
    static QStringList latinAndArabicTexts()
    {
        return {
            QStringLiteral("lorem ipsum dolor sit amet ").repeated(9) + QStringLiteral("end"),
            QStringLiteral("Line one of the notes\nLine two of the notes\nLine three"),
            QStringLiteral("short"),
            QStringLiteral("مرحبا، هذه رسالة طويلة من فريق الدعم ").repeated(5) + QStringLiteral("شكرا"),
            QStringLiteral("Invoice 4521 for the visit, total 1,250.00 (paid) ").repeated(4),
            QStringLiteral("https://files.example.com/") + QStringLiteral("a1b2c3d4e5").repeated(12),
            QStringLiteral("ok"),
            QStringLiteral("the meeting moved to 3 pm, Room 4B, bring the contract ").repeated(3),
        };
    }

    // A room of the given texts, oldest first, a minute apart, handed to it as its newest-messages answer;
    // the peer answers no request for older ones.
    ChatScreen* roomOf(const QStringList& texts)
    {
        const auto quiet = chat->peer().generateRoom("Long room", {"admin", "staff"}, 0);
        chat->peer().setSilentOn("GetPrevMessagesInRoom");
        auto* room = openRoom(QString::number(quiet), QStringLiteral("Long room"));
        if (!QTest::qWaitFor([room] { return !room->isLoading(); }, 5000))
            return nullptr;
        const qint64 start = Clock::nowUtc().toMSecsSinceEpoch() - qint64(texts.size() + 1) * 60'000;
        boost::json::array page;
        for (int i = 0; i < texts.size(); ++i) {
            const boost::json::object body{{"text", texts[i].toStdString()}};
            page.push_back(boost::json::object{{"id", 20'000 + i},
                                               {"room_id", quiet},
                                               {"username", i % 3 ? "staff" : "admin"},
                                               {"message", QByteArray::fromStdString(json::serialize(body)).toBase64().toStdString()},
                                               {"created_at", start + i * 60'000}});
        }
        room->_handleWebSocketMessage(boost::json::object{{"event", "last_messages_in_room"}, {"data", std::move(page)}});
        testsupport::settle(100);
        return room;
    }

    // The rows in view, top to bottom.
    static QList<int> rowsInView(ChatMessageView* view)
    {
        QList<int> rows;
        const QModelIndex top = view->indexAt(QPoint(4, 0));
        for (int row = top.isValid() ? top.row() : 0; row < view->messageModel()->rowCount(); ++row) {
            if (view->rowRect(row).top() >= view->viewport()->height())
                break;
            rows << row;
        }
        return rows;
    }

    // Empty when every row in view starts where the row above it ends and is as tall as the row it paints;
    // else what is wrong.
    static QString rowsInViewMeet(ChatMessageView* view)
    {
        const QList<int> rows = rowsInView(view);
        if (rows.isEmpty())
            return QStringLiteral("no row in view");
        for (int i = 0; i < rows.size(); ++i) {
            const QRect box = view->rowRect(rows[i]);
            if (i > 0 && box.top() != view->rowRect(rows[i - 1]).bottom() + 1)
                return QStringLiteral("row %1 starts at %2, the row above it ends at %3")
                    .arg(rows[i])
                    .arg(box.top())
                    .arg(view->rowRect(rows[i - 1]).bottom());
            if (!view->messageModel()->entryAt(rows[i]))
                continue;
            const int painted = view->bubbleDelegate()->layoutFor(rows[i], view->viewport()->width()).height;
            if (box.height() != painted)
                return QStringLiteral("row %1 is %2 px high and paints %3 px").arg(rows[i]).arg(box.height()).arg(painted);
        }
        return {};
    }

    // Where the rows in view stand, by their entries.
    static QHash<quint64, int> placesInView(ChatMessageView* view)
    {
        QHash<quint64, int> places;
        for (const int row : rowsInView(view))
            if (const ChatMessageEntry* entry = view->messageModel()->entryAt(row))
                places.insert(entry->rowKey, view->rowRect(row).top());
        return places;
    }

    // How far the rows that were in view moved, the same for all of them; INT_MIN when they moved apart or are
    // gone.
    static int movedBy(ChatMessageView* view, const QHash<quint64, int>& before)
    {
        std::optional<int> moved;
        ChatMessageModel* model = view->messageModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            const ChatMessageEntry* entry = model->entryAt(row);
            if (!entry || !before.contains(entry->rowKey))
                continue;
            const int by = view->rowRect(row).top() - before.value(entry->rowKey);
            if (moved && *moved != by)
                return INT_MIN;
            moved = by;
        }
        return moved.value_or(INT_MIN);
    }

private slots:
    // The test's own fallback font, taller than the bubble's, added before any text is laid out: every font
    // resolved in the suite finds it among its fallbacks from the first.
    void initTestCase() { QVERIFY(!testfonts::tallSymbols().isEmpty()); }

    void init()
    {
        chat = std::make_unique<ChatWorld>();
        QVERIFY(chat->world.ready());
        QVERIFY(chat->connect("admin", adminChatToken));
        chat->peer().clearFrames();
        launched.clear();
        launchAnswer = true;
        channels::messenger().setMethodHandler(plugins::kUrlLauncherChannel,
                                               [this](const std::string&, const boost::json::value& arguments, engine::Reply reply) {
                                                   launched << json::textOf(arguments.as_object().at("url"));
                                                   reply(engine::MethodResult::success(launchAnswer));
                                               });
    }
    void cleanup()
    {
        channels::messenger().setMethodHandler(plugins::kUrlLauncherChannel, {});
        chat.reset();
        Clock::setNow(std::nullopt);
    }

    // ---- rules ----

    void tiles_data()
    {
        QTest::addColumn<int>("images");
        QTest::addColumn<int>("tiles");
        QTest::addColumn<int>("more");
        QTest::newRow("one") << 1 << 1 << 0;
        QTest::newRow("four") << 4 << 4 << 0;
        QTest::newRow("five") << 5 << 4 << 2;
        QTest::newRow("nine") << 9 << 4 << 6;
    }
    void tiles()
    {
        QFETCH(int, images);
        QFETCH(int, tiles);
        QFETCH(int, more);
        QCOMPARE(chat::imageTiles(images).tiles, tiles);
        QCOMPARE(chat::imageTiles(images).more, more);
    }

    void documentNames_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("urls");
        QTest::newRow("path") << R"({"document":"uploads/2026/12/report.pdf"})" << QStringList{"report.pdf"}
                              << QStringList{"uploads/2026/12/report.pdf"};
        QTest::newRow("object without names") << R"({"document":[{"fileUrl":"a/b.pdf"}]})" << QStringList{"Document"}
                                              << QStringList{"a/b.pdf"};
        QTest::newRow("name") << R"({"document":[{"fileUrl":"a/b.pdf","name":"Offer"},null]})" << QStringList{"Offer"}
                              << QStringList{"a/b.pdf"};
    }
    void documentNames()
    {
        QFETCH(QString, body);
        QFETCH(QStringList, names);
        QFETCH(QStringList, urls);
        const boost::json::value message(base64Of(body.toUtf8().constData()).toStdString());
        const auto documents = ChatMessageBody::decode(&message).documents();
        QStringList gotNames, gotUrls;
        for (const auto& d : documents) {
            gotNames << d.name;
            gotUrls << d.url;
        }
        QCOMPARE(gotNames, names);
        QCOMPARE(gotUrls, urls);
    }

    void dateLabels_data()
    {
        // The process runs in Europe/Berlin (see main): summer time began on 29 March 2026.
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("label");
        const QDateTime mar30(QDate(2026, 3, 30), QTime(10, 0));
        const QDateTime mar31(QDate(2026, 3, 31), QTime(10, 0));
        QTest::newRow("today") << mar30 << QDate(2026, 3, 30) << "Today";
        QTest::newRow("day before the change") << mar30 << QDate(2026, 3, 29) << "Mar 29, 2026";
        QTest::newRow("yesterday") << mar31 << QDate(2026, 3, 30) << "Yesterday";
        QTest::newRow("older") << mar31 << QDate(2026, 3, 5) << "Mar 05, 2026";
    }
    void dateLabels()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDate, date);
        QFETCH(QString, label);
        QCOMPARE(chat::dateLabel(date, now), label);
    }

    void actionOffers_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<qint64>("ageSeconds");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QStringList>("offers");
        QTest::newRow("another's") << "staff" << qint64(10) << false << QStringList{};
        QTest::newRow("own, fresh") << "admin" << qint64(10) << false << QStringList{"Copy", "Delete"};
        QTest::newRow("own, pending") << "admin" << qint64(10) << true << QStringList{"Copy"};
        QTest::newRow("own, 16 minutes") << "admin" << qint64(16 * 60) << false << QStringList{"Copy"};
    }
    void actionOffers()
    {
        QFETCH(QString, user);
        QFETCH(qint64, ageSeconds);
        QFETCH(bool, pending);
        QFETCH(QStringList, offers);
        // One moment for the message's age and for the check: a millisecond between them made a
        // 16-minute-old message read as 15 minutes and 59 seconds old.
        Clock::setNow(QDateTime::currentDateTimeUtc());
        const QStringList shown = chat::messageActions(entry(user.toLatin1().constData(), ageSeconds, pending), "admin", Clock::nowUtc());
        Clock::setNow(std::nullopt);
        QCOMPARE(shown, offers);
    }

    void letters()
    {
        QCOMPARE(chat::avatarLetter(""), QStringLiteral("?"));
        QCOMPARE(chat::avatarLetter("Unknown"), QStringLiteral("U"));
        QCOMPARE(chat::avatarLetter("bob"), QStringLiteral("B"));
        QCOMPARE(chat::roomTileLetter(""), QStringLiteral("R"));
        QCOMPARE(chat::roomTileLetter("support"), QStringLiteral("S"));
        // A message without a sender is another person's "Unknown".
        auto* room = openRoom(QStringLiteral("9"), QString());
        QCOMPARE(room->roomTile()->text(), QStringLiteral("R"));
        QTRY_VERIFY(!room->isLoading()); // the (empty) newest page first, so it does not replace the message below
        room->_handleWebSocketMessage(boost::json::object{
            {"event", "chat_message"},
            {"data", boost::json::object{{"id", 1}, {"room", 9}, {"message", base64Of(R"({"text":"hi"})").toStdString()}}}});
        QCOMPARE(room->messages().size(), 1);
        QCOMPARE(room->messages()[0].username, QStringLiteral("Unknown"));
        QVERIFY(!room->isOwn(room->messages()[0]));
        testsupport::settle();
        const BubbleLayout& l = room->messageView()->bubbleDelegate()->layoutFor(0, room->messageView()->viewport()->width());
        QCOMPARE(l.avatarText, QStringLiteral("U"));
        QVERIFY(!l.name.isNull());
    }

    // ---- bubbles in the room ----

    // Each event of the room changes just its rows, never resetting the list, and the entry the reader
    // looks at keeps its place while rows above it come and go; a new message goes to the end.
    void eventsChangeTheirRowsOnly()
    {
        const int busy = int(chat->peer().generateRoom("Busy room", {"admin", "staff"}, 80));
        chat->peer().setSilentOn("GetPrevMessagesInRoom"); // older pages come from the test
        auto* room = openRoom(QString::number(busy), QStringLiteral("Busy room"));
        QTRY_VERIFY(!room->isLoading());
        testsupport::settle(400);
        ChatMessageView* view = room->messageView();
        ChatMessageModel* model = view->messageModel();
        QScrollBar* bar = view->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 600);
        QSignalSpy resets(model, &QAbstractItemModel::modelAboutToBeReset);
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        // The entry in the middle of the viewport, and where an entry stands.
        const auto reading = [&] {
            const int row = view->indexAt(view->viewport()->rect().center()).row();
            const ChatMessageEntry* entry = model->entryAt(row);
            return std::pair(entry ? json::textOf(entry->id) : QString(), view->rowRect(row).top());
        };
        const auto placeOf = [&](const QString& id) {
            for (int row = 0; row < model->rowCount(); ++row)
                if (const auto* e = model->entryAt(row); e && json::textOf(e->id) == id)
                    return view->rowRect(row).top();
            return -1;
        };
        const auto olderPage = [&](int firstId, int count, qint64 at) {
            boost::json::array page;
            for (int i = 0; i < count; ++i)
                page.push_back(boost::json::object{{"id", firstId + i},
                                                   {"room_id", busy},
                                                   {"username", "staff"},
                                                   {"message", base64Of(R"({"text":"an older message"})").toStdString()},
                                                   {"created_at", at + i * 60'000}});
            chat->peer().push(boost::json::object{{"event", "prev_messages_in_room"}, {"data", std::move(page)}});
        };

        bar->setValue(bar->maximum() / 2);
        testsupport::settle();
        const auto [id, top] = reading();
        QVERIFY(!id.isEmpty());
        // A flag only: no row changes.
        const int rows = model->rowCount();
        QSignalSpy notices(room, &ChatScreen::noticeShown);
        room->_checkUserStatus(QStringLiteral("staff"));
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(model->rowCount(), rows);
        QCOMPARE(placeOf(id), top);

        // Older messages go in above the reader's entry, which stays where it stands.
        const qint64 longAgo = Clock::nowUtc().addDays(-400).toMSecsSinceEpoch();
        olderPage(990'001, 3, longAgo);
        QTRY_COMPARE(model->rowCount(), rows + 3);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted[0][1].toInt(), 0);
        QCOMPARE(inserted[0][2].toInt(), 2);
        testsupport::settle();
        QCOMPARE(placeOf(id), top);

        // Paging from the top: the spinner row above, then the page in its place; the entry on screen stays.
        bar->triggerAction(QAbstractSlider::SliderToMinimum); // the user drags the bar to the top
        QTRY_VERIFY(model->hasSpinnerRow());
        testsupport::settle();
        const auto [topId, topPlace] = reading();
        olderPage(980'001, 6, longAgo - 3'600'000);
        QTRY_VERIFY(!model->hasSpinnerRow());
        QCOMPARE(model->rowCount(), rows + 9);
        testsupport::settle();
        QCOMPARE(placeOf(topId), topPlace);
        QVERIFY(!room->isLoadingMore());

        // A confirmation changes its row in place; another user's message is one row more at the end.
        chat->peer().setSilentOn("BroadcastMessage");
        room->messageField()->setPlainText(QStringLiteral("mine"));
        room->_sendMessage();
        QTRY_VERIFY(room->messages().constLast().isPending());
        QTRY_COMPARE(chat->sent("BroadcastMessage").size(), 1);
        const int withPending = model->rowCount();
        changed.clear();
        chat->peer().push(boost::json::object{{"event", "broadcast_message_response"}, {"msgid", 990'100}, {"status", true}});
        QTRY_VERIFY(!room->messages().constLast().isPending());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].value<QModelIndex>().row(), withPending - 1);
        QCOMPARE(model->rowCount(), withPending);
        push(990'101, "staff", R"({"text":"a new message"})", busy);
        QTRY_COMPARE(model->rowCount(), withPending + 1);
        QCOMPARE(inserted.constLast()[1].toInt(), withPending);
        QTRY_COMPARE(bar->value(), bar->maximum());
        QCOMPARE(resets.size(), 0);
    }

    void bubblesAndViewer()
    {
        auto* room = openRoom();
        QTRY_VERIFY(!room->isLoading());
        push(901, "staff", R"({"photo":"chat/site-photo.png","text":"one"})");
        push(
            902, "staff",
            R"({"photo":["chat/site-photo.png","chat/whiteboard.png","carousel/portal.jpg","carousel/support.jpg","carousel/welcome.jpg"]})");
        QTRY_VERIFY(rowOfId(room, 902) >= 0);
        testsupport::settle(100);
        auto* view = room->messageView();
        const int width = view->viewport()->width();
        QCOMPARE(view->bubbleDelegate()->layoutFor(rowOfId(room, 901), width).tiles.size(), std::size_t(1));
        const BubbleLayout five = view->bubbleDelegate()->layoutFor(rowOfId(room, 902), width);
        QCOMPARE(five.tiles.size(), std::size_t(4));
        QCOMPARE(five.more, 2);
        // A tap on the "+2" tile opens the viewer at the fourth image.
        view->scrollToBottom();
        testsupport::settle(100);
        const QPoint tap = view->placed(rowOfId(room, 902), five.tiles[3]).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, tap);
        testsupport::settle(100);
        auto* viewer = qobject_cast<ImageViewerScreen*>(chat->navigator()->topScreen());
        QVERIFY(viewer);
        QCOMPARE(viewer->currentIndex(), 3);
        QCOMPARE(viewer->titleText(), QStringLiteral("4 of 5"));
    }

    // A word wider than a bubble breaks where it must: the whole word is painted, inside the bubble.
    void longWordWrapsInsideTheBubble()
    {
        auto* room = openRoom();
        QTRY_VERIFY(!room->isLoading());
        const QString word = QStringLiteral("0123456789").repeated(20);
        push(905, "staff", QStringLiteral(R"({"text":"%1"})").arg(word).toUtf8().constData());
        QTRY_VERIFY(rowOfId(room, 905) >= 0);
        ChatMessageView* view = room->messageView();
        view->scrollToBottom();
        testsupport::settle(100);
        const int row = rowOfId(room, 905);
        const BubbleLayout layout = view->bubbleDelegate()->layoutFor(row, view->viewport()->width());
        // The row as its delegate paints it, on white.
        QImage painted(view->rowRect(row).size(), QImage::Format_RGB32);
        painted.fill(Qt::white);
        {
            QPainter painter(&painted);
            QStyleOptionViewItem option;
            option.initFrom(view->viewport());
            option.rect = painted.rect();
            view->bubbleDelegate()->paint(&painter, option, view->messageModel()->index(row));
        }
        const auto dark = [](const QImage& image, const QRect& area) {
            int count = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    count += qGray(image.pixel(x, y)) < 128;
            return count;
        };
        // The same word in the bubble's font on one unbroken line.
        QFont font = styles::dmSansFont(15);
        const int wide = QFontMetrics(font).horizontalAdvance(word);
        QImage line(wide + 20, 40, QImage::Format_RGB32);
        line.fill(Qt::white);
        {
            QPainter painter(&line);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(QRect(10, 0, wide, 40), Qt::AlignVCenter, word);
        }
        const int whole = dark(line, line.rect());
        QVERIFY(whole > 0);
        // As much ink inside the bubble's text as the unbroken word has, and none beyond the bubble's far side.
        const int inBubble = dark(painted, layout.text.intersected(painted.rect()));
        QVERIFY2(inBubble > whole * 9 / 10 && inBubble < whole * 11 / 10,
                 qPrintable(QStringLiteral("%1 dark pixels of %2").arg(inBubble).arg(whole)));
        const QRect beyond(layout.bubble.right() + 1, 0, painted.width() - layout.bubble.right() - 1, painted.height());
        QCOMPARE(dark(painted, beyond), 0);
        QVERIFY(layout.bubble.contains(layout.text));
        QVERIFY(layout.text.height() >= 3 * QFontMetrics(font).lineSpacing()); // broken over lines
    }

    // Whatever a text holds, the bubble measured for it holds every line it paints, to the pixel: the lines
    // hold the whole text (a line or paragraph separator ends a line, as a line break does), each line drawn
    // on its own fits the text's box and its line's height, and the row paints that ink, all of it and
    // inside that box; in both directions and at several widths. The list's row is as tall as the painted
    // row: nothing is painted beyond it, and its bubble reaches its end. Over fixed and seeded random texts.
    // A row per width the rows are laid out at (rows run apart, each far within its time-out); 0 is the
    // list's own, with the row scrolled into view.
    void bubbleHoldsEveryPaintedLine_data()
    {
        QTest::addColumn<int>("atWidth");
        for (const int width : {0, 1000, 420, 360, 300})
            QTest::newRow(width ? qPrintable(QString::number(width)) : "list") << width;
    }
    void bubbleHoldsEveryPaintedLine()
    {
        QFETCH(const int, atWidth);
        const QString token = QStringLiteral("https://files.example.com/") + QStringLiteral("a1b2c3d4e5").repeated(18);
        const QString arabic = QStringLiteral("مرحبا، هذه رسالة طويلة من فريق الدعم ");
        const QString arabicWord = QStringLiteral("مكتبتنابنيت").repeated(30);
        const QString persianWord = QStringLiteral("پیشبینیپذیر").repeated(30);
        const QList<std::pair<QString, QString>> texts =
            QList<std::pair<QString, QString>>{
                {"line break and a long token", "Here is the link:\n" + token + "\nthanks!"},
                {"line breaks", "one\ntwo\nthree\nfour"},
                {"long token", token},
                {"words around a long token", "see " + token + " and reply"},
                {"long paragraph", QStringLiteral("lorem ipsum dolor ").repeated(30) + "\nend"},
                {"Arabic", arabic.repeated(8) + QStringLiteral("\nشكرا")},
                {"Arabic long word", QStringLiteral("الرابط:\n") + QStringLiteral("مرحبا").repeated(40) + QStringLiteral("\nشكرا")},
                {"long Arabic word", arabicWord},
                {"Arabic words around a long one", QStringLiteral("الرابط ") + arabicWord + QStringLiteral(" شكرا لكم")},
                {"long Persian word", QStringLiteral("پیوند: ") + persianWord},
                {"emoji", QStringLiteral("Thanks! 👍🎉\n") + QStringLiteral("😀").repeated(60) + QStringLiteral("\nbye 🚗")},
                {"empty lines", "first\n\n\nlast"},
                {"trailing line break", "done\n"},
                {"only line breaks", "\n\n\n"},
                {"Windows line breaks", "one\r\ntwo\r\nthree"},
                {"spaces where it breaks", "word" + QString(200, u' ') + "next"},
                {"line separator", QStringLiteral("Meeting moved to 3 pm\u2028Room 4B, bring the contract")},
                {"paragraph separator", QStringLiteral("First point\u2029Second point, ") + QStringLiteral("lorem ipsum ").repeated(12)},
                {"separators in Arabic", QStringLiteral("نقل الاجتماع\u2028الغرفة ٤ب\u2029") + arabicWord},
                {"mixed scripts", QStringLiteral("Invoice فاتورة رقم 4521 for شركة النور, total ١٢٣٤٥ SAR (paid) ").repeated(5)},
                {"mixed scripts, Arabic first", QStringLiteral("فاتورة Invoice 4521 شركة النور total ١٢٣٤٥ SAR ").repeated(5)},
                {"mixed scripts in one long word", QStringLiteral("order№فاتورة٤٥٢١invoiceپرداخت").repeated(12)},
                {"tabs", "Name: Li Wei\tPhone: 555 1234\tEmail: john.smith@example.com"},
                {"lone carriage returns", "line one\rline two\r\rline four"},
                {"a script without a font", QStringLiteral("नमस्ते दुनिया आप कैसे हैं धन्यवाद ").repeated(8)},
                {"another script without a font", QStringLiteral("வணக்கம் உலகம் நன்றி ").repeated(10)},
                {"stacked marks", QStringLiteral("Vie\u0323\u0302t Nguye\u0302\u0303n ba\u0306\u0323ng ").repeated(8)},
                {"punctuation before digits", QStringLiteral("Total:120 Ref:(4) a.(b) 1,250.00 item)1 ").repeated(8)},
                {"a byte order mark first", QStringLiteral("\uFEFFHello, the visit is at 3 pm ").repeated(4)},

            } +
            bubbletest::randomTexts(20260610, 16);
        auto* room = openRoom();
        QTRY_VERIFY(!room->isLoading());
        ChatMessageView* view = room->messageView();
        const qint64 now = Clock::nowUtc().toMSecsSinceEpoch();
        for (int i = 0; i < texts.size(); ++i)
            deliver(room, 7000 + i, "staff", {{"text", texts[i].second.toStdString()}}, now);
        QTRY_VERIFY(rowOfId(room, 7000 + int(texts.size()) - 1) >= 0);

        QFont font = styles::dmSansFont(15);
        font.setFamilies({styles::dmSans(), "Apple Color Emoji", "Segoe UI Emoji", "Noto Color Emoji", "Android Emoji"});
        const QFontMetrics metrics(font);
        const int lineHeight = metrics.lineSpacing();
        const QColor ground = ColorManager::material::grey200;
        const QColor ink = ColorManager::material::black87;
        const auto isInk = [](QRgb p) { return std::max({qRed(p), qGreen(p), qBlue(p)}) < 100; };
        const auto inkOf = [&](const QImage& image, const std::function<bool(int, int)>& counted) {
            int count = 0;
            for (int y = 0; y < image.height(); ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                for (int x = 0; x < image.width(); ++x)
                    count += isInk(line[x]) && counted(x, y);
            }
            return count;
        };
        // How much ink a part of a picture on the bubble's grey holds, in full pixels: the same wherever the
        // edges of the letters fall between pixels.
        const auto weightOf = [&](const QImage& image, const QRect& area) {
            qint64 sum = 0;
            for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x)
                    sum += std::max(0, qGray(ground.rgb()) - qGray(line[x]));
            }
            return double(sum) / qGray(ground.rgb());
        };
        // The ink of a line drawn on its own and unclipped in the text's direction, on the bubble's grey: how
        // much, and where it lies from the line's top left.
        struct LineInk {
            double weight = 0;
            QRect extent;
        };
        const auto inkOfLine = [&](const QString& line, bool rightToLeft) {
            const int margin = 2 * lineHeight;
            QImage image(metrics.horizontalAdvance(line) + 2 * margin, lineHeight + 2 * margin, QImage::Format_RGB32);
            image.fill(ground);
            {
                QPainter painter(&image);
                painter.setFont(font);
                painter.setPen(ink);
                painter.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
                painter.drawText(QPointF(margin, margin + metrics.ascent()), line);
            }
            LineInk out{weightOf(image, image.rect()), {}};
            for (int y = 0; y < image.height(); ++y) {
                const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                for (int x = 0; x < image.width(); ++x)
                    if (isInk(row[x]))
                        out.extent |= QRect(x - margin, y - margin, 1, 1);
            }
            return out;
        };
        const auto isBreak = [](QChar c) {
            return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
        };
        const auto onlySpacesAndBreaks = [&](QStringView gap) {
            return std::all_of(gap.begin(), gap.end(), [&](QChar c) { return c == u' ' || isBreak(c); });
        };

        for (int i = 0; i < texts.size(); ++i) {
            const auto& [name, sent] = texts[i];
            const int row = rowOfId(room, 7000 + i);
            QVERIFY2(row >= 0, qPrintable(name));
            const int width = atWidth > 0 ? atWidth : view->viewport()->width();
            // The height the list gives the row: as it lies in the list once in view, and as the list asks
            // it at other widths once the row is laid out there.
            const BubbleLayout layout = view->bubbleDelegate()->layoutFor(row, width);
            if (width == view->viewport()->width())
                view->scrollTo(view->messageModel()->index(row));
            const int rowHeight = width == view->viewport()->width() ? view->rowRect(row).height()
                                                                     : view->bubbleDelegate()->heightFor(row, width);
            const QString at = QStringLiteral("%1, %2 px").arg(name).arg(width);
            // The bubble's text is the message's (the room reads a message's JSON without a byte order mark
            // that starts its text: a character that draws nothing).
            const QString& text = layout.textValue;
            QVERIFY2(text == sent || (sent.startsWith(QChar(0xFEFF)) && text == sent.mid(1)), qPrintable(at));
            // Every character but spaces and line breaks is on a line, and no line holds a line break.
            qsizetype next = 0;
            double lineInk = 0;
            for (std::size_t l = 0; l < layout.textLines.size(); ++l) {
                const auto& line = layout.textLines[l];
                const QString where = QStringLiteral("%1, line %2").arg(at).arg(l);
                QVERIFY2(line.start >= next && onlySpacesAndBreaks(QStringView(text).mid(next, line.start - next)), qPrintable(where));
                const QString shown = text.mid(line.start, line.length);
                QVERIFY2(std::none_of(shown.begin(), shown.end(), isBreak), qPrintable(where));
                next = line.start + line.length;
                // Drawn on its own, the line's ink fits the text's box and the line's height, to the pixel.
                const LineInk drawn = inkOfLine(shown, text.isRightToLeft());
                lineInk += drawn.weight;
                QVERIFY2(drawn.weight == 0 ||
                             (drawn.extent.width() <= layout.text.width() + 2 && drawn.extent.top() >= -1 &&
                              drawn.extent.bottom() <= lineHeight),
                         qPrintable(QStringLiteral("%1: ink %2 px wide in a box %3 px wide, rows %4 to %5 of a %6 px line")
                                        .arg(where)
                                        .arg(drawn.extent.width())
                                        .arg(layout.text.width())
                                        .arg(drawn.extent.top())
                                        .arg(drawn.extent.bottom())
                                        .arg(lineHeight)));
            }
            QVERIFY2(onlySpacesAndBreaks(QStringView(text).mid(next)), qPrintable(at));

            for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                const QString where = at +
                    (direction == Qt::RightToLeft ? QStringLiteral(", mirrored") : QStringLiteral(", left to right"));
                const auto placed = [&](const QRect& r) {
                    return direction == Qt::RightToLeft ? QRect(width - r.x() - r.width(), r.y(), r.width(), r.height()) : r;
                };
                // The row painted on green with room below it, nothing clipped.
                QImage painted(width, layout.height + 600, QImage::Format_RGB32);
                const QRgb green = qRgb(0, 255, 0);
                painted.fill(green);
                {
                    QPainter painter(&painted);
                    QStyleOptionViewItem option;
                    option.initFrom(view->viewport());
                    option.rect = QRect(0, 0, width, layout.height);
                    option.direction = direction;
                    view->bubbleDelegate()->paint(&painter, option, view->messageModel()->index(row));
                }
                const QRect bubble = placed(layout.bubble).adjusted(-1, -1, 1, 1);
                const QRect avatar = placed(layout.avatar);
                const QRect separator = placed(layout.separatorRect);
                int outside = 0;
                int lowest = -1;
                for (int y = 0; y < painted.height(); ++y) {
                    const auto* line = reinterpret_cast<const QRgb*>(painted.constScanLine(y));
                    for (int x = 0; x < width; ++x) {
                        if (line[x] == green)
                            continue;
                        lowest = y;
                        if (!bubble.contains(x, y) && !avatar.contains(x, y) && !separator.contains(x, y))
                            ++outside;
                    }
                }
                QVERIFY2(outside == 0, qPrintable(QStringLiteral("%1: %2 pixels painted outside the bubble").arg(where).arg(outside)));
                QVERIFY2(
                    lowest < rowHeight && lowest >= rowHeight - 6,
                    qPrintable(
                        QStringLiteral("%1: the bubble painted down to %2 in a row %3 px high").arg(where).arg(lowest).arg(rowHeight)));
                // The painted ink lies in the text's box, to the pixel, and is the lines' ink.
                const QRect textBox = placed(layout.text).adjusted(-1, -1, 1, 1);
                const int stray = inkOf(painted, [&](int x, int y) { return !textBox.contains(x, y) && !avatar.contains(x, y); });
                QVERIFY2(stray == 0, qPrintable(QStringLiteral("%1: %2 text pixels outside the text's box").arg(where).arg(stray)));
                QVERIFY2(layout.text.bottom() < layout.time.top(), qPrintable(where));
                const double inBox = weightOf(painted, textBox);
                QVERIFY2(
                    std::abs(inBox - lineInk) <= lineInk / 200,
                    qPrintable(
                        QStringLiteral("%1: %2 pixels of ink painted of %3").arg(where).arg(inBox, 0, 'f', 0).arg(lineInk, 0, 'f', 0)));
            }
        }
    }

    // The rows of a room stack at every width the window takes, narrower and wider again, wherever the list
    // is scrolled: each row starts where the one above ends, each row in view is as tall as what it paints
    // (its bubble ends in its last few pixels), and on screen no text lies outside the bubble of the row it is in.
    void rowsStackAtEveryWidth()
    {
        auto* room = openRoom();
        QTRY_VERIFY(!room->isLoading());
        ChatMessageView* view = room->messageView();
        const qint64 now = Clock::nowUtc().toMSecsSinceEpoch();
        const QStringList texts = latinAndArabicTexts();
        for (int i = 0; i < texts.size(); ++i)
            deliver(room, 7300 + i, i % 2 ? "admin" : "staff", {{"text", texts[i].toStdString()}}, now);
        testsupport::settle(100);
        QScrollBar* bar = view->verticalScrollBar();
        const auto isInk = [](QRgb p) { return std::max({qRed(p), qGreen(p), qBlue(p)}) < 100; };
        const QRgb green = qRgb(0, 255, 0);
        for (const int width : {1000, 420, 1000, 640, 360, 800}) {
            chat->root->resize(width, 760);
            testsupport::settle(50);
            testsupport::capture(chat->root.get(), QStringLiteral("chat_room_%1").arg(width));
            for (const int at : {bar->maximum(), bar->maximum() / 2, 0}) {
                bar->setValue(at);
                testsupport::settle(10);
                const QString where = QStringLiteral("%1 px, scrolled to %2").arg(width).arg(at);
                ChatMessageModel* model = view->messageModel();
                for (int row = 0; row < model->rowCount(); ++row) {
                    const QRect box = view->rowRect(row);
                    if (row + 1 < model->rowCount())
                        QVERIFY2(view->rowRect(row + 1).top() == box.bottom() + 1,
                                 qPrintable(QStringLiteral("%1: row %2").arg(where).arg(row)));
                    // A row out of view may be sized by an estimate until it shows.
                    if (!model->entryAt(row) || !box.intersects(view->viewport()->rect()))
                        continue;
                    // The row as its delegate paints it at the list's width, on green with room below.
                    QImage painted(box.width(), box.height() + 400, QImage::Format_RGB32);
                    painted.fill(green);
                    {
                        QPainter painter(&painted);
                        QStyleOptionViewItem option;
                        option.initFrom(view->viewport());
                        option.rect = QRect(0, 0, box.width(), box.height());
                        view->bubbleDelegate()->paint(&painter, option, model->index(row));
                    }
                    int lowest = -1;
                    for (int y = 0; y < painted.height(); ++y) {
                        const auto* line = reinterpret_cast<const QRgb*>(painted.constScanLine(y));
                        for (int x = 0; x < painted.width(); ++x)
                            if (line[x] != green)
                                lowest = y;
                    }
                    QVERIFY2(lowest < box.height() && lowest >= box.height() - 6,
                             qPrintable(QStringLiteral("%1: row %2 is %3 px high, its bubble ends at %4")
                                            .arg(where)
                                            .arg(row)
                                            .arg(box.height())
                                            .arg(lowest)));
                }
                // What the window shows of the list: the text's ink of each row lies inside that row's bubble
                // (or its avatar).
                const QPoint origin = view->viewport()->mapTo(view->window(), QPoint(0, 0));
                const QImage shown =
                    view->window()->grab(QRect(origin, view->viewport()->size())).toImage().convertToFormat(QImage::Format_RGB32);
                int stray = 0;
                QPoint first;
                for (int y = 0; y < shown.height(); ++y) {
                    const auto* line = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
                    for (int x = 0; x < shown.width(); ++x) {
                        if (!isInk(line[x]))
                            continue;
                        const QModelIndex index = view->indexAt(QPoint(x, y));
                        bool inside = false;
                        if (index.isValid() && model->entryAt(index.row())) {
                            const BubbleLayout& layout = view->bubbleDelegate()->layoutFor(index.row(), view->viewport()->width());
                            inside = view->placed(index.row(), layout.bubble).contains(x, y) ||
                                view->placed(index.row(), layout.avatar).contains(x, y);
                        }
                        if (!inside && stray++ == 0)
                            first = QPoint(x, y);
                    }
                }
                QVERIFY2(stray == 0,
                         qPrintable(QStringLiteral("%1: %2 pixels of text outside their bubbles, the first at %3,%4")
                                        .arg(where)
                                        .arg(stray)
                                        .arg(first.x())
                                        .arg(first.y())));
            }
        }
    }

    // Texts in scripts no installed font draws (Devanagari, Tamil, Bengali, Khmer), whose rows the list sizes
    // by an estimate until they show: every fifth of the shared random texts becomes one, some over many lines.
    static QStringList withUnfontedTexts(const QList<std::pair<QString, QString>>& texts, quint32 seed)
    {
        const QStringList words{QStringLiteral("नमस्ते"),  QStringLiteral("धन्यवाद"), QStringLiteral("बैठक"),    QStringLiteral("दुनिया"),
                                QStringLiteral("வணக்கம்"), QStringLiteral("நன்றி"),   QStringLiteral("ধন্যবাদ"), QStringLiteral("নমস্কার"),
                                QStringLiteral("សួស្តី"),   QStringLiteral("អរគុណ")};
        QRandomGenerator random(seed);
        QStringList out;
        for (int i = 0; i < texts.size(); ++i) {
            if (i % 5 != 2) {
                out << texts[i].second;
                continue;
            }
            QString text;
            for (int w = 0, count = 4 + random.bounded(60); w < count; ++w)
                text += (w == 0                        ? QString()
                             : random.bounded(15) == 0 ? QStringLiteral("\n")
                                                       : QStringLiteral(" ")) +
                    words.at(random.bounded(int(words.size())));
            out << text;
        }
        return out;
    }

    // From the end of a room, up in wheel steps, a page and a line at a time from the keyboard and down again,
    // and at other widths: the rows in view meet and each is as tall as the row it paints, however a row
    // was measured first (sized by an estimate, then by the voice players' pass over the rows near the view,
    // a hit test, or scrolling into view); what was in view moves by the step taken, no more, no less.
    void rowsMeetWhereverTheyWereFirstMeasured_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("measuredFirst"); // every row measured (as a hit test does) before it shows
        QTest::addColumn<int>("wheelSteps");
        const QStringList latin = latinAndArabicTexts();
        QStringList plain;
        for (int i = 0; i < 40; ++i)
            plain << latin[i % latin.size()];
        QStringList oneLong = plain;
        oneLong[25] = QStringLiteral("नमस्ते दुनिया, आप कैसे हैं? बैठक कल सुबह दस बजे है। धन्यवाद! ").repeated(8);
        QTest::newRow("Latin and Arabic") << plain << false << 40;
        QTest::newRow("one long Devanagari message among Latin ones") << oneLong << false << 40;
        QTest::newRow("a fifth unfonted, every row measured first")
            << withUnfontedTexts(bubbletest::randomTexts(20261217, 80), 17) << true << 200;
        QTest::newRow("1,000 messages, a fifth unfonted") << withUnfontedTexts(bubbletest::randomTexts(20261218, 1000), 18) << false << 60;
    }
    void rowsMeetWhereverTheyWereFirstMeasured()
    {
        QFETCH(QStringList, texts);
        QFETCH(bool, measuredFirst);
        QFETCH(int, wheelSteps);
        auto* room = roomOf(texts);
        QVERIFY(room);
        ChatMessageView* view = room->messageView();
        ChatMessageModel* model = view->messageModel();
        QScrollBar* bar = view->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 2 * view->viewport()->height());
        QTRY_COMPARE(bar->value(), bar->maximum());
        view->setFocus();
        if (measuredFirst)
            for (int row = 0; row < model->rowCount(); ++row)
                view->bubbleDelegate()->layoutFor(row, view->viewport()->width());
        QString wrong = rowsInViewMeet(view);
        QVERIFY2(wrong.isEmpty(), qPrintable("at the end: " + wrong));

        // The position a move asked the scroll bar for (a wheel's or a page step's).
        std::optional<int> asked;
        connect(bar, &QAbstractSlider::actionTriggered, view, [&] { asked = bar->sliderPosition(); });
        // One move: afterwards the rows in view meet, and those that were in view moved as far as the move
        // asked, unless the list reached either end or the spinner row came or went.
        const auto move = [&](const QString& what, const std::function<void()>& act, int askedBy = 0) {
            const QHash<quint64, int> before = placesInView(view);
            const int from = bar->value();
            const bool spinner = model->hasSpinnerRow();
            asked.reset();
            act();
            QCoreApplication::processEvents();
            const QString where = QStringLiteral("%1, from %2 to %3 of %4").arg(what).arg(from).arg(bar->value()).arg(bar->maximum());
            const QString wrong = rowsInViewMeet(view);
            if (!wrong.isEmpty())
                return where + ": " + wrong;
            const int expected = asked ? from - *asked : askedBy;
            if (bar->value() > 0 && bar->value() < bar->maximum() && spinner == model->hasSpinnerRow() && movedBy(view, before) != expected)
                return QStringLiteral("%1: what was in view moved by %2 px, not %3").arg(where).arg(movedBy(view, before)).arg(expected);
            return QString();
        };
        // A wheel that turns the list by 120 px a step.
        const int notch = QApplication::wheelScrollLines() * bar->singleStep();
        const auto wheelUp = [&] {
            const QPointF at = view->viewport()->rect().center();
            QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), {}, QPoint(0, 120 * 120 / notch), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(view->viewport(), &wheel);
        };
        const auto key = [&](Qt::Key k) { return [view, k] { QTest::keyClick(view, k); }; };

        for (int step = 0; step < wheelSteps && bar->value() > 0; ++step)
            if (const QString wrong = move(QStringLiteral("wheel step %1").arg(step), wheelUp); !wrong.isEmpty())
                QFAIL(qPrintable(wrong));
        // At another width no row is measured yet: the pages go over rows sized by their estimates.
        QTest::keyClick(view, Qt::Key_End);
        chat->root->resize(900, 760);
        testsupport::settle(20);
        QCOMPARE(bar->value(), bar->maximum());
        for (int press = 0; press < 8 && bar->value() > 0; ++press)
            if (const QString wrong = move(QStringLiteral("Page Up %1").arg(press), key(Qt::Key_PageUp)); !wrong.isEmpty())
                QFAIL(qPrintable(wrong));
        for (int press = 0; press < 3; ++press)
            if (const QString wrong = move(QStringLiteral("Up %1").arg(press), key(Qt::Key_Up), 40); !wrong.isEmpty())
                QFAIL(qPrintable(wrong));
        for (int press = 0; press < 3; ++press)
            if (const QString wrong = move(QStringLiteral("Down %1").arg(press), key(Qt::Key_Down), -40); !wrong.isEmpty())
                QFAIL(qPrintable(wrong));
        for (int press = 0; press < 10 && bar->value() < bar->maximum(); ++press)
            if (const QString wrong = move(QStringLiteral("Page Down %1").arg(press), key(Qt::Key_PageDown)); !wrong.isEmpty())
                QFAIL(qPrintable(wrong));

        // Other widths, in the middle of the room and at its end, which stays there.
        for (const bool atEnd : {false, true})
            for (const int width : {420, 1000, 360, 800}) {
                bar->setValue(atEnd ? bar->maximum() : bar->maximum() / 2);
                QCoreApplication::processEvents();
                chat->root->resize(width, 760);
                testsupport::settle(20);
                wrong = rowsInViewMeet(view);
                QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 px%2: %3").arg(width).arg(atEnd ? ", at the end" : "").arg(wrong)));
                if (atEnd)
                    QCOMPARE(bar->value(), bar->maximum());
            }
    }

    // A room opened in a narrow window: once the scroll bar takes its share of the width, the rows are laid
    // out at the width that is left, so the newest rows meet and are as tall as they paint.
    void narrowRoomsOpenWithRowsThatMeet_data()
    {
        QTest::addColumn<int>("width");
        for (const int width : {360, 420, 480, 560, 640, 720})
            QTest::newRow(qPrintable(QStringLiteral("%1 px").arg(width))) << width;
    }
    void narrowRoomsOpenWithRowsThatMeet()
    {
        QFETCH(int, width);
        chat->root->resize(width, 760);
        testsupport::settle(20);
        QStringList texts;
        const QStringList latin = latinAndArabicTexts();
        for (int i = 0; i < 30; ++i)
            texts << latin[i % latin.size()];
        auto* room = roomOf(texts);
        QVERIFY(room);
        ChatMessageView* view = room->messageView();
        QScrollBar* bar = view->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible());
        QTRY_COMPARE(bar->value(), bar->maximum());
        const QString wrong = rowsInViewMeet(view);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // A tall row that shows only its last lines at the top of the list stays the top row, its end where it
    // was, when the window gets wider or narrower; in English and Arabic.
    void tallTopRowKeepsItsPlaceAcrossWidths_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        for (const char* locale : {"en", "ar"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, 420 to 1000 px").arg(locale))) << QString::fromLatin1(locale) << 420 << 1000;
            QTest::newRow(qPrintable(QStringLiteral("%1, 1000 to 420 px").arg(locale))) << QString::fromLatin1(locale) << 1000 << 420;
            QTest::newRow(qPrintable(QStringLiteral("%1, 420 to 700 px").arg(locale))) << QString::fromLatin1(locale) << 420 << 700;
        }
    }
    void tallTopRowKeepsItsPlaceAcrossWidths()
    {
        QFETCH(QString, locale);
        QFETCH(int, from);
        QFETCH(int, to);
        chat.reset();
        chat = std::make_unique<ChatWorld>(QStringLiteral("admin"), locale, QSize(from, 760));
        QVERIFY(chat->connect("admin", adminChatToken));
        QStringList texts;
        const QStringList latin = latinAndArabicTexts();
        for (int i = 0; i < 40; ++i)
            texts << latin[i % latin.size()];
        texts[20] = QStringLiteral("lorem ipsum dolor sit amet, the visit is moved to Monday ").repeated(30);
        auto* room = roomOf(texts);
        QVERIFY(room);
        ChatMessageView* view = room->messageView();
        QScrollBar* bar = view->verticalScrollBar();
        QTRY_COMPARE(bar->value(), bar->maximum());
        const int tall = rowOfId(room, 20'020);
        // The tall row in view, then only its last 40 px at the top.
        view->scrollTo(view->messageModel()->index(tall));
        testsupport::settle(20);
        QVERIFY(view->rowRect(tall).height() > 300);
        bar->setValue(bar->value() + view->rowRect(tall).bottom() + 1 - 40);
        testsupport::settle(20);
        QCOMPARE(view->indexAt(QPoint(4, 0)).row(), tall);
        QCOMPARE(view->rowRect(tall).bottom() + 1, 40);

        chat->root->resize(to, 760);
        testsupport::settle(50);
        QCOMPARE(view->indexAt(QPoint(4, 0)).row(), tall);
        QCOMPARE(view->rowRect(tall).bottom() + 1, 40);
        const QString wrong = rowsInViewMeet(view);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // Home reaches the top of the room after any change of width, whatever the oldest rows were sized by
    // before they came into view: here the oldest is a long message of ideographs beside pairs of emoji joined
    // as no font draws them together, which its estimate (the second of each pair joined to the first) sizes
    // short of what it paints.
    void homeReachesTheTopAfterAWidthChange()
    {
        QStringList texts = withUnfontedTexts(bubbletest::randomTexts(20261219, 60), 19);
        texts[0] = QStringLiteral("会🐱\u200D🐶 ").repeated(90);
        auto* room = roomOf(texts);
        QVERIFY(room);
        ChatMessageView* view = room->messageView();
        QScrollBar* bar = view->verticalScrollBar();
        QTRY_COMPARE(bar->value(), bar->maximum());
        view->setFocus();
        const int oldest = rowOfId(room, 20'000);
        for (const int width : {420, 1000, 360, 800, 560}) {
            QTest::keyClick(view, Qt::Key_End);
            chat->root->resize(width, 760);
            testsupport::settle(20);
            if (width == 420) // sized short at the first width at least
                QVERIFY(view->rowRect(oldest).height() < view->bubbleDelegate()->layoutFor(oldest, view->viewport()->width()).height);
            QTest::keyClick(view, Qt::Key_Home);
            testsupport::settle(20);
            QVERIFY2(bar->value() == 0,
                     qPrintable(QStringLiteral("%1 px: Home stopped %2 px short of the top").arg(width).arg(bar->value())));
            const QString wrong = rowsInViewMeet(view);
            QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 px: %2").arg(width).arg(wrong)));
        }
    }

    // Page Up and Page Down scroll the room by the scroll bar's page step, from the end to the top and back.
    void pageKeysPageThroughTheRoom()
    {
        QStringList texts;
        for (int i = 0; i < 30; ++i)
            texts << QStringLiteral("Message %1 ").arg(i) + QStringLiteral("lorem ipsum ").repeated(i % 13);
        auto* room = roomOf(texts);
        QVERIFY(room);
        ChatMessageView* view = room->messageView();
        QScrollBar* bar = view->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 3 * bar->pageStep());
        QTRY_COMPARE(bar->value(), bar->maximum());
        view->setFocus();
        const int end = bar->maximum();
        const int page = bar->pageStep();
        QCOMPARE(page, view->viewport()->height());
        QTest::keyClick(view, Qt::Key_PageUp);
        QCOMPARE(bar->value(), end - page);
        QTest::keyClick(view, Qt::Key_PageUp);
        QCOMPARE(bar->value(), end - 2 * page);
        QTest::keyClick(view, Qt::Key_PageDown);
        QCOMPARE(bar->value(), end - page);
        QTest::keyClick(view, Qt::Key_PageDown);
        QTest::keyClick(view, Qt::Key_PageDown);
        QCOMPARE(bar->value(), end);
        // Less than a page from the top, a page up reaches it.
        bar->setValue(page / 2);
        QTest::keyClick(view, Qt::Key_PageUp);
        QCOMPARE(bar->value(), 0);
    }

    // A page key moves what was in view by exactly one page, whatever rows come to be measured during the step:
    // through the whole room up and back down, in English and Arabic screens, at a narrow and a wide window,
    // over rows whose estimates miss what they paint by hundreds of pixels (paragraphs of tab stops).
    void pageKeysMoveExactlyOnePage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("texts");
        const QStringList latin = latinAndArabicTexts();
        QStringList english;
        QStringList arabic;
        QStringList tabbed;
        const QString arabicLine = QStringLiteral("مرحبا، هذه رسالة طويلة من فريق الدعم ");
        // Each paragraph is one line as painted and two or three by its estimate.
        const QString tabs = QStringLiteral("Phone:\t555 1234\tFax:\t556\tRoom:\t4B\n").repeated(10) + QStringLiteral("end");
        for (int i = 0; i < 90; ++i) {
            english << latin[i % latin.size()];
            arabic << arabicLine.repeated(1 + i % 7) + QString::number(i);
            tabbed << (i % 4 == 1 ? tabs : i % 2 ? arabicLine.repeated(1 + i % 5) : latin[i % latin.size()]);
        }
        QTest::newRow("English at 1000 px") << "en" << 1000 << english;
        QTest::newRow("English at 480 px") << "en" << 480 << english;
        QTest::newRow("Arabic at 480 px") << "ar" << 480 << arabic;
        QTest::newRow("Arabic at 1000 px") << "ar" << 1000 << arabic;
        QTest::newRow("estimates that miss, English at 480 px") << "en" << 480 << tabbed;
        QTest::newRow("estimates that miss, Arabic at 480 px") << "ar" << 480 << tabbed;
        QTest::newRow("estimates that miss, Arabic at 1000 px") << "ar" << 1000 << tabbed;
    }
    void pageKeysMoveExactlyOnePage()
    {
        QFETCH(QString, locale);
        QFETCH(int, width);
        QFETCH(QStringList, texts);
        chat.reset();
        chat = std::make_unique<ChatWorld>(QStringLiteral("admin"), locale, QSize(width, 760));
        QVERIFY(chat->connect("admin", adminChatToken));
        auto* room = roomOf(texts);
        QVERIFY(room);
        ChatMessageView* view = room->messageView();
        ChatMessageModel* model = view->messageModel();
        QScrollBar* bar = view->verticalScrollBar();
        QTRY_COMPARE(bar->value(), bar->maximum());
        QCOMPARE(view->isRightToLeft(), locale == "ar");
        view->setFocus();
        const int page = bar->pageStep();
        if (const QStringList tabbed = texts.filter(QStringLiteral("\t")); !tabbed.isEmpty()) {
            // The fixture's point: a row's estimate is hundreds of pixels from what it paints.
            QFont font = styles::dmSansFont(15);
            font.setFamilies({styles::dmSans(), "Apple Color Emoji", "Segoe UI Emoji", "Noto Color Emoji", "Android Emoji"});
            const ui::BubbleText bubble(font);
            const int misses = (bubble.estimateText(tabbed.first(), 300).lines - bubble.breakText(tabbed.first(), 300).lines) *
                bubble.lineHeight();
            QVERIFY2(misses >= 100, qPrintable(QStringLiteral("the estimate misses by %1 px").arg(misses)));
        }
        const auto step = [&](Qt::Key key, int press) -> QString {
            const QHash<quint64, int> before = placesInView(view);
            const int from = bar->value();
            const bool spinner = model->hasSpinnerRow();
            QTest::keyClick(view, key);
            QCoreApplication::processEvents();
            const QString where = QStringLiteral("%1 %2, from %3 to %4 of %5")
                                      .arg(key == Qt::Key_PageUp ? "Page Up" : "Page Down")
                                      .arg(press)
                                      .arg(from)
                                      .arg(bar->value())
                                      .arg(bar->maximum());
            if (const QString wrong = rowsInViewMeet(view); !wrong.isEmpty())
                return where + ": " + wrong;
            const int expected = key == Qt::Key_PageUp ? page : -page;
            const bool inside = bar->value() > 0 && bar->value() < bar->maximum();
            if (inside && spinner == model->hasSpinnerRow() && movedBy(view, before) != expected)
                return QStringLiteral("%1: what was in view moved by %2 px, a page is %3").arg(where).arg(movedBy(view, before)).arg(page);
            return {};
        };
        int press = 0;
        for (; bar->value() > 0 && press < 200; ++press)
            if (const QString wrong = step(Qt::Key_PageUp, press); !wrong.isEmpty())
                QFAIL(qPrintable(wrong));
        QVERIFY2(press > 3, "the room is several pages long");
        for (press = 0; bar->value() < bar->maximum() && press < 200; ++press)
            if (const QString wrong = step(Qt::Key_PageDown, press); !wrong.isEmpty())
                QFAIL(qPrintable(wrong));
        QCOMPARE(bar->value(), bar->maximum());
    }

    // Every kind of line break ends a line as a line feed does: the bubble of "A" CR "B" (or CRLF, a line or
    // a paragraph separator between them) is painted pixel for pixel as the bubble of "A" LF "B".
    void everyLineBreakEndsALine()
    {
        const QList<std::pair<QString, QString>> pairs{
            {QStringLiteral("line one"), QStringLiteral("line two")},
            {QStringLiteral("Meeting moved to 3 pm"), QStringLiteral("Room 4B, bring the contract")},
            {QStringLiteral("نقل الاجتماع إلى الساعة ٣"), QStringLiteral("الغرفة ٤ب")},
        };
        const QStringList breaks{"\n", "\r", "\r\n", QStringLiteral("\u2028"), QStringLiteral("\u2029")};
        auto* room = openRoom();
        QTRY_VERIFY(!room->isLoading());
        ChatMessageView* view = room->messageView();
        const qint64 now = Clock::nowUtc().toMSecsSinceEpoch();
        for (int p = 0; p < pairs.size(); ++p)
            for (int b = 0; b < breaks.size(); ++b)
                deliver(room, 7100 + 10 * p + b, "staff", {{"text", (pairs[p].first + breaks[b] + pairs[p].second).toStdString()}}, now);
        testsupport::settle(100);
        const auto bubbleAt = [&](int id, int width, Qt::LayoutDirection direction) {
            const int row = rowOfId(room, id);
            const BubbleLayout& layout = view->bubbleDelegate()->layoutFor(row, width);
            QImage painted(width, layout.height, QImage::Format_RGB32);
            painted.fill(Qt::white);
            QPainter painter(&painted);
            QStyleOptionViewItem option;
            option.initFrom(view->viewport());
            option.rect = painted.rect();
            option.direction = direction;
            view->bubbleDelegate()->paint(&painter, option, view->messageModel()->index(row));
            const QRect bubble = layout.bubble;
            return painted.copy(direction == Qt::RightToLeft
                                    ? QRect(width - bubble.x() - bubble.width(), bubble.y(), bubble.width(), bubble.height())
                                    : bubble);
        };
        for (int p = 0; p < pairs.size(); ++p)
            for (const int width : {1000, 300})
                for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                    const QImage lineFeed = bubbleAt(7100 + 10 * p, width, direction);
                    for (int b = 1; b < breaks.size(); ++b)
                        QVERIFY2(bubbleAt(7100 + 10 * p + b, width, direction) == lineFeed,
                                 qPrintable(QStringLiteral("%1 and U+%2, %3 px, %4")
                                                .arg(pairs[p].first)
                                                .arg(breaks[b].back().unicode(), 4, 16, QLatin1Char('0'))
                                                .arg(width)
                                                .arg(direction == Qt::RightToLeft ? "mirrored" : "left to right")));
                }
    }

    // Each line of a message starts at the leading edge of its text's box for the screen's direction: the
    // left in English, the right in Arabic, whatever the text's own direction; a short last line too.
    void linesStartAtTheLeadingEdge()
    {
        const QStringList texts{
            QStringLiteral("مرحبا، هذه رسالة طويلة من فريق الدعم ").repeated(5) + QStringLiteral("شكرا"),
            QStringLiteral("مرحبا، هذه رسالة من فريق الدعم\nشكرا"),
            QStringLiteral("lorem ipsum dolor sit amet ").repeated(6) + QStringLiteral("end"),
            QStringLiteral("Invoice فاتورة رقم 4521 for شركة النور, total ١٢٣٤٥ SAR ").repeated(3) + QStringLiteral("paid"),
        };
        auto* room = openRoom();
        QTRY_VERIFY(!room->isLoading());
        ChatMessageView* view = room->messageView();
        const qint64 now = Clock::nowUtc().toMSecsSinceEpoch();
        for (int i = 0; i < texts.size(); ++i)
            deliver(room, 7200 + i, "staff", {{"text", texts[i].toStdString()}}, now);
        testsupport::settle(100);
        const int lineHeight = bubbleTextLineHeight();
        const auto isInk = [](QRgb p) { return std::max({qRed(p), qGreen(p), qBlue(p)}) < 100; };
        for (int i = 0; i < texts.size(); ++i) {
            const int row = rowOfId(room, 7200 + i);
            for (const int width : {1000, 420})
                for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                    const BubbleLayout& layout = view->bubbleDelegate()->layoutFor(row, width);
                    QImage painted(width, layout.height, QImage::Format_RGB32);
                    painted.fill(Qt::white);
                    {
                        QPainter painter(&painted);
                        QStyleOptionViewItem option;
                        option.initFrom(view->viewport());
                        option.rect = painted.rect();
                        option.direction = direction;
                        view->bubbleDelegate()->paint(&painter, option, view->messageModel()->index(row));
                    }
                    const bool rtl = direction == Qt::RightToLeft;
                    const QRect box = rtl
                        ? QRect(width - layout.text.x() - layout.text.width(), layout.text.y(), layout.text.width(), layout.text.height())
                        : layout.text;
                    QVERIFY(box.height() >= 2 * lineHeight);
                    for (int top = box.top(); top + lineHeight <= box.bottom() + 1; top += lineHeight) {
                        // The line's ink nearest the leading edge.
                        int edge = -1;
                        for (int y = top; y < top + lineHeight; ++y)
                            for (int x = box.left() - 2; x <= box.right() + 2; ++x)
                                if (isInk(painted.pixel(x, y)))
                                    edge = edge < 0 ? x : rtl ? std::max(edge, x) : std::min(edge, x);
                        const QString where = QStringLiteral("text %1, %2 px, %3, line at %4: ink from %5 in a box %6 to %7")
                                                  .arg(i)
                                                  .arg(width)
                                                  .arg(rtl ? "mirrored" : "left to right")
                                                  .arg(top - box.top())
                                                  .arg(edge)
                                                  .arg(box.left())
                                                  .arg(box.right());
                        QVERIFY2(edge >= 0, qPrintable(where));
                        QVERIFY2(std::abs(edge - (rtl ? box.right() : box.left())) <= 3, qPrintable(where));
                    }
                }
        }
    }

    // A room open across midnight names its days by the day it is read on: the day that was "Today"
    // becomes "Yesterday", the one before it its date, and a message after midnight is "Today".
    void dateLabelsFollowMidnight()
    {
        const QDate day(2026, 6, 10);
        Clock::setNow(QDateTime(day, QTime(23, 59, 59)));
        const auto quiet = chat->peer().generateRoom("Night shift", {"admin", "staff"}, 0);
        auto* room = openRoom(QString::number(quiet), QStringLiteral("Night shift"));
        QTRY_VERIFY(!room->isLoading());
        deliver(room, 8001, "staff", {{"text", "the day before"}}, QDateTime(day.addDays(-1), QTime(12, 0)).toMSecsSinceEpoch());
        deliver(room, 8002, "staff", {{"text", "late today"}}, QDateTime(day, QTime(23, 58)).toMSecsSinceEpoch());
        ChatMessageView* view = room->messageView();
        const auto labels = [&] {
            QStringList out;
            for (int row = 0; row < view->messageModel()->rowCount(); ++row)
                out << view->bubbleDelegate()->layoutFor(row, view->viewport()->width()).separatorText;
            return out;
        };
        testsupport::settle(100);
        view->viewport()->repaint();
        QCOMPARE(labels(), (QStringList{"Yesterday", "Today"}));

        // Midnight passes with nothing else happening: the list paints itself again, with the new names.
        struct PaintCounter : QObject {
            int paints = 0;
            bool eventFilter(QObject*, QEvent* event) override
            {
                paints += event->type() == QEvent::Paint;
                return false;
            }
        } counter;
        testsupport::settle(1000);
        view->viewport()->installEventFilter(&counter);
        Clock::setNow(QDateTime(day.addDays(1), QTime(0, 1)));
        QTRY_VERIFY_WITH_TIMEOUT(counter.paints > 0, 10000);
        view->viewport()->removeEventFilter(&counter);
        QCOMPARE(labels(), (QStringList{"Jun 09, 2026", "Yesterday"}));
        deliver(room, 8003, "staff", {{"text", "after midnight"}}, QDateTime(day.addDays(1), QTime(0, 0, 30)).toMSecsSinceEpoch());
        testsupport::settle(100);
        QCOMPARE(labels(), (QStringList{"Jun 09, 2026", "Yesterday", "Today"}));
    }

    // Voice players exist for the rows on screen (and a little around them) only: the others are freed
    // as the list scrolls, a playing one is disposed of, nothing reaches a freed one, and the keyboard
    // stays in the list when the player that held it goes.
    void voicePlayersFollowTheRowsOnScreen()
    {
        QStringList calls;
        const auto unset = qScopeGuard([] { channels::messenger().setMethodHandler(plugins::kAudioPlaybackChannel, {}); });
        channels::messenger().setMethodHandler(
            plugins::kAudioPlaybackChannel, [&calls](const std::string& method, const boost::json::value& arguments, engine::Reply reply) {
                calls << QString::fromStdString(method) + ' ' + json::textOf(arguments.as_object().at("player"));
                reply(engine::MethodResult::success());
            });
        const auto quiet = chat->peer().generateRoom("Voice notes", {"admin", "staff"}, 0);
        auto* room = openRoom(QString::number(quiet), QStringLiteral("Voice notes"));
        QTRY_VERIFY(!room->isLoading());
        const qint64 start = Clock::nowUtc().toMSecsSinceEpoch() - 3'600'000;
        constexpr int notes = 40;
        for (int i = 0; i < notes; ++i)
            deliver(room, 9000 + i, i % 2 ? "staff" : "admin",
                    {{"audio", QStringLiteral("chat/voice-%1.wav").arg(i).toStdString()}, {"text", ""}}, start + i * 60'000);
        ChatMessageView* view = room->messageView();
        view->scrollToBottom();
        testsupport::settle(100);
        const auto players = [&] { return view->viewport()->findChildren<WindowsAudioPlayerWidget*>(); };
        // A voice row is some 130 pixels high: the rows on screen and those near it.
        const int most = (view->viewport()->height() + 2 * ChatMessageView::keepPlayersWithin) / 100 + 2;
        QVERIFY(!players().isEmpty());
        QVERIFY(players().size() <= most);

        // The newest note plays; the keyboard is on its button.
        WindowsAudioPlayerWidget* newest = nullptr;
        for (auto* player : players())
            if (player->audioAddress.endsWith(QStringLiteral("voice-%1.wav").arg(notes - 1)))
                newest = player;
        QVERIFY(newest);
        QPointer<WindowsAudioPlayerWidget> playing = newest;
        const QString id = QString::number(newest->playerId());
        newest->playButton()->click();
        QTRY_VERIFY(calls.contains("play " + id));
        channels::messenger().invokeMethod(plugins::kAudioPlaybackEventsChannel, "state",
                                           boost::json::object{{"player", newest->playerId()}, {"state", "playing"}},
                                           [](engine::MethodResult) {});
        QTRY_COMPARE(newest->playerState(), WindowsAudioPlayerWidget::PlayerState::Playing);
        if (auto* a11y = QAccessible::queryAccessibleInterface(newest))
            QVERIFY(a11y->childCount() > 0);
        newest->playButton()->setFocus();
        QTRY_VERIFY(newest->playButton()->hasFocus());

        // Home, from the keyboard on the player: the list goes to the oldest and the player goes.
        QTest::keyClick(newest->playButton(), Qt::Key_Home);
        QTRY_VERIFY(!playing);
        QVERIFY(calls.contains("dispose " + id));
        QVERIFY(players().size() <= most);
        QVERIFY(view->hasFocus());
        // A late report of the freed player reaches nothing; the accessibility tree holds the players there are.
        channels::messenger().invokeMethod(plugins::kAudioPlaybackEventsChannel, "position",
                                           boost::json::object{{"player", id.toInt()}, {"ms", 5000}}, [](engine::MethodResult) {});
        testsupport::settle();
        if (auto* a11y = QAccessible::queryAccessibleInterface(view->viewport()))
            for (int c = 0; c < a11y->childCount(); ++c)
                QVERIFY(a11y->child(c) && a11y->child(c)->object());

        // Back to the newest half a page at a time: players come and go with their rows.
        QScrollBar* bar = view->verticalScrollBar();
        while (bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + view->viewport()->height() / 2);
            testsupport::settle(20);
            QVERIFY(players().size() <= most);
        }
        testsupport::settle(100);
        QTRY_VERIFY(std::ranges::any_of(players(), [&](WindowsAudioPlayerWidget* p) {
            return p->isVisible() && p->audioAddress.endsWith(QStringLiteral("voice-%1.wav").arg(notes - 1)) &&
                p->playerState() == WindowsAudioPlayerWidget::PlayerState::Stopped;
        }));
    }

    void actionSheetAndDeletion()
    {
        auto* room = openRoom();
        QTRY_VERIFY(!room->isLoading());
        // Another's message: no sheet.
        push(903, "staff", R"({"text":"theirs"})");
        QTRY_VERIFY(rowOfId(room, 903) >= 0);
        room->_showMessageActions(int(room->messages().size()) - 1);
        QVERIFY(!room->actionSheet());
        // An own fresh message offers both; Copy puts the text on the clipboard.
        room->messageField()->setPlainText("mine");
        room->_sendMessage();
        QTRY_VERIFY(!room->messages().isEmpty() && !room->messages().constLast().isPending() && room->messages().constLast().hasId());
        const int own = int(room->messages().size()) - 1;
        room->_showMessageActions(own);
        QTRY_VERIFY(room->actionSheet());
        QCOMPARE(room->actionSheetOffers(), (QStringList{"Copy", "Delete"}));
        room->actionSheet()->findChild<QPushButton*>("Copy")->click();
        testsupport::settle(300);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("mine"));
        QTRY_VERIFY(chat->bars.contains("Message copied"));
        // Delete asks first, then the peer deletes it (a sheet opens once the last one has gone).
        QTRY_VERIFY(!room->actionSheet());
        int mine = int(room->messages().size()) - 1; // a late reload may have moved it
        while (mine >= 0 && !room->isOwn(room->messages()[mine]))
            --mine;
        room->_showMessageActions(mine);
        QTRY_VERIFY(room->actionSheet());
        room->actionSheet()->findChild<QPushButton*>("Delete")->click();
        testsupport::settle(300);
        QWidget* dialog = chat->navigator()->topPopup();
        QVERIFY(dialog && testsupport::findByText(dialog, "Are you sure you want to delete this message?"));
        dialog->findChild<QPushButton*>("Delete")->click();
        QTRY_VERIFY(chat->bars.contains("Deleted Successfully"));
    }

    void openDocument_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("launchedUrl"); // "~" stands for the storage address; empty: nothing launched
        QTest::addColumn<QString>("notice");
        QTest::newRow("storage path") << "chat/service-agreement.pdf" << true << "~chat/service-agreement.pdf"
                                      << "Opening Agreement...";
        QTest::newRow("https") << "https://files.example/a.pdf" << true << "https://files.example/a.pdf"
                               << "Opening Agreement...";
        QTest::newRow("file") << "file:///etc/passwd" << true << ""
                              << "Cannot open file";
        QTest::newRow("javascript") << "javascript:alert(1)" << true << ""
                                    << "Cannot open file";
        QTest::newRow("launcher false") << "chat/service-agreement.pdf" << false << "~chat/service-agreement.pdf"
                                        << "Cannot open file";
    }
    void openDocument()
    {
        QFETCH(QString, url);
        QFETCH(bool, answer);
        QFETCH(QString, launchedUrl);
        QFETCH(QString, notice);
        launchAnswer = answer;
        auto* room = openRoom();
        QSignalSpy notices(room, &ChatScreen::noticeShown);
        room->_openDocument(url, QStringLiteral("Agreement"));
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(notices[0][0].toString(), notice);
        QCOMPARE(launched, launchedUrl.isEmpty() ? QStringList() : QStringList{launchedUrl.replace("~", room->storageUrl())});
    }

    // ---- the composer ----

    void textOnlySend()
    {
        auto* room = openRoom();
        QTRY_VERIFY(!room->isLoading());
        chat->server().clearRequests();
        room->messageField()->setPlainText(" word ");
        QVERIFY(room->sendButton()->isVisible());
        QVERIFY(!room->voiceRecorder()->isVisible());
        QTest::keyClick(room->messageField(), Qt::Key_Return);
        QTRY_COMPARE(broadcasts().size(), 1);
        QCOMPARE(broadcasts().first(), base64Of(R"({"audio":null,"photo":null,"document":null,"text":"word"})"));
        QCOMPARE(chat->server().requestsTo("api/upload-image").size() + chat->server().requestsTo("api/upload-file").size(), 0);
        QCOMPARE(room->messageField()->toPlainText(), QString());
        QCOMPARE(room->messages().constLast().message.text(), QStringLiteral("word"));
        QTRY_VERIFY(room->voiceRecorder()->isVisible());
        // Enter in an empty composer does nothing.
        QTest::keyClick(room->messageField(), Qt::Key_Return);
        testsupport::settle(100);
        QCOMPARE(broadcasts().size(), 1);
    }

    void uploads()
    {
        auto* room = openRoom();
        QTRY_VERIFY(!room->isLoading());
        // The first of two images is gone: one upload; a document goes to "upload-file".
        const QString gone = chat->world.filePath("gone.png");
        room->addSelectedImages({gone, file("kept.png", "\x89PNG")});
        room->addSelectedFiles({file("offer.pdf", "%PDF")});
        QVERIFY(!room->attachButton()->isVisible() && !room->cameraButton()->isVisible());
        room->_sendMessage();
        QTRY_COMPARE(broadcasts().size(), 1);
        QCOMPARE(chat->server().requestsTo("api/upload-image").size(), 1);
        QCOMPARE(chat->server().requestsTo("api/upload-file").size(), 1);
        const boost::json::value message(broadcasts().first().toStdString());
        const auto body = ChatMessageBody::decode(&message);
        QCOMPARE(body.photos().size(), 1);
        QCOMPARE(body.documents().size(), 1);
        QVERIFY(body.documents().first().url.startsWith("uploads/"));
        QVERIFY(room->selectedImages().isEmpty() && room->selectedFiles().isEmpty());
        QVERIFY(room->attachButton()->isVisible());
    }

    // Many selected images wrap into rows within the composer's width, none cut off.
    void selectedImagesWrap()
    {
        auto* room = openRoom();
        QTRY_VERIFY(!room->isLoading());
        QStringList images;
        for (int i = 0; i < 20; ++i)
            images << file(QStringLiteral("p%1.png").arg(i), "\x89PNG");
        room->addSelectedImages(images);
        testsupport::settle(100);
        const auto thumbs = room->selectedStrip()->findChildren<QWidget*>("selectedImage");
        QCOMPARE(thumbs.size(), 20);
        QSet<int> rows;
        for (const QWidget* thumb : thumbs) {
            QVERIFY(thumb->isVisible());
            QVERIFY(thumb->x() >= 0 && thumb->geometry().right() < thumb->parentWidget()->width());
            rows.insert(thumb->y());
        }
        QVERIFY(rows.size() > 1);
        QVERIFY(thumbs.last()->parentWidget()->height() >= thumbs.last()->geometry().bottom());
        QUENRIDGE_VERIFY_PICTURE(room->window(), QStringLiteral("chat-composer-wrapped-images"), thumbs.last());
    }

    void failedUploads_data()
    {
        QTest::addColumn<bool>("hang");
        QTest::newRow("500") << false;
        QTest::newRow("no answer") << true;
    }
    void failedUploads()
    {
        QFETCH(bool, hang);
        auto* room = openRoom();
        QTRY_VERIFY(!room->isLoading());
        chat->server().setOverride("api/upload-image",
                                   hang ? devserver::Override{.never = true} : devserver::Override{.status = 500, .body = "{}"});
        const QString image = file("photo.png", "\x89PNG");
        room->addSelectedImages({image});
        room->messageField()->setPlainText("caption");
        QSignalSpy notices(room, &ChatScreen::noticeShown);
        room->_sendMessage();
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(notices[0][0].toString(), QStringLiteral("Failed to send message"));
        QCOMPARE(broadcasts().size(), 0);
        QCOMPARE(room->messageField()->toPlainText(), QStringLiteral("caption"));
        QCOMPARE(room->selectedImages(), QStringList{image});
        QVERIFY(!room->isSendRunning());
        QTRY_COMPARE(chat->navigator()->popupCount(), 0); // the "Uploading..." dialog is gone
    }

    void keys()
    {
        auto* room = openRoom();
        QTRY_VERIFY(!room->isLoading());
        auto* field = room->messageField();
        // Shift+Enter and the keypad's Enter add a line.
        field->setPlainText("a");
        field->moveCursor(QTextCursor::End);
        QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(field->toPlainText().count(QChar(0x2029)) + field->toPlainText().count('\n'), 2);
        QCOMPARE(broadcasts().size(), 0);
        // Two quick Enters: one frame.
        field->setPlainText("once");
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(broadcasts().size(), 1);
        testsupport::settle(200);
        QCOMPARE(broadcasts().size(), 1);
        // Disconnected: Enter uploads nothing and keeps the composer.
        QTRY_VERIFY(!room->isSending());
        room->_handleWebSocketMessage(
            boost::json::object{{"event", "connection_status"}, {"data", boost::json::object{{"connected", false}}}});
        QVERIFY(room->connectionBanner()->isVisible());
        room->addSelectedImages({file("p.png", "\x89PNG")});
        field->setPlainText("later");
        QVERIFY(!room->sendButton()->isEnabled());
        QTest::keyClick(field, Qt::Key_Return);
        testsupport::settle(200);
        QCOMPARE(chat->server().requestsTo("api/upload-image").size(), 0);
        QCOMPARE(field->toPlainText(), QStringLiteral("later"));
        QCOMPARE(broadcasts().size(), 1);
    }

    void tokensAndRooms()
    {
        // No stored session token: the opener's; room "abc" goes out as 0.
        chat->manager->clearSessionToken();
        auto* room = openRoom(QStringLiteral("abc"));
        room->messageField()->setPlainText("hello");
        room->_sendMessage();
        QTRY_COMPARE(chat->sent("BroadcastMessage").size(), 1);
        const auto data = chat->sent("BroadcastMessage").first();
        QCOMPARE(json::textOf(data.at("session_token")), QStringLiteral("opener-token"));
        QCOMPARE(json::textOf(data.at("room")), QStringLiteral("0"));
    }

    void sendTimeout()
    {
        chat->peer().setSilentOn("BroadcastMessage");
        auto* room = openRoom();
        QTRY_VERIFY(!room->isLoading());
        QSignalSpy notices(room, &ChatScreen::noticeShown);
        room->messageField()->setPlainText("lost");
        room->_sendMessage();
        QTRY_VERIFY(room->isSending());
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(notices[0][0].toString(), QStringLiteral("Message send timeout"));
        QVERIFY(!room->isSending());
        testsupport::settle(600);
        QCOMPARE(notices.size(), 1);
        // Not sent: nothing stays pending, and the text is back in the composer.
        QVERIFY(std::none_of(room->messages().begin(), room->messages().end(), [](const auto& e) { return e.isPending(); }));
        QCOMPARE(room->messageField()->toPlainText(), QStringLiteral("lost"));
    }

    void emojiSheet()
    {
        auto* room = openRoom();
        room->_showEmojiPicker();
        testsupport::settle(300);
        auto* sheet = qobject_cast<ChatEmojiSheet*>(room->emojiSheet());
        QVERIFY(sheet);
        QCOMPARE(sheet->height(), 300);
        QCOMPARE(sheet->currentTab(), 0);
        QVERIFY(sheet->findChild<QLabel*>("noRecents")->isVisible());
        QVERIFY(sheet->tabNames().contains("Smileys & Emotion"));
        sheet->search("grinning face");
        QVERIFY(sheet->shown().contains(QStringLiteral("😀")));
        sheet->choose(QStringLiteral("😀"));
        QCOMPARE(room->messageField()->toPlainText(), QStringLiteral("😀"));
        QVERIFY(room->sendButton()->isVisible()); // the send slot follows as with typing
        sheet->search("");
        sheet->showTab(0);
        QCOMPARE(sheet->shown().first(), QStringLiteral("😀"));
    }

    void openedByRoute()
    {
        chat::registerModule();
        const boost::json::object arguments{{"room", "1"},
                                            {"name", "Support team"},
                                            {"userName", "admin"},
                                            {"sessionToken", "from-start-up"},
                                            {"description", "Chat notification"}};
        auto* room = qobject_cast<ChatScreen*>(routes::create(route::ChatScreen, arguments));
        QVERIFY(room);
        const QStringList texts{room->roomIdText, room->roomTitle, room->fallbackUsername, room->openerSessionToken, room->roomDescription};
        QCOMPARE(texts, (QStringList{"1", "Support team", "admin", "from-start-up", "Chat notification"}));
        QCOMPARE(room->roomTile()->text(), QStringLiteral("S"));
        delete room;
    }

    // ---- pictures ----

    void pictures_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en") << "en";
        QTest::newRow("ar") << "ar";
    }
    void pictures()
    {
        QFETCH(QString, locale);
        chat.reset();
        chat = std::make_unique<ChatWorld>(QStringLiteral("admin"), locale, QSize(900, 760));
        QVERIFY(chat->connect("admin", adminChatToken));
        const QString suffix = QStringLiteral("_") + locale;

        chat->peer().setSilentOn("GetLastMessagesInRoom");
        auto* loading = openRoom();
        testsupport::settle(100);
        QUENRIDGE_VERIFY_PICTURE(chat->root.get(), "chat_room_loading" + suffix, loading->loadingState(), loading->roomTile());
        chat->peer().setSilentOn("GetLastMessagesInRoom", false);
        chat->navigator()->pop();

        const auto emptyRoom = chat->peer().generateRoom("Empty room", {"admin", "staff"}, 0);
        auto* empty = openRoom(QString::number(emptyRoom), QStringLiteral("Empty room"));
        QTRY_VERIFY(!empty->isLoading());
        testsupport::settle(100);
        QUENRIDGE_VERIFY_PICTURE(chat->root.get(), "chat_room_empty" + suffix, empty->emptyState(), empty->roomTile());
        chat->navigator()->pop();

        auto* room = openRoom();
        QTRY_VERIFY(!room->isLoading());
        const qint64 yesterday = Clock::nowUtc().addDays(-1).toMSecsSinceEpoch();
        push(
            911, "staff",
            R"({"photo":["chat/site-photo.png","chat/whiteboard.png","carousel/portal.jpg","carousel/support.jpg","carousel/welcome.jpg"],"text":"Site visit"})",
            1, yesterday);
        push(912, "staff", R"({"document":["chat/service-agreement.pdf"],"text":"The agreement"})");
        push(913, "staff", R"({"audio":"chat/voice-note.wav","text":""})");
        push(914, "admin", R"({"photo":["chat/whiteboard.png"],"text":"Thanks! 👍"})");
        QTRY_VERIFY(rowOfId(room, 914) >= 0);
        room->messageField()->setPlainText("On my way 🚗");
        room->_sendMessage();
        QTRY_VERIFY(!room->isSendRunning());
        testsupport::settle(800);
        room->messageView()->scrollToBottom();
        testsupport::settle(300);
        QUENRIDGE_VERIFY_PICTURE(chat->root.get(), "chat_room_bubbles" + suffix, room->messageView(), room->roomTile());

        room->_handleWebSocketMessage(
            boost::json::object{{"event", "connection_status"}, {"data", boost::json::object{{"connected", false}}}});
        room->addSelectedImages({file("photo.png", [] {
            QFile f(devserver::Server::defaultSeedDir() + QStringLiteral("/storage/chat/site-photo.png"));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }())});
        room->addSelectedFiles({file("Quarterly report 2026.pdf", "%PDF")});
        testsupport::settle(200);
        QUENRIDGE_VERIFY_PICTURE(chat->root.get(), "chat_room_banner_selection" + suffix, room->connectionBanner(), room->roomTile());
        room->_handleWebSocketMessage(
            boost::json::object{{"event", "connection_status"}, {"data", boost::json::object{{"connected", true}}}});
        room->removeSelectedImage(0);
        room->removeSelectedFile(0);

        int own = -1;
        for (int i = 0; i < room->messages().size(); ++i)
            if (room->isOwn(room->messages()[i]) && room->messages()[i].hasId())
                own = i;
        QVERIFY(own >= 0);
        room->_showMessageActions(own);
        testsupport::settle(400);
        QUENRIDGE_VERIFY_PICTURE(chat->root.get(), "chat_room_actions" + suffix, room->actionSheet());
        room->actionSheet()->findChild<QPushButton*>(room->actionSheetOffers().last())->click();
        testsupport::settle(400);
        QUENRIDGE_VERIFY_PICTURE(chat->root.get(), "chat_room_delete_dialog" + suffix, chat->navigator()->topPopup());
        chat->navigator()->pop();
        testsupport::settle(300);

        room->_showEmojiPicker();
        testsupport::settle(400);
        qobject_cast<ChatEmojiSheet*>(room->emojiSheet())->showTab(1);
        testsupport::settle(100);
        QUENRIDGE_VERIFY_PICTURE(chat->root.get(), "chat_room_emoji" + suffix, room->emojiSheet());
    }
};

QUENRIDGE_TEST_MAIN(TestChatView)

#include "tst_chat_view.moc"
