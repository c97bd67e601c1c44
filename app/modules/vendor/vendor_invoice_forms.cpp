/*
 * Drives the create and edit forms of a vendor invoice, from filling the inputs through uploading
 * the attachments to sending the record. The form base holds two parallel lists, entries_ for the
 * attached paths and fileRows_ for their widgets, and each change has to touch both at the same
 * index. Saving starts at submit(); write() uploads the picked files one after another and then
 * sends a single record that names their stored paths. finish() closes an edit at once, while a
 * new invoice first goes through refreshAndClose(). Code after an await runs when the form may
 * already be gone, so it works on copies and checks a QPointer before touching the form.
 */
#include "modules/vendor/vendor_invoice_forms.h"
#include "Api/crud_api.h"

#include "Api/api_request.h"
#include "core/clock.h"
#include "core/detach.h"
#include "core/http.h"
#include "core/json.h"
#include "modules/vendor/vendor_parts.h"
#include "shared/components/tap_card.h"
#include "shared/forms/form_screen.h"
#include "shared/forms/stored_rows.h"
#include "shared/list/entity_parts.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "shared/pictures/picture_loader.h"
#include "shared/screen_parts/child_records.h"
#include "shared/screen_parts/platform_parts.h"
#include "shared/screen_parts/screen_writes.h"
#include "shared/screen_parts/upload_progress.h"
#include "ui/dialogs.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/style_roles.h"
#include "ui/text.h"
#include "widgets/appBar/screen_bars.h"
#include "widgets/capture/capture_dialog.h"
#include "widgets/container/custom_container_border.h"
#include "widgets/formFields/custom_text_form_field.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Both ways of sending use this name: newInvoice() for the child write and record() for the edit.
const QString invoiceModel = QStringLiteral("VendorInvoices");

// A stored file the form shows as a row: a path.
bool isPath(const boost::json::value& entry)
{
    // This has to agree with the string test in the edit constructor, which decides which stored
    // files get a row. write() uses it to tell the entries the user could see and remove from
    // those that go back unseen.
    return entry.is_string();
}

// A new invoice of the vendor, as the child record it is sent as.
childrecords::Child newInvoice(const QString& vendorId, boost::json::object fields = {})
{
    // Serves two purposes: with fields it is the invoice to send, and without them it only
    // identifies the vendor's first page of cached invoices for the reload.
    childrecords::Child child;
    child.model = invoiceModel;
    child.parentKey = QStringLiteral("vendor_id");
    child.parentId = json::toJson(vendorId);
    child.fields = std::move(fields);
    return child;
}

void snack(const ui::NoticeOwner& where, const QString& text)
{
    // Takes a NoticeOwner rather than a widget, so outcomeTeller() can speak through it without
    // holding the form.
    ui::SnackBar bar;
    bar.text = text;
    bar.duration = std::chrono::seconds(4);
    ui::showSnackBar(where, std::move(bar));
}

void snack(const QWidget* context, const QString& text)
{
    snack(ui::NoticeOwner::of(context), text);
}

bool isImage(const QString& path)
{
    // Judges by the ending of the path alone and never opens the file; addFileRow() uses the
    // answer to choose between a picture preview and an icon with the file name.
    return path.endsWith(QLatin1String(".jpg")) || path.endsWith(QLatin1String(".jpeg")) || path.endsWith(QLatin1String(".png"));
}

// The part after the last "/" (the whole text when it has none).
QString lastPart(const QString& path)
{
    // With "invoices/7/scan.pdf" the last slash is at 10, so the text from 11 on is "scan.pdf".
    // Without a slash lastIndexOf gives -1, and -1 + 1 = 0 keeps the whole text.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// Shows a picture in the preview once the loader has it: a picked file from disk, a stored one only
// from the storage address (a stored path is never opened as a local file or a share).
void showInvoicePicture(QLabel* preview, const QString& path, bool picked, const QString& storageBase, QSize size)
{
    // Runs when the loader answers, which may be after this function has returned, so it captures
    // the label pointer by value; the label is also handed to the loader with the request. A null
    // image leaves the preview empty at its fixed size.
    const auto show = [preview](const QImage& image) {
        if (!image.isNull())
            preview->setPixmap(QPixmap::fromImage(image));
    };
    if (picked)
        pictures::Loader::shared().local(path, size, pictures::Fit::Crop, preview, show);
    else
        pictures::Loader::shared().stored(QUrl(storageBase + path), size, pictures::Fit::Crop, preview, show);
}

// The invoice forms' bar: the form bar with its close mark, on the main colour.
class InvoiceBar : public EditAppBar {
public:
    explicit InvoiceBar(const QString& title)
        : EditAppBar(title, EditAppBar::WithCloseMark{})
    {
    }

protected:
    // Does not call the base paintEvent, so this fill replaces whatever the base would draw
    // itself. The title and the close mark are unaffected as long as they are child widgets, which
    // paint on their own.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), ColorManager::mainColor); }
};

QToolButton* sheetEntry(vendors::Icon icon, const QString& label, const QString& objectName)
{
    // Created without a parent; adding it to the sheet's layout gives it one.
    auto* entry = new QToolButton;
    entry->setObjectName(objectName);
    entry->setText(label);
    entry->setAccessibleName(label);
    entry->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    entry->setIcon(vendors::icon(icon, ColorManager::mainColor));
    entry->setIconSize(QSize(40, 40));
    entry->setAutoRaise(true);
    entry->setCursor(Qt::PointingHandCursor);
    entry->setFont(styles::dmSansFont(10, 500));
    return entry;
}

} // namespace

