/*
 * Shows the tasks as cards or table rows and opens the details of the one picked. The constructor
 * hands the list base class its loader, card, table and refresh callbacks, and then starts the
 * saved filters, through which initializeData later reloads; fetchData goes to the loader
 * directly. Rows and cards draw on the same static text helpers, so a rule changed there shows in
 * both. Opening a project also passes on its subtasks, taken from the rows the model holds at that
 * moment.
 */
#include "modules/task/task_view_screen.h"
#include "modules/task/task_parts.h"
#include "shared/assets/asset_names.h"

#include "core/clock.h"
#include "core/detach.h"
#include "core/json.h"
#include "core/server_text.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "modules/task/task_create_filter_screen.h"
#include "shared/list/entity_parts.h"
#include "shared/list/record_list_model.h"
#include "shared/list/saved_filter_list.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/text.h"
#include "ui/style_roles.h"
#include "ui/locale_text.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

// Q_INIT_RESOURCE declares a function in the scope around it, so this helper has to stay at global
// scope; moved into the anonymous namespace below, it would no longer link.
static void registerTaskResources()
{
    Q_INIT_RESOURCE(tasks);
}

namespace {

constexpr assets::Asset tasksIcon = assets::icons::duotoneCommunicationClipboardCheck;

// Treats an absent key and a JSON null alike, so callers need a single null check. The pointer
// points into the record and lasts only as long as the record stays unchanged.
const boost::json::value* valueAt(const boost::json::object& record, std::string_view key)
{
    const auto* value = record.if_contains(key);
    return value && !value->is_null() ? value : nullptr;
}

// Tries Qt's ISO formats first and the looser pattern only when both fail. Text that matches
// neither gives an invalid QDateTime, which callers must check for.
QDateTime parseDateTime(const QString& text)
{
    for (const Qt::DateFormat format : {Qt::ISODateWithMs, Qt::ISODate}) {
        const QDateTime parsed = QDateTime::fromString(text, format);
        if (parsed.isValid())
            return parsed;
    }
    // "2025-03-07 10:00:00", and a longer fraction than milliseconds.
    static const QRegularExpression shape(QStringLiteral(R"(^(\d{4}-\d{2}-\d{2})[T ](\d{2}:\d{2}:\d{2})(?:\.\d+)?(Z|[+-]\d{2}:?\d{2})?$)"));
    const auto match = shape.match(text.trimmed());
    if (!match.hasMatch())
        return {};
    // Rebuilds the text without its fraction: "2025-03-07 10:00:00.123456Z" becomes
    // "2025-03-07T10:00:00Z". With no zone the third capture is empty, and Qt reads the time as
    // local.
    return QDateTime::fromString(match.captured(1) + u'T' + match.captured(2) + match.captured(3), Qt::ISODate);
}

} // namespace

// The callbacks capture `this` while the base is still being built, so they must not run before
// the body has finished: onRefresh reaches filters_, which is set only there. The header texts
// must keep the order of the cells in tableRow.
TaskViewScreen::TaskViewScreen(QWidget* parent)
    : ModuleListScreen(
          {
              .loader = {.model = model, .failureShowsEmpty = true},
              .iconPath = tasksIcon,
              .entityName = QStringLiteral("Tasks"),
              .addScreenBuilder = [this] { return newTaskScreen(); },
              .showAddButton = true,
              .grid = {.columnsForWidth = &ModuleListScreen::familyColumns,
                       .fixedHeight = 250,
                       .spacing = 8,
                       .createCard = [](QWidget* parent) { return new TaskCard(parent); },
                       .bindCard = [](QWidget* card, const boost::json::object& record,
                                      int position) { static_cast<TaskCard*>(card)->bind(record, position); }},
              .placeholderHeight = 110,
              .onOpen = [this](const boost::json::object& record) { open(record); },
              .onRefresh = [this] { initializeData(); },
              .table = {.above = 1000,
                        .headers = {QStringLiteral("Days"), QStringLiteral("Title"), QStringLiteral("Type"), QStringLiteral("State"),
                                    QStringLiteral("Priority"), QStringLiteral("Due Date"), QStringLiteral("Owners")},
                        .row = &TaskViewScreen::tableRow},
          },
          parent)
{
    // The static makes the registration run once per process, however many screens are built; the
    // comma expression only gives it a value to hold.
    static const bool resources = (registerTaskResources(), true);
    (void)resources;
    setObjectName(QStringLiteral("TaskViewScreen"));
    // Uses the same model name as the loader above, and is stored before start() so that filters_
    // is already set when the filters begin to work.
    filters_ = new SavedFilterList(this, model, [] { return new TaskCreateFilterScreen; });
    filters_->start();
}

