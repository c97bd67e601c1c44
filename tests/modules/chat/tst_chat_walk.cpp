// A seeded walk of the chat requests against the chat peer. A user sends texts, photos and files in
// several rooms, deletes new and older messages, pages up, opens Room details, goes Back and into
// another room, signs out and in as another user; the peer meets each request as the seed says
// (answered, answered late past its time-out or slowly within it, never, refused, the connection dropped
// before or after it acts), and the client's connection is retired or made anew between acts. Whenever
// the world settles (the peer answers everything, held answers come), the walk checks:
//  - nothing is pending without a wait running: the room is neither loading nor paging nor sending and
//    shows no pending message;
//  - every send of the open room (and every send still pending when this room last closed) is stored
//    once and shown once, or its text, photos and files are back in the composer and the user was told;
//    no send is stored twice; no send is told it timed out before it went out (its connection kept);
//  - the open room shows what the peer holds, from its oldest message shown on, and a scroll to its top
//    brings older messages while the peer holds any;
//  - a profile that opens is the room tapped, and a tap whose request the peer did not leave unanswered
//    opens it;
//  - no request kind is asked more often than the user's acts and the reconnects explain (and the
//    devserver's guard sees no storm, steady or not).
#include "test_main.h"
#include "chat_world.h"

#include "core/session_work.h"
#include "modules/chatV2/chat_profile_screen.h"
#include "modules/chatV2/chat_screen.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTimer>

#include <cstdio>

using namespace chattest;
using namespace std::chrono_literals;
using Fate = devserver::ChatPeer::Fate;

namespace {

constexpr auto walkWait = 150ms; // every request's time-out in the walk
const QStringList walkRooms{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
// What a room tells when Room details come to nothing.
const QStringList membersNotices{QStringLiteral("Not connected to server")};
const char* const lineEvents[] = {"BroadcastMessage", "DeleteMessageInRoom", "GetUsersInRoom", "GetLastMessagesInRoom",
                                  "GetPrevMessagesInRoom"};

} // namespace

class TestChatWalk : public QObject {
    Q_OBJECT

    // One send of the walk: the tag its text carries, and what it was made of.
    struct WalkSend {
        QString tag;
        QString room;
        QStringList images;
        QStringList files;
        bool visitOpen = true; // sent in the room visit still open, or still pending when that room closed
        bool deleted = false;  // the user deleted it (whatever the server then did)
        bool carried = false;  // pending when its room closed: the room's next visit settles it
    };

    struct WalkTap {
        QString room;
        int fatesBefore = 0; // the members requests met before the tap
        int noticesBefore = 0;
        bool opened = false;
    };

    std::unique_ptr<ChatWorld> chat;
    QRandomGenerator rng;
    QStringList log; // the acts, for a failure's message
    bool settling = false;
    QString user = QStringLiteral("admin");
    QPointer<ChatScreen> room;
    std::unique_ptr<QSignalSpy> notices;
    QList<WalkSend> sends;
    QList<WalkTap> taps;
    QList<QPair<QString, Fate>> membersFates;    // (room, fate) of each members request, in order
    QHash<QString, std::pair<Fate, int>> forced; // the fate (and hold) of the next request of a kind
    QHash<QString, Fate> sendFates;              // the fate of each send the peer had, by its tag
    int connectionEnds = 0;                      // the client's channels gone so far
    bool registered = true;                      // registered on the channel held since the last one went
    QHash<QString, int> sentAtEnds;              // connectionEnds when each send was tapped
    QStringList noticeTexts;                     // what the open room told, in order
    QStringList problems;
    // The acts that explain requests.
    int opens = 0, sendsMade = 0, deletions = 0, pageUps = 0, tapsMade = 0, setupPosts = 0;
    int files = 0;

    QString picture(const QString& name, const QByteArray& bytes)
    {
        const QString path = chat->world.filePath(name);
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
        return path;
    }

