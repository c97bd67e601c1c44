/*
 * Turns ticket records into display text and widgets for the ticket detail screens, and supplies
 * builders for form fields. Values pass from a RecordMap through helpers such as textAt,
 * dateTimeText and texts into labels and boxes, many of them with object names by which they can
 * be found again. fetchNotes turns one request into rows plus an error flag, the pair that
 * NotesPanel::setNotes takes. The free functions keep no state, so what they build lives with the
 * caller's widgets.
 */
#include "modules/ticket/ticket_detail_parts.h"

#include "Api/crud_api.h"
#include "core/detach.h"
#include "core/http.h"
#include "core/json.h"
#include "core/logging.h"
#include "modules/login/progress_indicator.h"
#include "modules/ticket/ticket_lookups.h"
#include "modules/ticket/ticket_media_screens.h"
#include "modules/ticket/ticket_note_create_screen.h"
#include "shared/components/components.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "shared/notes/notes_list.h"
#include "shared/pictures/picture_loader.h"
#include "ui/icons.h"
#include "ui/style_roles.h"
#include "ui/text.h"
#include "widgets/formFields/typing_limit.h"
#include "widgets/html/note_html_view.h"
#include "ui/page_parts.h"

#include <QComboBox>
#include <QDateTime>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace ticketparts {

QString textAt(const RecordMap& record, std::string_view key)
{
    const auto* value = record.if_contains(key);
    return value && !value->is_null() ? json::textOf(*value) : QString();
}

