/*
 * Builds and saves the ticket form in its four kinds: new or edited, by staff or by a customer.
 * What differs sits in one table per kind, returned by setup() and read by the constructor,
 * validate(), ticketRecord() and write(). An edit form takes over the stored record first, fills
 * its fields and rows from it, and then registers that state as the opened one. Each drop-down
 * loads its entries on its own and falls back to the stored value. On save the picked files go up
 * first; only then is the record built from the fields and the upload results and sent.
 */
#include "modules/ticket/ticket_form.h"

#include "Api/api_request.h"
#include "Api/request_support.h"
#include "Api/crud_api.h"
#include "core/detach.h"
#include "core/json.h"
#include "core/logging.h"
#include "modules/login/progress_indicator.h"
#include "modules/ticket/ticket_detail_parts.h"
#include "modules/ticket/ticket_form_parts.h"
#include "shared/forms/stored_rows.h"
#include "shared/network/styles/colors.h"
#include "shared/screen_parts/html_text.h"
#include "ui/message_bar.h"
#include "ui/style_roles.h"
#include "ui/text.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

using namespace ticketparts;

// ---- TicketChoice

TicketChoice::TicketChoice(Setup setup, QWidget* parent)
    : QWidget(parent)
    , held_(std::move(setup.held))
    , appendsHeld_(setup.appendsHeld)
    , stack_(new QStackedWidget(this))
    , message_(ui::plainLabel({}, this))
    , box_(new QComboBox(this))
    , error_(fieldError(setup.label, this))
{
    setObjectName(setup.label.toLower() + QStringLiteral("Choice"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(caption(setup.label, this));
    auto* ring = new ProgressIndicator(stack_);
    ring->setObjectName(QStringLiteral("lookupRing"));
    // The ring has to be the first page: a new stack shows the page added first, and isPending()
    // tests for index 0.
    stack_->addWidget(ring);
    message_->setObjectName(QStringLiteral("lookupMessage"));
    message_->setAlignment(startEdge() | Qt::AlignVCenter);
    message_->setWordWrap(true);
    stack_->addWidget(message_);
    box_->setObjectName(setup.label.toLower() + QStringLiteral("Field"));
    box_->setAccessibleName(setup.label);
    // With a placeholder set, Qt leaves the box unselected when its first entries arrive, so index
    // -1 goes on meaning that nothing is chosen.
    box_->setPlaceholderText(QStringLiteral("Select ") + setup.label);
    stack_->addWidget(box_);
    // The pages share the drop-down's height, so the form does not jump when the ring gives way to
    // the message or the box.
    stack_->setFixedHeight(box_->sizeHint().height());
    // A new ticket shows the empty drop-down at once; an edit form starts on the ring and changes
    // page in setLookup().
    if (!setup.showsLookup)
        stack_->setCurrentWidget(box_);
    column->addWidget(stack_);
    column->addWidget(error_);
    // activated fires for a choice made by the user and not for setCurrentIndex(), so filling the
    // list does not hide an error.
    connect(box_, &QComboBox::activated, error_, &QWidget::hide);
}

void TicketChoice::setLookup(const TicketLookups::Outcome& outcome)
{
    const bool showsLookup = stack_->currentWidget() != box_;
    // A failed lookup and an empty one differ only in their text. The box gets no entries in
    // either case, so value() goes on returning the held value and a save does not lose it.
    if (!outcome.ok() || outcome.items.empty()) {
        if (!showsLookup)
            return; // the drop-down stays, with nothing to choose
        message_->setText(outcome.ok() ? QStringLiteral("No data found") : QStringLiteral("Error: ") + outcome.error);
        stack_->setCurrentWidget(message_);
        return;
    }
    fillChoices(box_, outcome.items);
    if (held_) {
        // A stored value the lookup does not know stays shown and selectable.
        if (appendsHeld_ && box_->findData(*held_) < 0)
            box_->addItem(*held_, *held_);
        // findData() gives -1 when the held value is not among the entries, and that clears the
        // selection: the box shows its placeholder while value() still returns held_. With "7"
        // held, entries "1" and "2" and appendsHeld off, "7" is what value() gives.
        box_->setCurrentIndex(box_->findData(*held_));
    }
    stack_->setCurrentWidget(box_);
}

std::optional<QString> TicketChoice::value() const
{
    // The selected entry wins over the held value. An empty result means there is neither, and
    // ticketRecord() then writes what the choice's Unset names.
    if (box_->currentIndex() >= 0)
        return box_->currentData().toString();
    return held_;
}

QString TicketChoice::message() const
{
    return stack_->currentWidget() == message_ ? message_->text() : QString();
}

bool TicketChoice::isPending() const
{
    return stack_->currentIndex() == 0;
}

bool TicketChoice::showError(const QString& message)
{
    return showFieldError(error_, message);
}

QString TicketChoice::error() const
{
    // isHidden() looks at the label's own state and not at its parents, so the answer holds even
    // while the form is not on screen.
    return error_->isHidden() ? QString() : error_->text();
}

// ---- TicketForm

namespace {

// What a choice sends when nothing is chosen or held.
enum class Unset { Empty, Null, Blank };

// One drop-down of a form kind. Its position in Setup::choices ties it to the widget at the same
// index in choices_, and its key is used both to read the held value and to send the new one.
struct ChoiceSetup {
    const char* label;
    const char* key;
    TicketLookupMember member;
    const char* required = nullptr; // the message when nothing is chosen; none: optional
    bool appendsHeld = false;
    Unset unset = Unset::Empty;
};

} // namespace

// Each key in `sent` needs an entry with the same key in `choices`, because ticketRecord() writes
// nothing for a key it cannot find there.
struct TicketForm::Setup {
    const char* model;
    const char* progress; // the dialog's text
    const char* dialog;   // its object name
    // The dialog stays over the form until the ticket's write has an outcome; otherwise it goes once the
    // files are up (the ring in place of the button shows the write).
    bool dialogUntilOutcome;
    UploadRules rules;
    std::vector<ChoiceSetup> choices; // in the order shown
    std::vector<const char*> sent;    // their keys in the order sent
};

// The tables are static, so the returned reference outlives the form; write() keeps one across an
// await.
const TicketForm::Setup& TicketForm::setup() const
{
    using L = TicketLookups;
    // Status and type must be chosen here. A missing employee, team or priority does not stop the
    // save and is written as an empty text, the default of Unset.
    static const Setup staffCreate{
        "Ticket",
        "Uploading files...",
        "creatingDialog",
        true,
        {},
        {{"Employee", "employee_id", L::employees},
         {"Team", "team_id", L::teams},
         {"Status", "list_status", L::statuses, "Field is required!"},
         {"Type", "list_ticket_types", L::types, "Field is required!"},
         {"Priority", "priority", L::priorities}},
        {"employee_id", "team_id", "list_status", "list_ticket_types", "priority"},
    };
    // Type is shown first but priority is sent first, which is why `sent` is kept apart from
    // `choices`.
    static const Setup customerCreate{
        "CustomerTicket",
        "Creating Ticket...",
        "creatingDialog",
        false,
        {.checkFilesFirst = true},
        {{"Type", "list_ticket_types", L::types, "Please select a type"},
         {"Priority", "priority", L::priorities, "Please select a priority"}},
        {"priority", "list_ticket_types"},
    };
    // No choice is required, as an untouched drop-down gives the value the ticket holds. Where it
    // holds none, ticketRecord() writes null for employee, team and priority, and a single blank
    // for status and type.
    static const Setup staffEdit{
        "Ticket",
        "Updating Ticket...",
        "updatingDialog",
        true,
        {.stop = UploadRules::Stop::AtFailure, .announce = false},
        {{"Employee", "employee_id", L::editEmployees, nullptr, false, Unset::Null},
         {"Team", "team_id", L::editTeams, nullptr, false, Unset::Null},
         {"Status", "list_status", L::statuses, nullptr, true, Unset::Blank},
         {"Types", "list_ticket_types", L::editTypes, nullptr, true, Unset::Blank},
         {"Priority", "priority", L::priorities, nullptr, false, Unset::Null}},
        {"employee_id", "team_id", "list_status", "list_ticket_types", "priority"},
    };
    // Both choices keep the default Unset, so a type or priority that is neither held nor chosen
    // is written as an empty text.
    static const Setup customerEdit{
        "CustomerTicket",
        "Updating Ticket...",
        "updatingDialog",
        true,
        {.stop = UploadRules::Stop::AtNoReply, .checkFilesFirst = true},
        {{"Types", "list_ticket_types", L::types}, {"Priority", "priority", L::priorities}},
        {"list_ticket_types", "priority"},
    };
    switch (kind_) {
    case Kind::StaffCreate:
        return staffCreate;
    case Kind::CustomerCreate:
        return customerCreate;
    case Kind::StaffEdit:
        return staffEdit;
    case Kind::CustomerEdit:
        break;
    }
    return customerEdit;
}

namespace {

// The record's value under the key as text; none when absent, null, a list or an object (the last two
// written to the debug console).
std::optional<QString> heldText(const RecordMap& record, const char* key)
{
    // A stored number 3 gives "3", which can then be matched with a drop-down's entries. The empty
    // optional is not the same as an empty text: it says that nothing is held.
    const auto* value = record.if_contains(key);
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_object() || value->is_array()) {
        qCDebug(lcTickets).noquote() << QStringLiteral("Error: the ticket's \"%1\" is not a plain value").arg(QLatin1String(key));
        return std::nullopt;
    }
    return json::textOf(*value);
}

// The texts of the list under the key; an entry of another kind is written to the debug console and
// not listed (a save sends it back as it is, see ticketRecord).
QStringList storedTexts(const RecordMap& record, const char* key)
{
    QStringList out;
    const auto* list = record.if_contains(key);
    // Absent and null both mean an empty list and are not reported, unlike a value of the wrong
    // kind.
    if (!list || list->is_null())
        return out;
    if (!list->is_array()) {
        qCDebug(lcTickets).noquote() << QStringLiteral("Error: the ticket's \"%1\" is not a list").arg(QLatin1String(key));
        return out;
    }
    for (const auto& entry : list->get_array()) {
        if (entry.is_string())
            out << json::textOf(entry);
        else
            qCDebug(lcTickets).noquote() << QStringLiteral("Not listed: a stored entry of \"%1\" that is not a text: %2")
                                                .arg(QLatin1String(key), json::textOf(entry));
    }
    return out;
}

bool isText(const boost::json::value& entry)
{
    // Must accept the same entries that storedTexts() lists, since ticketRecord() uses it to tell
    // the listed entries from those it has to carry along.
    return entry.is_string();
}

// A stored file the form lists: an object with its "file", or a bare path.
bool isListedFile(const boost::json::value& entry)
{
    // Has to agree with what readTicket() puts into storedFiles_: an object with "file" and a bare
    // "a.pdf" are listed, an object holding only a "size" is not.
    const auto* object = entry.if_object();
    return object ? object->contains("file") : entry.is_string();
}

// Why an upload failed, in a few words for the user.
QString reasonOf(const WriteOutcome& failed)
{
    // The order matters: a rate limit is named as such even when a status came with it. With
    // status 0 there is only the message to go by, and a missing file is shortened because the
    // notice already names it.
    if (failed.rateLimited)
        return QStringLiteral("too many attempts");
    if (failed.status != 0)
        return QStringLiteral("status %1").arg(failed.status);
    if (failed.message.startsWith(QLatin1String("File does not exist")))
        return QStringLiteral("the file does not exist");
    return failed.message;
}

// The debug description of an upload that failed.
QString failureOf(TicketAttachments::Upload kind, const QString& path, const WriteOutcome& outcome)
{
    using Upload = TicketAttachments::Upload;
    if (outcome.status == 0 && outcome.message.startsWith(QLatin1String("File does not exist: ")))
        return outcome.message;
    const bool image = kind == Upload::Image;
    QString inner;
    // A status other than 0 and 200 is reported with its number; 200 means a reply came but lacked
    // what the upload needs. For a picture a.png and status 413 the text is "Error uploading
    // image: a.png. Error: Failed to upload image: a.png. Status code: 413"; videos and files go
    // without the outer part.
    if (outcome.status != 0 && outcome.status != 200) {
        const char* noun = image ? "image" : kind == Upload::Video ? "video" : "file";
        inner = QStringLiteral("Failed to upload %1: %2. Status code: %3").arg(QLatin1String(noun), path).arg(outcome.status);
    } else if (outcome.status == 200) {
        inner = image               ? QStringLiteral("The reply holds no imageUrl")
            : kind == Upload::Video ? QStringLiteral("The reply is not a stored path")
                                    : QStringLiteral("The reply is not a JSON object");
    } else {
        inner = outcome.message;
    }
    return image ? QStringLiteral("Error uploading image: %1. Error: %2").arg(path, inner) : inner;
}

// A picture's row on the portal's edit form: its thumbnail, 50 pixels wide, beside its remove button.
QWidget* pictureLine(const QUrl& address, const QString& name, bool stored, std::function<void()> remove, QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setObjectName(stored ? QStringLiteral("storedImageRow") : QStringLiteral("newImageRow"));
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new MediaThumbnail(address, 50, line), 0, Qt::AlignTop);
    auto* button = TicketAttachments::removeButton(stored ? QStringLiteral("removeStoredImage") : QStringLiteral("removeNewImage"), name,
                                                   line);
    // The row is the connection's context object, so the callback goes when the row is deleted.
    QObject::connect(button, &QToolButton::clicked, line, std::move(remove));
    h->addWidget(button, 0, Qt::AlignTop);
    h->addStretch(1);
    return line;
}

} // namespace

