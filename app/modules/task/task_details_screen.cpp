/*
 * Shows one task or project and keeps its notes and user names up to date. The constructor builds
 * the page from the record at once, then starts two requests whose answers fill in the notes and
 * the names of issuer and editor. Reaching a scroll end asks for another page of notes, while a
 * reload starts again at page 1 and makes older answers void. After an edit the stored fields are
 * merged into the record, and the bar and body are built anew before the notes are read again.
 * Both request coroutines check that the screen still exists before they touch it.
 */
#include "modules/task/task_details_screen.h"

#include "Api/api_request.h"
#include "Api/api_types.h"
#include "Api/crud_api.h"
#include "Api/get_list_api.h"
#include "core/detach.h"
#include "core/json.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "modules/task/task_parts.h"
#include "modules/task/task_view_screen.h"
#include "shared/components/components.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "shared/screen_parts/add_note_screen.h"
#include "ui/style_roles.h"
#include "ui/text.h"
#include "widgets/appBar/screen_bars.h"
#include "widgets/drawer/cubit_app_scope.h"
#include "shared/notes/notes_list.h"
#include "widgets/html/note_html_view.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// Without a subtask list the screen is a plain task: no "Subtasks" section, and the owners come
// from the record itself.
TaskDetailsScreen::TaskDetailsScreen(boost::json::object task, QWidget* parent)
    : TaskDetailsScreen(std::move(task), std::nullopt, QString(), parent)
{
}

TaskDetailsScreen::TaskDetailsScreen(boost::json::object task, std::optional<boost::json::array> subtasks, QString owners, QWidget* parent)
    : QWidget(parent)
    , record_(std::move(task))
    , subtasks_(std::move(subtasks))
    , owners_(std::move(owners))
    , token_(api::storedToken())
{
    // The member is tested, not the parameter, which has been moved from by now. An empty subtask
    // list still counts as a project, since only the presence of the list matters.
    setObjectName(subtasks_ ? QStringLiteral("TaskProjectDetailsScreen") : QStringLiteral("TaskDetailsScreen"));
    setAutoFillBackground(true);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    bar_ = bar();
    page->addWidget(bar_);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll_);
    column_ = new QVBoxLayout(body);
    column_->setContentsMargins(16, 16, 16, 16);
    column_->setSpacing(10);
    scroll_->setWidget(body);
    page->addWidget(scroll_, 1);
    // Needs column_ to be installed on the body already, because build() takes the parent of its
    // widgets from it.
    build();
    // The end of the screen asks for the next page of notes.
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // A page that fits has a maximum of 0, so the test for a value above 0 keeps a range that
        // shrinks to nothing from asking for more notes.
        if (value > 0 && value == scroll_->verticalScrollBar()->maximum())
            detach(loadMore());
    });
    // Both requests start after build(), since their answers write into notesBox_ and the labels
    // in attributes_.
    detach(fetchNotes(1, false));
    detach(fetchUsers());
}

// Title and record are handed over when the bar is made, so showStored() calls this again after an
// edit instead of updating the bar in place.
QWidget* TaskDetailsScreen::bar()
{
    return new DetailsAppBar({.title = json::textAt(record_, "title"),
                              .backScreenBuilder = [] { return routes::create(route::TaskViewScreen); },
                              .record = record_,
                              .editForm = [](const boost::json::object& task) { return routes::create(route::EditTaskScreen, task); },
                              .onEdited = [this](const boost::json::object& stored) { showStored(stored); }},
                             this);
}

// Only a JSON integer is matched: 10 gives "Task", but the text "10" or the real 10.0 gives "N/A".
QString TaskDetailsScreen::typeName(const boost::json::object& task)
{
    const auto* type = task.if_contains("task_type");
    const auto number = type && (type->is_int64() || type->is_uint64()) ? json::toInteger(*type) : std::nullopt;
    if (number == 10)
        return QStringLiteral("Task");
    if (number == 100)
        return QStringLiteral("Project");
    return QStringLiteral("N/A");
}

// The number comes from the lines collected so far, so "anna" and "Boris" give "1. Anna" and "2.
// Boris". An entry that is not an object keeps its number with an empty name.
QString TaskDetailsScreen::ownerLines(const boost::json::object& task)
{
    const auto* employees = json::array(task, "employees");
    QStringList lines;
    if (employees)
        for (const auto& employee : *employees) {
            const auto* object = employee.if_object();
            lines << QString::number(lines.size() + 1) + QStringLiteral(". ") +
                    tasks::firstUpper(object ? json::textAt(*object, "name") : QString());
        }
    return lines.join(u'\n');
}