// ---- checks and values

std::optional<QString> VendorInvoiceFormScreen::checkAmount(const QString& text)
{
    // Checks in three stages: empty, not a whole number, negative. Text of blanks only is not
    // empty here, but trims to nothing and fails the pattern, so it gets the "valid number"
    // message. Zero passes, which the forms rely on for their "0" defaults.
    if (text.isEmpty())
        return QStringLiteral("This field is required");
    // Group 1 is the sign, group 2 a hexadecimal number with its prefix, group 3 a decimal one.
    // "12.5" and "1,000" do not match, since neither a decimal point nor a separator is allowed.
    static const QRegularExpression whole(QStringLiteral("^([+-]?)(?:(0[xX][0-9a-fA-F]+)|([0-9]+))$"));
    const auto m = whole.match(text.trimmed());
    bool ok = false;
    qlonglong value = 0;
    if (m.hasMatch()) {
        // "0x1F" fills group 2; mid(2) drops the prefix and "1F" is read in base 16 as 31. "42"
        // leaves group 2 empty and is read from group 3 in base 10. Digits too long for 64 bits
        // set ok to false and are refused like any other unreadable number.
        value = m.captured(2).isEmpty() ? m.captured(3).toLongLong(&ok, 10) : m.captured(2).mid(2).toLongLong(&ok, 16);
        if (m.captured(1) == QLatin1String("-"))
            value = -value;
    }
    if (!ok)
        return QStringLiteral("Please enter a valid number");
    if (value < 0)
        return QStringLiteral("Number must be positive");
    return std::nullopt;
}

QString VendorInvoiceFormScreen::dateText(const QDate& date)
{
    // Day and month are padded to two digits: 5 March 2024 becomes "05-03-2024". isoDate() splits
    // this very layout, so the two have to change together.
    return QStringLiteral("%1-%2-%3").arg(date.day(), 2, 10, QLatin1Char('0')).arg(date.month(), 2, 10, QLatin1Char('0')).arg(date.year());
}

QString VendorInvoiceFormScreen::isoDate(const QString& dateText)
{
    // Reads the parts as day, month, year: "05-03-2024" becomes "2024-03-05T00:00:00.000". An
    // empty text splits into one part and gives an empty result. So does an impossible day such as
    // "31-02-2024", or a part that is no number, which toInt() turns into 0.
    const QStringList parts = dateText.split(u'-');
    if (parts.size() != 3)
        return {};
    const QDate date(parts[2].toInt(), parts[1].toInt(), parts[0].toInt());
    if (!date.isValid())
        return {};
    return QDateTime(date, QTime(0, 0)).toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz"));
}

// ---- the form

