/*
 * Shows one stored lead read-only, together with its notes and a form to add one. On opening, the
 * notes are read first, then four lookups; build() then lays out the upper part of the page and
 * paintEvent() has buildRest() add the lower part after the first frame. Both builders append to
 * column_, so build() must come before buildRest(). An edited lead returns through showStored(),
 * which merges it into lead_ and puts a new page in place of the old one. The reading coroutines
 * hold a QPointer to the screen, because it may be deleted while they wait.
 */
#include "modules/leads/leads_details_screen.h"

#include "Api/api_request.h"
#include "Api/api_types.h"
#include "Api/crud_api.h"
#include "Api/get_list_api.h"
#include "core/detach.h"
#include "core/json.h"
#include "core/logging.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "modules/leads/lead_blocks.h"
#include "modules/leads/lead_lookups.h"
#include "shared/components/components.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "shared/notes/notes_list.h"
#include "shared/screen_parts/add_note_screen.h"
#include "shared/screen_parts/platform_parts.h"
#include "shared/screen_parts/record_values.h"
#include "ui/style_roles.h"
#include "ui/text.h"
#include "widgets/actions/send_fax_using_number_widget.h"
#include "widgets/actions/send_sms_using_number_widget.h"
#include "widgets/appBar/screen_bars.h"
#include "widgets/container/custom_container_border.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "ui/page_parts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The text doubles as the object name, so rewording a placeholder also changes the name it is
// found by.
QLabel* centred(const QString& text, QWidget* parent)
{
    auto* label = ui::plainLabel(text, parent);
    label->setObjectName(text);
    label->setAlignment(Qt::AlignCenter);
    ui::setRole(label, "lead-details-none");
    return label;
}

// The label doubles as the object name. Where two fields share a label, one has to be renamed
// afterwards, as buildRest() does for the second "Department".
CustomTextFormField* readOnlyField(const QString& label, const QString& text, QWidget* parent)
{
    auto* field = new leads::CustomTextFormField(leads::CustomTextFormField::Mode::Details, label, {}, parent);
    field->setObjectName(label);
    field->setText(text);
    return field;
}

// A disabled choice box: "N/A" and the lookup's names, showing the value's name or "N/A".
QComboBox* readOnlyChoice(const QString& label, const boost::json::object& items, const QString& value, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(label);
    box->setAccessibleName(label);
    box->addItem(QStringLiteral("N/A"), QStringLiteral("N/A"));
    for (const auto& member : items)
        box->addItem(json::textOf(member.value()), QString::fromUtf8(member.key().data(), qsizetype(member.key().size())));
    const int at = box->findData(value);
    // findData() gives -1 for an unknown value and 0 for "N/A" itself, and both end on the first
    // row. With the items {"5": "New"}, the value "5" gives row 1, while "9" gives -1 and so row
    // 0.
    box->setCurrentIndex(at > 0 ? at : 0);
    box->setEnabled(false);
    return box;
}

// Puts a caption above the field in a holder of their own. readProvinces() depends on this
// nesting: it swaps the "Prov" box through the layout of the box's parent widget.
QWidget* labelled(const QString& label, QWidget* field, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = ui::plainLabel(label, holder);
    ui::setRole(caption, "lead-details-caption");
    column->addWidget(caption);
    field->setParent(holder);
    column->addWidget(field);
    return holder;
}

// Converts a list of records to the id-to-name object that readOnlyChoice() takes: [{"id": "ON",
// "name": "Ontario"}] becomes {"ON": "Ontario"}. Entries that are not objects are skipped, and for
// a repeated id the last name stays.
boost::json::object lookupObject(const boost::json::array& items)
{
    boost::json::object out;
    for (const auto& item : items)
        if (const auto* object = item.if_object())
            out[json::textAt(*object, "id").toStdString()] = json::textAt(*object, "name").toStdString();
    return out;
}

} // namespace

