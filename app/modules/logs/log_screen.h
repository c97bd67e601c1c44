#pragma once
// "Application Logs": the log files, newest first, each with view, share and select marks; below them
// "Copy" (the start of today's log), "Export File" (the current file), "Clear Logs" and "Export as
// ZIP" (the selected files as one archive, handed to the system share).

#include "ui/screen_frame.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

class QListView;
class QPushButton;
class LogFileListModel;

class LogScreen final : public ui::ScreenFrame {
    Q_OBJECT
public:
    explicit LogScreen(QWidget* parent = nullptr);
    ~LogScreen() override;

    // Today's lines that are not blank, from the logger.
    QCoro::Task<> _loadLogs();
    // The ".txt" files of the log folder, sorted by path, descending.
    QCoro::Task<> _loadLogFiles();
    // The first 100 of today's lines on the clipboard.
    void _copyLogs();
    // Hands the current log file to the system share.
    QCoro::Task<> _shareLogs();
    QCoro::Task<> _clearLogs();
    QCoro::Task<> _downloadAsZip();
    // The file's text in a dialog, each line cut to shownLineLimit characters; its "Copy" takes the
    // whole text.
    QCoro::Task<> viewFile(QString path);
    QCoro::Task<> shareFile(QString path);
    // Adds the file to the selection, or removes it when it shows as selected.
    void toggleSelection(const QString& path);

    const QStringList& logLines() const { return logs_; }
    const QStringList& logFiles() const { return logFiles_; }
    // The selected files, in the order of selection.
    QStringList selectedFiles() const;
    // Whether the file shows as selected in the list now shown.
    bool isTicked(const QString& path) const;
    QListView* fileList() const { return list_; }

    // The most characters of a log line the dialog shows, the ellipsis included (a dozen lines or so).
    static constexpr qsizetype shownLineLimit = 1000;
    // The text as the dialog shows it: each line longer than shownLineLimit cut with "…".
    static QString shownText(QStringView text);

    // The archive "Export as ZIP" writes: the temporary folder and "selected_logs.zip".
    static QString zipPath();

private:
    void _showLogDialog(const QString& fileName, const QString& text, const QString& shown);
    void showMessage(const QString& text);

    QStringList logs_;
    QStringList logFiles_;
    // The selection keeps the list it was ticked in: after the list is read again, earlier choices
    // stay selected but no longer show as ticked.
    struct Choice {
        QString path;
        int listGeneration;
    };
    QList<Choice> selection_;
    int listGeneration_ = 0;

    QListView* list_ = nullptr;
    LogFileListModel* model_ = nullptr;
};
