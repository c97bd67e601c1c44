/*
 * Shows the SMS conversations as a grid of cards under a strip with saved-filter chips and a
 * search field, or a separate page while the SMS service is switched off. Construction wires the
 * parts, then a coroutine asks whether the service is on, loads the chips, hands the active
 * filter's id to the list loader and reads the rows. A chip tap changes both the strip's "All"
 * mark and the loader's filter id; showChips draws from these two, so they are set before it runs.
 * Each loader change comes back through rebuild. Tapping a card opens its conversation, which gets
 * a callback that reads the rows again.
 */
#include "modules/sms_chat/SmsChat_view_screen.h"

#include "Api/api_request.h"
#include "core/detach.h"
#include "modules/fax/fax_parts.h"
#include "modules/fax/fax_records.h"
#include "modules/filters/smsChat/sms_chat_create_filter_screen.h"
#include "modules/sms_chat/SmsChat_create_screen.h"
#include "modules/sms_chat/SmsChat_details_screen.h"
#include "modules/sms_chat/sms_disabled_screen.h"
#include "modules/sms_chat/sms_text.h"
#include "shared/assets/asset_names.h"
#include "shared/components/components.h"
#include "shared/list/module_list_screen.h"
#include "shared/list/record_list_model.h"
#include "shared/list/saved_filter_strip.h"
#include "shared/network/styles/colors.h"
#include "shared/screen_parts/filter_chips.h"
#include "ui/navigator.h"
#include "widgets/container/asset_image.h"
#include "widgets/search/search_field_with_filter.h"
#include "ui/text.h"
#include "ui/style_roles.h"

#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

using namespace faxsms;

namespace {

constexpr assets::Asset chatIcon = assets::icons::duotoneCommunicationChat5;

// Null when there is no such object; the callers below each supply their own fallback text.
const boost::json::object* latestOf(const RecordMap& chatgroup)
{
    return json::object(chatgroup, "latest_chatmsg");
}

// The text cut to at most `lines` lines of `width`, the last one ending in an ellipsis when cut.
QString elidedLines(const QString& text, const QFontMetrics& fm, int width, int lines)
{
    // A label without a width yet has nothing to cut to, so the text goes back whole; SmsCard cuts
    // it again on resize.
    if (width <= 0)
        return text;
    QString out;
    QString rest = text;
    // With room for 8 equal characters and 2 lines, "hello big world" first fits "hello bi", steps
    // back to the space at 5 and yields "hello"; the rest, "big world", is one character too long
    // and is elided on the last line.
    for (int line = 0; line < lines && !rest.isEmpty(); ++line) {
        if (line == lines - 1) {
            // simplified() turns remaining line breaks into spaces, so the last line stays a
            // single line and the ellipsis stands for everything left.
            out += fm.elidedText(rest.simplified(), Qt::ElideRight, width);
            break;
        }
        // The longest start that fits, broken at a space when there is one.
        int fit = 0;
        // A line break in the text ends the line early, before the width is used up.
        while (fit < rest.size() && rest.at(fit) != QLatin1Char('\n') && fm.horizontalAdvance(rest.left(fit + 1)) <= width)
            ++fit;
        // Only a line cut by its width moves back to a space; one that ends at a line break or at
        // the end of the text is kept whole.
        if (fit < rest.size() && rest.at(fit) != QLatin1Char('\n')) {
            const int space = int(rest.left(fit).lastIndexOf(QLatin1Char(' ')));
            if (space > 0)
                fit = space;
        }
        // At least one character is taken, so a width narrower than the first character still
        // moves forward instead of repeating the same text.
        out += rest.left(std::max(fit, 1)) + QLatin1Char('\n');
        // Trimming drops the space or line break at the cut, which would otherwise open the next
        // line.
        rest = rest.mid(std::max(fit, 1)).trimmed();
    }
    // Removes the line break left at the end when the text ran out before the last allowed line.
    return out.trimmed();
}

} // namespace

// ---- SmschatViewScreen

