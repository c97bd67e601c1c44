// When a room asks the server for older messages: only because the user scrolled to the top of the list,
// one request at a time, and after a reply that adds nothing again in the user's next scroll, in a room
// of any height. A send, a deletion, the spinner row coming and going, a message arriving and time ask
// nothing of themselves; the requests are counted on the chat peer.
#include "test_main.h"
#include "chat_world.h"

#include "modules/chatV2/chat_message_list.h"
#include "modules/chatV2/chat_screen.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

using namespace chattest;
using namespace std::chrono_literals;

class TestChatPaging : public QObject {
    Q_OBJECT

    std::unique_ptr<ChatWorld> chat;

    ChatScreen* openRoom(const QString& room, std::chrono::milliseconds loading = 2000ms)
    {
        auto* screen = chat->open(new ChatScreen(room, QStringLiteral("Room ") + room, QStringLiteral("admin"), QString(),
                                                 QStringLiteral("Group chat"), ChatScreen::Timings{10ms, loading, 10ms, 5s, 4s},
                                                 chat->manager.get()));
        [&] { QTRY_VERIFY(!screen->isLoading()); }();
        testsupport::settle(200);
        return screen;
    }

    int historyAsked() const { return int(chat->peer().received(QStringLiteral("GetPrevMessagesInRoom")).size()); }

    static int countOf(const ChatScreen& room, const QString& text)
    {
        return int(std::count_if(room.messages().begin(), room.messages().end(),
                                 [&](const ChatMessageEntry& e) { return e.message.text() == text; }));
    }

    // The mouse wheel over the messages, `notches` up (negative: down); a touchpad's gesture gives its phase.
    static void wheel(ChatMessageView* view, int notches, Qt::ScrollPhase phase = Qt::NoScrollPhase)
    {
        const QPointF at(view->viewport()->width() / 2.0, view->viewport()->height() / 2.0);
        QWheelEvent event(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, phase,
                          false);
        QApplication::sendEvent(view->viewport(), &event);
    }

    static void key(ChatMessageView* view, Qt::Key key, bool autoRepeat = false)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(view, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(view, &release);
    }

