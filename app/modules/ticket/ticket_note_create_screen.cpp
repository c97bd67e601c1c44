#include "modules/ticket/ticket_note_create_screen.h"
#include "core/logging.h"
#include "Api/api_request.h"
#include "Api/crud_api.h"

#include "Api/sync_cache.h"
#include "core/detach.h"
#include "core/json.h"
#include "modules/messages_errors/uploading_message.h"
#include "shared/forms/unsent_text.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "shared/screen_parts/screen_writes.h"
#include "ui/navigator.h"
#include "ui/page_parts.h"
#include "ui/outcome_messages.h"
#include "ui/style_roles.h"
#include "widgets/appBar/screen_bars.h"

#include <QDebug>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// The module map of the ticket's notes page, never loaded.
boost::json::array notesModules(const RecordMap& ticket)
{
    return boost::json::array{
        boost::json::object{{"dataKey", TicketNotesCreateScreen::notesKey(ticket).toStdString()}, {"lastUpdated", nullptr}}};
}

// The words of the note's outcome; `kept`: the screen was left, and the note is kept for the next one.
ui::WriteNotice noteNotice(bool kept)
{
    ui::WriteNotice notice{QStringLiteral("add"), QStringLiteral("note"), QStringLiteral("Note added")};
    if (kept)
        notice.unstoredAfter = QStringLiteral("Your note is back in the note field when you add a note to this ticket again.");
    return notice;
}

QString notePlace(const RecordMap& ticket)
{
    return QStringLiteral("ticket-note:") + TicketNotesCreateScreen::notesKey(ticket);
}

} // namespace

TicketNotesCreateScreen::TicketNotesCreateScreen(RecordMap ticketRecord, NotesReload onNoteAdded, QWidget* parent)
    : QWidget(parent)
    , ticket_(std::move(ticketRecord))
    , onNoteAdded_(std::move(onNoteAdded))
{
    QVBoxLayout* page = ui::plainPage(this, QStringLiteral("TicketNotesCreateScreen"));
    page->addWidget(new EditAppBar(QStringLiteral("New Note"), EditAppBar::WithCloseMark{}, this));

    auto* holder = new QWidget(this);
    body_ = new QStackedLayout(holder);
    page->addWidget(holder, 1);

    form_ = new QWidget(holder);
    auto* column = new QVBoxLayout(form_);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    field_ = new QPlainTextEdit(form_);
    field_->setObjectName(QStringLiteral("noteField"));
    field_->setPlaceholderText(QStringLiteral("Enter note"));
    field_->setAccessibleName(QStringLiteral("Note"));
    field_->setFont(styles::dmSansFont(15));
    field_->setFixedHeight(QFontMetrics(field_->font()).lineSpacing() * 4 + 20);
    ui::setRole(field_, "ticket-note-field");
    column->addWidget(field_);
    add_ = new QPushButton(QStringLiteral("Add"), form_);
    add_->setObjectName(QStringLiteral("addButton"));
    add_->setCursor(Qt::PointingHandCursor);
    add_->setFixedHeight(44);
    add_->setFont(styles::dmSansFont(15, 600));
    ui::setRole(add_, "ticket-note-add");
    add_->hide();
    column->addWidget(add_);
    column->addStretch(1);
    body_->addWidget(form_);
    uploading_ = new UploadingMessage(holder);
    body_->addWidget(uploading_);

    connect(field_, &QPlainTextEdit::textChanged, this, [this] {
        noteText_ = field_->toPlainText();
        add_->setVisible(!noteText_.isEmpty());
    });
    connect(add_, &QPushButton::clicked, this, [this] {
        if (!isUploading_ && !noteText_.isEmpty())
            detach(addNote());
    });
    // A note that was not sent when this ticket's note screen was left last comes back.
    if (const auto kept = forms::takeUnsent(notePlace(ticket_)))
        field_->setPlainText(*kept);
}

TicketNotesCreateScreen::~TicketNotesCreateScreen() = default;

RecordMap TicketNotesCreateScreen::noteBody(const RecordMap& ticket, const QString& text)
{
    const auto* id = ticket.if_contains("id");
    RecordMap body;
    body["model"] = "TicketNote";
    body["ticket_id"] = id ? *id : boost::json::value(nullptr);
    body["notes"] = text.toStdString();
    return body;
}

QString TicketNotesCreateScreen::notesKey(const RecordMap& ticket)
{
    const auto* id = ticket.if_contains("id");
    return QStringLiteral("TicketNoteModelIdTicket_id") + (id ? json::textOf(*id) : QStringLiteral("null")) + QStringLiteral("P1");
}

void TicketNotesCreateScreen::setUploading(bool uploading)
{
    isUploading_ = uploading;
    body_->setCurrentWidget(uploading ? uploading_ : form_);
}

QCoro::Task<> TicketNotesCreateScreen::addNote()
{
    QPointer<TicketNotesCreateScreen> self(this);
    // Where the outcome is told, and what comes after a stored note, however the screen is left meanwhile.
    const ui::NoticeOwner startedBy = ui::NoticeOwner::of(this);
    const session::Work work = session::Work::now();
    const RecordMap ticket = ticket_;
    const QString text = noteText_;
    const NotesReload reload = onNoteAdded_;
    setUploading(true);
    CrudApi::Post write;
    write.path = QStringLiteral("addNote");
    write.body = noteBody(ticket, text);
    const QString token = api::storedToken();
    const WriteOutcome outcome = co_await CrudApi::post(token, std::move(write));
    // Left while the note was on its way (gone, or off the navigator and about to go).
    const bool left = !self || !ui::Navigator::of(self.data());
    if (!outcome.stored()) {
        qCDebug(lcTickets) << "Failed to add note";
        // The text stays: in the field of the screen still open, else kept for the next one.
        if (left)
            forms::keepUnsent(notePlace(ticket), text, work);
        ui::showWriteOutcome(startedBy, outcome, noteNotice(left));
        if (self && !left)
            setUploading(false);
        co_return;
    }
    // Stored: the ticket's notes show it, whether the screen is still open or not.
    auto refresh = SyncCache::loadModulesData(notesModules(ticket), work);
    co_await refresh;
    if (reload && !work.ended()) {
        auto reloading = reload();
        co_await reloading;
    }
    if (!self || !ui::Navigator::of(self.data()))
        co_return;
    if (auto* navigator = ui::Navigator::of(this))
        navigator->removeRouteOf(this);
}
