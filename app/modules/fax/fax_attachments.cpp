/*
 * Holds one photo path and one document path for a fax and runs the steps that send them. The
 * sheet's two entries start coroutines that fill in the paths; prepareFax uploads them through
 * storedFaxPath and answers one stored path, with which the caller makes the request it hands to
 * postFax. The map of stored files is shared by pointer and lasts from one attempt of a form to
 * the next. Coroutines that touch widgets after a wait check a QPointer first, since the form may
 * be gone by then.
 */
#include "modules/fax/fax_attachments.h"

#include "Api/crud_api.h"
#include "core/detach.h"
#include "core/logging.h"
#include "modules/fax/fax_parts.h"
#include "modules/login/progress_indicator.h"
#include "shared/assets/asset_names.h"
#include "shared/components/tap_card.h"
#include "shared/forms/input_lock.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "shared/screen_parts/platform_parts.h"
#include "shared/screen_parts/upload_progress.h"
#include "ui/dialogs.h"
#include "ui/icons.h"
#include "ui/navigator.h"
#include "ui/notice_owner.h"
#include "ui/style_roles.h"
#include "widgets/capture/capture_dialog.h"
#include "widgets/container/asset_image.h"
#include "ui/text.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace faxsms {

namespace {

constexpr assets::Asset uploadIcon = assets::icons::duotoneFilesUpload;
constexpr assets::Asset cameraIcon = assets::icons::duotoneDevicesCamera;

// Made without a parent: adding the button to the sheet's layout gives it one.
QToolButton* sheetEntry(const QString& icon, const QString& label, const QString& objectName)
{
    auto* entry = new QToolButton;
    entry->setObjectName(objectName);
    entry->setText(label);
    entry->setAccessibleName(label);
    entry->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    entry->setIcon(assets::tintedIcon(icon, ColorManager::mainColor, QSize(40, 40)));
    entry->setIconSize(QSize(40, 40));
    entry->setAutoRaise(true);
    entry->setCursor(Qt::PointingHandCursor);
    entry->setFont(styles::dmSansFont(14, 500));
    return entry;
}

} // namespace

const QStringList FaxAttachments::documentExtensions{"pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx"};

FaxAttachments::FaxAttachments(const QString& attachText, QWidget* parent)
    : QWidget(parent)
{
    parts::registerAssets();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* files = new QWidget;
    filesColumn_ = new QVBoxLayout(files);
    filesColumn_->setContentsMargins(0, 0, 0, 0);
    filesBox_ = parts::captioned(QStringLiteral("Files"), files);
    filesBox_->setObjectName(QStringLiteral("filesBox"));
    column->addWidget(filesBox_);

    TapCard* area = uploads::attachArea(attachText, "fax-attach-area");
    connect(area, &TapCard::tapped, this, &FaxAttachments::_showAttachmentDialog);
    attachArea_ = area;
    column->addWidget(area);
    // Needs filesColumn_, so it comes after the box is built; with no document yet it shows "No
    // File".
    rebuildFiles();
}

// The Files box lists the document only, so a new photo needs no rebuild.
void FaxAttachments::setPhotoPath(QString path)
{
    photoPath_ = std::move(path);
}

// An empty path takes the document away, which is how the row's Delete button uses it.
void FaxAttachments::setDocumentPath(QString path)
{
    documentPath_ = std::move(path);
    rebuildFiles();
}

// Empties the column and fills it again from documentPath_, so the box holds a single entry: the
// "No File" text or the one file row.
void FaxAttachments::rebuildFiles()
{
    // Later: the delete button being replaced may be the one whose tap runs this.
    ui::clearLayout(filesColumn_);
    if (documentPath_.isEmpty()) {
        auto* none = parts::plainLabel(QStringLiteral("No File"), 14);
        none->setObjectName(QStringLiteral("noFile"));
        filesColumn_->addWidget(none);
        return;
    }
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("fileRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* clip = ui::plainLabel({}, row);
    clip->setPixmap(assets::tinted(QStringLiteral(":/faxsms/attach.svg"), ColorManager::mainColor, QSize(20, 20)));
    layout->addWidget(clip);
    // The file's own name, whatever the platform's separator.
    auto* name = parts::plainLabel(QFileInfo(documentPath_).fileName(), 14, 500, row);
    name->setObjectName(QStringLiteral("fileName"));
    layout->addWidget(name, 1);
    auto* remove = new QToolButton(row);
    remove->setObjectName(QStringLiteral("deleteFileButton"));
    remove->setAccessibleName(QStringLiteral("Delete"));
    remove->setAutoRaise(true);
    remove->setIcon(ui::materialIcon(ui::MaterialIcon::Close, ColorManager::material::red));
    connect(remove, &QToolButton::clicked, this, [this] { setDocumentPath(QString()); });
    layout->addWidget(remove);
    filesColumn_->addWidget(row);
}

void FaxAttachments::_showAttachmentDialog()
{
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("attachmentSheet"));
    sheet->setMaximumHeight(200);
    auto* row = new QHBoxLayout(sheet);
    row->setContentsMargins(16, 16, 16, 16);
    auto* upload = sheetEntry(uploadIcon, QStringLiteral("Upload File"), QStringLiteral("uploadFileEntry"));
    auto* photo = sheetEntry(cameraIcon, QStringLiteral("Take photo"), QStringLiteral("takePhotoEntry"));
    row->addStretch(1);
    row->addWidget(upload);
    row->addStretch(1);
    row->addWidget(photo);
    row->addStretch(1);
    connect(upload, &QToolButton::clicked, this, [this, sheet] {
        // The sheet is told to close before the picker starts; detach lets the coroutine run on
        // after this handler has returned.
        ui::closePopup(sheet);
        detach(_pickDocuments());
    });
    connect(photo, &QToolButton::clicked, this, [this, sheet] {
        ui::closePopup(sheet);
        detach(_takePhoto());
    });
    detach(ui::showBottomSheet(this, sheet));
}

