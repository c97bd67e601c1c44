#include "modules/ticket/ticket_view_screen.h"

#include "Api/request_support.h"
#include "core/clock.h"
#include "core/detach.h"
#include "core/json.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "modules/ticket/ticket_create_screen.h"
#include "modules/ticket/ticket_edit_screen.h"
#include "modules/ticket/ticket_detail_parts.h"
#include "modules/ticket/ticket_lookups.h"
#include "shared/components/components.h"
#include "shared/components/row_actions.h"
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
#include <QPointer>
#include <QScrollArea>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString listIcon = QStringLiteral("assets/icons/duotone-icons/communication/clipboard-list.svg");


QString capitalized(const QString& text)
{
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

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
    if (!ta || !tb)
        return ta.has_value() && !tb.has_value();
    return *ta > *tb;
}

// The rows of the list, newest first, over the search.
class NewestFirstProxy : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override
    {
        const auto* a = RecordListModel::recordOf(left);
        const auto* b = RecordListModel::recordOf(right);
        return a && b && newer(*a, *b);
    }
};

// The table's cells: the owners as avatars and, in the actions column, the outlined Edit button.
class TicketTableDelegate : public RowActionsDelegate {
public:
    static constexpr Geometry editButton{30, 0, 8, 72};

    explicit TicketTableDelegate(QObject* parent) : RowActionsDelegate(editButton, parent) {}

    QList<Action> actions(const QModelIndex& index) const override
    {
        if (index.column() != TicketTableModel::Actions)
            return {};
        return {{QStringLiteral("Edit"), true, std::nullopt, {}}};
    }

    QModelIndex actionCell(const QModelIndex& index) const override
    {
        return index.siblingAtColumn(TicketTableModel::Actions);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() != TicketTableModel::Owners && index.column() != TicketTableModel::Actions) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const bool rtl = option.direction == Qt::RightToLeft;
        if (index.column() == TicketTableModel::Actions) {
            const QRect box = actionRect(option.rect, option.direction, 0, 1);
            painter->setPen(QPen(ColorManager::mainColor, 1));
            painter->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
            const QFont font = styles::dmSansFont(13, 600);
            const int textWidth = QFontMetrics(font).horizontalAdvance(QStringLiteral("Edit"));
            const int iconSize = 14;
            const int start = box.left() + (box.width() - iconSize - 4 - textWidth) / 2;
            const QRect icon = QStyle::visualRect(option.direction, box, QRect(start, box.center().y() - iconSize / 2 + 1, iconSize, iconSize));
            const QRect text = QStyle::visualRect(option.direction, box, QRect(start + iconSize + 4, box.top(), textWidth + 2, box.height()));
            const qreal ratio = option.widget ? option.widget->devicePixelRatioF() : 1.0;
            painter->drawPixmap(icon, ui::materialPixmap(ui::MaterialIcon::Edit, ColorManager::mainColor, iconSize, ratio));
            painter->setPen(ColorManager::mainColor);
            painter->setFont(font);
            painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Edit"));
        } else {
            const QStringList names = index.data(TicketTableModel::OwnersRole).toStringList();
            if (names.isEmpty()) {
                painter->setFont(styles::dmSansFont(11));
                painter->setPen(ColorManager::material::grey);
                painter->drawText(option.rect.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeading, QStringLiteral("N/A"));
            }
            for (int i = 0; i < names.size(); ++i) {
                const int x = rtl ? option.rect.right() - 6 - 40 - i * 30 : option.rect.left() + 6 + i * 30;
                const QRect circle(x, option.rect.center().y() - 17, 34, 34);
                painter->setPen(QPen(ColorManager::white, 2));
                painter->setBrush(i % 2 ? ColorManager::mainColorWhite : ColorManager::mainColor);
                painter->drawEllipse(circle);
                painter->setPen(ColorManager::white);
                painter->setFont(styles::dmSansFont(12, 700));
                painter->drawText(circle, Qt::AlignCenter, AnimatedAvatar::buildAvatarByName(names[i]));
            }
        }
        painter->restore();
    }
};

} // namespace

// ---- TicketViewScreen

