// The real program, build/quenridge, started as a user starts it: a fresh home folder, on an X server
// (Xvfb), offscreen and on a Wayland compositor (weston's headless back end), each started here. The
// preloaded frame probe (bench/startup_probe.cpp) reports the first frame of the first screen and the
// frame the user keeps, saves pictures of both, and then closes the window.
//
// The start with a stored session needs a credential store: tst_program_start_signed_in runs this
// suite's signedInStart on a private keyring (tests/support/with_keyring.sh); without one it is skipped.
#include "program_run.h"
#include "scratch_stores.h"
#include "shared/network/styles/colors.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace {

using programrun::DisplayServer;
using programrun::Home;

// What the probe reported: its lines by their first word.
struct Run {
    QHash<QByteArray, QByteArray> lines;
    int exitCode = -1;
    bool crashed = false;
    QString firstFrame; // pictures
    QString keptFrame;

    int field(const QByteArray& line, const QByteArray& name) const
    {
        for (const QByteArray& part : lines.value(line).split(' '))
            if (part.startsWith(name + '='))
                return part.mid(name.size() + 1).toInt();
        return -1;
    }
};

// Starts the program on the display with the probe watching for `screen`, and waits (with the event loop
// running, for the devserver) until it has ended.
Run runProgram(const DisplayServer& display, const Home& home, const QByteArray& screen)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QUENRIDGE_TEST_MODE")); // the program as users run it
    display.addTo(environment);
    home.addTo(environment);
    Run run;
    run.firstFrame = home.path(QStringLiteral("first-frame.png"));
    run.keptFrame = home.path(QStringLiteral("kept-frame.png"));
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QUENRIDGE_FRAME_PROBE));
    environment.insert(QStringLiteral("STARTUP_PROBE_SCREEN"), QString::fromLatin1(screen));
    environment.insert(QStringLiteral("STARTUP_PROBE_AFTER_LIBRARY"), QStringLiteral("app_modules"));
    environment.insert(QStringLiteral("STARTUP_PROBE_GRAB"), run.firstFrame);
    environment.insert(QStringLiteral("STARTUP_PROBE_KEPT_GRAB"), run.keptFrame);

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&program, &QProcess::readyReadStandardOutput, [&] {
        while (program.canReadLine()) {
            const QByteArray line = program.readLine().trimmed();
            run.lines.insert(line.left(line.indexOf(' ')), line);
        }
    });
    program.start(QStringLiteral(QUENRIDGE_PROGRAM), {});
    if (!program.waitForStarted(10000))
        return run;
    for (const QDeadlineTimer deadline(120000); program.state() != QProcess::NotRunning && !deadline.hasExpired();)
        QTest::qWait(20);
    if (program.state() != QProcess::NotRunning) {
        program.kill();
        program.waitForFinished(5000);
    }
    run.exitCode = program.exitCode();
    run.crashed = program.exitStatus() == QProcess::CrashExit;
    return run;
}

// The share of the row's pixels that are of `color`.
double shareOfRow(const QImage& image, int y, const QColor& color)
{
    int same = 0;
    for (int x = 0; x < image.width(); ++x)
        same += image.pixelColor(x, y).rgb() == color.rgb() ? 1 : 0;
    return image.width() > 0 ? double(same) / image.width() : 0;
}

// Checks that the program painted the screen, kept that picture, and ended cleanly.
void verifyCleanRun(const Run& run)
{
    QVERIFY2(!run.crashed, "the program crashed");
    QVERIFY2(run.lines.contains("frame"), "the first screen was never painted");
    QVERIFY2(run.lines.contains("kept"), "the probe never saw a settled screen");
    QCOMPARE(run.exitCode, 0);
}

} // namespace

class TestProgramStart : public QObject {
    Q_OBJECT
private slots:
    // Each platform: the sign-in screen is painted, then stays exactly as its first frame showed it
    // while the module library loads, and the program ends cleanly when its window is closed.
    void signInScreen_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::newRow("xcb") << QStringLiteral("xcb");
        QTest::newRow("offscreen") << QStringLiteral("offscreen");
        QTest::newRow("wayland") << QStringLiteral("wayland");
    }
    void signInScreen()
    {
        QFETCH(QString, platform);
        DisplayServer display;
        QString problem;
        QVERIFY2(display.start(platform, &problem), qPrintable(problem));
        Home home;
        const Run run = runProgram(display, home, "LoginScreen");
        verifyCleanRun(run);
        QVERIFY2(
            run.field("kept", "changes") == 0,
            qPrintable(QStringLiteral("the sign-in screen changed after its first frame (%1 and %2)").arg(run.firstFrame, run.keptFrame)));
        QVERIFY(QFileInfo::exists(home.appData() + QStringLiteral("/preferences.sqlite"))); // where signedInStart writes
    }

    // A stored session: the home screen's first frame already has its bars in their colours.
    void signedInStart()
    {
        if (qEnvironmentVariableIsEmpty("QUENRIDGE_TEST_KEYRING_BUS"))
            QSKIP("needs a credential store: tst_program_start_signed_in runs it on a private keyring");
        Home home;
        {
            // Signed in as the sign-in screen signs in, into the program's own store files.
            testsupport::World world({.user = {}, .server = true, .stores = false});
            QVERIFY(home.signIn(world, QStringLiteral("admin")));

            DisplayServer display;
            QString problem;
            QVERIFY2(display.start(QStringLiteral("xcb"), &problem), qPrintable(problem));
            const Run run = runProgram(display, home, "home::start::HomeScreen");
            verifyCleanRun(run);
            const QImage frame(run.firstFrame);
            QVERIFY(!frame.isNull());
            // The bar across the top and the navigation bar across the bottom, in the home screen's
            // dark colour, not white.
            for (const int y : {10, frame.height() - 10})
                QVERIFY2(shareOfRow(frame, y, ColorManager::mainColorDark) > 0.8,
                         qPrintable(QStringLiteral("row %1 of the first frame (%2) is not the bars' colour").arg(y).arg(run.firstFrame)));
        }
    }
};

QTEST_GUILESS_MAIN(TestProgramStart)
#include "tst_program_start.moc"
