// The seat check against a scripted compositor: a socket that answers the registry and sync requests
// with the bytes a case gives, in pieces.
#include "test_main.h"
#include "wayland_seat.h"

#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <thread>

namespace {

using Words = std::vector<std::uint32_t>;

// Builds one wire message: the object id, then a word with the byte size in the upper half and the
// opcode in the lower. The size counts the 8-byte header, so one argument gives 12.
void message(Words& out, std::uint32_t object, std::uint16_t opcode, const Words& arguments)
{
    out.push_back(object);
    out.push_back(std::uint32_t(8 + 4 * arguments.size()) << 16 | opcode);
    out.insert(out.end(), arguments.begin(), arguments.end());
}

// wl_registry.global(name, interface, version) on the registry the check makes (id 2).
void global(Words& out, std::uint32_t name, const std::string& interface)
{
    // The length sent with a string counts its closing NUL, while the padding after it is not
    // counted.
    Words arguments{name, std::uint32_t(interface.size() + 1)};
    std::string padded = interface;
    // Rounds up to whole words with room for the NUL: "wl_seat" has 7 characters and takes 8
    // bytes, "wl_compositor" has 13 and takes 16.
    padded.resize((interface.size() + 1 + 3) / 4 * 4, '\0');
    for (std::size_t at = 0; at < padded.size(); at += 4) {
        std::uint32_t word;
        std::memcpy(&word, padded.data() + at, 4);
        arguments.push_back(word);
    }
    arguments.push_back(1);
    message(out, 2, 0, arguments);
}

void done(Words& out)
{
    message(out, 3, 0, {7}); // wl_callback.done on the sync's callback (id 3)
}

// A compositor on a socket of its own: it reads the check's two requests, answers `reply` in pieces of
// `piece` bytes, and closes.
class ScriptedCompositor {
public:
    // The socket listens before the thread starts, so a check can connect as soon as the
    // constructor returns. The thread takes the reply by move, since it outlives the parameter.
    ScriptedCompositor(Words reply, std::size_t piece)
    {
        path_ = dir_.filePath(QStringLiteral("wayland-test")).toStdString();
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copies the path without its NUL; the zeroed address supplies it.
        std::memcpy(address.sun_path, path_.c_str(), path_.size());
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 1) != 0)
            qFatal("the scripted compositor could not listen");
        thread_ = std::thread([this, reply = std::move(reply), piece] {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0)
                return;
            // Two requests of 12 bytes, each an 8-byte header and one new id. Reading them in a
            // loop copes with a stream that delivers them in parts.
            char requests[24];
            for (std::size_t got = 0; got < sizeof requests;) {
                const ssize_t n = ::recv(client, requests + got, sizeof requests - got, 0);
                if (n <= 0)
                    break;
                got += std::size_t(n);
            }
            const auto* bytes = reinterpret_cast<const char*>(reply.data());
            const std::size_t size = reply.size() * 4;
            // The last piece may be shorter than the others. MSG_NOSIGNAL keeps a check that has
            // already hung up from ending the test program with SIGPIPE.
            for (std::size_t at = 0; at < size; at += piece) {
                ::send(client, bytes + at, std::min(piece, size - at), MSG_NOSIGNAL);
                // The pause makes it likely that the reader gets the pieces one by one and has to
                // join them itself.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            ::close(client);
        });
    }
    ~ScriptedCompositor()
    {
        ::shutdown(listener_, SHUT_RDWR);
        // The shutdown above wakes a thread still waiting in accept, so the join ends even if
        // nobody connected. The descriptor is closed after the join, while no thread can still be
        // using it.
        thread_.join();
        ::close(listener_);
    }
    const std::string& path() const { return path_; }

private:
    QTemporaryDir dir_;
    std::string path_;
    int listener_ = -1;
    std::thread thread_;
};

} // namespace

// Lets Qt Test carry these types in data columns and fetch them again.
Q_DECLARE_METATYPE(Words)
Q_DECLARE_METATYPE(std::optional<bool>)