TicketViewScreen::TicketViewScreen(QWidget* parent)
    : ModuleListScreen(
          {
              .loader = {.model = model,
                         .paging = false,
                         .query = [this](int) {
                             const auto* active = chips_ ? activeFilter() : nullptr;
                             const auto* filter = active ? active->if_contains("filter") : nullptr;
                             return listBody(filter ? filter->if_object() : nullptr);
                         }},
              .iconPath = listIcon,
              .entityName = QStringLiteral("Tickets"),
              .addScreenBuilder = [this] {
                  QWidget* form = routes::create(route::TicketCreateScreen);
                  // A stored ticket reads the list again.
                  if (auto* create = qobject_cast<TicketCreateScreen*>(form))
                      connect(create, &TicketCreateScreen::created, this, &TicketViewScreen::fetchData);
                  return form;
              },
              .showAddButton = true,
              .searchKeys = {{QStringLiteral("title"), QStringLiteral("Title")},
                             {QStringLiteral("ticket_number"), QStringLiteral("Ticket Number")},
                             {QStringLiteral("list_status"), QStringLiteral("State")},
                             {QStringLiteral("list_ticket_types"), QStringLiteral("Type")}},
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
    auto* ordered = new NewestFirstProxy(this);
    ordered->setSourceModel(proxy());
    ordered->setDynamicSortFilter(true);
    ordered->sort(0);
    grid()->setModel(ordered);

    tableModel_ = new TicketTableModel(ordered, this, this);
    table_ = new QTableView;
    table_->setObjectName(QStringLiteral("ticketTable"));
    table_->setModel(tableModel_);
    auto* delegate = new TicketTableDelegate(table_);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(45);
    table_->horizontalHeader()->setFixedHeight(50);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionResizeMode(TicketTableModel::Owners, QHeaderView::Fixed);
    table_->horizontalHeader()->resizeSection(TicketTableModel::Owners, 110);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setShowGrid(false);
    table_->setStyleSheet(QStringLiteral("QTableView { border: 1px solid %1; border-radius: 8px; }"
                                         "QHeaderView::section { background: %2; color: %3; border: none; font-weight: 600; }")
                              .arg(styles::css(ColorManager::material::grey300), styles::css(ColorManager::secondColorHalfOpaque),
                                   styles::css(ColorManager::mainColorDark)));
    tableBox_ = delegate->attach(table_);
    connect(delegate, &RowActionsDelegate::actionTriggered, this, [this](int row, int) {
        if (const auto* record = tableModel_->record(row))
            openEdit(*record);
    });
    auto* column = static_cast<QVBoxLayout*>(grid()->parentWidget()->layout());
    column->insertWidget(column->indexOf(grid()) + 1, tableBox_, 1);
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        const auto* record = tableModel_->record(index.row());
        // The actions cell holds the Edit button alone; its delegate runs it.
        if (record && index.column() != TicketTableModel::Actions)
            openDetails(routes::create(route::TicketDetailsScreen, *record));
    });
    connect(table_, &QTableView::activated, this, [this](const QModelIndex& index) {
        if (const auto* record = tableModel_->record(index.row()))
            openDetails(routes::create(route::TicketDetailsScreen, *record));
    });
    connect(grid(), &CardGridView::cardActivated, this, [this](const QModelIndex& index) {
        if (const auto* record = RecordListModel::recordOf(index))
            openDetails(routes::create(route::TicketDetailsScreen, *record));
    });
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(ordered, signal, tableModel_, &TicketTableModel::reset);
    connect(ordered, &QAbstractItemModel::modelReset, tableModel_, &TicketTableModel::reset);
    connect(ordered, &QAbstractItemModel::layoutChanged, tableModel_, &TicketTableModel::reset);
    connect(ordered, &QAbstractItemModel::dataChanged, tableModel_, &TicketTableModel::reset);

    strip_->setSearchField(searchField());
    setHeaderWidget(strip_);
    connect(strip_, &SavedFilterStrip::filterTapped, this, [this](const QString& id) { detach(activate(id)); });
    connect(strip_, &SavedFilterStrip::allTapped, this, [this] { detach(resetFilter()); });
    connect(strip_, &SavedFilterStrip::deleteConfirmed, this, [this](const QString& id) {
        // The list, the active id and the highlight of "All" stay as they are.
        detach([](QPointer<TicketViewScreen> self, QString id) -> QCoro::Task<> {
            co_await self->chips_->remove(self->loader()->token, id);
            if (self)
                self->showChips(self->isAllSelected);
        }(this, id));
    });
    connect(strip_, &SavedFilterStrip::editorTapped, this, [this] {
        detach(components::navigateTo(this, routes::create(route::TicketCreateFilterScreen)));
    });

    grid()->parentWidget()->installEventFilter(this);
    placeList();

    detach(fetchPriorityTicket());
    detach(_initializeData());
}