VendorInvoiceFormScreen::VendorInvoiceFormScreen(Mode mode, const boost::json::object& invoice, QWidget* parent)
    : FormScreen(parent)
    , mode_(mode)
    , token_(api::storedToken())
    , storageBase_(CacheHelper::getString(QStringLiteral("link")).value_or(QString()) + QStringLiteral("storage/"))
{
    // This constructor runs before the derived ones set vendorId_, invoiceId_, refresh_ and the
    // send rules, so nothing here may depend on them. storageBase_ joins the cached link and
    // "storage/" without adding a slash between them, so the link has to bring its own.
    const bool editing = mode == Mode::Edit;
    auto* bar = new InvoiceBar(editing ? QStringLiteral("Edit Invoice") : QStringLiteral("New Invoice"));
    QVBoxLayout* column = entity::scrollingPage(
        this, bar, editing ? QStringLiteral("VendorInvoiceEditScreen") : QStringLiteral("VendorInvoiceCreateScreen"), 16,
        ColorManager::material::pureWhite);
    column->setSpacing(12);

    // Appends to the column at the moment of the call, so the order of the calls is the order on
    // screen.
    const auto field = [column](const QString& label, const QString& name, CustomTextFormField::Validator check) {
        auto* f = new CustomTextFormField({.label = label, .validator = std::move(check)});
        f->setObjectName(name);
        column->addWidget(f);
        return f;
    };
    number_ = field(QStringLiteral("Invoice Number"), QStringLiteral("invoiceNumberField"),
                    entity::required(QStringLiteral("This field is required")));

    column->addWidget(entity::label(QStringLiteral("Invoice date"), 14, 500));
    dateField_ = new QPushButton;
    dateField_->setObjectName(QStringLiteral("dateField"));
    dateField_->setIcon(vendors::icon(vendors::Icon::Calendar, ColorManager::mainColor));
    dateField_->setCursor(Qt::PointingHandCursor);
    dateField_->setFont(styles::dmSansFont(14));
    dateField_->setMinimumHeight(44);
    ui::setRole(dateField_, "vendor-date-button");
    connect(dateField_, &QPushButton::clicked, this, [this] { detach(_selectDate()); });
    column->addWidget(dateField_);

    tax_ = field(QStringLiteral("Tax"), QStringLiteral("taxField"), checkAmount);
    totalBeforeTax_ = field(QStringLiteral("Total before tax"), QStringLiteral("totalBeforeTaxField"), checkAmount);
    shipping_ = field(QStringLiteral("Shipping"), QStringLiteral("shippingField"), checkAmount);
    total_ = field(QStringLiteral("Total"), QStringLiteral("totalField"), checkAmount);

    // The attachment box: a tap anywhere opens the sheet.
    auto* attach = new TapCard;
    attach->setObjectName(QStringLiteral("attachBox"));
    attach->setAccessibleName(QStringLiteral("Files"));
    attach->setCursor(Qt::PointingHandCursor);
    auto* attachColumn = new QVBoxLayout(attach);
    attachColumn->setContentsMargins(0, 0, 0, 0);
    auto* inside = new QWidget;
    auto* insideColumn = new QVBoxLayout(inside);
    insideColumn->setContentsMargins(0, 4, 0, 4);
    auto* upload = new QLabel;
    upload->setPixmap(vendors::icon(vendors::Icon::Upload, ColorManager::mainColor).pixmap(36, 36));
    upload->setAlignment(Qt::AlignCenter);
    insideColumn->addWidget(upload);
    auto* click = entity::label(QStringLiteral("Click Here "), 14, 700, ColorManager::mainColor);
    click->setAlignment(Qt::AlignCenter);
    insideColumn->addWidget(click);
    auto* toAttach = entity::label(QStringLiteral(" to attach images."), 14, 400, ColorManager::material::grey);
    toAttach->setAlignment(Qt::AlignCenter);
    insideColumn->addWidget(toAttach);
    attachColumn->addWidget(entity::box(QStringLiteral("Files"), inside, ColorManager::primaryBTNColorYellow, Qt::AlignHCenter));
    connect(attach, &TapCard::tapped, this, &VendorInvoiceFormScreen::_showAttachmentDialog);
    attachBox_ = attach;
    column->addWidget(attach);

    // A stack of two pages whose order matters: showFilesArea() selects the "No images selected."
    // text as page 0 and the strip of rows as page 1.
    filesArea_ = new QStackedWidget;
    filesArea_->setObjectName(QStringLiteral("filesArea"));
    filesArea_->setMaximumHeight(200);
    auto* none = entity::label(QStringLiteral("No images selected."), 14, 400, ColorManager::material::grey);
    none->setObjectName(QStringLiteral("noImages"));
    none->setAlignment(Qt::AlignCenter);
    filesArea_->addWidget(none);
    auto* strip = new QScrollArea;
    strip->setObjectName(QStringLiteral("filesStrip"));
    strip->setFrameShape(QFrame::NoFrame);
    strip->setWidgetResizable(true);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* stripContent = new QWidget;
    stripContent->setObjectName(QStringLiteral("filesStripContent"));
    filesRow_ = new QHBoxLayout(stripContent);
    filesRow_->setContentsMargins(0, 0, 0, 0);
    filesRow_->setSpacing(8);
    strip->setWidget(stripContent);
    ui::setRole(strip, "vendor-files-strip");
    ui::setRole(stripContent, "vendor-files-strip");
    filesArea_->addWidget(strip);
    column->addWidget(filesArea_);

    // The same button serves both modes; addInvoice() and updateInvoice() start the same submit(),
    // so every save takes one path.
    send_ = new entity::SendButton(editing ? QStringLiteral("Save") : QStringLiteral("Create"), [this] { detach(submit()); });
    send_->button()->setFixedHeight(40);
    setSaveControl(send_);
    column->addWidget(send_);
    column->addStretch(1);

    if (editing) {
        number_->setText(json::textOr(invoice, "invoice_number"));
        // A stored date the form cannot read leaves the field on its hint and goes back as stored.
        if (const auto* date = invoice.if_contains("invoice_date")) {
            if (const QDateTime stored = date->is_string() ? vendors::dateTimeAsWritten(json::textOf(*date)) : QDateTime();
                stored.isValid())
                date_ = dateText(stored.date());
        }
        // Blank amounts become "0" because checkAmount() refuses an empty field; otherwise an
        // invoice stored without shipping, for example, could not be saved until the user typed
        // something there.
        const auto amount = [&invoice](const char* key) {
            const QString text = json::textOr(invoice, key);
            return text.isEmpty() ? QStringLiteral("0") : text;
        };
        tax_->setText(amount("tax"));
        totalBeforeTax_->setText(amount("total_before_tax"));
        shipping_->setText(amount("shipping"));
        total_->setText(amount("total"));
        // The stored record is set before filled() gets its function, because ownFields() reads it
        // for a date the field cannot show. The function uses ownFields() and not record(), whose
        // id is not known until the derived constructor has run.
        setEdited(invoice);
        filled([this] { return ownFields({}); });
        // Only strings become entries, marked as not picked so that write() sends their paths back
        // without an upload. Anything else in the list gets no row and is merged back in write().
        if (const auto* files = invoice.if_contains("files"); files && files->is_array())
            for (const auto& file : files->get_array())
                if (file.is_string())
                    entries_.append({json::textOf(file), false});
    } else {
        // Both forms keep the date as the text shown, so today's day is formatted here and turned
        // into the sent form only in ownFields().
        date_ = dateText(Clock::now().date());
        for (CustomTextFormField* f : {number_, tax_, totalBeforeTax_, shipping_, total_})
            f->setText(QStringLiteral("0"));
    }
    showDate();
    // The stretch must be in the row before the first addFileRow(), which inserts at count() - 1.
    // With the stretch alone that is index 0, with two rows it is index 2, so new rows land after
    // the old ones and before the stretch.
    filesRow_->addStretch(1);
    for (const Entry& entry : std::as_const(entries_))
        addFileRow(entry);
    showFilesArea();
    vendors::alignTextsToStart(this);
}

