// Two clients chat through the devserver: this process signs the administrator in and opens the chat
// home from the home screen; a second process of this program, with stores of its own, signs the staff
// user in against the same server. The administrator starts a direct room with the staff user; text,
// an image and a document go both ways; the chat server drops both connections mid-conversation; both
// sides show every message once with its sender, and no console or log line holds a secret.
#include "chat_fixture.h"
#include "core/detach.h"
#include "core/http.h"
#include "core/json.h"
#include "core/route_names.h"
#include "home_fixture.h"
#include "models/login_model.h"
#include "modules/chat/chat_create_screen.h"
#include "modules/chatV2/chat_list_screen.h"
#include "modules/chatV2/chat_module.h"
#include "modules/chatV2/chat_screen.h"
#include "modules/home/home_widgets.h"
#include "screenshot.h"
#include "shared/components/constants.h"
#include "ui/navigator.h"
#include "ui/root.h"

#include <boost/json/serialize.hpp>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QListView>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTest>
#include <QToolButton>

#include <cstdio>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// ---- what both sides do -----------------------------------------------------------------------------

// The room's messages as "sender|kind|content", oldest first; pending entries are marked.
QStringList describe(const ChatScreen* room)
{
    QStringList out;
    for (const ChatMessageEntry& entry : room->messages()) {
        QString line = entry.username + QLatin1Char('|');
        // The first kind that matches wins: document, then image, then text, so a caption sent
        // along with a file is not shown. The name keeps what follows the first hyphen:
        // "17-report.pdf" becomes "report.pdf", while a name without a hyphen gives an empty
        // string.
        if (!entry.message.documents().isEmpty()) // stored under a numbered name
            line += QStringLiteral("document|") + entry.message.documents().first().name.section(QLatin1Char('-'), 1);
        else if (!entry.message.photos().isEmpty())
            line += QStringLiteral("image|%1").arg(entry.message.photos().size());
        else
            line += QStringLiteral("text|") + entry.message.text();
        // An entry without a server id counts as pending too. The suffix keeps an unconfirmed
        // message from matching the expected lines of the conversation.
        if (entry.isPending() || !entry.hasId())
            line += QStringLiteral("|pending");
        out << line;
    }
    return out;
}

// The ending of the name decides the content: ".png" gives a real 40 by 30 picture, whose format
// QImage::save takes from the suffix, and everything else gets a few lines of PDF text.
QString writeFile(const QString& folder, const QString& name)
{
    const QString path = folder + QLatin1Char('/') + name;
    if (name.endsWith(QLatin1String(".png"))) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(path);
    } else {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("%PDF-1.4\n% a small document\n%%EOF\n");
    }
    return path;
}

// Sends one message from the room's composer and waits for its confirmation.
bool sendFromRoom(ChatScreen* room, const QString& kind, const QString& value, const QString& folder)
{
    // Counts every entry now listed, pending ones included. The wait below wants exactly one more,
    // so with 4 entries it ends at 5. A message arriving from the other side meanwhile would make
    // it 6 and let the wait run out, hence one send at a time.
    const auto confirmed = room->messages().size();
    if (kind == QLatin1String("text"))
        room->messageField()->setPlainText(value);
    else if (kind == QLatin1String("image"))
        room->addSelectedImages({writeFile(folder, value)});
    else
        room->addSelectedFiles({writeFile(folder, value)});
    QTest::mouseClick(room->sendButton(), Qt::LeftButton);
    return QTest::qWaitFor(
        [&] {
            const auto& list = room->messages();
            return !room->isSendRunning() && list.size() == confirmed + 1 && list.last().hasId() && !list.last().isPending();
        },
        20000);
}

// Empty secrets are skipped because every text contains the empty string; a token that is not set
// would otherwise count as found.
bool holdsAny(const QString& text, const QStringList& secrets)
{
    for (const QString& secret : secrets)
        if (!secret.isEmpty() && text.contains(secret))
            return true;
    return false;
}

