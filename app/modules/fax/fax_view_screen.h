#pragma once
// The fax viewer: hands the address of a fax document to the system's browser or PDF reader.

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class PdfViewerFaxScreen : public QWidget {
    Q_OBJECT
public:
    explicit PdfViewerFaxScreen(QString documentUrl, QWidget* parent = nullptr);

    const QString& documentUrl() const { return documentUrl_; }

    // Opens the address with the system's default application; only web addresses (http, https) are
    // handed on. Anything else, or an address nothing opened, shows "Could not open the link.".
    QCoro::Task<> _downloadToDownloads();

private:
    QString documentUrl_;
};
