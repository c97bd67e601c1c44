// The real program as users run it (its two libraries, the chart and chat plug-ins, the credential store,
// an X server, or with CHAOS_PLATFORM=wayland a Wayland compositor without a seat), started signed in and
// walked faster than a person by the preloaded chaos probe (tests/start/chaos_probe.cpp: taps, the side
// menu's every entry, Back while a screen loads, the language switched between English and Arabic, signing
// out and in again), while the devserver answers late, never or with errors, records change on it, and a
// reader on the accessibility bus asks about every change and walks the whole tree of the program after
// every burst of events, as scripted runs and tree-walking tools do. No move may end the program, and an
// accessible interface asked for an object already destroyed ends it with a report that names the object
// and where it went (tests/start/a11y_watch.cpp).
//
// It needs a credential store: tst_real_chaos_walk runs it on a private keyring (tests/support/
// with_keyring.sh), in a network of its own (tests/start/own_network.sh: the program reads its list of
// servers from a fixed port). The seed is printed first; CHAOS_PROBE_SEED=<seed> replays the moves,
// CHAOS_PROBE_STEPS sets their number (150 by default), CHAOS_READER=0 leaves the reader out and
// CHAOS_READER_LOG=1 prints each walk of the tree. The sanitized build runs it too (scripts/test-asan.sh).
// A long local run:
//   export CHAOS_PROBE_STEPS=400 QTEST_FUNCTION_TIMEOUT=900000
//   for i in $(seq 30); do bash tests/start/own_network.sh bash tests/support/with_keyring.sh build/tests/tst_real_chaos || break; done
#include "busy_tenant.h"
#include "program_run.h"
#include "scratch_stores.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <random>

namespace {

using programrun::DisplayServer;
using programrun::Home;

// An assistive client on the accessibility bus, as a scripted test or a screen reader drives a program: it
// asks to hear every object, window and focus event, and asks the object of each event what a reader asks
// (its name, role, state, children and their names), after the event, while the program goes on. After
// every burst of events (and every half second besides) it also walks the whole tree of the application
// as tree-walking tools do: from the application down, each child by its index (GetChildAtIndex), and of
// each one its name, role, state, extents and text, while the moves go on. It asks only, never waits: an
// answer that does not come is a program that hangs, and the walk's time-out ends the test then.
class AtSpiClient : public QObject {
    Q_OBJECT
public:
    bool start()
    {
        QDBusInterface launcher(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
                                QDBusConnection::sessionBus());
        const QDBusReply<QString> address = launcher.call(QStringLiteral("GetAddress"));
        if (!address.isValid())
            return false;
        bus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address.value(), QStringLiteral("chaos-reader")));
        if (!bus_->isConnected())
            return false;
        QDBusInterface registry(QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
                                QStringLiteral("org.a11y.atspi.Registry"), *bus_);
        for (const char* event : {"object:", "window:", "focus:"})
            registry.call(QStringLiteral("RegisterEvent"), QString::fromLatin1(event));
        for (const char* kind : {"Object", "Window", "Focus"})
            bus_->connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.") + QLatin1String(kind), QString(), this,
                          SLOT(heard(QDBusMessage)));
        // A burst of events is over when none came for a moment: then the whole tree is read.
        burst_.setSingleShot(true);
        burst_.setInterval(40);
        connect(&burst_, &QTimer::timeout, this, &AtSpiClient::walkTree);
        connect(&pulse_, &QTimer::timeout, this, &AtSpiClient::walkTree);
        pulse_.start(500);
        walkTime_.start();
        return true;
    }
    int heardCount() const { return heard_; }
    int walkCount() const { return walks_; }
    qint64 nodesRead() const { return nodes_; }

public slots:
    void heard(const QDBusMessage& message)
    {
        ++heard_;
        if (program_.isEmpty() && !message.service().isEmpty())
            program_ = message.service();
        // A reader that falls behind skips events rather than bury the program in questions: the walks of
        // the whole tree still read everything.
        if (inFlight_ < 200)
            read(message.service(), message.path(), 1);
        if (!burst_.isActive())
            burst_.start();
    }

