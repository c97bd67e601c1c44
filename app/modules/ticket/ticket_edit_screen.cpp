#include "modules/ticket/ticket_edit_screen.h"

#include "Api/api_request.h"
#include "Api/crud_api.h"
#include "Api/request_support.h"
#include "core/detach.h"
#include "core/json.h"
#include "core/logging.h"
#include "modules/login/progress_indicator.h"
#include "modules/ticket/ticket_attachments.h"
#include "modules/ticket/ticket_detail_parts.h"
#include "modules/ticket/ticket_form_parts.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "shared/screen_parts/html_text.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/outcome_messages.h"
#include "ui/text.h"

#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace ticketparts;

// ---- TicketEditChoice

TicketEditChoice::TicketEditChoice(const QString& label, std::optional<QString> held, bool appendsHeld, QWidget* parent)
    : QWidget(parent)
    , held_(std::move(held))
    , appendsHeld_(appendsHeld)
    , stack_(new QStackedWidget(this))
    , message_(ui::plainLabel({}, this))
    , box_(new QComboBox(this))
{
    setObjectName(label.toLower() + QStringLiteral("Choice"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(caption(label, this));
    auto* ring = new ProgressIndicator(stack_);
    ring->setObjectName(QStringLiteral("lookupRing"));
    stack_->addWidget(ring);
    message_->setObjectName(QStringLiteral("lookupMessage"));
    message_->setAlignment(startEdge() | Qt::AlignVCenter);
    message_->setWordWrap(true);
    stack_->addWidget(message_);
    box_->setObjectName(label.toLower() + QStringLiteral("Field"));
    box_->setAccessibleName(label);
    box_->setPlaceholderText(QStringLiteral("Select ") + label);
    stack_->addWidget(box_);
    stack_->setFixedHeight(box_->sizeHint().height());
    column->addWidget(stack_);
    connect(box_, &QComboBox::activated, this, [this](int index) { held_ = box_->itemData(index).toString(); });
}

void TicketEditChoice::setLookup(const TicketLookups::Outcome& outcome)
{
    if (!outcome.ok() || outcome.items.empty()) {
        message_->setText(outcome.ok() ? QStringLiteral("No data found") : QStringLiteral("Error: ") + outcome.error);
        stack_->setCurrentWidget(message_);
        return;
    }
    fillChoices(box_, outcome.items);
    // A stored value the lookup does not know stays shown and selectable.
    if (appendsHeld_ && held_ && box_->findData(*held_) < 0)
        box_->addItem(*held_, *held_);
    box_->setCurrentIndex(held_ ? box_->findData(*held_) : -1);
    stack_->setCurrentWidget(box_);
}

QString TicketEditChoice::message() const
{
    return stack_->currentWidget() == message_ ? message_->text() : QString();
}

bool TicketEditChoice::isPending() const
{
    return stack_->currentIndex() == 0;
}

// ---- TicketEditScreen

namespace {

// The record's value under the key as text; none when absent or null.
std::optional<QString> heldValue(const RecordMap& record, std::string_view key)
{
    const auto* value = record.if_contains(key);
    if (!value || value->is_null())
        return std::nullopt;
    return json::textOf(*value);
}

// The texts of the list under the key; an entry of another kind is written to the debug console and
// left out.
QStringList storedTexts(const RecordMap& record, std::string_view key)
{
    QStringList out;
    const auto* list = record.if_contains(key);
    if (!list || !list->is_array())
        return out;
    for (const auto& entry : list->get_array()) {
        if (entry.is_string())
            out << json::textOf(entry);
        else
            qCDebug(lcTickets).noquote() << QStringLiteral("Skipped a stored entry of \"%1\" that is not a text: %2")
                                                .arg(QLatin1String(key.data(), qsizetype(key.size())), json::textOf(entry));
    }
    return out;
}

// Why an upload failed, in a few words for the user.
QString reasonOf(const WriteOutcome& failed)
{
    if (failed.rateLimited)
        return QStringLiteral("too many attempts");
    if (failed.status != 0)
        return QStringLiteral("status %1").arg(failed.status);
    if (failed.message.startsWith(QLatin1String("File does not exist")))
        return QStringLiteral("the file does not exist");
    return failed.message;
}

} // namespace

TicketEditScreen::TicketEditScreen(RecordMap ticketRecord, QWidget* parent)
    : QWidget(parent)
    , baseUrl(api::baseUrl())
    , storageUrl(ticketparts::storageUrl())
    , record_(std::move(ticketRecord))
{
    setObjectName(QStringLiteral("TicketEditScreen"));
    const TicketFormPage page = buildTicketForm(this, QStringLiteral("Edit ") + textAt(record_, "ticket_number"),
                                                TicketAttachments::Form::StaffEdit, QStringLiteral("Save"), QStringLiteral("saveButton"));
    subject_ = page.texts.subject;
    content_ = page.texts.content;
    subjectError_ = page.texts.subjectError;
    attachments_ = page.attachments;
    save_ = page.button;
    page.column->addStretch(1);

    subject_->setText(textAt(record_, "subject"));
    const auto* content = record_.if_contains("content");
    openedText_ = content && content->is_string() ? htmlToText(json::textOf(*content)) : QString();
    content_->setPlainText(openedText_);
    storedImages_ = storedTexts(record_, "images");
    storedVideos_ = storedTexts(record_, "video");
    if (const auto* files = record_.if_contains("files"); files && files->is_array()) {
        for (const auto& entry : files->get_array()) {
            // Kept as the ticket holds it ("file", "size", "mime_type" …); a bare path is its "file".
            if (const auto* object = entry.if_object(); object && object->contains("file"))
                storedFiles_.push_back(entry);
            else if (entry.is_string())
                storedFiles_.push_back(boost::json::object{{"file", entry}});
            else
                qCDebug(lcTickets).noquote() << QStringLiteral("Skipped a stored file without \"file\": ") + json::textOf(entry);
        }
    }

    QWidget* column = page.choices->parentWidget();
    struct Field {
        const char* label;
        const char* key;
        bool appendsHeld;
        TicketLookupMember member;
    };
    for (const Field& field :
         {Field{"Employee", "employee_id", false, TicketLookups::editEmployees}, Field{"Team", "team_id", false, TicketLookups::editTeams},
          Field{"Status", "list_status", true, TicketLookups::statuses},
          Field{"Types", "list_ticket_types", true, TicketLookups::editTypes},
          Field{"Priority", "priority", false, TicketLookups::priorities}}) {
        auto* choice = new TicketEditChoice(QString::fromLatin1(field.label), heldValue(record_, field.key), field.appendsHeld, column);
        choices_.insert(QString::fromLatin1(field.label), choice);
        page.choices->addWidget(choice);
        page.choices->addSpacing(16);
        detach(fetchLookup(choice, field.member));
    }

    addStoredRows();
    connect(save_, &QPushButton::clicked, this, [this] { detach(updateTicket()); });
}

QCoro::Task<> TicketEditScreen::fetchLookup(TicketEditChoice* choice, TicketLookupMember member)
{
    QPointer<TicketEditChoice> guard(choice);
    auto load = TicketLookups::load(baseUrl, member);
    const TicketLookups::Outcome outcome = co_await load;
    if (guard)
        guard->setLookup(outcome);
}

void TicketEditScreen::addStoredRows()
{
    using Section = TicketAttachments::Section;
    attachments_->setStoredNone(Section::Images, QStringLiteral("No images Stored."), QStringLiteral("noStoredImages"));
    attachments_->setStoredNone(Section::Documents, QStringLiteral("No documents Stored."), QStringLiteral("noStoredFiles"));
    attachments_->setStoredNone(Section::Videos, QStringLiteral("No videos Stored."), QStringLiteral("noStoredVideos"));
    // Each row finds its place when tapped: rows before it may have gone meanwhile.
    const auto add = [this](Section section, auto make, void (TicketEditScreen::*remove)(int)) {
        auto row = std::make_shared<QWidget*>(nullptr);
        QList<QWidget*>& rows = storedRows_[int(section)];
        *row = make([this, row, remove, &rows] { (this->*remove)(int(rows.indexOf(*row))); });
        rows.append(*row);
        attachments_->addStoredRow(section, *row);
    };
    for (const QString& image : std::as_const(storedImages_))
        add(
            Section::Images,
            [&](std::function<void()> remove) {
                auto* picture = new MediaThumbnail(QUrl(mediaAddress(storageUrl, image)), 100);
                return TicketAttachments::pictureRow(picture, TicketAttachments::fileNameOf(image), QStringLiteral("removeStoredImage"),
                                                     std::move(remove), attachments_);
            },
            &TicketEditScreen::removeStoredImage);
    for (const auto& file : storedFiles_)
        add(
            Section::Documents,
            [&](std::function<void()> remove) {
                const QString path = textAt(file.as_object(), "file");
                return TicketAttachments::documentRow(TicketAttachments::fileNameOf(path), QStringLiteral("removeStoredFile"),
                                                      std::move(remove), attachments_);
            },
            &TicketEditScreen::removeStoredFile);
    for (const QString& video : std::as_const(storedVideos_))
        add(
            Section::Videos,
            [&](std::function<void()> remove) {
                return TicketAttachments::videoRow(TicketAttachments::fileNameOf(video), QStringLiteral("deleteStoredVideo"),
                                                   std::move(remove), attachments_);
            },
            &TicketEditScreen::removeStoredVideo);
}

void TicketEditScreen::dropStoredRow(int section, int index)
{
    QList<QWidget*>& rows = storedRows_[section];
    if (index >= 0 && index < rows.size())
        attachments_->dropStoredRow(TicketAttachments::Section(section), rows.takeAt(index));
}

QString TicketEditScreen::errorOf(const QString& field) const
{
    return field == QLatin1String("Subject") && !subjectError_->isHidden() ? subjectError_->text() : QString();
}

void TicketEditScreen::removeStoredImage(int index)
{
    if (index >= 0 && index < storedImages_.size()) {
        storedImages_.removeAt(index);
        dropStoredRow(int(TicketAttachments::Section::Images), index);
    }
}

void TicketEditScreen::removeStoredFile(int index)
{
    if (index >= 0 && index < int(storedFiles_.size())) {
        storedFiles_.erase(storedFiles_.begin() + index);
        dropStoredRow(int(TicketAttachments::Section::Documents), index);
    }
}

void TicketEditScreen::removeStoredVideo(int index)
{
    if (index >= 0 && index < storedVideos_.size()) {
        storedVideos_.removeAt(index);
        dropStoredRow(int(TicketAttachments::Section::Videos), index);
    }
}

QString TicketEditScreen::_convertToHtml(const QString& text)
{
    return QStringLiteral("<p>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QString TicketEditScreen::contentHtml() const
{
    const QString text = content_->toPlainText();
    if (text != openedText_)
        return _convertToHtml(text);
    // Unchanged: the formatting the ticket has is kept.
    const auto* stored = record_.if_contains("content");
    return stored && !stored->is_null() ? json::textOf(*stored) : _convertToHtml(QString());
}

RecordMap TicketEditScreen::editRecord(const boost::json::array& newImages, const boost::json::array& newVideos,
                                       const boost::json::array& newFiles) const
{
    const auto withNew = [](const QStringList& stored, const boost::json::array& added) {
        boost::json::array out;
        for (const QString& path : stored)
            out.emplace_back(path.toStdString());
        for (const auto& value : added)
            out.push_back(value);
        return out;
    };
    boost::json::array files = storedFiles_;
    for (const auto& value : newFiles)
        files.push_back(value);
    const auto held = [this](const char* label) { return choices_.value(QString::fromLatin1(label))->held(); };
    const auto orNull = [](const std::optional<QString>& value) {
        return value ? boost::json::value(value->toStdString()) : boost::json::value(nullptr);
    };
    RecordMap record;
    record["images"] = withNew(storedImages_, newImages);
    record["video"] = withNew(storedVideos_, newVideos);
    record["files"] = std::move(files);
    record["subject"] = subject_->text().toStdString();
    record["content"] = contentHtml().toStdString();
    record["employee_id"] = orNull(held("Employee"));
    record["team_id"] = orNull(held("Team"));
    record["list_status"] = held("Status").value_or(QStringLiteral(" ")).toStdString();
    record["list_ticket_types"] = held("Types").value_or(QStringLiteral(" ")).toStdString();
    record["priority"] = orNull(held("Priority"));
    return record;
}

QString TicketEditScreen::failureOf(int kind, const QString& path, const WriteOutcome& outcome)
{
    using Upload = TicketAttachments::Upload;
    if (outcome.status == 0 && outcome.message.startsWith(QLatin1String("File does not exist: ")))
        return outcome.message;
    const bool image = Upload(kind) == Upload::Image;
    QString inner;
    if (outcome.status != 0 && outcome.status != 200) {
        const char* noun = image ? "image" : Upload(kind) == Upload::Video ? "video" : "file";
        inner = QStringLiteral("Failed to upload %1: %2. Status code: %3").arg(QLatin1String(noun), path).arg(outcome.status);
    } else if (outcome.status == 200) {
        inner = image                       ? QStringLiteral("The reply holds no imageUrl")
            : Upload(kind) == Upload::Video ? QStringLiteral("The reply is not a stored path")
                                            : QStringLiteral("The reply is not a JSON object");
    } else {
        inner = outcome.message;
    }
    return image ? QStringLiteral("Error uploading image: %1. Error: %2").arg(path, inner) : inner;
}

QCoro::Task<> TicketEditScreen::updateTicket()
{
    if (saving_)
        co_return;
    QPointer<TicketEditScreen> self(this);
    const QString token = api::storedToken();
    if (!checkSubject(subject_, subjectError_))
        co_return;
    saving_ = true;
    const auto cancel = std::make_shared<net::Cancellation>();
    QPointer<QWidget> progress = showProgress(this, QStringLiteral("Updating Ticket..."), QStringLiteral("updatingDialog"), cancel);
    UploadRules rules;
    rules.stop = UploadRules::Stop::AtFailure;
    rules.announce = false;
    auto uploading = uploadPicked(pickedUploads(*attachments_), token, uploaded_, rules, cancel);
    const UploadPass pass = co_await uploading;
    if (!self || pass.failure) {
        delete progress;
        if (!self)
            co_return;
        // Nothing is sent; what is stored already is not sent again by the next Save.
        saving_ = false;
        if (pass.stopped) {
            showStopped(this, pass.failure->outcome);
            co_return;
        }
        qCDebug(lcTickets).noquote() << QStringLiteral("Error: ") + failureOf(int(pass.failedKind), pass.failedPath, pass.failure->outcome);
        ui::SnackBar bar;
        bar.text = QStringLiteral("Could not upload %1 (%2). The ticket was not saved.")
                       .arg(TicketAttachments::fileNameOf(pass.failedPath), reasonOf(pass.failure->outcome));
        bar.background = ColorManager::material::red;
        bar.duration = std::chrono::seconds(5);
        ui::showSnackBar(this, std::move(bar));
        co_return;
    }
    endCancel(progress);
    auto editing = CrudApi::edit(token, QStringLiteral("Ticket"), textAt(record_, "id"),
                                 editRecord(pass.results[0], pass.results[1], pass.results[2]));
    const WriteOutcome outcome = co_await editing;
    delete progress;
    if (!self)
        co_return;
    saving_ = false;
    ui::showWriteOutcome(this, outcome, ui::WriteNotice::updated(QStringLiteral("Ticket")));
    if (!outcome.stored())
        co_return; // everything typed and picked stays for another try
    emit saved();
    if (auto* navigator = ui::Navigator::of(this))
        navigator->removeRouteOf(this);
}