QStringList VendorInvoiceFormScreen::files() const
{
    QStringList paths;
    // Stored and picked paths come out mixed, in the order of the rows.
    for (const Entry& entry : entries_)
        paths.append(entry.path);
    return paths;
}

void VendorInvoiceFormScreen::appendFiles(const QStringList& paths)
{
    for (const QString& path : paths) {
        // Picked entries are local paths, which write() has to upload. The same path added twice
        // gives two rows but one upload, since the second one finds the stored path kept from the
        // first.
        entries_.append({path, true});
        addFileRow(entries_.last());
    }
    showFilesArea();
}

void VendorInvoiceFormScreen::removeFile(int index)
{
    // Also catches the -1 that indexOf() gives the remove button's handler when the row is no
    // longer listed.
    if (index < 0 || index >= entries_.size())
        return;
    // The entry and its row leave at the same index; if only one went, later taps would remove the
    // wrong file. A stored file dropped here is missing from the list that write() sends.
    entries_.removeAt(index);
    if (index < fileRows_.size()) {
        QWidget* row = fileRows_.takeAt(index);
        // Hiding and unparenting take the row out of the strip at once, while the deletion waits
        // for the event loop.
        row->hide();
        row->setParent(nullptr);
        row->deleteLater(); // its remove button may be the one being tapped
    }
    showFilesArea();
}

void VendorInvoiceFormScreen::setDate(const QDate& date)
{
    date_ = dateText(date);
    // Makes ownFields() send the chosen day, and distinguishes it from a day that was only loaded.
    // There is no way back to the unpicked state.
    datePicked_ = true;
    showDate();
}

void VendorInvoiceFormScreen::showDate()
{
    // date_ is empty only in the edit form, when the stored date is missing or unreadable; the
    // create form starts on today.
    dateField_->setText(date_.isEmpty() ? QStringLiteral("Select a date") : date_);
}