    Fate fateOf(const QString& event, const boost::json::object& frame)
    {
        Fate fate = Fate::Answer;
        int holdFor = int(rng.bounded(int(walkWait.count()) / 3, 2 * int(walkWait.count())));
        if (!settling && forced.contains(event)) {
            std::tie(fate, holdFor) = forced.take(event);
        } else if (!settling) {
            const int roll = int(rng.bounded(100));
            const bool refusable = event == QLatin1String("BroadcastMessage") || event == QLatin1String("DeleteMessageInRoom") ||
                event == QLatin1String("GetUsersInRoom");
            if (roll < 10)
                fate = Fate::Held;
            else if (roll < 15)
                fate = Fate::Never;
            else if (roll < 20 && refusable)
                fate = Fate::Refused;
            else if (roll < 26)
                fate = Fate::DropBefore;
            else if (roll < 32)
                fate = Fate::DropAfter;
        }
        if (event == QLatin1String("BroadcastMessage")) {
            const auto* data = frame.if_contains("data");
            const auto* message = data && data->is_object() ? data->get_object().if_contains("message") : nullptr;
            if (message)
                sendFates.insert(ChatMessageEntry::parse(boost::json::object{{"message", *message}}).message.text(), fate);
        }
        if (event == QLatin1String("GetUsersInRoom")) {
            const auto* data = frame.if_contains("data");
            const auto* roomId = data && data->is_object() ? data->get_object().if_contains("room") : nullptr;
            membersFates.append({roomId ? json::textOf(*roomId) : QString(), fate});
        }
        if (fate == Fate::Held) // answered slowly within its wait, or late past it
            QTimer::singleShot(holdFor, &chat->peer(), [this] { chat->peer().releaseHeld(); });
        static const char* const names[] = {"answer", "never", "held", "refused", "drop before", "drop after"};
        log << QStringLiteral("    peer: %1 %2").arg(event, QLatin1String(names[int(fate)]));
        return fate;
    }

    // ---- the user's acts ----

    void openRoom(const QString& id)
    {
        closeRoom();
        ++opens;
        // Room 1's sends wait three times as long as the others': another room's send can wait behind one
        // longer than its own wait.
        const auto sendWait = id == walkRooms.constFirst() ? 3 * walkWait : walkWait;
        // Heard from its making on: what a send carried from the room's last visit tells comes early.
        auto* screen = new ChatScreen(id, QStringLiteral("Room ") + id, user, QString(), QStringLiteral("Group chat"),
                                      ChatScreen::Timings{10ms, walkWait, 10ms, 5s, sendWait}, chat->manager.get());
        room = screen;
        notices = std::make_unique<QSignalSpy>(screen, &ChatScreen::noticeShown);
        noticeTexts.clear();
        connect(screen, &ChatScreen::noticeShown, this, [this](const QString& text) {
            log << QStringLiteral("    told: ") + text;
            noticeTexts << text;
            // A send told it timed out has had its wait from when it went out: the peer had it, or its
            // connection went since the tap.
            const QString returned = room ? room->messageField()->toPlainText().section(QLatin1Char('\n'), 0, 0) : QString();
            if (text == QLatin1String("Message send timeout") && sentAtEnds.contains(returned) && !sendFates.contains(returned) &&
                sentAtEnds.value(returned) == connectionEnds)
                problems << QStringLiteral("%1 told it timed out before it went out").arg(returned);
        });
        chat->open(screen);
    }

    void closeRoom()
    {
        popProfile();
        if (!room)
            return;
        // A send still pending goes with the room to its next visit, which settles it.
        for (WalkSend& send : sends)
            if (send.room == room->roomIdText)
                send.carried = send.visitOpen = send.visitOpen &&
                    std::any_of(room->messages().begin(), room->messages().end(),
                                [&](const ChatMessageEntry& e) { return e.isPending() && e.message.text() == send.tag; });
        chat->navigator()->pop();
        testsupport::settle();
        room.clear();
        notices.reset();
        taps.clear();
    }

    // A profile on top is the room tapped: checked, then closed.
    void popProfile()
    {
        auto* profile = qobject_cast<ChatProfileScreen*>(chat->navigator()->topScreen());
        if (!profile)
            return;
        if (!room || profile->roomId != room->roomIdText || taps.isEmpty())
            problems << QStringLiteral("a profile of room %1 opened over %2").arg(profile->roomId, room ? room->roomIdText : "no room");
        for (WalkTap& tap : taps)
            tap.opened = true;
        chat->navigator()->pop();
        testsupport::settle();
    }