QCoro::Task<> FaxAttachments::_pickDocuments()
{
    // The widget can be deleted while the picker is open. `self` is null then, and no member may
    // be touched.
    QPointer<FaxAttachments> self(this);
    const QStringList paths = co_await platform::pickFiles(this, platform::FileKind::Document, documentExtensions);
    if (!self || paths.isEmpty())
        co_return;
    // One document is held at a time: the first path counts, and it replaces an earlier pick.
    setDocumentPath(paths.first());
}

QCoro::Task<> FaxAttachments::_takePhoto()
{
    QPointer<FaxAttachments> self(this);
    const capture::Result result = co_await capture::take(this, capture::Kind::Photo);
    if (!self)
        co_return;
    // No path with an empty error means that no photo was taken; with an error text the capture
    // failed. Both are only logged, and a photo taken earlier stays attached.
    if (result.path) {
        setPhotoPath(*result.path);
    } else if (result.error.isEmpty()) {
        qCDebug(lcFaxSms).noquote() << "No photo taken.";
    } else {
        qCDebug(lcFaxSms).noquote() << "Error taking photo: " + result.error;
    }
}

SendControl::SendControl(std::function<void()> onSend, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    auto* button = new QPushButton(QStringLiteral("Send"), stack_);
    button->setObjectName(QStringLiteral("sendButton"));
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(styles::dmSansFont(16, 600));
    button->setMinimumHeight(48);
    ui::setRole(button, "fax-send-button");
    connect(button, &QPushButton::clicked, this, [onSend = std::move(onSend)] { onSend(); });
    button_ = button;
    // The button must be added first: setSending shows page 0 for the button and page 1 for the
    // indicator.
    stack_->addWidget(button);
    auto* progress = new QWidget(stack_);
    auto* progressRow = new QHBoxLayout(progress);
    progressRow->setContentsMargins(0, 0, 0, 0);
    auto* indicator = new ProgressIndicator(progress);
    indicator->setObjectName(QStringLiteral("sendingIndicator"));
    progressRow->addWidget(indicator, 0, Qt::AlignCenter);
    stack_->addWidget(progress);
    layout->addWidget(stack_);
}

// The flag also keeps a second send from starting, as the form's send step returns while it is
// set. Every path that ends an attempt with the form still open therefore has to clear it.
void SendControl::setSending(bool sending)
{
    sending_ = sending;
    stack_->setCurrentIndex(sending ? 1 : 0);
}

// Sends the photo, then the document, skipping whatever `stored` already has. The parameters are
// taken by value so that the coroutine owns them across its waits.
QCoro::Task<FaxPath> storedFaxPath(QString photoPath, QString documentPath, QString token, StoredFaxFiles stored, net::CancelHandle cancel)
{
    // The prefix keeps the two kinds apart: one local path could be stored both as a converted
    // photo and as an uploaded document, with different results.
    const QString photoKey = QStringLiteral("photo:") + photoPath;
    const QString documentKey = QStringLiteral("document:") + documentPath;
    QString converted;
    if (!photoPath.isEmpty() && stored->contains(photoKey)) {
        converted = stored->value(photoKey);
    } else if (!photoPath.isEmpty()) {
        auto converting = CrudApi::convertImagesToPdf(photoPath, token, cancel);
        const CrudApi::PdfConversion conversion = co_await converting;
        if (conversion.stopped)
            co_return FaxPath{std::nullopt, conversion.stopped};
        // A failed conversion ends the attempt here, before the document is sent, and nothing is
        // noted for the photo.
        if (conversion.error) {
            qCWarning(lcFaxSms).noquote() << "Image conversion failed: " + *conversion.error;
            co_return FaxPath{};
        }
        // An empty list gives an empty text here. That is not put into `stored`, so a later
        // attempt converts the photo again.
        converted = conversion.addresses.value(0);
        qCDebug(lcFaxSms).noquote() << "pathsImages " << conversion.addresses;
        if (!converted.isEmpty())
            stored->insert(photoKey, converted);
    }
    QString document;
    if (!documentPath.isEmpty() && stored->contains(documentKey)) {
        document = stored->value(documentKey);
    } else if (!documentPath.isEmpty()) {
        auto uploading = CrudApi::uploadFaxDocument(documentPath, token, cancel);
        const CrudApi::FaxUpload upload = co_await uploading;
        // A photo converted above is already in `stored`. When the user cancels during the
        // document upload, the next attempt takes the photo from there and goes straight to the
        // document.
        if (upload.stopped)
            co_return FaxPath{std::nullopt, upload.stopped};
        document = upload.path;
        if (!document.isEmpty())
            stored->insert(documentKey, document);
    }
    // The document wins when both are there: a photo stored as "a.pdf" and a document stored as
    // "b.docx" give "b.docx". If the document's upload gave an empty path, the answer is "a.pdf".
    const QString path = !document.isEmpty() ? document : converted;
    // An empty text is turned into no path, so a path that is set is never empty.
    if (path.isEmpty())
        co_return FaxPath{};
    co_return FaxPath{path, std::nullopt};
}

