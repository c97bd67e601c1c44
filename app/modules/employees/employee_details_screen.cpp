/*
 * Builds a scrolling page of captioned read-only boxes from one employee record, then fills in
 * what has to be read separately. The constructor lays out the record's own values at once, puts
 * "Loading.." in the manager, supervisor and roles boxes, and starts two independent reads:
 * fetchData for the notes and prepareList for the lookups. Each ends in a rebuild method that
 * writes into widgets the constructor made. The second class posts a new note; once it is stored,
 * it refreshes the cached first page, has the details read their notes again, and only then
 * closes. Coroutines hold the screens by QPointer, since a screen may be deleted during a wait.
 */
#include "modules/employees/employee_details_screen.h"

#include "Api/api_types.h"
#include "Api/crud_api.h"
#include "Api/get_list_api.h"
#include "ui/lookup_read.h"
#include "Api/sync_cache.h"
#include "core/detach.h"
#include "core/json.h"
#include "core/logging.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "Api/api_request.h"
#include "modules/employees/staff_routes.h"
#include "modules/employees/employees_view_screen.h"
#include "modules/employees/staff_parts.h"
#include "modules/messages_errors/uploading_message.h"
#include "shared/components/components.h"
#include "shared/forms/unsent_text.h"
#include "shared/list/entity_parts.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "shared/notes/notes_list.h"
#include "shared/screen_parts/record_values.h"
#include "shared/screen_parts/screen_writes.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/style_roles.h"
#include "ui/text.h"
#include "widgets/appBar/screen_bars.h"
#include "widgets/container/custom_container_border.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor boxBorder = ColorManager::primaryBTNColorYellow;

using staff::heading;
using staff::twoColumns;

// A read-only check box, ticked when the flag is set.
QCheckBox* flagBox(const QString& caption, bool set)
{
    // The caption doubles as the object name, which is how isChecked() finds the box.
    auto* box = new QCheckBox(caption);
    box->setObjectName(caption);
    box->setChecked(set);
    // Mouse input and focus are turned off instead of disabling the box, so neither a click nor a
    // key can toggle it while it keeps its normal, not greyed, look.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->setFocusPolicy(Qt::NoFocus);
    box->setFont(styles::dmSansFont(14, 500));
    return box;
}

// "Loading.." while the lookup is empty; else the "name" of the entry whose "id" reads as the id.
QString nameIn(const boost::json::array& lookup, const QString& id)
{
    // The first match wins. Ids are compared as text, and entries that are no object or have no
    // "id" are passed over.
    for (const auto& item : lookup)
        if (const auto* object = item.if_object(); object && object->contains("id") && json::textOf(object->at("id")) == id)
            return json::textOr(*object, "name", QStringLiteral("N/A"));
    return QStringLiteral("N/A");
}

// Not a coroutine lambda: the operation may be dropped while the fetch runs.
QCoro::Task<> reloadNotes(QPointer<EmployeeDetailsScreen> details)
{
    // The pointer is null once the details screen is gone; the task then finishes without reading
    // anything, so the note screen can still wait for it.
    if (details)
        co_await details->fetchData();
}

} // namespace

