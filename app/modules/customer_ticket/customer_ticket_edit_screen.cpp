#include "modules/customer_ticket/customer_ticket_edit_screen.h"

#include "Api/api_request.h"
#include "Api/crud_api.h"
#include "Api/request_support.h"
#include "core/detach.h"
#include "core/json.h"
#include "modules/login/progress_indicator.h"
#include "modules/ticket/ticket_attachments.h"
#include "modules/ticket/ticket_detail_parts.h"
#include "modules/ticket/ticket_form_parts.h"
#include "modules/ticket/ticket_lookups.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/navigator.h"
#include "ui/outcome_messages.h"
#include "ui/style_roles.h"
#include "ui/text.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace ticketparts;

namespace {

const QString portalTicketModel = QStringLiteral("CustomerTicket");

// The text of a plain value under the key: empty when absent or null, none for a list or an object.
std::optional<QString> plainTextAt(const RecordMap& record, std::string_view key)
{
    const auto* value = record.if_contains(key);
    if (!value || value->is_null())
        return QString();
    if (value->is_object() || value->is_array())
        return std::nullopt;
    return json::textOf(*value);
}

} // namespace

CustomerTicketEditScreen::CustomerTicketEditScreen(RecordMap ticket, QWidget* parent)
    : QWidget(parent)
    , baseUrl(api::baseUrl())
    , storageUrl(ticketparts::storageUrl())
    , ticket_(std::move(ticket))
{
    setObjectName(QStringLiteral("CustomerTicketEditScreen"));
    const FormPage page = formPage(this, QStringLiteral("Edit ") + textAt(ticket_, "ticket_number"), Qt::AlignTop);
    subject_ = page.texts.subject;
    content_ = page.texts.content;
    subjectError_ = page.texts.subjectError;
    QWidget* media = page.media;
    QWidget* choices = page.choices;

    // The media area: the attach control, then the stored and the new pictures, scrolling in a box of
    // fixed height.
    auto* mediaScroll = new QScrollArea(media);
    mediaScroll->setObjectName(QStringLiteral("mediaScroll"));
    mediaScroll->setWidgetResizable(true);
    mediaScroll->setFrameShape(QFrame::NoFrame);
    mediaScroll->setFixedHeight(340);
    auto* mediaContent = new QWidget;
    mediaContent->setObjectName(QStringLiteral("mediaContent"));
    ui::setRole(mediaContent, "ticket-media-content");
    auto* contentColumn = new QVBoxLayout(mediaContent);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    attachments_ = new TicketAttachments(TicketAttachments::Form::CustomerEdit, mediaContent);
    // The stored pictures, then the new ones; each row comes and goes on its own, so that no picture is
    // fetched or decoded again when another one changes.
    attachments_->setPictureRows([this](const QString& path, std::function<void()> remove, QWidget* parent) {
        return pictureLine(QUrl::fromLocalFile(path), TicketAttachments::fileNameOf(path), false, std::move(remove), parent);
    });
    contentColumn->addWidget(attachments_);
    contentColumn->addStretch(1);
    mediaScroll->setWidget(mediaContent);
    page.mediaColumn->addWidget(borderedBox(mediaScroll, QStringLiteral("mediaBox"), media));

    // The choice lists: a ring while the lookup runs, its failure or "No data found", else the list.
    QVBoxLayout* choiceColumn = page.choiceColumn;
    QString* held[] = {&chosenType, &chosenPriority};
    const QString labels[] = {QStringLiteral("Types"), QStringLiteral("Priority")};
    for (int i = 0; i < 2; ++i) {
        Choice& choice = choices_[i];
        choice.label = labels[i];
        choice.chosen = held[i];
        choiceColumn->addWidget(caption(choice.label, choices));
        choice.stack = new QStackedWidget(choices);
        choice.stack->setObjectName(choice.label.toLower() + QStringLiteral("Choice"));
        auto* ring = new QWidget(choice.stack);
        auto* ringRow = new QHBoxLayout(ring);
        ringRow->setContentsMargins(0, 0, 0, 0);
        ringRow->addWidget(new ProgressIndicator(ring, 28), 0, Qt::AlignCenter);
        choice.stack->addWidget(ring);
        choice.notice = ui::plainLabel({}, choice.stack);
        choice.notice->setObjectName(choice.label.toLower() + QStringLiteral("Notice"));
        choice.notice->setWordWrap(true);
        choice.notice->setAlignment(startEdge() | Qt::AlignVCenter);
        choice.stack->addWidget(choice.notice);
        choice.box = new QComboBox(choice.stack);
        choice.box->setObjectName(choice.label.toLower() + QStringLiteral("Field"));
        choice.box->setAccessibleName(choice.label);
        choice.stack->addWidget(choice.box);
        choice.stack->setFixedHeight(40);
        connect(choice.box, &QComboBox::currentIndexChanged, this, [this, i](int index) {
            if (index >= 0)
                *choices_[i].chosen = choices_[i].box->itemData(index).toString();
        });
        choiceColumn->addWidget(choice.stack);
        choiceColumn->addSpacing(16);
    }
    choiceColumn->addStretch(1);

    save_ = wideButton(QStringLiteral("Save"), QStringLiteral("saveButton"), page.body);
    page.column->addWidget(save_);
    page.column->addStretch(1);
    connect(save_, &QPushButton::clicked, this, [this] { detach(updateTicket()); });

    readTicket();
    for (const QString& image : std::as_const(storedImages)) {
        // The row finds its place when tapped: rows before it may have gone meanwhile.
        auto row = std::make_shared<QWidget*>(nullptr);
        *row = pictureLine(
            QUrl(mediaAddress(storageUrl, image)), fileTitle(image), true,
            [this, row] { removeStoredImage(int(storedRows_.indexOf(*row))); }, attachments_);
        storedRows_.append(*row);
        attachments_->addStoredRow(TicketAttachments::Section::Images, *row);
    }
    detach(fetchTypesTicket());
    detach(fetchPriorityTicket());
}

