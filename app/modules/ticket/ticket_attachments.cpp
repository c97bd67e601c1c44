/*
 * Builds the attachment part of the ticket forms: an area to tap, a sheet of pickers and camera
 * entries, and a list of rows for each kind of file. A picked or captured path goes through
 * replace or append, which change the section's path list, add rows for it and emit changed; a
 * row's button goes back through removeAt. The path at an index and the row at the same index
 * stand for the same file, so both lists must change together. Stored rows are kept in a separate
 * box with their own count and never enter the path lists. Uploading touches none of this: it
 * sends one path and returns the outcome with the value taken from the reply.
 */
#include "modules/ticket/ticket_attachments.h"

#include "core/detach.h"
#include "core/json.h"
#include "core/logging.h"
#include "modules/ticket/ticket_detail_parts.h"
#include "shared/assets/asset_names.h"
#include "shared/components/tap_card.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "shared/pictures/picture_loader.h"
#include "shared/screen_parts/platform_parts.h"
#include "shared/screen_parts/screen_writes.h"
#include "shared/screen_parts/upload_progress.h"
#include "ui/dialogs.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/style_roles.h"
#include "ui/text.h"
#include "widgets/capture/capture_dialog.h"
#include "widgets/container/asset_image.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <utility>

// Stands outside every namespace because Q_INIT_RESOURCE declares a function of its own and does
// not work inside one.
static void registerTicketResources()
{
    Q_INIT_RESOURCE(tickets);
}

namespace {

constexpr assets::Asset uploadIcon = assets::icons::duotoneFilesUpload;

// One entry of the sheet: label is both the text and the accessible name, name the object name.
// The texts are read up to their terminating zero, so an icon's data() must come from a terminated
// string.
struct SheetEntry {
    const char* label;
    const char* icon;
    const char* name;
};

constexpr SheetEntry addPhoto{"Add photo", assets::icons::duotoneHomePicture.data(), "addPhotoEntry"};
constexpr SheetEntry addVideo{"Add Video", assets::icons::duotoneMediaMovieLane2.data(), "addVideoEntry"};
constexpr SheetEntry uploadFile{"Upload File", assets::icons::duotoneFilesUpload.data(), "uploadFileEntry"};
constexpr SheetEntry takePhoto{"Take photo", assets::icons::duotoneDevicesCamera.data(), "takePhotoEntry"};
constexpr SheetEntry takeVideo{"Take Video", assets::icons::duotoneDevicesVideoCamera.data(), "takeVideoEntry"};

// The staff forms offer pictures, videos and documents; the customer forms pictures only.
bool isStaff(TicketAttachments::Form form)
{
    return form == TicketAttachments::Form::StaffCreate || form == TicketAttachments::Form::StaffEdit;
}

QLabel* line(const QString& text, const QString& name, QWidget* parent)
{
    auto* label = ui::plainLabel(text, parent);
    label->setObjectName(name);
    label->setFont(styles::dmSansFont(13, 500));
    label->setAlignment(ticketparts::startEdge() | Qt::AlignVCenter);
    ui::setRole(label, "ticket-caption");
    return label;
}

// A picked picture, 110 by 200, filled and cropped; decoded off the interface thread at that size.
class Thumbnail : public QWidget {
public:
    Thumbnail(const QString& path, QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("pickedPicture"));
        setFixedSize(110, 200);
        setAccessibleName(TicketAttachments::fileNameOf(path));
        // size() is already 110 by 200 here because setFixedSize resizes the widget at once, so
        // that call has to stay above this one.
        pictures::Loader::shared().local(path, size(), pictures::Fit::Crop, this, [this](const QImage& image) {
            image_ = image;
            done_ = true;
            update();
        });
    }

protected:
    // Shows one of three states: plain grey while the picture is being decoded, grey with the file
    // name when decoding ended without a picture, and otherwise the picture.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (image_.isNull()) {
            p.fillRect(rect(), ColorManager::material::grey300);
            if (done_) {
                p.setPen(ColorManager::material::grey);
                p.drawText(rect().adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWrapAnywhere, accessibleName());
            }
            return;
        }
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The image is stretched to the whole rectangle, so its proportions are right only because
        // the loader was asked to crop it to this size.
        p.drawImage(rect(), image_);
    }

