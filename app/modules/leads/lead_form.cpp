/*
 * Runs the form that creates a lead or edits a stored one, from its widgets to the request that
 * sends it. The constructor builds the fields and starts a coroutine that reads the teams,
 * employees, countries and states in turn; an edit puts its stored lead into the fields after the
 * last of them. Chosen ids, owners and files are held in members and the refresh functions redraw
 * the widgets from those, so a change goes to the member first. write() uploads the picked files
 * one by one and only then builds the body and sends the lead.
 */
#include "modules/leads/lead_form.h"

#include "Api/api_request.h"
#include "Api/crud_api.h"
#include "Api/get_list_api.h"
#include "core/detach.h"
#include "core/json.h"
#include "core/logging.h"
#include "modules/leads/lead_blocks.h"
#include "modules/leads/lead_lookups.h"
#include "shared/assets/asset_names.h"
#include "shared/forms/stored_rows.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "shared/screen_parts/platform_parts.h"
#include "shared/screen_parts/record_values.h"
#include "shared/screen_parts/screen_writes.h"
#include "shared/screen_parts/upload_progress.h"
#include "ui/dialogs.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/outcome_messages.h"
#include "ui/style_roles.h"
#include "ui/text.h"
#include "widgets/appBar/screen_bars.h"
#include "widgets/container/asset_image.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "ui/page_parts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// `name` is what the form passes to field(), so the two fields labelled "Department" need
// different names; they also differ in key, "department" against "leads_department". build() takes
// the table by index: 0 for Name, 1 and 2 for the business section, 3 to 5 for the company, 6 to
// 10 for the address. A row inserted in the middle means changing those indexes too.
struct FieldDef {
    const char* name; // the object name
    const char* label;
    const char* key;
    const char* message; // the check on an empty text
    bool business;       // checked only while "Is business" is ticked
};

// In screen order.
constexpr FieldDef fieldDefs[] = {
    {"Name", "Name", "name", "Please enter a name", false},
    {"Organization name", "Organization name", "organization_name", "Please enter an organization name", true},
    {"businessDepartment", "Department", "department", "Please enter a Department", true},
    {"Email", "Email", "email", "Please enter an email", false},
    {"Phone", "Phone", "phone", "Please enter a phone", false},
    {"Website", "Website", "website", "Please enter a website", false},
    {"Unit", "Unit", "unit", "Please enter an unit", false},
    {"Branch", "Branch", "branch", "Please enter a branch", false},
    {"addressDepartment", "Department", "leads_department", "Please enter a Department", false},
    {"City", "City", "city", "Please enter a city", false},
    {"Postal", "Postal", "postal", "Please enter a postal", false},
};

// Keeps an absent or null member apart from an empty text: {"status": ""} gives an empty QString,
// {"status": null} gives nullopt. body() depends on the difference in an edit, where nullopt is
// sent as null and an empty text as it is.
std::optional<QString> optionalText(const boost::json::object& record, std::string_view key)
{
    const auto* value = record.if_contains(key);
    if (!value || value->is_null())
        return std::nullopt;
    return json::textOf(*value);
}

// A list of the record, or an empty one when absent or of another type.
boost::json::array listAt(const boost::json::object& record, std::string_view key)
{
    const auto* list = json::array(record, key);
    return list ? *list : boost::json::array();
}

QComboBox* choiceBox(const QString& label, QVBoxLayout* column, QWidget* parent)
{
    auto* caption = new QLabel(label, parent);
    ui::setRole(caption, "lead-caption");
    column->addWidget(caption);
    auto* box = new QComboBox(parent);
    // The caption's text is also the box's object name and accessible name. The box starts empty;
    // refreshChoice() or a province reply fills it.
    box->setObjectName(label);
    box->setAccessibleName(label);
    column->addWidget(box);
    return box;
}

QPushButton* plusButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(QStringLiteral("+  ") + text, parent);
    button->setObjectName(text);
    button->setCursor(Qt::PointingHandCursor);
    ui::setRole(button, "lead-outline-button");
    return button;
}

// A stored attachment the form lists: a path in storage.
bool isFilePath(const boost::json::value& entry)
{
    return entry.is_string();
}

// An id of a choice as the body sends it: null for none, "N/A" and the empty text.
boost::json::value choiceValue(const std::optional<QString>& value)
{
    if (!value || value->isEmpty() || *value == QLatin1String("N/A"))
        return nullptr;
    return boost::json::value(value->toStdString());
}

} // namespace

// The token and the storage address are read once, here; with no "link" in the cache the address
// is just "storage/". An edit's record must be set before initializeFunctions() starts, because
// its last step dereferences edited(). build() must come before it too, as the lists it reads are
// drawn into widgets made there.
LeadForm::LeadForm(Mode mode, boost::json::object record, QWidget* parent)
    : RecordForm(mode, QStringLiteral("Leads"), mode == Mode::Create ? QStringLiteral("New Leads") : QStringLiteral("Edit Leads"), parent)
    , token_(api::storedToken())
    , storageUrl_(CacheHelper::getString(QStringLiteral("link")).value_or(QString()) + QStringLiteral("storage/"))
{
    if (mode == Mode::Edit)
        setEdited(std::move(record));
    build();
    // The edit's stored lead goes into the fields once the lists are in.
    detach(initializeFunctions());
}