// "2024-03-05T10:00:00" gives "2024-03-05"; a text without a "T" comes back whole.
QString TaskDetailsScreen::noteDate(const boost::json::object& note)
{
    return json::textAt(note, "created_at").section(u'T', 0, 0);
}

// The page is part of the key, so each page of a task's notes has its own. The add-note form is
// given the key of page 1.
QString TaskDetailsScreen::notesKey(int page) const
{
    return ChildDataKey(QStringLiteral("TaskNote"), QStringLiteral("task_id"), json::textAt(record_, "id"), page);
}

// Ids are compared as text, the form in which fetchUsers() stores them as keys of users_.
QString TaskDetailsScreen::getUserNameById(const QString& id) const
{
    const auto* name = users_.if_contains(id.toStdString());
    return name ? json::textOf(*name) : QStringLiteral("N/A");
}

// Reads the label's current text, so "Issued By" changes once the users arrive. An unknown label
// gives the empty text.
QString TaskDetailsScreen::attribute(const QString& label) const
{
    for (const auto& [name, value] : attributes_)
        if (name == label)
            return value->text();
    return {};
}

// Fills an empty column_ from record_, subtasks_ and owners_, and sets notesBox_ and attributes_
// to the new widgets. It runs once per body: a second run on the same column would append
// everything again. The notes themselves are added by buildNotes().
void TaskDetailsScreen::build()
{
    QWidget* body = column_->parentWidget();
    auto* titleBox = new QFrame(body);
    titleBox->setObjectName(QStringLiteral("titleBox"));
    ui::setRole(titleBox, "task-box");
    auto* titleRow = new QVBoxLayout(titleBox);
    auto* title = ui::plainLabel(json::textAt(record_, "title"), titleBox);
    title->setObjectName(QStringLiteral("taskTitle"));
    title->setFont(styles::dmSansFont(18, 700));
    title->setWordWrap(true);
    titleRow->addWidget(title);
    column_->addWidget(titleBox);

    column_->addWidget(ui::heading(QStringLiteral("Details"), body));
    auto* descriptionBox = new QFrame(body);
    descriptionBox->setObjectName(QStringLiteral("descriptionBox"));
    ui::setRole(descriptionBox, "task-box");
    descriptionBox->setMinimumHeight(300);
    auto* descriptionRow = new QVBoxLayout(descriptionBox);
    // Only an absent or null description gets the placeholder; an empty text is passed on as it
    // is.
    const auto* description = record_.if_contains("description");
    auto* view = new NoteHtmlView(
        description && !description->is_null() ? json::textOf(*description) : QStringLiteral("No content available"), descriptionBox);
    view->setObjectName(QStringLiteral("description"));
    descriptionRow->addWidget(view);
    column_->addWidget(descriptionBox);

    // A heading with a "+" button at the right edge, used for both "Subtasks" and "Notes". The
    // name serves as object name and accessible name.
    const auto plusRow = [this, body](const QString& title, const QString& name, std::function<void()> action) {
        auto* row = new QHBoxLayout;
        row->addWidget(ui::heading(title, body));
        row->addStretch(1);
        auto* plus = new QToolButton(body);
        plus->setObjectName(name);
        plus->setText(QStringLiteral("+"));
        plus->setAccessibleName(name);
        plus->setFont(styles::dmSansFont(22, 700));
        ui::setRole(plus, "task-add");
        plus->setAutoRaise(true);
        connect(plus, &QToolButton::clicked, this, std::move(action));
        row->addWidget(plus);
        column_->addLayout(row);
    };

    if (subtasks_) {
        plusRow(QStringLiteral("Subtasks"), QStringLiteral("addSubtask"), [this] {
            boost::json::object arguments;
            arguments["parent"] = record_;
            QWidget* form = routes::create(route::CreateTaskScreen, arguments);
            // The route returns a plain QWidget, so whether the form has a created() signal is
            // looked up at run time and connected by name. The signal is passed straight on as
            // refreshRequested(), which lets the owner of the list read its page again.
            if (form && form->metaObject()->indexOfSignal("created()") >= 0)
                connect(form, SIGNAL(created()), this, SIGNAL(refreshRequested()));
            detach(components::navigateTo(this, form));
        });
        if (subtasks_->empty()) {
            auto* none = ui::plainLabel(QStringLiteral("No Subtasks"), body);
            none->setObjectName(QStringLiteral("noSubtasks"));
            none->setAlignment(Qt::AlignCenter);
            none->setMinimumHeight(100);
            ui::setRole(none, "task-empty");
            column_->addWidget(none);
        }
        for (const auto& entry : *subtasks_) {
            const auto* subtask = entry.if_object();
            if (!subtask)
                continue;
            auto* card = new QFrame(body);
            card->setObjectName(QStringLiteral("subtaskCard"));
            ui::setRole(card, "task-box");
            card->setCursor(Qt::PointingHandCursor);
            auto* grid = new QGridLayout(card);
            auto* name = ui::plainLabel(json::textAt(*subtask, "title"), card);
            name->setFont(styles::dmSansFont(15, 700));
            name->setWordWrap(true);
            // The title spans columns 0 and 1, with due date and owners below it. State and
            // priority share column 2, and the open button takes column 3 over both rows.
            grid->addWidget(name, 0, 0, 1, 2);
            const QString priority = json::textAt(*subtask, "priority");
            auto* state = ui::plainLabel(tasks::firstUpper(json::textAt(*subtask, "state")), card);
            ui::setRole(state, "task-state");
            auto* prio = ui::plainLabel(priority.isEmpty() ? QStringLiteral("N/A") : tasks::firstUpper(priority), card);
            ui::setRole(prio, "task-priority");
            for (QLabel* box : {state, prio}) {
                // At least 80 px, wider for a longer word ("In_progress") so that it is never cut: a
                // minimum width set on the box outranks the width its text asks for.
                box->ensurePolished();
                // The polish before this applies the role's style, so its font and padding count
                // in the size hint. A hint of 60 gives 80, and one of 112 stays 112.
                box->setMinimumWidth(std::max(80, box->sizeHint().width()));
                box->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
                box->setAlignment(Qt::AlignCenter);
            }
            grid->addWidget(state, 0, 2);
            grid->addWidget(prio, 1, 2);
            const QString due = subtask->contains("due_date") && !subtask->at("due_date").is_null() ? json::textAt(*subtask, "due_date")
                                                                                                    : QStringLiteral("N/A");
            grid->addWidget(ui::plainLabel(QStringLiteral("Due date\n") + due, card), 1, 0);
            grid->addWidget(ui::plainLabel(QStringLiteral("Owners\n") + TaskViewScreen::ownersText(*subtask), card), 1, 1);
            column_->addWidget(card);
            // The click comes long after this loop, so the handler carries its own copy of the
            // record instead of the loop's pointer.
            const boost::json::object record = *subtask;
            auto* open = new QToolButton(card);
            open->setObjectName(QStringLiteral("openSubtask"));
            open->setText(QStringLiteral("›"));
            open->setAccessibleName(QStringLiteral("Open ") + json::textAt(record, "title"));
            open->setAutoRaise(true);
            grid->addWidget(open, 0, 3, 2, 1);
            connect(open, &QToolButton::clicked, this, [this, record] {
                detach(components::navigateTo(this, new CubitAppScope(routes::create(route::TaskDetailsScreen, record))));
            });
        }
    }

    // Attributes, three columns.
    auto* attributes = new QGridLayout;
    attributes->setHorizontalSpacing(16);
    const QString priority = json::textAt(record_, "priority");
    // Each cell is row, column, label and value. "Issued By" and "Updated By" start empty because
    // their names come from users_ through refreshAttributes(). A project shows the owners text it
    // was given, a task its numbered lines.
    const std::tuple<int, int, const char*, QString> cells[] = {
        {0, 0, "Status", tasks::firstUpper(json::textAt(record_, "state"))},
        {1, 0, "Priority", priority.isEmpty() ? QStringLiteral("N/A") : tasks::firstUpper(priority)},
        {2, 0, "Type", typeName(record_)},
        {0, 1, "Due Date",
         record_.contains("due_date") && !record_.at("due_date").is_null() ? json::textAt(record_, "due_date") : QStringLiteral("N/A")},
        {1, 1, "Last Update", TaskViewScreen::lastUpdateText(record_)},
        {0, 2, "Issued By", QString()},
        {1, 2, "Owners", subtasks_ ? owners_ : ownerLines(record_)},
        {2, 2, "Updated By", QString()},
    };
    for (const auto& [row, col, label, value] : cells) {
        auto* block = new QVBoxLayout;
        auto* caption = ui::plainLabel(QString::fromLatin1(label), body);
        ui::setRole(caption, "task-caption");
        block->addWidget(caption);
        auto* text = ui::plainLabel(value, body);
        text->setObjectName(QString::fromLatin1(label));
        text->setFont(styles::dmSansFont(14, 600));
        if (QLatin1String(label) == QLatin1String("Status"))
            ui::setRole(text, "task-state");
        block->addWidget(text);
        attributes->addLayout(block, row, col);
        // The label is the key by which attribute() and refreshAttributes() find the value again,
        // so renaming a cell means changing the names used there too.
        attributes_.append({QString::fromLatin1(label), text});
    }
    column_->addLayout(attributes);
    // On the first build users_ is still empty, so a given id reads "N/A" until fetchUsers() ends.
    // On a rebuild after an edit the names already loaded appear at once.
    refreshAttributes();

    plusRow(QStringLiteral("Notes"), QStringLiteral("addNote"), [this] { openNoteForm(); });
    // An empty box holds the place of the notes, so buildNotes() can replace its content without
    // touching the rest of the column.
    notesBox_ = new QWidget(body);
    auto* notesColumn = new QVBoxLayout(notesBox_);
    notesColumn->setContentsMargins(0, 0, 0, 0);
    column_->addWidget(notesBox_);
    column_->addStretch(1);
}

