/*
 * Fills the staff ticket list and keeps its chips, table and cards in step. The saved filters are
 * loaded first and give the active id; the loader then asks for the rows with the body that
 * listBody makes from that filter. The rows pass through the search proxy and then the
 * newest-first proxy, which feeds the grid and the table alike, and placeRows shows one of the two
 * by the width of the list area. The coroutines that load or switch the active filter share
 * chipAction_: each takes a new number and gives up after a wait if a later one has started, so a
 * slow answer cannot undo a newer choice.
 */
#include "modules/ticket/ticket_view_screen.h"

#include "Api/request_support.h"
#include "core/clock.h"
#include "core/detach.h"
#include "core/json.h"
#include "core/server_text.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "modules/ticket/ticket_create_screen.h"
#include "modules/ticket/ticket_edit_screen.h"
#include "modules/ticket/ticket_detail_parts.h"
#include "modules/ticket/ticket_lookups.h"
#include "shared/assets/asset_names.h"
#include "shared/components/components.h"
#include "shared/components/generic_table.h"
#include "shared/list/record_list_model.h"
#include "shared/list/saved_filter_strip.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "shared/screen_parts/filter_chips.h"
#include "ui/icons.h"
#include "widgets/avatars/animated_avatar.h"
#include "ui/text.h"

#include <QAbstractButton>
#include <QDebug>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

constexpr assets::Asset listIcon = assets::icons::duotoneCommunicationClipboardList;