void LeadForm::build()
{
    QWidget* body = column()->parentWidget();
    const auto makeField = [this, body](const FieldDef& def) {
        const QString message = QString::fromLatin1(def.message);
        const bool business = def.business;
        // The check reads business_ when it runs, not when it is made, so Name can be built before
        // the check box exists. With "Is business" unticked an empty Organization name passes;
        // once ticked it yields the message. Email and the other fields outside the section are
        // checked either way.
        CustomTextFormField::Validator check = [this, message, business](const QString& text) -> std::optional<QString> {
            if (business && !business_->isChecked())
                return std::nullopt;
            return text.isEmpty() ? std::optional<QString>(message) : std::nullopt;
        };
        // The new lead takes the shared field, the edit the lead field.
        CustomTextFormField* field = mode() == Mode::Create
            ? new CustomTextFormField({.label = QString::fromLatin1(def.label), .validator = std::move(check)}, body)
            : new leads::CustomTextFormField(leads::CustomTextFormField::Mode::Edit, QString::fromLatin1(def.label), std::move(check),
                                             body);
        field->setObjectName(QString::fromLatin1(def.name));
        listField(field);
        return field;
    };
    column()->addWidget(makeField(fieldDefs[0]));

    auto* columns = new QHBoxLayout;
    columns->setSpacing(16);
    auto* left = new QVBoxLayout;
    business_ = new QCheckBox(QStringLiteral("Is business"), body);
    business_->setObjectName(QStringLiteral("isBusiness"));
    left->addWidget(business_);
    businessSection_ = new QWidget(body);
    auto* businessColumn = new QVBoxLayout(businessSection_);
    businessColumn->setContentsMargins(0, 0, 0, 0);
    businessColumn->addWidget(ui::heading(QStringLiteral("Business Information"), businessSection_));
    businessColumn->addWidget(makeField(fieldDefs[1]));
    businessColumn->addWidget(makeField(fieldDefs[2]));
    // toggled is sent only on a change and the box starts unticked, so the section has to be
    // hidden by hand once. After that the connection below follows both the user and setChecked()
    // in initializeFields().
    businessSection_->hide();
    left->addWidget(businessSection_);
    left->addStretch(1);
    connect(business_, &QCheckBox::toggled, businessSection_, &QWidget::setVisible);
    auto* right = new QVBoxLayout;
    status_ = choiceBox(QStringLiteral("Status"), right, body);
    right->addWidget(ui::heading(QStringLiteral("Owners"), body));
    assignType_ = choiceBox(QStringLiteral("Assign Type"), right, body);
    auto* assignTo = new QLabel(QStringLiteral("Assign To"), body);
    ui::setRole(assignTo, "lead-caption");
    right->addWidget(assignTo);
    auto* ownersRow = new QHBoxLayout;
    owners_ = ui::plainLabel({}, body);
    owners_->setObjectName(QStringLiteral("assignTo"));
    owners_->setWordWrap(true);
    ownersRow->addWidget(owners_, 1);
    ownerMenu_ = new QToolButton(body);
    ownerMenu_->setObjectName(QStringLiteral("ownerMenu"));
    ownerMenu_->setAccessibleName(QStringLiteral("Assign To"));
    ownerMenu_->setArrowType(Qt::DownArrow);
    ui::setRole(ownerMenu_, "lead-owner-menu");
    // The menu opens without waiting for it (a tool button's own menu would): it goes with the form.
    ownerChoices_ = new QMenu(ownerMenu_);
    ownerChoices_->setObjectName(QStringLiteral("ownersMenu"));
    // One connection on the menu is enough, though refreshOwners() throws the entries away and
    // makes new ones. The id is copied out of the action before toggleOwner() runs, as that call
    // clears the menu.
    connect(ownerChoices_, &QMenu::triggered, this, [this](QAction* action) { toggleOwner(action->data().toString()); });
    connect(ownerMenu_, &QToolButton::clicked, this, [this] {
        // The menu hangs from the button's leading edge, which is the right corner in a
        // right-to-left layout.
        const bool rtl = ownerMenu_->layoutDirection() == Qt::RightToLeft;
        ownerChoices_->popup(ownerMenu_->mapToGlobal(rtl ? ownerMenu_->rect().bottomRight() : ownerMenu_->rect().bottomLeft()));
    });
    ownersRow->addWidget(ownerMenu_);
    right->addLayout(ownersRow);
    right->addStretch(1);
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    column()->addLayout(columns);
    connect(status_, &QComboBox::activated, this, [this](int index) { chooseStatus(status_->itemData(index).toString()); });
    connect(assignType_, &QComboBox::activated, this, [this](int index) { chooseAssignType(assignType_->itemData(index).toString()); });

    column()->addWidget(ui::heading(QStringLiteral("Company Details"), body));
    for (int i : {3, 4, 5})
        column()->addWidget(makeField(fieldDefs[i]));

    column()->addWidget(ui::heading(QStringLiteral("More Company Details"), body));
    // Blocks go into this inner layout, so they stay between the heading and the button however
    // many are added.
    contactColumn_ = new QVBoxLayout;
    column()->addLayout(contactColumn_);
    auto* addContact = plusButton(QStringLiteral("Add Contact Information"), body);
    connect(addContact, &QPushButton::clicked, this, [this] { addContactPersonWidget(); });
    column()->addWidget(addContact, 0, Qt::AlignLeading);

    column()->addWidget(ui::heading(QStringLiteral("Address Details"), body));
    for (int i : {6, 7, 8, 9})
        column()->addWidget(makeField(fieldDefs[i]));
    country_ = choiceBox(QStringLiteral("Country"), column(), body);
    province_ = choiceBox(QStringLiteral("Prov"), column(), body);
    column()->addWidget(makeField(fieldDefs[10]));
    connect(country_, &QComboBox::activated, this, [this](int index) { chooseCountry(country_->itemData(index).toString()); });
    connect(province_, &QComboBox::activated, this, [this](int index) { chooseProvince(province_->itemData(index).toString()); });

    column()->addWidget(ui::heading(QStringLiteral("More Address Details"), body));
    addressColumn_ = new QVBoxLayout;
    column()->addLayout(addressColumn_);
    auto* addAddress = plusButton(QStringLiteral("Add Address"), body);
    connect(addAddress, &QPushButton::clicked, this, [this] { addAddressWidget(); });
    column()->addWidget(addAddress, 0, Qt::AlignLeading);

    auto* media = new QHBoxLayout;
    media->setSpacing(16);
    auto* files = new QVBoxLayout;
    files->addWidget(ui::heading(QStringLiteral("Media Support"), body));
    auto* fileBox = new QFrame(body);
    fileBox->setObjectName(QStringLiteral("fileBox"));
    ui::setRole(fileBox, "lead-file-box");
    fileColumn_ = new QVBoxLayout(fileBox);
    files->addWidget(fileBox);
    auto* attach = new QPushButton(QStringLiteral("Click Here \n to attach files"), body);
    attach->setObjectName(QStringLiteral("attachFiles"));
    attach->setFlat(true);
    attach->setCursor(Qt::PointingHandCursor);
    connect(attach, &QPushButton::clicked, this, &LeadForm::showAttachmentDialog);
    files->addWidget(attach);
    auto* details = new QVBoxLayout;
    details->addWidget(ui::heading(QStringLiteral("Details"), body));
    description_ = new QPlainTextEdit(body);
    description_->setObjectName(QStringLiteral("description"));
    // Room for five lines of text plus 16 pixels: a line spacing of 18 gives 18 * 5 + 16 = 106.
    description_->setFixedHeight(description_->fontMetrics().lineSpacing() * 5 + 16);
    details->addWidget(description_);
    details->addStretch(1);
    media->addLayout(files, 1);
    media->addLayout(details, 1);
    column()->addLayout(media);

    addSendButton(QStringLiteral("sendLead"));
    column()->addStretch(1);

    // What needs no server reply is drawn now: the assign types are fixed in refreshChoice(), and
    // the owners and files are still empty. The status and country boxes wait for
    // initializeFunctions().
    refreshChoice(assignType_, {}, assignTypeValue_);
    refreshOwners();
    refreshFiles();
}

