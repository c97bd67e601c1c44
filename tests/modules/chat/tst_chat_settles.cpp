// What a room settles after the user has moved on: the seen mark of the newest message shown when the
// room closes within the pause between marks, and a composer given back a send that the server stored
// after all, which then holds only what the user added. Judged by what the chat peer received and
// stored and by what the composer holds.
#include "test_main.h"
#include "chat_world.h"

#include "modules/chatV2/chat_screen.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QSignalSpy>

using namespace chattest;
using namespace std::chrono_literals;

class TestChatSettles : public QObject {
    Q_OBJECT

    std::unique_ptr<ChatWorld> chat;

    ChatScreen* openRoom(const QString& room, std::chrono::milliseconds sendTimeout = 4s, std::chrono::milliseconds seenPause = 1s)
    {
        auto* screen = chat->open(new ChatScreen(room, QStringLiteral("Room ") + room, QStringLiteral("admin"), QString(),
                                                 QStringLiteral("Group chat"),
                                                 ChatScreen::Timings{10ms, 5000ms, 10ms, 5s, sendTimeout, seenPause}, chat->manager.get()));
        [&] { QTRY_VERIFY(!screen->isLoading()); }();
        return screen;
    }

    // The msg_id of every LastSeenMsg the peer received, as text, oldest first.
    QStringList marked() const
    {
        QStringList out;
        for (const auto& data : chat->sent(QStringLiteral("LastSeenMsg")))
            out << json::textOf(data.at("msg_id"));
        return out;
    }

    // The bodies of every message the peer was sent (and stored), oldest first.
    QList<ChatMessageBody> stored() const
    {
        QList<ChatMessageBody> out;
        for (const auto& data : chat->sent(QStringLiteral("BroadcastMessage")))
            out << ChatMessageBody::decode(data.if_contains("message"));
        return out;
    }

    QString file(const QString& name)
    {
        const QString path = chat->world.filePath(name);
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(name.endsWith(QLatin1String(".png")) ? "\x89PNG" : "%PDF-1.4");
        return path;
    }

private slots:
    void init()
    {
        chat = std::make_unique<ChatWorld>();
        QVERIFY(chat->readyAsAdmin());
    }
    void cleanup() { chat.reset(); }

    // A reader leaves the room open for seven seconds: after its newest page and the mark of its newest
    // message the room asks nothing of itself (a steady run of requests would also fail the test as its
    // devserver ends).
    void roomLeftOpenAsksNothingOfItself()
    {
        openRoom(QStringLiteral("1"));
        QTRY_COMPARE(chat->peer().received(QStringLiteral("GetLastMessagesInRoom")).size(), 1);
        testsupport::settle(300);
        const QStringList before = chat->peer().received();
        QTest::qWait(7000);
        const QStringList after = chat->peer().received().mid(before.size());
        QVERIFY2(after.isEmpty(), qPrintable(QStringLiteral("%1 requests, the first: %2").arg(after.size()).arg(after.value(0))));
        QCOMPARE(marked().size(), 1);
    }

    // Staff posts three messages while the user reads; the first is marked at once, the newest once the
    // pause between marks ends or, closed before that, as the room closes. An own message sent last moves
    // no mark; a room that closes on a lost connection sends nothing.
    void newestShownIsMarkedWhenTheRoomCloses_data()
    {
        QTest::addColumn<QString>("close"); // "within the pause", "after the pause", "after an own message", "connection gone"
        QTest::addColumn<int>("marks");     // LastSeenMsg the peer received in all
        QTest::newRow("closed within the pause") << "within the pause" << 2;
        QTest::newRow("closed after the pause") << "after the pause" << 2;
        QTest::newRow("closed after an own message") << "after an own message" << 2;
        QTest::newRow("closed with the connection gone") << "connection gone" << 1;
    }
    void newestShownIsMarkedWhenTheRoomCloses()
    {
        QFETCH(QString, close);
        QFETCH(int, marks);
        auto* room = openRoom(QStringLiteral("1"), 4s, 1500ms);
        QTest::qWait(1700); // the mark of the newest page's newest message and its pause are over
        const int before = int(marked().size());
        OtherClient staff(chat->peer());
        QVERIFY(staff.signIn(QStringLiteral("staff"), QStringLiteral("chat-staff-8c2a")));
        const int listed = int(room->messages().size());
        for (const char* text : {"seventy", "seventy-one", "seventy-two"})
            staff.post(1, QString::fromLatin1(text));
        QTRY_COMPARE(room->messages().size(), listed + 3);
        const QString newest = json::textOf(room->messages().constLast().id);
        QCOMPARE(room->messages().constLast().message.text(), QStringLiteral("seventy-two"));
        QTRY_COMPARE(marked().size(), before + 1); // the first at once; the pause holds the others

        if (close == QLatin1String("after the pause")) {
            QTRY_COMPARE_WITH_TIMEOUT(marked().size(), before + 2, 5000);
        } else if (close == QLatin1String("after an own message")) {
            room->messageField()->setPlainText(QStringLiteral("on it"));
            room->_sendMessage();
            QTRY_VERIFY(room->messages().constLast().hasId() && !room->isSending());
        } else if (close == QLatin1String("connection gone")) {
            chat->peer().setRefuseConnections(true);
            chat->peer().dropConnections();
            QTRY_VERIFY(!chat->manager->isConnected());
        }
        chat->navigator()->pop();
        testsupport::settle(100);
        QTRY_COMPARE(marked().size(), before + marks);
        QTest::qWait(300);
        QCOMPARE(marked().size(), before + marks);
        if (close == QLatin1String("connection gone")) {
            QVERIFY(marked().constLast() != newest);
            chat->peer().setRefuseConnections(false);
        } else {
            QCOMPARE(marked().constLast(), newest);
        }
    }

