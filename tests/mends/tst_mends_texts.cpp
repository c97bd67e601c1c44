// Texts built from several values: a "%2" inside one of them is kept as it stands.
#include "test_main.h"
#include "screenshot.h"

#include "shared/components/pdf_viewer_screen.h"
#include "ui/root.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using testsupport::makeRoot;

// Saves a file through the PDF viewer screen into a scratch downloads folder that already holds
// that name, and checks the numbered path handed to the file opener.
class TestMendsTexts : public QObject {
    Q_OBJECT

private slots:
    void saveNameKeepsPercentSigns()
    {
        QTemporaryDir temp;
        QTemporaryDir downloads;
        QStringList opened;
        PdfViewerScreen::setDownloadsFolder([&downloads]() -> std::optional<QString> { return downloads.path(); });
        // Records the path and reports success, so no outside program is started.
        PdfViewerScreen::setFileOpener([&opened](QString path) -> QCoro::Task<bool> {
            opened << path;
            co_return true;
        });
        const auto write = [](const QString& path, const QByteArray& bytes) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        // Taking the name first forces a numbered one, built from base name, number and suffix:
        // "report %2 %1" with 1 must give "report %2 %1 (1).pdf", its own markers unfilled.
        write(QDir(downloads.path()).filePath("report %2 %1.pdf"), "an older report");
        write(temp.filePath("report %2 %1.pdf"), "this report");

        auto root = makeRoot();
        auto* screen = new PdfViewerScreen(temp.filePath("report %2 %1.pdf"));
        root->setHome(screen);
        QCoro::waitFor(screen->_saveToDownloads());
        QCOMPARE(opened, QStringList{QDir(downloads.path()).filePath("report %2 %1 (1).pdf")});

        // Both functions refer to locals of this test, so they are replaced before those go.
        PdfViewerScreen::setDownloadsFolder({});
        PdfViewerScreen::setFileOpener({});
    }
};

QUENRIDGE_TEST_MAIN(TestMendsTexts)
#include "tst_mends_texts.moc"