    void send(bool photo, bool file)
    {
        // Send is not offered, or what came back of an earlier send waits in the composer: the user
        // reads the notice and does not send it again before the world settles.
        if (room->isSendRunning() || room->isSending() || !room->isConnected() || !room->messageField()->toPlainText().isEmpty() ||
            !room->selectedImages().isEmpty() || !room->selectedFiles().isEmpty()) {
            log << QStringLiteral("    (not sent)");
            return;
        }
        const QString tag = QStringLiteral("walk-%1").arg(++sendsMade);
        WalkSend record{tag, room->roomIdText, {}, {}, true};
        if (photo)
            record.images << picture(QStringLiteral("photo-%1.png").arg(++files), "\x89PNG");
        if (file)
            record.files << picture(QStringLiteral("file-%1.pdf").arg(++files), "%PDF-1.4");
        room->messageField()->setPlainText(tag);
        room->addSelectedImages(record.images);
        room->addSelectedFiles(record.files);
        sends << record;
        sentAtEnds.insert(tag, connectionEnds);
        room->_sendMessage();
        QTRY_VERIFY_WITH_TIMEOUT(!room || !room->isSendRunning(), 5000); // the uploads
    }

    // The oldest id of the newest page the peer would answer for the open room.
    std::int64_t newestPageFloor() const
    {
        QList<std::int64_t> ids;
        for (const auto& record : storedIn(room->roomIdText))
            ids << record.at("id").as_int64();
        std::sort(ids.begin(), ids.end(), std::greater<>());
        return ids.size() >= 20 ? ids[19] : 0;
    }

    QList<ChatMessageEntry> ownDeletable(std::int64_t below) const
    {
        QList<ChatMessageEntry> own;
        for (const auto& entry : room->messages())
            if (room->_canDeleteMessage(entry) && (below == 0 || (entry.id.is_int64() && entry.id.get_int64() < below)))
                own << entry;
        return own;
    }

    void deleteOwn(bool older)
    {
        // Older: one beyond the newest page, paging up to show one when none is shown.
        QList<ChatMessageEntry> own = ownDeletable(older ? newestPageFloor() : 0);
        for (int pages = 0; older && own.isEmpty() && pages < 2 && room; ++pages) {
            pageUp();
            QTest::qWaitFor([&] { return !room || !room->isLoadingMore(); }, 1000);
            if (room)
                own = ownDeletable(newestPageFloor());
        }
        if (!room)
            return;
        if (own.isEmpty())
            own = ownDeletable(0);
        if (own.isEmpty())
            return;
        ++deletions;
        const ChatMessageEntry target = older ? own.constFirst() : own.constLast();
        for (WalkSend& send : sends)
            send.deleted = send.deleted || target.message.text() == send.tag;
        room->_deleteMessage(target);
    }

    void pageUp()
    {
        ++pageUps;
        room->onScrollIntent();
        room->onScrollPosition(0);
    }

    void tapDetails()
    {
        ++tapsMade;
        // A tap while the room's members are on their way waits for that same request.
        int fatesBefore = int(membersFates.size());
        for (const WalkTap& tap : taps)
            if (!tap.opened && tap.room == room->roomIdText)
                fatesBefore = std::min(fatesBefore, tap.fatesBefore);
        taps << WalkTap{room->roomIdText, fatesBefore, int(noticeTexts.size()), false};
        room->_getRoomDetails();
    }

    void signInAs(const QString& next)
    {
        closeRoom();
        for (WalkSend& send : sends) // what the last user left is theirs
            send.visitOpen = false;
        session::Work::endAll();
        chat->manager->dispose();
        QVERIFY(chat->world.signIn(next));
        user = next;
        QVERIFY(chat->connect(next, next == QLatin1String("admin") ? adminChatToken : QStringLiteral("chat-staff-8c2a")));
        followConnection();
    }

    void followConnection()
    {
        registered = true;
        connect(chat->manager.get(), &WebSocketManager::channelGone, this, [this] {
            ++connectionEnds;
            registered = false;
        });
        connect(chat->manager.get(), &WebSocketManager::reregistered, this, [this] { registered = true; });
    }

