#pragma once
// The "Media Support" part of the four ticket forms: the attach area, the sheet of ways to add files
// (pickers and camera), the lists of picked files with a remove action on each, and the one-file uploads
// that turn a picked file into a stored one. Each form names its kind; the kind decides the sheet's
// entries, the attach text and how a pick changes the lists (images and camera captures are appended;
// documents, and the staff create form's videos, replace what was picked before; on the edit forms a
// confirmed image pick replaces the new images too). The edit forms show their stored attachments in the
// same box, each section's stored rows before its new ones.

#include "Api/write_outcome.h"
#include "core/http.h"

#include <boost/json/value.hpp>

#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <array>
#include <functional>
#include <optional>

class QToolButton;
class QVBoxLayout;

class TicketAttachments final : public QWidget {
    Q_OBJECT
public:
    enum class Form { StaffCreate, CustomerCreate, StaffEdit, CustomerEdit };
    enum class Upload { Image, Video, File, TicketFile };
    enum class Section { Images, Documents, Videos };

    explicit TicketAttachments(Form form, QWidget* parent = nullptr);

    Form form() const { return form_; }
    const QStringList& newImages() const { return newImages_; }
    const QStringList& newVideos() const { return newVideos_; }
    const QStringList& newDocuments() const { return newDocuments_; }
    void removeImage(int index);
    void removeVideo(int index);
    void removeDocument(int index);

    // The rows an edit form shows before the new entries of a section (its stored attachments), added
    // one by one; a removed one is taken out alone. With a `none` line set, it shows while the section
    // has no stored row. The rows of picked files are added and removed one by one too: no picture is
    // fetched or decoded again when another one changes.
    void setStoredNone(Section section, const QString& text, const QString& objectName);
    void addStoredRow(Section section, QWidget* row);
    void dropStoredRow(Section section, QWidget* row);

    // The row of a picked picture, made by the form (set before anything is picked); `remove` takes the
    // picture out. By default: the picture beside its remove button (pictureRow).
    using PictureRows = std::function<QWidget*(const QString& path, std::function<void()> remove, QWidget* parent)>;
    void setPictureRows(PictureRows rows) { pictureRows_ = std::move(rows); }

    // The rows of the lists: a grey line ("No images selected."), a picture beside its red remove
    // button, a document's icon and name beside its red remove button, a video's name beside "Delete
    // Video". `remove` runs on a tap of the row's button (named `removeName`).
    static QWidget* listLine(const QString& text, const QString& objectName, QWidget* parent);
    static QWidget* pictureRow(QWidget* picture, const QString& name, const QString& removeName, std::function<void()> remove,
                               QWidget* parent);
    static QWidget* documentRow(const QString& name, const QString& removeName, std::function<void()> remove, QWidget* parent);
    static QWidget* videoRow(const QString& name, const QString& removeName, std::function<void()> remove, QWidget* parent);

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
    // (part "file"), streamed, only the Authorization header set, ended when it stalls or `cancel` is
    // cancelled (writes::uploadFile); only 200 counts. The
    // result: the image's "imageUrl" text, the video's stored path text, or the stored-file object as
    // the server gave it; none for a missing file, another status, no reply or a reply of another shape.
    struct Result {
        std::optional<boost::json::value> value;
        WriteOutcome outcome;
    };
    static QCoro::Task<Result> upload(Upload kind, QString path, QString token, net::CancelHandle cancel = {});

signals:
    // A list changed.
    void changed();

private:
    struct Rows {
        QWidget* box = nullptr; // none: the form has no such list
        QVBoxLayout* column = nullptr;
        QWidget* stored = nullptr;
        QVBoxLayout* storedColumn = nullptr;
        QWidget* storedNone = nullptr; // "No images Stored." …
        int storedCount = 0;
        QWidget* none = nullptr; // "No images selected." …
        QList<QWidget*> rows;    // one per picked path, in order
    };
    Rows& rowsOf(Section section);
    QStringList& pathsOf(Section section);
    void buildSections();
    QWidget* rowFor(Section section, const QString& path, QWidget* parent);
    void addRows(Section section, int from);
    void showStored(Rows& rows);
    void removeAt(Section section, int index);
    void replace(Section section, const QStringList& paths);
    void append(Section section, const QStringList& paths);
    QCoro::Task<> pick(int which);
    QCoro::Task<> capture(bool video);

    Form form_;
    QStringList newImages_;
    QStringList newVideos_;
    QStringList newDocuments_;
    QWidget* attachArea_ = nullptr;
    QWidget* lists_ = nullptr;
    QVBoxLayout* listsColumn_ = nullptr;
    PictureRows pictureRows_;
    std::array<Rows, 3> sections_; // by Section
};
