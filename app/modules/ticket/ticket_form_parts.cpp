/*
 * Builds the page shared by the ticket forms and carries out the uploads that come before a ticket
 * is sent. The page side creates the bar, the text fields and two empty columns that the caller
 * fills, along with the button and the red error lines. On the upload side, pickedUploads turns
 * the picked files into ordered steps, uploadPicked works through them one file at a time, and
 * showNotAttached names the files that were left out. The map of stored uploads is shared with the
 * caller, so a later attempt can reuse what an earlier one stored.
 */
#include "modules/ticket/ticket_form_parts.h"

#include "Api/api_request.h"
#include "Api/write_outcome.h"
#include "core/json.h"
#include "shared/screen_parts/screen_writes.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/message_bar.h"
#include "ui/style_roles.h"
#include "widgets/appBar/screen_bars.h"
#include "ui/text.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ticketparts {

FormPage formPage(QWidget* screen, const QString& title, Qt::Alignment rowAlignment)
{
    // Must run first, because the next line inserts the bar into the layout that the screen has by
    // then.
    QScrollArea* scroll = detailsPage(screen);
    static_cast<QVBoxLayout*>(screen->layout())->insertWidget(0, new EditAppBar(title, screen));
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("formBody"));
    ui::setRole(body, "ticket-form-body");
    FormPage page{};
    page.body = body;
    page.column = new QVBoxLayout(body);
    page.column->setContentsMargins(16, 16, 16, 16);
    page.column->setSpacing(8);
    page.texts = addSubjectAndContent(page.column, body);
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    page.media = new QWidget(body);
    page.mediaColumn = new QVBoxLayout(page.media);
    page.mediaColumn->setContentsMargins(0, 0, 0, 0);
    page.mediaColumn->addWidget(heading(QStringLiteral("Media Support"), page.media));
    // The stretch factors 5 and 4 give the media column five ninths of the width left after
    // spacing.
    row->addWidget(page.media, 5, rowAlignment);
    page.choices = new QWidget(body);
    page.choiceColumn = new QVBoxLayout(page.choices);
    page.choiceColumn->setContentsMargins(0, 0, 0, 0);
    row->addWidget(page.choices, 4, rowAlignment);
    page.column->addLayout(row);
    // The scroll area takes ownership of the body here, after its layout is in place; a layout
    // added later would leave the body unsized.
    scroll->setWidget(body);
    return page;
}

QPushButton* wideButton(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setFixedHeight(46);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(styles::dmSansFont(15, 600));
    ui::setRole(button, "ticket-submit-button");
    return button;
}

// Returns true when the message is empty, so a check can show its result and report it in one
// call.
bool showFieldError(QLabel* error, const QString& message)
{
    error->setText(message);
    error->setVisible(!message.isEmpty());
    return message.isEmpty();
}

bool checkSubject(const QLineEdit* subject, QLabel* error)
{
    // The text is not trimmed, so a single space passes.
    return showFieldError(error, subject->text().isEmpty() ? QStringLiteral("Please enter a subject") : QString());
}

namespace {

const char* noun(TicketAttachments::Upload kind)
{
    switch (kind) {
    case TicketAttachments::Upload::Image:
        return "image";
    case TicketAttachments::Upload::Video:
        return "video";
    case TicketAttachments::Upload::File:
    case TicketAttachments::Upload::TicketFile:
        return "file";
    }
    return "file";
}

} // namespace

// The order of the steps matters: the results of uploadPicked are matched to them by index. A step
// without files stays in the list.
std::vector<UploadStep> pickedUploads(const TicketAttachments& attachments)
{
    using Form = TicketAttachments::Form;
    using Upload = TicketAttachments::Upload;
    if (attachments.form() == Form::CustomerCreate || attachments.form() == Form::CustomerEdit)
        return {{Upload::Image, attachments.newImages()}};
    const bool editing = attachments.form() == Form::StaffEdit;
    return {{Upload::Image, attachments.newImages()},
            {Upload::Video, attachments.newVideos()},
            {editing ? Upload::TicketFile : Upload::File, attachments.newDocuments()}};
}

QCoro::Task<UploadPass> uploadPicked(std::vector<UploadStep> steps, QString token, StoredUploads stored, UploadRules rules,
                                     net::CancelHandle cancel)
{
    UploadPass pass;
    // One list per step from the start, so the indexes hold even when a step has no files or the
    // pass ends early.
    pass.results.resize(steps.size());
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const TicketAttachments::Upload kind = steps[k].kind;
        for (const QString& path : steps[k].paths) {
            // The kind is part of the key, so one path picked as both video and document is
            // uploaded once for each.
            const QString key = QString::number(int(kind)) + u':' + path;
            if (stored->contains(key)) {
                pass.results[k].push_back(stored->value(key));
                continue;
            }
            // A missing file or a folder is left out without ending the pass, whatever the stop
            // rule.
            if (rules.checkFilesFirst && !QFileInfo(path).isFile()) {
                api::console(QStringLiteral("File does not exist: ") + path);
                pass.leftOut << TicketAttachments::fileNameOf(path);
                continue;
            }
            if (rules.announce)
                api::console(QStringLiteral("Uploading %1: ").arg(QLatin1String(noun(kind))) + path);
            auto upload = TicketAttachments::upload(kind, path, token, cancel);
            TicketAttachments::Result result = co_await upload;
            if (result.value) {
                stored->insert(key, *result.value);
                pass.results[k].push_back(*result.value);
                continue;
            }
            if (writes::stopsSave(result.outcome)) {
                // Cancelled or stalled: nothing is sent, and the next attempt sends what is not stored yet.
                pass.stopped = true;
                pass.failure = std::move(result);
                pass.failedPath = path;
                pass.failedKind = kind;
                co_return pass;
            }
            const int status = result.outcome.status;
            // Status 0 or 200 without a value does not count as refused. Under AtNoReply a 413
            // leaves the file out and goes on, while 0 ends the pass.
            const bool refused = status != 0 && status != 200;
            if (rules.announce && (refused || (status == 200 && !rules.checkFilesFirst)))
                api::console(QStringLiteral("Failed to upload %1: %2. Status code: %3. Response: %4")
                                 .arg(QLatin1String(noun(kind)), path)
                                 .arg(status)
                                 .arg(result.outcome.bodyText()));
            // Noted before the stop rule is applied, so the file that ends the pass is listed too,
            // unlike one that was cancelled or stalled.
            pass.leftOut << TicketAttachments::fileNameOf(path);
            if (rules.stop == UploadRules::Stop::AtFailure || (rules.stop == UploadRules::Stop::AtNoReply && !refused)) {
                pass.failure = std::move(result);
                pass.failedPath = path;
                pass.failedKind = kind;
                co_return pass;
            }
        }
    }
    co_return pass;
}

void showNotAttached(const ui::NoticeOwner& where, const QStringList& names)
{
    if (names.isEmpty())
        return;
    ui::SnackBar bar;
    bar.text = QStringLiteral("Not attached: ") + names.join(QStringLiteral(", "));
    bar.background = ColorManager::material::red;
    bar.duration = std::chrono::seconds(5);
    ui::showSnackBar(where, std::move(bar));
}

} // namespace ticketparts