    void act()
    {
        popProfile();
        const int roll = int(rng.bounded(100));
        if (!room || roll < 10) {
            const QString id = walkRooms[int(rng.bounded(qsizetype(walkRooms.size())))];
            log << QStringLiteral("open room %1").arg(id);
            openRoom(id);
        } else if (roll < 13) {
            log << QStringLiteral("Back");
            closeRoom();
        } else if (roll < 35) {
            const bool photo = rng.bounded(4) == 0;
            const bool file = rng.bounded(5) == 0;
            log << QStringLiteral("send%1%2").arg(photo ? " with a photo" : "", file ? " with a file" : "");
            send(photo, file);
        } else if (roll < 45) {
            const bool older = rng.bounded(2) == 0;
            const bool dropped = older && rng.bounded(2) == 0;
            if (dropped) // lost with its connection, the server never having acted
                forced.insert(QStringLiteral("DeleteMessageInRoom"), {Fate::DropBefore, 0});
            log << QStringLiteral("delete an %1 message%2")
                       .arg(older ? "older" : "new", dropped ? ", the connection going before the server acts" : "");
            const int before = deletions;
            deleteOwn(older);
            if (deletions == before) // nothing to delete: the next deletion meets its own fate
                forced.remove(QStringLiteral("DeleteMessageInRoom"));
        } else if (roll < 57) {
            log << QStringLiteral("page up");
            pageUp();
        } else if (roll < 66) {
            log << QStringLiteral("Room details");
            tapDetails();
        } else if (roll < 71) {
            log << QStringLiteral("connection dropped");
            chat->peer().dropConnections();
        } else if (roll < 75) {
            log << QStringLiteral("connection retired");
            chat->manager->retire(QStringLiteral("the walk"));
        } else if (roll < 78) {
            log << QStringLiteral("connected anew");
            chat->manager->connect(chatSocketUrl(chat->peer().address(), QStringLiteral("chat/ws"), chat->peer().accessToken()));
            chat->manager->send(
                WebSocketManager::registerFrame(user, user == QLatin1String("admin") ? adminChatToken : QStringLiteral("chat-staff-8c2a")));
        } else if (roll < 83) {
            log << QStringLiteral("held answers come");
            chat->peer().releaseHeld();
        } else if (roll < 88) {
            // Sends in two rooms quickly: the second waits behind the first.
            log << QStringLiteral("send, then another room and send there");
            send(false, false);
            const QString id = walkRooms[int(rng.bounded(qsizetype(walkRooms.size())))];
            log << QStringLiteral("open room %1").arg(id);
            openRoom(id);
            QTest::qWait(int(rng.bounded(10, 200))); // loaded or not
            send(rng.bounded(2) == 0, false);
        } else if (roll < 93) {
            // Room details in two rooms quickly: the second waits behind the first.
            log << QStringLiteral("Room details, then another room and Room details there");
            tapDetails();
            const QString id = walkRooms[int(rng.bounded(qsizetype(walkRooms.size())))];
            log << QStringLiteral("open room %1").arg(id);
            openRoom(id);
            QTest::qWaitFor([&] { return !room || !room->isLoading(); }, int(rng.bounded(10, 200)));
            if (room)
                tapDetails();
        } else if (roll < 98) {
            // A send in room 1 the server answers slowly, within room 1's long wait; another room's send
            // waits behind it past its own wait, which starts only when it goes out.
            log << QStringLiteral("a slow send in room 1, then another room and send there");
            if (room && room->roomIdText != walkRooms.constFirst())
                openRoom(walkRooms.constFirst());
            forced.insert(QStringLiteral("BroadcastMessage"), {Fate::Held, 2 * int(walkWait.count())});
            send(false, false);
            const QString id = walkRooms[1 + int(rng.bounded(qsizetype(walkRooms.size() - 1)))];
            log << QStringLiteral("open room %1").arg(id);
            openRoom(id);
            QTest::qWait(int(rng.bounded(10, 100)));
            send(rng.bounded(2) == 0, false);
            forced.remove(QStringLiteral("BroadcastMessage"));
        } else if (roll < 100) {
            const QString next = user == QLatin1String("admin") ? QStringLiteral("staff") : QStringLiteral("admin");
            log << QStringLiteral("sign out, sign in as %1").arg(next);
            signInAs(next);
        }
        QTest::qWait(int(rng.bounded(0, 3 * int(walkWait.count()) / 2)));
    }

