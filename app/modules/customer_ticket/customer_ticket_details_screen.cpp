#include "modules/customer_ticket/customer_ticket_details_screen.h"

#include "Api/api_request.h"
#include "Api/request_support.h"
#include "core/detach.h"
#include "core/json.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "modules/customer_ticket/customer_ticket_view_screen.h"
#include "modules/ticket/ticket_detail_parts.h"
#include "modules/ticket/ticket_lookups.h"
#include "modules/ticket/ticket_media_screens.h"
#include "modules/ticket/ticket_note_create_screen.h"
#include "shared/components/components.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/style_roles.h"
#include "widgets/appBar/screen_bars.h"
#include "widgets/html/note_html_view.h"
#include "ui/text.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ticketparts;

CustomerTicketDetailsScreen::CustomerTicketDetailsScreen(RecordMap ticketRecord, QWidget* parent)
    : QWidget(parent)
    , token(api::storedToken())
    , baseUrl(api::baseUrl())
    , storageUrl(ticketparts::storageUrl())
    , record_(std::move(ticketRecord))
{
    setObjectName(QStringLiteral("CustomerTicketDetailsScreen"));
    scroll_ = detailsPage(this);
    build();
    detach(fetchPriorityTicket());
    detach(fetchData());
}

CustomerTicketDetailsScreen::~CustomerTicketDetailsScreen() = default;

QString CustomerTicketDetailsScreen::getNameById(const QString& id) const
{
    const auto* name = priorityNames.if_contains(id.toStdString());
    return name ? json::textOf(*name) : QStringLiteral("Loading");
}

QString CustomerTicketDetailsScreen::shown(const QString& caption) const
{
    auto* label = findChild<QLabel*>(caption);
    return label ? label->text() : QString();
}

void CustomerTicketDetailsScreen::build()
{
    delete bar_;
    bar_ = new DetailsAppBar({.title = textAt(record_, "ticket_number"),
                              .backScreenBuilder = [] { return routes::create(route::CustomerTicketViewScreen); },
                              .editScreenBuilder =
                                  [this] {
                                      QWidget* form = routes::create(route::CustomerTicketEditScreen, record_);
                                      // Once the form has closed, the record shown is read again.
                                      if (form) {
                                          QPointer<CustomerTicketDetailsScreen> self(this);
                                          connect(form, &QObject::destroyed, this, [self] {
                                              if (self)
                                                  detach(self->reloadRecord());
                                          });
                                      }
                                      return form;
                                  }},
                             this);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, bar_);

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("detailsBody"));
    ui::setRole(body, "ticket-details-body");
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    const auto* subjectValue = record_.if_contains("subject");
    column->addWidget(subjectBox(subjectValue && !subjectValue->is_null() ? json::textOf(*subjectValue) : QStringLiteral("N/A"), body));

    addContent(column, record_, 12, body);

    // Pictures at the start, the attributes at the end.
    auto* columns = new QHBoxLayout;
    auto* media = new QWidget(body);
    auto* mediaColumn = new QVBoxLayout(media);
    mediaColumn->setContentsMargins(0, 0, 0, 0);
    mediaColumn->addWidget(heading(QStringLiteral("Media Support"), media));
    auto* pictures = new QWidget(media);
    auto* pictureColumn = new QVBoxLayout(pictures);
    pictureColumn->setContentsMargins(0, 0, 0, 0);
    pictureColumn->setSpacing(8);
    const QStringList images = texts(record_, "images");
    for (int i = 0; i < images.size(); ++i) {
        auto* picture = new MediaThumbnail(QUrl(mediaAddress(storageUrl, images[i])), 200, pictures);
        connect(picture, &MediaThumbnail::clicked, this, [this, i] { openImage(i); });
        pictureColumn->addWidget(picture, 0, Qt::AlignHCenter);
    }
    if (images.isEmpty())
        pictureColumn->addWidget(noneLine(QStringLiteral("Not Found Images"), QStringLiteral("noImages"), pictures));
    QWidget* pictureBox = borderedBox(pictures, QStringLiteral("mediaBox"), media);
    pictureBox->setFixedWidth(240);
    mediaColumn->addWidget(pictureBox);
    columns->addWidget(media, 0, Qt::AlignTop);
    columns->addStretch(1);

    auto* attributes = new QWidget(body);
    attributes->setMinimumWidth(200);
    attributes->setMaximumWidth(360);
    auto* attributeColumn = new QVBoxLayout(attributes);
    attributeColumn->setContentsMargins(0, 0, 0, 0);
    attributeColumn->setSpacing(10);
    attributeColumn->addWidget(
        captionedBox(QStringLiteral("Status"), capitalize(textAt(record_, "list_status")), QStringLiteral("Status"), attributes));
    QWidget* priority = captionedBox(QStringLiteral("Priority"), QString(), QStringLiteral("Priority"), attributes);
    priority_ = priority->findChild<QLabel*>(QStringLiteral("Priority"));
    attributeColumn->addWidget(priority);
    const std::pair<const char*, QString> rows[] = {
        {"Type", textAt(record_, "list_ticket_types")},
        {"Created Date", dateTimeText(record_, "created_at")},
        {"Last Updated", dateTimeText(record_, "updated_at")},
    };
    for (const auto& [caption, value] : rows) {
        auto* title = ui::plainLabel(QString::fromLatin1(caption), attributes);
        title->setAlignment(startEdge() | Qt::AlignVCenter);
        title->setFont(styles::dmSansFont(13, 600));
        ui::setRole(title, "ticket-caption");
        attributeColumn->addWidget(title);
        auto* text = ui::plainLabel(value, attributes);
        text->setObjectName(QString::fromLatin1(caption));
        text->setFont(styles::dmSansFont(14, 700));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        attributeColumn->addWidget(text);
    }
    columns->addWidget(attributes, 0, Qt::AlignTop);
    column->addLayout(columns);

    column->addLayout(notesHeading(body, [this] { openNoteScreen(); }));
    // Pictures in the customer's notes are shown but open nothing.
    notesPanel_ = new NotesPanel(false, 12, body);
    if (!isLoading_)
        notesPanel_->setNotes(notes_, hasError_);
    column->addWidget(notesPanel_);
    column->addStretch(1);

    delete scroll_->takeWidget();
    scroll_->setWidget(body);
    refreshPriority();
}