// Reads the four lists one after another. The form may be gone after each wait, hence the test of
// `self` before a member is touched. Each list is drawn as soon as it is in, and the stored lead
// of an edit comes last, so that its ids can be matched against the lists.
QCoro::Task<> LeadForm::initializeFunctions()
{
    QPointer<LeadForm> self(this);
    auto teams = co_await leads::fetchObject(QStringLiteral("getTeamNames"), api::storedToken());
    if (!self)
        co_return;
    teams_ = std::move(teams);
    // Drawn after the teams and again after the employees, since the assign type decides which of
    // the two lists the names come from.
    refreshOwners();
    auto employees = co_await leads::fetchObject(QStringLiteral("getEmployees"), api::storedToken());
    if (!self)
        co_return;
    employees_ = std::move(employees);
    refreshOwners();
    auto countries = co_await leads::fetchObject(QStringLiteral("getCountries"), token_);
    if (!self)
        co_return;
    countries_ = std::move(countries);
    refreshChoice(country_, countries_, countryValue_);
    // Blocks added before the list arrived take it now.
    for (AddressLeadsWidget* block : addresses_)
        block->setCountries(countries_);
    auto states = co_await leads::fetchLeadStates(api::storedToken());
    if (!self)
        co_return;
    states_ = std::move(states);
    refreshChoice(status_, states_, statusValue_);
    if (mode() == Mode::Edit) {
        initializeFields();
        showRecord();
    }
}