EmployeeDetailsScreen::EmployeeDetailsScreen(boost::json::object employee, QWidget* parent)
    : QWidget(parent)
    , employee_(std::move(employee))
    , token_(api::storedToken())
{
    // An edit is not merged into this page: a new details screen is built from the stored record,
    // so employee_ keeps its value for the life of this one.
    auto* bar = new DetailsAppBar({
        .title = QStringLiteral("Employee Details"),
        .backScreenBuilder = [] { return new EmployeesViewScreen; },
        .record = employee_,
        .editForm =
            [](const boost::json::object& employee) { return staff::employeeFormScreen(QStringLiteral("Edit Employee"), employee); },
        .onEdited = [this](const boost::json::object& stored) { forms::showFresh(this, new EmployeeDetailsScreen(stored)); },
    });
    QVBoxLayout* column = entity::scrollingPage(this, bar, QStringLiteral("EmployeeDetailsScreen"), 16, ColorManager::white);
    column->setSpacing(10);

    // The value label takes the caption as its object name. shown() and the findChild calls below
    // rely on that, so a caption may occur only once among the page's labels.
    const auto box = [this](const QString& caption, const QString& text) {
        QLabel* value = entity::label(text, 14, 700);
        value->setObjectName(caption);
        value->setWordWrap(true);
        return entity::box(caption, value, boxBorder);
    };
    const auto field = [&](const QString& caption, const char* key) {
        return box(caption, json::textOr(employee_, key, QStringLiteral("N/A")));
    };

    column->addWidget(field(QStringLiteral("Name"), "name"));
    column->addWidget(heading(QStringLiteral("Contact Information")));
    column->addWidget(twoColumns({field(QStringLiteral("Personal Phone"), "personal_phone"), field(QStringLiteral("Address"), "address"),
                                  field(QStringLiteral("Postal"), "postal")},
                                 {field(QStringLiteral("Personal Email"), "personal_email"), field(QStringLiteral("City"), "city")}));
    column->addWidget(heading(QStringLiteral("Pay Rate")));
    // This column depends on the flag: an employee who has left gets the end date, the others
    // their days off. Only one of the two boxes is ever built.
    QList<QWidget*> endSide{flagBox(QStringLiteral("Work End Date"), isFlagSet(employee_, "Works_no_more"))};
    if (isFlagSet(employee_, "Works_no_more")) {
        endSide << field(QStringLiteral("End Work Date"), "end_date");
    } else {
        // The days may come as plain text or as an array. An array of Sat and Sun is joined to
        // "Sat, Sun"; an empty array gives an empty text, not "N/A".
        QString days = json::textOr(employee_, "days_off", QStringLiteral("N/A"));
        if (const auto* list = employee_.if_contains("days_off"); list && list->is_array()) {
            QStringList names;
            for (const auto& day : list->get_array())
                names << json::textOf(day);
            days = names.join(QStringLiteral(", "));
        }
        // Text that carries its own brackets, such as "[Sat, Sun]", is shown as "Sat, Sun".
        days.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        endSide << box(QStringLiteral("Days Off"), days);
    }
    column->addWidget(twoColumns(
        {flagBox(QStringLiteral("Active"), isFlagSet(employee_, "active")), field(QStringLiteral("Start Work Date"), "start_date")},
        endSide));
    column->addWidget(heading(QStringLiteral("Online Access")));
    // The user name box exists only with remote access; without it shown("Username") finds no
    // label and returns an empty text.
    QList<QWidget*> access;
    if (isFlagSet(employee_, "remote_access"))
        access << field(QStringLiteral("Username"), "username");
    column->addWidget(twoColumns({flagBox(QStringLiteral("Remote Access"), isFlagSet(employee_, "remote_access")),
                                  flagBox(QStringLiteral("2FA"), isFlagSet(employee_, "email_two_factor_enabled"))},
                                 access));
    column->addWidget(heading(QStringLiteral("Work Information")));
    auto* managerBox = box(QStringLiteral("Manager"), QStringLiteral("Loading.."));
    auto* supervisorBox = box(QStringLiteral("Supervisor"), QStringLiteral("Loading.."));
    // These labels are kept because rebuildLookups() replaces their "Loading.." later; they are
    // found by the object name that box() gave them.
    manager_ = managerBox->findChild<QLabel*>(QStringLiteral("Manager"));
    supervisor_ = supervisorBox->findChild<QLabel*>(QStringLiteral("Supervisor"));
    column->addWidget(
        twoColumns({managerBox, field(QStringLiteral("Email"), "email")}, {supervisorBox, field(QStringLiteral("phone"), "phone")}));
    auto* rolesBox = box(QStringLiteral("Roles"), QStringLiteral("Loading.."));
    rolesLabel_ = rolesBox->findChild<QLabel*>(QStringLiteral("Roles"));
    column->addWidget(rolesBox);
    column->addWidget(box(QStringLiteral("Language"), json::textOr(employee_, "language", QStringLiteral("N/A")).toUpper()));

    column->addSpacing(12);
    auto* notesTitle = new QHBoxLayout;
    notesTitle->addWidget(entity::label(QStringLiteral("Notes"), 16, 700));
    notesTitle->addStretch(1);
    auto* add = new QToolButton;
    add->setObjectName(QStringLiteral("addNoteButton"));
    add->setAccessibleName(QStringLiteral("Add note"));
    add->setText(QStringLiteral("+"));
    add->setFont(styles::dmSansFont(22, 700));
    add->setAutoRaise(true);
    add->setCursor(Qt::PointingHandCursor);
    addNote_ = add;
    notesTitle->addWidget(add);
    column->addLayout(notesTitle);
    connect(add, &QToolButton::clicked, this, [this] {
        // The callback is kept by the note screen, so it holds a guarded pointer and not a bare
        // this, which could dangle if the page went first.
        QPointer<EmployeeDetailsScreen> self(this);
        auto* screen = new CreateNoteCreateScreen(employee_, [self] { return reloadNotes(self); });
        detach(components::navigateTo(this, screen));
    });

    // The area stays for the life of the page; rebuildNotes() only swaps what lies in its column.
    notesArea_ = new QWidget;
    notesArea_->setObjectName(QStringLiteral("notesArea"));
    notesColumn_ = new QVBoxLayout(notesArea_);
    notesColumn_->setContentsMargins(0, 0, 0, 0);
    notesColumn_->setSpacing(8);
    column->addWidget(notesArea_);
    column->addStretch(1);

    // These calls come last because they write to the widgets made above. The first one shows the
    // loading line, as loading_ starts out true.
    rebuildNotes();
    detach(fetchData());
    detach(prepareList());
}