SmschatViewScreen::SmschatViewScreen(QWidget* parent)
    : QWidget(parent)
    , pages_(new QStackedLayout(this))
    , chips_(new SavedFilterChips(model, this))
    , token_(api::storedToken())
{
    setObjectName(QStringLiteral("SmschatViewScreen"));
    parts::registerAssets();
    list_ = new ModuleListScreen({
        // No criteria are sent: the server applies the saved filter that the page's key names.
        .loader = {.model = model,
                   .query =
                       [](int page) {
                           // Page 3 gives a body of just "model" and "page": 3.
                           RecordMap body;
                           body["model"] = model.toStdString();
                           body["page"] = page;
                           return body;
                       }},
        .iconPath = chatIcon,
        .entityName = QStringLiteral("SMS"),
        .addScreenBuilder = [] { return new SmschatCreateScreen; },
        .showAddButton = true,
        .grid = {.columnsForWidth = &ModuleListScreen::familyColumns,
                 .fixedHeight = 200,
                 .spacing = 8,
                 .createCard = [](QWidget* parent) { return new SmsCard(parent); },
                 .bindCard = [](QWidget* card, const boost::json::object& record, int) { static_cast<SmsCard*>(card)->bind(record); }},
        .placeholderHeight = 200,
    });
    pages_->addWidget(list_);

    strip_ = new SavedFilterStrip;
    search_ = new SearchFieldWithFilter({}, {{QStringLiteral("client_phone"), QStringLiteral("Client Phone")}},
                                        QStringLiteral("client_phone"), {});
    // The search goes to the list's proxy and leaves the loader's filter id alone, so it combines
    // with whichever saved filter is chosen.
    connect(search_, &SearchFieldWithFilter::searchChanged, this,
            [this](const QString& key, const QString& text, bool) { list_->proxy()->setSearch(key, text); });
    strip_->setSearchField(search_);
    strip_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    list_->setHeaderWidget(strip_);
    // The strip takes the header's width, so that its chips show without scrolling when they fit.
    if (auto* header = qobject_cast<QBoxLayout*>(strip_->parentWidget() ? strip_->parentWidget()->layout() : nullptr)) {
        // An aligned item gets only its preferred size in a box layout; clearing the alignment
        // lets the stretch below widen the strip.
        header->setAlignment(strip_, Qt::Alignment());
        header->setStretchFactor(strip_, 1);
    }
    connect(strip_, &SavedFilterStrip::editorTapped, this, [this] { slideUp(new SmsChatCreateFilterScreen); });
    connect(strip_, &SavedFilterStrip::allTapped, this, [this] { detach(resetFilter()); });
    connect(strip_, &SavedFilterStrip::filterTapped, this, [this](const QString& id) { detach(handleItemClick(id)); });
    connect(strip_, &SavedFilterStrip::deleteConfirmed, this, [this](const QString& id) { detach(deleteFilter(id)); });
    // Neither "All" nor a chip is marked until _initializeData knows which filter is active.
    strip_->setAllSelected(false);

    connect(list_->loader(), &RecordListLoader::changed, this, &SmschatViewScreen::rebuild);
    connect(list_->grid(), &CardGridView::cardActivated, this, [this](const QModelIndex& index) {
        if (const auto* record = RecordListModel::recordOf(index))
            openConversation(*record);
    });
    // Shows the page that fits the current isSmsEnabled at once; _initializeData rebuilds when the
    // service check answers.
    rebuild();
    detach(_initializeData());
}

SmschatViewScreen::~SmschatViewScreen() = default;

QString SmschatViewScreen::titleOf(const RecordMap& chatgroup)
{
    // Falls back from the client's name to the phone number, then to "NA".
    return ::json::textOr(chatgroup, "client_name", ::json::textOr(chatgroup, "client_phone", QStringLiteral("NA")));
}

// A missing or null "employee" gives "No Owners"; an object named "Ann" gives "Owner: Ann"; an
// object without a name, or a value that is no object, gives "Owner: Not Assign".
QString SmschatViewScreen::ownerOf(const RecordMap& chatgroup)
{
    const auto* employee = chatgroup.if_contains("employee");
    if (!employee || employee->is_null())
        return QStringLiteral("No Owners");
    const auto* object = employee->if_object();
    return QStringLiteral("Owner: ") +
        (object ? ::json::textOr(*object, "name", QStringLiteral("Not Assign")) : QStringLiteral("Not Assign"));
}

