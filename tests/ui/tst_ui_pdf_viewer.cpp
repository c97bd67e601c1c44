/*
 * Checks PdfViewerScreen's save button and its _saveToDownloads() coroutine: a copy of the source
 * lands in a downloads folder, a message names it, and the copy is handed to an opener. The two
 * static hooks on the screen are pointed at this class's fields, so a temporary folder stands for
 * downloads and opened paths are recorded rather than launched. Each test writes a source, shows
 * the screen under a fresh root, saves, then compares files, opened paths and messages. Tests that
 * click must poll for the result, while those that wait on the coroutine can check at once.
 */
#include "test_main.h"
#include "screenshot.h"

#include "shared/components/pdf_viewer_screen.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/root.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using testsupport::makeRoot;
using testsupport::settle;

namespace {
// Creates or truncates the file and returns its path, so a call can stand as a constructor
// argument. The QFile closes on return, which flushes the bytes before anyone else reads them.
QString write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// A file that can't be opened reads as an empty array, so comparing it with expected content
// fails.
QByteArray read(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}
} // namespace

class TestPdfViewer : public QObject {
    Q_OBJECT

    QTemporaryDir temp;
    // Emptied before each test, unlike temp, which is why the sources in temp have different names
    // from test to test.
    QTemporaryDir downloads;
    QStringList opened;
    // What the downloads hook answers; nullopt stands for a system without such a folder.
    std::optional<QString> folder;
    QStringList shownBars;

private slots:
    void init()
    {
        opened.clear();
        shownBars.clear();
        folder = downloads.path();
        // This removes the directory itself as well as its content, so the next line has to create
        // it again.
        QDir(downloads.path()).removeRecursively();
        QDir().mkpath(downloads.path());
        // The lambda reads the field when it is called, so a test can still change the folder
        // after init() has run.
        PdfViewerScreen::setDownloadsFolder([this] { return folder; });
        PdfViewerScreen::setFileOpener([this](QString path) -> QCoro::Task<bool> {
            opened << path;
            co_return true;
        });
    }

    // The hooks are static and their lambdas hold this, so they are dropped before the test object
    // goes away.
    void cleanupTestCase()
    {
        PdfViewerScreen::setDownloadsFolder({});
        PdfViewerScreen::setFileOpener({});
    }

    void saveTwiceCopiesOnceAndOpensEachTime()
    {
        auto root = makeRoot();
        connect(root->messageBar(), &ui::MessageBar::barShown, this, [this](const QString& text) { shownBars << text; });
        const QString source = write(temp.filePath(QStringLiteral("Quote 12.pdf")), "%PDF-1.4 quote twelve");
        auto* screen = new PdfViewerScreen(source);
        root->setHome(new QWidget);
        root->navigator()->push(screen);
        auto* save = screen->findChild<QPushButton*>(QStringLiteral("saveToDownload"));
        QCOMPARE(save->text(), QStringLiteral("Save To Download"));

        const QString target = QDir(downloads.path()).filePath(QStringLiteral("Quote 12.pdf"));
        save->click();
        // The click returns without handing back anything to wait on, so the test polls until the
        // opener has been called.
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.first(), target);
        QCOMPARE(read(target), QByteArray("%PDF-1.4 quote twelve"));
        QCOMPARE(shownBars, QStringList({QStringLiteral("File saved to: ") + target}));