QString capitalize(const QString& text)
{
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

QString dateTimeText(const RecordMap& record, std::string_view key)
{
    const auto* value = record.if_contains(key);
    // A value that is not a text, such as a number, gives the empty text; it is not read as a
    // timestamp.
    if (!value || !value->is_string())
        return {};
    const QString text = json::textOf(*value);
    // A text that does not parse as ISO gets a second try with a space between date and time.
    // Seconds and zone are dropped from the output: "2024-05-01T10:20:30Z" gives "2024-05-01
    // 10:20".
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Shown in the zone the text names; nothing is turned into local time.
    return at.isValid() ? at.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
}

QString noteDate(const RecordMap& note)
{
    // This cuts text and checks no date: "2024-05-01T10:20:30Z" gives "2024-05-01", while a text
    // without "T" comes back whole.
    return textAt(note, "created_at").section(u'T', 0, 0);
}

QString kilobytes(const boost::json::value* size)
{
    double bytes = 0;
    if (size && size->is_number())
        bytes = size->to_number<double>();
    else if (size && size->is_string())
        bytes = json::textOf(*size).toDouble();
    QString text = QString::number(bytes / 1024.0, 'g', QLocale::FloatingPointShortest);
    // Only plain whole numbers get ".0". The letters rule out exponent forms as well as "nan" and
    // "inf", where the suffix would make nonsense.
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i'))
        text += QStringLiteral(".0");
    return text;
}

QString mediaAddress(const QString& storageUrl, const QString& storedPath)
{
    return storageUrl + storedPath;
}

QString fileAddress(const QString& storageUrl, const QString& storedPath)
{
    return storageUrl + u'/' + storedPath;
}

QString fileTitle(const QString& storedPath)
{
    return storedPath.section(u'/', -1);
}

QStringList texts(const RecordMap& record, std::string_view key)
{
    QStringList out;
    // Skipped entries leave no gap, so an index into the result can differ from the one in the
    // record. Code that passes an index on must take it from this list, as openMediaImage expects.
    if (const auto* list = json::array(record, key))
        for (const auto& entry : *list)
            if (entry.is_string())
                out << json::textOf(entry);
    return out;
}

QString storageUrl()
{
    // The preference is joined as it stands, with no separator added; without it the result is
    // just "storage/".
    return CacheHelper::getString(QStringLiteral("link")).value_or(QString()) + QStringLiteral("storage/");
}

// The parameters are taken by value because the coroutine keeps its own copies across the
// co_await, when the caller's objects may be gone.
QCoro::Task<NotesRead> fetchNotes(RecordMap ticket, int page, QString token)
{
    NotesRead read;
    const auto* id = ticket.if_contains("id");
    if (!id || id->is_null())
        co_return read; // nothing to read the notes of
    const QString idText = json::textOf(*id);
    const RecordMap query = ListQuery::child(QStringLiteral("TicketNote"), page, QStringLiteral("ticket_id"), idText).toMap();
    const QString key = ChildDataKey(QStringLiteral("TicketNote"), QStringLiteral("ticket_id"), idText, page);
    ApiResult result = co_await CrudApi::getData(key, query, token, session::Work::now());
    // On any other status the rows stay empty and the flag is set. That lets the caller tell a
    // failed read from a ticket without notes, which gives no rows and no error.
    if (result.statusCode != ApiResult::ok) {
        qCDebug(lcTickets).noquote() << QStringLiteral("Fetch-Error: status %1").arg(result.statusCode);
        read.hasError = true;
        co_return read;
    }
    read.notes = std::move(result.data);
    co_return read;
}

// ---- NotesPanel

NotesPanel::NotesPanel(bool picturesOpen, int notePixelSize, QWidget* parent)
    : QWidget(parent)
    , column_(new QVBoxLayout(this))
    , picturesOpen_(picturesOpen)
    , pixelSize_(notePixelSize)
{
    setObjectName(QStringLiteral("notesPanel"));
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(8);
    // The panel starts with the ring, so an owner that already has its notes must call setNotes
    // itself, as the details page does on a rebuild.
    setLoading();
}

// Each change of state starts here, so that the column shows one of the ring, the notice or the
// list and never a mix.
void NotesPanel::clear()
{
    ui::clearLayout(column_);
}

void NotesPanel::setLoading()
{
    clear();
    auto* ring = new ProgressIndicator(this);
    ring->setObjectName(QStringLiteral("notesLoading"));
    column_->addWidget(ring, 0, Qt::AlignHCenter);
}

void NotesPanel::setNotes(const boost::json::array& notes, bool hasError)
{
    clear();
    // An error wins over rows: notes passed along with it are not shown.
    if (hasError) {
        QWidget* notice = components::rateLimitDialog(this);
        notice->setObjectName(QStringLiteral("notesBusy"));
        column_->addWidget(notice);
        return;
    }
    // One list of the notes, pictures 200 wide (the tenant's own only); only the notes in view are laid out.
    auto* list = new notes::NotesView(
        "notes", [](const RecordMap& note) { return noteDate(note); },
        {.styleSheet = QStringLiteral("body { font-size: %1px; font-weight: 600; color: black; } img { width: 200px; }").arg(pixelSize_),
         .pictureWidth = 200,
         .border = ColorManager::material::grey300},
        this);
    list->setFittingHeight(600);
    list->setNotes(notes);
    // Without this connection the panel's own signal stays silent, so an owner can connect to it
    // in either mode.
    if (picturesOpen_)
        connect(list, &notes::NotesView::pictureClicked, this, &NotesPanel::pictureClicked);
    column_->addWidget(list);
}

int NotesPanel::cardCount() const
{
    // The count comes from the list's model and so includes notes that are not laid out. With no
    // list, as on a fresh panel, it is 0.
    const auto* list = findChild<notes::NotesView*>();
    return list ? list->model()->rowCount() : 0;
}

bool NotesPanel::showsNotice() const
{
    // The search goes through the layout and not the child widgets, so it judges what the column
    // holds now. Layout items without a widget are passed over.
    for (int i = 0; i < column_->count(); ++i)
        if (QWidget* widget = column_->itemAt(i)->widget(); widget && widget->objectName() == QLatin1String("notesBusy"))
            return true;
    return false;
}

// ---- MediaThumbnail

MediaThumbnail::MediaThumbnail(QUrl address, int maxWidth, QWidget* parent)
    : QWidget(parent)
    , maxWidth_(maxWidth)
{
    setObjectName(QStringLiteral("mediaImage"));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(address.fileName());
    // With a fixed policy the layout takes sizeHint() as the size, which is why the loaded picture
    // must announce its new hint through updateGeometry().
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Decoded at the width shown, and once for every picture of the same address.
    const auto show = [this](const QImage& image) {
        image_ = image;
        // A null image is how a failed load is told apart from one still running, where image_ is
        // null too but failed_ is false.
        failed_ = image_.isNull();
        updateGeometry();
        update();
        // Sent after a failed load as well, so a listener has to ask isLoaded() or hasFailed() for
        // the result.
        emit finished();
    };
    const QSize box(maxWidth_, 0);
    if (address.isLocalFile())
        pictures::Loader::shared().local(address.toLocalFile(), box, pictures::Fit::Width, this, show);
    else
        pictures::Loader::shared().stored(address, box, pictures::Fit::Width, this, show);
}

QSize MediaThumbnail::sizeHint() const
{
    // Until a picture is there the placeholder is 120 by 90, or narrower when the limit is: a
    // maxWidth of 80 gives 80 by 90.
    if (image_.isNull())
        return {std::min(maxWidth_, 120), 90};
    // The size is in device-independent pixels: an image 600 pixels wide with a ratio of 2 asks
    // for a width of 300.
    return image_.deviceIndependentSize().toSize();
}

void MediaThumbnail::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (!image_.isNull()) {
        // The image is stretched over the whole widget. It keeps its proportions because the fixed
        // policy holds the widget to the image's own size.
        p.drawImage(rect(), image_);
        return;
    }
    // Plain grey stands for a load still running; the error mark is added once it has failed.
    p.fillRect(rect(), ColorManager::material::grey300);
    if (failed_) {
        const int icon = 28;
        // Centres the mark: in a 120 by 90 box it starts at (46, 31).
        p.drawPixmap(QRect((width() - icon) / 2, (height() - icon) / 2, icon, icon),
                     ui::materialPixmap(ui::MaterialIcon::Error, ColorManager::material::grey, icon, devicePixelRatioF()));
    }
}