TicketViewScreen::~TicketViewScreen() = default;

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
        if ((value->is_string() && value->get_string().empty()) || (value->is_array() && value->get_array().empty())
            || (value->is_object() && value->get_object().empty()))
            continue;
        kept.push_back(entry);
    }
    return kept;
}

RecordMap TicketViewScreen::listBody(const boost::json::object* filter)
{
    RecordMap body{{"model", model.toStdString()}, {"page", 1}};
    for (const char* key : {"filters", "sorting", "search", "period"}) {
        auto cleaned = _cleanData(filter ? filter->if_contains(key) : nullptr);
        if (!cleaned.empty())
            body[key] = std::move(cleaned);
    }
    return body;
}

int TicketViewScreen::columnsForWidth(int listWidth)
{
    return std::max(1, listWidth / 350);
}

QString TicketViewScreen::daysText(const boost::json::object& record)
{
    const auto at = createdAt(record);
    if (!at)
        return {};
    const qint64 seconds = at->secsTo(Clock::now());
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
        const std::pair entry{json::textAt(user->get_object(), "name"), json::textAt(user->get_object(), "image")};
        if (!owners.contains(entry))
            owners.append(entry);
    };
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

boost::json::array TicketViewScreen::newestFirst(const boost::json::array& rows)
{
    boost::json::array sorted = rows;
    std::stable_sort(sorted.begin(), sorted.end(), [](const boost::json::value& a, const boost::json::value& b) {
        return a.is_object() && b.is_object() && newer(a.get_object(), b.get_object());
    });
    return sorted;
}

QString TicketViewScreen::getNameById(const QString& id) const
{
    return TicketLookups::nameOf(priorityNames, id);
}

int TicketViewScreen::listAreaWidth() const
{
    const QWidget* body = grid()->parentWidget();
    const QMargins margins = body->layout()->contentsMargins();
    return body->width() - margins.left() - margins.right();
}

bool TicketViewScreen::tableShown() const
{
    return !tableBox_->isHidden();
}

bool TicketViewScreen::eventFilter(QObject* watched, QEvent* event)
{
    // The list area is laid out after the screen's own resize: its new width decides table or grid.
    if (event->type() == QEvent::Resize && watched == grid()->parentWidget())
        placeList();
    return ModuleListScreen::eventFilter(watched, event);
}

void TicketViewScreen::rebuild()
{
    ModuleListScreen::rebuild();
    placeList();
}

void TicketViewScreen::placeList()
{
    const bool rows = !loader()->isLoading() && !loader()->hasError() && proxy()->rowCount() > 0;
    const bool table = rows && showsTable(listAreaWidth());
    grid()->setVisible(rows && !table);
    tableBox_->setVisible(table);
    // The chips show above an empty list too.
    strip_->parentWidget()->setVisible(!loader()->hasError());
}

const boost::json::object* TicketViewScreen::activeFilter() const
{
    // The chips' own view also holds the server's answer for the active filter when the saved filters
    // could not be read.
    if (activeFilterId == chips_->activeId())
        return chips_->activeFilter();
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
            const auto* id = object->if_contains("id");
            (*object)["active"] = !allSelected && id && json::textOf(*id) == activeFilterId ? 1 : 0;
        }
    strip_->setFilters(filters);
    strip_->setAllSelected(allSelected);
}

