// The file-selection plug-in: "openFile" shows a file dialog filtered to the accepted types and
// answers the chosen path, or null when the dialog is cancelled; "openFiles" answers several.
#include "test_main.h"
#include "plugin_api.h"
#include "registrations.h"

#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

// The tests share one messenger, view and registrar. Each sends a method call, and where a dialog
// is expected it finds it below view, drives it as a user would and waits for answer to be filled.
// A dialog left open by one test would be found by the next, so a test has to see its own dialog
// gone before it ends.
class TestFileSelector : public QObject {
    Q_OBJECT
    engine::Messenger messenger;
    QWidget view;
    // Declared after messenger and view, so it is destroyed before the two objects it was built
    // with.
    std::unique_ptr<engine::PluginRegistrar> registrar;

    // Empty means no reply has come yet, which differs from a reply whose value is null.
    std::optional<engine::MethodResult> answer;

    // The reply handler writes into answer, possibly after this returns, so tests wait on answer
    // instead of reading it at once.
    void call(const std::string& method, boost::json::value arguments)
    {
        // Cleared before the call, not after it: a reply from an earlier test must not satisfy the
        // next wait, and a reply given during the call must not be wiped.
        answer.reset();
        messenger.invokeMethod(plugins::kFileSelectorChannel, method, std::move(arguments),
                               [this](engine::MethodResult result) { answer = std::move(result); });
    }

    // Polls while qWait keeps the event loop running, so a dialog created after the call returned
    // is still found. The search is recursive, which also covers a dialog whose parent is a child
    // of view. After five seconds it gives null, so callers check the pointer first.
    QFileDialog* openDialog()
    {
        QFileDialog* dialog = nullptr;
        QDeadlineTimer deadline(5000);
        while (!(dialog = view.findChild<QFileDialog*>()) && !deadline.hasExpired())
            QTest::qWait(5);
        return dialog;
    }

private slots:
    void initTestCase()
    {
        view.resize(800, 600);
        view.show();
        registrar = std::make_unique<engine::PluginRegistrar>("FileSelectorPlugin", messenger, &view);
        FileSelectorPluginRegisterWithRegistrar(registrar.get());
    }

    void chooseOrCancel_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }
    void chooseOrCancel()
    {
        QFETCH(bool, accept);
        QTemporaryDir dir;
        const QString path = dir.filePath("face.png");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("png");
        file.close();

        call("openFile",
             boost::json::object{
                 {"acceptedTypeGroups",
                  boost::json::array{boost::json::object{{"label", "Images"}, {"extensions", boost::json::array{"png", "j*pg"}}}}},
                 {"initialDirectory", dir.path().toStdString()}});
        QFileDialog* dialog = openDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->nameFilters(), QStringList{"Images (*.png *.jpg)"}); // only letters and digits pass
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        // Canonical paths are compared because a temporary directory may be reached through a
        // symbolic link, giving two spellings of one place.
        QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
        QVERIFY(!answer); // nothing before the dialog closes
        if (accept) {
            dialog->selectFile(path);
            // QFileDialog::accept is protected, so it is invoked by name through the meta-object;
            // reject is public and can be called directly.
            QMetaObject::invokeMethod(dialog, "accept");
        } else {
            dialog->reject();
        }
        QTRY_VERIFY(answer);
        // Cancelling is a successful answer with a null value, not an error, so this holds for
        // both rows.
        QVERIFY(answer->ok());
        if (accept)
            QCOMPARE(QFileInfo(QString::fromStdString(std::string(answer->value.as_string()))).canonicalFilePath(),
                     QFileInfo(path).canonicalFilePath());
        else
            QVERIFY(answer->value.is_null());
        // The next row looks for a dialog under the same view and would pick up this one if it
        // were still there.
        QTRY_VERIFY(!view.findChild<QFileDialog*>());
    }

    // "openFiles": several files, answered as a list in the dialog's order.
    void chooseSeveral()
    {
        QTemporaryDir dir;
        QStringList paths;
        // The ExistingFiles mode accepts only names of files that are there, so both are created
        // first. Each QFile closes as it leaves the loop body.
        for (const char* name : {"a.pdf", "b.pdf"}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            paths << file.fileName();
        }
        call("openFiles", boost::json::object{{"initialDirectory", dir.path().toStdString()}});
        QFileDialog* dialog = openDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
        // Several names go in as one string, each in quotes and separated by a space. They carry
        // no directory, so they resolve against the initialDirectory passed above.
        dialog->selectFile(QStringLiteral("\"a.pdf\" \"b.pdf\""));
        QMetaObject::invokeMethod(dialog, "accept");
        QTRY_VERIFY(answer);
        QVERIFY(answer->ok() && answer->value.is_array());
        QCOMPARE(answer->value.as_array().size(), std::size_t(2));
        QTRY_VERIFY(!view.findChild<QFileDialog*>());
    }

    // Called for a widget (a screen's route): the dialog is that widget's child, and once the widget goes
    // without closing it first, the call answers that nothing was chosen.
    void dialogBelongsToItsCaller()
    {
        // Owned by view until the explicit delete below. The messenger is called directly here
        // because call() passes no caller widget.
        auto* caller = new QWidget(&view);
        answer.reset();
        messenger.invokeMethod(
            plugins::kFileSelectorChannel, "openFile", nullptr, [this](engine::MethodResult result) { answer = std::move(result); },
            caller);
        QFileDialog* dialog = openDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->parentWidget(), caller);
        QVERIFY(!messenger.caller()); // only while the handler runs
        // Takes the child dialog with it, so the dialog pointer must not be used from here on. The
        // answer has to come from the dialog's destruction, as nothing accepts or rejects it.
        delete caller;
        QTRY_VERIFY(answer);
        QVERIFY(answer->ok());
        QVERIFY(answer->value.is_null());
    }

    // A method the plug-in does not handle still gets a reply, so the caller is not left waiting.
    void unknownMethod()
    {
        call("getDirectoryPath", nullptr);
        QTRY_VERIFY(answer);
        QCOMPARE(answer->kind, engine::MethodResult::Kind::NotImplemented);
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output is included here, after the
// definition.
QUENRIDGE_TEST_MAIN(TestFileSelector)
#include "tst_file_selector.moc"