QString EmployeeDetailsScreen::notesKey() const
{
    // The note form builds its key from the same four values in order to refresh this very entry,
    // so a change here must be made there too.
    return ChildDataKey(QStringLiteral("EmployeeNote"), QStringLiteral("employee_id"), json::textOr(employee_, "id", QString()), 1);
}

QCoro::Task<> EmployeeDetailsScreen::fetchData()
{
    QPointer<EmployeeDetailsScreen> self(this);
    // The opening read gets 1 and a reload 2. If the first answer arrives after the reload began,
    // 1 differs from 2 and it is dropped without touching notes_, error_ or loading_. The pointer
    // is tested before reads_, which can only be read while the screen lives.
    const quint64 reading = ++reads_;
    const QString id = json::textOr(employee_, "id", QString());
    const RecordMap body = ListQuery::child(QStringLiteral("EmployeeNote"), 1, QStringLiteral("employee_id"), id).toMap();
    ApiResult result = co_await CrudApi::getData(notesKey(), body, token_, session::Work::now());
    if (!self || reading != reads_)
        co_return; // a later read (the reload after a new note) decides what shows
    notes_ = std::move(result.data);
    error_ = result.statusCode != ApiResult::ok; // only 200 shows notes here
    // It is never set back to true, so during a reload the previous notes stay on show until the
    // new answer replaces them.
    loading_ = false;
    rebuildNotes();
    emit notesShown();
}

// Reads the roles and then the employees, one after the other. Nothing is stored until both are
// in, so the three labels change together; if the screen closes during either wait, the rest is
// skipped.
QCoro::Task<> EmployeeDetailsScreen::prepareList()
{
    QPointer<EmployeeDetailsScreen> self(this);
    auto readRoles = GetListApi::getRoles(ui::speaksOn(this));
    LookupList roles = co_await readRoles;
    if (!self)
        co_return;
    auto readEmployees = GetListApi::getEmployees(ui::speaksOn(this));
    LookupList employees = co_await readEmployees;
    if (!self)
        co_return;
    roles_ = std::move(roles.items);
    employees_ = std::move(employees.items);
    rebuildLookups();
}

QString EmployeeDetailsScreen::getRoleNames() const
{
    if (roles_.empty())
        return QStringLiteral("Loading..");
    // Each id yields one name in the record's order. With roles 2 and 9, of which the lookup knows
    // only 2 as "Driver", the text is "Driver, N/A". A record without a roles array gives an empty
    // text.
    QStringList names;
    if (const auto* ids = employee_.if_contains("roles"); ids && ids->is_array())
        for (const auto& id : ids->get_array())
            names << nameIn(roles_, json::textOf(id));
    return names.join(QStringLiteral(", "));
}