// ---- the second process -----------------------------------------------------------------------------

// Signs the user in against the given server the way the sign-in screen does, and leaves the chat
// server's preferences as the home screen does.
bool signInAt(const QString& link, const QString& username, const QString& password)
{
    net::HttpRequest request("POST", net::endpoint(link, QStringLiteral("api/login")));
    request.formBody({{QStringLiteral("username"), username}, {QStringLiteral("password"), password}});
    // Blocks this function but keeps an event loop running until the answer is in, so the sign-in
    // can be written as plain sequential code.
    const net::HttpResponse response = QCoro::waitFor(net::send(std::move(request)));
    const auto body = response.json();
    if (response.status != 200 || !body || !body->is_object())
        return false;
    const auto model = LoginModel::fromJson(body->get_object());
    if (!model || !model->data)
        return false;
    // Read only after the model is known to have data. The object is stored below as the server
    // sent it, while the preferences take single values from the model.
    const auto& data = body->get_object().at("data").as_object();
    const auto save = [](const char* key, CacheHelper::Input value) {
        return QCoro::waitFor(CacheHelper::saveData(QString::fromLatin1(key), std::move(value), session::Work::now()));
    };
    QCoro::waitFor(HiveService::writeData(QStringLiteral("authUser"), data, session::Work::now()));
    // The chain stops at the first save that fails, leaving the later ones unwritten and the
    // result false.
    bool ok = save("link", link) && save("username", model->data->username) && save("id", model->data->id) &&
        save("token", model->data->token);
    // The save stands before "&& ok" so that both chat addresses are written even after an earlier
    // failure. An address missing from the answer is stored as an empty string.
    ok = save("chat_server", json::string(data, "chat_server").value_or(QString())) && ok;
    ok = save("chat_server_ws", json::string(data, "chat_server_ws").value_or(QString())) && ok;
    constants::authToken = model->data->token;
    return ok;
}

// The "@" lets ask() tell answers from other output on the same stream. The flush is needed
// because standard output into a pipe is buffered, and the first process would go on waiting for a
// line still held here.
void reply(const QString& line)
{
    std::printf("@%s\n", qPrintable(line));
    std::fflush(stdout);
}