// ISO text is tried first and the plain "yyyy-MM-dd HH:mm:ss" form only when that fails. A
// missing, non-string or unreadable value gives nullopt, which callers treat as undated rather
// than as an error.
std::optional<QDateTime> createdAt(const boost::json::object& record)
{
    const auto* value = record.if_contains("created_at");
    if (!value || !value->is_string())
        return std::nullopt;
    QDateTime at = QDateTime::fromString(json::textOf(*value), Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(json::textOf(*value), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return at.isValid() ? std::optional(at) : std::nullopt;
}

// Newer first; a record without a valid "created_at" after every dated one.
bool newer(const boost::json::object& a, const boost::json::object& b)
{
    const auto ta = createdAt(a);
    const auto tb = createdAt(b);
    // Two undated records must compare false both ways, or the order would not be a valid one for
    // sorting.
    if (!ta || !tb)
        return ta.has_value() && !tb.has_value();
    return *ta > *tb;
}

// The rows of the list, newest first, over the search. Each row's creation time is read once, not at
// every comparison: a row that changes is read again, any other change of the rows reads them afresh.
class NewestFirstProxy : public QSortFilterProxyModel {
public:
    NewestFirstProxy(QAbstractItemModel* rows, QObject* parent)
        : QSortFilterProxyModel(parent)
    {
        // Connected before the proxy's own handlers: the times it sorts by are current when it sorts.
        const auto forget = [this] { times_.clear(); };
        // The times are held by source row number, so anything that can shift, remove or reorder
        // rows empties them all; otherwise a ticket would be sorted by the time of another one.
        connect(rows, &QAbstractItemModel::rowsAboutToBeInserted, this, forget);
        connect(rows, &QAbstractItemModel::rowsAboutToBeRemoved, this, forget);
        connect(rows, &QAbstractItemModel::rowsAboutToBeMoved, this, forget);
        connect(rows, &QAbstractItemModel::layoutAboutToBeChanged, this, forget);
        connect(rows, &QAbstractItemModel::modelAboutToBeReset, this, forget);
        // Changed rows keep their numbers, so only their own entries are marked for reading again.
        // Rows beyond the end of times_ have not been read yet and need nothing.
        connect(rows, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& first, const QModelIndex& last) {
            for (int row = first.row(); row <= last.row() && row < int(times_.size()); ++row)
                times_[std::size_t(row)] = unread;
        });
        setSourceModel(rows);
        // Sorting column 0 ascending puts the row for which lessThan is true first, so "less"
        // means "newer" here. The dynamic setting repeats the sort as rows are added or changed.
        setDynamicSortFilter(true);
        sort(0);
    }

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override
    {
        // Newer first; a record without a valid "created_at" after every dated one.
        const qint64 a = timeOf(left);
        const qint64 b = timeOf(right);
        // With a = 500 and b = undated the result is true, and the other way round it is false.
        // Two undated rows give false both ways and keep their source order, as Qt's proxy sorts
        // stably.
        return a != undated && (b == undated || a > b);
    }

private:
    // The two lowest values serve as marks and not as times. They must differ: an undated record
    // is remembered as such, while an unread one is still to be parsed.
    static constexpr qint64 unread = std::numeric_limits<qint64>::min();
    static constexpr qint64 undated = unread + 1;

    // Fills the cache on first use. lessThan is handed source indexes, so the row number here is
    // that of the source model and fits the entries that the handlers in the constructor reset.
    qint64 timeOf(const QModelIndex& index) const
    {
        const auto row = std::size_t(index.row());
        // Grows to the whole row count at once instead of row by row, and at least far enough for
        // this row. The new entries start as unread.
        if (row >= times_.size())
            times_.resize(std::max(row + 1, std::size_t(sourceModel()->rowCount())), unread);
        qint64& time = times_[row];
        if (time == unread) {
            const auto* record = RecordListModel::recordOf(index);
            const auto at = record ? createdAt(*record) : std::nullopt;
            time = at ? at->toMSecsSinceEpoch() : undated;
        }
        return time;
    }

    // Mutable because lessThan is const and still fills it.
    mutable std::vector<qint64> times_; // by source row
};

// The owners of a table row as overlapping circles with their initials, from the row's start edge.
class OwnerInitials : public QWidget {
public:
    explicit OwnerInitials(QStringList names)
        : names_(std::move(names))
    {
        setObjectName(QStringLiteral("owners"));
        setAccessibleName(servertext::cut(names_.join(QStringLiteral(", ")), ui::plainTextLimit));
        // Needs at least one name, which ownersCell ensures. Each further circle adds 30 pixels to
        // the first one's 34, with 2 pixels of margin on either side: one name is 38 wide, three
        // are 2 * 30 + 34 + 4 = 98.
        setFixedSize(int(names_.size() - 1) * 30 + 34 + 4, 38);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Drawn once, then copied whenever its row repaints.
        const qreal ratio = devicePixelRatioF();
        // The names and the size are fixed after construction, so only another pixel ratio or
        // layout direction makes the stored picture stale.
        if (picture_.isNull() || picture_.devicePixelRatio() != ratio || pictureRightToLeft_ != isRightToLeft()) {
            // The pixmap is allocated in device pixels and then told its ratio, so draw can work
            // in the widget's own coordinates and stay sharp on scaled displays.
            picture_ = QPixmap(size() * ratio);
            picture_.setDevicePixelRatio(ratio);
            picture_.fill(Qt::transparent);
            pictureRightToLeft_ = isRightToLeft();
            draw(picture_);
        }
        QPainter(this).drawPixmap(0, 0, picture_);
    }

private:
    void draw(QPixmap& picture) const
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(styles::dmSansFont(12, 700));
        for (int i = 0; i < names_.size(); ++i) {
            // For three names (width 98) the circles start at 2, 32 and 62, and from right to left
            // at 62, 32 and 2. Each is 34 wide, so it covers 4 pixels of the one before, and the
            // white outline parts them.
            const int x = isRightToLeft() ? width() - 2 - 34 - i * 30 : 2 + i * 30;
            const QRect circle(x, 2, 34, 34);
            painter.setPen(QPen(ColorManager::white, 2));
            painter.setBrush(i % 2 ? ColorManager::mainColorWhite : ColorManager::mainColor);
            painter.drawEllipse(circle);
            painter.setPen(ColorManager::white);
            painter.drawText(circle, Qt::AlignCenter, AnimatedAvatar::buildAvatarByName(names_[i]));
        }
    }

    QStringList names_;
    QPixmap picture_;
    bool pictureRightToLeft_ = false;
};