// Needs a record in edited() and must run only once: it appends to attachments_ and adds blocks
// without emptying either first, so a second run would list them twice. The members are set first
// and the boxes refreshed from them afterwards.
void LeadForm::initializeFields()
{
    const boost::json::object& stored = *edited();
    business_->setChecked(isFlagSet(stored, "is_business"));
    for (const FieldDef& def : fieldDefs)
        field(QString::fromLatin1(def.name))->setText(json::textAt(stored, def.key));
    description_->setPlainText(json::textAt(stored, "description"));
    owners_ids_ = listAt(stored, "assign_to"); // a copy: the record stays as it was
    statusValue_ = optionalText(stored, "status");
    assignTypeValue_ = optionalText(stored, "assign_type");
    // No country or province stored is the empty text, which goes back as it is.
    countryValue_ = optionalText(stored, "country").value_or(QString());
    provinceValue_ = optionalText(stored, "prov").value_or(QString());
    // Only strings are listed as files. An entry of another type stays out of attachments_ and is
    // left to withUnshown() in body(), which is given the same isFilePath() test.
    for (const auto& entry : listAt(stored, "file"))
        if (isFilePath(entry))
            attachments_.push_back(entry);
    for (const boost::json::object& address : forms::rowEntries(stored, "others_address")) {
        // addAddressWidget() takes the country and province of a new block from these two members,
        // so they are set before each call.
        lastBlockCountry_ = optionalText(address, "country");
        lastBlockProvince_ = optionalText(address, "prov");
        // The stored entry stays with its block for entryOf() in body(), as the block has no field
        // for a member such as "id".
        forms::keepEntry(addAddressWidget(address), address);
    }
    // Cleared so that a block the user adds next starts without the country and province of the
    // last stored address.
    lastBlockCountry_.reset();
    lastBlockProvince_.reset();
    for (const boost::json::object& contact : forms::rowEntries(stored, "contact_person"))
        forms::keepEntry(addContactPersonWidget(contact), contact);
    refreshChoice(status_, states_, statusValue_);
    refreshChoice(country_, countries_, countryValue_);
    refreshChoice(assignType_, {}, assignTypeValue_);
    refreshOwners();
    refreshFiles();
    filled();
    detach(loadProvinces(countryValue_.value_or(QString())));
}

// Redraws a box under one of three sets of rules. The assign type has fixed choices and ignores
// `items`. A new lead offers the list alone and selects nothing when no value is set. An edit also
// offers "N/A" and adds an entry for a stored id that the list lacks. The value is not changed
// here, only what the box shows.
void LeadForm::refreshChoice(QComboBox* box, const boost::json::object& items, const std::optional<QString>& value)
{
    box->clear();
    if (box == assignType_) {
        box->addItem(QStringLiteral("Employee"), QStringLiteral("0"));
        box->addItem(QStringLiteral("Team"), QStringLiteral("10"));
        // With a stored type of "7" an edit gets three entries, Employee, Team and "Unknown (7)",
        // while `shown` becomes "0" and Employee is selected. assignTypeValue_ stays "7" until the
        // user chooses a type.
        if (mode() == Mode::Edit && value && *value != QLatin1String("0") && *value != QLatin1String("10"))
            box->addItem(QStringLiteral("Unknown (") + *value + u')', *value);
        // The edit form shows "Employee" for a type it does not know; the value itself is kept.
        const QString shown = value && (*value == QLatin1String("0") || *value == QLatin1String("10")) ? *value : QStringLiteral("0");
        box->setCurrentIndex(mode() == Mode::Edit ? box->findData(shown) : (value ? box->findData(*value) : -1));
        return;
    }
    for (const auto& member : items) {
        const QString id = QString::fromUtf8(member.key().data(), qsizetype(member.key().size()));
        // Leaves out an entry with an empty id, and the second of two entries with the same id, as
        // findData() would reach only the first.
        if (!id.isEmpty() && box->findData(id) < 0)
            box->addItem(json::textOf(member.value()), id);
    }
    if (mode() == Mode::Create) {
        box->setCurrentIndex(value ? box->findData(*value) : -1);
        return;
    }
    if (box->findData(QStringLiteral("N/A")) < 0)
        box->addItem(QStringLiteral("N/A"), QStringLiteral("N/A"));
    // A missing value shows as "N/A", yet the member stays empty and body() sends null for it;
    // "N/A" goes out as text only when it is the value itself.
    if (!value) {
        box->setCurrentIndex(box->findData(QStringLiteral("N/A")));
        return;
    }
    // A status of "9" that is not in the list is added as "Unknown (9)" in red and selected, so
    // the stored id stays visible. Without the entry findData() would give -1 and the box would
    // look unset.
    if (box->findData(*value) < 0) {
        box->addItem(QStringLiteral("Unknown (") + *value + u')', *value);
        box->setItemData(box->count() - 1, QColor(ColorManager::material::red), Qt::ForegroundRole);
    }
    box->setCurrentIndex(box->findData(*value));
}