void VendorInvoiceFormScreen::showFilesArea()
{
    // Has to run after each change of entries_, as the page and the height both depend on whether
    // the list is empty: 60 pixels for the text, 200 for the rows.
    filesArea_->setCurrentIndex(entries_.isEmpty() ? 0 : 1);
    filesArea_->setFixedHeight(entries_.isEmpty() ? 60 : 200);
}

void VendorInvoiceFormScreen::addFileRow(const Entry& entry)
{
    // Builds the widget only; the caller has already put the entry into entries_. Rows are
    // appended in the same order as the entries, which keeps the indexes of both lists equal.
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("fileEntry"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    if (isImage(entry.path)) {
        // The loader is asked for exactly the label's size, 110 wide in the create form and 50 in
        // the edit form, so the picture fills the preview.
        const QSize size = mode_ == Mode::Create ? QSize(110, 200) : QSize(50, 200);
        auto* preview = new QLabel;
        preview->setObjectName(QStringLiteral("imagePreview"));
        preview->setFixedSize(size);
        preview->setAccessibleName(lastPart(entry.path));
        ui::setRole(preview, "vendor-image-preview");
        showInvoicePicture(preview, entry.path, entry.picked, storageBase_, size);
        row->addWidget(preview);
    } else {
        auto* file = new QWidget;
        file->setObjectName(QStringLiteral("filePreview"));
        auto* column = new QVBoxLayout(file);
        column->setContentsMargins(0, 0, 0, 0);
        auto* fileIcon = new QLabel;
        fileIcon->setPixmap(vendors::icon(vendors::Icon::File, ColorManager::material::grey).pixmap(40, 40));
        fileIcon->setAlignment(Qt::AlignCenter);
        column->addStretch(1);
        column->addWidget(fileIcon);
        auto* name = entity::label(lastPart(entry.path), 12);
        name->setObjectName(QStringLiteral("fileName"));
        name->setAlignment(Qt::AlignCenter);
        column->addWidget(name);
        column->addStretch(1);
        row->addWidget(file);
    }
    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("removeFileButton"));
    remove->setAccessibleName(QStringLiteral("Remove ") + lastPart(entry.path));
    remove->setIcon(vendors::icon(vendors::Icon::Delete, ColorManager::material::red));
    remove->setIconSize(QSize(22, 22));
    remove->setAutoRaise(true);
    remove->setCursor(Qt::PointingHandCursor);
    // The row finds its place when tapped: rows before it may have gone meanwhile.
    connect(remove, &QToolButton::clicked, this, [this, box] { removeFile(int(fileRows_.indexOf(box))); });
    row->addWidget(remove, 0, Qt::AlignTop);
    filesRow_->insertWidget(filesRow_->count() - 1, box); // before the closing stretch
    fileRows_.append(box);
}

boost::json::object VendorInvoiceFormScreen::record(const QStringList& files) const
{
    // write() uses this for an edit only. For a new invoice it starts from ownFields(), because
    // the child record adds the model and the vendor id itself.
    boost::json::object record;
    record["model"] = invoiceModel.toStdString();
    if (mode_ == Mode::Create)
        record["vendor_id"] = json::toJson(vendorId_);
    else
        record["id"] = json::toJson(invoiceId_);
    // ownFields() returns a temporary that the loop keeps alive, so its values can be moved out
    // instead of copied.
    for (auto& [key, value] : ownFields(files))
        record[key] = std::move(value);
    return record;
}

boost::json::object VendorInvoiceFormScreen::ownFields(const QStringList& files) const
{
    // Amounts go out as the text typed, not as JSON numbers. The date has three outcomes: the day
    // shown, the stored value as it was when the field shows none, or no key at all when the
    // record has no date either. write() passes no files and sets that key later, once the uploads
    // have given the stored paths.
    boost::json::object fields;
    fields["invoice_number"] = json::toJson(number_->text());
    // The day shown is sent (a stored clock time goes back as stored while untouched); a stored date the
    // field cannot show goes back as stored.
    if (mode_ == Mode::Create || datePicked_ || !date_.isEmpty())
        fields["invoice_date"] = json::toJson(isoDate(date_));
    else if (const auto* stored = storedRecord().if_contains("invoice_date"))
        fields["invoice_date"] = *stored;
    fields["tax"] = json::toJson(tax_->text());
    fields["total_before_tax"] = json::toJson(totalBeforeTax_->text());
    fields["shipping"] = json::toJson(shipping_->text());
    fields["total"] = json::toJson(total_->text());
    boost::json::array list;
    for (const QString& file : files)
        list.push_back(json::toJson(file));
    fields["files"] = std::move(list);
    // Comes last because it works on the finished set; a field added below it would miss this
    // step.
    keepUntouched(fields);
    return fields;
}