LeadsDetailsScreen::LeadsDetailsScreen(boost::json::object lead, QWidget* parent)
    : QWidget(parent)
    , lead_(std::move(lead))
    , token_(api::storedToken())
    , storageUrl_(CacheHelper::getString(QStringLiteral("link")).value_or(QString()) + QStringLiteral("storage/"))
{
    setObjectName(QStringLiteral("LeadsDetailsScreen"));
    const leads::LoadingPage page = leads::loadingPage(
        this,
        new DetailsAppBar({.title = QStringLiteral("Leads Details"),
                           .backScreenBuilder = [] { return routes::create(route::LeadsViewScreen); },
                           .record = lead_,
                           .editForm = [](const boost::json::object& lead) { return routes::create(route::LeadsEditScreen, lead); },
                           .onEdited = [this](const boost::json::object& stored) { showStored(stored); }},
                          this));
    // Both pointers must be set before initializeFunctions() starts, since its build() appends to
    // column_ and it then turns pages_ to page 1.
    pages_ = page.pages;
    column_ = page.column;
    detach(initializeFunctions());
}

// The key under which the lead's notes are read, also handed to the add-note form, so both name
// the same list. It uses the same model, column, id and number as the query in readNotes(); change
// them together. A lead without an id gives an empty id text.
QString LeadsDetailsScreen::notesKey() const
{
    const auto* id = lead_.if_contains("id");
    return ChildDataKey(QStringLiteral("LeadsNote"), QStringLiteral("leads_id"), id ? json::textOf(*id) : QString(), 1);
}

QString LeadsDetailsScreen::assignTypeText() const
{
    return leads::assignTypeName(json::textAt(lead_, "assign_type"));
}

// The assign type picks the lookup: "0" searches employees_, any other value teams_. A lead
// without an owner list gives an empty text, as does one whose ids are not in the chosen lookup.
QString LeadsDetailsScreen::ownersText() const
{
    const auto* owners = json::array(lead_, "assign_to");
    const boost::json::array none;
    return leads::ownerNames(leads::ownersAreEmployees(json::textAt(lead_, "assign_type")) ? employees_ : teams_, owners ? *owners : none)
        .join(QStringLiteral(", "));
}

// Loads what the page needs before it is built. The provinces are left for last because they
// depend on the lead's country and the page can be shown without them.
QCoro::Task<> LeadsDetailsScreen::initializeFunctions()
{
    QPointer<LeadsDetailsScreen> self(this);
    co_await readNotes();
    if (!self)
        co_return;
    // The lookups are asked for together and taken in their order: one wait instead of four.
    auto teamsRead = leads::fetchObject(QStringLiteral("getTeamNames"), api::storedToken());
    auto employeesRead = leads::fetchObject(QStringLiteral("getEmployees"), api::storedToken());
    auto countriesRead = leads::fetchObject(QStringLiteral("getCountries"), token_);
    auto statesRead = leads::fetchLeadStates(api::storedToken());
    auto teams = co_await teamsRead;
    auto employees = co_await employeesRead;
    auto countries = co_await countriesRead;
    auto states = co_await statesRead;
    // One test after the last wait is enough, because the four replies sit in local variables
    // until here and no member is touched in between.
    if (!self)
        co_return;
    teams_ = std::move(teams);
    employees_ = std::move(employees);
    countries_ = std::move(countries);
    states_ = std::move(states);
    // Must be cleared before the page is in use: while it is set, readNotes() just stores its
    // result and showStored() returns before it replaces the page.
    loading_ = false;
    build();
    pages_->setCurrentIndex(1);
    co_await readProvinces();
}

void LeadsDetailsScreen::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // The first frame shows the top of the page; the rest is built right after it.
    if (restPending_ && !restScheduled_) {
        restScheduled_ = true;
        // A zero timer fires once control is back in the event loop, so no widgets are created in
        // the middle of painting. restScheduled_ stops further paints from queueing a second
        // build. restPending_ is tested again on firing because showStored() may have built the
        // rest meanwhile. With this screen as context, the call is dropped if the screen is
        // deleted first.
        QTimer::singleShot(0, this, [this] {
            restScheduled_ = false;
            if (restPending_)
                buildRest();
        });
    }
}