    // ---- settling and the checks ----

    int awaiting() const
    {
        int count = 0;
        for (const char* event : lineEvents)
            count += chat->manager->requestsAwaiting(event);
        return count;
    }

    QString busy() const
    {
        QStringList out;
        if (!chat->manager->isConnected() || !chat->manager->sessionToken())
            out << QStringLiteral("not registered");
        if (awaiting() > 0)
            out << QStringLiteral("%1 request(s) awaiting").arg(awaiting());
        if (room) {
            if (room->isLoading())
                out << QStringLiteral("loading");
            if (room->isLoadingMore())
                out << QStringLiteral("paging");
            if (room->isSending() || room->isSendRunning())
                out << QStringLiteral("sending");
            const auto pending = std::count_if(room->messages().begin(), room->messages().end(),
                                               [](const auto& e) { return e.isPending(); });
            if (pending > 0)
                out << QStringLiteral("%1 pending").arg(pending);
        }
        return out.join(QLatin1String(", "));
    }

    QList<boost::json::object> storedIn(const QString& id) const
    {
        QList<boost::json::object> out;
        for (const auto& record : chat->peer().messages())
            if (json::textOf(record.as_object().at("room_id")) == id)
                out << record.as_object();
        return out;
    }

    int storedWith(const QString& tag) const
    {
        int count = 0;
        for (const auto& record : chat->peer().messages())
            if (ChatMessageEntry::parse(record.as_object()).message.text() == tag)
                ++count;
        return count;
    }

    // Lets the world settle and checks it; false when something failed.
    void settle()
    {
        settling = true;
        chat->peer().releaseHeld();
        log << QStringLiteral("  the world settles");
        // Quiet twice over a time-out's length: no wait left to end.
        bool quiet = false;
        for (int tries = 0; tries < 40 && !quiet; ++tries) {
            popProfile();
            quiet = QTest::qWaitFor([&] { return busy().isEmpty(); }, 200);
            if (quiet) {
                QTest::qWait(int(walkWait.count()) + 100);
                popProfile();
                quiet = busy().isEmpty();
            }
        }
        if (!quiet) {
            problems << QStringLiteral("stuck: %1").arg(busy());
        } else {
            check();
            scrollToTop();
        }
        settling = false;
    }

    std::optional<std::int64_t> oldestShown() const
    {
        std::optional<std::int64_t> oldest;
        for (const auto& entry : room->messages())
            if (!entry.isPending() && entry.id.is_int64())
                oldest = std::min(oldest.value_or(entry.id.get_int64()), entry.id.get_int64());
        return oldest;
    }

    // Once settled, a scroll to the top of a room that holds older messages than it shows brings some,
    // whatever earlier pages brought.
    void scrollToTop()
    {
        if (!room || room->isLoading())
            return;
        const auto oldest = oldestShown();
        const auto stored = storedIn(room->roomIdText);
        if (!oldest || std::none_of(stored.begin(), stored.end(), [&](const auto& r) { return r.at("id").as_int64() < *oldest; }))
            return;
        // A page that misses its wait (a busy machine's) ends its connection, and a scroll while none is
        // held asks nothing: the user scrolls again once the room is connected, registered anew and idle.
        // Only a scroll whose connection held through it has had its chance.
        int chances = 0;
        for (int scrolls = 0; scrolls < 12 && chances < 3 && room && oldestShown() >= oldest; ++scrolls) {
            if (!QTest::qWaitFor([&] { return !room || (registered && busy().isEmpty()); }, 10000)) {
                problems << QStringLiteral("stuck before a scroll to the top: %1")
                                .arg(registered ? busy() : QStringLiteral("not registered anew"));
                return;
            }
            if (!room)
                return;
            log << QStringLiteral("  scroll to the top");
            const int ends = connectionEnds;
            pageUp();
            if (QTest::qWaitFor([&] { return !room || (!room->isLoadingMore() && awaiting() == 0); }, 5000) && connectionEnds != ends)
                continue;
            ++chances;
        }
        if (room && oldestShown() >= oldest)
            problems << QStringLiteral("a scroll to the top of room %1 brought nothing older than %2%3")
                            .arg(room->roomIdText)
                            .arg(*oldest)
                            .arg(chances == 0 ? QStringLiteral(" (each scroll's connection ended)") : QString());
    }

