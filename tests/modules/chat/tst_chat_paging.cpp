// When a room asks the server for older messages: only because the user scrolled to the top of a list
// that may hold more. A send, a deletion, the spinner row coming and going and a reply that adds nothing
// ask nothing of themselves; the requests are counted on the chat peer.
#include "test_main.h"
#include "chat_world.h"

#include "modules/chatV2/chat_message_list.h"
#include "modules/chatV2/chat_screen.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWheelEvent>

using namespace chattest;
using namespace std::chrono_literals;

class TestChatPaging : public QObject {
    Q_OBJECT

    std::unique_ptr<ChatWorld> chat;

    ChatScreen* openRoom(const QString& room)
    {
        auto* screen = chat->open(new ChatScreen(room, QStringLiteral("Room ") + room, QStringLiteral("admin"), QString(),
                                                 QStringLiteral("Group chat"), ChatScreen::Timings{10ms, 2000ms, 10ms, 5s, 4s},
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

    // The mouse wheel over the messages, `notches` up (negative: down).
    static void wheel(ChatMessageView* view, int notches)
    {
        const QPointF at(view->viewport()->width() / 2.0, view->viewport()->height() / 2.0);
        QWheelEvent event(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &event);
    }

private slots:
    void init()
    {
        chat = std::make_unique<ChatWorld>();
        QVERIFY(chat->world.ready());
        QVERIFY(chat->connect(QStringLiteral("admin"), adminChatToken));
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
    // asks once and the older page goes in above; at the top of the room the reply adds nothing, and the
    // wheel at the top asks nothing more until the user scrolls up again from below.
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

        // At the top of the room: more wheel and keys there, and time, ask nothing.
        wheel(view, 3);
        QTest::keyClick(view, Qt::Key_Home);
        QTest::keyClick(view, Qt::Key_PageUp);
        QTest::qWait(600);
        QCOMPARE(historyAsked(), 3);

        // Up again from below: the room asks once more, and stops again.
        wheel(view, -10);
        QTRY_VERIFY(view->verticalScrollBar()->value() > 100);
        for (int notch = 0; notch < 20 && view->verticalScrollBar()->value() > 0; ++notch)
            wheel(view, 1);
        QTRY_COMPARE(historyAsked(), 4);
        QTRY_VERIFY(!room->isLoadingMore());
        wheel(view, 2);
        QTest::qWait(600);
        QCOMPARE(historyAsked(), 4);
        QCOMPARE(room->messages().size(), 45);
    }
};

QUENRIDGE_TEST_MAIN(TestChatPaging)
#include "tst_chat_paging.moc"