void MediaThumbnail::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that was pressed even when the pointer has left it, so
    // the position check lets a user drag off to cancel the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}

// ---- small parts

QLabel* badge(QWidget* parent, const QString& name)
{
    auto* label = ui::plainLabel({}, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(styles::dmSansFont(12, 600));
    label->setMinimumHeight(26);
    return label;
}

QCoro::Task<std::optional<boost::json::object>> loadPriorityNames(QString baseUrl)
{
    auto load = TicketLookups::load(baseUrl, TicketLookups::priorities);
    TicketLookups::Outcome outcome = co_await load;
    // A failure gives nullopt and not an empty object, so that a caller can keep the names it
    // already has.
    if (!outcome.ok()) {
        qCDebug(lcTickets).noquote() << outcome.error;
        co_return std::nullopt;
    }
    co_return std::move(outcome.names);
}

QScrollArea* detailsPage(QWidget* screen)
{
    QVBoxLayout* page = ui::plainPage(screen, screen->objectName());
    auto* scroll = new QScrollArea(screen);
    // The area is returned empty. Being resizable, it fits the body that the caller sets later to
    // the viewport instead of leaving it at its own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    page->addWidget(scroll, 1);
    return scroll;
}

QLayout* notesHeading(QWidget* parent, std::function<void()> onAdd)
{
    auto* row = new QHBoxLayout;
    row->addWidget(heading(QStringLiteral("Notes"), parent));
    row->addStretch(1);
    auto* plus = new QToolButton(parent);
    plus->setObjectName(QStringLiteral("addNote"));
    plus->setText(QStringLiteral("+"));
    plus->setAccessibleName(QStringLiteral("Add note"));
    plus->setFont(styles::dmSansFont(22, 700));
    ui::setRole(plus, "ticket-add-note");
    plus->setAutoRaise(true);
    plus->setCursor(Qt::PointingHandCursor);
    // With parent as the context object the connection ends when parent is destroyed, so onAdd
    // cannot run from a heading whose page body was replaced.
    QObject::connect(plus, &QToolButton::clicked, parent, std::move(onAdd));
    row->addWidget(plus);
    return row;
}

QWidget* openMediaImage(QWidget* from, const RecordMap& record, const QString& storageUrl, int index)
{
    const QStringList images = texts(record, "images");
    // The index counts the entries that texts() keeps. With two images 0 and 1 are accepted, while
    // -1 and 2 open nothing.
    if (index < 0 || index >= images.size())
        return nullptr;
    auto* screen = new MediaImageScreen(images[index], mediaAddress(storageUrl, images[index]));
    detach(components::navigateTo(from, screen));
    return screen;
}

QWidget* openNotesCreate(QWidget* from, const RecordMap& record, std::function<QCoro::Task<>()> reload)
{
    auto* screen = new TicketNotesCreateScreen(record, std::move(reload));
    detach(components::navigateTo(from, screen));
    return screen;
}

QWidget* subjectBox(const QString& text, QWidget* parent)
{
    auto* subject = ui::plainLabel(text, parent);
    subject->setObjectName(QStringLiteral("subject"));
    subject->setFont(styles::dmSansFont(18, 700));
    subject->setAlignment(Qt::AlignCenter);
    subject->setWordWrap(true);
    return borderedBox(subject, QStringLiteral("subjectBox"), parent);
}

void addContent(QLayout* column, const RecordMap& record, int pixelSize, QWidget* parent)
{
    column->addWidget(heading(QStringLiteral("Details"), parent));
    const auto* content = record.if_contains("content");
    auto* description = new NoteHtmlView(parent);
    description->setObjectName(QStringLiteral("content"));
    // QTextDocument applies its default style sheet only to HTML set afterwards, so this must come
    // before setNoteHtml.
    description->document()->setDefaultStyleSheet(
        QStringLiteral("body { font-size: %1px; font-weight: 600; color: black; }").arg(pixelSize));
    // The fallback covers an absent or null value; an empty text is shown as it is.
    description->setNoteHtml(content && !content->is_null() ? json::textOf(*content) : QStringLiteral("No content available"));
    QWidget* box = borderedBox(description, QStringLiteral("contentBox"), parent);
    box->setMinimumHeight(300);
    column->addWidget(box);
}

Qt::Alignment startEdge()
{
    // AlignLeading has the same value as AlignLeft, which Qt mirrors in a right-to-left layout
    // unless AlignAbsolute is added.
    return Qt::AlignLeading;
}

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = ui::heading(text, parent);
    label->setAlignment(startEdge() | Qt::AlignVCenter);
    return label;
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = ui::plainLabel(text, parent);
    label->setAlignment(startEdge() | Qt::AlignVCenter);
    label->setFont(styles::dmSansFont(14, 600));
    return label;
}