private:
    QImage image_;
    bool done_ = false; // decoded, or found not to be a picture
};

// Takes a row out of its list at once; deleted once the tap that removed it has run.
void dropRow(QWidget* row)
{
    // The remove button is a child of the row and its clicked signal may still be running, so a
    // plain delete would destroy the sender and the callback in use. Clearing the parent takes the
    // row out of the layout at once, and dropStoredRow relies on that to recognise a row already
    // dropped.
    row->hide();
    row->setParent(nullptr);
    row->deleteLater();
}

} // namespace

TicketAttachments::TicketAttachments(Form form, QWidget* parent)
    : QWidget(parent)
    , form_(form)
{
    setObjectName(QStringLiteral("ticketAttachments"));
    // The static runs the registration once, with the first instance, and before any icon of this
    // part is loaded.
    static const bool resources = (registerTicketResources(), true);
    Q_UNUSED(resources);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(10);
    TapCard* area = uploads::attachArea(attachTextOf(form_), "ticket-attach-area", this);
    connect(area, &TapCard::tapped, this, &TicketAttachments::_showAttachmentDialog);
    attachArea_ = area;
    column->addWidget(area);
    lists_ = new QWidget(this);
    lists_->setObjectName(QStringLiteral("pickedLists"));
    listsColumn_ = new QVBoxLayout(lists_);
    listsColumn_->setContentsMargins(0, 0, 0, 0);
    listsColumn_->setSpacing(8);
    column->addWidget(lists_);
    column->addStretch(1);
    // Needs lists_ and listsColumn_, which the section boxes are added to.
    buildSections();
}

// The button shows only an icon, so the accessible name carries the file's name to tell the rows
// apart.
QToolButton* TicketAttachments::removeButton(const QString& name, const QString& what, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAccessibleName(QStringLiteral("Remove ") + what);
    button->setIcon(ui::materialIcon(ui::MaterialIcon::Close, ColorManager::white));
    button->setIconSize(QSize(16, 16));
    button->setFixedSize(28, 28);
    button->setCursor(Qt::PointingHandCursor);
    ui::setRole(button, "ticket-remove-button");
    return button;
}

QString TicketAttachments::attachTextOf(Form form)
{
    return form == Form::CustomerCreate ? QStringLiteral("Click Here \n to attach images.")
                                        : QStringLiteral("Click Here \n to attach files, images, and videos");
}

// Takes what follows the last "/": "/a/b/c.png" has it at 4, so the text from 5 is "c.png".
// Without a "/" lastIndexOf gives -1, and the text from 0 is the whole path.
QString TicketAttachments::fileNameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// The index counts the new files of the section, not the stored rows; removeAt ignores one out of
// range.
void TicketAttachments::removeImage(int index)
{
    removeAt(Section::Images, index);
}

void TicketAttachments::removeVideo(int index)
{
    removeAt(Section::Videos, index);
}

void TicketAttachments::removeDocument(int index)
{
    removeAt(Section::Documents, index);
}

QWidget* TicketAttachments::listLine(const QString& text, const QString& objectName, QWidget* parent)
{
    return line(text, objectName, parent);
}

