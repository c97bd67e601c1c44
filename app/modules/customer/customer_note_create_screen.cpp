/*
 * Shows a form with one text field and stores its text as a new note of the given customer. Each
 * edit copies the field into noteText_, which controls the add button and is what validation,
 * sending and the outcome teller read. The button starts addNote(), which hands over to submit();
 * validate(), write(), setSaving() and outcomeTeller() supply this form's part of a submission.
 * Text that could not be stored is kept under the key from place(), and the constructor puts it
 * back into the field.
 */
#include "modules/customer/customer_note_create_screen.h"

#include "Api/api_types.h"
#include "Api/request_support.h"
#include "core/detach.h"
#include "core/logging.h"
#include "Api/api_request.h"
#include "modules/messages_errors/uploading_message.h"
#include "shared/forms/input_lock.h"
#include "shared/forms/unsent_text.h"
#include "shared/components/components.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "shared/screen_parts/child_records.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/style_roles.h"
#include "ui/text.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The bar gets its close action as a callback and so needs no knowledge of the navigator. It fills
// its whole area itself in paintEvent(), and the white icon is drawn on that fill.
class NoteBar : public QWidget {
public:
    explicit NoteBar(std::function<void()> onClose)
    {
        setFixedHeight(80);
        forms::keepInput(this); // Close stays usable while the note saves
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 12, 0);
        auto* close = new QToolButton;
        close->setObjectName(QStringLiteral("closeNote"));
        close->setAccessibleName(QStringLiteral("Close"));
        close->setIcon(ui::materialIcon(ui::MaterialIcon::Close, Qt::white));
        close->setIconSize(QSize(26, 26));
        close->setAutoRaise(true);
        connect(close, &QToolButton::clicked, this, std::move(onClose));
        auto* title = ui::plainLabel(QStringLiteral("New Note"));
        title->setFont(styles::dmSansFont(20, 600));
        ui::setRole(title, "customer-sheet-title");
        row->addWidget(close);
        row->addWidget(title, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), ColorManager::mainColorDark); }
};

} // namespace