// The staff user's client: answers commands on its input, one per line, until the input ends.
int runSecondClient(int argc, char** argv)
{
    QApplication application(argc, argv);
    chattest::ConsoleCapture console;
    // Starts no server and signs nobody in: the link in argv[2] leads to the first process's
    // server, and argv[3] is the staff password.
    testsupport::World world({.user = {}, .server = false});
    const QString link = QString::fromLocal8Bit(argv[2]);
    if (!world.ready() || !signInAt(link, QStringLiteral("staff"), QString::fromLocal8Bit(argv[3]))) {
        reply(QStringLiteral("failed sign-in"));
        return 1;
    }
    auto root = testsupport::makeRoot(QSize(900, 700));
    root->setHome(new QWidget, QStringLiteral("home"));
    auto* home = new ChatListScreen;
    root->navigator()->push(home);
    // "ready" goes out only once the rooms are loaded, so the first process sends no command
    // before this client can act on it.
    if (!QTest::qWaitFor([&] { return home->roomsLoaded(); }, 20000)) {
        reply(QStringLiteral("failed home"));
        return 1;
    }
    reply(QStringLiteral("ready"));

    // Stays null until "open" finds a chat screen. Until then "send" and "messages" fall through
    // to the "unknown" answer.
    ChatScreen* room = nullptr;
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const auto read = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // Zero means the first process closed its end of the pipe, the normal way to finish. The
        // notifier is switched off because an input at its end stays readable and would fire again
        // and again.
        if (read <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, read);
        // A read may bring several commands or part of one: "registered\nmess" runs the first and
        // keeps "mess" until its line end arrives.
        while (pending.contains('\n')) {
            const qsizetype end = pending.indexOf('\n');
            const QString line = QString::fromUtf8(pending.left(end));
            // Taken out before it is handled, since the waits below run the event loop, where this
            // handler can be entered again and would otherwise find the same line.
            pending.remove(0, end + 1);
            const QString command = line.section(QLatin1Char(' '), 0, 0);
            // Everything after the first space, further spaces included. "send text Hi, staff
            // here" gives "text Hi, staff here", which the send branch splits once more into the
            // kind "text" and the value "Hi, staff here".
            const QString argument = line.section(QLatin1Char(' '), 1);
            if (command == QLatin1String("open")) {
                // The room arrives with the chat server's "room_created"; a tap opens it.
                const bool listed = QTest::qWaitFor(
                    [&] {
                        if (!home->roomsLoaded())
                            return false;
                        for (const auto& r : home->rooms())
                            if (json::string(r.as_object(), "name").value_or(QString()) == argument)
                                return true;
                        return false;
                    },
                    20000);
                for (const auto& r : home->rooms())
                    if (listed && json::string(r.as_object(), "name").value_or(QString()) == argument)
                        home->_navigateToChat(r.as_object());
                // The cast gives null when the top screen is not a chat room, for instance when
                // the room was never listed, and the answer is then "not opened".
                room = qobject_cast<ChatScreen*>(root->navigator()->topScreen());
                const bool loaded = room && QTest::qWaitFor([&] { return !room->isLoading(); }, 20000);
                reply(loaded ? QStringLiteral("opened") : QStringLiteral("not opened"));
            } else if (command == QLatin1String("send") && room) {
                const bool sent = sendFromRoom(room, argument.section(QLatin1Char(' '), 0, 0), argument.section(QLatin1Char(' '), 1),
                                               world.root());
                reply(sent ? QStringLiteral("sent") : QStringLiteral("not sent"));
            } else if (command == QLatin1String("messages") && room) {
                // Tabs separate the entries because message texts hold spaces and commas. The
                // first process joins its expected lines the same way and compares the whole
                // answer.
                reply(QStringLiteral("messages ") + describe(room).join(QLatin1String("\t")));
            } else if (command == QLatin1String("registered")) {
                const bool again = QTest::qWaitFor([] { return WebSocketManager::instance().isConnected(); }, 20000);
                reply(again ? QStringLiteral("registered") : QStringLiteral("not registered"));
            } else if (command == QLatin1String("check")) {
                QStringList secrets = argument.split(QLatin1Char(','), Qt::SkipEmptyParts);
                // Adds what only this process can look up, its own login token and chat session
                // token, to the list sent by the first process.
                secrets << constants::authToken.value_or(QString()) << QStringLiteral("chat-staff-8c2a")
                        << CacheHelper::getString(QStringLiteral("chat_session_token")).value_or(QString());
                const bool dirty = holdsAny(console.text(), secrets) || holdsAny(world.logText(), secrets);
                reply(dirty ? QStringLiteral("dirty") : QStringLiteral("clean"));
            } else {
                reply(QStringLiteral("unknown ") + line);
            }
        }
    });
    // A limit on the whole run, so that this process ends by itself if its input never does. Code
    // 2 then differs from the 0 the test expects.
    QTimer::singleShot(240s, &application, [] { QCoreApplication::exit(2); });
    const int code = QApplication::exec();
    root.reset();
    return code;
}

} // namespace

// The administrator's side, which drives the second client over its standard input and output.
// Each command gets one answer, so question and answer are paired by order alone and a command
// must not be sent before the previous answer is read.
class TestChatTwoClients : public QObject {
    Q_OBJECT

    QProcess other;

