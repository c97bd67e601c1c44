/*
 * Fills the hooks of the shared ticket page for staff: videos and files in the media column, a
 * strip of people below the columns, and the names behind the stored ids. The record holds ids for
 * owners and updater, so two reads fetch the employee and team lists; each answer is kept and
 * followed by refreshValues(), which rewrites the name fields. Until a list arrives, or when its
 * read fails, fixed words are shown instead. Widgets must exist before a refresh writes to them,
 * so the constructor opens the page before it starts these reads.
 */
#include "modules/ticket/ticket_details_screen.h"

#include "Api/api_request.h"
#include "core/detach.h"
#include "core/json.h"
#include "core/logging.h"
#include "core/route_names.h"
#include "modules/ticket/ticket_detail_parts.h"
#include "modules/ticket/ticket_lookups.h"
#include "modules/ticket/ticket_media_screens.h"
#include "shared/components/components.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "shared/screen_parts/platform_parts.h"
#include "ui/icons.h"
#include "ui/style_roles.h"
#include "ui/text.h"
#include "widgets/formFields/text_custom_field.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace ticketparts;

namespace {

// The name of the entry whose "id" reads as `id`; none when there is none.
std::optional<QString> nameIn(const boost::json::array& items, const QString& id)
{
    // Searches in list order, so the first of two equal ids wins. Ids are compared as text, and an
    // entry that is not an object is passed over. The optional result lets each caller choose its
    // own fallback word.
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
        // A tap counts only when the left button is released inside the row; dragging off before
        // letting go cancels it. The lambda captures nothing and takes the address as a parameter,
        // because a coroutine keeps its parameters in its own frame, while captures would die with
        // the lambda object at the end of this statement.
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
    : TicketDetailsPage({.portal = false, .list = &route::TicketViewScreen, .edit = &route::TicketEditScreen}, std::move(ticketRecord),
                        parent)
{
    setObjectName(QStringLiteral("TicketDetailsScreen"));
    // open() is called here and not by the base constructor, because virtual calls reach the
    // overrides below only once this class's own constructor runs. The two reads follow it, so the
    // labels they refresh are already built.
    open();
    detach(fetchEmployees());
    detach(fetchTeamNames());
}

QString TicketDetailsScreen::getEmployeeName(const QString& id) const
{
    // Also the answer while the list is still empty, so an owner reads "Unknown" until
    // fetchEmployees() has stored its result.
    return nameIn(employees, id).value_or(QStringLiteral("Unknown"));
}

QString TicketDetailsScreen::getTeamName(const QString& id) const
{
    return nameIn(teamNames, id).value_or(QStringLiteral("Unknown"));
}

QString TicketDetailsScreen::getUserNameById(std::int64_t id) const
{
    // Searches the same list as getEmployeeName(), with the integer written as decimal text first:
    // 42 looks for "42".
    return nameIn(employees, QString::number(id)).value_or(QStringLiteral("N/A"));
}

void TicketDetailsScreen::addMedia(QVBoxLayout* media, QWidget* parent)
{
    const QStringList videos = texts(ticketRecord(), "video");
    for (int i = 0; i < videos.size(); ++i) {
        auto* video = new ChewieVideoWidget({}, parent);
        video->setAccessibleName(fileTitle(videos[i]));
        // The tile carries only its index; openVideo() reads the address from the record when the
        // tile is clicked.
        connect(video, &ChewieVideoWidget::clicked, this, [this, i] { openVideo(i); });
        media->addWidget(video);
    }
    if (videos.isEmpty())
        media->addWidget(noneLine(QStringLiteral("No Videos Found"), QStringLiteral("noVideos"), parent));

    // Counts the rows made, not the entries, so a list without a single object gets the "Not Found
    // Files" line just as an absent list does.
    int files = 0;
    if (const auto* list = json::array(ticketRecord(), "files"))
        for (const auto& entry : *list)
            if (const auto* file = entry.if_object()) {
                media->addWidget(new FileRow(*file, fileAddress(storageUrl, textAt(*file, "file")), parent));
                ++files;
            }
    if (files == 0)
        media->addWidget(noneLine(QStringLiteral("Not Found Files"), QStringLiteral("noFiles"), parent));
}

void TicketDetailsScreen::addBelowColumns(QVBoxLayout* column, QWidget* parent)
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
    // Returns the block to lay out together with its value label. "Issued By" is complete at once
    // and needs only the block; "Owners" starts empty and keeps the label for refreshValues().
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
    line->addWidget(group(QStringLiteral("Issued By"), textAt(ticketRecord(), "creator_name"), QStringLiteral("Issued By")).first);
    line->addWidget(rule());
    auto owners = group(QStringLiteral("Owners"), QString(), QStringLiteral("Owners"));
    // Set again on each build, because a reload makes new labels and refreshValues() must write to
    // the current one.
    owners_ = owners.second;
    line->addWidget(owners.first);
    line->addWidget(rule());
    auto* updated = new TextCustomfield(QStringLiteral("Updated By"), QString(), row);
    updated->setObjectName(QStringLiteral("Updated By"));
    line->addWidget(updated);
    line->addStretch(1);
    strip->setWidget(row);
    // Measured after the blocks are added, since the size hint covers only what the layout holds
    // so far.
    strip->setFixedHeight(row->sizeHint().height() + 12);
    column->addWidget(strip);
}

void TicketDetailsScreen::refreshValues()
{
    TicketDetailsPage::refreshValues();
    const RecordMap& record = ticketRecord();
    // Gives one line for each id key present, the employee before the team: with both keys the two
    // names are joined by a line break, and an absent key adds no line.
    QStringList owners;
    if (const auto* employee = record.if_contains("employee_id"))
        owners << getEmployeeName(json::textOf(*employee));
    if (const auto* team = record.if_contains("team_id"))
        owners << getTeamName(json::textOf(*team));
    ui::setPlainText(owners_, owners.join(u'\n'));
    const auto* updator = record.if_contains("updator_id");
    // An absent id, or one that toInteger() cannot read, counts as 0, which shows "N/A" unless an
    // employee has the id 0.
    const std::int64_t updatorId = updator ? json::toInteger(*updator).value_or(0) : 0;
    // Found through the object name given in addBelowColumns(), so the two names must stay equal
    // or the field keeps its empty text.
    if (auto* updated = findChild<TextCustomfield*>(QStringLiteral("Updated By")))
        updated->setValue(getUserNameById(updatorId));
}

QCoro::Task<> TicketDetailsScreen::fetchEmployees()
{
    // The screen may be deleted while the read is under way. The QPointer then turns null, so no
    // member may be touched before the check. A read without a result leaves the list and the
    // shown names as they were.
    QPointer<TicketDetailsScreen> self(this);
    auto load = TicketLookups::loadCatching(baseUrl, TicketLookups::employees);
    auto items = co_await load;
    if (!self || !items)
        co_return;
    employees = std::move(*items);
    refreshValues();
}

QCoro::Task<> TicketDetailsScreen::fetchTeamNames()
{
    QPointer<TicketDetailsScreen> self(this);
    auto load = TicketLookups::loadCatching(baseUrl, TicketLookups::teams);
    auto items = co_await load;
    if (!self || !items)
        co_return;
    // Either list may arrive first; refreshValues() works out both owners again from whatever is
    // there.
    teamNames = std::move(*items);
    refreshValues();
}

QWidget* TicketDetailsScreen::openVideo(int index)
{
    const QStringList videos = texts(ticketRecord(), "video");
    // With three videos, 0 to 2 open a player and any other index returns null.
    if (index < 0 || index >= videos.size())
        return nullptr;
    auto* screen = new VideoPlayerScreen(QUrl(mediaAddress(storageUrl, videos[index])));
    // The navigation runs on by itself, so the caller gets the new screen without waiting for it.
    detach(components::navigateTo(this, screen));
    return screen;
}
