// The log screens: the file list, copying today's log, viewing and sharing files, the ZIP export of
// the selection, clearing the logs and the logger's settings.
#include "test_main.h"
#include "../drawers/drawers_fixture.h"

#include "core/channels.h"
#include "core/json.h"
#include "modules/logs/log_file_list.h"
#include "modules/logs/log_screen.h"
#include "modules/logs/logs_configurations_screen.h"
#include "plugin_api.h"
#include "shared/local/app_logger.h"
#include "shared/local/hive_service.h"
#include "ui/message_bar.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>

#include <zip.h>

namespace {

// One call that reached the share handler installed in initTestCase. The archive is filled just
// for a "shareFiles" call whose first path ends in .zip, so it stays empty for plain files and
// also for a ZIP that can't be opened.
struct ShareCall {
    QStringList paths;
    QString text;
    QList<QPair<QString, QByteArray>> archive; // the entries of a shared ZIP, read while the share was open
};

// The entries of a ZIP file, in order, with their bytes.
QList<QPair<QString, QByteArray>> readArchive(const QString& path)
{
    QList<QPair<QString, QByteArray>> entries;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    // An archive that can't be opened gives an empty list, so a comparison with expected entries
    // fails in the test instead of crashing here.
    if (!archive)
        return entries;
    // Going by index keeps the archive's own order, which lets a test compare the order of the
    // entries too.
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        // The size is the uncompressed one, so the buffer holds the whole entry. It starts
        // uninitialised because the read fills it.
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
        // The name belongs to the open archive, so it is copied into a QString before zip_close.
        entries.append({QString::fromUtf8(stat.name), bytes});
    }
    zip_close(archive);
    return entries;
}

QByteArray logText(int lines, char fill)
{
    QByteArray text;
    for (int i = 1; i <= lines; ++i)
        text += "2026-12-01T10:00:00.000: line " + QByteArray::number(i) + ' ' + QByteArray(20, fill) + '\n';
    return text;
}

} // namespace

// The tests push a real screen onto the fixture's navigator, work it by clicks and keys, and read
// the outcome from the screen, the message bar, the clipboard, the log directory or the recorded
// shares. Log files are written before the screen opens, because openLogScreen waits for an exact
// number of them. Today's own log file counts as one, which is why a test that writes three files
// waits for four.
class TestLogScreens : public QObject {
    Q_OBJECT
    std::unique_ptr<DrawersFixture> world;
    // TMPDIR points here for the whole run, so this has to live as long as the test object. The
    // directory is deleted with it.
    QTemporaryDir temporary;
    // Filled by the share handler and emptied before each test, so its size is the number of
    // shares in the current test.
    QList<ShareCall> shares;

    QString logs() const { return AppLogger::logDirectory(); }