// The owners of a table row (at most three) as their initials, and their names as the cell's text.
TableCell ownersCell(const boost::json::object& record)
{
    QStringList names;
    // ownersOf drops repeats by name and image together, so two owners who share a name but not a
    // picture both take a place here.
    for (const auto& [name, image] : TicketViewScreen::ownersOf(record))
        if (names.size() < 3)
            names.append(name);
    if (names.isEmpty())
        return TableCell(QStringLiteral("N/A"));
    // The names are captured by copy because the factory is kept in the cell and outlives this
    // function. The joined text stands for the cell where no widget is drawn.
    return TableCell([names] { return new OwnerInitials(names); }, names.join(QStringLiteral(", ")));
}

} // namespace

// ---- TicketViewScreen

TicketViewScreen::TicketViewScreen(QWidget* parent)
    : TicketListScreen(
          {
              .loader = {.model = model,
                         .paging = false,
                         .query =
                             [this](int) {
                                 // The filter is looked up each time the loader asks for a body,
                                 // not when the screen is built. With no matching filter listBody
                                 // gets null and the request carries no criteria.
                                 const auto* active = chips_ ? activeFilter() : nullptr;
                                 const auto* filter = active ? active->if_contains("filter") : nullptr;
                                 return listBody(filter ? filter->if_object() : nullptr);
                             }},
              .iconPath = listIcon,
              .entityName = QStringLiteral("Tickets"),
              .addScreenBuilder =
                  [this] {
                      // The registry returns a plain QWidget, so the cast decides whether there is
                      // a created signal to listen to; another widget is still opened, without the
                      // reload.
                      QWidget* form = routes::create(route::TicketCreateScreen);
                      // A stored ticket reads the list again.
                      if (auto* create = qobject_cast<TicketCreateScreen*>(form))
                          connect(create, &TicketCreateScreen::created, this, &TicketViewScreen::fetchData);
                      return form;
                  },
              .showAddButton = true,
              .searchKeys = searchKeys(),
              .initialSearchKey = QStringLiteral("ticket_number"),
              .grid = {.columnsForWidth = [this](int) { return columnsForWidth(listAreaWidth()); },
                       .fixedHeight = 250,
                       .spacing = 4,
                       .createCard = [this](QWidget* parent) { return new TicketCard(this, parent); },
                       .bindCard = [](QWidget* card, const boost::json::object& record,
                                      int position) { static_cast<TicketCard*>(card)->bind(record, position); }},
              .placeholderHeight = 250,
              .onOpen = {},
          },
          parent)
    , chips_(new SavedFilterChips(model, this))
    , strip_(new SavedFilterStrip)
{
    setObjectName(QStringLiteral("TicketViewScreen"));
    // Stacked on the search proxy, so rows are filtered first and ordered afterwards. Grid and
    // table share this one model and therefore show the same rows in the same order.
    auto* ordered = new NewestFirstProxy(proxy(), this);
    grid()->setModel(ordered);

    table_ = new GenericTableWidget(
        {"Days", "Ticket", "Subject", "Status", "Type", "Priority", "Owners", "By", "Actions"},
        [this](const boost::json::object& record) {
            const auto* status = record.if_contains("list_status");
            const auto* priority = record.if_contains("priority");
            // The cells must follow the order of the Column enum and of the titles above, since
            // columns are addressed by number, as Owners is below. The last cell stays empty
            // because the row actions are drawn there.
            return TableRow{
                daysText(record),
                json::textOr(record, "ticket_number", QStringLiteral("N/A")),
                json::textOr(record, "subject", QStringLiteral("N/A")),
                status && !status->is_null() ? json::textOf(*status).toUpper() : QStringLiteral("N/A"),
                json::textOr(record, "list_ticket_types", QStringLiteral("N/A")),
                getNameById(priority ? json::textOf(*priority) : QString()),
                ownersCell(record),
                json::textOr(record, "creator_name", QStringLiteral("N/A")),
                QString(),
            };
        },
        50, 45, true);
    table_->setObjectName(QStringLiteral("ticketTable"));
    table_->view()->setObjectName(QStringLiteral("ticketTableView"));
    table_->setRowActions({.geometry = {30, 0, 8, 72}, .actionsOf = [](const boost::json::object&) {
                               return QList<RowActionsDelegate::Action>{{QStringLiteral("Edit"), true, std::nullopt, {}}};
                           }});
    table_->setModel(ordered);
    table_->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->view()->horizontalHeader()->setSectionResizeMode(Owners, QHeaderView::Fixed);
    // Wide enough for the three circles that ownersCell allows at most, which take 98 pixels.
    table_->view()->horizontalHeader()->resizeSection(Owners, 110);
    // The action number is ignored because Edit is the only action a row has.
    connect(table_, &GenericTableWidget::actionTriggered, this, [this](const QModelIndex& index, int) {
        if (const auto* record = RecordListModel::recordOf(index))
            openEdit(*record);
    });
    connect(table_, &GenericTableWidget::rowActivated, this, [this](const QModelIndex& index) {
        if (const auto* record = RecordListModel::recordOf(index))
            openDetails(routes::create(route::TicketDetailsScreen, *record));
    });
    // The table goes into the grid's own column, right below it, so whichever of them placeRows
    // shows fills the same area. The cast relies on that layout being a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(grid()->parentWidget()->layout());
    column->insertWidget(column->indexOf(grid()) + 1, table_, 1);
    connect(grid(), &CardGridView::cardActivated, this, [this](const QModelIndex& index) {
        if (const auto* record = RecordListModel::recordOf(index))
            openDetails(routes::create(route::TicketDetailsScreen, *record));
    });

    strip_->setSearchField(searchField());
    setHeaderWidget(strip_);
    connect(strip_, &SavedFilterStrip::filterTapped, this, [this](const QString& id) { detach(activate(id)); });
    connect(strip_, &SavedFilterStrip::allTapped, this, [this] { detach(resetFilter()); });
    connect(strip_, &SavedFilterStrip::deleteConfirmed, this, [this](const QString& id) {
        // The list, the active id and the highlight of "All" stay as they are.
        detach([](QPointer<TicketViewScreen> self, QString id) -> QCoro::Task<> {
            // The screen and the id are passed as parameters because those live in the coroutine's
            // frame, while captures would be gone with the temporary lambda after the first wait.
            // The screen may be closed during the wait, hence the check that follows.
            co_await self->chips_->remove(self->loader()->token, id);
            if (self)
                self->showChips(self->isAllSelected);
        }(this, id));
    });
    connect(strip_, &SavedFilterStrip::editorTapped, this,
            [this] { detach(components::navigateTo(this, routes::create(route::TicketCreateFilterScreen))); });

    // Lets eventFilter see the resizes of the list area, on which the choice of table or grid
    // depends.
    grid()->parentWidget()->installEventFilter(this);
    rebuild();

    // The priorities and the filters load independently. A list that arrives before the priorities
    // has its Priority cells refreshed by prioritiesChanged.
    detach(fetchPriorityTicket());
    detach(_initializeData());
}