void fillChoices(QComboBox* box, const boost::json::array& items)
{
    // The choice is remembered by id text before clear() drops it, since the same id may sit at
    // another position in the new list.
    const QString chosen = box->currentData().toString();
    box->clear();
    for (const auto& item : items)
        if (const auto* object = item.if_object())
            box->addItem(textAt(*object, "name"), textAt(*object, "id"));
    // Adding the first item to an empty box selects it, so the index must be set even when nothing
    // matches: findData then returns -1, which leaves the box without a choice.
    box->setCurrentIndex(box->findData(chosen));
}

QLabel* fieldError(const QString& field, QWidget* parent)
{
    auto* label = ui::plainLabel({}, parent);
    // The name is derived from the field, so "Subject" gives "SubjectError".
    label->setObjectName(field + QStringLiteral("Error"));
    label->setAlignment(startEdge() | Qt::AlignVCenter);
    ui::setRole(label, "ticket-error");
    label->hide();
    return label;
}

SubjectAndContent addSubjectAndContent(QVBoxLayout* column, QWidget* body)
{
    column->addWidget(caption(QStringLiteral("Subject"), body));
    auto* subject = new QLineEdit(body);
    subject->setObjectName(QStringLiteral("subjectField"));
    subject->setAccessibleName(QStringLiteral("Subject"));
    limitTyping(subject, 255);
    ui::setRole(subject, "ticket-field");
    column->addWidget(subject);
    auto* counter = ui::plainLabel(QStringLiteral("0/255"), body);
    counter->setObjectName(QStringLiteral("subjectCounter"));
    counter->setAlignment(Qt::AlignTrailing);
    ui::setRole(counter, "ticket-counter");
    column->addWidget(counter);
    QLabel* subjectError = fieldError(QStringLiteral("Subject"), body);
    column->addWidget(subjectError);
    // textChanged fires for text set by code too, so a prefilled field also updates the counter.
    // size() counts UTF-16 units, so many emoji add 2 or more.
    QObject::connect(subject, &QLineEdit::textChanged, counter,
                     [counter](const QString& text) { counter->setText(QStringLiteral("%1/255").arg(text.size())); });

    column->addWidget(caption(QStringLiteral("Content"), body));
    auto* content = new QPlainTextEdit(body);
    content->setObjectName(QStringLiteral("contentField"));
    content->setAccessibleName(QStringLiteral("Content"));
    content->setFixedHeight(300);
    ui::setRole(content, "ticket-field");
    column->addWidget(content);
    return {subject, content, subjectError};
}

QWidget* borderedBox(QWidget* content, const QString& objectName, QWidget* parent)
{
    auto* box = new QFrame(parent);
    box->setObjectName(objectName);
    ui::setRole(box, "ticket-box");
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(10, 10, 10, 10);
    // Adding the content to this layout makes it a child of the box, whatever parent it was
    // created with.
    column->addWidget(content);
    return box;
}

QWidget* captionedBox(const QString& caption, const QString& value, const QString& objectName, QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* title = ui::plainLabel(caption, block);
    title->setAlignment(startEdge() | Qt::AlignVCenter);
    title->setFont(styles::dmSansFont(13, 600));
    ui::setRole(title, "ticket-caption");
    column->addWidget(title);
    auto* text = ui::plainLabel(value, block);
    // The name goes on the value label and not on the returned block, so callers reach the value
    // with findChild.
    text->setObjectName(objectName);
    text->setAlignment(startEdge() | Qt::AlignVCenter);
    text->setFont(styles::dmSansFont(14, 600));
    text->setMinimumHeight(30);
    text->setWordWrap(true);
    ui::setRole(text, "ticket-value");
    column->addWidget(text);
    return block;
}

QLabel* noneLine(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* label = ui::plainLabel(text, parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(styles::dmSansFont(13, 500));
    ui::setRole(label, "ticket-none-line");
    label->setMinimumHeight(40);
    return label;
}

} // namespace ticketparts