void CustomerTicketDetailsScreen::refreshPriority()
{
    const auto* priority = record_.if_contains("priority");
    priority_->setText(capitalize(getNameById(priority ? json::textOf(*priority) : QString())));
}

QCoro::Task<> CustomerTicketDetailsScreen::fetchData()
{
    QPointer<CustomerTicketDetailsScreen> self(this);
    const quint64 mine = ++notesRead_;
    auto read = fetchNotes(record_, page, token);
    NotesRead result = co_await read;
    if (!self || mine != notesRead_)
        co_return;
    notes_ = std::move(result.notes);
    hasError_ = result.hasError;
    isLoading_ = false;
    notesPanel_->setNotes(notes_, hasError_);
}

QCoro::Task<> CustomerTicketDetailsScreen::fetchPriorityTicket()
{
    QPointer<CustomerTicketDetailsScreen> self(this);
    auto load = loadPriorityNames(baseUrl);
    std::optional<boost::json::object> names = co_await load;
    // Without names the priorities keep their first text; the notes read alone decides the notes area.
    if (!self || !names)
        co_return;
    priorityNames = std::move(*names);
    refreshPriority();
}

QCoro::Task<> CustomerTicketDetailsScreen::reloadRecord()
{
    QPointer<CustomerTicketDetailsScreen> self(this);
    auto read = cachedEntry(CustomerTicketViewScreen::dataKey(1), record_);
    std::optional<RecordMap> fresh = co_await read;
    if (!self || !fresh)
        co_return;
    record_ = std::move(*fresh);
    build();
}

QWidget* CustomerTicketDetailsScreen::openNoteScreen()
{
    QPointer<CustomerTicketDetailsScreen> self(this);
    return openNotesCreate(this, record_, [self]() -> QCoro::Task<> {
        if (!self)
            co_return;
        auto reload = self->fetchData();
        co_await reload;
    });
}

QWidget* CustomerTicketDetailsScreen::openImage(int index)
{
    return openMediaImage(this, record_, storageUrl, index);
}
