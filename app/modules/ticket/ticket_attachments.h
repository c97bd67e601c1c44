#pragma once
// The "Media Support" part of the four ticket forms: the attach area, the sheet of ways to add files
// (pickers and camera), the lists of picked files with a remove action on each, and the one-file uploads
// that turn a picked file into a stored one. Each form names its kind; the kind decides the sheet's
// entries, the attach text and how a pick changes the lists (images and camera captures are appended;
// documents, and the staff create form's videos, replace what was picked before).

#include "Api/write_outcome.h"

#include <boost/json/value.hpp>

#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QToolButton;
class QVBoxLayout;

class TicketAttachments : public QWidget {
    Q_OBJECT
public:
    enum class Form { StaffCreate, CustomerCreate, StaffEdit, CustomerEdit };
    enum class Upload { Image, Video, File, TicketFile };

    explicit TicketAttachments(Form form, QWidget* parent = nullptr);

    Form form() const { return form_; }
    const QStringList& newImages() const { return newImages_; }
    const QStringList& newVideos() const { return newVideos_; }
    const QStringList& newDocuments() const { return newDocuments_; }
    void removeImage(int index);
    void removeVideo(int index);
    void removeDocument(int index);

    // The sheet's entries for a form, in their order ("Add photo", "Add Video", "Upload File", "Take
    // photo", "Take Video"; the customer forms: "Add photo", "Take photo").
    static QStringList entriesOf(Form form);
    // "Click Here \n to attach files, images, and videos", or the customer create form's images text.
    static QString attachTextOf(Form form);
    // The text after the last "/"; a path without "/" whole.
    static QString fileNameOf(const QString& path);

    // The red round remove control of a picked or stored file; `what` names the file to assistive tools.
    static QToolButton* removeButton(const QString& name, const QString& what, QWidget* parent);

    QWidget* attachArea() const { return attachArea_; }
    QWidget* listsBox() const { return lists_; }

    void _showAttachmentDialog();
    QCoro::Task<> _pickImages();
    QCoro::Task<> _pickVideos();
    QCoro::Task<> _pickDocuments();
    QCoro::Task<> _takePhoto();
    QCoro::Task<> _takeVideo();
    // What a camera capture does with the file it took.
    void addCaptured(bool video, const QString& path);

    // One upload: "upload-image" (part "image"), "upload-video", "upload-file" or "upload-ticket-file"
    // (part "file"), streamed, only the Authorization header set, no time-out; only 200 counts. The
    // result: the image's "imageUrl" text, the video's stored path text, or the stored-file object as
    // the server gave it; none for a missing file, another status, no reply or a reply of another shape.
    struct Result {
        std::optional<boost::json::value> value;
        WriteOutcome outcome;
    };
    static QCoro::Task<Result> upload(Upload kind, QString path, QString token);

signals:
    // A list changed.
    void changed();

private:
    void rebuildLists();
    QCoro::Task<> pick(int which);
    QCoro::Task<> capture(bool video);

    Form form_;
    QStringList newImages_;
    QStringList newVideos_;
    QStringList newDocuments_;
    QWidget* attachArea_ = nullptr;
    QWidget* lists_ = nullptr;
    QVBoxLayout* listsColumn_ = nullptr;
};
