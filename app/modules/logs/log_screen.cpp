/*
 * Shows the log files in a list above a panel of four buttons and runs the slower actions as
 * coroutines, with file reading and listing moved to worker threads. The constructor starts both
 * loads without waiting, so the screen may first appear empty. A row number from the delegate
 * indexes logFiles_, which therefore has to hold the same list as the model. Selected files are
 * stored as a path plus the number of the list they were ticked in, and each new listing raises
 * that number. The screen can be destroyed while a coroutine waits, so code that uses members
 * afterwards tests a QPointer first.
 */
#include "modules/logs/log_screen.h"

#include "core/detach.h"
#include "core/logging.h"
#include "core/server_text.h"
#include "modules/home/home_values.h"
#include "modules/logs/log_archive.h"
#include "modules/logs/log_file_list.h"
#include "modules/notification/notification_drawer.h"
#include "plugin_api.h"
#include "shared/assets/asset_names.h"
#include "shared/local/app_logger.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "shared/screen_parts/platform_parts.h"
#include "ui/dialogs.h"
#include "ui/message_bar.h"
#include "ui/style_roles.h"
#include "widgets/appBar/screen_bars.h"
#include "widgets/container/asset_image.h"

#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>

// Kept at global scope because Q_INIT_RESOURCE cannot be used inside a namespace.
void registerLogAssets()
{
    // The initialiser of a local static runs once, so further calls register nothing again.
    static const bool registered = [] {
        Q_INIT_RESOURCE(logs);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

// An upper bound: with 30 lines read, mid(0, 100) simply returns the 30.
constexpr int copiedLines = 100;

// Hands files to the system share with an accompanying text, its dialogs those of the screen's route;
// true once the share has returned without an error while the screen was there.
QCoro::Task<bool> shareFiles(const QWidget* screen, QStringList paths, QString text)
{
    // The paths and the text are taken by value, so the coroutine's own frame keeps them while the
    // share is open.
    boost::json::array list;
    for (const QString& path : paths)
        list.emplace_back(path.toStdString());
    boost::json::object arguments{{"paths", std::move(list)}, {"text", text.toStdString()}};
    // The raw screen pointer is used only here, ahead of the suspension; nothing keeps the widget
    // alive past it.
    auto sharing = platform::invokeFor(screen, plugins::kShareChannel, "shareFiles", std::move(arguments));
    const std::optional<engine::MethodResult> result = co_await std::move(sharing);
    // An empty result carries no error to report and only makes the answer false; a result with an
    // error is logged as well.
    if (result && !result->ok())
        qCWarning(lcShell).noquote() << "Sharing failed:" << QString::fromStdString(result->errorMessage);
    co_return result && result->ok();
}

// The ".txt" files of the folder, sorted by path, descending; none when the folder does not exist.
QStringList listLogFiles(const QString& folder)
{
    QStringList found;
    const QDir dir(folder);
    // An empty path has to be ruled out separately: QDir takes it as the working directory, which
    // exists, and the ".txt" files there would be listed.
    if (folder.isEmpty() || !dir.exists())
        return found;
    // Hidden and system entries are left out by QDir unless asked for. The suffix test is
    // case-sensitive, so "a.TXT" is not listed.
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (entry.filePath().endsWith(QLatin1String(".txt")))
            found.append(entry.filePath());
    // This compares text, not numbers or file times: "log_9.txt" comes before "log_10.txt" because
    // '9' is greater than '1'. Newest first therefore holds only while the names sort by age.
    std::sort(found.begin(), found.end(), std::greater<>());
    return found;
}

// A log file's text, and the text the log dialog shows of it: each line longer than
// LogScreen::shownLineLimit cut with "…" (a refused request's whole reply may be one line).
struct LogText {
    // Goes to the clipboard from the dialog, uncut.
    QString whole;
    // Goes into the dialog's text field.
    QString shown;
};

// Runs on a worker thread, so it must not touch the screen or any widget; shownText is static for
// that reason too. No value means the file could not be opened, while an empty file gives a
// LogText with two empty strings.
std::optional<LogText> readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    LogText text{QString::fromUtf8(file.readAll()), {}};
    text.shown = LogScreen::shownText(text.whole);
    return text;
}

// `tone` names the button's colour in the log looks.
QPushButton* panelButton(const QString& label, const QString& icon, const char* tone, QWidget* parent)
{
    auto* button = new QPushButton(label, parent);
    // The caption doubles as the object name, so rewording a button also changes the name it is
    // found by.
    button->setObjectName(label);
    button->setAccessibleName(label);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(assets::tintedIcon(icon, QColor(Qt::white), QSize(20, 20)));
    button->setIconSize(QSize(20, 20));
    button->setFont(styles::dmSansFont(14, 600));
    button->setFixedHeight(46);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ui::setRole(button, "log-panel-button");
    ui::setState(button, "tone", QString::fromLatin1(tone));
    return button;
}

// The prefix keeps the object names apart from the panel's: the dialog's button is
// "logDialogCopy", the panel's is "Copy".
QPushButton* dialogAction(const QString& label, QWidget* parent)
{
    auto* button = new QPushButton(label, parent);
    button->setObjectName(QStringLiteral("logDialog") + label);
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    button->setFont(styles::dmSansFont(14, 600));
    ui::setRole(button, "log-dialog-action");
    return button;
}

} // namespace

