#pragma once
// What a test of the real program needs around it: a display server of its own and a fresh home folder.
#include "shared/local/known_folders.h"
#include "world.h"

#include <devserver.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace programrun {

// A display server of this test's own, stopped when it goes.
class DisplayServer {
public:
    // Starts the server the platform needs (none offscreen); false with a message when it cannot.
    bool start(const QString& platform, QString* problem)
    {
        platform_ = platform;
        if (platform == QLatin1String("xcb"))
            return startX(problem);
        if (platform == QLatin1String("wayland"))
            return startWayland(problem);
        return true;
    }

    // The environment a program on this display needs.
    void addTo(QProcessEnvironment& environment) const
    {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform_);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (!display_.isEmpty())
            environment.insert(platform_ == QLatin1String("xcb") ? QStringLiteral("DISPLAY") : QStringLiteral("WAYLAND_DISPLAY"), display_);
    }

    ~DisplayServer()
    {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(5000))
                server_.kill();
            server_.waitForFinished(2000);
        }
    }

private:
    // Waits until the server has made `socket`, or has ended.
    bool waitForSocket(const QString& socket)
    {
        for (int waited = 0; waited < 30000; waited += 20) {
            if (QFileInfo::exists(socket))
                return true;
            if (server_.state() == QProcess::NotRunning)
                return false;
            QTest::qWait(20);
        }
        return false;
    }

    bool startX(QString* problem)
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (program.isEmpty()) {
            *problem = QStringLiteral("Xvfb is not installed (scripts/setup-deps.sh installs it)");
            return false;
        }
        // A free display number: the first whose server starts.
        for (int number = 90 + int(QCoreApplication::applicationPid() % 300); number < 1000; number += 7) {
            if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                continue;
            server_.setProcessChannelMode(QProcess::ForwardedChannels);
            server_.start(program,
                          {QStringLiteral(":%1").arg(number), QStringLiteral("-screen"), QStringLiteral("0"),
                           QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            if (server_.waitForStarted(10000) && waitForSocket(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))) {
                display_ = QStringLiteral(":%1").arg(number);
                return true;
            }
            server_.kill();
            server_.waitForFinished(2000);
        }
        *problem = QStringLiteral("no X display number was free");
        return false;
    }

    bool startWayland(QString* problem)
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("weston"));
        if (program.isEmpty()) {
            *problem = QStringLiteral("weston is not installed (scripts/setup-deps.sh installs it)");
            return false;
        }
        display_ = QStringLiteral("quenridge-start");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        server_.setProcessEnvironment(environment);
        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server_.setStandardOutputFile(QProcess::nullDevice());
        server_.start(program,
                      {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--socket=") + display_,
                       QStringLiteral("--idle-time=0"), QStringLiteral("--no-config")});
        if (server_.waitForStarted(10000) && waitForSocket(runtime_.filePath(display_)))
            return true;
        *problem = QStringLiteral("weston did not start: ") + QString::fromLocal8Bit(server_.readAllStandardError());
        return false;
    }

    QString platform_;
    QString display_;
    QTemporaryDir runtime_; // made with the owner's rights alone, as a runtime folder must be
    QProcess server_;
};

// The program's home folder, fresh.
struct Home {
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }
    // Where the program keeps its preferences store and its box.
    QString appData() const { return path(QStringLiteral("data/quenridge")); }
    QString documents() const { return path(QStringLiteral("Documents")); }

    // Signs the seeded user in as the sign-in screen does, into the program's own store files here.
    bool signIn(testsupport::World& world, const QString& username) const
    {
        folders::setAppData(appData());
        folders::setDocuments(documents());
        const bool signedIn = testsupport::World::openStores() && world.setLink(world.server().baseUrl()) && world.signIn(username);
        testsupport::World::settle();
        testsupport::World::closeStores();
        return signedIn;
    }

    void addTo(QProcessEnvironment& environment) const
    {
        environment.insert(QStringLiteral("HOME"), dir.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
    }
};

} // namespace programrun
