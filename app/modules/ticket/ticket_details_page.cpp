/*
 * Builds and runs the ticket details screen that the staff side and the customer portal share,
 * with look_ choosing between them where they differ. open() builds the page from record_ and
 * starts two independent reads, the priority names and the notes. Each successful result lands in
 * a member first and then in the widgets of the current body. An edited record goes through
 * showStored, which remakes the bar and the body from those members without fetching again.
 * Pointers such as notesPanel_ and priority_ therefore last only until the next build.
 */
#include "modules/ticket/ticket_details_page.h"

#include "Api/api_request.h"
#include "Api/request_support.h"
#include "core/detach.h"
#include "core/json.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "modules/ticket/ticket_detail_parts.h"
#include "modules/ticket/ticket_lookups.h"
#include "modules/ticket/ticket_media_screens.h"
#include "shared/components/components.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/style_roles.h"
#include "ui/text.h"
#include "widgets/appBar/screen_bars.h"
#include "widgets/formFields/text_custom_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace ticketparts;

TicketDetailsPage::TicketDetailsPage(Look look, RecordMap ticketRecord, QWidget* parent)
    : QWidget(parent)
    , token(api::storedToken())
    , baseUrl(api::baseUrl())
    , storageUrl(ticketparts::storageUrl())
    , look_(std::move(look))
    , record_(std::move(ticketRecord))
{
    // Only the empty scroll area is made here; nothing of the ticket shows until open() is called.
    scroll_ = detailsPage(this);
}

TicketDetailsPage::~TicketDetailsPage() = default;

QString TicketDetailsPage::getNameById(const QString& id) const
{
    if (!look_.portal)
        return TicketLookups::nameOf(priorityNames, id);
    // The names are keyed by id text. On the portal an id without an entry reads "Loading", both
    // before the names arrive and afterwards.
    const auto* name = priorityNames.if_contains(id.toStdString());
    return name ? json::textOf(*name) : QStringLiteral("Loading");
}

QString TicketDetailsPage::shown(const QString& caption) const
{
    // Values are found by object name, which for the attributes is the caption. The staff page
    // shows some in a TextCustomfield and the portal uses labels for the same captions, so both
    // kinds are tried; an unknown name gives the empty text.
    if (auto* field = findChild<TextCustomfield*>(caption))
        return field->value();
    if (auto* label = findChild<QLabel*>(caption))
        return label->text();
    return {};
}

void TicketDetailsPage::build()
{
    // The bar belongs to the record shown: built again with it. The former one goes once its edit has
    // ended.
    if (bar_) {
        // The rebuild can run inside this bar's own onEdited callback, so the bar must not be
        // deleted on the spot. Hiding it keeps two bars from showing until the event loop removes
        // it.
        bar_->hide();
        bar_->deleteLater();
    }
    // The list and edit routes are copied into the callbacks and dereferenced when those run, so
    // the Look must carry both.
    bar_ = new DetailsAppBar({.title = textAt(record_, "ticket_number"),
                              .backScreenBuilder = [list = look_.list] { return routes::create(*list); },
                              .record = record_,
                              .editForm = [edit = look_.edit](const RecordMap& record) { return routes::create(*edit, record); },
                              .onEdited = [this](const RecordMap& stored) { showStored(stored); }},
                             this);
    // Position 0 keeps the bar above the scroll area, which is already in the layout.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, bar_);

    auto* body = new QWidget;
    auto* column = ui::layOut<QVBoxLayout>(body, QStringLiteral("detailsBody"), "ticket-details-body", {16, 16, 16, 16}, 12);
    if (look_.portal)
        column->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    // An absent subject reads "N/A" on the portal.
    const auto* subject = record_.if_contains("subject");
    const bool noSubject = !subject || subject->is_null();
    column->addWidget(subjectBox(noSubject && look_.portal ? QStringLiteral("N/A") : textAt(record_, "subject"), body));
    addContent(column, record_, look_.portal ? 12 : 14, body);

    // The media at the start, the attributes at the end (on the portal pushed to the two sides).
    auto* columns = new QHBoxLayout;
    columns->setSpacing(16);
    // Equal stretch splits the staff page into halves. On the portal both columns keep their own
    // width and the stretch between them takes the rest.
    columns->addWidget(mediaColumn(body), look_.portal ? 0 : 1, Qt::AlignTop);
    if (look_.portal)
        columns->addStretch(1);
    columns->addWidget(attributesColumn(body), look_.portal ? 0 : 1, Qt::AlignTop);
    column->addLayout(columns);
    addBelowColumns(column, body);

    column->addLayout(notesHeading(body, [this] { openNoteScreen(); }));
    // Pictures in the notes open only on the staff screen.
    notesPanel_ = new NotesPanel(!look_.portal, 12, body);
    // While the first read is running the panel keeps the ring it starts with. After that a
    // rebuild shows the kept notes at once.
    if (!isLoading_)
        notesPanel_->setNotes(notes_, hasError_);
    connect(notesPanel_, &NotesPanel::pictureClicked, this, [this](const QUrl& address) { openNoteImage(address); });
    column->addWidget(notesPanel_);
    column->addStretch(1);

    // takeWidget() hands ownership to the caller, hence the delete; on the first build it returns
    // null, which delete ignores. By now notesPanel_ and priority_ already point into the new
    // body.
    delete scroll_->takeWidget();
    scroll_->setWidget(body);
    // attributesColumn leaves the priority label empty, so it gets its text here.
    refreshValues();
}

