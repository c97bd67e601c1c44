#include "modules/ticket/ticket_details_screen.h"

#include "Api/api_request.h"
#include "Api/request_support.h"
#include "core/detach.h"
#include "core/json.h"
#include "core/logging.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "modules/ticket/ticket_detail_parts.h"
#include "modules/ticket/ticket_edit_screen.h"
#include "modules/ticket/ticket_lookups.h"
#include "modules/ticket/ticket_media_screens.h"
#include "modules/ticket/ticket_note_create_screen.h"
#include "shared/components/components.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "shared/screen_parts/platform_parts.h"
#include "ui/icons.h"
#include "ui/style_roles.h"
#include "ui/text.h"
#include "widgets/appBar/screen_bars.h"
#include "widgets/formFields/text_custom_field.h"
#include "widgets/html/note_html_view.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ticketparts;

namespace {

// The name of the entry whose "id" reads as `id`; none when there is none.
std::optional<QString> nameIn(const boost::json::array& items, const QString& id)
{
    for (const auto& item : items) {
        const auto* object = item.if_object();
        if (object && textAt(*object, "id") == id)
            return textAt(*object, "name");
    }
    return std::nullopt;
}

// A file row: paper clip, name, size and type; a tap opens the file's address.
class FileRow : public QFrame {
public:
    FileRow(const RecordMap& file, QString address, QWidget* parent)
        : QFrame(parent)
        , address_(std::move(address))
    {
        setObjectName(QStringLiteral("fileRow"));
        setCursor(Qt::PointingHandCursor);
        const QString title = fileTitle(textAt(file, "file"));
        setAccessibleName(title);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(4, 4, 4, 4);
        auto* clip = ui::plainLabel({}, this);
        clip->setPixmap(ui::outlineIcon("M16.5 6v11.5a4 4 0 0 1-8 0V5a2.5 2.5 0 0 1 5 0v10.5a1 1 0 0 1-2 0V6H10v9.5a2.5 2.5 0 0 0 5 0V5a4 "
                                        "4 0 0 0-8 0v12.5a5.5 5.5 0 0 0 11 0V6h-1.5z",
                                        ColorManager::mainColor)
                            .pixmap(22, 22));
        row->addWidget(clip, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto* name = ui::plainLabel(title, this);
        name->setObjectName(QStringLiteral("fileTitle"));
        name->setFont(styles::dmSansFont(14, 600));
        texts->addWidget(name);
        auto* size = ui::plainLabel(QStringLiteral("Size: ") + kilobytes(file.if_contains("size")) + QStringLiteral(" KB"), this);
        size->setObjectName(QStringLiteral("fileSize"));
        auto* type = ui::plainLabel(QStringLiteral("Type: ") + textAt(file, "mime_type"), this);
        type->setObjectName(QStringLiteral("fileType"));
        for (QLabel* line : {size, type}) {
            line->setFont(styles::dmSansFont(12));
            ui::setRole(line, "ticket-caption");
            texts->addWidget(line);
        }
        row->addLayout(texts, 1);
    }
    const QString& address() const { return address_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            detach([](QUrl address) -> QCoro::Task<> {
                // Only http and https addresses are handed on; anything else opens nothing.
                const bool opened = co_await platform::openWebAddress(address);
                if (!opened)
                    qCDebug(lcTickets) << "Could not open the file.";
            }(QUrl(address_)));
        QFrame::mouseReleaseEvent(event);
    }

private:
    QString address_;
};

} // namespace

TicketDetailsScreen::TicketDetailsScreen(RecordMap ticketRecord, QWidget* parent)
    : QWidget(parent)
    , token(api::storedToken())
    , baseUrl(api::baseUrl())
    , storageUrl(ticketparts::storageUrl())
    , record_(std::move(ticketRecord))
{
    setObjectName(QStringLiteral("TicketDetailsScreen"));
    scroll_ = detailsPage(this);
    build();
    detach(fetchData());
    detach(fetchEmployees());
    detach(fetchTeamNames());
    detach(fetchPriorityTicket());
}

TicketDetailsScreen::~TicketDetailsScreen() = default;

QString TicketDetailsScreen::getEmployeeName(const QString& id) const
{
    return nameIn(employees, id).value_or(QStringLiteral("Unknown"));
}

QString TicketDetailsScreen::getTeamName(const QString& id) const
{
    return nameIn(teamNames, id).value_or(QStringLiteral("Unknown"));
}

QString TicketDetailsScreen::getUserNameById(std::int64_t id) const
{
    return nameIn(employees, QString::number(id)).value_or(QStringLiteral("N/A"));
}

QString TicketDetailsScreen::getNameById(const QString& id) const
{
    return TicketLookups::nameOf(priorityNames, id);
}

QString TicketDetailsScreen::shown(const QString& caption) const
{
    if (auto* field = findChild<TextCustomfield*>(caption))
        return field->value();
    if (auto* label = findChild<QLabel*>(caption))
        return label->text();
    return {};
}

void TicketDetailsScreen::build()
{
    // The bar belongs to the record shown: built again with it.
    delete bar_;
    bar_ = new DetailsAppBar({.title = textAt(record_, "ticket_number"),
                              .backScreenBuilder = [] { return routes::create(route::TicketViewScreen); },
                              .editScreenBuilder =
                                  [this] {
                                      QWidget* form = routes::create(route::TicketEditScreen, record_);
                                      // A stored edit shows the ticket as the refreshed cache holds it.
                                      if (auto* edit = qobject_cast<TicketEditScreen*>(form))
                                          connect(edit, &TicketEditScreen::saved, this, &TicketDetailsScreen::onSaved);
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

    column->addWidget(subjectBox(textAt(record_, "subject"), body));

    addContent(column, record_, 14, body);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(16);
    columns->addWidget(mediaColumn(body), 1, Qt::AlignTop);
    columns->addWidget(attributesColumn(body), 1, Qt::AlignTop);
    column->addLayout(columns);
    column->addWidget(peopleStrip(body));

    column->addLayout(notesHeading(body, [this] { openNoteScreen(); }));
    notesPanel_ = new NotesPanel(true, 12, body);
    if (!isLoading_)
        notesPanel_->setNotes(notes_, hasError_);
    connect(notesPanel_, &NotesPanel::pictureClicked, this, [this](const QUrl& address) { openNoteImage(address); });
    column->addWidget(notesPanel_);
    column->addStretch(1);

    delete scroll_->takeWidget();
    scroll_->setWidget(body);
    refreshNames();
}

QWidget* TicketDetailsScreen::mediaColumn(QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* outer = new QVBoxLayout(holder);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(heading(QStringLiteral("Media Support"), holder));
    auto* inner = new QWidget(holder);
    auto* media = new QVBoxLayout(inner);
    media->setContentsMargins(0, 0, 0, 0);
    media->setSpacing(10);

    const QStringList images = texts(record_, "images");
    for (int i = 0; i < images.size(); ++i) {
        auto* picture = new MediaThumbnail(QUrl(mediaAddress(storageUrl, images[i])), 300, inner);
        connect(picture, &MediaThumbnail::clicked, this, [this, i] { openImage(i); });
        media->addWidget(picture, 0, Qt::AlignHCenter);
    }
    if (images.isEmpty())
        media->addWidget(noneLine(QStringLiteral("Not Found Images"), QStringLiteral("noImages"), inner));

    const QStringList videos = texts(record_, "video");
    for (int i = 0; i < videos.size(); ++i) {
        auto* video = new ChewieVideoWidget({}, inner);
        video->setAccessibleName(fileTitle(videos[i]));
        connect(video, &ChewieVideoWidget::clicked, this, [this, i] { openVideo(i); });
        media->addWidget(video);
    }
    if (videos.isEmpty())
        media->addWidget(noneLine(QStringLiteral("No Videos Found"), QStringLiteral("noVideos"), inner));

    int files = 0;
    if (const auto* list = json::array(record_, "files"))
        for (const auto& entry : *list)
            if (const auto* file = entry.if_object()) {
                media->addWidget(new FileRow(*file, fileAddress(storageUrl, textAt(*file, "file")), inner));
                ++files;
            }
    if (files == 0)
        media->addWidget(noneLine(QStringLiteral("Not Found Files"), QStringLiteral("noFiles"), inner));
    outer->addWidget(borderedBox(inner, QStringLiteral("mediaBox"), holder));
    return holder;
}

QWidget* TicketDetailsScreen::attributesColumn(QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(captionedBox(QStringLiteral("Status"), capitalize(textAt(record_, "list_status")), QStringLiteral("Status"), holder));
    QWidget* priority = captionedBox(QStringLiteral("Priority"), QString(), QStringLiteral("Priority"), holder);
    priority_ = priority->findChild<QLabel*>(QStringLiteral("Priority"));
    column->addWidget(priority);
    const std::pair<const char*, QString> fields[] = {
        {"Type", textAt(record_, "list_ticket_types")},
        {"Created Date", dateTimeText(record_, "created_at")},
        {"Last Updated", dateTimeText(record_, "updated_at")},
    };
    for (const auto& [caption, value] : fields) {
        auto* field = new TextCustomfield(QString::fromLatin1(caption), value, holder);
        field->setObjectName(QString::fromLatin1(caption));
        column->addWidget(field);
    }
    return holder;
}

QWidget* TicketDetailsScreen::peopleStrip(QWidget* parent)
{
    auto* strip = new QScrollArea(parent);
    strip->setObjectName(QStringLiteral("peopleStrip"));
    strip->setFrameShape(QFrame::NoFrame);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setWidgetResizable(true);
    auto* row = new QWidget(strip);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(16);
    const auto group = [row](const QString& caption, const QString& value, const QString& name) {
        auto* block = new QWidget(row);
        auto* column = new QVBoxLayout(block);
        column->setContentsMargins(0, 0, 0, 0);
        auto* title = ui::plainLabel(caption, block);
        title->setFont(styles::dmSansFont(12));
        ui::setRole(title, "ticket-caption");
        column->addWidget(title);
        auto* text = ui::plainLabel(value, block);
        text->setObjectName(name);
        text->setFont(styles::dmSansFont(14, 700));
        column->addWidget(text);
        column->addStretch(1);
        return std::pair{block, text};
    };
    const auto rule = [row] {
        auto* line = new QFrame(row);
        line->setFrameShape(QFrame::VLine);
        ui::setRole(line, "ticket-rule");
        return line;
    };
    line->addWidget(group(QStringLiteral("Issued By"), textAt(record_, "creator_name"), QStringLiteral("Issued By")).first);
    line->addWidget(rule());
    auto owners = group(QStringLiteral("Owners"), QString(), QStringLiteral("Owners"));
    owners_ = owners.second;
    line->addWidget(owners.first);
    line->addWidget(rule());
    auto* updated = new TextCustomfield(QStringLiteral("Updated By"), QString(), row);
    updated->setObjectName(QStringLiteral("Updated By"));
    line->addWidget(updated);
    line->addStretch(1);
    strip->setWidget(row);
    strip->setFixedHeight(row->sizeHint().height() + 12);
    return strip;
}

void TicketDetailsScreen::refreshNames()
{
    const auto* priority = record_.if_contains("priority");
    priority_->setText(capitalize(getNameById(priority ? json::textOf(*priority) : QString())));
    QStringList owners;
    if (const auto* employee = record_.if_contains("employee_id"))
        owners << getEmployeeName(json::textOf(*employee));
    if (const auto* team = record_.if_contains("team_id"))
        owners << getTeamName(json::textOf(*team));
    owners_->setText(owners.join(u'\n'));
    const auto* updator = record_.if_contains("updator_id");
    const std::int64_t updatorId = updator ? json::toInteger(*updator).value_or(0) : 0;
    if (auto* updated = findChild<TextCustomfield*>(QStringLiteral("Updated By")))
        updated->setValue(getUserNameById(updatorId));
}

QCoro::Task<> TicketDetailsScreen::fetchData()
{
    QPointer<TicketDetailsScreen> self(this);
    const quint64 mine = ++notesRead_;
    auto read = fetchNotes(record_, page, token);
    NotesRead result = co_await read;
    // Only the latest read decides.
    if (!self || mine != notesRead_)
        co_return;
    notes_ = std::move(result.notes);
    hasError_ = result.hasError;
    isLoading_ = false;
    notesPanel_->setNotes(notes_, hasError_);
}

QCoro::Task<> TicketDetailsScreen::fetchEmployees()
{
    QPointer<TicketDetailsScreen> self(this);
    auto load = TicketLookups::loadCatching(baseUrl, TicketLookups::employees);
    auto items = co_await load;
    if (!self || !items)
        co_return;
    employees = std::move(*items);
    refreshNames();
}

QCoro::Task<> TicketDetailsScreen::fetchTeamNames()
{
    QPointer<TicketDetailsScreen> self(this);
    auto load = TicketLookups::loadCatching(baseUrl, TicketLookups::teams);
    auto items = co_await load;
    if (!self || !items)
        co_return;
    teamNames = std::move(*items);
    refreshNames();
}

QCoro::Task<> TicketDetailsScreen::fetchPriorityTicket()
{
    QPointer<TicketDetailsScreen> self(this);
    auto load = loadPriorityNames(baseUrl);
    std::optional<boost::json::object> names = co_await load;
    // Without names the priorities keep their first text; the notes read alone decides the notes area.
    if (!self || !names)
        co_return;
    priorityNames = std::move(*names);
    refreshNames();
}

QCoro::Task<> TicketDetailsScreen::getElement()
{
    QPointer<TicketDetailsScreen> self(this);
    auto read = cachedEntry(QStringLiteral("TicketF0P1"), record_);
    std::optional<RecordMap> fresh = co_await read;
    if (!self)
        co_return;
    if (fresh)
        record_ = std::move(*fresh);
    build();
}

void TicketDetailsScreen::onSaved()
{
    detach(getElement());
}

QWidget* TicketDetailsScreen::openNoteScreen()
{
    QPointer<TicketDetailsScreen> self(this);
    return openNotesCreate(this, record_, [self]() -> QCoro::Task<> {
        if (!self)
            co_return;
        auto reload = self->fetchData();
        co_await reload;
    });
}

QWidget* TicketDetailsScreen::openImage(int index)
{
    return openMediaImage(this, record_, storageUrl, index);
}

QWidget* TicketDetailsScreen::openVideo(int index)
{
    const QStringList videos = texts(record_, "video");
    if (index < 0 || index >= videos.size())
        return nullptr;
    auto* screen = new VideoPlayerScreen(QUrl(mediaAddress(storageUrl, videos[index])));
    detach(components::navigateTo(this, screen));
    return screen;
}

QWidget* TicketDetailsScreen::openNoteImage(const QUrl& address)
{
    auto* screen = new tickets::ImageDetailScreen(address.toString());
    detach(components::navigateTo(this, screen));
    return screen;
}