// Runs after each build and again when the users arrive. A record whose "by" or "updator_id" is
// absent or null leaves that cell empty, while an id not found in users_ shows "N/A".
void TaskDetailsScreen::refreshAttributes()
{
    // The issuer and the editor only when the record names them.
    for (const auto& [label, key] : {std::pair{"Issued By", "by"}, {"Updated By", "updator_id"}}) {
        const auto* id = record_.if_contains(key);
        for (auto& [name, text] : attributes_)
            if (name == QLatin1String(label) && id && !id->is_null())
                ui::setPlainText(text, getUserNameById(json::textOf(*id)));
    }
}

// An empty answer changes nothing. Otherwise the map from id to name is replaced as a whole; for a
// repeated id the last name wins.
QCoro::Task<> TaskDetailsScreen::fetchUsers()
{
    QPointer<TaskDetailsScreen> self(this);
    const LookupList users = co_await GetListApi::getEmployees(GetListApi::silent);
    if (!self || users.items.empty())
        co_return;
    users_.clear();
    for (const auto& item : users.items)
        if (const auto* object = item.if_object())
            users_[json::textAt(*object, "id").toStdString()] = json::textAt(*object, "name").toStdString();
    usersLoaded_ = true;
    refreshAttributes();
}

// Merges field by field: keys missing from the stored object keep their former values. With a
// record of id 5 and title "A", a stored title "B" changes the title and leaves the id.
void TaskDetailsScreen::showStored(const boost::json::object& stored)
{
    for (const auto& [key, value] : stored)
        record_[key] = value;
    if (subtasks_)
        owners_ = TaskViewScreen::ownersText(record_); // as the list words a project's owners
    // The bar shows the new title; the former bar goes once its edit has ended.
    QWidget* former = bar_;
    // The call can come from the former bar's own edit callback, so that bar is only hidden here
    // and deleted later from the event loop.
    bar_ = bar();
    delete layout()->replaceWidget(former, bar_); // the former bar's layout item
    former->hide();
    former->deleteLater();
    // These entries point to labels of the former body, which setWidget() below deletes. They must
    // go before build() runs refreshAttributes() over the list.
    attributes_.clear();
    // A new page in place of the former one (the scroll area deletes that).
    auto* body = new QWidget(scroll_);
    column_ = new QVBoxLayout(body);
    column_->setContentsMargins(16, 16, 16, 16);
    column_->setSpacing(10);
    scroll_->setWidget(body);
    build();
    // The notes already held appear in the new box at once and stay until the reload started next
    // brings its answer.
    buildNotes();
    fetchData();
}