void TicketDetailsPage::open()
{
    // The build must come first, because both reads end by writing to widgets that it creates.
    build();
    detach(fetchPriorityTicket());
    detach(fetchData());
}

QWidget* TicketDetailsPage::mediaColumn(QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* outer = new QVBoxLayout(holder);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(heading(QStringLiteral("Media Support"), holder));
    auto* inner = new QWidget(holder);
    auto* media = new QVBoxLayout(inner);
    media->setContentsMargins(0, 0, 0, 0);
    media->setSpacing(look_.portal ? 8 : 10);
    const QStringList images = texts(record_, "images");
    for (int i = 0; i < images.size(); ++i) {
        auto* picture = new MediaThumbnail(QUrl(mediaAddress(storageUrl, images[i])), look_.portal ? 200 : 300, inner);
        // The index refers to texts(record_, "images"), the list that openMediaImage reads again.
        // The two agree because showStored rebuilds these thumbnails whenever it changes the
        // record.
        connect(picture, &MediaThumbnail::clicked, this, [this, i] { openImage(i); });
        media->addWidget(picture, 0, Qt::AlignHCenter);
    }
    if (images.isEmpty())
        media->addWidget(noneLine(QStringLiteral("Not Found Images"), QStringLiteral("noImages"), inner));
    addMedia(media, inner);
    QWidget* box = borderedBox(inner, QStringLiteral("mediaBox"), holder);
    if (look_.portal)
        box->setFixedWidth(240); // a narrow column of pictures
    outer->addWidget(box);
    return holder;
}

QWidget* TicketDetailsPage::attributesColumn(QWidget* parent)
{
    auto* holder = new QWidget(parent);
    if (look_.portal) {
        holder->setMinimumWidth(200);
        holder->setMaximumWidth(360);
    }
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(captionedBox(QStringLiteral("Status"), capitalize(textAt(record_, "list_status")), QStringLiteral("Status"), holder));
    QWidget* priority = captionedBox(QStringLiteral("Priority"), QString(), QStringLiteral("Priority"), holder);
    // The label is kept because its text can change after the build, once the priority names
    // arrive.
    priority_ = priority->findChild<QLabel*>(QStringLiteral("Priority"));
    column->addWidget(priority);
    // Each caption is also the object name of its value in both branches below, and shown() relies
    // on that, so renaming one changes the lookup too.
    const std::pair<const char*, QString> fields[] = {
        {"Type", textAt(record_, "list_ticket_types")},
        {"Created Date", dateTimeText(record_, "created_at")},
        {"Last Updated", dateTimeText(record_, "updated_at")},
    };
    for (const auto& [caption, value] : fields) {
        if (!look_.portal) {
            auto* field = new TextCustomfield(QString::fromLatin1(caption), value, holder);
            field->setObjectName(QString::fromLatin1(caption));
            column->addWidget(field);
            continue;
        }
        // The portal: a caption over the value in bold, centred.
        auto* title = ui::plainLabel(QString::fromLatin1(caption), holder);
        title->setAlignment(startEdge() | Qt::AlignVCenter);
        title->setFont(styles::dmSansFont(13, 600));
        ui::setRole(title, "ticket-caption");
        column->addWidget(title);
        auto* text = ui::plainLabel(value, holder);
        text->setObjectName(QString::fromLatin1(caption));
        text->setFont(styles::dmSansFont(14, 700));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        column->addWidget(text);
    }
    return holder;
}