QString EmployeeDetailsScreen::getEmployeeName(const char* key) const
{
    if (employees_.empty())
        return QStringLiteral("Loading..");
    // The id is brought to an integer and back to text before the search. A missing key counts as
    // 0, which reads "N/A" unless an employee has that id; a value that is no integer is "N/A"
    // without a search.
    const auto* value = employee_.if_contains(key);
    const auto id = value ? json::toInteger(*value) : std::optional<std::int64_t>(0);
    if (!id)
        return QStringLiteral("N/A");
    return nameIn(employees_, QString::number(*id));
}

void EmployeeDetailsScreen::rebuildLookups()
{
    // The accessible name follows the text, so the bus reads the names the window shows.
    const auto show = [](QLabel* label, const QString& text) {
        label->setText(text);
        label->setAccessibleName(text);
    };
    show(manager_, getEmployeeName("manager"));
    show(supervisor_, getEmployeeName("supervisor"));
    show(rolesLabel_, getRoleNames());
}

// Clears the column, then shows exactly one of three states: loading, the busy notice or the list.
// It draws from loading_, error_ and notes_, so it has to run again after any of them changes.
void EmployeeDetailsScreen::rebuildNotes()
{
    ui::clearLayout(notesColumn_);
    if (loading_) {
        auto* ring = entity::label(QStringLiteral("Loading..."), 13, 400, ColorManager::material::grey);
        ring->setObjectName(QStringLiteral("notesLoading"));
        notesColumn_->addWidget(ring, 0, Qt::AlignHCenter);
        return;
    }
    if (error_) {
        QWidget* busy = components::rateLimitDialog(this);
        busy->setObjectName(QStringLiteral("notesBusy"));
        notesColumn_->addWidget(busy);
        return;
    }
    // One list of the notes (pictures at their size, the tenant's own only); only the notes in view are
    // laid out.
    auto* list = new notes::NotesView(
        "notes", [](const boost::json::object& note) { return entity::datePart(note, "created_at"); },
        {.styleSheet = QStringLiteral("body { font-size: 12px; font-weight: 600; color: black; } img { width: 200px; }"),
         .border = boxBorder});
    list->setFittingHeight(600);
    list->setNotes(notes_);
    // The picture's address travels as a string under "imageSrc" in the route's arguments.
    connect(list, &notes::NotesView::pictureClicked, this, [this](const QUrl& address) {
        boost::json::object arguments{{"imageSrc", address.toString().toStdString()}};
        detach(components::navigateTo(this, routes::create(route::ImageDetailScreen, arguments)));
    });
    notesColumn_->addWidget(list);
}

QString EmployeeDetailsScreen::shown(const QString& caption) const
{
    // Visibility is asked relative to this page, so the answer also holds while the page itself is
    // not on screen.
    const auto* label = findChild<QLabel*>(caption);
    return label && label->isVisibleTo(this) ? label->text() : QString();
}

bool EmployeeDetailsScreen::isChecked(const QString& caption) const
{
    const auto* box = findChild<QCheckBox*>(caption);
    return box && box->isChecked();
}

// ---- CreateNoteCreateScreen

CreateNoteCreateScreen::CreateNoteCreateScreen(boost::json::object employee, NotesAdded notesAdded, QWidget* parent)
    : FormScreen(parent)
    , employee_(std::move(employee))
    , notesAdded_(std::move(notesAdded))
{
    setObjectName(QStringLiteral("CreateNoteCreateScreen"));
    setAttribute(Qt::WA_StyledBackground);
    ui::setRole(this, "staff-note-screen");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new EditAppBar(QStringLiteral("New Note")));
    auto* holder = new QWidget;
    pages_ = new QStackedLayout(holder);
    outer->addWidget(holder, 1);

    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    field_ = new QPlainTextEdit;
    field_->setObjectName(QStringLiteral("noteField"));
    field_->setAccessibleName(QStringLiteral("Enter note"));
    field_->setPlaceholderText(QStringLiteral("Enter note"));
    field_->setFont(styles::dmSansFont(14));
    // Room for four lines of text plus 16 pixels: a line spacing of 18 gives 18 * 4 + 16 = 88.
    field_->setFixedHeight(field_->fontMetrics().lineSpacing() * 4 + 16);
    ui::setRole(field_, "staff-note-field");
    column->addWidget(field_);
    add_ = components::defaultButton([this] { detach(addNote()); }, QStringLiteral("Add"));
    add_->setObjectName(QStringLiteral("addButton"));
    add_->hide();
    column->addWidget(add_);
    column->addStretch(1);
    // Connected before the kept text is put back below, so restoring a note also brings up the
    // "Add" button, which starts hidden.
    connect(field_, &QPlainTextEdit::textChanged, this, [this] { add_->setVisible(!field_->toPlainText().isEmpty()); });
    setSaveControl(add_);
    // setSaving() picks the page by index: the form must be added first as 0, the progress message
    // second as 1.
    pages_->addWidget(form);
    pages_->addWidget(new UploadingMessage);
    // A note that was not sent when the employee's note screen was left last comes back.
    if (const auto kept = forms::takeUnsent(place()))
        field_->setPlainText(*kept);
}