TicketViewScreen::~TicketViewScreen() = default;

// Kept entries are copied whole and in order. Only null and empty text, lists or objects count as
// no value: of the values "", 0 and false, the last two stay. A missing or non-array list gives an
// empty one.
boost::json::array TicketViewScreen::_cleanData(const boost::json::value* list)
{
    boost::json::array kept;
    const auto* entries = list ? list->if_array() : nullptr;
    if (!entries)
        return kept;
    for (const auto& entry : *entries) {
        const auto* object = entry.if_object();
        const auto* value = object ? object->if_contains("value") : nullptr;
        if (!value || value->is_null())
            continue;
        if ((value->is_string() && value->get_string().empty()) || (value->is_array() && value->get_array().empty()) ||
            (value->is_object() && value->get_object().empty()))
            continue;
        kept.push_back(entry);
    }
    return kept;
}

RecordMap TicketViewScreen::listBody(const boost::json::object* filter)
{
    RecordMap body{{"model", model.toStdString()}, {"page", 1}};
    // A null filter makes each cleaned list empty, so none of these keys is added and the body is
    // just the model and page 1.
    for (const char* key : {"filters", "sorting", "search", "period"}) {
        auto cleaned = _cleanData(filter ? filter->if_contains(key) : nullptr);
        if (!cleaned.empty())
            body[key] = std::move(cleaned);
    }
    return body;
}