QCoro::Task<> LeadsDetailsScreen::readProvinces()
{
    QPointer<LeadsDetailsScreen> self(this);
    // The provinces of the lead's country (also of none), read on while the screen shows.
    const QString country = json::textAt(lead_, "country");
    // The country is kept in a local copy so that it can be compared with the lead's country after
    // the wait.
    LookupList provinces = co_await GetListApi::fetchProvinces(country, GetListApi::silent);
    // An edit can change the country during the wait. If "CA" was asked for and the lead now says
    // "US", this reply is dropped, and the read started by showStored() supplies the right list.
    if (!self || country != json::textAt(lead_, "country"))
        co_return;
    provinces_ = std::move(provinces.items);
    // When the box does not exist yet, buildRest() has still to run and will take the names from
    // provinces_ itself. Otherwise a fresh box with the loaded names takes the old one's place in
    // its layout.
    if (auto* prov = findChild<QComboBox*>(QStringLiteral("Prov"))) {
        auto* fresh = readOnlyChoice(QStringLiteral("Prov"), lookupObject(provinces_), json::textAt(lead_, "prov"), prov->parentWidget());
        prov->parentWidget()->layout()->replaceWidget(prov, fresh);
        prov->deleteLater();
    }
}

// Takes over an edited lead. Members are merged one by one, so a key that the stored record lacks
// keeps its former value in lead_.
void LeadsDetailsScreen::showStored(const boost::json::object& stored)
{
    for (const auto& [key, value] : stored)
        lead_[key] = value;
    // Comes before the loading test, so the notes are read again even when there is no page to
    // replace yet.
    fetchData();
    if (loading_)
        return; // the page is built from the lead once the lists are in
    // A new page in place of the former one (the scroll area deletes that).
    auto* scroll = static_cast<QScrollArea*>(pages_->widget(1));
    auto* body = new QWidget(scroll);
    column_ = new QVBoxLayout(body);
    column_->setContentsMargins(16, 16, 16, 16);
    column_->setSpacing(10);
    // The old notes widgets are deleted together with the old body, so these pointers must be
    // cleared. buildRest() sets them anew for the new page.
    notesBox_ = nullptr;
    notesList_ = nullptr;
    scroll->setWidget(body);
    build();
    buildRest(); // no first frame to hurry here: the page is built whole
    // The edit may have changed the country, so the provinces are read again. Until they arrive,
    // the new page uses the names already held in provinces_.
    detach(readProvinces());
}

// A plain function without a result, so that the add-note form's created signal can be connected
// to it.
void LeadsDetailsScreen::fetchData()
{
    detach(readNotes());
}

QCoro::Task<> LeadsDetailsScreen::readNotes()
{
    QPointer<LeadsDetailsScreen> self(this);
    // Each read takes the next number, and just the latest may store its result. If read 1 is
    // still waiting when a new note starts read 2, the counter is 2 and the reply to read 1 is
    // dropped, whichever arrives first.
    const quint64 mine = ++notesGeneration_;
    const auto* id = lead_.if_contains("id");
    const QString leadId = id ? json::textOf(*id) : QString();
    const RecordMap query = ListQuery::child(QStringLiteral("LeadsNote"), 1, QStringLiteral("leads_id"), leadId).toMap();
    ApiResult result = co_await CrudApi::getData(notesKey(), query, token_, session::Work::now());
    if (!self || mine != notesGeneration_)
        co_return;
    notesFailed_ = result.statusCode != ApiResult::ok;
    // A failed read also empties the list, so notes from an earlier read do not linger behind the
    // failure notice.
    notes_ = notesFailed_ ? boost::json::array() : std::move(result.data);
    // During loading there is no page to draw on; buildRest() shows the stored notes later.
    if (!loading_)
        buildNotes();
}

QWidget* LeadsDetailsScreen::section(const QString& title)
{
    // The body is looked up through column_ on each call because showStored() replaces both with a
    // new pair.
    QWidget* body = column_->parentWidget();
    column_->addWidget(ui::heading(title, body));
    return body;
}