// The limit repeats the table's `above` value in the constructor, so change both together. Here
// 1000 is still too narrow and 1001 is wide enough.
bool TaskViewScreen::usesTable(int listWidth)
{
    return listWidth > 1000;
}

// Only an integer 100 counts, and both integer kinds are tested because Boost.JSON keeps signed
// and unsigned numbers apart. A missing type, or the text "100", reads as an ordinary task.
bool TaskViewScreen::isProject(const boost::json::object& task)
{
    const auto* type = task.if_contains("task_type");
    return type && ((type->is_int64() && type->get_int64() == 100) || (type->is_uint64() && type->get_uint64() == 100));
}

// Numbers the owners from 1, one per line. An entry that is not an object keeps its number and
// takes the `unnamed` text, so [{"name":"Ann"}, 5] with "Unknown" gives "1. Ann" and "2. Unknown".
QString TaskViewScreen::ownersText(const boost::json::object& task, const QString& unnamed)
{
    const auto* employees = json::array(task, "employees");
    if (!employees || employees->empty())
        return QStringLiteral("N/A");
    QStringList lines;
    int position = 0;
    for (const auto& employee : *employees) {
        const auto* object = employee.if_object();
        const QString name = object ? json::textOr(*object, "name", unnamed) : unnamed;
        lines.append(QString::number(++position) + QStringLiteral(". ") + name);
    }
    return lines.join(u'\n');
}

// Counts full periods of 86400 seconds, not calendar days: an update 47 hours ago is 169200
// seconds, which the integer division turns into "1 days". A missing or unreadable date counts as
// 0.
QString TaskViewScreen::daysText(const boost::json::object& task)
{
    const QDateTime updated = parseDateTime(json::textOr(task, "updated_at", {}));
    const qint64 days = updated.isValid() ? updated.secsTo(Clock::now()) / 86400 : 0;
    return QString::number(days) + QStringLiteral(" days");
}

QString TaskViewScreen::lastUpdateText(const boost::json::object& task)
{
    const QDateTime updated = parseDateTime(json::textOr(task, "updated_at", {}));
    return ui::dateTimeText(updated, QStringLiteral("yyyy-MM-dd hh:mm AP"));
}

// The cells follow the order of the headers given in the constructor; adding or moving one means
// changing both lists.
TableRow TaskViewScreen::tableRow(const boost::json::object& task)
{
    const auto upper = [&task](std::string_view key) {
        const auto* value = valueAt(task, key);
        return value ? json::textOf(*value).toUpper() : QStringLiteral("N/A");
    };
    return {daysText(task),
            json::textOr(task, "title", QStringLiteral("N/A")),
            isProject(task) ? QStringLiteral("Project") : QStringLiteral("Task"),
            upper("state"),
            upper("priority"),
            json::textOr(task, "due_date", QStringLiteral("N/A")),
            ownersText(task, QStringLiteral("Unknown"))};
}

// Ids are compared as text, so a parent_id stored as a number can match a project id stored as a
// string. Only the given rows are searched, and a project without an id gets an empty list.
boost::json::array TaskViewScreen::subtasksOf(const boost::json::object& project, const boost::json::array& rows)
{
    boost::json::array subtasks;
    const auto* id = valueAt(project, "id");
    if (!id)
        return subtasks;
    const QString projectId = json::textOf(*id);
    for (const auto& row : rows) {
        const auto* task = row.if_object();
        const auto* parent = task ? valueAt(*task, "parent_id") : nullptr;
        if (parent && json::textOf(*parent) == projectId)
            subtasks.push_back(row);
    }
    return subtasks;
}