QString TicketViewScreen::daysText(const boost::json::object& record)
{
    const auto at = createdAt(record);
    if (!at)
        return {};
    const qint64 seconds = at->secsTo(Clock::nowUtc()); // an instant: no time zone to read
    // Integer division drops the part of a day: 90000 seconds give "1 days", 80000 give "0 days".
    return QString::number(seconds / 86400) + QStringLiteral(" days");
}

QList<std::pair<QString, QString>> TicketViewScreen::ownersOf(const boost::json::object& record)
{
    QList<std::pair<QString, QString>> owners;
    const auto add = [&owners](const boost::json::value& owner) {
        const auto* object = owner.if_object();
        const auto* user = object ? object->if_contains("user") : nullptr;
        if (!user || !user->is_object())
            return;
        // An owner counts as a repeat only when name and image both match; the first one met keeps
        // its place.
        const std::pair entry{json::textAt(user->get_object(), "name"), json::textAt(user->get_object(), "image")};
        if (!owners.contains(entry))
            owners.append(entry);
    };
    // The employee is added before the team, so they lead the list even when the team names them
    // again.
    if (const auto* employee = record.if_contains("employee"))
        add(*employee);
    const auto* team = record.if_contains("team");
    const auto* teamObject = team ? team->if_object() : nullptr;
    const auto* members = teamObject ? teamObject->if_contains("employees") : nullptr;
    if (members && members->is_array())
        for (const auto& member : members->get_array())
            add(member);
    return owners;
}

QList<SearchFieldWithFilter::FilterOption> TicketViewScreen::searchKeys()
{
    return {{QStringLiteral("title"), QStringLiteral("Title")},
            {QStringLiteral("ticket_number"), QStringLiteral("Ticket Number")},
            {QStringLiteral("list_status"), QStringLiteral("State")},
            {QStringLiteral("list_ticket_types"), QStringLiteral("Type")}};
}

boost::json::array TicketViewScreen::newestFirst(const boost::json::array& rows)
{
    boost::json::array sorted = rows;
    // A stable sort leaves tickets of the same time, and those without one, in the order they came
    // in.
    std::stable_sort(sorted.begin(), sorted.end(), [](const boost::json::value& a, const boost::json::value& b) {
        return a.is_object() && b.is_object() && newer(a.get_object(), b.get_object());
    });
    return sorted;
}

bool TicketViewScreen::tableShown() const
{
    // isHidden tells what placeRows last set, even while the screen itself is not on show;
    // isVisible would be false then.
    return !table_->isHidden();
}

QTableView* TicketViewScreen::table() const
{
    return table_->view();
}

const boost::json::object* TicketViewScreen::tableRecord(int row) const
{
    QAbstractItemModel* rows = table_->model();
    // The row counts as the table shows it, after search and sorting. A row out of range or a
    // table without a model gives null.
    return rows && row >= 0 && row < rows->rowCount() ? RecordListModel::recordOf(rows->index(row, 0)) : nullptr;
}