// Takes over the picture by making it a child of the new row, so it goes when the row goes. The
// row is also the context of the connection, which ends the callback with it.
QWidget* TicketAttachments::pictureRow(QWidget* picture, const QString& name, const QString& removeName, std::function<void()> remove,
                                       QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("imageRow"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    picture->setParent(row);
    h->addWidget(picture);
    auto* button = removeButton(removeName, name, row);
    connect(button, &QToolButton::clicked, row, std::move(remove));
    h->addWidget(button, 0, Qt::AlignTop);
    h->addStretch(1);
    return row;
}

QWidget* TicketAttachments::documentRow(const QString& name, const QString& removeName, std::function<void()> remove, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("documentRow"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* icon = ui::plainLabel({}, row);
    icon->setPixmap(assets::tinted(uploadIcon, ColorManager::mainColor, QSize(22, 22)));
    h->addWidget(icon);
    auto* label = ui::plainLabel(name, row);
    label->setObjectName(QStringLiteral("documentName"));
    h->addWidget(label);
    auto* button = removeButton(removeName, name, row);
    connect(button, &QToolButton::clicked, row, std::move(remove));
    h->addWidget(button);
    h->addStretch(1);
    return row;
}

// Unlike the other rows, this one is removed with a text button instead of the close icon.
QWidget* TicketAttachments::videoRow(const QString& name, const QString& removeName, std::function<void()> remove, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("videoRow"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* label = ui::plainLabel(name, row);
    label->setObjectName(QStringLiteral("videoName"));
    h->addWidget(label);
    auto* button = new QToolButton(row);
    button->setObjectName(removeName);
    button->setText(QStringLiteral("Delete Video"));
    button->setAccessibleName(QStringLiteral("Delete Video ") + name);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    ui::setRole(button, "ticket-delete-video");
    connect(button, &QToolButton::clicked, row, std::move(remove));
    h->addWidget(button);
    h->addStretch(1);
    return row;
}

// The section's enum value is the index into sections_, so the enumerators must stay within that
// array.
TicketAttachments::Rows& TicketAttachments::rowsOf(Section section)
{
    return sections_[int(section)];
}

// Every section has a path list on every form, even where buildSections makes no box for it.
QStringList& TicketAttachments::pathsOf(Section section)
{
    return section == Section::Images ? newImages_ : section == Section::Videos ? newVideos_ : newDocuments_;
}

// Makes the boxes of the sections this form has, shown in the order they are added: videos come
// before documents on the staff create form and after them on the staff edit form. A section that
// is not added has no box, and the other methods test for that before they touch its widgets.
void TicketAttachments::buildSections()
{
    const auto add = [this](Section section, const QString& none, const QString& noneName) {
        Rows& rows = rowsOf(section);
        rows.box = new QWidget(lists_);
        rows.column = new QVBoxLayout(rows.box);
        rows.column->setContentsMargins(0, 0, 0, 0);
        rows.column->setSpacing(8);
        rows.stored = new QWidget(rows.box);
        rows.storedColumn = new QVBoxLayout(rows.stored);
        rows.storedColumn->setContentsMargins(0, 0, 0, 0);
        rows.storedColumn->setSpacing(8);
        rows.stored->hide();
        // Added first, so stored rows stay above the line for none and above the new rows, which
        // addRows puts at the end.
        rows.column->addWidget(rows.stored);
        if (!none.isEmpty()) {
            rows.none = line(none, noneName, rows.box);
            rows.column->addWidget(rows.none);
        }
        listsColumn_->addWidget(rows.box);
    };
    // The customer edit form lists its stored and new pictures together, without a line for none.
    if (form_ == Form::CustomerEdit)
        add(Section::Images, {}, {});
    else
        add(Section::Images, QStringLiteral("No images selected."), QStringLiteral("noImages"));
    if (form_ == Form::StaffCreate) {
        add(Section::Videos, QStringLiteral("No videos selected."), QStringLiteral("noVideos"));
        add(Section::Documents, QStringLiteral("No documents selected."), QStringLiteral("noDocuments"));
    } else if (form_ == Form::StaffEdit) {
        add(Section::Documents, QStringLiteral("No documents selected."), QStringLiteral("noDocuments"));
        add(Section::Videos, QStringLiteral("No videos selected."), QStringLiteral("noVideos"));
    }
    // The customer forms attach pictures only.
}

// Keeps the stored box hidden while it has nothing to show, so it takes no space. With a line for
// none and a count of 0 both box and line show; at 1 the line goes and the box stays; at 0 without
// such a line the box is hidden.
void TicketAttachments::showStored(Rows& rows)
{
    if (rows.storedNone)
        rows.storedNone->setVisible(rows.storedCount == 0);
    rows.stored->setVisible(rows.storedCount > 0 || rows.storedNone);
}

// Only the first call for a section has an effect. The line is inserted at the top, so it may be
// set before or after the stored rows are added.
void TicketAttachments::setStoredNone(Section section, const QString& text, const QString& objectName)
{
    Rows& rows = rowsOf(section);
    if (!rows.box || rows.storedNone)
        return;
    rows.storedNone = line(text, objectName, rows.stored);
    rows.storedColumn->insertWidget(0, rows.storedNone);
    showStored(rows);
}

// Takes ownership of the row in every case: without a box for the section it is deleted here, so
// the caller must not use it afterwards unless it knows the form has the section.
void TicketAttachments::addStoredRow(Section section, QWidget* row)
{
    Rows& rows = rowsOf(section);
    if (!rows.box) {
        delete row;
        return;
    }
    row->setParent(rows.stored);
    rows.storedColumn->addWidget(row);
    ++rows.storedCount;
    showStored(rows);
}

// Accepts only a row that is still a child of the stored box. A second call for the same row
// during one tap therefore does nothing, as dropRow has cleared its parent, and the count cannot
// fall twice.
void TicketAttachments::dropStoredRow(Section section, QWidget* row)
{
    Rows& rows = rowsOf(section);
    if (!rows.box || !row || row->parentWidget() != rows.stored)
        return;
    rows.storedColumn->removeWidget(row);
    dropRow(row);
    --rows.storedCount;
    showStored(rows);
    emit changed();
}

// The callback has to exist before the row it removes, so both share a pointer that is filled once
// the row is built. With rows A, B and C, after A is removed C's button finds index 1, not the 2
// it was created at. A row no longer listed gives -1, which removeAt ignores.
QWidget* TicketAttachments::rowFor(Section section, const QString& path, QWidget* parent)
{
    const QString name = fileNameOf(path);
    // The row finds its place when tapped: rows before it may have gone meanwhile.
    auto row = std::make_shared<QWidget*>(nullptr);
    auto remove = [this, section, row] { removeAt(section, int(rowsOf(section).rows.indexOf(*row))); };
    switch (section) {
    // pictureRows_, when set, replaces the built-in picture row. It must return the very widget
    // that stands for the file, since that pointer is what the callback looks up.
    case Section::Images:
        *row = pictureRows_ ? pictureRows_(path, std::move(remove), parent)
                            : pictureRow(new Thumbnail(path, nullptr), name, QStringLiteral("removeImage"), std::move(remove), parent);
        break;
    case Section::Videos:
        *row = videoRow(name, QStringLiteral("deleteVideo"), std::move(remove), parent);
        break;
    case Section::Documents:
        *row = documentRow(name, QStringLiteral("removeDocument"), std::move(remove), parent);
        break;
    }
    return *row;
}

// Builds rows for the paths from the given index on; the paths before it must already have theirs,
// or indexes of paths and rows drift apart. With two files listed and three appended, from is 2
// and rows are made for 2, 3 and 4.
void TicketAttachments::addRows(Section section, int from)
{
    Rows& rows = rowsOf(section);
    if (!rows.box)
        return;
    const QStringList& paths = pathsOf(section);
    for (int i = from; i < paths.size(); ++i) {
        QWidget* row = rowFor(section, paths[i], rows.box);
        rows.column->addWidget(row);
        rows.rows.append(row);
    }
    if (rows.none)
        rows.none->setVisible(paths.isEmpty());
}

// Removes one new file, path and row together, and does nothing, not even emit changed, for an
// index out of range.
void TicketAttachments::removeAt(Section section, int index)
{
    QStringList& paths = pathsOf(section);
    if (index < 0 || index >= paths.size())
        return;
    paths.removeAt(index);
    Rows& rows = rowsOf(section);
    // A section without a box has paths but no rows, so the row index needs its own check.
    if (index < rows.rows.size())
        dropRow(rows.rows.takeAt(index));
    if (rows.none)
        rows.none->setVisible(paths.isEmpty());
    emit changed();
}

// Drops the old rows before the paths are exchanged and builds all rows anew from 0. An empty list
// clears the section and brings back its line for none.
void TicketAttachments::replace(Section section, const QStringList& paths)
{
    Rows& rows = rowsOf(section);
    for (QWidget* row : std::as_const(rows.rows))
        dropRow(row);
    rows.rows.clear();
    pathsOf(section) = paths;
    addRows(section, 0);
    emit changed();
}

void TicketAttachments::append(Section section, const QStringList& paths)
{
    // Read before the paths are added; afterwards it would point past the new ones and no row
    // would be built.
    const int from = int(pathsOf(section).size());
    pathsOf(section) += paths;
    addRows(section, from);
    emit changed();
}

// Builds the sheet afresh for each tap, with the entries the form allows: five for staff, two for
// customers.
void TicketAttachments::_showAttachmentDialog()
{
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("attachmentSheet"));
    sheet->setMaximumHeight(200);
    auto* grid = new QGridLayout(sheet);
    grid->setContentsMargins(16, 12, 16, 12);
    // The actions passed in are plain lambdas that return a member coroutine's task, not
    // coroutines themselves, so a running task does not depend on captures that go away with the
    // button.
    const auto entry = [this, sheet](const SheetEntry& e, std::function<QCoro::Task<>()> action) {
        auto* button = new QToolButton(sheet);
        button->setObjectName(QString::fromLatin1(e.name));
        button->setText(QString::fromLatin1(e.label));
        button->setAccessibleName(button->text());
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIcon(assets::tintedIcon(QString::fromLatin1(e.icon), ColorManager::mainColor, QSize(36, 36)));
        button->setIconSize(QSize(36, 36));
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(styles::dmSansFont(13, 500));
        // The sheet closes at once; the picker or camera opens over the form.
        connect(button, &QToolButton::clicked, this, [sheet, action] {
            ui::closePopup(sheet);
            detach(action());
        });
        return button;
    };
    grid->addWidget(entry(addPhoto, [this] { return _pickImages(); }), 0, 0);
    if (isStaff(form_)) {
        grid->addWidget(entry(addVideo, [this] { return _pickVideos(); }), 0, 1);
        grid->addWidget(entry(uploadFile, [this] { return _pickDocuments(); }), 1, 0);
        grid->addWidget(entry(takePhoto, [this] { return _takePhoto(); }), 1, 1);
        grid->addWidget(entry(takeVideo, [this] { return _takeVideo(); }), 1, 2);
    } else {
        grid->addWidget(entry(takePhoto, [this] { return _takePhoto(); }), 1, 0);
    }
    detach(ui::showBottomSheet(this, sheet));
}

QCoro::Task<> TicketAttachments::_pickImages()
{
    co_await pick(0);
}
QCoro::Task<> TicketAttachments::_pickVideos()
{
    co_await pick(1);
}
QCoro::Task<> TicketAttachments::_pickDocuments()
{
    co_await pick(2);
}
QCoro::Task<> TicketAttachments::_takePhoto()
{
    co_await capture(false);
}
QCoro::Task<> TicketAttachments::_takeVideo()
{
    co_await capture(true);
}

// Picks files of one kind: 0 is pictures, 1 videos, anything else documents. The widget may be
// destroyed while the picker is open, so self is tested after the wait and before any member is
// used.
QCoro::Task<> TicketAttachments::pick(int which)
{
    QPointer<TicketAttachments> self(this);
    QStringList paths;
    if (which == 0) {
        auto picking = platform::pickFiles(this, platform::FileKind::Image);
        paths = co_await picking;
    } else if (which == 1) {
        const QStringList videoExtensions{QStringLiteral("mp4"), QStringLiteral("avi"), QStringLiteral("mkv"), QStringLiteral("mov"),
                                          QStringLiteral("webm")};
        // Only the staff create form narrows the videos to the listed extensions; elsewhere the
        // file kind alone decides.
        auto picking = form_ == Form::StaffCreate ? platform::pickFiles(this, platform::FileKind::Video, videoExtensions)
                                                  : platform::pickFiles(this, platform::FileKind::Video);
        paths = co_await picking;
    } else {
        const QStringList documents{QStringLiteral("pdf"),  QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("xls"),
                                    QStringLiteral("xlsx"), QStringLiteral("ppt"), QStringLiteral("pptx")};
        auto picking = platform::pickFiles(this, platform::FileKind::Document, documents);
        paths = co_await picking;
    }
    // A cancelled picker changes nothing.
    if (!self || paths.isEmpty())
        co_return;
    // On the create forms picking a.png and then b.png lists both; on the edit forms only b.png
    // remains. Videos and documents keep the last choice on every form.
    if (which == 0 && (form_ == Form::StaffEdit || form_ == Form::CustomerEdit))
        replace(Section::Images, paths); // the edit forms keep the last choice only
    else if (which == 0)
        append(Section::Images, paths);
    else if (which == 1)
        replace(Section::Videos, paths);
    else
        replace(Section::Documents, paths);
}

// Takes a photo or video with the camera. As in pick, the widget may be gone when the wait ends,
// so nothing of it is touched before self is tested.
QCoro::Task<> TicketAttachments::capture(bool video)
{
    QPointer<TicketAttachments> self(this);
    auto taking = capture::take(this, video ? capture::Kind::Video : capture::Kind::Photo);
    const capture::Result result = co_await taking;
    if (!self)
        co_return;
    // There are three endings: a path is a finished capture, no path and no error means the user
    // took nothing, and an error text is a failure.
    if (result.path) {
        addCaptured(video, *result.path);
    } else if (result.error.isEmpty()) {
        qCDebug(lcTickets).noquote() << (video ? "No video recorded." : "No photo taken.");
    } else {
        qCDebug(lcTickets).noquote() << (video ? QStringLiteral("Error recording video: ") : QStringLiteral("Error taking photo: ")) +
                result.error;
        // Of the failures only a missing camera is told to the user; the others are just logged.
        // The bar is skipped when the widget is no longer visible after the wait.
        if (result.error == capture::noCamera && isVisible()) {
            ui::SnackBar bar;
            bar.text = QStringLiteral("No camera found");
            bar.background = ColorManager::material::red;
            bar.duration = std::chrono::seconds(3);
            ui::showSnackBar(this, std::move(bar));
        }
    }
}

// Appends on every form, unlike a pick on the edit forms: after picking a and b there, a photo c
// gives a, b and c, while picking d next leaves d alone.
void TicketAttachments::addCaptured(bool video, const QString& path)
{
    append(video ? Section::Videos : Section::Images, {path});
}

// Sends one file and waits for the reply. The arguments are taken by value because the coroutine
// goes on after the call has returned, when references to the caller's texts could be dangling.
QCoro::Task<TicketAttachments::Result> TicketAttachments::upload(Upload kind, QString path, QString token, net::CancelHandle cancel)
{
    writes::FileUpload request;
    request.filePath = path;
    request.cancel = std::move(cancel);
    // request.path is the endpoint and request.filePath the local file. Only pictures name their
    // form field; the other kinds keep the default of FileUpload.
    switch (kind) {
    case Upload::Image:
        request.path = QStringLiteral("upload-image");
        request.field = QStringLiteral("image");
        break;
    case Upload::Video:
        request.path = QStringLiteral("upload-video");
        break;
    case Upload::File:
        request.path = QStringLiteral("upload-file");
        break;
    case Upload::TicketFile:
        request.path = QStringLiteral("upload-ticket-file");
        break;
    }
    Result result;
    auto sending = writes::uploadFile(request, token);
    result.outcome = co_await sending;
    // The value stays unset here, and also below when a reply with status 200 has an unexpected
    // body, so a caller has to check the value as well as the status.
    if (result.outcome.status != 200)
        co_return result; // a missing file, no reply or another status
    const auto reply = json::parse(result.outcome.body);
    switch (kind) {
    // A picture's reply is an object: {"imageUrl": "x/y.png"} gives the value "x/y.png".
    case Upload::Image: {
        const auto* object = reply ? reply->if_object() : nullptr;
        const auto* url = object ? object->if_contains("imageUrl") : nullptr;
        if (url && url->is_string())
            result.value = *url;
        break;
    }
    // A video's reply must be a bare JSON string, which becomes the value as it is.
    case Upload::Video:
        if (reply && reply->is_string())
            result.value = *reply;
        break;
    // Both file kinds end with an object as value: the reply "x/y.pdf" becomes {"file":
    // "x/y.pdf"}, and an empty string leaves the value unset.
    case Upload::File:
    case Upload::TicketFile:
        // The stored file as the server describes it, passed on unchanged; a bare path is its "file".
        if (reply && reply->is_object())
            result.value = *reply;
        else if (reply && reply->is_string() && !reply->get_string().empty())
            result.value = boost::json::object{{"file", *reply}};
        break;
    }
    co_return result;
}
