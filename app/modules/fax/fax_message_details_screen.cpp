/*
 * Shows one fax message and lets the user write a new note for it. The page is laid out in the
 * constructor; the add button calls _showNoteDialog, which builds the sheet and keeps pointers to
 * its parts, and Submit starts addNote, which checks the text, sends it and reports the outcome.
 * The sheet pointer is the key to this state: it becomes null when the sheet is destroyed, and the
 * plain pointers to the field, the error label and the button count only while it is set.
 */
#include "modules/fax/fax_message_details_screen.h"

#include "Api/crud_api.h"
#include "core/detach.h"
#include "core/session.h"
#include "modules/fax/fax_parts.h"
#include "modules/fax/fax_records.h"
#include "modules/fax/fax_view_screen.h"
#include "shared/components/components.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/dialogs.h"
#include "ui/icons.h"
#include "ui/outcome_messages.h"
#include "ui/style_roles.h"
#include "widgets/appBar/screen_bars.h"
#include "widgets/container/asset_image.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace faxsms;

namespace {

// A one-line label that cuts its text with an ellipsis to the room it is given.
class ElidedLabel : public QLabel {
public:
    // The whole text is kept apart from the label's own, which holds the cut version. The ignored
    // horizontal size policy stops a long name from widening the page, and the accessible name
    // still gives the text in full.
    explicit ElidedLabel(QString text)
        : full_(std::move(text))
    {
        setTextFormat(Qt::PlainText);
        setMinimumWidth(0);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setAccessibleName(full_);
    }
    const QString& fullText() const { return full_; }

protected:
    // Cuts from full_ and not from the shown text, so the label regains words when it grows.
    // Setting the text does not start a new round of resizing, since the label's width does not
    // depend on its contents.
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
    }

private:
    QString full_;
};

QPushButton* textButton(const QString& text, const QString& objectName, const char* role)
{
    auto* button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(styles::dmSansFont(15, 600));
    ui::setRole(button, role);
    return button;
}

} // namespace

FaxMessageDetailsScreen::FaxMessageDetailsScreen(RecordMap faxGroup, boost::json::object faxMessage, QWidget* parent)
    : QWidget(parent)
    , faxGroup_(std::move(faxGroup))
    , faxMessage_(std::move(faxMessage))
{
    QVBoxLayout* page = parts::scrollingPage(this, new EditAppBar(QStringLiteral("FAX MESSAGE DETAILS")),
                                             QStringLiteral("FaxMessageDetailsScreen"));

    auto* withBody = new QWidget;
    auto* withColumn = new QVBoxLayout(withBody);
    withColumn->setContentsMargins(0, 0, 0, 0);
    withColumn->setSpacing(12);
    auto* with = new ElidedLabel(group::counterpart(faxGroup_));
    with->setObjectName(QStringLiteral("withText"));
    with->setFont(styles::dmSansFont(16, 700));
    withColumn->addWidget(with);
    withColumn->addLayout(parts::statusAndOwner(this, faxGroup_));
    page->addWidget(parts::captioned(QStringLiteral("With"), withBody));

    auto* noteBody = new QWidget;
    auto* noteRow = new QHBoxLayout(noteBody);
    noteRow->setContentsMargins(0, 0, 0, 0);
    auto* note = parts::plainLabel(::json::textOr(faxMessage_, "latest_note", QString()), 14);
    note->setObjectName(QStringLiteral("noteText"));
    note->setWordWrap(true);
    noteRow->addWidget(note, 1);
    auto* add = new QToolButton(noteBody);
    add->setObjectName(QStringLiteral("addNoteButton"));
    add->setAccessibleName(QStringLiteral("Add note"));
    add->setAutoRaise(true);
    add->setIcon(assets::tintedIcon(assets::icons::addPlus, ColorManager::mainColor, QSize(33, 33)));
    add->setIconSize(QSize(33, 33));
    noteRow->addWidget(add, 0, Qt::AlignTop);
    connect(add, &QToolButton::clicked, this, &FaxMessageDetailsScreen::_showNoteDialog);
    page->addWidget(parts::captioned(QStringLiteral("Note"), noteBody));

    auto* preview = textButton(QStringLiteral("Preview"), QStringLiteral("previewButton"), "fax-button");
    preview->setIcon(ui::materialIcon(ui::MaterialIcon::Visibility, Qt::white));
    // Read once while the page is built; the click handler keeps its own copy.
    const QString address = ::json::textOr(faxMessage_, "preview", QString());
    connect(preview, &QPushButton::clicked, this,
            [this, address] { detach(components::navigateTo(this, new PdfViewerFaxScreen(address))); });
    page->addWidget(preview, 0, Qt::AlignLeading);
    page->addStretch(1);
}

FaxMessageDetailsScreen::~FaxMessageDetailsScreen() = default;

// The flag is stored even without a sheet, but the label belongs to the sheet and may be touched
// only while that exists.
void FaxMessageDetailsScreen::setShowNoteRequired(bool show)
{
    showNoteRequired_ = show;
    if (sheet_)
        required_->setVisible(show);
}