private:
    QDBusPendingCall call(const QString& service, const QString& path, const QString& interface, const QString& method,
                          const QVariantList& arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        QDBusPendingCall pending = bus_->asyncCall(message, 5000);
        ++inFlight_;
        auto* watcher = new QDBusPendingCallWatcher(pending, this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answer) {
            --inFlight_;
            answer->deleteLater();
        });
        return pending;
    }

    // What a reader asks of one object.
    void readOne(const QString& service, const QString& path)
    {
        const QString accessible = QStringLiteral("org.a11y.atspi.Accessible");
        const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
        for (const char* property : {"Name", "Description", "Parent"})
            call(service, path, properties, QStringLiteral("Get"), {accessible, QString::fromLatin1(property)});
        for (const char* method : {"GetRole", "GetState", "GetIndexInParent", "GetAttributes", "GetInterfaces"})
            call(service, path, accessible, QString::fromLatin1(method));
        call(service, path, QStringLiteral("org.a11y.atspi.Text"), QStringLiteral("GetText"), {0, -1});
        call(service, path, QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GetExtents"), {quint32(0)});
    }

    void read(const QString& service, const QString& path, int depth)
    {
        if (service.isEmpty() || path.isEmpty())
            return;
        readOne(service, path);
        call(service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
             {QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("ChildCount")});
        if (depth <= 0)
            return;
        auto* watcher = new QDBusPendingCallWatcher(
            call(service, path, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetChildren")), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, depth](QDBusPendingCallWatcher* answer) {
            answer->deleteLater();
            const QDBusMessage reply = answer->reply();
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                return;
            const QDBusArgument children = reply.arguments().first().value<QDBusArgument>();
            children.beginArray();
            for (int i = 0; !children.atEnd() && i < 30; ++i) {
                QString service;
                QDBusObjectPath path;
                children.beginStructure();
                children >> service >> path;
                children.endStructure();
                read(service, path.path(), depth - 1);
            }
        });
    }

    // The whole tree, from the application down; one walk at a time (a walk asked for during one follows it).
    void walkTree()
    {
        if (program_.isEmpty())
            return;
        if (pending_ > 0) {
            again_ = true;
            return;
        }
        ++walks_;
        if (qEnvironmentVariableIsSet("CHAOS_READER_LOG"))
            qInfo("reader: walk %d read %d objects in %lld ms", walks_ - 1, walkedNodes_, qint64(walkTime_.restart()));
        walkedNodes_ = 0;
        visit(program_, QStringLiteral("/org/a11y/atspi/accessible/root"), 0);
    }

    void visit(const QString& service, const QString& path, int depth)
    {
        // A walk reads at most this much: a list of thousands of cells is read in part, as tools do.
        if (walkedNodes_ >= 3000 || depth > 60 || path == QLatin1String("/org/a11y/atspi/null"))
            return;
        ++walkedNodes_;
        ++nodes_;
        readOne(service, path);
        ++pending_;
        auto* count = new QDBusPendingCallWatcher(call(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"),
                                                       {QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("ChildCount")}),
                                                  this);
        connect(count, &QDBusPendingCallWatcher::finished, this, [this, service, path, depth](QDBusPendingCallWatcher* answer) {
            answer->deleteLater();
            const QDBusMessage reply = answer->reply();
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                const int children = std::min(reply.arguments().first().value<QDBusVariant>().variant().toInt(), 60);
                for (int i = 0; i < children; ++i) {
                    ++pending_;
                    auto* child = new QDBusPendingCallWatcher(
                        call(service, path, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetChildAtIndex"), {i}), this);
                    connect(child, &QDBusPendingCallWatcher::finished, this, [this, depth](QDBusPendingCallWatcher* answer) {
                        answer->deleteLater();
                        const QDBusMessage reply = answer->reply();
                        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                            QString service;
                            QDBusObjectPath path;
                            const QDBusArgument child = reply.arguments().first().value<QDBusArgument>();
                            child.beginStructure();
                            child >> service >> path;
                            child.endStructure();
                            visit(service, path.path(), depth + 1);
                        }
                        walked();
                    });
                }
            }
            walked();
        });
    }

    void walked()
    {
        if (--pending_ == 0 && again_) {
            again_ = false;
            QTimer::singleShot(0, this, &AtSpiClient::walkTree);
        }
    }

    std::unique_ptr<QDBusConnection> bus_;
    QString program_;
    QTimer burst_;
    QTimer pulse_;
    int heard_ = 0;
    int walks_ = 0;
    int pending_ = 0;
    int inFlight_ = 0;
    bool again_ = false;
    int walkedNodes_ = 0;
    QElapsedTimer walkTime_;
    qint64 nodes_ = 0;
};

