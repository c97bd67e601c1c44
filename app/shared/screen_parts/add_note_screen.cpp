/*
 * Shows a note field and its button, posts the typed text together with the fixed keys of the
 * options, and refreshes the cached first page of notes once the note is stored. A click and
 * addNote() take the same path through submit(), which the base class runs with the steps
 * overridden here. The stack shows the form on page 0 and the uploading message on page 1. Unsent
 * text is filed under place(), so taking it back and handing it over must use the same key.
 */
#include "shared/screen_parts/add_note_screen.h"
#include "Api/crud_api.h"

#include "Api/api_request.h"
#include "Api/api_types.h"
#include "Api/sync_cache.h"
#include "core/detach.h"
#include "modules/messages_errors/uploading_message.h"
#include "shared/forms/unsent_text.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "shared/screen_parts/screen_writes.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/style_roles.h"
#include "widgets/appBar/screen_bars.h"
#include "ui/text.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

AddNoteScreen::AddNoteScreen(Options options, QWidget* parent)
    : FormScreen(parent)
    , options_(std::move(options))
{
    setObjectName(QStringLiteral("AddNoteScreen"));
    setAutoFillBackground(true);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new EditAppBar(options_.title, this));

    pages_ = new QStackedWidget(this);
    auto* form = new QWidget(pages_);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    note_ = new QPlainTextEdit(form);
    note_->setObjectName(QStringLiteral("noteField"));
    note_->setPlaceholderText(options_.hint);
    note_->setFont(styles::dmSansFont(14));
    ui::setRole(note_, "note-add-text");
    const int lineHeight = note_->fontMetrics().lineSpacing();
    // The height follows the font: a line spacing of 18 with 4 lines gives 18 * 4 + 24 = 96
    // pixels.
    note_->setFixedHeight(lineHeight * options_.lines + 24);
    column->addWidget(note_);
    error_ = ui::plainLabel({}, form);
    error_->setObjectName(QStringLiteral("noteError"));
    ui::setRole(error_, "note-add-error");
    error_->hide();
    column->addWidget(error_);
    add_ = new QPushButton(options_.button, form);
    add_->setObjectName(QStringLiteral("addNoteButton"));
    add_->setCursor(Qt::PointingHandCursor);
    ui::setRole(add_, "note-add-button");
    add_->hide(); // shown only while there is a note
    column->addWidget(add_);
    column->addStretch(1);
    pages_->addWidget(form);
    pages_->addWidget(new UploadingMessage(pages_));
    page->addWidget(pages_, 1);

    // Connected before the unsent text is put back below, so that setPlainText() also brings up
    // the button. Blanks count as text, since nothing is trimmed.
    connect(note_, &QPlainTextEdit::textChanged, this, [this] {
        const bool hasText = !note_->toPlainText().isEmpty();
        add_->setVisible(hasText);
        add_->setEnabled(hasText && !isSaving());
        if (hasText)
            error_->hide();
    });
    connect(add_, &QPushButton::clicked, this, [this] { detach(submit()); });
    // A note that was not sent when the record's add-note form was left last comes back.
    if (const auto kept = forms::takeUnsent(place()))
        note_->setPlainText(*kept);
}

// The note's key is written last, so it wins over an equal key among the fixed ones.
boost::json::object AddNoteScreen::body() const
{
    boost::json::object body = options_.record;
    body[options_.noteKey] = note_->toPlainText().toStdString();
    return body;
}

void AddNoteScreen::setSaving(bool saving)
{
    FormScreen::setSaving(saving);
    pages_->setCurrentIndex(saving ? 1 : 0);
    add_->setEnabled(!saving && !note_->toPlainText().isEmpty());
}

QCoro::Task<> AddNoteScreen::addNote()
{
    return submit();
}

// The error shown here goes away through the textChanged handler as soon as the field holds text.
bool AddNoteScreen::validate()
{
    if (!note_->toPlainText().isEmpty())
        return true;
    error_->setText(options_.emptyText);
    error_->show();
    return false;
}

// Everything needed after the post is taken before the first co_await, and no member is touched
// after it, because the form can be destroyed while the request runs.
QCoro::Task<WriteOutcome> AddNoteScreen::write()
{
    const QString cacheKey = options_.cacheKey; // the form may be gone when the post answers
    // Taken before the post, so the refresh counts as work of the session that sent the note.
    const session::Work work = session::Work::now();
    CrudApi::Post post;
    post.path = QStringLiteral("addNote");
    post.body = sending(body());
    auto posting = CrudApi::post(api::storedToken(), std::move(post));
    WriteOutcome outcome = co_await std::move(posting);
    if (!outcome.stored())
        co_return outcome;
    boost::json::array modules;
    modules.push_back(moduleMap(cacheKey));
    auto refresh = SyncCache::loadModulesData(std::move(modules), work);
    // The result of the refresh is dropped: a stored note is reported as stored even when its list
    // could not be reloaded.
    co_await refresh;
    co_return outcome;
}

QString AddNoteScreen::place() const
{
    return QStringLiteral("note:") + options_.cacheKey;
}

// Copies the field's text at the time of the call, so the teller does not need the field later.
forms::OutcomeTeller AddNoteScreen::outcomeTeller() const
{
    // Refused, the text stays: in the field while the form is open, else for the record's next form.
    ui::WriteNotice notice;
    notice.failedText = options_.failedText;
    notice.storedText = options_.storedText;
    return forms::noteTeller(std::move(notice), place(), note_->toPlainText(), forms::noteKeptAfter(options_.recordName));
}

void AddNoteScreen::finish(const boost::json::object& record)
{
    // Emitted before the base class finishes, so directly connected slots run while the form is
    // still there.
    emit created();
    FormScreen::finish(record);
}