QStringList LeadForm::selectedNames() const
{
    return leads::ownerNames(leads::ownersAreEmployees(assignTypeValue_.value_or(QString())) ? employees_ : teams_, owners_ids_);
}

void LeadForm::refreshOwners()
{
    ui::setPlainText(owners_, selectedNames().join(QStringLiteral(", ")));
    QMenu* menu = ownerChoices_;
    // The entries are made anew because a change of assign type swaps the whole list. A tick means
    // that the id is among the strings in owners_ids_, the same test that toggleOwner() applies.
    menu->clear();
    const auto& source = leads::ownersAreEmployees(assignTypeValue_.value_or(QString())) ? employees_ : teams_;
    for (const auto& member : source) {
        const QString id = QString::fromUtf8(member.key().data(), qsizetype(member.key().size()));
        QAction* action = menu->addAction(json::textOf(member.value()));
        action->setData(id);
        action->setCheckable(true);
        action->setChecked(std::any_of(owners_ids_.begin(), owners_ids_.end(),
                                       [&id](const boost::json::value& owner) { return owner.is_string() && json::textOf(owner) == id; }));
    }
}

// An id already among the owners is taken out, another is added at the end: from ["3", "7"],
// toggling "3" gives ["7"], and toggling it again gives ["7", "3"]. Entries that are not strings
// are passed over. The return after erase() is needed, since erase() invalidates the iterator.
void LeadForm::toggleOwner(const QString& id)
{
    for (auto it = owners_ids_.begin(); it != owners_ids_.end(); ++it) {
        if (it->is_string() && json::textOf(*it) == id) {
            owners_ids_.erase(it);
            refreshOwners();
            return;
        }
    }
    owners_ids_.push_back(boost::json::value(id.toStdString()));
    refreshOwners();
}

// The kept ids are looked up in the list of the new type from now on, so the names shown can
// change while owners_ids_ does not.
void LeadForm::chooseAssignType(const QString& type)
{
    assignTypeValue_ = type; // the owners stay
    refreshChoice(assignType_, {}, assignTypeValue_);
    refreshOwners();
}

void LeadForm::chooseStatus(const QString& id)
{
    statusValue_ = id;
    refreshChoice(status_, states_, statusValue_);
}

// The province is reset because its code belongs to the former country. countryValue_ must be set
// before loadProvinces() starts, as the reply is compared with it.
void LeadForm::chooseCountry(const QString& code)
{
    countryValue_ = code;
    provinceValue_.reset();
    refreshChoice(country_, countries_, countryValue_);
    refreshChoice(province_, provinces_, provinceValue_); // the old list until the new one arrives
    detach(loadProvinces(code));
}

void LeadForm::chooseProvince(const QString& code)
{
    provinceValue_ = code;
    refreshChoice(province_, provinces_, provinceValue_);
}

// The country is a copy held in the coroutine's frame, so it can be compared with countryValue_
// after the wait. An edit without a country passes the empty text, which value_or() makes equal to
// no country.
QCoro::Task<> LeadForm::loadProvinces(QString country)
{
    QPointer<LeadForm> self(this);
    LookupList list = co_await GetListApi::fetchProvinces(country, GetListApi::silent);
    // Only while that country is still the chosen one; a failed read keeps the old list, an answered
    // one replaces it, even when the country has no provinces.
    if (!self || countryValue_.value_or(QString()) != country || !list.answered)
        co_return;
    // The {"id", "name"} items become the id-to-name object that refreshChoice() takes; of two
    // items with one id the later name stays.
    provinces_.clear();
    for (const auto& item : list.items)
        if (const auto* object = item.if_object())
            provinces_[json::textAt(*object, "id").toStdString()] = json::textAt(*object, "name").toStdString();
    refreshChoice(province_, provinces_, provinceValue_);
}

// The Form and Edit modes used here both make the remove button, so findChild() finds it. No
// onRemove is passed, as the handler needs a pointer to the block, which exists only after the
// constructor returns.
ContactPersonWidget* LeadForm::addContactPersonWidget(const boost::json::object& contact)
{
    QWidget* body = column()->parentWidget();
    auto* block = new ContactPersonWidget(mode() == Mode::Create ? ContactPersonWidget::Mode::Form : ContactPersonWidget::Mode::Edit,
                                          contact, {}, body);
    // A block's remove button removes its own block.
    QPointer<ContactPersonWidget> guard(block);
    connect(block->findChild<QPushButton*>(QStringLiteral("removeContact")), &QPushButton::clicked, this, [this, guard] {
        if (!guard)
            return;
        // Taken out of contacts_ at once, so body() no longer sends it. The deletion waits for the
        // event loop, because the click being handled comes from a button inside the block.
        contacts_.removeOne(guard.data());
        guard->hide();
        guard->deleteLater();
    });
    contacts_.append(block);
    contactColumn_->addWidget(block);
    return block;
}

