#pragma once
// The screen that offers a downloaded PDF document: it saves a copy into the Downloads folder and
// opens it with the system's default application.

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class PdfViewerScreen final : public QWidget {
    Q_OBJECT
public:
    explicit PdfViewerScreen(QString file, QWidget* parent = nullptr);

    const QString& file() const { return file_; }

    // Saves the file into the Downloads folder and opens the copy. A file of the same name with other
    // content is kept; the copy then takes the first free name "name (1).pdf", "name (2).pdf" …
    QCoro::Task<> _saveToDownloads();

    // The platform seams; tests replace them. The folder: none when the platform reports none. The
    // opener: true when the file was handed to an application.
    using DownloadsFolder = std::function<std::optional<QString>()>;
    using FileOpener = std::function<QCoro::Task<bool>(QString path)>;
    static void setDownloadsFolder(DownloadsFolder folder); // empty: the platform's
    static void setFileOpener(FileOpener opener);           // empty: the URL-launching plug-in

private:
    QString file_;
};