// Appends the upper part of the page, from the name to the website. The states, employees and
// teams must be loaded by now, because the status and owner texts are worked out once, here, and
// are not refreshed when a lookup changes.
void LeadsDetailsScreen::build()
{
    QWidget* body = column_->parentWidget();
    column_->addWidget(readOnlyField(QStringLiteral("Name"), json::textAt(lead_, "name"), body));

    // Business information beside status and owners.
    auto* columns = new QHBoxLayout;
    columns->setSpacing(16);
    auto* left = new QVBoxLayout;
    auto* business = new QCheckBox(QStringLiteral("Is business"), body);
    business->setObjectName(QStringLiteral("isBusiness"));
    // Ticked as the edit form ticks it: 1, "1" or true.
    business->setChecked(isFlagSet(lead_, "is_business"));
    business->setEnabled(false);
    left->addWidget(business);
    left->addWidget(ui::heading(QStringLiteral("Business Information"), body));
    left->addWidget(readOnlyField(QStringLiteral("Organization name"), json::textAt(lead_, "organization_name"), body));
    left->addWidget(readOnlyField(QStringLiteral("Department"), json::textAt(lead_, "department"), body));
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(
        labelled(QStringLiteral("Status"), readOnlyChoice(QStringLiteral("Status"), states_, json::textAt(lead_, "status"), body), body));
    right->addWidget(ui::heading(QStringLiteral("Owners"), body));
    auto* assignType = new QComboBox(body);
    assignType->setObjectName(QStringLiteral("Assign Type"));
    // The box holds this single entry, already turned into a name: "10" shows as "Team" and "7" as
    // "Unknown (7)".
    assignType->addItem(assignTypeText());
    assignType->setEnabled(false);
    right->addWidget(labelled(QStringLiteral("Assign Type"), assignType, body));
    auto* owners = ui::plainLabel(ownersText(), body);
    owners->setObjectName(QStringLiteral("assignTo"));
    owners->setWordWrap(true);
    auto* ownersRow = new QWidget(body);
    auto* ownersLine = new QHBoxLayout(ownersRow);
    ownersLine->setContentsMargins(0, 0, 0, 0);
    ownersLine->addWidget(owners, 1);
    auto* menu = new QToolButton(ownersRow);
    menu->setArrowType(Qt::DownArrow);
    menu->setEnabled(false);
    ownersLine->addWidget(menu);
    right->addWidget(labelled(QStringLiteral("Assign To"), ownersRow, body));
    right->addStretch(1);
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    column_->addLayout(columns);

    section(QStringLiteral("Company Details"));
    column_->addWidget(readOnlyField(QStringLiteral("Email"), json::textAt(lead_, "email"), body));
    // Adds one bordered row with the number on the left, taking the spare width, and its action on
    // the right. The action arrives without a parent and is given to the holder, which then owns
    // it.
    const auto numberBox = [this, body](const QString& label, const QString& number, QWidget* action) {
        auto* holder = new QWidget;
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        auto* text = ui::plainLabel(number, holder);
        text->setObjectName(label);
        text->setFont(styles::dmSansFont(14, 700));
        row->addWidget(text, 1);
        action->setParent(holder);
        row->addWidget(action);
        column_->addWidget(
            new CustomContainerBorder({.borderColor = ColorManager::primaryBTNColorYellow, .caption = label, .child = holder}, body));
    };
    const QString phone = json::textAt(lead_, "phone");
    const QString fax = json::textAt(lead_, "fax_number");
    numberBox(QStringLiteral("Phone"), phone, new SendSmsUsingNumberWidget(phone, QStringLiteral("lead")));
    numberBox(QStringLiteral("Fax number"), fax, new SendFaxUsingNumberWidget(fax, QStringLiteral("leads")));
    column_->addWidget(readOnlyField(QStringLiteral("Website"), json::textAt(lead_, "website"), body));
    // Hands the lower part over to paintEvent(). The flag is set before update() so that the
    // requested paint finds it, and update() makes sure a paint comes even if nothing else on the
    // screen changes.
    restPending_ = true;
    update();
}

