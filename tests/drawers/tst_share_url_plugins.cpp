// The desktop share plug-in (a save dialog for a copy and the path on the clipboard) and the
// URL-launching plug-in, through their channels.
#include "test_main.h"
#include "plugin_api.h"
#include "registrations.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <boost/json/parse.hpp>

// setUrlHandler looks its slot up by name, so open has to stay a slot taking one QUrl. Renaming it
// breaks the string "open" in urlsGoToTheSystemHandler without a compile error.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

class TestShareUrlPlugins : public QObject {
    Q_OBJECT
    engine::Messenger messenger;
    // Handed to both registrars. The save dialog is searched for among its children, so it is also
    // the root that saveDialog depends on.
    QWidget view;
    // Declared after messenger and view, which both registrars are built from. Members are
    // destroyed in reverse order, so the registrars go first.
    std::unique_ptr<engine::PluginRegistrar> share, launcher;
    QTemporaryDir folder;

    // Starts a call and answers where its result will land.
    std::shared_ptr<std::optional<engine::MethodResult>> start(const char* channel, const char* method, boost::json::value arguments)
    {
        // The callback holds its own share of this slot, so a reply that lands after a failed
        // check has ended the test still has somewhere to write. An empty optional means that no
        // reply has come yet.
        auto result = std::make_shared<std::optional<engine::MethodResult>>();
        messenger.invokeMethod(channel, method, std::move(arguments), [result](engine::MethodResult r) { *result = std::move(r); });
        return result;
    }

    // Null while no such dialog exists, which the tests use both to wait for the dialog and to
    // prove that none was opened.
    QFileDialog* saveDialog() const { return view.findChild<QFileDialog*>(QStringLiteral("shareSaveDialog")); }

    // The QFile destructor closes the file on return, so the bytes are written out before a share
    // request names the path.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(folder.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }

    static boost::json::object shareArguments(const QString& path, const char* text)
    {
        return boost::json::object{{"paths", boost::json::array{boost::json::value(path.toStdString())}}, {"text", text}};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        share = std::make_unique<engine::PluginRegistrar>("SharePlugin", messenger, &view);
        launcher = std::make_unique<engine::PluginRegistrar>("UrlLauncherPlugin", messenger, &view);
        SharePluginRegisterWithRegistrar(share.get());
        UrlLauncherPluginRegisterWithRegistrar(launcher.get());
        view.resize(800, 600);
        view.show();
    }

    void sharingOffersACopyAndPutsThePathOnTheClipboard()
    {
        const QString source = writeFile("2026-12-01_1.txt", "first line\nsecond line\n");
        const QString target = folder.filePath("copy.txt");
        auto result = start(plugins::kShareChannel, "shareFiles", shareArguments(source, "Logs from my app"));
        // The dialog may appear after the call returns, so the test keeps running the event loop
        // until it is found.
        QTRY_VERIFY(saveDialog());
        QCOMPARE(saveDialog()->windowTitle(), QStringLiteral("Logs from my app"));
        QCOMPARE(QApplication::clipboard()->text(), source);
        QVERIFY(!result->has_value()); // the share is open until the dialog closes
        saveDialog()->selectFile(target);
        // QFileDialog makes accept() protected, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(saveDialog(), "accept");
        QTRY_VERIFY(result->has_value());
        QVERIFY((*result)->ok());
        QCOMPARE((*result)->value, boost::json::value(boost::json::object{{"status", "success"}}));
        QFile copy(target);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("first line\nsecond line\n"));
    }

    void aCancelledShareIsDismissed()
    {
        const QString source = writeFile("selected_logs.zip", "PK");
        auto result = start(plugins::kShareChannel, "shareFiles", shareArguments(source, "Selected Logs ZIP"));
        QTRY_VERIFY(saveDialog());
        // Unlike accept(), reject() is public. A cancel still counts as an answer: the call
        // completes with the status dismissed.
        saveDialog()->reject();
        QTRY_VERIFY(result->has_value());
        QCOMPARE((*result)->value, boost::json::value(boost::json::object{{"status", "dismissed"}}));
        // Waiting for the dialog to go matters to the next test, which takes any dialog found
        // under view as a failure.
        QTRY_VERIFY(!saveDialog());
    }

    void badShareRequestsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("arguments");
        QTest::addColumn<QByteArray>("code");
        // This request is well formed and fails on the file itself, hence a different code from
        // the two rows whose paths are absent or empty.
        QTest::newRow("missing file") << QByteArray(R"({"paths":["/no/such/file.txt"],"text":"x"})") << QByteArray("file_not_found");
        QTest::newRow("no paths") << QByteArray(R"({"text":"x"})") << QByteArray("invalid_arguments");
        QTest::newRow("empty list") << QByteArray(R"({"paths":[]})") << QByteArray("invalid_arguments");
    }
    void badShareRequestsAreRefused()
    {
        QFETCH(QByteArray, arguments);
        QFETCH(QByteArray, code);
        // A marker text: if a refused request wrote its path to the clipboard before failing, the
        // last check would see the marker gone.
        QApplication::clipboard()->setText(QStringLiteral("untouched"));
        boost::json::error_code ec;
        auto result = start(plugins::kShareChannel, "shareFiles", boost::json::parse(arguments.toStdString(), ec));
        QTRY_VERIFY(result->has_value());
        QCOMPARE(QByteArray::fromStdString((*result)->errorCode), code);
        QVERIFY(!saveDialog());
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("untouched"));
    }

    void urlsGoToTheSystemHandler()
    {
        UrlCatcher catcher;
        // While this handler is set, https addresses reach the catcher and no browser is started.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        auto launched = start(plugins::kUrlLauncherChannel, "launchUrl",
                              boost::json::object{{"url", "https://demo.example/app/tickets/3"}});
        // Without a scheme this is no launchable address, so it has to come back as invalid_url.
        auto relative = start(plugins::kUrlLauncherChannel, "launchUrl", boost::json::object{{"url", "app/tickets/3"}});
        auto unknown = start(plugins::kUrlLauncherChannel, "canLaunch", boost::json::object{});
        QTRY_VERIFY(launched->has_value() && relative->has_value() && unknown->has_value());
        // The handler is removed before the checks, because a failing check returns at once and
        // the catcher is a local object.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QVERIFY((*launched)->ok());
        QCOMPARE((*launched)->value, boost::json::value(true));
        // Exactly one address is expected, which also shows that the relative one was not passed
        // on.
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl(QStringLiteral("https://demo.example/app/tickets/3"))});
        QCOMPARE((*relative)->errorCode, std::string("invalid_url"));
        QCOMPARE((*unknown)->kind, engine::MethodResult::Kind::NotImplemented);
    }
};

QUENRIDGE_TEST_MAIN(TestShareUrlPlugins)
#include "tst_share_url_plugins.moc"