bool VendorInvoiceFormScreen::validate()
{
    // On failure the fields carry their own messages, and the bar adds the same words a refused
    // save would show.
    if (CustomTextFormField::validateForm(this))
        return true;
    snack(this, mode_ == Mode::Create ? QStringLiteral("Not created") : QStringLiteral("Not updated"));
    return false;
}

void VendorInvoiceFormScreen::setSaving(bool saving)
{
    FormScreen::setSaving(saving);
    // Each save gets a fresh handle, so a cancel from an earlier attempt cannot stop this one.
    // write() copies cancel_ and progress_ when it starts, so both have to be set before it runs.
    // The dialog appears only if a picked file still lacks a stored path: a retry after all
    // uploads succeeded shows none.
    if (saving) {
        // While files go up, a dialog with Cancel covers the form.
        cancel_ = std::make_shared<net::Cancellation>();
        if (std::any_of(entries_.cbegin(), entries_.cend(),
                        [this](const Entry& entry) { return entry.picked && !uploaded_->contains(entry.path); }))
            progress_ = uploads::showProgress(this, QStringLiteral("Uploading files..."), QStringLiteral("uploadingDialog"), cancel_);
    } else {
        // Runs at the end of every save, including those that opened no dialog.
        uploads::closeProgress(progress_);
    }
}

QCoro::Task<WriteOutcome> VendorInvoiceFormScreen::write()
{
    // Everything the save needs is taken now: the requests do not touch the form, which may close.
    QPointer<VendorInvoiceFormScreen> self(this);
    const QList<Entry> entries = entries_;
    const QString token = token_;
    const bool creating = mode_ == Mode::Create;
    const QString vendorId = vendorId_;
    // uploaded and stopped are copied as pointers, so what is written through them reaches the
    // form's own state: finished uploads are remembered for the next attempt, and the stop text is
    // there for outcomeTeller().
    const auto uploaded = uploaded_;
    const auto stopped = stopped_;
    const net::CancelHandle cancel = cancel_;
    const QPointer<QWidget> progress = progress_;
    // Taken at the start of the save and kept in the form too, so the later cache reload runs
    // under the same session mark, whether write() or refreshAndClose() does it.
    work_ = session::Work::now();
    const session::Work work = work_;
    // Without this, the stop text of an earlier attempt would be shown again for a later failure
    // of another kind.
    stopped->clear();
    const boost::json::object edited = storedRecord();
    // The create form's own keys go after the parent's (the child write puts "model" and "vendor_id" first).
    boost::json::object body = creating ? ownFields({}) : record({});
    boost::json::array files;
    // Uploads run one at a time and paths are collected in the order of the rows. With a stored
    // "a.pdf" and a picked "b.png", the list is "a.pdf" followed by the path the server gave for
    // "b.png".
    for (const Entry& entry : entries) {
        if (!entry.picked) {
            files.push_back(json::toJson(entry.path)); // a stored file the user kept
            continue;
        }
        // A picked file that has gone from disk since is logged and left out, and the save goes on
        // with the others.
        if (!QFileInfo(entry.path).isFile()) {
            api::console(QStringLiteral("File does not exist: ") + entry.path);
            continue;
        }
        if (const auto kept = uploaded->constFind(entry.path); kept != uploaded->constEnd()) {
            files.push_back(json::toJson(*kept)); // stored by an earlier attempt: not sent again
            continue;
        }
        api::console(QStringLiteral("Uploading file: ") + entry.path);
        writes::FileUpload file;
        file.filePath = entry.path;
        file.cancel = cancel;
        auto upload = writes::uploadFile(std::move(file), token);
        WriteOutcome outcome = co_await upload;
        // The first failed upload ends the save before any record is sent, so no invoice ever
        // names a file that did not arrive. Uploads that succeeded before it stay in the uploaded
        // map, and a retry carries on from there.
        if (!outcome.stored()) {
            api::console(QStringLiteral("Failed to upload file: %1. Status code: %2. Response: %3")
                             .arg(entry.path)
                             .arg(outcome.status)
                             .arg(outcome.bodyText()));
            if (writes::stopsSave(outcome))
                *stopped = writes::stoppedText(outcome);
            uploads::endCancel(progress);
            co_return outcome;
        }
        // Keyed by the local path, which is also what setSaving() looks up to decide on the
        // dialog.
        uploaded->insert(entry.path, writes::storedPath(outcome));
        files.push_back(json::toJson(writes::storedPath(outcome)));
    }
    // A stored entry no row shows goes back in its place, and a stored value that is no list as it is.
    body["files"] = creating ? boost::json::value(std::move(files)) : forms::withUnshown(edited, "files", std::move(files), isPath);
    // The uploads are over. The cancel handle was given to them alone, not to the record's request
    // below, so cancelling ends here.
    uploads::endCancel(progress);
    // The body is complete at this point and is moved away below, so the form has to be told now,
    // provided it still exists.
    if (self)
        sending(body);
    WriteOutcome outcome;
    if (creating) {
        const childrecords::Child child = newInvoice(vendorId, std::move(body));
        auto adding = childrecords::send(child, token);
        outcome = co_await adding;
        // While the form is alive, finish() leads to refreshAndClose(), which does this reload;
        // the check on self keeps it from running twice.
        if (outcome.stored() && !self) {
            // Nobody is left to say so: the vendor's cached invoices are brought up to date all the same.
            auto caching = childrecords::refreshChildList(childrecords::firstPageKey(child), work);
            co_await caching;
        }
    } else {
        CrudApi::Post edit;
        edit.path = QStringLiteral("editNote");
        edit.body = std::move(body);
        auto editing = CrudApi::post(token, std::move(edit));
        outcome = co_await editing;
    }
    if (!outcome.stored())
        api::console(creating ? QStringLiteral("Failed to add note") : QStringLiteral("Failed to update invoice"));
    co_return outcome;
}