AddressLeadsWidget* LeadForm::addAddressWidget(const boost::json::object& address)
{
    QWidget* body = column()->parentWidget();
    // The callbacks are made before the block, so the remove callback holds a shared cell that is
    // filled once the block exists. The QPointer in it becomes null when the block is deleted.
    auto self = std::make_shared<QPointer<AddressLeadsWidget>>();
    AddressLeadsWidget::Callbacks callbacks{
        .countryChanged =
            [this](const QString& country) {
                // Remembers the latest choice in a block as the start for the next one: after "CA"
                // and "ON" in one block, "Add Address" opens a block with both. A new country
                // clears the province, as the old code belongs to another country.
                lastBlockCountry_ = country;
                lastBlockProvince_.reset();
            },
        .provinceChanged = [this](const std::optional<QString>& province) { lastBlockProvince_ = province; },
        // A block's remove button removes its own block.
        .remove =
            [this, self] {
                if (!*self)
                    return;
                addresses_.removeOne(self->data());
                (*self)->hide();
                (*self)->deleteLater();
            },
    };
    // The block gets countries_ as it stands now. If that is still empty, initializeFunctions()
    // brings the list later through setCountries().
    auto* block = new AddressLeadsWidget(address, countries_, lastBlockCountry_, lastBlockProvince_, std::move(callbacks), body);
    *self = block;
    addresses_.append(block);
    addressColumn_->addWidget(block);
    return block;
}

void LeadForm::addPickedFiles(const QStringList& paths)
{
    picked_ += paths;
    refreshFiles();
}

// Returns the sheet while it is still open, as the call that shows it is detached and not waited
// for.
QWidget* LeadForm::showAttachmentDialog()
{
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("attachmentSheet"));
    sheet->setMaximumHeight(200);
    auto* row = new QHBoxLayout(sheet);
    row->setContentsMargins(16, 16, 16, 16);
    auto* upload = new QToolButton(sheet);
    upload->setObjectName(QStringLiteral("uploadFileEntry"));
    upload->setText(QStringLiteral("Upload File"));
    upload->setAccessibleName(QStringLiteral("Upload File"));
    upload->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    upload->setIcon(assets::tintedIcon(assets::icons::duotoneFilesUpload, ColorManager::mainColor, QSize(40, 40)));
    upload->setIconSize(QSize(40, 40));
    upload->setAutoRaise(true);
    upload->setCursor(Qt::PointingHandCursor);
    upload->setFont(styles::dmSansFont(14, 500));
    row->addStretch(1);
    row->addWidget(upload);
    row->addStretch(1);
    // The sheet closes at once; the picker runs on.
    connect(upload, &QToolButton::clicked, this, [this, sheet] {
        ui::closePopup(sheet);
        detach(pickDocuments());
    });
    detach(ui::showBottomSheet(this, sheet));
    return sheet;
}

QCoro::Task<> LeadForm::pickDocuments()
{
    QPointer<LeadForm> self(this);
    static const QStringList documents = QStringList() << "pdf"
                                                       << "doc"
                                                       << "docx"
                                                       << "xls"
                                                       << "xlsx"
                                                       << "ppt"
                                                       << "pptx";
    auto picking = platform::pickFiles(this, platform::FileKind::Any, documents);
    const QStringList paths = co_await picking;
    // The form may have closed while the picker was open, and a picker left without a choice
    // brings no paths; either way nothing changes.
    if (self && !paths.isEmpty())
        addPickedFiles(paths);
}