        save->click();
        QTRY_COMPARE(opened.size(), 2);
        QCOMPARE(opened.last(), target);
        // A second "Quote 12 (1).pdf" would show up here: an identical earlier copy has to be
        // reused.
        QCOMPARE(QDir(downloads.path()).entryList(QDir::Files), QStringList({"Quote 12.pdf"}));
        // Text and count are joined into one comparison: the path followed by "1" means the first
        // message is still showing and the second waits behind it.
        QCOMPARE(root->messageBar()->currentText() + QString::number(root->messageBar()->waiting()),
                 QStringLiteral("File saved to: ") + target + QStringLiteral("1"));
    }

    void anOlderFileOfTheSameNameIsKept()
    {
        auto root = makeRoot();
        connect(root->messageBar(), &ui::MessageBar::barShown, this, [this](const QString& text) { shownBars << text; });
        const QString older = write(QDir(downloads.path()).filePath(QStringLiteral("invoice.pdf")), "older invoice");
        // With the plain name and "(1)" both taken by other content, the search for a free name
        // has to go on to "(2)".
        write(QDir(downloads.path()).filePath(QStringLiteral("invoice (1).pdf")), "another older invoice");
        const QString source = write(temp.filePath(QStringLiteral("invoice.pdf")), "this invoice");
        auto* screen = new PdfViewerScreen(source);
        root->setHome(screen);
        QCoro::waitFor(screen->_saveToDownloads());

        const QString copy = QDir(downloads.path()).filePath(QStringLiteral("invoice (2).pdf"));
        QCOMPARE(read(older), QByteArray("older invoice"));
        QCOMPARE(read(copy), QByteArray("this invoice"));
        QCOMPARE(opened, QStringList({copy}));
        QCOMPARE(shownBars, QStringList({QStringLiteral("File saved to: ") + copy}));
    }

    void theNameNeverLeavesDownloads()
    {
        auto root = makeRoot();
        // Where a backslash is an ordinary character in file names, as on Linux, this is one file
        // inside temp. Only the part after the last backslash may reach the target name.
        const QString source = write(temp.filePath(QStringLiteral("..\\..\\evil.pdf")), "pdf");
        auto* screen = new PdfViewerScreen(source);
        root->setHome(screen);
        QCoro::waitFor(screen->_saveToDownloads());
        QCOMPARE(opened, QStringList({QDir(downloads.path()).filePath(QStringLiteral("evil.pdf"))}));
    }

    void noDownloadsFolderDoesNothing()
    {
        auto root = makeRoot();
        folder.reset();
        auto* screen = new PdfViewerScreen(write(temp.filePath(QStringLiteral("a.pdf")), "pdf"));
        root->setHome(screen);
        QCoro::waitFor(screen->_saveToDownloads());
        QVERIFY(opened.isEmpty());
        QVERIFY(!root->messageBar()->isShowing());
    }

    void aMissingFileShowsNothingAndOpensNothing()
    {
        auto root = makeRoot();
        auto* screen = new PdfViewerScreen(temp.filePath(QStringLiteral("gone.pdf")));
        root->setHome(screen);
        // Must be set before the save, and it also makes the test fail if the warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Error saving file to downloads: "));
        QCoro::waitFor(screen->_saveToDownloads());
        QVERIFY(opened.isEmpty());
        QVERIFY(!root->messageBar()->isShowing());
        QVERIFY(QDir(downloads.path()).entryList(QDir::Files).isEmpty());
    }

    void aFailedOpenIsLoggedAfterTheMessage()
    {
        auto root = makeRoot();
        // Replaces the opener for this test alone, as init() installs the recording one again
        // before the next.
        PdfViewerScreen::setFileOpener([](QString) -> QCoro::Task<bool> { co_return false; });
        auto* screen = new PdfViewerScreen(write(temp.filePath(QStringLiteral("c.pdf")), "pdf"));
        root->setHome(screen);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Error saving file to downloads: no application opened "));
        QCoro::waitFor(screen->_saveToDownloads());
        QVERIFY(root->messageBar()->currentText().startsWith(QStringLiteral("File saved to: ")));
    }

    void closingWhileCopyingStillOpensWithoutAMessage()
    {
        auto root = makeRoot();
        root->setHome(new QWidget);
        // 4 << 20 is 4,194,304 bytes; the size check at the end uses the same figure, so a copy
        // cut short by the closing would fail.
        auto* screen = new PdfViewerScreen(write(temp.filePath(QStringLiteral("b.pdf")), QByteArray(4 << 20, 'x')));
        root->navigator()->push(screen);
        screen->findChild<QPushButton*>(QStringLiteral("saveToDownload"))->click();
        // The test doesn't return to the event loop between the two clicks, so the close request
        // follows directly on the start of the save.
        screen->findChild<QToolButton*>(QStringLiteral("pdfViewerClose"))->click();
        QCOMPARE(root->navigator()->depth(), 1);
        // The save has to outlive its screen, so from here on the test looks only at the recorded
        // path and the root, not at the screen.
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(read(opened.first()).size(), 4 << 20);
        QVERIFY(!root->messageBar()->isShowing());
    }
};

QUENRIDGE_TEST_MAIN(TestPdfViewer)
#include "tst_ui_pdf_viewer.moc"