CustomerNotesCreateScreen::CustomerNotesCreateScreen(RecordMap customer, Refresh refresh, QWidget* parent)
    : FormScreen(parent)
    , baseUrl(api::baseUrl())
    , customer_(std::move(customer))
    , refresh_(std::move(refresh))
{
    setObjectName(QStringLiteral("CustomerNotesCreateScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The navigator is looked up at the click, not at construction; if there is none, Close does
    // nothing. The bar becomes a child of this screen, so the captured `this` outlives the
    // connection.
    column->addWidget(new NoteBar([this] {
        if (auto* navigator = ui::Navigator::of(this))
            navigator->removeRouteOf(this);
    }));

    auto* form = new QWidget;
    auto* fields = new QVBoxLayout(form);
    fields->setContentsMargins(16, 16, 16, 16);
    fields->setSpacing(10);
    field_ = new QPlainTextEdit;
    field_->setObjectName(QStringLiteral("noteField"));
    field_->setAccessibleName(QStringLiteral("Enter note description"));
    field_->setPlaceholderText(QStringLiteral("Enter note description"));
    field_->setFont(styles::dmSansFont(15));
    // Room for four lines plus 24 pixels: a line spacing of 20 gives 104. The font has to be set
    // first, because the metrics come from it.
    field_->setFixedHeight(field_->fontMetrics().lineSpacing() * 4 + 24);
    ui::setRole(field_, "customer-note-field");
    error_ = ui::plainLabel();
    error_->setObjectName(QStringLiteral("noteError"));
    ui::setRole(error_, "customer-error");
    error_->hide();
    // A click handler cannot await the task, so detach() takes it over.
    add_ = components::defaultButton([this] { detach(addNote()); }, QStringLiteral("Add"),
                                     {.weight = 160, .height = 44, .isUpperCase = false, .fontSize = 16});
    add_->setObjectName(QStringLiteral("addButton"));
    add_->hide();
    fields->addWidget(field_);
    fields->addWidget(error_);
    fields->addWidget(add_, 0, Qt::AlignLeading);
    fields->addStretch(1);
    // Connected before any kept text is put back below, so that setPlainText() also fills
    // noteText_ and shows the button. The text is not trimmed: a single space counts as a note.
    // Any edit also removes an earlier error message.
    connect(field_, &QPlainTextEdit::textChanged, this, [this] {
        noteText_ = field_->toPlainText();
        add_->setVisible(!noteText_.isEmpty());
        error_->hide();
    });

    // The order of adding fixes the page numbers setSaving() uses: the form is 0, the sending
    // message 1.
    auto* holder = new QWidget;
    body_ = new QStackedLayout(holder);
    body_->addWidget(form);
    auto* loading = new UploadingMessage;
    loading->setObjectName(QStringLiteral("sending"));
    body_->addWidget(loading);
    column->addWidget(holder, 1);
    // A note that was not sent when the customer's note form was left last comes back.
    if (const auto kept = forms::takeUnsent(place()))
        field_->setPlainText(*kept);
}

void CustomerNotesCreateScreen::setSaving(bool saving)
{
    FormScreen::setSaving(saving);
    // Only the visible page changes; the field keeps its text while the message covers it.
    body_->setCurrentIndex(saving ? 1 : 0);
}

QCoro::Task<> CustomerNotesCreateScreen::addNote()
{
    return submit();
}

bool CustomerNotesCreateScreen::validate()
{
    // Checks the copy kept by the textChanged handler. The button is hidden while the text is
    // empty, so the message matters when a submission starts some other way.
    if (!noteText_.isEmpty())
        return true;
    error_->setText(QStringLiteral("Please enter a description"));
    error_->show();
    return false;
}

QCoro::Task<WriteOutcome> CustomerNotesCreateScreen::write()
{
    // The details screen's reload runs once the note is stored, however the form was left meanwhile
    // (not after a sign-out).
    const Refresh refresh = refresh_;
    // Taken before the request, so that ended() later speaks of the session in which the note was
    // sent. After the first co_await only locals like this one are used, because the form may be
    // gone by then.
    const session::Work work = session::Work::now();
    const QString token = api::storedToken();
    const auto* id = customer_.if_contains("id");
    boost::json::object fields;
    fields["notes"] = noteText_.toStdString();
    childrecords::Child note;
    note.model = QStringLiteral("CustomerNote");
    note.parentKey = QStringLiteral("customer_id");
    // The id keeps its JSON type, number or string; a customer without one sends null.
    note.parentId = id ? *id : boost::json::value(nullptr);
    note.fields = std::move(fields);
    // Has to come before create(), since note.parentId is read here and `note` is moved away
    // there.
    sending(boost::json::object{{"model", "CustomerNote"}, {"customer_id", note.parentId}, {"notes", noteText_.toStdString()}});
    auto write = childrecords::create(std::move(note), token);
    WriteOutcome outcome = co_await write;
    // A refusal comes back as an outcome, not an exception, and skips the reload because nothing
    // new was stored.
    if (!outcome.stored()) {
        qCDebug(lcCustomers).noquote() << QStringLiteral("Failed to add note: ") + outcome.sentence();
        co_return outcome;
    }
    // The callback may be empty. The reload is awaited, so the caller gets the outcome only after
    // the reload has finished.
    if (refresh && !work.ended()) {
        auto reload = refresh();
        co_await reload;
    }
    co_return outcome;
}

QString CustomerNotesCreateScreen::place() const
{
    // The constructor and outcomeTeller() must build the same key, or kept text would not be found
    // again. Customers without an id share the key made with "null".
    const auto* id = customer_.if_contains("id");
    return QStringLiteral("note:") +
        ChildDataKey(QStringLiteral("CustomerNote"), QStringLiteral("customer_id"), id ? json::textOf(*id) : QStringLiteral("null"), 1);
}

forms::OutcomeTeller CustomerNotesCreateScreen::outcomeTeller() const
{
    // Stored, the form closes at once; refused, the text stays: in the field while the form is open,
    // else for the customer's next note form.
    ui::WriteNotice notice{QStringLiteral("add"), QStringLiteral("note"), QStringLiteral("Note is created successfully")};
    // The key and the text are read when the teller is made, so this has to be called while the
    // form still exists.
    return forms::noteTeller(std::move(notice), place(), noteText_, forms::noteKeptAfter(QStringLiteral("customer")));
}