bool TicketViewScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The list area is laid out after the screen's own resize: its new width decides table or grid.
    if (event->type() == QEvent::Resize && watched == grid()->parentWidget())
        rebuild();
    // The resize is only observed here; the base class still gets the event and decides whether it
    // goes on.
    return ModuleListScreen::eventFilter(watched, event);
}

void TicketViewScreen::placeRows(bool showRows)
{
    // At most one of the two is visible, and neither when there are no rows to show. A width of
    // 1000 still gives the grid, 1001 the table.
    const bool table = showRows && showsTable(listAreaWidth());
    grid()->setVisible(showRows && !table);
    table_->setVisible(table);
}

const boost::json::object* TicketViewScreen::activeFilter() const
{
    // The chips' own view also holds the server's answer for the active filter when the saved filters
    // could not be read.
    if (activeFilterId == chips_->activeId())
        return chips_->activeFilter();
    // Reached while the id chosen here and the one the chips hold differ. The chosen one wins, and
    // an id that no loaded filter has gives null.
    for (const auto& filter : chips_->filters()) {
        const auto* object = filter.if_object();
        const auto* id = object ? object->if_contains("id") : nullptr;
        if (id && json::textOf(*id) == activeFilterId)
            return object;
    }
    return nullptr;
}

void TicketViewScreen::showChips(bool allSelected)
{
    isAllSelected = allSelected;
    // Only the active chip is drawn active.
    boost::json::array filters = chips_->filters();
    for (auto& filter : filters)
        if (auto* object = filter.if_object()) {
            // Written into the local copy, so the filters held by chips_ keep their own "active"
            // value. With "All" selected every chip gets 0.
            const auto* id = object->if_contains("id");
            (*object)["active"] = !allSelected && id && json::textOf(*id) == activeFilterId ? 1 : 0;
        }
    strip_->setFilters(filters);
    strip_->setAllSelected(allSelected);
}

void TicketViewScreen::fetchData()
{
    // Set before the load is queued, so the loader already knows the filter when the deferred read
    // starts.
    loader()->setFilterId(activeFilterId);
    afterFirstPaint([this] { detach(loader()->fetchData()); });
}

QCoro::Task<> TicketViewScreen::_initializeData()
{
    QPointer<TicketViewScreen> self(this);
    // Taking a number makes any earlier chip action stale. After the wait self has to be tested
    // first, since chipAction_ is a member and cannot be read once the screen is gone.
    const quint64 action = ++chipAction_;
    co_await chips_->load(loader()->token);
    if (!self || action != chipAction_)
        co_return; // a chip tapped meanwhile decides
    activeFilterId = chips_->activeId();
    showChips(activeFilterId == QLatin1String(SavedFilterChips::allId));
    fetchData();
}

void TicketViewScreen::prioritiesChanged()
{
    table_->refreshCells(); // the Priority column names them now
}

QCoro::Task<> TicketViewScreen::activate(QString id)
{
    QPointer<TicketViewScreen> self(this);
    // If filter "7" is tapped (action 1) and then "All" (action 2), the first coroutine wakes to
    // find 1 != 2 and stops before it can mark "7" or read its list.
    const quint64 action = ++chipAction_;
    // The choice is recorded before the wait, but the chips and the list follow only once apply
    // has returned.
    activeFilterId = id;
    isAllSelected = false;
    co_await chips_->apply(loader()->token, id);
    if (!self || action != chipAction_)
        co_return;
    showChips(false);
    fetchData();
    // Reads the chips again after the list was requested. Only the strip is redrawn from the
    // answer; the active id stays the one tapped.
    co_await chips_->load(loader()->token);
    if (self && action == chipAction_)
        showChips(false);
}

