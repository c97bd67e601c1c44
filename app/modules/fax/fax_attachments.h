#pragma once
// The attachment part of both fax forms: the "Files" box, the attach area with its sheet ("Upload
// File", "Take photo"), and the send steps the forms share: store the attachment, post the fax, close
// the form or report the failure.

#include "Api/write_outcome.h"
#include "core/http.h"
#include "core/json.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QStackedWidget;
class QVBoxLayout;

namespace faxsms {

// What a form's earlier attempts stored: "photo:" or "document:" and the local path -> the stored path.
// A later attempt sends only what is not in it.
using StoredFaxFiles = std::shared_ptr<QHash<QString, QString>>;

class FaxAttachments final : public QWidget {
    Q_OBJECT
public:
    // `attachText` is the attach area's text ("Click Here \n to attach images.").
    explicit FaxAttachments(const QString& attachText, QWidget* parent = nullptr);

    const QString& photoPath() const { return photoPath_; }
    const QString& documentPath() const { return documentPath_; }
    void setPhotoPath(QString path);
    void setDocumentPath(QString path);

    // The files the form's attempts stored so far.
    const StoredFaxFiles& stored() const { return stored_; }

    QWidget* attachArea() const { return attachArea_; }
    QWidget* filesBox() const { return filesBox_; }

    // The sheet with "Upload File" and "Take photo"; each closes it and starts its picker.
    void _showAttachmentDialog();
    // One document of the fax kinds; a cancelled picker changes nothing.
    QCoro::Task<> _pickDocuments();
    // One photo from the capture seam; without a camera nothing is attached.
    QCoro::Task<> _takePhoto();

    // The document extensions a fax takes.
    static const QStringList documentExtensions;

private:
    void rebuildFiles();

    QString photoPath_;
    QString documentPath_;
    StoredFaxFiles stored_ = std::make_shared<QHash<QString, QString>>();
    QWidget* attachArea_ = nullptr;
    QWidget* filesBox_ = nullptr;
    QVBoxLayout* filesColumn_ = nullptr;
};

// The Send button, which gives way to a progress indicator while the form sends.
class SendControl final : public QWidget {
    Q_OBJECT
public:
    explicit SendControl(std::function<void()> onSend, QWidget* parent = nullptr);
    void setSending(bool sending);
    bool sending() const { return sending_; }
    QWidget* sendButton() const { return button_; }

private:
    QStackedWidget* stack_;
    QWidget* button_;
    bool sending_ = false;
};

// The document's stored path when its upload gave one, else the first converted photo path. The photo
// is converted first. A file `stored` holds already is not sent again, and what goes up is added to it.
// No path when neither gives one or the conversion failed; a cancel or a stalled upload ends it at once,
// with `stopped` set.
struct FaxPath {
    std::optional<QString> path;
    std::optional<WriteOutcome> stopped;
};
QCoro::Task<FaxPath> storedFaxPath(QString photoPath, QString documentPath, QString token, StoredFaxFiles stored,
                                   net::CancelHandle cancel = {});

// The send steps after a form's own checks. prepareFax: warns when nothing is attached, else stores the
// attachment under the progress dialog with its Cancel; answers the fax path, or none after a warning,
// a failure, a cancel or a stalled upload it has shown (the form may be gone then too), the form keeping
// its values. postFax: the post itself (`posting`, the request just made); the form takes no input while
// the fax is on its way. Once the server has stored the fax the form closes and "Fax sent successfully."
// shows on the screen below; any other outcome shows "Failed to send the fax. Please try again." and
// leaves the form open with its values. The outcome is told however the form was left meanwhile, while
// the session that sent it lasts. A fax the server refused forgets what its attempts stored, so that the
// next send stores the attachments anew.
QCoro::Task<std::optional<QString>> prepareFax(QWidget* form, FaxAttachments* attachments, SendControl* send, QString token);
QCoro::Task<> postFax(QWidget* form, FaxAttachments* attachments, SendControl* send, QCoro::Task<WriteOutcome> posting);

} // namespace faxsms