// Called by mediaColumn after the images, with the layout inside the media box; this body adds
// nothing.
void TicketDetailsPage::addMedia(QVBoxLayout*, QWidget*)
{
}

// Called by build() between the two columns and the notes heading; this body adds nothing.
void TicketDetailsPage::addBelowColumns(QVBoxLayout*, QWidget*)
{
}

void TicketDetailsPage::refreshValues()
{
    // A record without a priority is looked up with an empty id, so the label still gets whatever
    // getNameById returns for that.
    const auto* priority = record_.if_contains("priority");
    priority_->setText(capitalize(getNameById(priority ? json::textOf(*priority) : QString())));
}

void TicketDetailsPage::showStored(const RecordMap& stored)
{
    // The record must be replaced before the build, which reads everything from it. The notes and
    // priority names are kept.
    record_ = stored;
    build();
}

QCoro::Task<> TicketDetailsPage::fetchData()
{
    QPointer<TicketDetailsPage> self(this);
    // Each read takes a number. If reads 1 and 2 overlap and 2 ends first, read 1 later finds its
    // 1 different from 2 and drops its result. The page pointer is tested first because the
    // counter is a member of the page.
    const quint64 mine = ++notesRead_;
    auto read = fetchNotes(record_, page, token);
    NotesRead result = co_await read;
    // Only the latest read decides.
    if (!self || mine != notesRead_)
        co_return;
    // The result is kept in members as well as shown, so a later build can fill its new panel from
    // it.
    notes_ = std::move(result.notes);
    hasError_ = result.hasError;
    isLoading_ = false;
    // notesPanel_ is read after the wait, so the notes reach the current panel even if the page
    // was rebuilt meanwhile.
    notesPanel_->setNotes(notes_, hasError_);
}

QCoro::Task<> TicketDetailsPage::fetchPriorityTicket()
{
    QPointer<TicketDetailsPage> self(this);
    auto load = loadPriorityNames(baseUrl);
    std::optional<boost::json::object> names = co_await load;
    // Without names the priorities keep their first text; the notes read alone decides the notes area.
    if (!self || !names)
        co_return;
    // Stored before the refresh, since refreshValues() looks the name up in this member, as do
    // later builds.
    priorityNames = std::move(*names);
    refreshValues();
}

QWidget* TicketDetailsPage::openNoteScreen()
{
    // The add-note screen holds this callback, so a guarded pointer is captured: if the page is
    // gone by then, the reload does nothing.
    QPointer<TicketDetailsPage> self(this);
    return openNotesCreate(this, record_, [self]() -> QCoro::Task<> {
        if (!self)
            co_return;
        auto reload = self->fetchData();
        co_await reload;
    });
}

QWidget* TicketDetailsPage::openImage(int index)
{
    return openMediaImage(this, record_, storageUrl, index);
}

QWidget* TicketDetailsPage::openNoteImage(const QUrl& address)
{
    // The address comes from the note's own HTML and is used whole, without the storage prefix
    // that openImage adds.
    auto* screen = new tickets::ImageDetailScreen(address.toString());
    detach(components::navigateTo(this, screen));
    return screen;
}