    void check()
    {
        for (const WalkSend& send : sends)
            if (const int stored = storedWith(send.tag); stored > 1)
                problems << QStringLiteral("%1 stored %2 times").arg(send.tag).arg(stored);
        if (!room)
            return;
        const auto shownWith = [&](const QString& tag) {
            return int(std::count_if(room->messages().begin(), room->messages().end(),
                                     [&](const ChatMessageEntry& e) { return e.message.text() == tag; }));
        };
        const QString composer = room->messageField()->toPlainText();
        const QStringList composerLines = composer.split(QLatin1Char('\n'));
        for (const WalkSend& send : sends) {
            if (!send.visitOpen || send.deleted || send.room != room->roomIdText)
                continue;
            if (storedWith(send.tag) == 1) {
                // One carried may have been settled as its room closed, and the next visit's page may not
                // have come: shown once where the room shows its place (checked below).
                if ((send.carried ? shownWith(send.tag) > 1 : shownWith(send.tag) != 1) || composerLines.contains(send.tag))
                    problems << QStringLiteral("%1 stored, shown %2 times%3")
                                    .arg(send.tag)
                                    .arg(shownWith(send.tag))
                                    .arg(composerLines.contains(send.tag) ? ", and in the composer" : "");
                continue;
            }
            bool back = composerLines.contains(send.tag);
            for (const QString& image : send.images)
                back = back && room->selectedImages().contains(image);
            for (const QString& path : send.files)
                back = back && room->selectedFiles().contains(path);
            if (!back || notices->isEmpty())
                problems << QStringLiteral("%1 not stored, %2%3 (the composer holds \"%4\")")
                                .arg(send.tag, back ? QStringLiteral("given back") : QStringLiteral("not given back whole"),
                                     notices->isEmpty() ? QStringLiteral(", nothing told") : QString(), composer);
        }
        // What the room shows is what the peer holds, from its oldest message shown on.
        QList<std::int64_t> shown;
        for (const auto& entry : room->messages())
            if (!entry.isPending() && entry.id.is_int64())
                shown << entry.id.get_int64();
        if (!shown.isEmpty()) {
            const std::int64_t oldest = *std::min_element(shown.begin(), shown.end());
            QList<std::int64_t> held;
            for (const auto& record : storedIn(room->roomIdText))
                if (const auto id = record.at("id").as_int64(); id >= oldest)
                    held << id;
            std::sort(shown.begin(), shown.end());
            std::sort(held.begin(), held.end());
            if (shown != held) {
                QStringList a, b;
                for (auto id : shown)
                    a << QString::number(id);
                for (auto id : held)
                    b << QString::number(id);
                problems << QStringLiteral("room %1 shows [%2], the peer holds [%3]").arg(room->roomIdText, a.join(','), b.join(','));
            }
        }
        // A tap whose members request the peer always met opened its profile.
        for (const WalkTap& tap : taps) {
            bool mayFail = false; // told: "Not connected to server", or its request timed out
            for (int i = tap.noticesBefore; i < noticeTexts.size(); ++i)
                mayFail = mayFail || membersNotices.contains(noticeTexts[i]);
            for (int i = tap.fatesBefore; i < membersFates.size(); ++i)
                if (membersFates[i].first == tap.room)
                    mayFail = mayFail || membersFates[i].second == Fate::Never || membersFates[i].second == Fate::Held ||
                        membersFates[i].second == Fate::Refused;
            if (!tap.opened && !mayFail)
                problems << QStringLiteral("Room details tapped in room %1 opened nothing").arg(tap.room);
        }
        taps.clear();
        // The user takes back what the composer holds.
        room->messageField()->clear();
        while (!room->selectedImages().isEmpty())
            room->removeSelectedImage(0);
        while (!room->selectedFiles().isEmpty())
            room->removeSelectedFile(0);
        for (WalkSend& send : sends)
            send.visitOpen = send.visitOpen && send.room != room->roomIdText;
        notices->clear();
        noticeTexts.clear();
    }