QCoro::Task<> TicketViewScreen::resetFilter()
{
    QPointer<TicketViewScreen> self(this);
    const quint64 action = ++chipAction_;
    activeFilterId = QString::fromLatin1(SavedFilterChips::allId);
    // The reset is started but not yet awaited, so the chips and the list switch to "All" at once
    // instead of after the server's answer, unlike in activate.
    auto reset = chips_->resetAll();
    showChips(true);
    fetchData();
    // The task is awaited before the chips are loaded again, so that load does not overtake the
    // reset. A QCoro task can only be moved, hence the std::move.
    co_await std::move(reset);
    if (!self || action != chipAction_)
        co_return;
    co_await chips_->load(loader()->token);
    if (self && action == chipAction_)
        showChips(true);
}

void TicketViewScreen::refresh()
{
    // A running load is left to finish, and a list in its error state is not reloaded from here.
    if (loader()->isLoading() || loader()->hasError())
        return;
    detach(reloadAll());
}

QCoro::Task<> TicketViewScreen::reloadAll()
{
    // The active filter may have changed elsewhere: read it (with the chips) before the list.
    QPointer<TicketViewScreen> self(this);
    const quint64 action = ++chipAction_;
    co_await chips_->load(loader()->token);
    if (!self || action != chipAction_)
        co_return;
    // The id the chips report after loading replaces the one held here, so a filter switched
    // elsewhere takes over on refresh.
    activeFilterId = chips_->activeId();
    showChips(activeFilterId == QLatin1String(SavedFilterChips::allId));
    fetchData();
}

void TicketViewScreen::openEdit(const boost::json::object& record)
{
    // The route may return a widget other than TicketEditScreen; it is opened all the same, but
    // then nothing reloads the list after a save.
    QWidget* form = routes::create(route::TicketEditScreen, record);
    // A stored edit reads the filters and the list again.
    if (auto* edit = qobject_cast<TicketEditScreen*>(form))
        connect(edit, &TicketEditScreen::saved, this, [this] { detach(_initializeData()); });
    openDetails(form);
}

// ---- TicketCard

TicketCard::TicketCard(const TicketViewScreen* screen, QWidget* parent)
    : TicketCardBase(screen, parent)
{
    subject_->setFont(styles::dmSansFont(16, 700));
    subject_->setMaximumHeight(46);

    // The strip has a fixed height and scrolls sideways, so a ticket with many owners does not
    // outgrow the card's fixed height.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(52);
    owners_ = new QWidget(scroll);
    new QHBoxLayout(owners_);
    owners_->layout()->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(owners_);
    // The card shows through the owners' strip.
    scroll->viewport()->setAutoFillBackground(false);
    owners_->setAutoFillBackground(false);
    column()->addWidget(scroll);
    column()->addStretch(1);
}

void TicketCard::bind(const boost::json::object& record, int position)
{
    // The grid binds a card to other records over time, so each bind has to set whatever may still
    // show the previous ticket.
    bindCommon(record, position);
    const QString subject = json::textOr(record, "subject", QStringLiteral("N/A"));
    if (subject_->text() != subject) {
        subject_->setText(subject);
        subject_->setAccessibleName(subject);
    }

    // The avatars are made again only when the owners changed.
    const auto owners = TicketViewScreen::ownersOf(record);
    // Leaves the method early, so anything else that must be set on every bind belongs above this
    // line.
    if (owners == shownOwners_)
        return;
    shownOwners_ = owners;
    auto* row = static_cast<QHBoxLayout*>(owners_->layout());
    // takeAt hands over the layout item but not its widget, so both are deleted. The stretch at
    // the end has no widget, and deleting null does nothing.
    while (auto* item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    ownerNames_.clear();
    for (const auto& [name, image] : owners) {
        ownerNames_.append(name);
        row->addWidget(new AnimatedAvatar(name, image.isEmpty() ? std::nullopt : std::optional(image), owners_));
    }
    // The loop above removed the old stretch too; without a new one the avatars would spread over
    // the whole strip.
    row->addStretch(1);
}

QString TicketCard::subject() const
{
    return subject_->text();
}
QStringList TicketCard::owners() const
{
    return ownerNames_;
}