void TaskViewScreen::fetchData()
{
    detach(loader()->fetchData());
}

// Must remain a slot with this exact name and no parameters: open() connects to it by its text,
// which is looked up only at run time.
void TaskViewScreen::initializeData()
{
    detach(filters_->refresh());
}

// A project's screen takes an object holding the record, its subtasks and the owners text, while a
// plain task's screen takes the record itself.
void TaskViewScreen::open(const boost::json::object& task)
{
    QWidget* screen = nullptr;
    if (isProject(task)) {
        boost::json::object arguments;
        arguments["record"] = task;
        arguments["subtasks"] = subtasksOf(task, loader()->model()->toArray());
        arguments["owners"] = json::toJson(ownersText(task));
        // The screen is known here only as a QWidget, so its signal is looked up by signature
        // before connecting; a null screen or one without that signal is left unconnected.
        screen = routes::create(route::TaskProjectDetailsScreen, arguments);
        // The project details ask the list to read its filters and page again.
        if (screen && screen->metaObject()->indexOfSignal("refreshRequested()") >= 0)
            connect(screen, SIGNAL(refreshRequested()), this, SLOT(initializeData()));
    } else {
        screen = routes::create(route::TaskDetailsScreen, task);
    }
    openDetails(screen);
}

QWidget* TaskViewScreen::newTaskScreen()
{
    // A created task closes the form with the stored record: the bar that opened it refreshes the list
    // (one read; an empty list follows the cache the write brought up to date).
    return routes::create(route::CreateTaskScreen);
}

// ---- TaskCard

TaskCard::TaskCard(QWidget* parent)
    : QFrame(parent)
{
    // The constructor builds empty labels only; bind() fills them, so the card shows no task until
    // it has been called.
    setObjectName(QStringLiteral("taskCard"));
    ui::setRole(this, "task-card");
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    // No side margins here, so that the band spans the full card width; the inner layout below
    // adds 12 pixels on each side for the rest.
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(8);

    band_ = ui::plainLabel({}, this);
    band_->setObjectName(QStringLiteral("taskBand"));
    ui::setRole(band_, "task-band");
    band_->setAlignment(Qt::AlignCenter);
    band_->setFont(styles::dmSansFont(13, 700));
    band_->setFixedHeight(26);
    column->addWidget(band_);

    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(12, 0, 12, 0);
    inner->setSpacing(8);
    column->addLayout(inner, 1);

    // The title and the values below are one line each, cut with an ellipsis where they do not fit.
    title_ = entity::cardText(this, 17, 700, QWIDGETSIZE_MAX, QStringLiteral("taskTitle"));
    title_->setAlignment(Qt::AlignCenter);
    // An ignored width keeps a long title from widening the card: the layout sets the width and
    // the text is cut to it.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    inner->addWidget(title_);

    auto* boxes = new QHBoxLayout;
    boxes->setSpacing(8);
    boxes->addStretch(1);
    state_ = ui::plainLabel({}, this);
    state_->setObjectName(QStringLiteral("taskState"));
    ui::setRole(state_, "task-state");
    priority_ = ui::plainLabel({}, this);
    priority_->setObjectName(QStringLiteral("taskPriority"));
    ui::setRole(priority_, "task-priority");
    for (QLabel* box : {state_, priority_}) {
        box->setFixedSize(130, 28);
        box->setAlignment(Qt::AlignCenter);
        box->setFont(styles::dmSansFont(13, 600));
        boxes->addWidget(box);
    }
    boxes->addStretch(1);
    inner->addLayout(boxes);

    // Builds a caption above a value and stores the value label through the pointer, which is how
    // due_, updated_ and owners_ get set. The returned layout has no parent until addLayout takes
    // it.
    const auto attribute = [this](const QString& label, const QString& name, entity::ElidedLabel** value) {
        auto* block = new QVBoxLayout;
        block->setSpacing(4);
        auto* caption = ui::plainLabel(label, this);
        caption->setObjectName(QStringLiteral("caption"));
        ui::setRole(caption, "task-caption");
        caption->setFont(styles::dmSansFont(11, 500));
        block->addWidget(caption);
        *value = entity::cardText(this, 14, 600, QWIDGETSIZE_MAX, name);
        (*value)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        block->addWidget(*value);
        return block;
    };
    auto* dates = new QHBoxLayout;
    dates->setSpacing(12);
    dates->addLayout(attribute(QStringLiteral("Due date"), QStringLiteral("taskDueDate"), &due_), 1);
    dates->addLayout(attribute(QStringLiteral("Last Update"), QStringLiteral("taskLastUpdate"), &updated_), 1);
    inner->addLayout(dates);
    inner->addLayout(attribute(QStringLiteral("Owners"), QStringLiteral("taskOwners"), &owners_));
    inner->addStretch(1);
}