    // Caption, photo and a.pdf time out and come back to the composer; the user changes it; then the
    // server's late confirmation, or the stored copy the room reads after a reconnect, says they were
    // stored: exactly what came back leaves the composer, what the user added stays, and the next send
    // stores only that.
    void storedSendLeavesTheComposer_data()
    {
        QTest::addColumn<QString>("change");    // what the user does before the send is settled
        QTest::addColumn<bool>("copy");         // its answer lost; else held (its connection goes before it is released)
        QTest::addColumn<QString>("text");      // the composer after it
        QTest::addColumn<int>("images");        // pictures left chosen
        QTest::addColumn<QStringList>("files"); // file names left chosen
        QTest::newRow("nothing") << "nothing" << false << "" << 0 << QStringList();
        QTest::newRow("adds b.pdf") << "adds b.pdf" << false << "" << 0 << QStringList({"b.pdf"});
        QTest::newRow("adds b.pdf, its copy after a reconnect") << "adds b.pdf" << true << "" << 0 << QStringList({"b.pdf"});
        QTest::newRow("types a line") << "types a line" << false << "and one more thing" << 0 << QStringList();
        QTest::newRow("types a line, its copy after a reconnect") << "types a line" << true << "and one more thing" << 0 << QStringList();
        QTest::newRow("edits the caption") << "edits the caption" << false << "see attached, please" << 0 << QStringList();
        QTest::newRow("removes the photo, adds a.pdf again")
            << "removes the photo, adds a.pdf again" << false << "" << 0 << QStringList({"a.pdf"});
        QTest::newRow("adds a picture") << "adds a picture" << false << "" << 1 << QStringList();
    }
    void storedSendLeavesTheComposer()
    {
        QFETCH(QString, change);
        QFETCH(bool, copy);
        QFETCH(QString, text);
        QFETCH(int, images);
        QFETCH(QStringList, files);
        auto* room = openRoom(QStringLiteral("1"), 1500ms);
        QSignalSpy notices(room, &ChatScreen::noticeShown);
        const QString event = QStringLiteral("BroadcastMessage");
        const QString photo = file(QStringLiteral("site.png"));
        const QString a = file(QStringLiteral("a.pdf"));
        if (copy)
            chat->peer().setAnswerLostOn(event); // stored, and nothing of it reaches the user
        else
            chat->peer().setHeldOn(event);
        room->addSelectedImages({photo});
        room->addSelectedFiles({a});
        room->messageField()->setPlainText(QStringLiteral("see attached"));
        room->_sendMessage();
        QTRY_COMPARE(chat->peer().received(event).size(), 1);
        // Its time-out retires the connection, which stays away while the user changes the composer.
        chat->peer().setRefuseConnections(true);
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(notices[0][0].toString(), QStringLiteral("Message send timeout"));
        QCOMPARE(room->messageField()->toPlainText(), QStringLiteral("see attached"));
        QCOMPARE(room->selectedImages(), QStringList({photo}));
        QCOMPARE(room->selectedFiles(), QStringList({a}));

        if (change == QLatin1String("adds b.pdf")) {
            room->addSelectedFiles({file(QStringLiteral("b.pdf"))});
        } else if (change == QLatin1String("types a line")) {
            room->messageField()->setPlainText(room->messageField()->toPlainText() + QStringLiteral("\nand one more thing"));
        } else if (change == QLatin1String("edits the caption")) {
            room->messageField()->setPlainText(QStringLiteral("see attached, please"));
        } else if (change == QLatin1String("removes the photo, adds a.pdf again")) {
            room->removeSelectedImage(0);
            room->addSelectedFiles({a});
        } else if (change == QLatin1String("adds a picture")) {
            room->addSelectedImages({file(QStringLiteral("site-2.png"))});
        }

        // Back, the room reads its newest page again once registered anew and finds the stored copy.
        chat->peer().setAnswerLostOn(event, false);
        chat->peer().setHeldOn(event, false);
        chat->peer().releaseHeld(); // the late answer reaches nobody: its connection has gone
        chat->peer().setRefuseConnections(false);
        QTRY_VERIFY(!chat->manager->isConnected() || chat->manager->sessionToken().has_value());
        chat->manager->resume();
        QTRY_VERIFY(std::any_of(room->messages().begin(), room->messages().end(), [](const ChatMessageEntry& e) {
            return e.hasId() && e.message.text() == QLatin1String("see attached") && e.message.photoCount() == 1 &&
                e.message.documentCount() == 1;
        }));
        QCOMPARE(room->messageField()->toPlainText(), text);
        QCOMPARE(room->selectedImages().size(), images);
        QStringList names;
        for (const QString& path : room->selectedFiles())
            names << path.section(QLatin1Char('/'), -1);
        QCOMPARE(names, files);
        QCOMPARE(stored().size(), 1);

        // The next send stores what the user added alone.
        if (text.isEmpty() && images == 0 && files.isEmpty())
            return;
        room->_sendMessage();
        QTRY_COMPARE(stored().size(), 2);
        QTRY_VERIFY(!room->isSending());
        const ChatMessageBody next = stored().constLast();
        QCOMPARE(next.text(), text);
        QCOMPARE(next.photoCount(), images);
        QCOMPARE(next.documentCount(), int(files.size()));
        QCOMPARE(stored().constFirst().text(), QStringLiteral("see attached"));
        QCOMPARE(stored().constFirst().photoCount(), 1);
        QCOMPARE(stored().constFirst().documentCount(), 1);
        QCOMPARE(notices.size(), 1);
    }
};

QUENRIDGE_TEST_MAIN(TestChatSettles)
#include "tst_chat_settles.moc"