// Appends the lower part of the page, from the contacts to the notes. It must run once for each
// build(), since it adds to column_ without clearing anything.
void LeadsDetailsScreen::buildRest()
{
    // Cleared first, so that a timer already queued by paintEvent() finds nothing left to do when
    // showStored() has called this method directly.
    restPending_ = false;
    QWidget* body = column_->parentWidget();
    section(QStringLiteral("More Company Details"));
    const auto* contacts = json::array(lead_, "contact_person");
    int shownContacts = 0;
    if (contacts)
        for (const auto& contact : *contacts)
            if (const auto* object = contact.if_object()) {
                column_->addWidget(new ContactPersonWidget(ContactPersonWidget::Mode::Details, *object, {}, body));
                ++shownContacts;
            }
    // Counts the blocks shown, not the entries in the list: a list such as ["x", null] adds no
    // block and still gets the placeholder.
    if (shownContacts == 0)
        column_->addWidget(centred(QStringLiteral("No contacts"), body));

    section(QStringLiteral("Address Details"));
    column_->addWidget(readOnlyField(QStringLiteral("Unit"), json::textAt(lead_, "unit"), body));
    column_->addWidget(readOnlyField(QStringLiteral("Branch"), json::textAt(lead_, "branch"), body));
    auto* department = readOnlyField(QStringLiteral("Department"), json::textAt(lead_, "leads_department"), body);
    // The lead has two departments, "department" shown by build() and "leads_department" shown
    // here under the same label. The separate object name keeps them apart in a search by name.
    department->setObjectName(QStringLiteral("addressDepartment"));
    column_->addWidget(department);
    column_->addWidget(readOnlyField(QStringLiteral("City"), json::textAt(lead_, "city"), body));
    column_->addWidget(labelled(QStringLiteral("Country"),
                                readOnlyChoice(QStringLiteral("Country"), countries_, json::textAt(lead_, "country"), body), body));
    // provinces_ may still be empty here, which leaves "N/A" as the one choice. readProvinces()
    // later finds this box by the name "Prov" and replaces it, so the name must match there.
    column_->addWidget(labelled(QStringLiteral("Prov"),
                                readOnlyChoice(QStringLiteral("Prov"), lookupObject(provinces_), json::textAt(lead_, "prov"), body), body));
    column_->addWidget(readOnlyField(QStringLiteral("Postal"), json::textAt(lead_, "postal"), body));

    section(QStringLiteral("More Address Details"));
    int shownAddresses = 0;
    if (const auto* addresses = json::array(lead_, "others_address"))
        for (const auto& address : *addresses)
            if (const auto* object = address.if_object()) {
                column_->addWidget(new AddressLeadsViewWidget(*object, body));
                ++shownAddresses;
            }
    // As with the contacts, entries that are not objects do not count as shown addresses.
    if (shownAddresses == 0)
        column_->addWidget(centred(QStringLiteral("No address"), body));

    // Stored files beside the description.
    auto* media = new QHBoxLayout;
    media->setSpacing(16);
    auto* files = new QVBoxLayout;
    files->addWidget(ui::heading(QStringLiteral("Media Support"), body));
    auto* fileBox = new QWidget;
    auto* fileLines = new QVBoxLayout(fileBox);
    int shownFiles = 0;
    if (const auto* list = json::array(lead_, "file"))
        for (const auto& entry : *list) {
            // An entry that is not text holds no path; it gets no line and is not counted, so a
            // list of such entries ends in the "Not Found Files" text.
            if (!entry.is_string())
                continue;
            const QString path = json::textOf(entry);
            auto* line = new QPushButton(leads::fileName(path), fileBox);
            line->setObjectName(QStringLiteral("fileLine"));
            line->setFlat(true);
            line->setCursor(Qt::PointingHandCursor);
            // The click handler below captures its own copy of the address and does not read this
            // property back.
            line->setProperty("address", leads::storedFileAddress(storageUrl_, path));
            connect(line, &QPushButton::clicked, this, [address = leads::storedFileAddress(storageUrl_, path)] {
                // storedFileAddress() gives an invalid address for a path it refuses. The line is
                // still listed by its file name, but a click on it just writes to the log.
                if (!address.isValid()) {
                    qCDebug(lcLeads).noquote() << QStringLiteral("Could not open the file.");
                    return;
                }
                // The address is passed as a parameter instead of being captured. A coroutine
                // keeps its parameters in its own frame, whereas the captures belong to this
                // temporary lambda, which is gone once the coroutine has first suspended. It uses
                // no member of the screen, so it may outlast it.
                detach([](QUrl address) -> QCoro::Task<> {
                    const bool opened = co_await platform::openWebAddress(address);
                    if (!opened)
                        qCDebug(lcLeads).noquote() << QStringLiteral("Could not open the file.");
                }(address));
            });
            fileLines->addWidget(line);
            ++shownFiles;
        }
    if (shownFiles == 0)
        fileLines->addWidget(centred(QStringLiteral("Not Found Files"), fileBox));
    files->addWidget(new CustomContainerBorder({.borderColor = ColorManager::primaryBTNColorYellow, .child = fileBox}, body));
    auto* details = new QVBoxLayout;
    details->addWidget(ui::heading(QStringLiteral("Details"), body));
    auto* description = new QPlainTextEdit(json::textAt(lead_, "description"), body);
    description->setObjectName(QStringLiteral("description"));
    description->setReadOnly(true);
    // Room for about five lines of text plus 16 pixels: with a line spacing of 18 that makes 18 *
    // 5 + 16 = 106. Longer text scrolls inside the field.
    description->setFixedHeight(description->fontMetrics().lineSpacing() * 5 + 16);
    details->addWidget(description);
    // Both columns start at the top, their headings on one line, whichever column is taller.
    files->addStretch(1);
    details->addStretch(1);
    media->addLayout(files, 1);
    media->addLayout(details, 1);
    column_->addLayout(media);

    // The notes, with the add-note form beside the heading.
    auto* notesHead = new QHBoxLayout;
    notesHead->addWidget(ui::heading(QStringLiteral("Notes"), body));
    notesHead->addStretch(1);
    auto* add = new QToolButton(body);
    add->setObjectName(QStringLiteral("addNote"));
    add->setText(QStringLiteral("+"));
    add->setAccessibleName(QStringLiteral("Add note"));
    add->setFont(styles::dmSansFont(22, 700));
    add->setAutoRaise(true);
    connect(add, &QToolButton::clicked, this, [this] { openNoteForm(); });
    notesHead->addWidget(add);
    column_->addLayout(notesHead);
    // An empty box that keeps the place of the notes in the page. buildNotes() refills just this
    // box, so a new read leaves the rest of the page alone.
    notesBox_ = new QWidget(body);
    notesBox_->setLayout(new QVBoxLayout);
    notesBox_->layout()->setContentsMargins(0, 0, 0, 0);
    column_->addWidget(notesBox_);
    column_->addStretch(1);
    // Draws whatever readNotes() has stored so far; a read that ends later calls buildNotes() by
    // itself.
    buildNotes();
}

