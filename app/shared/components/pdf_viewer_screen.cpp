/*
 * Saves the document into the Downloads folder and hands the saved file to the system, from a
 * screen that offers only that and a close button. The two replaceable functions, for the folder
 * and for the opener, live in function-local statics shared by all screens and are looked up at
 * each save. A save runs as a coroutine: the folder is found first, copyInto() then works on a
 * pool thread, and the notice and the opening follow back on the screen's thread. The screen may
 * be gone by then, so the later steps use locals taken at the start.
 */
#include "shared/components/pdf_viewer_screen.h"

#include "core/channels.h"
#include "core/logging.h"
#include "shared/components/components.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/direction.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/screen_frame.h"
#include "ui/style_roles.h"

#include "plugin_api.h"
#include "ui/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace {

// Built on first use and empty until a setter fills it; the reference lets the setter assign
// through the same function that readers call.
PdfViewerScreen::DownloadsFolder& downloadsFolder()
{
    static PdfViewerScreen::DownloadsFolder folder;
    return folder;
}

PdfViewerScreen::FileOpener& fileOpener()
{
    static PdfViewerScreen::FileOpener opener;
    return opener;
}

std::optional<QString> platformDownloadsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

// The path is taken by value, so that the coroutine's frame keeps its own copy while the launch is
// awaited.
QCoro::Task<bool> openWithUrlLauncher(QString path)
{
    boost::json::object arguments;
    arguments["url"] = QUrl::fromLocalFile(path).toString().toStdString();
    const auto result = co_await channels::invoke(plugins::kUrlLauncherChannel, "launchUrl", std::move(arguments));
    if (!result.ok() && !result.errorMessage.empty())
        qCDebug(lcUi).noquote() << "launchUrl:" << QString::fromStdString(result.errorMessage);
    co_return result.ok();
}

// A file name that stays inside the folder it is joined to: no folder parts, no "." or "..".
QString safeFileName(const QString& path)
{
    QString name = QFileInfo(path).fileName();
    // QFileInfo cuts at a backslash only on Windows, so it is cut here for the other platforms
    // too: "a\b.pdf" becomes "b.pdf".
    name = name.section(QLatin1Char('\\'), -1);
    // Goes before the check below, so that a name made only of null characters counts as empty.
    name.remove(QChar(0));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("document.pdf");
    return name;
}

// An empty error means that target can be used. With copied false, target is then a file that was
// already there with the same bytes.
struct CopyOutcome {
    QString target;
    bool copied = false;
    QString error;
};

// Compares the sizes first, then blocks of 64 KiB, so neither file is held in memory whole. A file
// that cannot be opened counts as different, which makes copyInto() go on to the next name.
bool sameContent(const QString& a, const QString& b)
{
    QFile first(a);
    QFile second(b);
    if (first.size() != second.size() || !first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly))
        return false;
    while (!first.atEnd()) {
        if (first.read(1 << 16) != second.read(1 << 16))
            return false;
    }
    return true;
}

// Copies the file into the folder under its own name. An existing file of that name is never
// replaced: when it holds the same bytes it is this document and is used as it is; otherwise the
// copy takes the first free name "name (1).pdf", "name (2).pdf" …
CopyOutcome copyInto(const QString& source, const QString& folder)
{
    CopyOutcome outcome;
    const QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder)) {
        outcome.error = QStringLiteral("cannot create ") + folder;
        return outcome;
    }
    const QString name = safeFileName(source);
    const QFileInfo info(name);
    // "a.b.pdf" splits into "a.b" and ".pdf", giving "a.b (1).pdf". A name like ".pdf" has no
    // base, so all of it is the base and the number goes at the end: ".pdf (1)".
    const QString base = info.completeBaseName().isEmpty() ? name : info.completeBaseName();
    const QString suffix = info.completeBaseName().isEmpty() || info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 0;; ++n) {
        // One arg() call fills all three places at once; with chained calls, a "%2" inside the
        // file's own name would be replaced as well.
        const QString candidate = n == 0 ? name : QStringLiteral("%1 (%2)%3").arg(base, QString::number(n), suffix);
        const QString target = dir.absoluteFilePath(candidate);
        if (QFileInfo(target).absolutePath() != dir.absolutePath()) {
            outcome.error = QStringLiteral("file name leaves the folder: ") + candidate;
            return outcome;
        }
        if (QFileInfo::exists(target)) {
            if (sameContent(source, target)) {
                outcome.target = target;
                return outcome;
            }
            continue;
        }
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly)) {
            outcome.error = in.errorString();
            return outcome;
        }
        QFile out(target);
        // NewOnly makes the open fail if a file of that name appeared since the check above, so it
        // ends in an error and not in an overwrite.
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            outcome.error = out.errorString();
            return outcome;
        }
        const QByteArray bytes = in.readAll();
        // flush() brings out write errors, such as a full disk, that buffering would hide until
        // the file closes. The error text is read before remove(), which can reset it, and no
        // partial copy stays behind.
        if (out.write(bytes) != bytes.size() || !out.flush()) {
            outcome.error = out.errorString();
            out.remove();
            return outcome;
        }
        outcome.target = target;
        outcome.copied = true;
        return outcome;
    }
}

} // namespace