TicketForm::TicketForm(Kind kind, RecordMap ticket, QWidget* parent)
    : FormScreen(parent)
    , kind_(kind)
{
    const bool creating = !editing();
    // The record has to be taken over before the title, the held values and readTicket() read
    // storedRecord().
    if (!creating)
        setEdited(std::move(ticket));
    const QString title = creating ? QStringLiteral("New Ticket") : QStringLiteral("Edit ") + textAt(storedRecord(), "ticket_number");
    // The portal's new ticket lines its two columns up at their bottom edges.
    const FormPage page = formPage(this, title, kind_ == Kind::CustomerCreate ? Qt::AlignBottom : Qt::AlignTop);
    subject_ = page.texts.subject;
    content_ = page.texts.content;
    subjectError_ = page.texts.subjectError;
    buildMedia(page.media, page.mediaColumn);

    // Widgets are appended in the order of setup().choices, and validate() and ticketRecord() pair
    // the two by index, so neither order may change alone. Each lookup starts here without waiting
    // for the one before.
    for (const ChoiceSetup& choice : setup().choices) {
        const QString label = QString::fromLatin1(choice.label);
        auto* list = new TicketChoice({.label = label,
                                       .showsLookup = !creating,
                                       .held = creating ? std::nullopt : heldText(storedRecord(), choice.key),
                                       .appendsHeld = choice.appendsHeld},
                                      page.choices);
        choices_.append(list);
        page.choiceColumn->addWidget(list);
        page.choiceColumn->addSpacing(16);
        detach(fetchLookup(list, choice.member));
    }
    page.choiceColumn->addStretch(1);

    button_ = wideButton(creating ? QStringLiteral("Create") : QStringLiteral("Save"),
                         creating ? QStringLiteral("createButton") : QStringLiteral("saveButton"), page.body);
    page.column->addWidget(button_);
    // Edit forms leave ring_ null, which setSaving() tests.
    if (creating) {
        // While saving, a ring stands in place of the button.
        ring_ = new ProgressIndicator(page.body);
        ring_->hide();
        page.column->addWidget(ring_, 0, Qt::AlignHCenter);
    }
    page.column->addStretch(1);
    setSaveControl(button_);
    connect(button_, &QPushButton::clicked, this, [this] { detach(submit()); });

    if (editing()) {
        // addStoredRows() makes its rows from the lists that readTicket() fills. filled() comes
        // last, so that the record its callback builds, with no uploads, is the ticket as opened.
        readTicket();
        addStoredRows();
        filled([this] { return ticketRecord({}); });
    }
}