// The list of servers the program reads before it sends a password (its build's address, port 8080 on this
// machine): it names the test's server. Served on 8080, or on the port tests/start/own_network.sh found free
// where the walk has no network of its own (QUENRIDGE_DOMAIN_LIST_PORT; the chaos probe sends the program's
// connections to 8080 there).
class DomainList {
public:
    static int port()
    {
        const int free = qEnvironmentVariableIntValue("QUENRIDGE_DOMAIN_LIST_PORT");
        return free > 0 && free < 65536 ? free : 8080;
    }

    explicit DomainList(const QString& server)
        : body_(server.toUtf8() + '\n')
    {
        QObject::connect(&listener_, &QTcpServer::newConnection, &listener_, [this] {
            while (QTcpSocket* socket = listener_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->property("request").toByteArray() + socket->readAll();
                    socket->setProperty("request", request);
                    if (!request.contains("\r\n\r\n"))
                        return;
                    ++served_;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                                  QByteArray::number(body_.size()) + "\r\n\r\n" + body_);
                    socket->disconnectFromHost();
                });
            }
        });
        listener_.listen(QHostAddress::LocalHost, quint16(port()));
    }
    bool listening() const { return listener_.isListening(); }
    int served() const { return served_; }

private:
    int served_ = 0;
    QByteArray body_;
    QTcpServer listener_;
};

} // namespace

class TestRealChaos : public QObject {
    Q_OBJECT
private slots:
    void walk()
    {
        if (qEnvironmentVariableIsEmpty("QUENRIDGE_TEST_KEYRING_BUS"))
            QSKIP("needs a credential store: run it through tests/support/with_keyring.sh");
        const auto seed = std::uint32_t(qEnvironmentVariableIsSet("CHAOS_PROBE_SEED") ? qEnvironmentVariableIntValue("CHAOS_PROBE_SEED")
                                                                                      : int(QRandomGenerator::global()->bounded(1 << 30)));
        qInfo("real chaos: seed %u", seed);
        Home home;
        testsupport::World world({.user = {}, .server = true, .stores = false});
        QVERIFY(home.signIn(world, QStringLiteral("admin")));
        testsupport::fillTenant(world.server().store());

        DisplayServer display;
        QString problem;
        const QString platform = qEnvironmentVariableIsSet("CHAOS_PLATFORM") ? qEnvironmentVariable("CHAOS_PLATFORM")
                                                                             : QStringLiteral("xcb");
        QVERIFY2(display.start(platform, &problem), qPrintable(problem));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QUENRIDGE_TEST_MODE"));
        display.addTo(environment);
        home.addTo(environment);
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QUENRIDGE_CHAOS_PROBE));
        environment.insert(QStringLiteral("CHAOS_PROBE_SEED"), QString::number(seed));
        // The walk signs out and in again, with the seeded administrator's password, where the program
        // finds its list of servers (on this machine's port 8080; tests/start/own_network.sh gives the test
        // a network of its own, where the port is free, or else a free port to serve it on instead).
        DomainList domains(world.server().baseUrl());
        if (!domains.listening())
            qInfo("real chaos: port %d is taken: the walk signs out but cannot sign in again", DomainList::port());
        if (DomainList::port() != 8080)
            environment.insert(QStringLiteral("CHAOS_DOMAIN_LIST_PORT"), QString::number(DomainList::port()));
        for (const auto& user : world.server().store().users())
            if (json::textOf(user.as_object().at("username")) == QLatin1String("admin"))
                environment.insert(QStringLiteral("CHAOS_PROBE_PASSWORD"), json::textOf(user.as_object().at("password")));
        if (!environment.contains(QStringLiteral("CHAOS_A11Y_WATCH")))
            environment.insert(QStringLiteral("CHAOS_A11Y_WATCH"), QStringLiteral("1"));