    // The middle of the scroll bar's handle.
    static QPoint handleOf(QScrollBar* bar)
    {
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.subControls = QStyle::SC_All;
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar).center();
    }

    static void mouse(QWidget* on, QEvent::Type type, QPoint at, Qt::MouseButtons held)
    {
        QMouseEvent event(type, at, on->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(on, &event);
    }

    // One scroll of the user's: "wheel", "Page Up", "Home".
    static void scrollUp(ChatMessageView* view, const QString& how)
    {
        if (how == QLatin1String("wheel"))
            wheel(view, 10);
        else
            key(view, how == QLatin1String("Home") ? Qt::Key_Home : Qt::Key_PageUp);
    }

    // The user reads up to the room's first message; every page asked for has come.
    void readToTheTop(ChatScreen* room)
    {
        for (int round = 0; round < 10 && historyAsked() < 3; ++round) {
            key(room->messageView(), Qt::Key_Home);
            QTRY_VERIFY(!room->isLoadingMore());
            testsupport::settle(50);
        }
        QTRY_VERIFY(!room->isLoadingMore());
    }

    // The room's older messages are asked for once and answered with an empty list.
    void answerEmpty(ChatScreen* room, const std::function<void()>& scroll)
    {
        const int before = historyAsked();
        chat->peer().setSilentOn(QStringLiteral("GetPrevMessagesInRoom"));
        scroll();
        QTRY_COMPARE(historyAsked(), before + 1);
        chat->peer().setSilentOn(QStringLiteral("GetPrevMessagesInRoom"), false);
        chat->peer().push(QStringLiteral(R"({"event":"prev_messages_in_room","data":[]})"));
        QTRY_VERIFY(!room->isLoadingMore());
    }

private slots:
    void init()
    {
        chat = std::make_unique<ChatWorld>();
        QVERIFY(chat->readyAsAdmin());
    }
    void cleanup() { chat.reset(); }

    // A send and the deletion of what was sent, in short rooms whose messages fit the screen or nearly
    // do, cost at most one request for older messages each (none, as the user scrolls nowhere); the room
    // shows the message once and then not at all.
    void sendAndDeletionAskNoOlderPages_data()
    {
        QTest::addColumn<int>("messages"); // generated messages; 0: the seeded "Support team"
        QTest::newRow("Support team") << 0;
        for (int count = 1; count <= 12; ++count)
            QTest::addRow("%d messages", count) << count;
    }
    void sendAndDeletionAskNoOlderPages()
    {
        QFETCH(int, messages);
        const QString id = messages == 0
            ? QStringLiteral("1")
            : QString::number(chat->peer().generateRoom(QStringLiteral("Short room"), {"admin", "staff"}, messages));
        auto* room = openRoom(id);
        QCOMPARE(historyAsked(), 0);

        room->messageField()->setPlainText(QStringLiteral("hello"));
        room->_sendMessage();
        QTRY_VERIFY(!room->messages().isEmpty() && !room->messages().constLast().isPending() && !room->isSending());
        QCOMPARE(countOf(*room, QStringLiteral("hello")), 1);
        QTest::qWait(1200); // a loop shows within this
        QVERIFY2(historyAsked() <= 1, qPrintable(QStringLiteral("asked %1 times after a send").arg(historyAsked())));
        const int afterSend = historyAsked();

        const ChatMessageEntry mine = room->messages().constLast();
        QVERIFY(room->_canDeleteMessage(mine));
        room->_deleteMessage(mine);
        QTRY_COMPARE(chat->peer().received(QStringLiteral("DeleteMessageInRoom")).size(), 1);
        QTRY_COMPARE(countOf(*room, QStringLiteral("hello")), 0);
        QTest::qWait(1200);
        QVERIFY2(historyAsked() - afterSend <= 1,
                 qPrintable(QStringLiteral("asked %1 times after a deletion").arg(historyAsked() - afterSend)));
        QCOMPARE(countOf(*room, QStringLiteral("hello")), 0);
    }

    // The user reads a room of 45 messages (pages of 20) up to its first message: each arrival at the top
    // asks once and the older page goes in above; at the top of the room the reply adds nothing.
    void readingToTheTopPagesAndStops()
    {
        auto* room = openRoom(QStringLiteral("2"));
        auto* view = room->messageView();
        QCOMPARE(room->messages().size(), 20);
        QCOMPARE(historyAsked(), 0);

        const QList<int> loaded{40, 45, 45};
        for (int page = 0; page < loaded.size(); ++page) {
            if (page > 0) {
                QTest::keyClick(view, Qt::Key_PageDown); // down from the top, and up again
                QTest::qWait(50);
            }
            QTest::keyClick(view, Qt::Key_Home);
            QTRY_COMPARE(historyAsked(), page + 1);
            QTRY_VERIFY(!room->isLoadingMore());
            QCOMPARE(room->messages().size(), loaded[page]);
            testsupport::settle(100);
        }
        QCOMPARE(historyAsked(), 3);
        QCOMPARE(view->verticalScrollBar()->value(), 0);
        QTest::qWait(600); // nothing asks of itself
        QCOMPARE(historyAsked(), 3);
        QCOMPARE(room->messages().size(), 45);
    }

    // At the top of a room whose last reply added nothing, each new scroll of the user's asks once more:
    // a notch of the wheel, a touchpad's gesture, a key (held down, it repeats as one), a drag of the
    // scroll bar up to the top; what the same scroll does further, a message arriving and time ask nothing.
    void eachScrollAtTheTopAsksOnce_data()
    {
        QTest::addColumn<QString>("scroll");
        QTest::addColumn<int>("asked"); // requests it makes
        for (const char* one : {"wheel", "touchpad gesture", "Home", "Page Up", "Up", "Page Up held down", "drag to the top"})
            QTest::newRow(one) << one << 1;
        QTest::newRow("three notches of the wheel") << "three notches" << 3;
        QTest::newRow("a message arrives") << "a message arrives" << 0;
        QTest::newRow("time passes") << "time passes" << 0;
    }
    void eachScrollAtTheTopAsksOnce()
    {
        QFETCH(QString, scroll);
        QFETCH(int, asked);
        auto* room = openRoom(QStringLiteral("2"));
        auto* view = room->messageView();
        QScrollBar* bar = view->verticalScrollBar();
        readToTheTop(room);
        QCOMPARE(room->messages().size(), 45);
        const int before = historyAsked();
        // Every reply from now on adds nothing; the same scroll goes on after each has come.
        const auto answered = [&] {
            QTRY_VERIFY(!room->isLoadingMore());
            testsupport::settle(30);
        };

        if (scroll == QLatin1String("wheel")) {
            wheel(view, 1);
        } else if (scroll == QLatin1String("three notches")) {
            for (int notch = 0; notch < 3; ++notch) {
                wheel(view, 1);
                QTRY_COMPARE(historyAsked(), before + notch + 1);
                answered();
            }
        } else if (scroll == QLatin1String("touchpad gesture")) {
            wheel(view, 0, Qt::ScrollBegin);
            for (int step = 0; step < 5; ++step) {
                wheel(view, 1, Qt::ScrollUpdate);
                answered();
            }
            wheel(view, 0, Qt::ScrollEnd);
            wheel(view, 1, Qt::ScrollMomentum);
        } else if (scroll == QLatin1String("Home") || scroll == QLatin1String("Page Up") || scroll == QLatin1String("Up")) {
            key(view, scroll == QLatin1String("Home") ? Qt::Key_Home : scroll == QLatin1String("Up") ? Qt::Key_Up : Qt::Key_PageUp);
        } else if (scroll == QLatin1String("Page Up held down")) {
            key(view, Qt::Key_PageUp);
            for (int repeat = 0; repeat < 5; ++repeat) {
                answered();
                key(view, Qt::Key_PageUp, true);
            }
        } else if (scroll == QLatin1String("drag to the top")) {
            key(view, Qt::Key_PageDown); // away from the top first: asks nothing
            key(view, Qt::Key_PageDown);
            testsupport::settle(50);
            QVERIFY(bar->value() > 100);
            QCOMPARE(historyAsked(), before);
            const QPoint grip = handleOf(bar);
            mouse(bar, QEvent::MouseButtonPress, grip, Qt::LeftButton);
            // Up to the top and along it, down a little and up again, all in one drag.
            for (int dy : {10, 40, 80, 160, 320, 640, 700, 690, 700, 650, 700})
                mouse(bar, QEvent::MouseMove, grip - QPoint(0, std::min(dy, grip.y())), Qt::LeftButton);
            QTRY_COMPARE(bar->value(), 0);
            answered();
            for (int dy : {10, 0, 20, 0})
                mouse(bar, QEvent::MouseMove, QPoint(grip.x(), dy), Qt::LeftButton);
            mouse(bar, QEvent::MouseButtonRelease, QPoint(grip.x(), 0), Qt::NoButton);
        } else if (scroll == QLatin1String("a message arrives")) {
            OtherClient staff(chat->peer());
            QVERIFY(staff.signIn(QStringLiteral("staff"), QStringLiteral("chat-staff-8c2a")));
            staff.post(2, QStringLiteral("news"));
            QTRY_COMPARE(room->messages().size(), 46);
        }
        QTRY_COMPARE(historyAsked(), before + asked);
        answered();
        QTest::qWait(600);
        QCOMPARE(historyAsked(), before + asked);
        QVERIFY(!room->isLoadingMore());
        QVERIFY(room->messages().size() >= 45);
    }

    // A room of 60 one-word messages whose first page does not fill a tall window, and whose first older
    // page comes back empty once: the user's next scrolls at the top ask again, one request at a time,
    // and reach the room's first message.
    void shortRoomReachesItsFirstMessage_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("scroll");
        for (const QSize size : {QSize(1920, 2000), QSize(1920, 2600)})
            for (const char* how : {"wheel", "Page Up", "Home"})
                QTest::addRow("%dx%d, %s", size.width(), size.height(), how) << size << QString::fromLatin1(how);
    }
    void shortRoomReachesItsFirstMessage()
    {
        QFETCH(QSize, window);
        QFETCH(QString, scroll);
        chat.reset();
        chat = std::make_unique<ChatWorld>(QStringLiteral("admin"), QStringLiteral("en"), window);
        QVERIFY(chat->readyAsAdmin());
        const auto id = chat->peer().generateRoom(QStringLiteral("Words"), {"admin", "staff"}, 60, true);
        auto* room = openRoom(QString::number(id));
        auto* view = room->messageView();
        QCOMPARE(room->messages().size(), 20);
        QVERIFY2(view->verticalScrollBar()->maximum() == 0, "the first page fills the window");

        answerEmpty(room, [&] { scrollUp(view, scroll); });
        QCOMPARE(room->messages().size(), 20);
        QCOMPARE(historyAsked(), 1);

        // The user scrolls up on: each scroll that reaches the top asks once.
        int scrolls = 0;
        for (; scrolls < 20 && room->messages().constFirst().message.text() != QLatin1String("w1"); ++scrolls) {
            scrollUp(view, scroll);
            QTRY_VERIFY(!room->isLoadingMore());
            testsupport::settle(50);
        }
        QCOMPARE(room->messages().size(), 60);
        QCOMPARE(room->messages().constFirst().message.text(), QStringLiteral("w1"));
        QCOMPARE(room->messages().constLast().message.text(), QStringLiteral("w60"));
        QVERIFY2(historyAsked() <= 1 + scrolls, qPrintable(QStringLiteral("%1 requests for %2 scrolls").arg(historyAsked()).arg(scrolls)));
        // The first message is on screen at the top.
        key(view, Qt::Key_Home);
        testsupport::settle(50);
        QTRY_VERIFY(!room->isLoadingMore());
        const ChatMessageEntry* first = view->messageModel()->entryAt(0);
        QVERIFY(first && first->message.text() == QLatin1String("w1"));
        QVERIFY(view->rowRect(0).intersects(view->viewport()->rect()));
        QTest::qWait(600);
        const int asked = historyAsked();
        QTest::qWait(600);
        QCOMPARE(historyAsked(), asked);
    }

    // A request for older messages lost with its connection, or past its time, ends paging at once; the
    // user's next scroll at the top asks again, and its page comes.
    void lostOrLatePageLeavesPagingOpen_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("connection lost") << "connection lost";
        QTest::newRow("timed out") << "timed out";
    }
    void lostOrLatePageLeavesPagingOpen()
    {
        QFETCH(QString, end);
        const bool lost = end == QLatin1String("connection lost");
        auto* room = openRoom(QStringLiteral("2"), lost ? 30s : 1500ms);
        auto* view = room->messageView();
        chat->peer().setSilentOn(QStringLiteral("GetPrevMessagesInRoom"));
        key(view, Qt::Key_Home);
        QTRY_COMPARE(historyAsked(), 1);
        QVERIFY(room->isLoadingMore());
        if (lost) {
            chat->peer().dropConnections();
            QTRY_VERIFY_WITH_TIMEOUT(!room->isLoadingMore(), 3000);
            QTRY_VERIFY(chat->manager->isConnected() && chat->manager->sessionToken().has_value());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!room->isLoadingMore(), 3000);
        }
        chat->peer().setSilentOn(QStringLiteral("GetPrevMessagesInRoom"), false);
        testsupport::settle(200);
        QCOMPARE(room->messages().size(), 20);
        const int before = historyAsked();
        key(view, Qt::Key_Home);
        QTRY_COMPARE(historyAsked(), before + 1);
        QTRY_COMPARE(room->messages().size(), 40);
    }
};

QUENRIDGE_TEST_MAIN(TestChatPaging)
#include "tst_chat_paging.moc"