void TicketForm::buildMedia(QWidget* media, QLayout* column)
{
    if (kind_ != Kind::CustomerEdit) {
        attachments_ = new TicketAttachments(kind_, media);
        column->addWidget(borderedBox(attachments_, QStringLiteral("mediaBox"), media));
        return;
    }
    // The portal's edit form: the attach control, then the stored and the new pictures, scrolling in a
    // box of fixed height.
    auto* scroll = new QScrollArea(media);
    scroll->setObjectName(QStringLiteral("mediaScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedHeight(340);
    // Made without a parent because setWidget() below hands it to the scroll area, which then owns
    // it.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("mediaContent"));
    ui::setRole(content, "ticket-media-content");
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    attachments_ = new TicketAttachments(kind_, content);
    // Each row comes and goes on its own, so that no picture is fetched or decoded again when another
    // one changes.
    attachments_->setPictureRows([](const QString& path, std::function<void()> remove, QWidget* parent) {
        return pictureLine(QUrl::fromLocalFile(path), TicketAttachments::fileNameOf(path), false, std::move(remove), parent);
    });
    contentColumn->addWidget(attachments_);
    contentColumn->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(borderedBox(scroll, QStringLiteral("mediaBox"), media));
}

void TicketForm::readTicket()
{
    const RecordMap& stored = storedRecord();
    // Each value is read on its own: one of an unexpected kind is reported and leaves the others as they
    // are, so that a save does not drop what could not be shown.
    subject_->setText(heldText(stored, "subject").value_or(QString()));
    // Content: a number shows as its text, a list or an object as nothing (reported); while the text is
    // as opened, a save sends the stored value back (the send rules).
    const auto* content = stored.if_contains("content");
    // A staff edit works on the text taken out of the HTML, while the portal's field shows the
    // stored string as it is.
    if (content && content->is_string())
        content_->setPlainText(kind_ == Kind::StaffEdit ? htmlToText(json::textOf(*content)) : json::textOf(*content));
    else
        content_->setPlainText(heldText(stored, "content").value_or(QString()));
    storedImages_ = storedTexts(stored, "images");
    // The portal's edit form stops at the pictures, and ticketRecord() accordingly writes no
    // "video" or "files" for it.
    if (kind_ != Kind::StaffEdit)
        return;
    storedVideos_ = storedTexts(stored, "video");
    if (const auto* files = stored.if_contains("files"); files && files->is_array()) {
        for (const auto& entry : files->get_array()) {
            // Kept as the ticket holds it ("file", "size", "mime_type" …); a bare path is its "file".
            if (entry.is_string())
                storedFiles_.push_back(boost::json::object{{"file", entry}});
            else if (isListedFile(entry))
                storedFiles_.push_back(entry);
            else
                qCDebug(lcTickets).noquote() << QStringLiteral("Not listed: a stored file without \"file\": ") + json::textOf(entry);
        }
    }
}

void TicketForm::addStoredRows()
{
    using Section = TicketAttachments::Section;
    const QString storage = ticketparts::storageUrl();
    const bool staff = kind_ == Kind::StaffEdit;
    if (staff) {
        attachments_->setStoredNone(Section::Images, QStringLiteral("No images Stored."), QStringLiteral("noStoredImages"));
        attachments_->setStoredNone(Section::Documents, QStringLiteral("No documents Stored."), QStringLiteral("noStoredFiles"));
        attachments_->setStoredNone(Section::Videos, QStringLiteral("No videos Stored."), QStringLiteral("noStoredVideos"));
    }
    // Each row finds its place when tapped: rows before it may have gone meanwhile.
    const auto add = [this](Section section, const std::function<QWidget*(std::function<void()>)>& make) {
        // The callback must know its row, yet the row is made with the callback already inside it.
        // The shared pointer bridges this: it is null while make() runs and set once make()
        // returns, before a tap can arrive.
        auto row = std::make_shared<QWidget*>(nullptr);
        QList<QWidget*>& rows = storedRows_[int(section)];
        *row = make([this, row, section, &rows] {
            // After the first of three rows is removed, the third has index 1, which is also its
            // value's place in the shortened list. A row that is no longer listed gives -1, which
            // the remove methods ignore.
            const int index = int(rows.indexOf(*row));
            switch (section) {
            case Section::Images:
                removeStoredImage(index);
                break;
            case Section::Documents:
                removeStoredFile(index);
                break;
            case Section::Videos:
                removeStoredVideo(index);
                break;
            }
        });
        rows.append(*row);
        attachments_->addStoredRow(section, *row);
    };
    // Rows are added in the order of their list, so row i stands for entry i; the removal by index
    // depends on it.
    for (const QString& image : std::as_const(storedImages_))
        add(Section::Images, [&](std::function<void()> remove) {
            const QUrl address(mediaAddress(storage, image));
            if (!staff)
                return pictureLine(address, fileTitle(image), true, std::move(remove), attachments_);
            return TicketAttachments::pictureRow(new MediaThumbnail(address, 100), TicketAttachments::fileNameOf(image),
                                                 QStringLiteral("removeStoredImage"), std::move(remove), attachments_);
        });
    for (const auto& file : storedFiles_)
        add(Section::Documents, [&](std::function<void()> remove) {
            return TicketAttachments::documentRow(TicketAttachments::fileNameOf(textAt(file.as_object(), "file")),
                                                  QStringLiteral("removeStoredFile"), std::move(remove), attachments_);
        });
    for (const QString& video : std::as_const(storedVideos_))
        add(Section::Videos, [&](std::function<void()> remove) {
            return TicketAttachments::videoRow(TicketAttachments::fileNameOf(video), QStringLiteral("deleteStoredVideo"), std::move(remove),
                                               attachments_);
        });
}

void TicketForm::dropStoredRow(TicketAttachments::Section section, int index)
{
    // The caller has already removed the matching value. takeAt() takes the row off the list as it
    // is handed over, so no pointer to a dropped row stays behind.
    QList<QWidget*>& rows = storedRows_[int(section)];
    if (index >= 0 && index < rows.size())
        attachments_->dropStoredRow(section, rows.takeAt(index));
}

void TicketForm::removeStoredImage(int index)
{
    // Value and row go together. If only one went, the indexes would no longer match and a later
    // tap would remove another picture than the one shown.
    if (index >= 0 && index < storedImages_.size()) {
        storedImages_.removeAt(index);
        dropStoredRow(TicketAttachments::Section::Images, index);
    }
}

void TicketForm::removeStoredFile(int index)
{
    // The range is checked first because erasing at an iterator outside the array is undefined
    // behaviour.
    if (index >= 0 && index < int(storedFiles_.size())) {
        storedFiles_.erase(storedFiles_.begin() + index);
        dropStoredRow(TicketAttachments::Section::Documents, index);
    }
}

void TicketForm::removeStoredVideo(int index)
{
    if (index >= 0 && index < storedVideos_.size()) {
        storedVideos_.removeAt(index);
        dropStoredRow(TicketAttachments::Section::Videos, index);
    }
}

QCoro::Task<> TicketForm::fetchLookup(TicketChoice* choice, TicketLookupMember member)
{
    // Watches the drop-down, which sits inside the form and is deleted with it, so one check after
    // the await covers both.
    QPointer<TicketChoice> guard(choice);
    auto load = TicketLookups::load(api::baseUrl(), member);
    const TicketLookups::Outcome outcome = co_await load;
    if (!guard)
        co_return;
    // An edit form shows the failure in place of the drop-down. A new ticket keeps its empty box,
    // so the console is where the reason can be read.
    if (!outcome.ok() && !editing())
        qCDebug(lcTickets).noquote() << QStringLiteral("Error fetching %1: %2").arg(QString::fromLatin1(member.noun), outcome.error);
    guard->setLookup(outcome);
}

TicketChoice* TicketForm::choiceOf(const QString& label) const
{
    // Matches the object name that the TicketChoice constructor makes from its label: "Types"
    // looks for "typesChoice". A label this kind does not have gives null.
    for (TicketChoice* choice : choices_)
        if (choice->objectName() == label.toLower() + QStringLiteral("Choice"))
            return choice;
    return nullptr;
}

QString TicketForm::errorOf(const QString& field) const
{
    // The subject has its own error label; any other name is taken as a drop-down's label, and an
    // unknown one reads as no error.
    if (field == QLatin1String("Subject"))
        return subjectError_->isHidden() ? QString() : subjectError_->text();
    const TicketChoice* choice = choiceOf(field);
    return choice ? choice->error() : QString();
}

QString TicketForm::_convertToHtml(const QString& text)
{
    // The text is escaped before it is wrapped, so a typed "a < b" is stored with "&lt;" and shows
    // as typed instead of being read as markup.
    return QStringLiteral("<p>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QString TicketForm::contentHtml() const
{
    const QString text = content_->toPlainText();
    // Only a staff edit wraps its text, the counterpart of htmlToText() in readTicket(); the other
    // kinds send what the field holds.
    return kind_ == Kind::StaffEdit ? _convertToHtml(text) : text;
}

RecordMap TicketForm::ticketRecord(const std::vector<boost::json::array>& uploaded) const
{
    // Appends the results of one upload step to the kept entries: step 0 is pictures, 1 videos, 2
    // files. A kept "a.png" and a new "b.png" give both, the kept one first. A step beyond the
    // vector's end adds nothing, so the constructor can pass an empty vector.
    const auto withNew = [&uploaded](boost::json::array kept, std::size_t step) {
        if (step < uploaded.size())
            for (const auto& value : uploaded[step])
                kept.push_back(value);
        return kept;
    };
    const auto textsOf = [](const QStringList& texts) {
        boost::json::array out;
        for (const QString& text : texts)
            out.emplace_back(text.toStdString());
        return out;
    };
    // A stored entry the form does not list goes back as it is, in its place.
    RecordMap record;
    record["images"] = forms::withUnshown(storedRecord(), "images", withNew(textsOf(storedImages_), 0), isText);
    if (kind_ == Kind::StaffCreate || kind_ == Kind::StaffEdit) {
        record["video"] = forms::withUnshown(storedRecord(), "video", withNew(textsOf(storedVideos_), 1), isText);
        record["files"] = forms::withUnshown(storedRecord(), "files", withNew(storedFiles_, 2), isListedFile);
    }
    record["subject"] = subject_->text().toStdString();
    record["content"] = contentHtml().toStdString();
    // The outer loop sets the order in which the keys are written; the inner one finds the
    // drop-down that belongs to the key.
    for (const char* key : setup().sent) {
        for (qsizetype i = 0; i < choices_.size(); ++i) {
            const ChoiceSetup& choice = setup().choices[std::size_t(i)];
            // Compared as a string_view, since comparing two char pointers would compare addresses
            // and not texts.
            if (std::string_view(choice.key) != key)
                continue;
            // A held value counts as a value here, so null, the blank and the empty text are used
            // only when nothing is chosen or held.
            const std::optional<QString> value = choices_[i]->value();
            if (value)
                record[key] = value->toStdString();
            else if (choice.unset == Unset::Null)
                record[key] = nullptr;
            else
                record[key] = choice.unset == Unset::Blank ? " " : "";
        }
    }
    // An untouched value goes back as stored (the stored content's formatting, or a content that is no
    // text, while the field shows it as opened).
    keepUntouched(record);
    return record;
}

bool TicketForm::validate()
{
    bool ok = checkSubject(subject_, subjectError_);
    for (qsizetype i = 0; i < choices_.size(); ++i) {
        const char* required = setup().choices[std::size_t(i)].required;
        // showError() stands left of the && so that it runs even when ok is already false; the
        // other way round, the drop-downs after the first error would not get their messages
        // updated.
        if (required)
            ok = choices_[i]->showError(choices_[i]->comboBox()->currentIndex() < 0 ? QString::fromLatin1(required) : QString()) && ok;
    }
    if (!ok && !editing())
        qCDebug(lcTickets) << "Form is not valid";
    return ok;
}

ui::WriteNotice TicketForm::notice() const
{
    const QString model = QString::fromLatin1(setup().model);
    return editing() ? ui::WriteNotice::updated(model) : ui::WriteNotice::created(model);
}

void TicketForm::setSaving(bool saving)
{
    FormScreen::setSaving(saving);
    // Only the forms for a new ticket have a ring; on an edit form the button stays visible.
    if (ring_) {
        button_->setVisible(!saving);
        ring_->setVisible(saving);
    }
}

WriteOutcome TicketForm::uploadFailed(const UploadPass& pass)
{
    // Call it only with pass.failure set. The returned outcome becomes the result of write().
    const WriteOutcome& got = pass.failure->outcome;
    if (kind_ == Kind::StaffEdit) {
        qCDebug(lcTickets).noquote() << QStringLiteral("Error: ") + failureOf(pass.failedKind, pass.failedPath, got);
        ui::SnackBar bar;
        bar.text = QStringLiteral("Could not upload %1 (%2). The ticket was not saved.")
                       .arg(TicketAttachments::fileNameOf(pass.failedPath), reasonOf(got));
        bar.background = ColorManager::material::red;
        bar.duration = std::chrono::seconds(5);
        ui::showSnackBar(this, std::move(bar));
        // Makes outcomeTeller() return early, so the user does not get a second message about the
        // same failure.
        notes_->shown = true;
        return got;
    }
    // No reply, or a reply that names no stored picture: shown as the save's failure.
    const WriteOutcome failed = got.notReached() ? got : WriteOutcome::notReachedFor(QStringLiteral("The reply names no stored image"));
    // notes_->shown stays false on this path, so outcomeTeller() passes the outcome on to the base
    // class's message.
    api::console(QStringLiteral("Error: ") + failed.message);
    return failed;
}

QCoro::Task<WriteOutcome> TicketForm::write()
{
    // The form may be deleted during the upload, hence the check after the await. The notes are
    // reset so that a message shown in an earlier try does not silence this one.
    QPointer<TicketForm> self(this);
    *notes_ = {};
    const QString token = api::storedToken();
    const Setup& kind = setup();
    // The dialog covers the form while the files go up; it is gone when the write ends.
    const auto cancel = std::make_shared<net::Cancellation>();
    QPointer<QWidget> progress = showProgress(this, QString::fromLatin1(kind.progress), QString::fromLatin1(kind.dialog), cancel);
    // Declared after `progress` and therefore run before that pointer is destroyed. It covers each
    // return below, also the one taken when the form is gone.
    const auto closing = qScopeGuard([&progress] { uploads::closeProgress(progress); });
    auto uploading = uploadPicked(pickedUploads(*attachments_), token, uploaded_, kind.rules, cancel);
    const UploadPass pass = co_await uploading;
    if (!self) {
        // Gone before anything was sent: nothing to tell.
        WriteOutcome gone = WriteOutcome::notReachedFor(QStringLiteral("The form was closed."));
        gone.cancelled = true;
        co_return gone;
    }
    // Tested before pass.failure, because a stopped pass carries a failure as well and would
    // otherwise be reported as an upload that failed.
    if (pass.stopped) {
        // Cancelled or stalled: nothing is sent, and every input stays for another try.
        uploads::closeProgress(progress);
        showStopped(this, pass.failure->outcome);
        notes_->shown = true;
        co_return pass.failure->outcome;
    }
    if (pass.failure)
        co_return uploadFailed(pass); // nothing is sent; what is stored already is not sent again
    notes_->leftOut = pass.leftOut;
    // Only a customer's new ticket closes the dialog here and leaves the ring to show the write;
    // for the other kinds it stays until the guard closes it.
    if (kind.dialogUntilOutcome)
        endCancel(progress);
    else
        uploads::closeProgress(progress);
    // The record can be built only now, as it takes in the results of the uploads.
    const RecordMap& record = sending(ticketRecord(pass.results));
    const QString model = QString::fromLatin1(kind.model);
    QCoro::Task<WriteOutcome> writing = editing() ? CrudApi::edit(token, model, textAt(storedRecord(), "id"), record)
                                                  : CrudApi::create(token, model, record);
    // No member is used after this await, so the form needs no second check; the guard works on
    // the local pointer.
    WriteOutcome outcome = co_await std::move(writing);
    co_return outcome;
}

forms::OutcomeTeller TicketForm::outcomeTeller() const
{
    // Captures copies and a shared hold on the notes instead of `this`, so it can still report
    // once the form is gone. Because the notes are shared, it sees what write() put there even if
    // it was made before the save.
    return [told = FormScreen::outcomeTeller(), notes = notes_, staffCreate = kind_ == Kind::StaffCreate](const ui::NoticeOwner& where,
                                                                                                          const WriteOutcome& outcome) {
        if (notes->shown)
            return;
        told(where, outcome);
        if (!outcome.stored())
            return; // everything typed, chosen and picked stays for another try
        if (staffCreate) {
            ui::SnackBar done;
            done.text = QStringLiteral("Ticket created successfully");
            ui::showSnackBar(where, std::move(done));
        }
        // The files left out are named only after a stored ticket, as with a failed write nothing
        // was attached at all.
        showNotAttached(where, notes->leftOut);
    };
}

void TicketForm::finish(const boost::json::object& record)
{
    // An edit emits `saved` before the base class finishes, a new ticket emits `created` after it.
    // That second signal uses the form again, so FormScreen::finish() must not delete it on the
    // spot.
    if (editing())
        emit saved();
    FormScreen::finish(record);
    if (!editing())
        emit created();
}