void CustomerTicketEditScreen::readTicket()
{
    // Each value is read on its own: one of an unexpected kind is reported and leaves the others as they
    // are, so that a save does not drop what could not be shown.
    const auto report = [](const char* key) {
        api::console(QStringLiteral("Error: the ticket's \"%1\" is not a plain value").arg(QLatin1String(key)));
    };
    const auto read = [&](const char* key, auto apply) {
        if (const auto text = plainTextAt(ticket_, key))
            apply(*text);
        else
            report(key);
    };
    read("subject", [this](const QString& text) { subject_->setText(text); });
    read("content", [this](const QString& text) { content_->setPlainText(text); });
    if (const auto* images = ticket_.if_contains("images"); images && !images->is_null() && !images->is_array())
        report("images");
    storedImages = texts(ticket_, "images");
    read("list_ticket_types", [this](const QString& text) { chosenType = text; });
    read("priority", [this](const QString& text) { chosenPriority = text; });
}

QComboBox* CustomerTicketEditScreen::choiceField(const QString& label) const
{
    for (const Choice& choice : choices_)
        if (choice.label == label)
            return choice.box;
    return nullptr;
}

QString CustomerTicketEditScreen::choiceNotice(const QString& label) const
{
    for (const Choice& choice : choices_)
        if (choice.label == label && choice.stack->currentWidget() == choice.notice)
            return choice.notice->text();
    return {};
}

QString CustomerTicketEditScreen::subjectError() const
{
    return subjectError_->isHidden() ? QString() : subjectError_->text();
}

void CustomerTicketEditScreen::removeStoredImage(int index)
{
    if (index >= 0 && index < storedImages.size()) {
        storedImages.removeAt(index);
        if (index < storedRows_.size())
            attachments_->dropStoredRow(TicketAttachments::Section::Images, storedRows_.takeAt(index));
    }
}

QWidget* CustomerTicketEditScreen::pictureLine(const QUrl& address, const QString& name, bool stored, std::function<void()> remove,
                                               QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setObjectName(stored ? QStringLiteral("storedImageRow") : QStringLiteral("newImageRow"));
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new MediaThumbnail(address, 50, line), 0, Qt::AlignTop);
    auto* button = TicketAttachments::removeButton(stored ? QStringLiteral("removeStoredImage") : QStringLiteral("removeNewImage"), name,
                                                   line);
    connect(button, &QToolButton::clicked, line, std::move(remove));
    h->addWidget(button, 0, Qt::AlignTop);
    h->addStretch(1);
    return line;
}