LogScreen::LogScreen(QWidget* parent)
    : ui::ScreenFrame(parent)
{
    registerLogAssets();
    setObjectName(QStringLiteral("LogScreen"));
    setTopBar(new ScheduleAppBar({.title = QStringLiteral("Application Logs"), .badgeCount = int(home::notificationCount.value_or(0))}));
    setEndDrawer([] { return new NotificationDrawer; });

    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    model_ = new LogFileListModel(this);
    // The selection stays with the screen and the model only asks about it while drawing. A change
    // to selection_ is therefore not seen until refresh() is called.
    model_->setTickedTest([this](const QString& path) { return isTicked(path); });
    list_ = new QListView(body);
    list_->setObjectName(QStringLiteral("logFileList"));
    list_->setModel(model_);
    auto* delegate = new LogFileDelegate(list_);
    // attach() returns the widget that goes into the layout below in place of the list itself.
    QWidget* listFrame = delegate->attach(list_);
    list_->setFrameShape(QFrame::NoFrame);
    // The view measures one row and uses that height throughout, so the delegate must give each
    // row the same height.
    list_->setUniformItemSizes(true);
    // Qt's own selection is off because selecting is done through the mark and kept in selection_.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setMouseTracking(true);
    list_->setAccessibleName(QStringLiteral("Log files"));
    ui::setRole(list_, "log-list");
    connect(delegate, &LogFileDelegate::markTapped, this, [this](int row, LogFileDelegate::Mark mark) {
        // The row is checked against the present list, since a reload may have replaced it with a
        // shorter one.
        if (row < 0 || row >= logFiles_.size())
            return;
        const QString path = logFiles_.at(row);
        switch (mark) {
        case LogFileDelegate::Mark::View:
            viewFile(path);
            break;
        case LogFileDelegate::Mark::Share:
            shareFile(path);
            break;
        case LogFileDelegate::Mark::Select:
            toggleSelection(path);
            break;
        }
    });
    column->addWidget(listFrame, 1);

    auto* panel = new QWidget(body);
    panel->setObjectName(QStringLiteral("logPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    ui::setRole(panel, "log-panel");
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(16, 14, 16, 14);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    auto* copy = panelButton(QStringLiteral("Copy"), assets::icons::materialCopy, "indigo", panel);
    auto* exportFile = panelButton(QStringLiteral("Export File"), assets::icons::materialDownload, "blue", panel);
    auto* clear = panelButton(QStringLiteral("Clear Logs"), assets::icons::materialDelete, "red", panel);
    auto* zip = panelButton(QStringLiteral("Export as ZIP"), assets::icons::materialArchive, "purple", panel);
    grid->addWidget(copy, 0, 0);
    grid->addWidget(exportFile, 0, 1);
    grid->addWidget(clear, 1, 0);
    grid->addWidget(zip, 1, 1);
    connect(copy, &QPushButton::clicked, this, [this] { _copyLogs(); });
    connect(exportFile, &QPushButton::clicked, this, [this] { _shareLogs(); });
    connect(clear, &QPushButton::clicked, this, [this] { _clearLogs(); });
    connect(zip, &QPushButton::clicked, this, [this] { _downloadAsZip(); });
    column->addWidget(panel);
    setBody(body);

    // Neither load is awaited: the constructor returns at their first suspension, and the lines
    // and rows arrive later, in no fixed order.
    detach(_loadLogs());
    detach(_loadLogFiles());
}

LogScreen::~LogScreen() = default;

QString LogScreen::zipPath()
{
    return QDir::tempPath() + QStringLiteral("/selected_logs.zip");
}

void LogScreen::showMessage(const QString& text)
{
    ui::showSnackBar(this, {.text = text, .duration = std::chrono::seconds(4)});
}

QCoro::Task<> LogScreen::_loadLogs()
{
    QPointer<LogScreen> self(this);
    // Emptied before the read, so "Copy" never offers old lines while the read is running or after
    // it has failed.
    logs_.clear();
    const AppLogger::ReadResult read = co_await AppLogger::readLogs();
    if (!self)
        co_return;
    if (!read.ok) {
        detach(AppLogger::log(read.error));
        co_return;
    }
    QStringList lines;
    // trimmed() only decides whether a line is kept; the line itself is stored unchanged with its
    // indentation. "a\n\n  b\n" gives "a" and "  b", and the empty piece after the last newline is
    // dropped.
    for (const QString& line : read.text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines.append(line);
    logs_ = std::move(lines);
}

QCoro::Task<> LogScreen::_loadLogFiles()
{
    QPointer<LogScreen> self(this);
    const QString folder = AppLogger::logDirectory();
    // The folder is looked up beforehand and handed over as a copy, so the worker needs nothing
    // from the screen.
    QFuture<QStringList> listing = QtConcurrent::run(listLogFiles, folder);
    QStringList files = co_await listing;
    if (!self)
        co_return;
    logFiles_ = std::move(files);
    // Raised before setFiles() so that rows drawn from the new list are already tested against the
    // new number. A file ticked in list 1 then loses its tick in list 2, yet its choice remains in
    // selection_.
    ++listGeneration_;
    model_->setFiles(logFiles_);
}

void LogScreen::_copyLogs()
{
    // Works on the lines as last read by _loadLogs(); anything logged since then is not included.
    QGuiApplication::clipboard()->setText(QStringList(logs_.mid(0, copiedLines)).join(QLatin1Char('\n')));
    showMessage(QStringLiteral("Logs copied to clipboard"));
}

QCoro::Task<> LogScreen::_shareLogs()
{
    QPointer<LogScreen> self(this);
    const QString file = co_await AppLogger::getLogFile();
    // An empty path means there is no file to hand over, and the action ends without a message.
    if (!self || file.isEmpty())
        co_return;
    co_await shareFiles(this, QStringList(file), QStringLiteral("Logs from my app"));
}

// The steps run in sequence: clear the files, read the lines again, then list the folder, so the
// message appears only after the screen has been brought up to date. If clearing fails, the lines
// and rows stay as they were. The new listing also takes the ticks off earlier choices.
QCoro::Task<> LogScreen::_clearLogs()
{
    QPointer<LogScreen> self(this);
    if (!co_await AppLogger::clearLogs()) {
        qCWarning(lcShell) << "Clearing the logs failed";
        co_return;
    }
    if (!self)
        co_return;
    // The nested load returns normally even when the screen has gone, so the pointer must be
    // tested again after each of these waits.
    co_await _loadLogs();
    if (!self)
        co_return;
    co_await _loadLogFiles();
    if (self)
        showMessage(QStringLiteral("Logs cleared"));
}

// A path can occur twice here, when the file was ticked both before and after the list was read
// again.
QStringList LogScreen::selectedFiles() const
{
    QStringList files;
    for (const Choice& choice : selection_)
        files.append(choice.path);
    return files;
}

// A choice from an earlier list does not count, even if its path is in the present one.
bool LogScreen::isTicked(const QString& path) const
{
    return std::any_of(selection_.begin(), selection_.end(),
                       [&](const Choice& c) { return c.path == path && c.listGeneration == listGeneration_; });
}

// Only a choice made in the present list is removed. With {a, 1} stored and list 2 showing, the
// first tap adds {a, 2} and the second removes it again; {a, 1} stays, so the file is still
// exported.
void LogScreen::toggleSelection(const QString& path)
{
    auto shown = std::find_if(selection_.begin(), selection_.end(),
                              [&](const Choice& c) { return c.path == path && c.listGeneration == listGeneration_; });
    if (shown != selection_.end())
        selection_.erase(shown);
    else
        selection_.append({path, listGeneration_});
    model_->refresh();
}

QCoro::Task<> LogScreen::_downloadAsZip()
{
    QPointer<LogScreen> self(this);
    // A file chosen twice (before and after the list was read again) is packed once; a file removed
    // since it was chosen is passed over.
    QStringList files;
    for (const Choice& choice : selection_)
        if (!files.contains(choice.path) && QFileInfo(choice.path).isFile())
            files.append(choice.path);
    if (files.isEmpty()) {
        showMessage(QStringLiteral("No files selected"));
        co_return;
    }
    const QString archive = zipPath();
    // The archive is made from the collected copy, so ticking or unticking rows during the packing
    // does not alter it.
    const logs::ArchiveResult written = co_await logs::writeArchive(archive, files);
    if (!written.ok) {
        qCWarning(lcShell).noquote() << "Export as ZIP failed:" << written.error;
        co_return;
    }
    if (!self)
        co_return;
    const QString text = QStringLiteral("Selected Logs ZIP");
    // The selection survives a failed share, so the export can be tried again without ticking the
    // files anew. On success all choices go, including those of earlier lists that showed no tick.
    if (!co_await shareFiles(this, QStringList(archive), text))
        co_return;
    if (!self)
        co_return;
    selection_.clear();
    model_->refresh();
}

QCoro::Task<> LogScreen::viewFile(QString path)
{
    QPointer<LogScreen> self(this);
    // Read and cut off the interface thread: a file of any size and lines of any length cost it nothing.
    QFuture<std::optional<LogText>> reading = QtConcurrent::run(readText, path);
    const std::optional<LogText> text = co_await reading;
    // A failed read is logged even if the screen has closed meanwhile; only the dialog needs the
    // screen.
    if (!text) {
        qCWarning(lcShell).noquote() << "Could not read" << path;
        co_return;
    }
    if (self)
        _showLogDialog(QFileInfo(path).fileName(), text->whole, text->shown);
}

// The file name goes along as the accompanying text. Nothing of the screen is used after the wait,
// so no guarded pointer is needed.
QCoro::Task<> LogScreen::shareFile(QString path)
{
    const QString text = QFileInfo(path).fileName();
    co_await shareFiles(this, QStringList(path), text);
}

QString LogScreen::shownText(QStringView text)
{
    QString shown;
    // Reserves at most 1,048,576 characters, so a huge file that will be cut to little does not
    // claim its full length. A longer result simply grows.
    shown.reserve(std::min<qsizetype>(text.size(), 1 << 20));
    // Each pass handles one line and moves past its newline. For "ab\ncd" the first pass takes 0
    // to 2 and continues at 3; the second finds no newline, takes "cd" up to 5 and sets from to 6,
    // which ends the loop. A newline is added only where one was found, so the line count is
    // unchanged, and empty text gives an empty result.
    for (qsizetype from = 0; from < text.size();) {
        qsizetype end = text.indexOf(u'\n', from);
        const bool last = end < 0;
        if (last)
            end = text.size();
        shown += servertext::cut(text.sliced(from, end - from), shownLineLimit);
        if (!last)
            shown += u'\n';
        from = end + 1;
    }
    return shown;
}

void LogScreen::_showLogDialog(const QString& fileName, const QString& text, const QString& shown)
{
    auto* dialog = new ui::AlertDialog;
    dialog->setProperty("logDialog", true);
    dialog->setBackgroundColor(ColorManager::black);
    dialog->setTitle(fileName);
    dialog->titleLabel()->setFont(styles::dmSansFont(18, 600));
    ui::setRole(dialog->titleLabel(), "log-dialog-title");

    auto* content = new QPlainTextEdit(dialog);
    content->setObjectName(QStringLiteral("logDialogText"));
    content->setReadOnly(true);
    // Must follow setReadOnly(), which sets these flags itself and would drop selection by
    // keyboard.
    content->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    content->setPlainText(shown); // "Copy" takes the whole text
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    content->setFont(mono);
    content->setFrameShape(QFrame::NoFrame);
    // The size follows the window within limits: a window of 400 by 600 gives 280 by 360, one of
    // 1920 by 1080 gives the upper limit of 640 by 480.
    content->setMinimumSize(std::clamp(window()->width() - 120, 240, 640), std::clamp(window()->height() - 240, 160, 480));
    ui::setRole(content, "log-dialog-text");
    dialog->setContent(content);

    auto* copy = dialogAction(QStringLiteral("Copy"), dialog);
    auto* close = dialogAction(QStringLiteral("Close"), dialog);
    dialog->addAction(copy);
    dialog->addAction(close);
    QPointer<LogScreen> self(this);
    // The text is captured by value because the reference parameter is gone by the time of the
    // click. The dialog is the connection's context, so the handler cannot run after it is
    // destroyed, while the screen may have gone earlier and is tested before the message.
    connect(copy, &QPushButton::clicked, dialog, [self, dialog, text] {
        QGuiApplication::clipboard()->setText(text);
        ui::closePopup(dialog);
        if (self)
            self->showMessage(QStringLiteral("Content copied to clipboard"));
    });
    connect(close, &QPushButton::clicked, dialog, [dialog] { ui::closePopup(dialog); });
    detach(ui::showDialog(this, dialog));
}