QString SmschatViewScreen::senderOf(const RecordMap& chatgroup)
{
    const auto* latest = latestOf(chatgroup);
    return QStringLiteral("Last Message From ") +
        (latest ? ::json::textOr(*latest, "sender_name", QStringLiteral(" ")) : QStringLiteral(" "));
}

QString SmschatViewScreen::previewOf(const RecordMap& chatgroup)
{
    const auto* latest = latestOf(chatgroup);
    // A message without "msg" passes a null pointer to smsText, while a conversation without a
    // latest message has an empty preview.
    return latest ? smsText(latest->if_contains("msg")) : QString();
}

QString SmschatViewScreen::dateOf(const RecordMap& chatgroup)
{
    const auto* latest = latestOf(chatgroup);
    return latest ? formatFaxDate(latest->if_contains("created_at")) : QString();
}

QString SmschatViewScreen::activeFilterId() const
{
    return list_->loader()->filterId();
}

bool SmschatViewScreen::isAllSelected() const
{
    return strip_->isAllSelected();
}

boost::json::array SmschatViewScreen::shownRows() const
{
    // Read from the proxy that carries the search, not from the loader's model.
    return parts::recordsShown(list_->proxy());
}

// Runs on every loader change and after the service check, so it has to be repeatable: the
// disabled page is kept in disabled_ and handed back in on the next call.
void SmschatViewScreen::rebuild()
{
    disabled_ = static_cast<SmsDisabledScreen*>(
        showServicePage(pages_, list_, disabled_, isSmsEnabled, [] { return new SmsDisabledScreen; }));
    if (!isSmsEnabled)
        return;
    auto* loader = list_->loader();
    // The row count is the loader model's, not the proxy's: a search that matches nothing must not
    // hide the field needed to clear it.
    if (QWidget* slot = search_->parentWidget())
        slot->setVisible(!loader->isLoading() && loader->model()->rowCount() > 0);
}

// Marks the chosen filter in a local copy of the chips' records, so chips_ itself is not changed.
// With filter id "7" in the loader, the entry whose "id" reads "7" gets "active" 1; with "All"
// selected no mark is added.
void SmschatViewScreen::showChips()
{
    // The chip being read shows as active at once; the server's marks follow with the next read.
    boost::json::array filters = chips_->filters();
    if (!strip_->isAllSelected())
        for (auto& entry : filters)
            if (auto* filter = entry.if_object(); filter && ::json::textOr(*filter, "id", QString()) == activeFilterId())
                (*filter)["active"] = 1;
    strip_->setFilters(filters);
}

QCoro::Task<> SmschatViewScreen::_initializeData()
{
    // The screen can be destroyed while a request is awaited; the guarded pointer is checked after
    // each wait before members are touched.
    QPointer<SmschatViewScreen> self(this);
    auto switched = parts::serviceSwitchedOn("sms_chat");
    const bool enabled = co_await switched;
    if (!self)
        co_return;
    isSmsEnabled = enabled;
    rebuild();
    if (!isSmsEnabled)
        co_return;
    auto loading = chips_->load(token_);
    co_await loading;
    if (!self)
        co_return;
    // None active (or the active filter unreadable): "All".
    strip_->setAllSelected(chips_->activeId() == QLatin1String(SavedFilterChips::allId));
    // The id must be set before fetchData, because the server picks the rows by the filter the
    // page's key names. This is why the chips are loaded before the first rows.
    list_->loader()->setFilterId(chips_->activeId());
    showChips();
    auto read = fetchData();
    co_await read;
}

// Reads only the chips again; the rows and the loader's filter id are not touched.
QCoro::Task<> SmschatViewScreen::_loadFilter()
{
    QPointer<SmschatViewScreen> self(this);
    auto loading = chips_->load(token_);
    co_await loading;
    if (self)
        showChips();
}

QCoro::Task<> SmschatViewScreen::fetchData()
{
    return list_->loader()->fetchData();
}