// Builds a new sheet for each opening. While one still exists a further call does nothing, so the
// part pointers cannot be redirected to a second sheet.
void FaxMessageDetailsScreen::_showNoteDialog()
{
    if (sheet_)
        return;
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("noteSheet"));
    sheet->setMinimumHeight(300);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    auto* title = parts::plainLabel(QStringLiteral("NEW NOTE"), 18, 700);
    title->setObjectName(QStringLiteral("noteSheetTitle"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);

    auto* label = parts::plainLabel(QStringLiteral("Note"), 13, 600);
    ui::setRole(label, "fax-note-caption");
    column->addWidget(label);
    auto* field = new QPlainTextEdit(sheet);
    field->setObjectName(QStringLiteral("noteField"));
    field->setAccessibleName(QStringLiteral("Note"));
    field->setFont(styles::dmSansFont(14));
    // Tab moves on to the buttons instead of being typed into the note.
    field->setTabChangesFocus(true);
    // Room for three lines plus 20 pixels: a line spacing of 18 gives 18 * 3 + 20 = 74 pixels.
    const int lineHeight = QFontMetrics(field->font()).lineSpacing();
    field->setFixedHeight(lineHeight * 3 + 20);
    ui::setRole(field, "fax-note-field");
    label->setBuddy(field);
    column->addWidget(field);
    auto* required = parts::plainLabel(QStringLiteral("This field is required"), 12);
    required->setObjectName(QStringLiteral("noteRequired"));
    ui::setRole(required, "fax-error");
    required->hide();
    column->addWidget(required);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = textButton(QStringLiteral("Cancel"), QStringLiteral("cancelButton"), "fax-cancel-button");
    auto* submit = textButton(QStringLiteral("Submit"), QStringLiteral("submitButton"), "fax-button");
    buttons->addWidget(cancel);
    buttons->addWidget(submit);
    column->addLayout(buttons);
    column->addStretch(1);

    // These must be set before setShowNoteRequired below, which reads sheet_ and required_. That
    // call also clears a flag left over from an earlier sheet.
    sheet_ = sheet;
    noteController_ = field;
    required_ = required;
    submit_ = submit;
    field->clear();
    setShowNoteRequired(false);

    // Works on the captured sheet and field alone, and the connection goes when the sheet does.
    connect(cancel, &QPushButton::clicked, sheet, [sheet, field] {
        field->clear();
        ui::closePopup(sheet);
    });
    connect(submit, &QPushButton::clicked, this, [this, sheet] { detach(addNote(sheet)); });
    // Detached, so this method does not wait for the sheet to be closed; the focus can move to the
    // field straight away.
    detach(ui::showBottomSheet(this, sheet, {.maxHeightPercent = 100}));
    field->setFocus();
}

// Leaves before sending anything when there is no sheet, the note is blank or there is no token;
// in the last two cases the sheet stays open with its text. Otherwise it sends the note, tells the
// outcome and closes the sheet if the note was stored.
QCoro::Task<> FaxMessageDetailsScreen::addNote(QWidget* sheetContext)
{
    // Screen and sheet can each disappear during the request, independently of one another, so
    // both are watched.
    QPointer<FaxMessageDetailsScreen> self(this);
    QPointer<QWidget> sheet(sheetContext);
    if (!noteController())
        co_return;
    // Surrounding white space is dropped: "  call back " is sent as "call back", and a note of
    // blanks counts as empty.
    const QString text = noteController()->toPlainText().trimmed();
    if (text.isEmpty()) {
        setShowNoteRequired(true);
        co_return;
    }
    // Asked of the session at each submit, with a missing and an empty token treated alike.
    const auto token = Session::instance().token();
    if (!token || token->isEmpty()) {
        parts::showNotice(sheet ? sheet.data() : this, QStringLiteral("Something went wrong. Please try again."), parts::Notice::Failure);
        co_return;
    }
    const auto* id = json::find(faxMessage_, "id");
    const QString idText = id ? json::textOf(*id) : QStringLiteral("null");
    // Disabled for the length of the request, so that a second click cannot send the same note
    // twice. The guarded pointer is needed because the button goes with the sheet.
    QPointer<QPushButton> submit(submitButton());
    if (submit)
        submit->setEnabled(false);
    RecordMap body;
    body["latest_note"] = text.toStdString();
    // Told however the screen is left meanwhile; a note not stored is then named in the notice.
    const ui::NoticeOwner startedBy = ui::NoticeOwner::of(this);
    const WriteOutcome outcome = co_await CrudApi::edit(*token, QStringLiteral("FaxMsg"), idText, std::move(body));
    // Enabled again whatever the outcome, so that a failed note can be submitted once more from
    // the open sheet.
    if (submit)
        submit->setEnabled(true);
    ui::WriteNotice notice = ui::WriteNotice::updated(QStringLiteral("FaxMsg"));
    if (!self || !sheet)
        notice.unstoredAfter = ui::namingUnsent(text);
    // Comes before the test of self because the user is to be told even when the screen is gone;
    // that is why the owner was taken before the await.
    ui::showWriteOutcome(startedBy, outcome, notice);
    if (!self)
        co_return;
    if (!outcome.stored())
        co_return; // the sheet keeps the note so that nothing typed is lost
    if (sheet)
        ui::closePopup(sheet);
    // Asked again after the closing: the accessor answers nullptr once the sheet is destroyed, so
    // the field is cleared only if it still exists.
    if (noteController())
        noteController()->clear();
    setShowNoteRequired(false);
}