ui::WriteNotice VendorInvoiceFormScreen::notice() const
{
    return mode_ == Mode::Create ? ui::WriteNotice::created(QStringLiteral("Invoice"))
                                 : ui::WriteNotice::updated(QStringLiteral("Invoice"));
}

forms::OutcomeTeller VendorInvoiceFormScreen::outcomeTeller() const
{
    // Captures the mode and the stopped_ pointer but not the form, so it can still report after
    // the form has closed. On failure the text of a stopped save comes first, then the general
    // wording for the mode.
    const bool creating = mode_ == Mode::Create;
    return [creating, stopped = stopped_](const ui::NoticeOwner& where, const WriteOutcome& outcome) {
        if (outcome.stored())
            snack(where, creating ? QStringLiteral("Created successfully") : QStringLiteral("Updated successfully"));
        else
            snack(where, !stopped->isEmpty() ? *stopped : creating ? QStringLiteral("Not created") : QStringLiteral("Not updated"));
    };
}

void VendorInvoiceFormScreen::showOutcome(const WriteOutcome& outcome)
{
    // saveEnded(false) comes from here, while saveEnded(true) comes from finish() for an edit and
    // from refreshAndClose() for a new invoice, so a stored save is not signalled twice.
    FormScreen::showOutcome(outcome);
    if (!outcome.stored())
        emit saveEnded(false);
}

void VendorInvoiceFormScreen::finish(const boost::json::object& record)
{
    // A new invoice: said stored first, then the vendor's cached invoices are brought up to date and shown
    // again before the form closes.
    if (mode_ == Mode::Create) {
        // The coroutine takes the record by value, so its copy outlives this call and the
        // reference passed in.
        detach(refreshAndClose(record));
        return;
    }
    emit saveEnded(true);
    FormScreen::finish(record);
}

QCoro::Task<> VendorInvoiceFormScreen::refreshAndClose(boost::json::object record)
{
    // Order matters: the cache is reloaded first, then the caller's refresh shows it, and only
    // then is the end signalled and the form closed. The members needed are read before the first
    // await, while the form surely exists.
    QPointer<VendorInvoiceFormScreen> self(this);
    // No second save while the invoices reload: the button keeps its ring, the upload dialog has gone.
    FormScreen::setSaving(true);
    const vendors::Refresh refresh = refresh_; // outlives the form while the reload runs
    QCoro::Task<> caching = childrecords::refreshChildList(childrecords::firstPageKey(newInvoice(vendorId_)), work_);
    co_await std::move(caching);
    // The callback is optional; without one only the cache is brought up to date.
    if (refresh) {
        QCoro::Task<> refreshing = refresh();
        co_await std::move(refreshing);
    }
    // The user may have left during either reload; from here on everything touches the form, so
    // this check has to stay in front.
    if (!self)
        co_return;
    // Calls the base directly, as above, since this class's own setSaving() would deal with the
    // upload dialog and the cancel handle, which this stage does not use.
    FormScreen::setSaving(false);
    emit saveEnded(true);
    FormScreen::finish(record);
}