// The id is taken by value, so it stays valid in the coroutine after the signal that brought it
// has returned.
QCoro::Task<> SmschatViewScreen::handleItemClick(QString filterId)
{
    QPointer<SmschatViewScreen> self(this);
    // The choice is shown before the server answers, but the rows are read only after apply has
    // finished, since the request names the filter and carries no criteria.
    strip_->setAllSelected(false);
    list_->loader()->setFilterId(filterId);
    showChips();
    auto applying = chips_->apply(token_, filterId);
    co_await applying;
    if (!self)
        co_return;
    showChips();
    detach(fetchData());
    detach(_loadFilter());
}

// Unlike a chip tap, this waits for the server first: the strip and the loader keep the old filter
// until the reset has finished.
QCoro::Task<> SmschatViewScreen::resetFilter()
{
    QPointer<SmschatViewScreen> self(this);
    auto resetting = chips_->resetAll();
    co_await resetting;
    if (!self)
        co_return;
    strip_->setAllSelected(true);
    list_->loader()->setFilterId(QString::fromLatin1(SavedFilterChips::allId));
    showChips();
    detach(_loadFilter());
    detach(fetchData());
}

QCoro::Task<> SmschatViewScreen::deleteFilter(QString filterId)
{
    QPointer<SmschatViewScreen> self(this);
    // The rows, the page's key and the "All" mark stay as they are.
    auto removing = chips_->remove(token_, filterId);
    co_await removing;
    if (!self)
        co_return;
    auto loading = _loadFilter();
    co_await loading;
}

void SmschatViewScreen::openConversation(const RecordMap& chatgroup)
{
    QPointer<SmschatViewScreen> self(this);
    // The details screen takes its own copy of the record, so reading the list again cannot pull
    // it away. The callback may run after this screen is gone, hence the guard.
    list_->openDetails(new SmschatDetailsScreen(chatgroup, [self] {
        if (self)
            detach(self->fetchData());
    }));
}

// ---- SmsCard

SmsCard::SmsCard(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("smsCard"));
    setCursor(Qt::PointingHandCursor);
    ui::setRole(this, "sms-card");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(6);

    auto* top = new QHBoxLayout;
    title_ = parts::plainLabel(QString(), 16, 700, this);
    title_->setObjectName(QStringLiteral("cardTitle"));
    title_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The Ignored width keeps a long title from widening the card; the label takes what the layout
    // leaves beside the date.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(title_, 1);
    date_ = parts::plainLabel(QString(), 11, 400, this);
    date_->setObjectName(QStringLiteral("cardDate"));
    top->addWidget(date_);
    column->addLayout(top);

    auto* ownerRow = new QHBoxLayout;
    owner_ = parts::plainLabel(QString(), 13, 500, this);
    owner_->setObjectName(QStringLiteral("cardOwner"));
    owner_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ownerRow->addWidget(owner_, 1);
    status_ = parts::plainLabel(QString(), 12, 600, this);
    status_->setObjectName(QStringLiteral("statusChip"));
    ui::setRole(status_, "sms-status");
    status_->setAlignment(Qt::AlignCenter);
    status_->setMinimumWidth(70);
    ownerRow->addWidget(status_);
    column->addLayout(ownerRow);

    sender_ = parts::plainLabel(QString(), 12, 500, this);
    sender_->setObjectName(QStringLiteral("cardSender"));
    sender_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(sender_);

    auto* bottom = new QHBoxLayout;
    preview_ = parts::plainLabel(QString(), 13, 400, this);
    preview_->setObjectName(QStringLiteral("cardPreview"));
    preview_->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    // The preview is cut to the label's width, so its text must not influence that width in turn.
    preview_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bottom->addWidget(preview_, 1);
    badge_ = new QWidget(this);
    badge_->setObjectName(QStringLiteral("unreadBadge"));
    // The icon fills x 0 to 28 and y 6 to 34; the count sits at x 20 to 40 and y 0 to 18,
    // overlapping the icon's top right corner by 8 by 12 pixels.
    badge_->setFixedSize(40, 34);
    auto* icon = ui::plainLabel({}, badge_);
    icon->setPixmap(assets::tinted(QStringLiteral("faxsms/chat-bubble.svg"), ColorManager::mainColor, QSize(28, 28)));
    icon->setGeometry(0, 6, 28, 28);
    badgeCount_ = parts::plainLabel(QString(), 10, 700, badge_);
    badgeCount_->setObjectName(QStringLiteral("unreadCount"));
    badgeCount_->setAlignment(Qt::AlignCenter);
    ui::setRole(badgeCount_, "sms-unread");
    badgeCount_->setGeometry(20, 0, 20, 18);
    bottom->addWidget(badge_, 0, Qt::AlignBottom);
    // The bottom row takes the card's spare height, leaving the rows above at their own height.
    column->addLayout(bottom, 1);
}