    // No kind asked more often than the acts and the registrations explain.
    void checkCounts()
    {
        const auto asked = [&](const char* event) { return int(chat->peer().received(QLatin1String(event)).size()); };
        const int registrations = asked("Register");
        const QList<std::tuple<const char*, int>> bounds{
            {"BroadcastMessage", sendsMade + setupPosts},
            {"DeleteMessageInRoom", deletions},
            {"GetUsersInRoom", tapsMade + registrations},
            {"GetLastMessagesInRoom", opens + registrations + sendsMade}, // a lost send may ask once for its outcome
            {"GetPrevMessagesInRoom", pageUps + 2 * deletions + 3 * registrations},
        };
        for (const auto& [event, bound] : bounds)
            if (asked(event) > bound)
                problems << QStringLiteral("%1 asked %2 times; the acts explain %3").arg(QLatin1String(event)).arg(asked(event)).arg(bound);
    }

private slots:
    void walk_data()
    {
        QTest::addColumn<quint32>("seed");
        // The seeds CI walks: each fault scripts/mutate-chat.py puts back fails at least one of them.
        // "from-to" in CHAT_WALK_SEEDS walks others, to look for a seed by hand; CHAT_WALK_TRACE prints
        // the walk's acts (and a failed walk's trace).
        QList<quint32> seeds{4, 12, 18, 20, 21, 22, 24, 40, 89};
        if (const auto parts = qgetenv("CHAT_WALK_SEEDS").split('-'); parts.size() == 2) {
            seeds.clear();
            for (quint32 seed = parts[0].toUInt(); seed <= parts[1].toUInt(); ++seed)
                seeds << seed;
        }
        for (const quint32 seed : seeds)
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }
    void walk()
    {
        QFETCH(quint32, seed);
        rng.seed(seed);
        chat = std::make_unique<ChatWorld>();
        QVERIFY(chat->readyAsAdmin());
        // Room 1 holds more than a page, of which the user's newest are young enough to delete.
        {
            OtherClient other(chat->peer());
            QVERIFY(other.signIn("admin", adminChatToken));
            for (int i = 1; i <= 24; ++i)
                other.post(1, QStringLiteral("earlier %1").arg(i));
            setupPosts = 24;
            QTRY_COMPARE(storedIn(QStringLiteral("1")).size(), 24 + 4);
        }
        followConnection();
        chat->peer().setFates([this](const QString& event, const boost::json::object& frame) { return fateOf(event, frame); });
        for (int step = 1; step <= 32; ++step) {
            act();
            if (step % 8 == 0)
                settle();
            if (!problems.isEmpty())
                break;
        }
        if (problems.isEmpty())
            checkCounts();
        chat->peer().setFates({});
        closeRoom();
        if (!problems.isEmpty() ||
            qEnvironmentVariableIsSet("CHAT_WALK_TRACE")) // the whole walk, which a failure's message would cut short
            std::fprintf(stderr, "walk of seed %u:\n%s\n", seed, qPrintable(log.join(QLatin1Char('\n'))));
        if (!problems.isEmpty() && qEnvironmentVariableIsSet("CHAT_WALK_TRACE"))
            std::fprintf(stderr, "%s\n", qPrintable(ConsoleCapture::text()));
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(problems.join("; "))));
    }

    void cleanup()
    {
        room.clear();
        notices.reset();
        chat.reset();
        sends.clear();
        taps.clear();
        membersFates.clear();
        forced.clear();
        sendFates.clear();
        sentAtEnds.clear();
        noticeTexts.clear();
        connectionEnds = 0;
        problems.clear();
        log.clear();
        user = QStringLiteral("admin");
        opens = sendsMade = deletions = pageUps = tapsMade = setupPosts = files = 0;
    }
};

QUENRIDGE_TEST_MAIN(TestChatWalk)
#include "tst_chat_walk.moc"