// Writes every label on each call, with a fallback for absent values, so nothing of a previously
// bound task remains on the card.
void TaskCard::bind(const boost::json::object& task, int position)
{
    // Odd positions white with a main-colour border; the band blue for a project, green for a task.
    const bool project = TaskViewScreen::isProject(task);
    ui::setState(this, "odd", position % 2 == 1);
    ui::setState(band_, "kind", project ? QStringLiteral("project") : QStringLiteral("task"));
    band_->setText(project ? QStringLiteral("Project") : QStringLiteral("Task"));
    // The accessible name is read back from the label, so the text has to be set first.
    const auto set = [](QLabel* label, const QString& text) {
        ui::setPlainText(label, text);
        ui::setPlainToolTip(label, text);
        label->setAccessibleName(label->text()); // as bounded as what it shows
    };
    set(state_, tasks::firstUpper(json::textOr(task, "state", QString())));
    // An absent or empty priority shows "N/A", whereas an absent state leaves its box blank;
    // "high" becomes "High".
    const QString priority = json::textOr(task, "priority", QString());
    set(priority_, priority.isEmpty() ? QStringLiteral("N/A") : tasks::firstUpper(priority));
    // One line each, laid out in the text's own direction (its ellipsis at its end) at the card's start
    // edge, or centred; the whole text in the tooltip and the accessible name (a page's worth at most). Of a text of several lines
    // the first shows, then "…".
    const auto setLine = [](entity::ElidedLabel* label, const QString& text) {
        const QString line = ui::firstLine(text);
        // The direction comes from the first line alone, since that is the line shown.
        label->label()->setLayoutDirection(line.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        label->setFullText(line);
        ui::setPlainToolTip(label, text);
        const QString spoken = text.size() > ui::plainTextLimit ? servertext::cut(text, ui::plainTextLimit) : text;
        // The accessors below read this name back, so it has to hold the bounded full text and not
        // the single line on display.
        label->setAccessibleName(spoken);
        label->label()->setAccessibleName(spoken);
    };
    setLine(title_, json::textOr(task, "title", QString()));
    setLine(due_, json::textOr(task, "due_date", QStringLiteral("N/A")));
    setLine(updated_, TaskViewScreen::lastUpdateText(task));
    setLine(owners_, TaskViewScreen::ownersText(task));
}

QString TaskCard::band() const
{
    return band_->text();
}
// Gives the accessible name because the visible title may be elided or reduced to its first line;
// beyond ui::plainTextLimit the text is cut here too.
QString TaskCard::title() const
{
    return title_->accessibleName();
}
QString TaskCard::state() const
{
    return state_->text();
}
QString TaskCard::priority() const
{
    return priority_->text();
}
QString TaskCard::dueDate() const
{
    return due_->accessibleName();
}
QString TaskCard::lastUpdate() const
{
    return updated_->accessibleName();
}
// Returns the whole numbered list, up to the text limit, although the card shows only its first
// line.
QString TaskCard::owners() const
{
    return owners_->accessibleName();
}