// Sets every text and the badge's visibility anew, so nothing of a previous record remains when a
// card is bound again.
void SmsCard::bind(const RecordMap& chatgroup)
{
    // Texts start at the reading direction's start edge, whatever script they are written in.
    const Qt::Alignment start = (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    // AlignAbsolute stops Qt from mirroring the side already chosen for a right-to-left layout.
    for (QLabel* label : {title_, owner_, sender_})
        label->setAlignment(start | Qt::AlignVCenter);
    preview_->setAlignment(start | Qt::AlignTop);
    const QString title = SmschatViewScreen::titleOf(chatgroup);
    // One line each, of a length a card can show.
    title_->setText(ui::firstLine(title));
    title_->setAccessibleName(title_->text());
    date_->setText(SmschatViewScreen::dateOf(chatgroup));
    owner_->setText(ui::firstLine(SmschatViewScreen::ownerOf(chatgroup)));
    const SmsStatus status = smsStatus(chatgroup.if_contains("status"));
    status_->setText(status.name);
    // The badge's colour follows the status: one look per status in the style sheet.
    ui::setState(status_, "status", status.name.toLower());
    sender_->setText(ui::firstLine(SmschatViewScreen::senderOf(chatgroup)));
    // The full text is kept because the label holds only the cut one, and a later resize has to
    // start from the whole.
    previewText_ = SmschatViewScreen::previewOf(chatgroup);
    preview_->setAccessibleName(previewText_);
    preview_->setText(elidedLines(previewText_, preview_->fontMetrics(), preview_->width(), 2));
    // A conversation without a usable count is treated as having 0 unread, which hides the badge.
    const auto unread = json::integer(chatgroup, "unread_count").value_or(0);
    badge_->setVisible(unread > 0);
    badgeCount_->setText(unread > 0 ? QString::number(unread) : QString());
}

void SmsCard::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // A new width moves the line breaks, so the cut is made again from the full text.
    preview_->setText(elidedLines(previewText_, preview_->fontMetrics(), preview_->width(), 2));
}

void SmschatViewScreen::slideUp(QWidget* page)
{
    auto* navigator = ui::Navigator::of(this);
    if (!navigator) {
        // With no navigator to take the page over, it is deleted here, since the caller has
        // already let go of it.
        delete page;
        return;
    }
    // The page rises from the bottom edge over a picture of the screen it covers.
    auto* beneath = ui::plainLabel({}, navigator);
    beneath->setObjectName(QStringLiteral("slideBackdrop"));
    // The picture is taken before the push; afterwards it would show the new page itself.
    beneath->setPixmap(navigator->grab());
    beneath->setGeometry(navigator->rect());
    detach(navigator->push(page));
    beneath->show();
    // stackUnder works only between siblings, so the push must already have made the page a child
    // of the navigator.
    beneath->stackUnder(page);
    // The page owns the animation, so closing it in mid-slide ends the slide too.
    auto* rise = new QPropertyAnimation(page, "pos", page);
    rise->setDuration(slideDuration);
    rise->setEasingCurve(QEasingCurve::OutCubic);
    rise->setStartValue(QPoint(0, navigator->height()));
    rise->setEndValue(QPoint(0, 0));
    connect(rise, &QPropertyAnimation::finished, beneath, &QObject::deleteLater);
    // Covers a page destroyed before the slide finishes, when finished would not arrive and the
    // picture would stay on the navigator.
    connect(page, &QObject::destroyed, beneath, &QObject::deleteLater);
    // Puts the page at its start below the edge, at y 800 for a navigator 800 high, so it is not
    // seen in its final place first.
    page->move(0, navigator->height());
    rise->start(QAbstractAnimation::DeleteWhenStopped);
}