class TestWaylandSeat : public QObject {
    Q_OBJECT
private slots:
    // The expected answer has three values: true for a seat, false when the sync reply came
    // without one, and empty when the exchange gave no complete answer.
    void answers_data()
    {
        QTest::addColumn<Words>("reply");
        QTest::addColumn<std::optional<bool>>("seat");
        Words withSeat, headless, lookalike, error, unfinished, malformed, bigger;
        global(withSeat, 1, "wl_compositor");
        global(withSeat, 2, "wl_seat");
        global(withSeat, 3, "xdg_wm_base");
        done(withSeat);
        global(headless, 1, "wl_compositor");
        global(headless, 2, "zwp_text_input_manager_v1");
        global(headless, 3, "xdg_wm_base");
        done(headless);
        global(lookalike, 1, "wl_seatless");
        done(lookalike);
        message(error, 1, 0, {2, 1, 4, 0x00006f6e}); // wl_display.error: object, code, "no"
        global(unfinished, 1, "wl_seat");            // no sync reply: the time-out answers
        malformed = {2, 3u << 16};                   // a message shorter than its header
        // This message is 324 bytes long: an 8-byte header, name, length, 304 bytes of padded text
        // and the version. The seat comes in the next one, so the reader must step over exactly
        // that size.
        global(bigger, 1, std::string(300, 'x'));
        global(bigger, 2, "wl_seat");
        done(bigger);
        QTest::newRow("a seat") << withSeat << std::optional<bool>(true);
        QTest::newRow("a headless compositor") << headless << std::optional<bool>(false);
        QTest::newRow("a name that begins alike") << lookalike << std::optional<bool>(false);
        QTest::newRow("an error") << error << std::optional<bool>();
        QTest::newRow("no sync reply") << unfinished << std::optional<bool>();
        QTest::newRow("malformed") << malformed << std::optional<bool>();
        QTest::newRow("long names") << bigger << std::optional<bool>(true);
    }
    void answers()
    {
        QFETCH(Words, reply);
        QFETCH(std::optional<bool>, seat);
        // 4096 bytes hold any of these replies in one piece, while 5 cuts through words and
        // headers. Each pass needs a new compositor, as one accepts a single connection.
        for (std::size_t piece : {std::size_t(4096), std::size_t(5)}) {
            ScriptedCompositor compositor(reply, piece);
            QCOMPARE(host::waylandOffersSeat(compositor.path(), 300), seat);
        }
    }

    // A socket that cannot be reached gives no answer, which is different from "no seat".
    void noCompositor() { QCOMPARE(host::waylandOffersSeat("/nonexistent/wayland-0"), std::optional<bool>()); }

    // Which socket the toolkit would use, and when the program runs elsewhere.
    void socketPath_data()
    {
        QTest::addColumn<QByteArray>("platform");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("handed");
        QTest::addColumn<QString>("path");
        // An empty column leaves its variable unset; an empty expected path means that there is no
        // socket to check.
        QTest::newRow("default") << QByteArray() << QByteArray() << QByteArray() << QStringLiteral("/run/me/wayland-0");
        QTest::newRow("named") << QByteArray("wayland") << QByteArray("w-1") << QByteArray() << QStringLiteral("/run/me/w-1");
        // An absolute display name is taken as it is, without the runtime folder in front.
        QTest::newRow("a path") << QByteArray("wayland-egl") << QByteArray("/tmp/w") << QByteArray() << QStringLiteral("/tmp/w");
        QTest::newRow("X") << QByteArray("xcb") << QByteArray("w-1") << QByteArray() << QString();
        QTest::newRow("handed over") << QByteArray() << QByteArray("w-1") << QByteArray("5") << QString();
    }
    void socketPath()
    {
        QFETCH(QByteArray, platform);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, handed);
        QFETCH(QString, path);
        const QByteArray saved[] = {qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"), qgetenv("WAYLAND_SOCKET"),
                                    qgetenv("XDG_RUNTIME_DIR")};
        const auto set = [](const char* name, const QByteArray& value) {
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        set("QT_QPA_PLATFORM", platform);
        set("WAYLAND_DISPLAY", display);
        set("WAYLAND_SOCKET", handed);
        set("XDG_RUNTIME_DIR", "/run/me");
        const QString got = QString::fromStdString(host::waylandSocketPath());
        set("QT_QPA_PLATFORM", saved[0]);
        set("WAYLAND_DISPLAY", saved[1]);
        set("WAYLAND_SOCKET", saved[2]);
        set("XDG_RUNTIME_DIR", saved[3]);
        // Compared after the environment is put back, because a failing QCOMPARE returns at once
        // and would leave the changed variables to the next case.
        QCOMPARE(got, path);
    }
};

QUENRIDGE_TEST_GUILESS_MAIN(TestWaylandSeat)
#include "tst_wayland_seat.moc"