void CreateNoteCreateScreen::setSaving(bool saving)
{
    // Only the visible page changes; the field stays alive behind the message with its text, ready
    // for another try.
    FormScreen::setSaving(saving);
    pages_->setCurrentIndex(saving ? 1 : 0);
}

QCoro::Task<> CreateNoteCreateScreen::addNote()
{
    return submit();
}

bool CreateNoteCreateScreen::validate()
{
    // The same test that shows the button. Only an empty field fails; a note of spaces passes.
    return !field_->toPlainText().isEmpty();
}

QCoro::Task<WriteOutcome> CreateNoteCreateScreen::write()
{
    CrudApi::Post request;
    request.path = QStringLiteral("addNote");
    request.body["model"] = "EmployeeNote";
    request.body["employee_id"] = json::toJson(entity::textOr(employee_, "id", QString()));
    request.body["notes"] = json::toJson(field_->toPlainText());
    // This needs the filled body, so it must come before the post below, which moves the request
    // away.
    sending(request.body);
    const QString token = api::storedToken();
    return CrudApi::post(token, std::move(request));
}

QString CreateNoteCreateScreen::place() const
{
    // The prefix keeps this key apart from the notes' cache key it is built on. The employee's id
    // is part of it, so one employee's unsent note never turns up under another.
    return QStringLiteral("note:") +
        ChildDataKey(QStringLiteral("EmployeeNote"), QStringLiteral("employee_id"), entity::textOr(employee_, "id", QString()), 1);
}

forms::OutcomeTeller CreateNoteCreateScreen::outcomeTeller() const
{
    // The text stays for another try: in the field while the screen is open, else for the employee's
    // next note screen.
    auto tell = forms::noteTeller({QStringLiteral("add"), QStringLiteral("note"), QString()}, place(), field_->toPlainText(),
                                  forms::noteKeptAfter(QStringLiteral("employee")));
    // The teller holds its own copy of the text and place and does not capture this, so it can
    // still report an outcome after the screen has closed.
    return [tell = std::move(tell)](const ui::NoticeOwner& where, const WriteOutcome& outcome) {
        if (!outcome.stored())
            qCWarning(lcStaff).noquote() << QStringLiteral("Failed to add note");
        tell(where, outcome);
    };
}

void CreateNoteCreateScreen::finish(const boost::json::object& record)
{
    // The cached first page and the details below are brought up to date before the screen closes; it
    // stays in progress meanwhile.
    detach([](QPointer<CreateNoteCreateScreen> self, boost::json::object record) -> QCoro::Task<> {
        self->setSaving(true);
        const QString id = entity::textOr(self->employee_, "id", QString());
        boost::json::array modules;
        modules.push_back(boost::json::object{
            {"dataKey", ChildDataKey(QStringLiteral("EmployeeNote"), QStringLiteral("employee_id"), id, 1).toStdString()},
            {"lastUpdated", nullptr}});
        // The cache entry is refreshed before the reload, because the details read their notes
        // under the same key.
        auto refreshed = SyncCache::loadModulesData(std::move(modules), session::Work::now());
        co_await std::move(refreshed);
        if (!self)
            co_return;
        // The callback may be empty, and calling an empty std::function throws. The screen can
        // also close during this wait, hence the second test of the pointer.
        if (self->notesAdded_) {
            QCoro::Task<> reload = self->notesAdded_();
            co_await std::move(reload);
            if (!self)
                co_return;
        }
        self->setSaving(false);
        // The base class is named on purpose: a plain finish(record) would call this override
        // again and start the whole refresh anew.
        self->FormScreen::finish(record);
    }(this, record));
}