// Throws the lines away and draws them again, stored attachments first and picked files after
// them. The line of a picked file holds its index in picked_, which is right only until that list
// changes, so a change to either list must be followed by this call.
void LeadForm::refreshFiles()
{
    ui::clearLayout(fileColumn_);
    QWidget* box = fileColumn_->parentWidget();
    const auto line = [this, box](const QString& text, std::function<void()> onDelete, std::function<void()> onTap) {
        auto* row = new QWidget(box);
        row->setObjectName(QStringLiteral("fileLine"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* name = new QPushButton(text, row);
        name->setObjectName(QStringLiteral("fileName"));
        name->setFlat(true);
        ui::setRole(name, "lead-file-name");
        if (onTap)
            connect(name, &QPushButton::clicked, this, std::move(onTap));
        layout->addWidget(name, 1);
        auto* remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("deleteFile"));
        remove->setText(QStringLiteral("✕"));
        remove->setAccessibleName(QStringLiteral("Delete ") + text);
        ui::setRole(remove, "lead-file-delete");
        connect(remove, &QToolButton::clicked, this, std::move(onDelete));
        layout->addWidget(remove);
        fileColumn_->addWidget(row);
    };
    for (std::size_t i = 0; i < attachments_.size(); ++i) {
        const QString path = json::textOf(attachments_[i]);
        line(
            leads::fileName(path),
            [this, path] {
                // Only the first entry with this path goes, so a path listed twice loses one line
                // per click. The loop must stop after erase(), which invalidates the iterator.
                for (auto it = attachments_.begin(); it != attachments_.end(); ++it)
                    if (json::textOf(*it) == path) {
                        attachments_.erase(it);
                        break;
                    }
                refreshFiles();
            },
            [this, path] {
                const QUrl address = leads::storedFileAddress(storageUrl_, path);
                if (address.isValid())
                    detach(platform::openWebAddress(address));
            });
    }
    for (int i = 0; i < picked_.size(); ++i) {
        const QString path = picked_[i];
        // A picked file opens as that local file.
        line(
            leads::fileName(path),
            [this, i] {
                // With three picked files, removing index 0 turns the former 1 and 2 into 0 and 1,
                // and the redraw makes new lines with those numbers.
                if (i < picked_.size())
                    picked_.removeAt(i);
                refreshFiles();
            },
            [path] { detach(platform::openWebAddress(QUrl::fromLocalFile(path))); });
    }
    if (attachments_.empty() && picked_.isEmpty() && mode() == Mode::Create) {
        auto* none = new QLabel(QStringLiteral("Not Found Files"), box);
        none->setObjectName(QStringLiteral("Not Found Files"));
        none->setAlignment(Qt::AlignCenter);
        fileColumn_->addWidget(none);
    }
}

// Builds the request from the members and the fields' texts and changes nothing in the form. Its
// keys are the ones that LeadsEditScreen::sendRules() lists, plus "model" for a new lead, so a key
// added here needs a rule there as well.
boost::json::object LeadForm::body() const
{
    // An edit sends its choices as they stand ("N/A" and the empty text too); null only for none.
    const auto choice = [this](const std::optional<QString>& value) {
        return mode() == Mode::Edit && value ? boost::json::value(value->toStdString()) : choiceValue(value);
    };
    boost::json::object body;
    if (mode() == Mode::Create)
        body["model"] = "Leads";
    body["is_business"] = business_->isChecked() ? 1 : 0;
    body["assign_type"] = choice(assignTypeValue_);
    body["assign_to"] = owners_ids_;
    body["status"] = choice(statusValue_);
    const auto text = [this](const char* name) { return boost::json::value(field(QString::fromLatin1(name))->text().toStdString()); };
    body["organization_name"] = text("Organization name");
    body["department"] = text("businessDepartment");
    body["name"] = text("Name");
    body["email"] = text("Email");
    body["phone"] = text("Phone");
    body["website"] = text("Website");
    body["leads_department"] = text("addressDepartment");
    body["unit"] = text("Unit");
    body["branch"] = text("Branch");
    body["city"] = text("City");
    body["prov"] = choice(provinceValue_);
    body["country"] = choice(countryValue_);
    body["postal"] = text("Postal");
    body["description"] = description_->toPlainText().toStdString();
    // What the form cannot show of the stored lists goes back as stored.
    const boost::json::object& stored = storedRecord();
    // A new lead without files has no "file" key. An edit sends the key even when attachments_ is
    // empty, as otherwise the removal of the last file would leave no trace in the body.
    if (mode() == Mode::Edit || !attachments_.empty())
        body["file"] = forms::withUnshown(stored, "file", attachments_, isFilePath);
    boost::json::array addresses;
    for (const AddressLeadsWidget* block : addresses_)
        addresses.push_back(forms::entryOf(block, block->value()));
    body["others_address"] = forms::withUnshown(stored, "others_address", std::move(addresses));
    boost::json::array contacts;
    for (const ContactPersonWidget* block : contacts_)
        contacts.push_back(forms::entryOf(block, block->value()));
    body["contact_person"] = forms::withUnshown(stored, "contact_person", std::move(contacts));
    // Works on the finished body, so it has to come after the last key is set.
    keepUntouched(body);
    return body;
}

QCoro::Task<> LeadForm::send()
{
    return submit();
}

// Sends nothing about the lead until picked_ is empty. A missing file, a failed upload or a
// cancelled one ends the write with stopped() before the lead's own request is made, and the files
// not yet uploaded stay in picked_ for the next save.
QCoro::Task<WriteOutcome> LeadForm::write()
{
    QPointer<LeadForm> self(this);
    // While files go up, a dialog with Cancel covers the form; it closes when the write ends.
    const auto cancel = std::make_shared<net::Cancellation>();
    QPointer<QWidget> progress;
    // Runs on each way out of the coroutine, the early co_returns included. It refers to
    // `progress`, which must therefore be declared before it.
    const auto closing = qScopeGuard([&progress] { uploads::closeProgress(progress); });
    if (!picked_.isEmpty())
        progress = uploads::showProgress(this, QStringLiteral("Uploading files..."), QStringLiteral("uploadingDialog"), cancel);
    // Each uploaded file leaves the picked list and joins the attachments at once, so that a later
    // attempt sends only the files not stored yet.
    while (!picked_.isEmpty()) {
        const QString path = picked_.first();
        QString failure;
        // A file deleted since it was picked is caught before a request is made and stops the save
        // like a failed upload.
        if (!QFileInfo::exists(path)) {
            failure = QStringLiteral("File does not exist: ") + path;
        } else {
            writes::FileUpload upload;
            upload.filePath = path;
            upload.cancel = cancel;
            auto uploading = writes::uploadFile(std::move(upload), token_);
            const WriteOutcome outcome = co_await uploading;
            // With the form gone its members cannot be touched, so the coroutine ends with an
            // outcome that needs none of them.
            if (!self)
                co_return WriteOutcome::notReachedFor(QStringLiteral("The form was closed."));
            const QString stored = writes::storedPath(outcome);
            // Both are required: a stored answer without a path leaves nothing to put into "file",
            // so it counts as a failure.
            if (outcome.stored() && !stored.isEmpty()) {
                // With a.pdf and b.pdf picked and b.pdf failing, attachments_ gains the stored
                // path of a.pdf and picked_ keeps only b.pdf, where the next save starts.
                attachments_.push_back(boost::json::value(stored.toStdString()));
                picked_.removeFirst();
                refreshFiles();
                continue;
            }
            if (writes::stopsSave(outcome)) {
                // Cancelled, or stalled: nothing is sent and every input stays.
                qCDebug(lcLeads).noquote() << writes::stoppedText(outcome);
                uploads::showStopped(this, outcome);
                co_return stopped(outcome);
            }
            failure = QStringLiteral("Failed to upload file: ") + path + QStringLiteral(". Status code: ") +
                QString::number(outcome.status);
        }
        showFailure(failure);
        co_return stopped(failure); // nothing is sent; the form keeps its input
    }
    uploads::endCancel(progress);

    if (mode() == Mode::Create) {
        CrudApi::Post request;
        request.path = QStringLiteral("create");
        // body() is called only now, after the uploads, so that "file" contains the paths they
        // added; the edit below does the same.
        request.body = sending(body());
        request.storedStatuses = QList<int>() << 200 << 201;
        request.refreshCache = true;
        request.readsRecord = true; // the new lead's id comes with it
        auto posting = CrudApi::post(token_, std::move(request));
        co_return co_await std::move(posting);
    }
    const auto* id = edited()->if_contains("id");
    const QString leadId = id ? json::textOf(*id) : QString();
    auto editing = CrudApi::edit(token_, QStringLiteral("Leads"), leadId, sending(body()));
    co_return co_await std::move(editing);
}

// An edit uses the inherited teller as it is. For a new lead that teller is kept by value in the
// lambda, which outlives this call, and it still tells the failures; only a stored outcome gets
// the snack bar instead.
forms::OutcomeTeller LeadForm::outcomeTeller() const
{
    forms::OutcomeTeller told = RecordForm::outcomeTeller();
    if (mode() != Mode::Create)
        return told;
    return [told](const ui::NoticeOwner& where, const WriteOutcome& outcome) {
        if (!outcome.stored()) {
            told(where, outcome);
            return;
        }
        ui::SnackBar bar;
        bar.text = QStringLiteral("Lead created successfully");
        ui::showSnackBar(where, bar);
    };
}

// created() goes out before the base class finishes, so directly connected slots run ahead of
// FormScreen::finish().
void LeadForm::finish(const boost::json::object& record)
{
    if (mode() == Mode::Create)
        emit created();
    FormScreen::finish(record);
}

LeadsCreateScreen::LeadsCreateScreen(QWidget* parent)
    : LeadForm(Mode::Create, {}, parent)
{
    setObjectName(QStringLiteral("LeadsCreateScreen"));
}

LeadsEditScreen::LeadsEditScreen(boost::json::object lead, QWidget* parent)
    : LeadForm(Mode::Edit, std::move(lead), parent)
{
    setSendRules(sendRules());
    setObjectName(QStringLiteral("LeadsEditScreen"));
}

// The table is made on the first call and kept until the program ends, so the returned reference
// stays valid. Its plain names match the keys of body(), and the dotted ones name a member of the
// rows in that list. "prov" and "country" are Text where "status" is Choice, in line with
// initializeFields(), which turns a missing country or province into an empty text.
const forms::SendRules& LeadsEditScreen::sendRules()
{
    static const forms::SendRules rules = {
        {"is_business", forms::Sent::Flag},
        {"assign_type", forms::Sent::Choice},
        {"assign_to", forms::Sent::Own},
        {"status", forms::Sent::Choice},
        {"organization_name", forms::Sent::Text},
        {"department", forms::Sent::Text},
        {"name", forms::Sent::Text},
        {"email", forms::Sent::Text},
        {"phone", forms::Sent::Text},
        {"website", forms::Sent::Text},
        {"leads_department", forms::Sent::Text},
        {"unit", forms::Sent::Text},
        {"branch", forms::Sent::Text},
        {"city", forms::Sent::Text},
        {"prov", forms::Sent::Text},
        {"country", forms::Sent::Text},
        {"postal", forms::Sent::Text},
        {"description", forms::Sent::Text},
        {"file", forms::Sent::Own},
        {"others_address", forms::Sent::Own},
        {"others_address.id", forms::Sent::Stored, "a row does not show it"},
        {"contact_person", forms::Sent::Own},
        {"contact_person.id", forms::Sent::Stored, "a row does not show it"},
    };
    return rules;
}
