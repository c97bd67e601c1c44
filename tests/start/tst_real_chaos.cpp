// The real program as users run it (its two libraries, the chart and chat plug-ins, the credential store,
// an X server, or with CHAOS_PLATFORM=wayland a Wayland compositor without a seat), started signed in and
// walked faster than a person by the preloaded chaos probe (tests/start/chaos_probe.cpp), while the
// devserver answers late, never or with errors, records change on it, and a reader on the accessibility
// bus asks about every change, as a run scripted through that bus does. No move may end the program.
//
// It needs a credential store: tst_real_chaos_walk runs it on a private keyring (tests/support/
// with_keyring.sh). The seed is printed first; CHAOS_PROBE_SEED=<seed> replays the moves, CHAOS_PROBE_STEPS
// sets their number (150 by default) and CHAOS_READER=0 leaves the reader out. A long local run:
//   export CHAOS_PROBE_STEPS=400 QTEST_FUNCTION_TIMEOUT=900000
//   for i in $(seq 20); do bash tests/support/with_keyring.sh build/tests/tst_real_chaos || break; done
#include "busy_tenant.h"
#include "program_run.h"
#include "scratch_stores.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <random>

namespace {

using programrun::DisplayServer;
using programrun::Home;

// An assistive client on the accessibility bus, as a scripted test drives a program: it asks to hear every
// object, window and focus event, and asks the object of each event what a reader asks (its name, role,
// state, children and their names), after the event, while the program goes on.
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
        return true;
    }
    int heardCount() const { return heard_; }

public slots:
    void heard(const QDBusMessage& message)
    {
        ++heard_;
        read(message.service(), message.path(), 1);
    }

private:
    void read(const QString& service, const QString& path, int depth)
    {
        if (service.isEmpty() || path.isEmpty())
            return;
        const auto call = [&](const QString& interface, const QString& method, const QVariantList& arguments = {}) {
            QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
            message.setArguments(arguments);
            return bus_->asyncCall(message, 2000);
        };
        const QString accessible = QStringLiteral("org.a11y.atspi.Accessible");
        const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
        for (const char* property : {"Name", "Description", "ChildCount", "Parent"})
            call(properties, QStringLiteral("Get"), {accessible, QString::fromLatin1(property)});
        for (const char* method : {"GetRole", "GetState", "GetIndexInParent", "GetAttributes", "GetInterfaces"})
            call(accessible, QString::fromLatin1(method));
        call(QStringLiteral("org.a11y.atspi.Text"), QStringLiteral("GetText"), {0, -1});
        call(QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GetExtents"), {quint32(0)});
        if (depth <= 0)
            return;
        auto* watcher = new QDBusPendingCallWatcher(call(accessible, QStringLiteral("GetChildren")), this);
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

    std::unique_ptr<QDBusConnection> bus_;
    int heard_ = 0;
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
        if (withReader && QFileInfo(launcherPath).isExecutable()) {
            busLauncher.start(launcherPath, {QStringLiteral("--launch-immediately")});
            QVERIFY(busLauncher.waitForStarted(5000));
            QTest::qWait(1500);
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
        qInfo("the reader heard %d events", reader.heardCount());
        busLauncher.kill();
        busLauncher.waitForFinished(2000);
        QVERIFY2(ended, qPrintable(QStringLiteral("the program did not end after its walk; seed %1").arg(seed)));
        QVERIFY2(program.exitStatus() != QProcess::CrashExit, qPrintable(QStringLiteral("the program crashed; seed %1").arg(seed)));
    }
};

QTEST_GUILESS_MAIN(TestRealChaos)
#include "tst_real_chaos.moc"