    // Replaces a file of the same name. The QFile closes on return, so the bytes are on disk
    // before a screen lists them. A failed QVERIFY marks the test as failed but leaves only this
    // helper.
    void writeLog(const QString& name, const QByteArray& bytes)
    {
        QDir().mkpath(logs());
        QFile file(QDir(logs()).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Gives null when the list doesn't reach exactly this number of files within five seconds, so
    // callers check the pointer before using it.
    LogScreen* openLogScreen(int files)
    {
        auto* screen = new LogScreen;
        world->navigator()->push(screen);
        const bool ready = QTest::qWaitFor([&] { return screen->logFiles().size() == files; }, 5000);
        return ready ? screen : nullptr;
    }

    // The name must be in the screen's list: indexOf gives -1 otherwise, and there is no row to
    // measure. The layout direction is passed on because the delegate takes it into account when
    // placing a mark.
    static QPoint markPoint(LogScreen* screen, const QString& name, LogFileDelegate::Mark mark)
    {
        QListView* list = screen->fileList();
        const int row = int(screen->logFiles().indexOf(QDir(AppLogger::logDirectory()).filePath(name)));
        return LogFileDelegate::markRect(list->visualRect(list->model()->index(row, 0)), list->layoutDirection(), mark).center();
    }

    // The click goes to the viewport, since visualRect answers in viewport coordinates. The marks
    // are areas within a row, not widgets that could be clicked themselves.
    static void tap(LogScreen* screen, const QString& name, LogFileDelegate::Mark mark)
    {
        QTest::mouseClick(screen->fileList()->viewport(), Qt::LeftButton, {}, markPoint(screen, name, mark));
    }

    // Looks the button up by its object name, not by the caption it shows. A name that isn't found
    // fails the test with that name as the message.
    static void press(QWidget* screen, const char* label)
    {
        auto* button = screen->findChild<QPushButton*>(QString::fromLatin1(label));
        QVERIFY2(button, label);
        button->click();
    }

    QString message() const { return world->root->messageBar()->currentText(); }

private slots:
    void initTestCase()
    {
        QVERIFY(temporary.isValid());
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
        // Answers every share with success and records it, so no real share sheet is needed. The
        // handler captures this test object, so cleanupTestCase must take it off again.
        channels::messenger().setMethodHandler(plugins::kShareChannel,
                                               [this](const std::string& method, const boost::json::value& arguments, engine::Reply reply) {
                                                   ShareCall call;
                                                   const auto& map = arguments.as_object();
                                                   for (const auto& path : map.at("paths").as_array())
                                                       call.paths.append(json::textOf(path));
                                                   call.text = json::textOf(map.at("text"));
                                                   // The ZIP is read before the reply goes out, because
                                                   // afterwards the screen is free to delete or
                                                   // overwrite it. value(0) gives an empty string for
                                                   // an empty list, where first() would be invalid.
                                                   if (method == "shareFiles" && call.paths.value(0).endsWith(QLatin1String(".zip")))
                                                       call.archive = readArchive(call.paths.first());
                                                   // Recorded before the reply, so the entry is there
                                                   // by the time the caller carries on.
                                                   shares.append(call);
                                                   reply(engine::MethodResult::success(boost::json::object{{"status", "success"}}));
                                               });
    }
    void cleanupTestCase() { channels::messenger().setMethodHandler(plugins::kShareChannel, {}); }

    // Runs before each test and each data row. An archive left by an earlier export would break
    // the checks that no ZIP was written, so it is removed here.
    void init()
    {
        world = std::make_unique<DrawersFixture>();
        QVERIFY(world->opened());
        shares.clear();
        QFile::remove(LogScreen::zipPath());
    }
    // Without this, init would build the next fixture while the old one was still alive, since the
    // assignment destroys the old object only after the new one is made.
    void cleanup() { world.reset(); }

    void theListHoldsTheTextFilesNewestFirst()
    {
        writeLog("2026-12-01_1.txt", QByteArray(2048, 'a'));
        writeLog("2026-12-01_2.txt", "b");
        writeLog("2026-12-01_10.txt", "c");
        // This file and the directory below must stay out of the list: one has the wrong ending,
        // the other has the right ending but isn't a file.
        writeLog("notes.md", "not a log");
        QDir(logs()).mkdir("archive.txt");
        LogScreen* screen = openLogScreen(4);
        QVERIFY(screen);
        const QString today = QFileInfo(QCoro::waitFor(AppLogger::getLogFile())).fileName();
        QStringList names;
        for (const QString& path : screen->logFiles())
            names.append(QFileInfo(path).fileName());
        // The three written names stand in descending text order. After the underscore '2' beats
        // '1', so _2 precedes _10, and then '0' beats '.', so _10 precedes _1. Neither the
        // number's value nor the order of writing would give this.
        QCOMPARE(names, (QStringList{today, "2026-12-01_2.txt", "2026-12-01_10.txt", "2026-12-01_1.txt"}));
        const QModelIndex oldest = screen->fileList()->model()->index(3, 0);
        // Row 3 is the file of 2048 bytes, which is 2.00 KB at 1024 bytes each. Dividing by 1000
        // would show 2.05.
        QCOMPARE(oldest.data(LogFileListModel::SizeRole).toString(), QStringLiteral("2.00 KB"));
    }

    void copyTakesTheFirstHundredLines()
    {
        // Removes whatever was logged earlier, so that "entry 1" is the first line of the file.
        QVERIFY(QCoro::waitFor(AppLogger::clearLogs()));
        for (int i = 1; i <= 150; ++i)
            QCoro::waitFor(AppLogger::log(QStringLiteral("entry %1").arg(i)));
        LogScreen* screen = openLogScreen(1);
        QVERIFY(screen);
        // The lines are waited for separately from the file list. The check allows more than 150
        // because other code may log as well.
        QTRY_VERIFY(screen->logLines().size() >= 150);
        QGuiApplication::clipboard()->clear();
        press(screen, "Copy");
        const QStringList copied = QGuiApplication::clipboard()->text().split('\n');
        // Splitting also shows that the copied text has no final line break, which would add an
        // empty 101st part.
        QCOMPARE(copied.size(), 100);
        // Lines begin with a timestamp, so only their ends are compared. Entries 1 to 100 prove
        // that the oldest lines are taken; the last hundred would run from 51 to 150.
        QVERIFY(copied.first().endsWith(QLatin1String(": entry 1")));
        QVERIFY(copied.last().endsWith(QLatin1String(": entry 100")));
        QCOMPARE(message(), QStringLiteral("Logs copied to clipboard"));
    }

    void theZipHoldsExactlyTheSelectedFiles()
    {
        // Different lengths and fill letters make sure that swapped contents can't pass for the
        // right ones.
        const QByteArray first = logText(40, 'x'), third = logText(90, 'z');
        writeLog("2026-12-01_1.txt", first);
        writeLog("2026-12-02_1.txt", logText(10, 'y'));
        writeLog("2026-12-03_1.txt", third);
        LogScreen* screen = openLogScreen(4);
        QVERIFY(screen);
        tap(screen, "2026-12-03_1.txt", LogFileDelegate::Mark::Select);
        tap(screen, "2026-12-02_1.txt", LogFileDelegate::Mark::Select);
        tap(screen, "2026-12-02_1.txt", LogFileDelegate::Mark::Select); // and off again
        // The keyboard selects the current row.
        QListView* list = screen->fileList();
        list->setFocus();
        // Making the row current doesn't tick it; the space key does that.
        list->setCurrentIndex(list->model()->index(int(screen->logFiles().indexOf(QDir(logs()).filePath("2026-12-01_1.txt"))), 0));
        QTest::keyClick(list, Qt::Key_Space);
        QVERIFY(screen->isTicked(QDir(logs()).filePath("2026-12-03_1.txt")));
        QVERIFY(!screen->isTicked(QDir(logs()).filePath("2026-12-02_1.txt")));

        press(screen, "Export as ZIP");
        QTRY_COMPARE(shares.size(), 1);
        QCOMPARE(shares.first().paths, QStringList{LogScreen::zipPath()});
        QCOMPARE(shares.first().text, QStringLiteral("Selected Logs ZIP"));
        // The file ticked twice and today's log, which was never ticked, must both be missing.
        // Entry names are bare file names without a directory.
        const QList<QPair<QString, QByteArray>> expected{{"2026-12-03_1.txt", third}, {"2026-12-01_1.txt", first}};
        QCOMPARE(shares.first().archive, expected);
        // Polled, because the selection is emptied only after the share has been answered.
        QTRY_VERIFY(screen->selectedFiles().isEmpty());
        QVERIFY(!screen->isTicked(QDir(logs()).filePath("2026-12-03_1.txt")));
    }

    void filesRemovedSinceTheyWereChosenAreSkipped_data()
    {
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QStringList>("entries"); // none: nothing is exported
        QTest::newRow("one of two") << QStringList{"2026-12-01_1.txt"} << QStringList{"2026-12-02_1.txt"};
        QTest::newRow("both") << QStringList{"2026-12-01_1.txt", "2026-12-02_1.txt"} << QStringList{};
    }
    // The files are deleted behind the open screen's back, after they were ticked, so the export
    // meets paths that no longer exist. It packs those that are left, and with none left it acts
    // as if nothing had been selected.
    void filesRemovedSinceTheyWereChosenAreSkipped()
    {
        QFETCH(QStringList, removed);
        QFETCH(QStringList, entries);
        writeLog("2026-12-01_1.txt", "one\n");
        writeLog("2026-12-02_1.txt", "two\n");
        LogScreen* screen = openLogScreen(3);
        QVERIFY(screen);
        tap(screen, "2026-12-01_1.txt", LogFileDelegate::Mark::Select);
        tap(screen, "2026-12-02_1.txt", LogFileDelegate::Mark::Select);
        for (const QString& name : removed)
            QVERIFY(QFile::remove(QDir(logs()).filePath(name)));
        press(screen, "Export as ZIP");
        if (entries.isEmpty()) {
            // The message is awaited first, because the two checks after it would also hold before
            // the export had done anything.
            QTRY_COMPARE(message(), QStringLiteral("No files selected"));
            QVERIFY(!QFile::exists(LogScreen::zipPath()));
            QCOMPARE(shares.size(), 0);
            return;
        }
        QTRY_COMPARE(shares.size(), 1);
        QStringList names;
        for (const auto& entry : shares.first().archive)
            names.append(entry.first);
        QCOMPARE(names, entries);
    }

    void nothingSelectedExportsNothing()
    {
        LogScreen* screen = openLogScreen(1);
        QVERIFY(screen);
        press(screen, "Export as ZIP");
        QTRY_COMPARE(message(), QStringLiteral("No files selected"));
        QVERIFY(!QFile::exists(LogScreen::zipPath()));
        QVERIFY(shares.isEmpty());
    }

    void clearLogsLeavesOnlyANewFileOfToday()
    {
        writeLog("2026-12-01_1.txt", "old\n");
        writeLog("notes.md", "not a log");
        LogScreen* screen = openLogScreen(2);
        QVERIFY(screen);
        const QString today = QCoro::waitFor(AppLogger::getLogFile());
        // Today's file is ticked before clearing, so that the checks at the end can see what
        // becomes of a selection.
        tap(screen, QFileInfo(today).fileName(), LogFileDelegate::Mark::Select);
        press(screen, "Clear Logs");
        QTRY_COMPARE(message(), QStringLiteral("Logs cleared"));
        // Looks at every file in the directory, so notes.md has to be gone too, although the
        // screen never listed it.
        QCOMPARE(QDir(logs()).entryList(QDir::Files), QStringList{QFileInfo(today).fileName()});
        QCOMPARE(screen->logFiles(), QStringList{today});
        // The earlier choice stays selected but no longer shows as ticked.
        QCOMPARE(screen->selectedFiles(), QStringList{today});
        QVERIFY(!screen->isTicked(today));
    }

    void viewingAFileShowsItsWholeText()
    {
        // 300 lines go well past the hundred that the Copy button takes, so a shortened text would
        // show.
        const QByteArray text = logText(300, 'v');
        writeLog("2026-12-01_1.txt", text);
        LogScreen* screen = openLogScreen(2);
        QVERIFY(screen);
        tap(screen, "2026-12-01_1.txt", LogFileDelegate::Mark::View);
        QTRY_COMPARE(world->navigator()->popupCount(), 1);
        QWidget* dialog = world->navigator()->topPopup();
        QCOMPARE(dialog->findChild<QPlainTextEdit*>(QStringLiteral("logDialogText"))->toPlainText(), QString::fromUtf8(text));
        QGuiApplication::clipboard()->clear();
        // Copying also closes the dialog, so the pointer must not be used after this click.
        dialog->findChild<QPushButton*>(QStringLiteral("logDialogCopy"))->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromUtf8(text));
        QTRY_COMPARE(world->navigator()->popupCount(), 0);
        QTRY_COMPARE(message(), QStringLiteral("Content copied to clipboard"));
    }

    void sharingHandsOverOneFileWithItsText()
    {
        writeLog("2026-12-01_1.txt", "one\n");
        LogScreen* screen = openLogScreen(2);
        QVERIFY(screen);
        tap(screen, "2026-12-01_1.txt", LogFileDelegate::Mark::Share);
        QTRY_COMPARE(shares.size(), 1);
        QCOMPARE(shares.at(0).paths, QStringList{QDir(logs()).filePath("2026-12-01_1.txt")});
        QCOMPARE(shares.at(0).text, QStringLiteral("2026-12-01_1.txt"));
        // Needs no selection: it shares today's log under a fixed text, while the share mark in a
        // row sends the file's name as the text.
        press(screen, "Export File");
        QTRY_COMPARE(shares.size(), 2);
        QCOMPARE(shares.at(1).paths, QStringList{QCoro::waitFor(AppLogger::getLogFile())});
        QCOMPARE(shares.at(1).text, QStringLiteral("Logs from my app"));
    }

    // The stored settings as the configuration screen shows them. An empty text stores nothing.
    void settingsAreShownFromTheStore_data()
    {
        // The first three columns hold JSON source, which is why the number written as text
        // carries its own quotes.
        QTest::addColumn<QByteArray>("autoClean");
        QTest::addColumn<QByteArray>("retention");
        QTest::addColumn<QByteArray>("size");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("retentionShown");
        QTest::addColumn<QString>("sizeShown");
        QTest::newRow("nothing stored") << QByteArray() << QByteArray() << QByteArray() << true << "3 days"
                                        << "5 MB";
        QTest::newRow("stored values") << QByteArray("false") << QByteArray("30") << QByteArray("10") << false << "30 days"
                                       << "10 MB";
        // As for the logger, a number written as text counts.
        QTest::newRow("outside the choices, a number as text")
            << QByteArray("true") << QByteArray("5") << QByteArray("\"2\"") << true << "3 days"
            << "2 MB";
    }
    // In the last row a retention of 5 isn't among the four choices, so the box shows 3 days, as
    // it does with nothing stored. The size, stored as the string "2", is still shown as 2 MB.
    void settingsAreShownFromTheStore()
    {
        QFETCH(QByteArray, autoClean);
        QFETCH(QByteArray, retention);
        QFETCH(QByteArray, size);
        QFETCH(bool, on);
        QFETCH(QString, retentionShown);
        QFETCH(QString, sizeShown);
        const std::pair<const char*, QByteArray> stored[] = {
            {"autoClean", autoClean}, {"retentionDays", retention}, {"maxFileSizeMB", size}};
        // An empty value leaves its key unwritten, which tests the default. Other values must be
        // valid JSON, since the parse result is dereferenced unchecked.
        for (const auto& [key, value] : stored)
            if (!value.isEmpty())
                QCoro::waitFor(HiveService::writeData(QString::fromLatin1(key), *json::parse(value), session::Work::now()));
        auto* screen = new LogsConfigurationsScreen;
        world->navigator()->push(screen);
        auto* toggle = screen->findChild<QAbstractButton*>(QStringLiteral("autoCleanSwitch"));
        auto* retentionBox = screen->findChild<QComboBox*>(QStringLiteral("retentionBox"));
        auto* sizeBox = screen->findChild<QComboBox*>(QStringLiteral("maxFileSizeBox"));
        // The settings arrive after the screen is pushed, so the size is polled before the other
        // controls are compared.
        QTRY_COMPARE(sizeBox->currentText(), sizeShown);
        QCOMPARE(toggle->isChecked(), on);
        // isVisibleTo ignores whether the window itself is on screen. The retention box shows only
        // while auto-clean is on, but keeps its text when hidden.
        QCOMPARE(retentionBox->isVisibleTo(screen), on);
        QCOMPARE(retentionBox->currentText(), retentionShown);
        QCOMPARE(retentionBox->count(), 4);
        QCOMPARE(retentionBox->itemText(0), QStringLiteral("1 days"));
    }

    void settingsAreWrittenAtOnceAndReadAtTheNextStart()
    {
        auto* screen = new LogsConfigurationsScreen;
        world->navigator()->push(screen);
        auto* toggle = screen->findChild<QAbstractButton*>(QStringLiteral("autoCleanSwitch"));
        auto* retentionBox = screen->findChild<QComboBox*>(QStringLiteral("retentionBox"));
        auto* sizeBox = screen->findChild<QComboBox*>(QStringLiteral("maxFileSizeBox"));
        // Waits for the loaded values, so that the key presses below start from 3 days and 5 MB.
        QTRY_COMPARE(sizeBox->currentText(), QStringLiteral("5 MB"));

        retentionBox->setFocus();
        QTest::keyClick(retentionBox, Qt::Key_Down); // 3 -> 7 days
        // Read without waiting, so the change has to be in the store as soon as the key press
        // returns.
        QCOMPARE(HiveService::peek("retentionDays")->as_int64(), 7);
        QTest::keyClick(sizeBox, Qt::Key_Up); // 5 -> 2 MB
        QTest::keyClick(sizeBox, Qt::Key_Up); // 2 -> 1 MB
        QCOMPARE(HiveService::peek("maxFileSizeMB")->as_int64(), 1);
        toggle->click(); // off
        QCOMPARE(HiveService::peek("autoClean")->as_bool(), false);
        QVERIFY(!retentionBox->isVisibleTo(screen));
        // Switching auto-clean off hides the retention choice but doesn't erase it.
        QCOMPARE(HiveService::peek("retentionDays")->as_int64(), 7);
        // The logger keeps what it read at its start.
        QCOMPARE(AppLogger::maxFileSizeBytes(), qint64(5) * 1024 * 1024);

        // The screens are popped before the stores restart, and the earlier control pointers
        // aren't used again. The stores must be open before AppLogger::init, which reads the
        // settings from them.
        world->navigator()->popUntilFirst();
        StoreFixture::restart();
        QVERIFY(StoreFixture::openStores());
        QVERIFY(QCoro::waitFor(AppLogger::init()));
        QCOMPARE(AppLogger::maxFileSizeBytes(), qint64(1024) * 1024);
        QCOMPARE(AppLogger::retentionDays(), 7);
        QCOMPARE(AppLogger::autoClean(), false);

        auto* again = new LogsConfigurationsScreen;
        world->navigator()->push(again);
        auto* sizeAgain = again->findChild<QComboBox*>(QStringLiteral("maxFileSizeBox"));
        QTRY_COMPARE(sizeAgain->currentText(), QStringLiteral("1 MB"));
        QVERIFY(!again->findChild<QAbstractButton*>(QStringLiteral("autoCleanSwitch"))->isChecked());
        QVERIFY(!again->findChild<QComboBox*>(QStringLiteral("retentionBox"))->isVisibleTo(again));
        QCOMPARE(again->findChild<QComboBox*>(QStringLiteral("retentionBox"))->currentText(), QStringLiteral("7 days"));
    }
};

QUENRIDGE_TEST_MAIN(TestLogScreens)
#include "tst_log_screens.moc"
