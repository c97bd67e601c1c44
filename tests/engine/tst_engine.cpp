#include "test_main.h"
#include "engine/embedder.h"
#include "engine/plugin_registrar.h"
#include "host_startup.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QTest>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

using engine::MethodResult;

namespace {
MethodResult call(engine::Messenger& messenger, const std::string& channel, const std::string& method,
                  boost::json::value arguments = nullptr)
{
    std::optional<MethodResult> answer;
    messenger.invokeMethod(channel, method, std::move(arguments), [&](MethodResult r) { answer = std::move(r); });
    if (!QTest::qWaitFor([&] { return answer.has_value(); }, testsupport::room))
        return MethodResult::error("test", "no answer");
    return *answer;
}
} // namespace

class TestEngine : public QObject {
    Q_OBJECT
    QTemporaryDir home;
private slots:
    // The application's start-up opens its stores in the user's folders: give it a scratch home.
    void initTestCase()
    {
        QVERIFY(home.isValid());
        qputenv("HOME", home.path().toUtf8());
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DATA_HOME");
    }

    void loadsApplicationFromData()
    {
        engine::Project project(QUENRIDGE_DATA_DIR);
        project.setEntrypointArguments({"--one", "zwei drei"});
        engine::ViewController controller(640, 480, project);
        QVERIFY2(controller.engine(), controller.errorText().c_str());
        QVERIFY(controller.view());

        bool framed = false;
        controller.engine()->setNextFrameCallback([&] { framed = true; });
        controller.forceRedraw();
        QTRY_VERIFY(framed);

        // The application's entry point filled the view with its root.
        auto* view = static_cast<QWidget*>(controller.view()->nativeWindow());
        QTRY_VERIFY(!view->findChildren<QLabel*>().isEmpty());
    }

    // The business modules are a library of their own, loaded only once the first screen is drawn: the
    // sign-in screen shows without their code, and their screens are there right after.
    void modulesLoadOnceTheFirstFrameIsDrawn()
    {
#ifndef Q_OS_LINUX
        QSKIP("The modules are a library of their own on Linux only");
#else
        const auto modulesMapped = [] {
            QFile maps(QStringLiteral("/proc/self/maps"));
            return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/app_modules.so");
        };
        engine::ViewController controller(1280, 720, engine::Project(QUENRIDGE_DATA_DIR));
        QVERIFY2(controller.engine(), controller.errorText().c_str());
        auto* view = static_cast<QWidget*>(controller.view()->nativeWindow());
        QWidget window;
        window.resize(1280, 720); // as the host does: the view gets a size, so the screen is drawn
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(view);
        bool mappedAtFirstFrame = true;
        controller.engine()->setNextFrameCallback([&] {
            mappedAtFirstFrame = modulesMapped();
            window.show();
        });
        controller.forceRedraw();
        QTRY_VERIFY(window.isVisible());
        QVERIFY(view->findChild<QWidget*>(QStringLiteral("LoginScreen")));
        QVERIFY(!mappedAtFirstFrame);
        QTRY_VERIFY_WITH_TIMEOUT(modulesMapped(), 10000);
        layout->removeWidget(view);
        view->setParent(nullptr); // the controller owns the view
#endif
    }

    // Hosts show their window on the engine's first frame: that frame waits for the application's first
    // screen, however early it is asked for, so no empty window is ever shown.
    void firstFrameComesWithTheFirstScreen_data()
    {
        QTest::addColumn<bool>("askedBeforeStart");
        QTest::newRow("frame asked before the entry point runs") << true;
        QTest::newRow("frame asked once the screen is up") << false;
    }