void VendorInvoiceFormScreen::_showAttachmentDialog()
{
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("attachmentSheet"));
    sheet->setMaximumHeight(200);
    auto* row = new QHBoxLayout(sheet);
    row->setContentsMargins(16, 16, 16, 16);
    auto* files = sheetEntry(vendors::Icon::Upload, QStringLiteral("Add Files"), QStringLiteral("addFilesEntry"));
    auto* photo = sheetEntry(vendors::Icon::Camera, QStringLiteral("Take photo"), QStringLiteral("takePhotoEntry"));
    // The entry stays visible but cannot be tapped on a device without a camera.
    photo->setEnabled(capture::hasCamera());
    row->addStretch(1);
    row->addWidget(files);
    row->addStretch(1);
    row->addWidget(photo);
    row->addStretch(1);
    // The sheet closes before the picker starts, so the two never overlap; the photo entry does
    // the same. The form is the context of both connections, so they end with it.
    connect(files, &QToolButton::clicked, this, [this, sheet] {
        ui::closePopup(sheet);
        detach(_pickFiles());
    });
    connect(photo, &QToolButton::clicked, this, [this, sheet] {
        ui::closePopup(sheet);
        detach(_takePhoto());
    });
    detach(ui::showBottomSheet(this, sheet));
}

QCoro::Task<> VendorInvoiceFormScreen::_pickFiles()
{
    QPointer<VendorInvoiceFormScreen> self(this);
    auto picking = platform::pickFiles(this, platform::FileKind::Any);
    const QStringList paths = co_await picking;
    // Files picked once the save is on its way would not go with it.
    if (self && !paths.isEmpty() && takesInput())
        appendFiles(paths);
}

QCoro::Task<> VendorInvoiceFormScreen::_takePhoto()
{
    QPointer<VendorInvoiceFormScreen> self(this);
    auto taking = capture::take(this, capture::Kind::Photo);
    const capture::Result result = co_await taking;
    // Checked on its own because both the append and the state test below need a living form.
    if (!self)
        co_return;
    if (result.path && takesInput())
        appendFiles(QStringList(*result.path));
    else if (result.error.isEmpty())
        api::console(QStringLiteral("No photo taken."));
    else
        api::console(QStringLiteral("Error taking photo: ") + result.error);
}

QCoro::Task<> VendorInvoiceFormScreen::_selectDate()
{
    // Opens on today, whatever the field shows.
    QPointer<VendorInvoiceFormScreen> self(this);
    // Only the limits are passed and not the current date_, so reopening the picker does not start
    // from the day chosen before. Closing it without a choice leaves date_ and datePicked_ as they
    // were.
    auto picking = ui::pickDate(this, {.first = firstPickable(), .last = lastPickable()});
    const std::optional<QDate> picked = co_await std::move(picking);
    // A day picked once the save is on its way would show, but not go with it.
    if (self && picked && takesInput())
        setDate(*picked);
}

// ---- the two forms

VendorInvoiceCreateScreen::VendorInvoiceCreateScreen(QString vendorId, vendors::Refresh refresh, QWidget* parent)
    : VendorInvoiceFormScreen(Mode::Create, {}, parent)
{
    // Set after the base constructor has built the form, and in time for a save, which reads both.
    vendorId_ = std::move(vendorId);
    refresh_ = std::move(refresh);
}

QCoro::Task<> VendorInvoiceCreateScreen::addInvoice()
{
    // Hands back the task of submit() itself, so a caller can await the same save the button
    // starts.
    return submit();
}

VendorInvoiceEditScreen::VendorInvoiceEditScreen(QString invoiceId, boost::json::object invoice, QWidget* parent)
    : VendorInvoiceFormScreen(Mode::Edit, invoice, parent)
{
    // The rules have to be in place before the first save, when ownFields() runs over the finished
    // record.
    setSendRules(sendRules());
    invoiceId_ = std::move(invoiceId);
}

QCoro::Task<> VendorInvoiceEditScreen::updateInvoice()
{
    return submit();
}

const forms::SendRules& VendorInvoiceEditScreen::sendRules()
{
    // Covers each key that record() writes in edit mode, so a field added to ownFields() needs its
    // entry here as well. The table is built once and lives until the program ends, which makes
    // returning a reference sound.
    static const forms::SendRules rules = {
        {"model", forms::Sent::Own},           {"id", forms::Sent::Own},     {"invoice_number", forms::Sent::Text},
        {"invoice_date", forms::Sent::IsoDay}, {"tax", forms::Sent::Text},   {"total_before_tax", forms::Sent::Text},
        {"shipping", forms::Sent::Text},       {"total", forms::Sent::Text}, {"files", forms::Sent::Own},
    };
    return rules;
}