// Redraws the notes from notes_ and notesFailed_, showing either the failure notice or a new list.
// The list labels a note with the part of "created_at" before the "T", so "2024-05-01T10:00:00"
// reads "2024-05-01"; a text without a "T" is shown whole.
void LeadsDetailsScreen::buildNotes()
{
    // The box is missing between build() and buildRest(). A reply arriving in that gap stays in
    // notes_ and is drawn when buildRest() calls this method.
    if (!notesBox_)
        return;
    ui::clearLayout(notesBox_->layout());
    // The former list was in the layout just cleared, so its pointer goes too. After a failed read
    // it stays null.
    notesList_ = nullptr;
    if (notesFailed_) {
        notesBox_->layout()->addWidget(components::rateLimitDialog(this));
        return;
    }
    // One list of the notes, as tall as they are up to a screenful; only the notes in view are laid out.
    notesList_ = new notes::NotesView(
        "notes", [](const boost::json::object& note) { return json::textAt(note, "created_at").section(u'T', 0, 0); },
        {.border = ColorManager::secondColor}, notesBox_);
    notesList_->setFittingHeight(560);
    notesList_->setNotes(notes_);
    notesBox_->layout()->addWidget(notesList_);
}

int LeadsDetailsScreen::noteCardCount() const
{
    // Without a list, either before the lower part is built or after a failed read, the count is
    // 0.
    return notesList_ ? notesList_->model()->rowCount() : 0;
}

// Opens the form for a new note and returns it at once, without waiting for the navigation to end.
QWidget* LeadsDetailsScreen::openNoteForm()
{
    boost::json::object record;
    record["model"] = "LeadsNote";
    // The id is copied as the JSON value it has in the lead, so a number stays a number. A lead
    // without an id sends an explicit null.
    record["leads_id"] = lead_.contains("id") ? lead_.at("id") : boost::json::value(nullptr);
    auto* form = new AddNoteScreen({.title = QStringLiteral("New Note"),
                                    .hint = QStringLiteral("Enter note description"),
                                    .emptyText = QStringLiteral("Please enter a description"),
                                    .button = QStringLiteral("Add Note"),
                                    .failedText = QStringLiteral("Note is not created"),
                                    .recordName = QStringLiteral("lead"),
                                    .record = std::move(record),
                                    .noteKey = "notes",
                                    .cacheKey = notesKey()});
    // A created note is not added to the list by hand; the notes are read again, and the
    // generation count in readNotes() sorts out overlapping reads. The connection ends with this
    // screen if it is deleted before the form.
    connect(form, &AddNoteScreen::created, this, &LeadsDetailsScreen::fetchData);
    detach(components::navigateTo(this, form));
    return form;
}
