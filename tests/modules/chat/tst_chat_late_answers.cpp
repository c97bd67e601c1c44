// Answers that name no request and come after their request timed out: a deletion's, the members' and a
// send's. Nothing is taken for the next request of its kind; what the room shows is what the chat peer
// holds. Every way each wait can end, judged on the screen and on the peer.
#include "test_main.h"
#include "chat_world.h"

#include "core/session_work.h"
#include "modules/chatV2/chat_profile_screen.h"
#include "modules/chatV2/chat_screen.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QSignalSpy>

using namespace chattest;
using namespace std::chrono_literals;

class TestChatLateAnswers : public QObject {
    Q_OBJECT

    std::unique_ptr<ChatWorld> chat;

    static QStringList noticesOf(const QSignalSpy& spy)
    {
        QStringList out;
        for (const auto& call : spy)
            out << call[0].toString();
        return out;
    }

    static int countOfId(const ChatScreen& room, const boost::json::value& id)
    {
        return int(std::count_if(room.messages().begin(), room.messages().end(), [&](const ChatMessageEntry& e) { return e.id == id; }));
    }

    static int pendingCount(const ChatScreen& room)
    {
        return int(std::count_if(room.messages().begin(), room.messages().end(), [](const ChatMessageEntry& e) { return e.isPending(); }));
    }

    static QStringList ownersOf(const ChatProfileScreen& profile)
    {
        QStringList out;
        for (const auto& owner : profile.owners())
            out << json::textOf(owner.as_object().at("username"));
        return out;
    }

    ChatScreen* openRoom(const QString& room, std::chrono::milliseconds wait = 800ms, std::chrono::milliseconds sendTimeout = 800ms)
    {
        auto* screen = chat->open(new ChatScreen(room, QStringLiteral("Room ") + room, QStringLiteral("admin"), QString(),
                                                 QStringLiteral("Group chat"), ChatScreen::Timings{10ms, wait, 10ms, 5s, sendTimeout},
                                                 chat->manager.get()));
        [&] { QTRY_VERIFY(!screen->isLoading()); }();
        return screen;
    }

    void back()
    {
        chat->navigator()->pop();
        testsupport::settle();
    }

    // How the peer meets `event` in a row ending by `end`: with an error, with silence, or held until released;
    // the ends in `answered` are answered at once.
    void meet(const QString& event, const QString& end, const QStringList& answered)
    {
        if (end == QLatin1String("error"))
            chat->peer().setErrorOn(event);
        else if (end == QLatin1String("silence"))
            chat->peer().setSilentOn(event);
        else if (!answered.contains(end))
            chat->peer().setHeldOn(event);
    }

    // The user leaves the room for a row ending by "back" or "sign-out" (signing out first): false, and nothing
    // done, for any other end.
    bool leaveBy(const QString& end)
    {
        if (end.compare(QLatin1String("back"), Qt::CaseInsensitive) != 0 && end != QLatin1String("sign-out"))
            return false;
        if (end == QLatin1String("sign-out"))
            session::Work::endAll();
        back();
        return true;
    }

    // Room 3 asks for its members while room 1's request may still be held: room 1's late answer, where one is
    // held, is released before room 3's own, and only room 3's profile opens (`opened` receives it).
    void quietRoomOpensItsProfile(QPointer<ChatProfileScreen>* opened = nullptr)
    {
        const QString event = QStringLiteral("GetUsersInRoom");
        auto* quiet = openRoom(QStringLiteral("3"), 2000ms);
        QTRY_VERIFY(chat->manager->isConnected() && chat->manager->sessionToken().has_value());
        const int quietDepth = chat->navigator()->depth();
        const qsizetype asked = chat->peer().received(event).size();
        quiet->_getRoomDetails();
        QTRY_COMPARE(chat->peer().received(event).size(), asked + 1);
        chat->peer().setHeldOn(event, false);
        chat->peer().releaseHeld();
        QTRY_COMPARE(chat->navigator()->depth(), quietDepth + 1);
        auto* profile = qobject_cast<ChatProfileScreen*>(chat->navigator()->topScreen());
        QVERIFY(profile);
        QCOMPARE(profile->roomId, QStringLiteral("3"));
        QCOMPARE(ownersOf(*profile), QStringList({"staff"}));
        QVERIFY(!profile->isOwner());
        QTest::qWait(300);
        QCOMPARE(chat->navigator()->depth(), quietDepth + 1);
        if (opened)
            *opened = profile;
    }

    // The user's own messages, just written from the user's other device: young enough to delete.
    QList<boost::json::value> postFresh(const QList<QPair<int, QString>>& messages)
    {
        OtherClient other(chat->peer());
        [&] { QVERIFY(other.signIn("admin", adminChatToken)); }();
        const qsizetype before = chat->peer().received(QStringLiteral("BroadcastMessage")).size();
        for (const auto& [room, text] : messages)
            other.post(room, text);
        [&] { QTRY_COMPARE(chat->peer().received(QStringLiteral("BroadcastMessage")).size(), before + messages.size()); }();
        QTest::qWait(50);
        QList<boost::json::value> ids;
        for (const auto& frame : chat->peer().frames())
            if (const auto v = json::parse(frame.text.toUtf8()); !frame.incoming && v && v->is_object() &&
                json::string(v->as_object(), "event") == QStringLiteral("broadcast_message_response"))
                ids << v->as_object().at("msgid");
        return ids.mid(ids.size() - messages.size());
    }

    ChatMessageEntry entryWithId(const ChatScreen& room, const boost::json::value& id)
    {
        const auto it = std::find_if(room.messages().begin(), room.messages().end(), [&](const ChatMessageEntry& e) { return e.id == id; });
        return it == room.messages().end() ? ChatMessageEntry{} : *it;
    }