void TaskDetailsScreen::fetchData()
{
    detach(fetchNotes(1, false));
}

// Both scroll ends lead here, so a second call during a running append does nothing. After a
// failure, or once a page came back empty, nothing more is asked for until a reload succeeds.
QCoro::Task<> TaskDetailsScreen::loadMore()
{
    if (loadingMore_ || atEnd_ || error_)
        co_return;
    co_await fetchNotes(page_ + 1, true);
}

// A reload takes a new generation, an append keeps the current one. If an append starts under
// generation 1 and a reload raises it to 2, the append's late answer no longer matches and is
// dropped, so old rows never join the new list. The reload's own answer then clears loadingMore_.
QCoro::Task<> TaskDetailsScreen::fetchNotes(int page, bool append)
{
    QPointer<TaskDetailsScreen> self(this);
    const quint64 mine = append ? generation_ : ++generation_;
    if (append)
        loadingMore_ = true;
    const RecordMap query =
        ListQuery::child(QStringLiteral("TaskNote"), page, QStringLiteral("task_id"), json::textAt(record_, "id")).toMap();
    ApiResult result = co_await CrudApi::getData(notesKey(page), query, token_, session::Work::now());
    // The pointer is tested first, since generation_ is itself a member of the screen.
    if (!self || mine != generation_)
        co_return;
    loadingMore_ = false;
    // A failed append also drops the notes shown so far: the error box takes the place of the
    // whole list.
    if (result.statusCode != ApiResult::ok) {
        error_ = true;
        notes_.clear();
        buildNotes();
        co_return;
    }
    if (append) {
        // Pages append; a page without rows ends paging and keeps what is shown.
        if (result.data.empty()) {
            atEnd_ = true;
            co_return;
        }
        // The page number advances only when rows arrived. From page 1 an append asks for page 2;
        // with rows page_ becomes 2, without rows it stays 1 and atEnd_ is set.
        page_ = page;
        // The old size is the index of the first new note: with 20 notes held, the added ones
        // start at index 20.
        const std::size_t first = notes_.size();
        for (auto& note : result.data)
            notes_.push_back(std::move(note));
        addNoteCards(first); // the cards shown stay
        co_return;
    }
    // A successful reload is the one place that lifts the error and end marks, which opens paging
    // again from page 1.
    error_ = false;
    atEnd_ = false;
    page_ = 1;
    notes_ = std::move(result.data);
    buildNotes();
}