#ifdef __SANITIZE_ADDRESS__
        // The sanitized program loads its sanitizer's runtime first; the probe comes after it.
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
#endif
        if (!environment.contains(QStringLiteral("CHAOS_PROBE_STEPS")))
            environment.insert(QStringLiteral("CHAOS_PROBE_STEPS"), QStringLiteral("150"));
        world.server().setChaos(
            devserver::Chaos{.seed = seed, .maxDelay = std::chrono::milliseconds(400), .neverPercent = 1, .failPercent = 3});
        std::mt19937 dice(seed);
        const auto roll = [&dice](int below) { return std::uniform_int_distribution(0, below - 1)(dice); };

        // A reader on the accessibility bus, where the bus can be started.
        const QString launcherPath = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
        QProcess busLauncher;
        AtSpiClient reader;
        const bool withReader = !qEnvironmentVariableIsSet("CHAOS_READER") || qEnvironmentVariableIntValue("CHAOS_READER") != 0;
        const bool readerOn = withReader && QFileInfo(launcherPath).isExecutable();
        if (readerOn) {
            busLauncher.start(launcherPath, {QStringLiteral("--launch-immediately")});
            QVERIFY(busLauncher.waitForStarted(5000));
            // The launcher names its bus on the session bus once that bus listens.
            const auto listening = [] {
                const QDBusReply<bool> named = QDBusConnection::sessionBus().interface()->isServiceRegistered(
                    QStringLiteral("org.a11y.Bus"));
                return named.isValid() && named.value();
            };
            QVERIFY2(QTest::qWaitFor(listening, 20000), "no accessibility bus");
            QVERIFY2(reader.start(), "no accessibility bus");
            environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
            environment.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));
        }

        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(QUENRIDGE_PROGRAM), {});
        QVERIFY(program.waitForStarted(10000));
        QElapsedTimer sinceChange;
        sinceChange.start();
        const QDeadlineTimer deadline(std::chrono::minutes(4));
        while (program.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            QTest::qWait(20);
            if (sinceChange.elapsed() > 700) {
                testsupport::changeRecord(world.server().store(), roll);
                sinceChange.restart();
            }
        }
        const bool ended = program.state() == QProcess::NotRunning;
        if (!ended) {
            program.kill();
            program.waitForFinished(5000);
        }
        qInfo("the program read its list of servers %d times (port %d)", domains.served(), DomainList::port());
        qInfo("the reader heard %d events and walked the whole tree %d times (%lld objects read)", reader.heardCount(), reader.walkCount(),
              reader.nodesRead());
        // Ended as asked, the launcher ends its bus too; killed, it would leave the bus running.
        busLauncher.terminate();
        if (!busLauncher.waitForFinished(2000))
            busLauncher.kill();
        QVERIFY2(ended, qPrintable(QStringLiteral("the program did not end after its walk; seed %1").arg(seed)));
        QVERIFY2(program.exitStatus() != QProcess::CrashExit, qPrintable(QStringLiteral("the program crashed; seed %1").arg(seed)));
        // A sanitizer's report ends the program with an exit code of its own.
        QVERIFY2(program.exitCode() == 0,
                 qPrintable(QStringLiteral("the program ended with %1; seed %2").arg(program.exitCode()).arg(seed)));
        if (readerOn)
            QVERIFY2(reader.walkCount() > 0 && reader.nodesRead() > 0, "the reader never walked the program's tree");
    }
};

QTEST_GUILESS_MAIN(TestRealChaos)
#include "tst_real_chaos.moc"