    void firstFrameComesWithTheFirstScreen()
    {
        QFETCH(bool, askedBeforeStart);
        engine::ViewController controller(1280, 720, engine::Project(QUENRIDGE_DATA_DIR));
        QVERIFY2(controller.engine(), controller.errorText().c_str());
        auto* view = static_cast<QWidget*>(controller.view()->nativeWindow());
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(view);

        int frames = 0;
        bool screenAtFirstShow = false;
        controller.engine()->setNextFrameCallback([&] {
            ++frames;
            // What the host does on this callback.
            screenAtFirstShow = view->findChild<QWidget*>(QStringLiteral("LoginScreen")) != nullptr;
            window.show();
        });
        if (askedBeforeStart) {
            controller.forceRedraw();
            // The entry point has run and the stores are opening: still no frame without a screen.
            QTest::qWait(0);
            if (!view->findChild<QWidget*>(QStringLiteral("LoginScreen")))
                QCOMPARE(frames, 0);
        } else {
            QTRY_VERIFY(view->findChild<QWidget*>(QStringLiteral("LoginScreen")));
            controller.forceRedraw();
        }
        QTRY_COMPARE(frames, 1);
        QVERIFY(screenAtFirstShow);
        QVERIFY(window.isVisible());
        layout->removeWidget(view);
        view->setParent(nullptr); // the controller owns the view
    }

    void missingProjectFolderGivesNoEngine()
    {
        engine::ViewController controller(640, 480, engine::Project("/nonexistent/data"));
        QVERIFY(!controller.engine());
        QVERIFY(!controller.view());
        QVERIFY(!controller.errorText().empty());
    }

    void channelRoundTripsJson()
    {
        engine::ViewController controller(100, 100, engine::Project(QUENRIDGE_DATA_DIR));
        QVERIFY(controller.engine());
        engine::PluginRegistrar* registrar = controller.engine()->registrarForPlugin("EchoPlugin");
        QCOMPARE(controller.engine()->registrarForPlugin("EchoPlugin"), registrar);
        registrar->messenger().setMethodHandler("test/echo",
                                                [](const std::string& method, const boost::json::value& args, engine::Reply reply) {
                                                    if (method == "echo")
                                                        reply(MethodResult::success(args));
                                                    else
                                                        reply(MethodResult::notImplemented());
                                                });

        const boost::json::value sent = boost::json::parse(R"({"z":[1,2.5,"x"],"a":{"b":null}})");
        const MethodResult echoed = call(registrar->messenger(), "test/echo", "echo", sent);
        QCOMPARE(echoed.kind, MethodResult::Kind::Success);
        QCOMPARE(boost::json::serialize(echoed.value), boost::json::serialize(sent));

        QCOMPARE(call(registrar->messenger(), "test/echo", "other").kind, MethodResult::Kind::NotImplemented);
        QCOMPARE(call(registrar->messenger(), "test/nobody", "echo").kind, MethodResult::Kind::MissingPlugin);
    }

    void nativePluginsAnswerNotImplemented()
    {
        engine::ViewController controller(100, 100, engine::Project(QUENRIDGE_DATA_DIR));
        QVERIFY(controller.engine());
        host::RegisterNativePlugins(*controller.engine());
        auto& messenger = controller.engine()->registrarForPlugin("SharePlugin")->messenger();
        QVERIFY(messenger.hasHandler("quenridge/share"));
        QCOMPARE(call(messenger, "quenridge/push_core", "initializeCore").kind, MethodResult::Kind::NotImplemented);

        // Audio playback loads its players on the channel's first use; they answer from then on.
        auto& audio = controller.engine()->registrarForPlugin("AudioPlaybackPlugin")->messenger();
        QCOMPARE(call(audio, "quenridge/audio_playback", "pause", boost::json::object{{"player", 1}}).kind, MethodResult::Kind::Success);
        QCOMPARE(call(audio, "quenridge/audio_playback", "pause", boost::json::object{{"player", "x"}}).kind, MethodResult::Kind::Error);
        QCOMPARE(call(audio, "quenridge/audio_playback", "rewind", boost::json::object{{"player", 1}}).kind,
                 MethodResult::Kind::NotImplemented);
    }
};

QUENRIDGE_TEST_MAIN(TestEngine)
#include "tst_engine.moc"