// Rebuilds the content of notesBox_ from error_ and notes_. The list pointer is reset before the
// error branch returns, so addNoteCards() finds no list while the error box is shown.
void TaskDetailsScreen::buildNotes()
{
    ui::clearLayout(notesBox_->layout());
    notesList_ = nullptr;
    if (error_) {
        notesBox_->layout()->addWidget(components::rateLimitDialog(this));
        return;
    }
    // One list of the notes, as tall as they are up to a screenful; only the notes in view are laid out.
    notesList_ = new notes::NotesView("description", &TaskDetailsScreen::noteDate, {.border = ColorManager::primaryBTNColorYellow},
                                      notesBox_);
    notesList_->setFittingHeight(600);
    notesList_->setNotes(notes_);
    // The end of the list asks for the next page as the end of the screen does.
    connect(notesList_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // The list scrolls by itself once it is taller than its limit, so the outer page's scroll
        // bar alone would not notice that its end was reached.
        if (notesList_ && value > 0 && value == notesList_->verticalScrollBar()->maximum())
            detach(loadMore());
    });
    notesBox_->layout()->addWidget(notesList_);
}

// Hands over the whole array with the index of the first new note, so the view keeps its position
// and earlier rows. Without a list there is nothing to extend.
void TaskDetailsScreen::addNoteCards(std::size_t first)
{
    if (notesList_)
        notesList_->appendNotes(notes_, first);
}

// The new note is tied to the task by "task_id", which is null when the record has no id. When the
// form reports a created note, the notes are read again from page 1, which also resets the paging.
QWidget* TaskDetailsScreen::openNoteForm()
{
    boost::json::object record;
    record["model"] = "TaskNote";
    record["task_id"] = record_.contains("id") ? record_.at("id") : boost::json::value(nullptr);
    auto* form = new AddNoteScreen({.title = QStringLiteral("Add Note"),
                                    .hint = QStringLiteral("Enter note"),
                                    .emptyText = QStringLiteral("Please enter a note"),
                                    .button = QStringLiteral("Add"),
                                    .failedText = QStringLiteral("Failed to add note"),
                                    .recordName = QStringLiteral("task"),
                                    .record = std::move(record),
                                    .noteKey = "description",
                                    .cacheKey = notesKey(1)});
    connect(form, &AddNoteScreen::created, this, &TaskDetailsScreen::fetchData);
    detach(components::navigateTo(this, form));
    return form;
}

// Always passes a subtask list, even an empty one, so the base shows the "Subtasks" section, with
// "No Subtasks" when there are none.
TaskProjectDetailsScreen::TaskProjectDetailsScreen(boost::json::object project, boost::json::array subtasks, QString owners,
                                                   QWidget* parent)
    : TaskDetailsScreen(std::move(project), std::move(subtasks), std::move(owners), parent)
{
}