    // The connection is back and registered again.
    void waitForReconnect(int accepted)
    {
        // A busy machine may take seconds over the reconnection and its registration.
        QTRY_VERIFY_WITH_TIMEOUT(chat->peer().connectionsAccepted() > accepted && chat->manager->isConnected(), 20'000);
        QTRY_COMPARE_WITH_TIMEOUT(chat->peer().openConnections(), 1, 20'000);
        QTRY_VERIFY_WITH_TIMEOUT(chat->manager->sessionToken().has_value(), 20'000);
        QTest::qWait(100);
    }

private slots:
    void init()
    {
        chat = std::make_unique<ChatWorld>();
        QVERIFY(chat->readyAsAdmin());
    }
    void cleanup() { chat.reset(); }

    // The server deletes "fresh A" but answers after the time-out; the user then deletes "fresh B" (in
    // the same room or the next), which the server leaves alone; A's late "success" arrives while B's
    // deletion is out. A is told as deleted (the server holds it no more); B comes back with "Failed to
    // delete message" (the server holds it).
    void lateDeletionAnswerSettlesNoOtherDeletion_data()
    {
        QTest::addColumn<int>("nextRoom");
        QTest::newRow("same room") << 1;
        QTest::newRow("next room") << 2;
    }
    void lateDeletionAnswerSettlesNoOtherDeletion()
    {
        QFETCH(int, nextRoom);
        const auto ids = postFresh({{1, QStringLiteral("fresh A")}, {nextRoom, QStringLiteral("fresh B")}});
        QCOMPARE(ids.size(), 2);
        auto* first = openRoom(QStringLiteral("1"));
        QSignalSpy firstNotices(first, &ChatScreen::noticeShown);
        QSignalSpy firstBanners(first, &ChatScreen::deletedBanner);
        const ChatMessageEntry a = entryWithId(*first, ids[0]);
        QVERIFY(first->_canDeleteMessage(a));
        chat->peer().setHeldOn(QStringLiteral("DeleteMessageInRoom"));
        first->_deleteMessage(a);
        QTRY_COMPARE(chat->peer().received(QStringLiteral("DeleteMessageInRoom")).size(), 1);
        QVERIFY(!chat->peer().holdsMessage(a.id.as_int64()));
        // Its time-out passes: the room learns from the server that A has gone.
        QTRY_COMPARE(firstBanners.size(), 1);
        QCOMPARE(noticesOf(firstNotices), QStringList());
        QCOMPARE(countOfId(*first, a.id), 0);

        chat->peer().setHeldOn(QStringLiteral("DeleteMessageInRoom"), false);
        chat->peer().setSilentOn(QStringLiteral("DeleteMessageInRoom"));
        ChatScreen* second = first;
        if (nextRoom != 1) {
            back();
            second = openRoom(QString::number(nextRoom));
        }
        QSignalSpy notices(second, &ChatScreen::noticeShown);
        QSignalSpy banners(second, &ChatScreen::deletedBanner);
        const ChatMessageEntry b = entryWithId(*second, ids[1]);
        QVERIFY(second->_canDeleteMessage(b));
        second->_deleteMessage(b);
        QTRY_COMPARE(chat->peer().received(QStringLiteral("DeleteMessageInRoom")).size(), 2);
        QCOMPARE(countOfId(*second, b.id), 0);
        chat->peer().releaseHeld(); // A's late "success"
        QTRY_COMPARE(noticesOf(notices), QStringList({"Failed to delete message"}));
        QCOMPARE(countOfId(*second, b.id), 1);
        QTest::qWait(300);
        QCOMPARE(banners.size(), 0);
        QCOMPARE(noticesOf(notices), QStringList({"Failed to delete message"}));
        QCOMPARE(countOfId(*second, b.id), 1);
        QVERIFY(chat->peer().holdsMessage(b.id.as_int64()));
        QVERIFY(!chat->peer().holdsMessage(a.id.as_int64()));
        // On screen: A's banner once, B's failure once.
        QTRY_COMPARE_WITH_TIMEOUT(chat->bars.filter(QStringLiteral("Failed to delete message")).size(), 1, 6000);
        QCOMPARE(chat->bars.filter(QStringLiteral("Deleted Successfully")).size(), 1);
    }

    // A newest page asked before a deletion and answered before the server deleted lists the message
    // still: once the deletion is told done, the room shows it no more.
    void pageAnsweredBeforeADeletionBringsNothingBack()
    {
        const auto ids = postFresh({{2, QStringLiteral("fresh")}});
        QCOMPARE(ids.size(), 1);
        auto* room = openRoom(QStringLiteral("2"));
        QSignalSpy banners(room, &ChatScreen::deletedBanner);
        const ChatMessageEntry target = entryWithId(*room, ids[0]);
        QVERIFY(room->_canDeleteMessage(target));
        room->_getLastMessages();
        room->_deleteMessage(target);
        QTRY_COMPARE(banners.size(), 1);
        QTRY_VERIFY(!room->isLoading());
        QVERIFY(!chat->peer().holdsMessage(ids[0].as_int64()));
        QCOMPARE(countOfId(*room, ids[0]), 0);
    }

    // A page of older messages asked while a deletion was out, answered once the server refused it: the
    // message came back at the top of the list and the page lists it too; the room shows it once.
    void pageAskedWhileADeletionWasOutListsItOnce()
    {
        QList<QPair<int, QString>> posts;
        for (int i = 1; i <= 20; ++i)
            posts.append({2, QStringLiteral("fresh %1").arg(i)});
        const auto ids = postFresh(posts);
        QCOMPARE(ids.size(), posts.size());
        auto* room = openRoom(QStringLiteral("2"));
        QCOMPARE(room->messages().size(), 20);
        QCOMPARE(room->messages().constFirst().id, ids[0]);
        QSignalSpy notices(room, &ChatScreen::noticeShown);
        chat->peer().setFates([](const QString& event, const boost::json::object&) {
            using Fate = devserver::ChatPeer::Fate;
            return event == QLatin1String("DeleteMessageInRoom")  ? Fate::Refused
                : event == QLatin1String("GetPrevMessagesInRoom") ? Fate::Held
                                                                  : Fate::Answer;
        });
        room->_deleteMessage(room->messages().constFirst());
        room->_loadPreviousMessages(); // asks for what is older than "fresh 2"
        QTRY_COMPARE(noticesOf(notices), QStringList({"Failed to delete message"}));
        QCOMPARE(countOfId(*room, ids[0]), 1);
        QTRY_COMPARE(chat->peer().received(QStringLiteral("GetPrevMessagesInRoom")).size(), 1);
        chat->peer().releaseHeld();
        QTRY_VERIFY(!room->isLoadingMore());
        QCOMPARE(countOfId(*room, ids[0]), 1);
        QCOMPARE(room->messages().size(), 39);
        QSet<QString> shown;
        for (const auto& entry : room->messages())
            shown.insert(QString::fromStdString(boost::json::serialize(entry.id)));
        QCOMPARE(shown.size(), room->messages().size());
        chat->peer().setFates({});
    }

    // A deletion in doubt of a message older than the room's newest page: the page that ends with it
    // says whether the server still holds it.
    void deletionInDoubtOlderThanTheNewestPage_data()
    {
        QTest::addColumn<bool>("deletedOnServer");
        QTest::newRow("deleted, answer late") << true;
        QTest::newRow("left alone, no answer") << false;
    }
    void deletionInDoubtOlderThanTheNewestPage()
    {
        QFETCH(bool, deletedOnServer);
        QList<QPair<int, QString>> posts{{2, QStringLiteral("mine, older")}};
        for (int i = 1; i <= 21; ++i)
            posts.append({2, QStringLiteral("newer %1").arg(i)});
        const auto ids = postFresh(posts);
        QCOMPARE(ids.size(), posts.size());
        auto* room = openRoom(QStringLiteral("2"));
        QCOMPARE(countOfId(*room, ids[0]), 0); // not in the newest page
        room->_loadPreviousMessages();
        QTRY_COMPARE(countOfId(*room, ids[0]), 1);
        QSignalSpy notices(room, &ChatScreen::noticeShown);
        QSignalSpy banners(room, &ChatScreen::deletedBanner);
        const QString event = QStringLiteral("DeleteMessageInRoom");
        if (deletedOnServer)
            chat->peer().setHeldOn(event);
        else
            chat->peer().setSilentOn(event);
        const qsizetype older = chat->peer().received(QStringLiteral("GetPrevMessagesInRoom")).size();
        room->_deleteMessage(entryWithId(*room, ids[0]));
        QCOMPARE(countOfId(*room, ids[0]), 0);
        QTRY_COMPARE(chat->peer().received(QStringLiteral("GetPrevMessagesInRoom")).size(), older + 1);
        QCOMPARE(chat->sent(QStringLiteral("GetPrevMessagesInRoom")).constLast().at("last_id"), boost::json::value(ids[0].as_int64() + 1));
        if (deletedOnServer) {
            QTRY_COMPARE(banners.size(), 1);
        } else {
            QTRY_COMPARE(noticesOf(notices), QStringList({"Failed to delete message"}));
        }
        QTest::qWait(300);
        QCOMPARE(banners.size(), deletedOnServer ? 1 : 0);
        QCOMPARE(noticesOf(notices), deletedOnServer ? QStringList() : QStringList({"Failed to delete message"}));
        QCOMPARE(countOfId(*room, ids[0]), deletedOnServer ? 0 : 1);
        QCOMPARE(chat->peer().holdsMessage(ids[0].as_int64()), !deletedOnServer);
        chat->peer().releaseHeld();
    }

    // Every way a deletion's wait ends. What the room shows afterwards is what the peer holds, told once;
    // a next deletion then has its own outcome.
    void everyEndOfADeletion_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("deletedOnServer");
        QTest::addColumn<QString>("told"); // "banner", the notice, or "" for nothing
        QTest::newRow("answer: deleted") << "deleted" << true << "banner";
        QTest::newRow("answer: refused") << "refused" << false << "Failed to delete message";
        QTest::newRow("error") << "error" << false << "Failed to delete message";
        QTest::newRow("time-out then late answer") << "late" << true << "banner";
        QTest::newRow("silence") << "silence" << false << "Failed to delete message";
        QTest::newRow("reconnect") << "reconnect" << true << "banner";
        QTest::newRow("Back") << "back" << true << "";
        QTest::newRow("sign-out") << "sign-out" << true << "";
    }
    void everyEndOfADeletion()
    {
        QFETCH(QString, end);
        QFETCH(bool, deletedOnServer);
        QFETCH(QString, told);
        const auto ids = postFresh({{1, QStringLiteral("fresh one")}, {1, QStringLiteral("fresh two")}});
        auto* room = openRoom(QStringLiteral("1"));
        QPointer<ChatScreen> guard(room);
        QSignalSpy notices(room, &ChatScreen::noticeShown);
        QSignalSpy banners(room, &ChatScreen::deletedBanner);
        ChatMessageEntry target = entryWithId(*room, ids[0]);
        if (end == QLatin1String("refused")) // the user's own message, too old to delete: the peer refuses
            target = *std::find_if(room->messages().begin(), room->messages().end(), [&](const ChatMessageEntry& e) {
                return room->isOwn(e) && e.hasId() && e.id != ids[0] && e.id != ids[1];
            });
        const QString event = QStringLiteral("DeleteMessageInRoom");
        meet(event, end, {QStringLiteral("deleted"), QStringLiteral("refused")});
        room->_deleteMessage(target);
        QCOMPARE(countOfId(*room, target.id), 0);
        QTRY_COMPARE(chat->peer().received(event).size(), 1);

        const int accepted = chat->peer().connectionsAccepted();
        if (end == QLatin1String("reconnect")) {
            chat->peer().dropConnections();
            waitForReconnect(accepted);
        } else if (leaveBy(end)) {
            QVERIFY(!guard);
        } else if (end == QLatin1String("late")) {
            QTRY_COMPARE(banners.size(), 1); // learnt from the server after the time-out
        }
        chat->peer().setHeldOn(event, false);
        chat->peer().setSilentOn(event, false);
        chat->peer().clearErrorOn(event);
        chat->peer().releaseHeld(); // a late answer, where one is held: it reaches only a connection still open
        if (!guard)
            room = openRoom(QStringLiteral("1"));
        if (guard && told == QLatin1String("banner"))
            QTRY_COMPARE(banners.size(), 1);
        else if (guard && !told.isEmpty())
            QTRY_COMPARE(noticesOf(notices), QStringList({told}));
        QTRY_COMPARE(countOfId(*room, target.id), deletedOnServer ? 0 : 1);
        QTest::qWait(300);
        if (guard) {
            QCOMPARE(noticesOf(notices), told.isEmpty() || told == QLatin1String("banner") ? QStringList() : QStringList({told}));
            QCOMPARE(banners.size(), told == QLatin1String("banner") ? 1 : 0);
        }
        QCOMPARE(countOfId(*room, target.id), deletedOnServer ? 0 : 1);
        QCOMPARE(chat->peer().holdsMessage(target.id.as_int64()), !deletedOnServer);

        // The next deletion has its own outcome.
        QSignalSpy laterNotices(room, &ChatScreen::noticeShown);
        QSignalSpy laterBanners(room, &ChatScreen::deletedBanner);
        const ChatMessageEntry next = entryWithId(*room, ids[1]);
        QVERIFY(room->_canDeleteMessage(next));
        room->_deleteMessage(next);
        QTRY_COMPARE(laterBanners.size(), 1);
        QTest::qWait(200);
        QCOMPARE(noticesOf(laterNotices), QStringList());
        QCOMPARE(countOfId(*room, next.id), 0);
        QVERIFY(!chat->peer().holdsMessage(next.id.as_int64()));
        QCOMPARE(countOfId(*room, target.id), deletedOnServer ? 0 : 1);
    }

    // Room details in room 1 while the server is slow past the time-out (the user is told the room is not
    // connected: its connection goes with the time-out), Back, Room
    // details in another room: its profile opens with its own owners, never room 1's, whenever room 1's
    // answer comes.
    void lateMembersOpenNoOtherProfile()
    {
        chat->peer().setHeldOn(QStringLiteral("GetUsersInRoom"));
        auto* support = openRoom(QStringLiteral("1"), 400ms);
        QSignalSpy supportNotices(support, &ChatScreen::noticeShown);
        const int depth = chat->navigator()->depth();
        support->_getRoomDetails();
        QTRY_COMPARE(chat->peer().received(QStringLiteral("GetUsersInRoom")).size(), 1);
        QTest::qWait(600); // past its time-out
        QCOMPARE(chat->navigator()->depth(), depth);
        QCOMPARE(noticesOf(supportNotices), QStringList({"Not connected to server"}));
        back();
        QPointer<ChatProfileScreen> profile;
        quietRoomOpensItsProfile(&profile);
        QVERIFY(profile);
        QCOMPARE(chat->navigator()->topScreen(), profile.data());
    }

    // Every way a members request ends: the profile opens for its own answer only; after any other end
    // nothing opens, a request that had no answer in time tells the room is not connected (the time-out
    // retired its connection; one lost with its connection is asked again on the next), and the next
    // request in another room opens that room's profile.
    void everyEndOfAMembersRequest_data()
    {
        QTest::addColumn<QString>("end");
        for (const char* end : {"answer", "error", "time-out then late answer", "silence", "reconnect", "Back", "sign-out"})
            QTest::newRow(end) << QString::fromLatin1(end);
    }
    void everyEndOfAMembersRequest()
    {
        QFETCH(QString, end);
        const QString event = QStringLiteral("GetUsersInRoom");
        meet(event, end, {QStringLiteral("answer")});
        // The wait is short where the row ends by it (a request asked again after a reconnection is held
        // too); an answer on a busy machine comes within the other.
        const bool answeredOrLeft = end == QLatin1String("answer") || end == QLatin1String("Back") || end == QLatin1String("sign-out");
        auto* support = openRoom(QStringLiteral("1"), answeredOrLeft ? 10s : 400ms);
        QPointer<ChatScreen> guard(support);
        QSignalSpy notices(support, &ChatScreen::noticeShown);
        const int depth = chat->navigator()->depth();
        support->_getRoomDetails();
        QTRY_COMPARE(chat->peer().received(event).size(), 1);
        const int accepted = chat->peer().connectionsAccepted();
        if (end == QLatin1String("answer")) {
            QTRY_COMPARE(chat->navigator()->depth(), depth + 1);
            auto* profile = qobject_cast<ChatProfileScreen*>(chat->navigator()->topScreen());
            QVERIFY(profile);
            QCOMPARE(ownersOf(*profile), QStringList({"admin"}));
            QVERIFY(profile->isOwner());
            back();
        } else if (end == QLatin1String("reconnect")) {
            chat->peer().dropConnections();
            waitForReconnect(accepted);
        } else if (leaveBy(end)) {
            QVERIFY(!guard);
            // Its answer comes while no room waits for it: it opens nothing.
            chat->peer().setHeldOn(event, false);
            chat->peer().releaseHeld();
            QTest::qWait(200);
            QCOMPARE(chat->navigator()->depth(), depth - 1);
        } else {
            QTest::qWait(600); // past its time-out: the connection that could carry a late answer goes
            waitForReconnect(accepted);
        }
        if (guard) {
            QCOMPARE(chat->navigator()->depth(), depth);
            const bool timedOut = end != QLatin1String("answer") && end != QLatin1String("reconnect");
            QCOMPARE(noticesOf(notices), timedOut ? QStringList({"Not connected to server"}) : QStringList());
            back();
        }
        chat->peer().setSilentOn(event, false);
        chat->peer().clearErrorOn(event);

        quietRoomOpensItsProfile();
    }

    // A send queued behind another room's has its own wait from when it goes out, and shows as pending
    // while it waits: room A's send is answered slowly, just within its wait; room B's "hello", made
    // meanwhile, goes out then, the server takes most of a wait to answer it, and it is confirmed.
    void queuedSendWaitsFromWhenItGoesOut()
    {
        constexpr auto wait = 3000ms;
        const QString event = QStringLiteral("BroadcastMessage");
        chat->peer().setHeldOn(event);
        auto* roomA = openRoom(QStringLiteral("1"), 800ms, wait);
        roomA->messageField()->setPlainText(QStringLiteral("for room one"));
        QElapsedTimer clock;
        clock.start();
        roomA->_sendMessage();
        QTRY_COMPARE(chat->peer().received(event).size(), 1);
        back();
        auto* roomB = openRoom(QStringLiteral("2"), 800ms, wait);
        QSignalSpy notices(roomB, &ChatScreen::noticeShown);
        roomB->messageField()->setPlainText(QStringLiteral("hello"));
        const qint64 queuedAt = clock.elapsed();
        roomB->_sendMessage();
        // Waiting behind room A's send: pending, the send button busy, nothing sent yet.
        QTRY_COMPARE(pendingCount(*roomB), 1);
        QVERIFY(roomB->isSending());
        QCOMPARE(chat->peer().received(event).size(), 1);
        QVERIFY(queuedAt < 1500);
        // Room A's answer comes near the end of its wait; "hello" goes out then and the server takes its
        // time, past where a wait counted from the tap would have ended.
        QTest::qWait(int(std::max<qint64>(0, wait.count() * 4 / 5 - clock.elapsed())));
        chat->peer().releaseHeld();
        QTRY_COMPARE_WITH_TIMEOUT(chat->peer().received(event).size(), 2, 5000);
        const qint64 outAt = clock.elapsed();
        QTest::qWait(int(std::max<qint64>(0, queuedAt + wait.count() + 300 - clock.elapsed())));
        QVERIFY(clock.elapsed() < outAt + wait.count() - 300);
        chat->peer().releaseHeld();
        QTRY_COMPARE(pendingCount(*roomB), 0);
        QTRY_VERIFY(!roomB->isSending());
        QTest::qWait(wait.count() / 2);
        QCOMPARE(noticesOf(notices), QStringList());
        const auto hello = std::find_if(roomB->messages().begin(), roomB->messages().end(),
                                        [](const ChatMessageEntry& e) { return e.message.text() == QLatin1String("hello"); });
        QVERIFY(hello != roomB->messages().end());
        QVERIFY(hello->id.is_int64());
        QVERIFY(chat->peer().holdsMessage(hello->id.as_int64()));
        QCOMPARE(int(std::count_if(roomB->messages().begin(), roomB->messages().end(),
                                   [](const ChatMessageEntry& e) { return e.message.text() == QLatin1String("hello"); })),
                 1);
        QCOMPARE(roomB->messageField()->toPlainText(), QString());
    }

    // Room B's send waits behind room A's, or is out, when its connection ends: it is confirmed from the
    // catch-up when the server stored it, else given back whole (text, photo, file) and told, and Send
    // can be used again; never left pending. Behind a send never answered it is told at A's time-out,
    // within one wait of the tap, and nothing of it reaches the server.
    void sendEndsToldWhateverEndsItsConnection_data()
    {
        QTest::addColumn<QString>("end");   // "A's time-out"; after B went out "dropped", "retired" or "stays away"
        QTest::addColumn<bool>("stored");   // the server stored "hello"
        QTest::addColumn<bool>("attached"); // "hello" carries a photo and a file
        QTest::addColumn<QString>("told");  // the notice, "" for none
        QTest::newRow("behind a send never answered") << "A's time-out" << false << false << "Failed to send message";
        QTest::newRow("behind a send never answered, with files") << "A's time-out" << false << true << "Failed to send message";
        QTest::newRow("out, dropped, not stored") << "dropped" << false << true << "Message send timeout";
        QTest::newRow("out, retired, not stored") << "retired" << false << false << "Message send timeout";
        QTest::newRow("out, dropped, stored") << "dropped" << true << false << "";
        QTest::newRow("out, dropped, the server stays away") << "stays away" << false << false << "Message send timeout";
    }
    void sendEndsToldWhateverEndsItsConnection()
    {
        QFETCH(QString, end);
        QFETCH(bool, stored);
        QFETCH(bool, attached);
        QFETCH(QString, told);
        constexpr auto wait = 1500ms;
        const QString event = QStringLiteral("BroadcastMessage");
        const bool behind = end == QLatin1String("A's time-out");
        if (behind)
            chat->peer().setSilentOn(event);
        else
            chat->peer().setHeldOn(event);
        // A times out only where its time-out is the row's end; elsewhere it is answered, however long a
        // slow machine takes to open room B.
        auto* roomA = openRoom(QStringLiteral("1"), 800ms, behind ? wait : 60s);
        roomA->messageField()->setPlainText(QStringLiteral("for room one"));
        roomA->_sendMessage();
        QTRY_COMPARE(chat->peer().received(event).size(), 1);
        back();
        auto* roomB = openRoom(QStringLiteral("2"), 800ms, wait);
        QSignalSpy notices(roomB, &ChatScreen::noticeShown);
        QStringList images, files;
        if (attached) {
            images << chat->world.filePath(QStringLiteral("site.png"));
            files << chat->world.filePath(QStringLiteral("invoice.pdf"));
            for (const QString& path : images + files) {
                QFile out(path);
                QVERIFY(out.open(QIODevice::WriteOnly));
                out.write("\x89PNG");
            }
            roomB->addSelectedImages(images);
            roomB->addSelectedFiles(files);
        }
        roomB->messageField()->setPlainText(QStringLiteral("hello"));
        QElapsedTimer clock;
        clock.start();
        roomB->_sendMessage();
        QTRY_COMPARE(pendingCount(*roomB), 1);
        const int accepted = chat->peer().connectionsAccepted();
        if (!behind) {
            // A is answered within its wait; "hello" goes out then and its wait runs past where one from
            // the tap would end.
            QTest::qWait(600);
            chat->peer().setHeldOn(event, stored);
            chat->peer().setSilentOn(event, !stored);
            chat->peer().releaseHeld();
            QTRY_COMPARE(chat->peer().received(event).size(), 2);
            QTest::qWait(int(std::max<qint64>(0, wait.count() + 100 - clock.elapsed())));
            QVERIFY(roomB->isSending());
            if (end == QLatin1String("stays away")) // no catch-up: its own wait, from the loss, gives it back
                chat->peer().setRefuseConnections(true);
            if (end != QLatin1String("retired"))
                chat->peer().dropConnections();
            else
                chat->manager->retire(QStringLiteral("a members request had no answer in time"));
        }
        if (told.isEmpty()) {
            QTRY_COMPARE(pendingCount(*roomB), 0);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(noticesOf(notices), QStringList({told}), 2 * wait.count());
            if (behind)
                QVERIFY2(clock.elapsed() < wait.count() + 700, qPrintable(QString::number(clock.elapsed())));
        }
        QTRY_VERIFY(!roomB->isSending());
        QCOMPARE(pendingCount(*roomB), 0);
        QCOMPARE(roomB->messageField()->toPlainText(), stored ? QString() : QStringLiteral("hello"));
        QCOMPARE(roomB->selectedImages(), stored ? QStringList() : images);
        QCOMPARE(roomB->selectedFiles(), stored ? QStringList() : files);
        QCOMPARE(chat->peer().received(event).size(), behind ? 1 : 2);
        if (end == QLatin1String("stays away")) {
            chat->peer().setRefuseConnections(false);
            chat->manager->resume();
        }
        waitForReconnect(accepted);
        chat->peer().setSilentOn(event, false);
        chat->peer().setHeldOn(event, false);
        QTest::qWait(300);
        const auto hellos = int(std::count_if(roomB->messages().begin(), roomB->messages().end(),
                                              [](const ChatMessageEntry& e) { return e.message.text() == QLatin1String("hello"); }));
        QCOMPARE(hellos, stored ? 1 : 0);
        QCOMPARE(noticesOf(notices), told.isEmpty() ? QStringList() : QStringList({told}));
        // Send works again, and what came back goes out whole.
        if (stored)
            roomB->messageField()->setPlainText(QStringLiteral("again"));
        roomB->_sendMessage();
        QTRY_COMPARE(chat->peer().received(event).size(), behind ? 2 : 3);
        QTRY_VERIFY(!roomB->isSending());
        QCOMPARE(noticesOf(notices), told.isEmpty() ? QStringList() : QStringList({told}));
    }

    // A send the server stored but whose outcome the room could not learn in time is given back and
    // told; once the server answers newest pages again, the page that holds its stored copy takes it out
    // of the composer and shows it once: after newest pages timed out again and again (the room gives up
    // asking on registering), or when the copy was listed already as its wait ended.
    void storedSendGivenBackUnsureIsLearnt_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("lost with its connection, two newest pages time out") << "lost";
        QTest::newRow("its copy listed already when its wait ends") << "listed";
    }
    void storedSendGivenBackUnsureIsLearnt()
    {
        QFETCH(QString, end);
        const QString event = QStringLiteral("BroadcastMessage");
        const QString newest = QStringLiteral("GetLastMessagesInRoom");
        chat->peer().setHeldOn(event); // stored at once, its answer never comes
        auto* room = openRoom(QStringLiteral("2"), 400ms, end == QLatin1String("lost") ? 1000ms : 1500ms);
        QSignalSpy notices(room, &ChatScreen::noticeShown);
        room->messageField()->setPlainText(QStringLiteral("hello"));
        room->_sendMessage();
        QTRY_COMPARE(chat->peer().received(event).size(), 1);
        if (end == QLatin1String("lost")) {
            chat->peer().setSilentOn(newest);
            chat->peer().dropConnections();
            QTRY_COMPARE_WITH_TIMEOUT(noticesOf(notices), QStringList({"Message send timeout"}), 5000);
            QCOMPARE(room->messageField()->toPlainText(), QStringLiteral("hello"));
            QTest::qWait(4000); // newest pages keep timing out, each retiring its connection
            chat->peer().setSilentOn(newest, false);
        } else {
            // A newest page read while the send is still out lists its stored copy.
            room->_getLastMessages();
            QTRY_VERIFY(!room->isLoading());
            QTRY_COMPARE_WITH_TIMEOUT(noticesOf(notices), QStringList({"Message send timeout"}), 5000);
        }
        QTRY_COMPARE_WITH_TIMEOUT(room->messageField()->toPlainText(), QString(), 8000);
        QTRY_COMPARE(pendingCount(*room), 0);
        const auto hellos = int(std::count_if(room->messages().begin(), room->messages().end(),
                                              [](const ChatMessageEntry& e) { return e.message.text() == QLatin1String("hello"); }));
        QCOMPARE(hellos, 1);
        QCOMPARE(noticesOf(notices), QStringList({"Message send timeout"}));
        QVERIFY(!room->isSending());
    }

    // A deletion of a message older than the room's newest page, lost with its connection: once the
    // connection is back the page that holds the message says whether the server deleted it.
    void deletionLostOlderThanTheNewestPage_data()
    {
        QTest::addColumn<bool>("deletedOnServer");
        QTest::newRow("deleted, answer lost") << true;
        QTest::newRow("never reached the server") << false;
    }
    void deletionLostOlderThanTheNewestPage()
    {
        QFETCH(bool, deletedOnServer);
        QList<QPair<int, QString>> posts{{2, QStringLiteral("mine, older")}};
        for (int i = 1; i <= 21; ++i)
            posts.append({2, QStringLiteral("newer %1").arg(i)});
        const auto ids = postFresh(posts);
        QCOMPARE(ids.size(), posts.size());
        auto* room = openRoom(QStringLiteral("2"), 5000ms);
        room->_loadPreviousMessages();
        QTRY_COMPARE(countOfId(*room, ids[0]), 1);
        QSignalSpy notices(room, &ChatScreen::noticeShown);
        QSignalSpy banners(room, &ChatScreen::deletedBanner);
        const QString event = QStringLiteral("DeleteMessageInRoom");
        if (deletedOnServer)
            chat->peer().setAnswerLostOn(event);
        else
            chat->peer().setSilentOn(event);
        const int accepted = chat->peer().connectionsAccepted();
        room->_deleteMessage(entryWithId(*room, ids[0]));
        QTRY_COMPARE(chat->peer().received(event).size(), 1);
        chat->peer().dropConnections();
        waitForReconnect(accepted);
        chat->peer().setAnswerLostOn(event, false);
        chat->peer().setSilentOn(event, false);
        if (deletedOnServer)
            QTRY_COMPARE(banners.size(), 1);
        else
            QTRY_COMPARE(noticesOf(notices), QStringList({"Failed to delete message"}));
        QCOMPARE(chat->sent(QStringLiteral("GetPrevMessagesInRoom")).constLast().at("last_id"), boost::json::value(ids[0].as_int64() + 1));
        QTest::qWait(300);
        QCOMPARE(banners.size(), deletedOnServer ? 1 : 0);
        QCOMPARE(countOfId(*room, ids[0]), deletedOnServer ? 0 : 1);
        QCOMPARE(chat->peer().holdsMessage(ids[0].as_int64()), !deletedOnServer);
    }

    // Room details tapped in room 3 while room 1's members request is out: room 1's time-out retires the
    // connection, and room 3's request, which waited behind it, is asked again and opens room 3's profile.
    void membersWaitingWhenAnotherTimesOutAreAskedAgain()
    {
        const QString event = QStringLiteral("GetUsersInRoom");
        chat->peer().setSilentOn(event);
        auto* support = openRoom(QStringLiteral("1"), 1500ms);
        support->_getRoomDetails();
        QTRY_COMPARE(chat->peer().received(event).size(), 1);
        back();
        auto* quiet = openRoom(QStringLiteral("3"), 1500ms);
        QSignalSpy notices(quiet, &ChatScreen::noticeShown);
        const int depth = chat->navigator()->depth();
        quiet->_getRoomDetails();
        QTest::qWait(100);
        QCOMPARE(chat->peer().received(event).size(), 1); // it waits behind room 1's
        chat->peer().setSilentOn(event, false);
        QTRY_COMPARE_WITH_TIMEOUT(chat->navigator()->depth(), depth + 1, 4000);
        auto* profile = qobject_cast<ChatProfileScreen*>(chat->navigator()->topScreen());
        QVERIFY(profile);
        QCOMPARE(profile->roomId, QStringLiteral("3"));
        QCOMPARE(ownersOf(*profile), QStringList({"staff"}));
        QCOMPARE(noticesOf(notices), QStringList());
        QCOMPARE(chat->peer().received(event).size(), 2);
    }

    // The room's first page, read by the server before the user's send was stored, comes after that send
    // was confirmed: the send stays shown once, after the page.
    void firstPageAfterAConfirmedSendKeepsIt()
    {
        const QString page = QStringLiteral("GetLastMessagesInRoom");
        const QString roomId = QString::number(chat->peer().generateRoom(QStringLiteral("Busy room"), {"admin", "staff"}, 5));
        chat->peer().setHeldOn(page);
        auto* room = chat->open(new ChatScreen(roomId, QStringLiteral("Busy room"), QStringLiteral("admin"), QString(),
                                               QStringLiteral("Group chat"), ChatScreen::Timings{10ms, 10s, 10ms, 5s, 5s},
                                               chat->manager.get()));
        QTRY_COMPARE(chat->peer().received(page).size(), 1);
        QVERIFY(room->isLoading());
        room->messageField()->setPlainText(QStringLiteral("sent while the room loads"));
        room->_sendMessage();
        QTRY_VERIFY(!room->isSending());
        QCOMPARE(pendingCount(*room), 0);
        chat->peer().setHeldOn(page, false);
        const int asked = int(chat->peer().received(page).size());
        chat->peer().releaseHeld();
        const auto isSent = [](const ChatMessageEntry& e) { return e.message.text() == QLatin1String("sent while the room loads"); };
        QTRY_VERIFY(room->messages().size() > 1); // the page has come
        QTest::qWait(100);
        QCOMPARE(chat->peer().received(page).size(), asked);
        QCOMPARE(room->messages().size(), 6); // the page's five, then the send
        QCOMPARE(int(std::count_if(room->messages().begin(), room->messages().end(), isSent)), 1);
        const ChatMessageEntry& sent = room->messages().constLast();
        QVERIFY(isSent(sent));
        QVERIFY(sent.id.is_int64());
        QVERIFY(chat->peer().holdsMessage(sent.id.as_int64()));
    }

    // After a send timed out, a refused send is told in its own words at once; after an older page timed
    // out, the empty page at a room's start ends paging at the server's speed.
    void noCostAfterATimeOut()
    {
        constexpr auto wait = 2000ms;
        const QString event = QStringLiteral("BroadcastMessage");
        chat->peer().setSilentOn(event);
        auto* room = openRoom(QStringLiteral("2"), wait, wait);
        QSignalSpy notices(room, &ChatScreen::noticeShown);
        room->messageField()->setPlainText(QStringLiteral("never answered"));
        room->_sendMessage();
        QTRY_COMPARE_WITH_TIMEOUT(noticesOf(notices), QStringList({"Message send timeout"}), 2 * wait.count());
        chat->peer().setSilentOn(event, false);
        QTRY_VERIFY(chat->manager->isConnected() && chat->manager->sessionToken().has_value());
        back();
        auto* foreign = openRoom(QStringLiteral("4"), wait, 5s); // not a member: the server refuses
        QSignalSpy refused(foreign, &ChatScreen::noticeShown);
        foreign->messageField()->setPlainText(QStringLiteral("refused"));
        QElapsedTimer clock;
        clock.start();
        foreign->_sendMessage();
        QTRY_COMPARE(noticesOf(refused), QStringList({"Failed to send message"}));
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        back();

        // Room 2 holds 45 messages: the first older page times out, the next come, the last is empty.
        auto* paged = openRoom(QStringLiteral("2"), wait);
        const QString older = QStringLiteral("GetPrevMessagesInRoom");
        chat->peer().setSilentOn(older);
        paged->onScrollIntent();
        paged->_loadPreviousMessages();
        QTRY_COMPARE_WITH_TIMEOUT(paged->isLoadingMore(), false, 2 * wait.count());
        chat->peer().setSilentOn(older, false);
        QTRY_VERIFY(chat->manager->isConnected() && chat->manager->sessionToken().has_value());
        for (int scroll = 0; scroll < 4; ++scroll) {
            paged->onScrollIntent();
            const qsizetype asked = chat->peer().received(older).size();
            clock.restart();
            paged->_loadPreviousMessages();
            if (chat->peer().received(older).size() == asked && !paged->isLoadingMore())
                break; // nothing older to ask for
            QTRY_VERIFY(!paged->isLoadingMore());
            QVERIFY2(clock.elapsed() < 1000, qPrintable(QStringLiteral("page %1 took %2 ms").arg(scroll).arg(clock.elapsed())));
        }
        QCOMPARE(paged->messages().size(), 45);
    }

    // Every way a send's wait ends, then a next send in the same room: it is confirmed once, with the id
    // the server gave it, and nothing of the earlier send's end is taken for it.
    // A send still pending when the user leaves its room keeps the user's words: the room's next visit
    // shows it pending again and settles it, whatever its end was meanwhile: its stored copy shown once,
    // or its text, photo and file back in the composer and told.
    void pendingSendLeftWithItsRoom_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("told");
        QTest::newRow("stored while away") << "stored while away" << true << "";
        QTest::newRow("stored after the return") << "stored after the return" << true << "";
        QTest::newRow("refused while away") << "refused while away" << false << "Failed to send message";
        QTest::newRow("silence") << "silence" << false << "Message send timeout";
        QTest::newRow("connection dropped while away") << "dropped" << false << "Message send timeout";
    }
    void pendingSendLeftWithItsRoom()
    {
        QFETCH(QString, end);
        QFETCH(bool, stored);
        QFETCH(QString, told);
        const QString event = QStringLiteral("BroadcastMessage");
        if (end == QLatin1String("silence") || end == QLatin1String("dropped"))
            chat->peer().setSilentOn(event);
        else
            chat->peer().setHeldOn(event);
        // Room 4 does not exist: the peer answers without "data", as not stored.
        const QString roomId = end.startsWith(QLatin1String("refused")) ? QStringLiteral("4") : QStringLiteral("2");
        auto* room = openRoom(roomId);
        const QString photo = chat->world.filePath(QStringLiteral("left.png"));
        const QString file = chat->world.filePath(QStringLiteral("left.pdf"));
        for (const auto& [path, bytes] : {std::pair{photo, QByteArray("\x89PNG")}, std::pair{file, QByteArray("%PDF-1.4")}}) {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        room->messageField()->setPlainText(QStringLiteral("left behind"));
        room->addSelectedImages({photo});
        room->addSelectedFiles({file});
        room->_sendMessage();
        QTRY_COMPARE(chat->peer().received(event).size(), 1);
        QTRY_VERIFY(!room->isSendRunning());
        QCOMPARE(pendingCount(*room), 1);
        back();
        const int accepted = chat->peer().connectionsAccepted();
        if (end == QLatin1String("silence")) {
            QTest::qWait(1200); // past its wait: its connection goes with it
            waitForReconnect(accepted);
        } else if (end == QLatin1String("dropped")) {
            chat->peer().dropConnections();
            waitForReconnect(accepted);
        } else if (end != QLatin1String("stored after the return")) {
            chat->peer().setHeldOn(event, false);
            chat->peer().releaseHeld();
            QTest::qWait(200);
        }
        chat->peer().setSilentOn(event, false);

        auto* again = new ChatScreen(roomId, QStringLiteral("Room ") + roomId, QStringLiteral("admin"), QString(),
                                     QStringLiteral("Group chat"), ChatScreen::Timings{10ms, 800ms, 10ms, 5s, 800ms}, chat->manager.get());
        QSignalSpy notices(again, &ChatScreen::noticeShown);
        chat->open(again);
        if (end == QLatin1String("stored after the return")) {
            QTRY_VERIFY(!again->isLoading());
            QCOMPARE(pendingCount(*again), 1); // shown pending again while it is still out
            chat->peer().setHeldOn(event, false);
            chat->peer().releaseHeld();
        }
        QTRY_VERIFY(!again->isLoading());
        QTRY_COMPARE(pendingCount(*again), 0);
        QTRY_COMPARE(noticesOf(notices), told.isEmpty() ? QStringList() : QStringList({told}));
        QTest::qWait(300);
        const int shown = int(std::count_if(again->messages().begin(), again->messages().end(),
                                            [](const ChatMessageEntry& e) { return e.message.text() == QLatin1String("left behind"); }));
        QCOMPARE(shown, stored ? 1 : 0);
        QCOMPARE(again->messageField()->toPlainText(), stored ? QString() : QStringLiteral("left behind"));
        QCOMPARE(again->selectedImages(), stored ? QStringList() : QStringList({photo}));
        QCOMPARE(again->selectedFiles(), stored ? QStringList() : QStringList({file}));
        QCOMPARE(noticesOf(notices), told.isEmpty() ? QStringList() : QStringList({told}));
        QVERIFY(!again->isSending());
    }

    // A send carried to the room's next visit that comes back while the next send's photo uploads keeps
    // its words and its file in the composer: the next send goes out with what it was made of and takes
    // only that from the composer.
    void sendGivenBackWhileTheNextUploads()
    {
        const QString event = QStringLiteral("BroadcastMessage");
        const QString upload = QStringLiteral("api/upload-image");
        chat->peer().setHeldOn(event);
        // Room 4 does not exist: the peer answers without "data", as not stored.
        const QString roomId = QStringLiteral("4");
        const QString file = chat->world.filePath(QStringLiteral("carried.pdf"));
        const QString photo = chat->world.filePath(QStringLiteral("next.png"));
        for (const auto& [path, bytes] : {std::pair{file, QByteArray("%PDF-1.4")}, std::pair{photo, QByteArray("\x89PNG")}}) {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        auto* room = openRoom(roomId);
        room->messageField()->setPlainText(QStringLiteral("carried"));
        room->addSelectedFiles({file});
        room->_sendMessage();
        QTRY_COMPARE(chat->peer().received(event).size(), 1);
        QTRY_VERIFY(!room->isSendRunning());
        back();

        auto* again = openRoom(roomId);
        QSignalSpy notices(again, &ChatScreen::noticeShown);
        QCOMPARE(pendingCount(*again), 1);
        chat->server().hold(upload);
        again->messageField()->setPlainText(QStringLiteral("next"));
        again->addSelectedImages({photo});
        again->_sendMessage();
        QTRY_COMPARE(chat->server().heldCount(upload), 1);
        chat->peer().releaseHeld(); // the carried send is refused while the photo uploads
        QTRY_COMPARE(noticesOf(notices), QStringList({"Failed to send message"}));
        chat->server().release(upload);
        QTRY_COMPARE(chat->peer().received(event).size(), 2);
        QTRY_VERIFY(!again->isSendRunning());
        QCOMPARE(again->messageField()->toPlainText(), QStringLiteral("carried"));
        QCOMPARE(again->selectedFiles(), QStringList({file}));
        QCOMPARE(again->selectedImages(), QStringList());
        const auto sent = json::parse(chat->peer().received(event).constLast().toUtf8());
        QVERIFY(sent && sent->is_object());
        const ChatMessageBody next =
            ChatMessageEntry::parse(boost::json::object{{"message", sent->as_object().at("data").as_object().at("message")}}).message;
        QCOMPARE(next.text(), QStringLiteral("next"));
        QCOMPARE(next.photoCount(), 1);
        QCOMPARE(next.documentCount(), 0);
        QCOMPARE(pendingCount(*again), 1);
    }

    void everyEndOfASend_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("stored");    // the peer stored the first message
        QTest::addColumn<QString>("told");   // the notice the room shows for it ("" for none)
        QTest::addColumn<bool>("givenBack"); // its text is back in the composer
        QTest::newRow("answer") << "answer" << true << "" << false;
        QTest::newRow("refused") << "refused" << false << "Failed to send message" << true;
        QTest::newRow("error") << "error" << false << "Message send timeout" << true;
        QTest::newRow("time-out then late answer") << "late" << true << "Message send timeout" << false;
        QTest::newRow("silence") << "silence" << false << "Message send timeout" << true;
        QTest::newRow("reconnect") << "reconnect" << true << "" << false;
        QTest::newRow("Back") << "back" << true << "" << false;
        QTest::newRow("sign-out") << "sign-out" << true << "" << false;
    }
    void everyEndOfASend()
    {
        QFETCH(QString, end);
        QFETCH(bool, stored);
        QFETCH(QString, told);
        QFETCH(bool, givenBack);
        const QString event = QStringLiteral("BroadcastMessage");
        meet(event, end, {QStringLiteral("answer"), QStringLiteral("refused")});
        // Room 4 does not exist: the peer answers without "data".
        const QString roomId = end == QLatin1String("refused") ? QStringLiteral("4") : QStringLiteral("2");
        auto* room = openRoom(roomId);
        QPointer<ChatScreen> guard(room);
        QSignalSpy notices(room, &ChatScreen::noticeShown);
        room->messageField()->setPlainText(QStringLiteral("first"));
        room->_sendMessage();
        QTRY_COMPARE(chat->peer().received(event).size(), 1);
        const int accepted = chat->peer().connectionsAccepted();
        if (end == QLatin1String("reconnect")) {
            chat->peer().dropConnections();
            waitForReconnect(accepted);
        } else if (!leaveBy(end) && !told.isEmpty()) { // nothing is told once the user has left
            QTRY_COMPARE(noticesOf(notices), QStringList({told}));
        }
        chat->peer().setSilentOn(event, false);
        chat->peer().clearErrorOn(event);
        chat->peer().setHeldOn(event, false);
        chat->peer().releaseHeld(); // a late answer, where one is held
        if (!guard)
            room = openRoom(roomId);
        QTRY_VERIFY(!room->isSending());
        QTRY_COMPARE(pendingCount(*room), 0);
        const auto countOf = [&](const QString& text) {
            return int(std::count_if(room->messages().begin(), room->messages().end(),
                                     [&](const ChatMessageEntry& e) { return e.message.text() == text; }));
        };
        QTRY_COMPARE(countOf(QStringLiteral("first")), stored ? 1 : 0);
        QCOMPARE(room->messageField()->toPlainText(), givenBack ? QStringLiteral("first") : QString());

        // The next send: confirmed once, with its own id. A send that timed out retired its connection: the
        // next goes out on the one that replaces it.
        if (told == QLatin1String("Message send timeout"))
            waitForReconnect(accepted);
        QSignalSpy later(room, &ChatScreen::noticeShown);
        room->messageField()->setPlainText(QStringLiteral("second"));
        room->_sendMessage();
        QTRY_COMPARE_WITH_TIMEOUT(chat->peer().received(event).size(), 2, 15'000);
        QTRY_VERIFY(!room->isSending());
        QTest::qWait(300);
        if (end == QLatin1String("refused")) {
            QCOMPARE(noticesOf(later), QStringList({"Failed to send message"}));
            return;
        }
        QCOMPARE(noticesOf(later), QStringList());
        QCOMPARE(countOf(QStringLiteral("second")), 1);
        QCOMPARE(pendingCount(*room), 0);
        const auto second = std::find_if(room->messages().begin(), room->messages().end(),
                                         [](const ChatMessageEntry& e) { return e.message.text() == QLatin1String("second"); });
        QVERIFY(second->id.is_int64() && chat->peer().holdsMessage(second->id.as_int64()));
        if (guard)
            QCOMPARE(noticesOf(notices), told.isEmpty() ? QStringList() : QStringList({told}));
    }
};

QUENRIDGE_TEST_MAIN(TestChatLateAnswers)
#include "tst_chat_late_answers.moc"