    // Sends a command to the second client and returns its answer (without the "@").
    QString ask(const QString& command, int timeoutMs = 60000)
    {
        // An empty command writes nothing and only reads the next answer, which is how the unasked
        // "ready" is picked up.
        if (!command.isEmpty()) {
            other.write(command.toUtf8() + '\n');
            other.waitForBytesWritten(1000);
        }
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            while (other.canReadLine()) {
                const QString line = QString::fromUtf8(other.readLine()).trimmed();
                if (line.startsWith(QLatin1Char('@')))
                    return line.mid(1);
            }
            // Looked at after the buffered lines, so an answer printed just before the process
            // ended, such as "failed sign-in", is still returned instead of "ended".
            if (other.state() == QProcess::NotRunning)
                return QStringLiteral("ended");
            // Runs the event loop between looks; QProcess takes in the second client's output
            // there, and the screens of this process keep working.
            QTest::qWait(20);
        }
        return QStringLiteral("no answer");
    }

private slots:
    void conversation()
    {
        chattest::ConsoleCapture console;
        HomeFixture fixture;
        QVERIFY(fixture.opened());
        fixture.signIn("admin", {{"active_chat", 1}});
        auto* peer = devserver::ChatPeer::of(*fixture.server);
        // Set before the module is registered and before the second process starts, which inherits
        // this environment.
        qputenv("QUENRIDGE_CHAT_ACCESS_TOKEN", peer->accessToken().toUtf8());
        chat::registerModule();
        QString staffPassword;
        for (const auto& entry : fixture.server->store().users())
            if (json::textOf(entry.as_object().at("username")) == QLatin1String("staff"))
                staffPassword = json::textOf(entry.as_object().at("password"));

        // A: the chat home from the home screen's Chat tab.
        auto root = testsupport::makeRoot(QSize(1100, 760));
        auto* homeScreen = new home::signed_in::HomeScreen;
        root->setHome(homeScreen, QStringLiteral("home"));
        // Searches anew on each call and gives null until the tab exists, so it can be polled
        // while the home screen is still being built.
        const auto chatTab = [homeScreen]() -> home::NavBarItem* {
            for (auto* item : homeScreen->findChildren<home::NavBarItem*>())
                if (item->toolTip() == QLatin1String("Chat"))
                    return item;
            return nullptr;
        };
        QTRY_VERIFY(chatTab());
        chatTab()->click();
        QTRY_VERIFY(qobject_cast<ChatListScreen*>(root->navigator()->topScreen()));
        auto* chatHome = static_cast<ChatListScreen*>(root->navigator()->topScreen());
        QTRY_VERIFY_WITH_TIMEOUT(chatHome->roomsLoaded(), 20000);

        // B: the second process.
        other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Starts this same executable. With the program name that makes the four arguments main()
        // looks for. Its error stream is forwarded, which leaves standard output to the answers.
        other.start(QCoreApplication::applicationFilePath(), {"--second-client", fixture.server->baseUrl(), staffPassword});
        QCOMPARE(ask({}), QString("ready"));
        QTRY_COMPARE(peer->openConnections(), 2);

        // A starts a direct room with B.
        QTest::mouseClick(chatHome->newChatButton(), Qt::LeftButton);
        auto* create = qobject_cast<ChatCreateScreen*>(root->navigator()->topScreen());
        QVERIFY(create);
        QTRY_VERIFY_WITH_TIMEOUT(!create->isLoading() && create->sessionToken(), 20000);
        // Started without waiting for its result; the chat screen coming to the top is what shows
        // that the room was created.
        detach(create->_createDirectMessage(QStringLiteral("staff")));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ChatScreen*>(root->navigator()->topScreen()), 20000);
        auto* roomA = static_cast<ChatScreen*>(root->navigator()->topScreen());
        QTRY_VERIFY_WITH_TIMEOUT(!roomA->isLoading(), 20000);
        // The second client looks the room up by this title, so both sides must know it under the
        // same name.
        QCOMPARE(ask("open " + roomA->roomTitle), QString("opened"));

        // Text, an image and a document both ways.
        const QString folder = fixture.world().root();
        QStringList expected;
        // Each successful send adds the line describe() should give, so "expected" grows in
        // conversation order: the first call adds "admin|text|Hello from the office".
        const auto fromA = [&](const QString& kind, const QString& value, const QString& shown) {
            const bool sent = sendFromRoom(roomA, kind, value, folder);
            QVERIFY(sent);
            expected << "admin|" + shown;
        };
        const auto fromB = [&](const QString& kind, const QString& value, const QString& shown) {
            const QString answer = ask("send " + kind + " " + value);
            QCOMPARE(answer, QString("sent"));
            expected << "staff|" + shown;
        };
        const auto bothShow = [&] {
            QTRY_COMPARE_WITH_TIMEOUT(describe(roomA), expected, 20000);
            QString seen;
            // Every try sends a new "messages" command, because the second client may still be
            // receiving when first asked.
            QTRY_VERIFY_WITH_TIMEOUT((seen = ask("messages")) == "messages " + expected.join('\t'), 20000);
        };
        fromA("text", "Hello from the office", "text|Hello from the office");
        fromB("text", "Hi, staff here", "text|Hi, staff here");
        fromA("image", "site.png", "image|1");
        fromB("image", "shelf.png", "image|1");
        fromA("document", "report.pdf", "document|report.pdf");
        fromB("document", "notes.pdf", "document|notes.pdf");
        bothShow();

        // The chat server drops both connections; both clients reconnect and register again.
        const auto registrations = peer->received("Register").size();
        // Registrations were counted before the drop, so two more are needed afterwards: from 2,
        // at least 4. The connection count alone would not show that both clients had registered
        // again.
        peer->dropConnections();
        QTRY_COMPARE_WITH_TIMEOUT(peer->openConnections(), 2, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(peer->received("Register").size() >= registrations + 2, 30000);
        QCOMPARE(ask("registered"), QString("registered"));
        QTRY_VERIFY_WITH_TIMEOUT(!roomA->isLoading() && roomA->isConnected(), 20000);
        // The earlier lines stay in "expected", so the next comparison also fails if the reconnect
        // lost, repeated or reordered an older message.
        fromA("text", "Back after the drop", "text|Back after the drop");
        fromB("text", "Me too", "text|Me too");
        bothShow();

        // No console or log line holds a token of either side.
        QStringList secrets{peer->accessToken(), fixture.world().token(), QStringLiteral("chat-admin-4e1b"),
                            QStringLiteral("chat-staff-8c2a")};
        // Session tokens are issued during the run, so they are gathered from the server's own
        // "register_success" frames, those of the reconnect included. An answer without a text in
        // "data" adds an empty entry, which the checks ignore.
        for (const auto& frame : peer->frames())
            if (!frame.incoming && frame.text.contains("register_success"))
                if (const auto parsed = json::parse(frame.text.toUtf8()); parsed && parsed->is_object())
                    secrets << json::string(parsed->get_object(), "data").value_or(QString());
        // The list travels as one comma-separated argument, so no secret may itself contain a
        // comma.
        QCOMPARE(ask("check " + secrets.join(',')), QString("clean"));
        QVERIFY(!holdsAny(console.text(), secrets));
        QVERIFY(!holdsAny(fixture.world().logText(), secrets));

        // Ends the second client's input, which makes it leave its event loop and exit with 0.
        other.closeWriteChannel();
        QVERIFY(other.waitForFinished(20000));
        QCOMPARE(other.exitCode(), 0);
        root.reset();
    }
};

int main(int argc, char** argv)
{
    // Decided before a QApplication is built, because runSecondClient() creates its own and a
    // process may hold only one.
    if (argc == 4 && qstrcmp(argv[1], "--second-client") == 0)
        return runSecondClient(argc, argv);
    QApplication application(argc, argv);
    TestChatTwoClients test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_chat_two_clients.moc"