RecordMap CustomerTicketEditScreen::editRecord(const QStringList& images, const QString& subject, const QString& content,
                                               const QString& type, const QString& priority)
{
    return ticketRecord(images, subject, content, {{"list_ticket_types", type}, {"priority", priority}});
}

QCoro::Task<> CustomerTicketEditScreen::fetchTypesTicket()
{
    co_await fillChoice(0);
}

QCoro::Task<> CustomerTicketEditScreen::fetchPriorityTicket()
{
    co_await fillChoice(1);
}

QCoro::Task<> CustomerTicketEditScreen::fillChoice(int which)
{
    QPointer<CustomerTicketEditScreen> self(this);
    auto load = TicketLookups::load(baseUrl, which == 0 ? TicketLookups::types : TicketLookups::priorities);
    const TicketLookups::Outcome outcome = co_await load;
    if (!self)
        co_return;
    Choice& choice = choices_[which];
    if (!outcome.ok() || outcome.items.empty()) {
        choice.notice->setText(outcome.ok() ? QStringLiteral("No data found") : QStringLiteral("Error: ") + outcome.error);
        choice.stack->setCurrentWidget(choice.notice);
        co_return;
    }
    // The held value is chosen when an entry carries it; otherwise nothing is, and it is still sent.
    const QString held = *choice.chosen;
    fillChoices(choice.box, outcome.items);
    choice.box->setCurrentIndex(choice.box->findData(held));
    *choice.chosen = held;
    choice.stack->setCurrentWidget(choice.box);
}

QCoro::Task<> CustomerTicketEditScreen::updateTicket()
{
    if (saving_)
        co_return;
    QPointer<CustomerTicketEditScreen> self(this);
    const QString token = api::storedToken();
    if (!checkSubject(subject_, subjectError_))
        co_return;
    saving_ = true;
    const auto cancel = std::make_shared<net::Cancellation>();
    QPointer<QWidget> progress = showProgress(this, QStringLiteral("Updating Ticket..."), QStringLiteral("updatingDialog"), cancel);
    const ui::WriteNotice notice = ui::WriteNotice::updated(portalTicketModel);

    UploadRules rules;
    rules.stop = UploadRules::Stop::AtNoReply;
    rules.checkFilesFirst = true;
    auto uploading = uploadPicked(pickedUploads(*attachments_), token, uploaded_, rules, cancel);
    const UploadPass pictures = co_await uploading;
    if (!self) {
        delete progress;
        co_return;
    }
    if (pictures.failure) {
        // Nothing is sent; the pictures stored so far are kept for the next attempt.
        delete progress;
        saving_ = false;
        if (pictures.stopped) {
            showStopped(this, pictures.failure->outcome);
            co_return;
        }
        // No reply, or a reply that names no stored picture.
        const WriteOutcome& got = pictures.failure->outcome;
        const WriteOutcome failed = got.notReached() ? got : WriteOutcome::notReachedFor(QStringLiteral("The reply names no stored image"));
        api::console(QStringLiteral("Error: ") + failed.message);
        ui::showWriteOutcome(this, failed, notice);
        co_return;
    }
    endCancel(progress);
    const QStringList images = storedImages + textsOf(pictures.results[0]);
    auto editing = CrudApi::edit(token, portalTicketModel, textAt(ticket_, "id"),
                                 editRecord(images, subject_->text(), content_->toPlainText(), chosenType, chosenPriority));
    const WriteOutcome outcome = co_await editing;
    delete progress;
    if (!self)
        co_return;
    saving_ = false;
    ui::showWriteOutcome(this, outcome, notice);
    if (!outcome.stored())
        co_return; // everything typed, chosen and picked stays for another try
    showNotAttached(this, pictures.leftOut);
    if (auto* navigator = ui::Navigator::of(this))
        navigator->removeRouteOf(this);
}