void TicketViewScreen::fetchData()
{
    loader()->setFilterId(activeFilterId);
    detach(loader()->fetchData());
}

QCoro::Task<> TicketViewScreen::_initializeData()
{
    QPointer<TicketViewScreen> self(this);
    const quint64 action = ++chipAction_;
    co_await chips_->load(loader()->token);
    if (!self || action != chipAction_)
        co_return; // a chip tapped meanwhile decides
    activeFilterId = chips_->activeId();
    showChips(activeFilterId == QLatin1String(SavedFilterChips::allId));
    fetchData();
}

QCoro::Task<> TicketViewScreen::fetchPriorityTicket()
{
    QPointer<TicketViewScreen> self(this);
    auto outcome = co_await TicketLookups::load(api::baseUrl(), TicketLookups::priorities);
    if (!self)
        co_return;
    if (!outcome.ok()) {
        // The priorities show "N/A"; the list's own status decides its view.
        qDebug().noquote() << outcome.error;
        co_return;
    }
    priorityNames = std::move(outcome.names);
    tableModel_->reset();
    grid()->doLayout();
    for (int row = 0; row < grid()->model()->rowCount(); ++row)
        if (auto* card = static_cast<TicketCard*>(grid()->cardAt(row)))
            if (const auto* record = RecordListModel::recordOf(grid()->model()->index(row, 0)))
                card->bind(*record, row);
}

QCoro::Task<> TicketViewScreen::activate(QString id)
{
    QPointer<TicketViewScreen> self(this);
    const quint64 action = ++chipAction_;
    activeFilterId = id;
    isAllSelected = false;
    co_await chips_->apply(loader()->token, id);
    if (!self || action != chipAction_)
        co_return;
    showChips(false);
    fetchData();
    co_await chips_->load(loader()->token);
    if (self && action == chipAction_)
        showChips(false);
}

QCoro::Task<> TicketViewScreen::resetFilter()
{
    QPointer<TicketViewScreen> self(this);
    const quint64 action = ++chipAction_;
    activeFilterId = QString::fromLatin1(SavedFilterChips::allId);
    auto reset = chips_->resetAll();
    showChips(true);
    fetchData();
    co_await std::move(reset);
    if (!self || action != chipAction_)
        co_return;
    co_await chips_->load(loader()->token);
    if (self && action == chipAction_)
        showChips(true);
}

void TicketViewScreen::refresh()
{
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
    activeFilterId = chips_->activeId();
    showChips(activeFilterId == QLatin1String(SavedFilterChips::allId));
    fetchData();
}

void TicketViewScreen::openEdit(const boost::json::object& record)
{
    QWidget* form = routes::create(route::TicketEditScreen, record);
    // A stored edit reads the filters and the list again.
    if (auto* edit = qobject_cast<TicketEditScreen*>(form))
        connect(edit, &TicketEditScreen::saved, this, [this] { detach(_initializeData()); });
    openDetails(form);
}

// ---- TicketTableModel

TicketTableModel::TicketTableModel(QAbstractItemModel* rows, const TicketViewScreen* screen, QObject* parent)
    : QAbstractTableModel(parent)
    , rows_(rows)
    , screen_(screen)
{
}

int TicketTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_->rowCount();
}

int TicketTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

const boost::json::object* TicketTableModel::record(int row) const
{
    return row >= 0 && row < rows_->rowCount() ? RecordListModel::recordOf(rows_->index(row, 0)) : nullptr;
}