QCoro::Task<std::optional<QString>> prepareFax(QWidget* form, FaxAttachments* attachments, SendControl* send, QString token)
{
    // One guard stands for all three widgets, so `attachments` and `send` must live as long as the
    // form, as its children do.
    QPointer<QWidget> self(form);
    // Set before the first wait, so that a second tap during the upload finds the form already
    // sending.
    send->setSending(true);
    if (attachments->photoPath().isEmpty() && attachments->documentPath().isEmpty()) {
        send->setSending(false);
        parts::showNotice(form, QStringLiteral("Please attach a file or an image before sending the fax."), parts::Notice::Warning);
        co_return std::nullopt;
    }
    // The dialog and the uploads share this one handle, which is how a Cancel in the dialog
    // reaches the transfer under way.
    const auto cancel = std::make_shared<net::Cancellation>();
    QPointer<QWidget> progress = uploads::showProgress(form, QStringLiteral("Uploading files..."), QStringLiteral("uploadingDialog"),
                                                       cancel);
    auto storing = storedFaxPath(attachments->photoPath(), attachments->documentPath(), token, attachments->stored(), cancel);
    const FaxPath faxPath = co_await storing;
    // Comes before the check of the form, because the dialog has to close even when the form has
    // gone.
    uploads::closeProgress(progress);
    if (!self)
        co_return std::nullopt;
    // Tested before the path: a stopped attempt has no path either and would otherwise be told as
    // a plain failure.
    if (faxPath.stopped) {
        send->setSending(false);
        uploads::showStopped(form, *faxPath.stopped);
        co_return std::nullopt;
    }
    if (!faxPath.path) {
        send->setSending(false);
        parts::showNotice(form, QStringLiteral("Failed to send the fax. Please try again."), parts::Notice::Failure);
    }
    // With a path the control is left sending. postFax ends that through finishFax, so a caller
    // that gets a path has to go on to postFax.
    co_return faxPath.path;
}

namespace {

// What the fax forms tell of a post's outcome, wherever the form is by then.
void tellFaxOutcome(const ui::NoticeOwner& where, const WriteOutcome& outcome)
{
    if (outcome.stored())
        parts::showNotice(where, QStringLiteral("Fax sent successfully."), parts::Notice::Success);
    else
        parts::showNotice(where, QStringLiteral("Failed to send the fax. Please try again."), parts::Notice::Failure);
}

// The form once the post has an outcome: closed when stored, else open with its values.
void finishFax(QWidget* form, FaxAttachments* attachments, SendControl* send, const WriteOutcome& outcome)
{
    send->setSending(false);
    // The server may be refusing what was stored: the next send stores the attachments again.
    if (outcome.refused())
        attachments->stored()->clear();
    if (!outcome.stored())
        return;
    if (ui::Navigator* navigator = ui::Navigator::of(form))
        navigator->removeRouteOf(form, true);
}

} // namespace

QCoro::Task<> postFax(QWidget* form, FaxAttachments* attachments, SendControl* send, QCoro::Task<WriteOutcome> posting)
{
    QPointer<QWidget> self(form);
    // Where the outcome is told, however the form is left meanwhile (nothing once the session has ended).
    const ui::NoticeOwner startedBy = ui::NoticeOwner::of(form);
    // What the fax was made of is read: nothing changes on the form until the outcome.
    forms::InputLock lock(form);
    lock.setLocked(true);
    // A Task can only be moved, not copied. The caller made it, so the body was complete before
    // the lock was set.
    const WriteOutcome outcome = co_await std::move(posting);
    if (self) {
        // Released before finishFax, which may take the form off the navigator.
        lock.setLocked(false);
        finishFax(form, attachments, send, outcome);
    }
    // Told after finishFax, so a stored fax's form has been removed first, and through
    // `startedBy`, because the form itself may no longer exist.
    tellFaxOutcome(startedBy, outcome);
}

} // namespace faxsms