void PdfViewerScreen::setDownloadsFolder(DownloadsFolder folder)
{
    downloadsFolder() = std::move(folder);
}

// Takes effect from the next opening; an empty function brings the plug-in back.
void PdfViewerScreen::setFileOpener(FileOpener opener)
{
    fileOpener() = std::move(opener);
}

PdfViewerScreen::PdfViewerScreen(QString file, QWidget* parent)
    : QWidget(parent)
    , file_(std::move(file))
{
    setObjectName(QStringLiteral("PdfViewerScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* frame = new ui::ScreenFrame(this);
    layout->addWidget(frame);

    auto* bar = new QWidget(frame);
    bar->setObjectName(QStringLiteral("pdfViewerBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    ui::setRole(bar, "pdf-viewer-bar");
    bar->setFixedHeight(56);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(4, 0, 4, 0);
    barRow->setSpacing(16);
    auto* close = new QToolButton(bar);
    close->setObjectName(QStringLiteral("pdfViewerClose"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setIcon(ui::materialIcon(ui::MaterialIcon::Close, QColor(255, 255, 255)));
    close->setIconSize(QSize(24, 24));
    close->setFixedSize(48, 48);
    close->setCursor(Qt::PointingHandCursor);
    auto* title = ui::plainLabel(QStringLiteral("PDF Viewer"), bar);
    title->setFont(styles::dmSansFont(20, 500));
    ui::setRole(title, "pdf-viewer-title");
    ui::alignToStart(title);
    barRow->addWidget(close);
    barRow->addWidget(title, 1);
    frame->setTopBar(bar);

    auto* body = new QWidget(frame);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    // This stretch and the equal one after the button keep the message and the button in the
    // middle of the height.
    column->addStretch(1);
    auto* message = ui::plainLabel(QStringLiteral("PDF preview is not supported on this platform.\nThe file will be saved to Downloads."),
                                   body);
    message->setObjectName(QStringLiteral("pdfViewerMessage"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    message->setFont(styles::dmSansFont(16));
    column->addWidget(message);
    auto* save = new QPushButton(QStringLiteral("Save To Download"), body);
    save->setObjectName(QStringLiteral("saveToDownload"));
    save->setCursor(Qt::PointingHandCursor);
    save->setFont(styles::dmSansFont(14, 500));
    ui::setRole(save, "pdf-viewer-save");
    column->addWidget(save, 0, Qt::AlignHCenter);
    column->addStretch(1);
    frame->setBody(body);

    // Outside a navigator there is no route to remove, and the button does nothing.
    connect(close, &QToolButton::clicked, this, [this] {
        if (ui::Navigator* navigator = ui::Navigator::of(this))
            navigator->removeRouteOf(this);
    });
    // The returned task is dropped: a QCoro task starts at once and runs to its end without its
    // Task object.
    connect(save, &QPushButton::clicked, this, [this] { _saveToDownloads(); });
}

QCoro::Task<> PdfViewerScreen::_saveToDownloads()
{
    // Once the first co_await suspends, the screen may be destroyed, so the members needed later
    // are copied here and the screen is reached only through this pointer.
    QPointer<PdfViewerScreen> self(this);
    const ui::NoticeOwner owner = ui::NoticeOwner::of(this);
    const QString source = file_;
    const std::optional<QString> folder = downloadsFolder() ? downloadsFolder()() : platformDownloadsFolder();
    if (!folder || folder->isEmpty())
        co_return;

    // The arguments are copied into the call, so the worker thread shares no data with the screen.
    QFuture<CopyOutcome> copying = QtConcurrent::run(copyInto, source, *folder);
    const CopyOutcome outcome = co_await copying;
    if (!outcome.error.isEmpty()) {
        qCWarning(lcUi).noquote() << "Error saving file to downloads:" << outcome.error;
        co_return;
    }
    if (outcome.copied)
        qCDebug(lcUi).noquote() << "File saved to:" << outcome.target;

    // Only the notice depends on the screen; the file is opened even after the user has left it.
    if (self && self->parentWidget()) // still on its route
        ui::showSnackBar(owner, ui::SnackBar{.text = QStringLiteral("File saved to: ") + outcome.target});

    // Held as a copy until the await ends: setFileOpener() may replace the shared function
    // meanwhile, and a lambda coroutine reads its captures from the function object.
    const FileOpener opener = fileOpener() ? fileOpener() : FileOpener(openWithUrlLauncher);
    const bool opened = co_await opener(outcome.target);
    if (!opened)
        qCWarning(lcUi).noquote() << "Error saving file to downloads: no application opened" << outcome.target;
}