QVariant TicketTableModel::data(const QModelIndex& index, int role) const
{
    const auto* r = record(index.row());
    if (!r)
        return {};
    if (role == OwnersRole || (role == Qt::AccessibleTextRole && index.column() == Owners)) {
        QStringList names;
        for (const auto& [name, image] : TicketViewScreen::ownersOf(*r)) {
            if (names.size() == 3)
                break;
            names.append(name);
        }
        return role == OwnersRole ? QVariant(names) : QVariant(names.isEmpty() ? QStringLiteral("N/A") : names.join(", "));
    }
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignVCenter | Qt::AlignLeading);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (index.column()) {
    case Days: return TicketViewScreen::daysText(*r);
    case Ticket: return json::textOr(*r, "ticket_number", QStringLiteral("N/A"));
    case Subject: return json::textOr(*r, "subject", QStringLiteral("N/A"));
    case Status: {
        const auto* value = r->if_contains("list_status");
        return value && !value->is_null() ? json::textOf(*value).toUpper() : QStringLiteral("N/A");
    }
    case Type: return json::textOr(*r, "list_ticket_types", QStringLiteral("N/A"));
    case Priority: {
        const auto* value = r->if_contains("priority");
        return screen_->getNameById(value ? json::textOf(*value) : QString());
    }
    case By: return json::textOr(*r, "creator_name", QStringLiteral("N/A"));
    case Actions: return role == Qt::AccessibleTextRole ? QStringLiteral("Edit") : QVariant();
    default: return {};
    }
}

QVariant TicketTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList titles{"Days", "Ticket", "Subject", "Status", "Type", "Priority", "Owners", "By", ""};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return titles.value(section);
}

// ---- TicketCard

using ticketparts::badge;

TicketCard::TicketCard(const TicketViewScreen* screen, QWidget* parent)
    : QFrame(parent)
    , screen_(screen)
{
    setObjectName(QStringLiteral("ticketCard"));
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    subject_ = ui::plainLabel({}, this);
    subject_->setFont(styles::dmSansFont(16, 700));
    subject_->setAlignment(Qt::AlignCenter);
    subject_->setWordWrap(true);
    subject_->setMaximumHeight(46);
    subject_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(subject_);
    number_ = ui::plainLabel({}, this);
    number_->setAlignment(Qt::AlignCenter);
    number_->setFont(styles::dmSansFont(13, 500));
    column->addWidget(number_);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    status_ = badge(this, QStringLiteral("statusBadge"));
    priority_ = badge(this, QStringLiteral("priorityBadge"));
    priority_->setWordWrap(true);
    days_ = ui::plainLabel({}, this);
    days_->setAlignment(Qt::AlignCenter);
    type_ = ui::plainLabel({}, this);
    type_->setAlignment(Qt::AlignCenter);
    type_->setWordWrap(true);
    type_->setMaximumHeight(36);
    grid->addWidget(status_, 0, 0);
    grid->addWidget(priority_, 0, 1);
    grid->addWidget(days_, 1, 0);
    grid->addWidget(type_, 1, 1);
    column->addLayout(grid);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(52);
    owners_ = new QWidget(scroll);
    new QHBoxLayout(owners_);
    owners_->layout()->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(owners_);
    scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    column->addWidget(scroll);
    column->addStretch(1);
}

void TicketCard::bind(const boost::json::object& record, int position)
{
    setStyleSheet(ticketparts::cardStyle(position));
    const QString subject = json::textOr(record, "subject", QStringLiteral("N/A"));
    subject_->setText(subject);
    subject_->setAccessibleName(subject);
    number_->setText(json::textOr(record, "ticket_number", QStringLiteral("N/A")));
    status_->setText(capitalized(json::textAt(record, "list_status")));
    days_->setText(TicketViewScreen::daysText(record));
    const auto* priority = record.if_contains("priority");
    priority_->setText(capitalized(screen_->getNameById(priority ? json::textOf(*priority) : QString())));
    type_->setText(capitalized(json::textAt(record, "list_ticket_types")));

    auto* row = static_cast<QHBoxLayout*>(owners_->layout());
    while (auto* item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    ownerNames_.clear();
    for (const auto& [name, image] : TicketViewScreen::ownersOf(record)) {
        ownerNames_.append(name);
        row->addWidget(new AnimatedAvatar(name, image.isEmpty() ? std::nullopt : std::optional(image), owners_));
    }
    row->addStretch(1);
}

QString TicketCard::subject() const { return subject_->text(); }
QString TicketCard::statusBadge() const { return status_->text(); }
QString TicketCard::priorityBadge() const { return priority_->text(); }
QString TicketCard::days() const { return days_->text(); }
QString TicketCard::type() const { return type_->text(); }
QStringList TicketCard::owners() const { return ownerNames_; }
