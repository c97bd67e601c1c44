/*
 * Lets the user write a new quote or change a stored one, with its party, date, status and service
 * lines. The widgets write each choice into members, buildPartyFields() redraws the party's part
 * from those members, and record() builds what is sent from them and from the lines. A new quote
 * starts its lookups side by side and can be filled in meanwhile; an edit waits for the services,
 * then applies the stored quote and takes its first record() as the filled state. write() makes
 * sure of the counters and the token before it sends. Coroutines that touch the form after a wait
 * hold a QPointer to it, since it may be closed meanwhile.
 */
#include "modules/leads/quote_form.h"
#include "core/logging.h"
#include "modules/leads/lead_blocks.h"

#include "Api/api_request.h"
#include "Api/crud_api.h"
#include "core/clock.h"
#include "core/detach.h"
#include "core/json.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "shared/forms/stored_rows.h"
#include "shared/screen_parts/html_text.h"
#include "ui/dialogs.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/outcome_messages.h"
#include "ui/style_roles.h"
#include "ui/text.h"
#include "widgets/appBar/screen_bars.h"
#include "widgets/formFields/custom_text_form_field.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <span>

namespace {

// key names the value in contact_; label is both the field's caption and its object name.
struct ContactDef {
    const char* key;
    const char* label;
};

// The contact fields of modes New Leads and Custom, in screen order; the new quote puts "Country" before
// "Postal Code", the edit has no Country and shows "Postal" before "Province".
constexpr ContactDef createFields[] = {{"name", "Name"}, {"email", "Email"},   {"phone", "Phone"},
                                       {"unit", "Unit"}, {"branch", "Branch"}, {"department", "Department"},
                                       {"city", "City"}, {"prov", "Province"}, {"postal", "Postal Code"}};
constexpr ContactDef editFields[] = {{"name", "Name"}, {"email", "Email"},   {"phone", "Phone"},
                                     {"unit", "Unit"}, {"branch", "Branch"}, {"department", "Department"},
                                     {"city", "City"}, {"postal", "Postal"}, {"prov", "Province"}};
// The keys clearFields() empties. A field added to the two tables above belongs here too, or its
// text would outlive a change of party in a new quote.
constexpr const char* contactKeys[] = {"name", "email", "phone", "unit", "branch", "department", "city", "prov", "postal"};

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    ui::setRole(label, "lead-caption");
    return label;
}

// What a line sends: its values over the stored line it was made from, whose other members go back as
// stored. The description shows as plain text, so a stored one (markup included) goes back as stored
// while the line still shows its text; what the user typed or picked is sent as it stands.
boost::json::object lineValue(const ServicesWidget* line, const forms::SendRules& rules)
{
    boost::json::object entry = forms::entryOf(line, line->value(), rules);
    // What the line still shows as it was made from the stored line goes by the rules of a line (a
    // description's formatting goes back as stored).
    forms::keepUntouched(rules, forms::entryOf(line, {}), line->filled(), entry);
    return entry;
}

// The caption doubles as object name and accessible name, so rewording a caption renames the box
// as well.
QComboBox* choices(const QString& name, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setAccessibleName(name);
    return box;
}

} // namespace

QuoteForm::QuoteForm(Mode mode, boost::json::object quote, QWidget* parent)
    : RecordForm(mode, QStringLiteral("Quote"),
                 mode == Mode::Create ? QStringLiteral("New Quote") : QStringLiteral("Quote ") + json::textAt(quote, "quote_number"),
                 parent)
    , date_(Clock::now().date())
{
    // "department" is erased first, so that a quote without "leads_department" does not keep a
    // value from the other member. setEdited() has to come before startEdit(), because
    // applyRecord() dereferences edited().
    if (mode == Mode::Edit) {
        // The contact's department is read from "leads_department", and sent as "department".
        quote.erase("department");
        if (const auto* stored = quote.if_contains("leads_department")) {
            boost::json::value department = *stored; // a copy: the insertion may move the record's values
            quote["department"] = std::move(department);
        }
        setEdited(std::move(quote));
    }
    build();
    // The edit's fields show, and Save works, once the stored quote has been applied.
    detach(mode == Mode::Create ? startCreate() : startEdit());
}

// Builds the parts that stay for the form's whole life. The party fields come last, since
// buildPartyFields() also sets the status and party boxes and needs both to exist.
void QuoteForm::build()
{
    QVBoxLayout* column = this->column();
    QWidget* body = column->parentWidget();

    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    auto* left = new QVBoxLayout;
    left->addWidget(caption(QStringLiteral("Status"), body));
    statusBox_ = choices(QStringLiteral("Status"), body);
    // The first text is shown, the second is kept in status_ and sent: picking "Accepted" stores
    // "accepted".
    for (const auto& [label, value] :
         {std::pair{"New", "new"}, {"Send", "send"}, {"Accepted", "accepted"}, {"Rejected", "rejected"}, {"Closed", "closed"}})
        statusBox_->addItem(QString::fromLatin1(label), QString::fromLatin1(value));
    // activated fires only for a pick by the user, not for setCurrentIndex(), so the code can set
    // the box from status_ without calling back into chooseStatus().
    connect(statusBox_, &QComboBox::activated, this, [this](int index) { chooseStatus(statusBox_->itemData(index).toString()); });
    left->addWidget(statusBox_);
    auto* right = new QVBoxLayout;
    right->addWidget(caption(QStringLiteral("Please, Select Date For Quote"), body));
    dateButton_ = new QPushButton(body);
    dateButton_->setObjectName(QStringLiteral("quoteDate"));
    dateButton_->setCursor(Qt::PointingHandCursor);
    dateButton_->setIcon(
        ui::outlineIcon("M19 4h-1V2h-2v2H8V2H6v2H5a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h14a2 2 0 0 0 2-2V6a2 2 0 0 0-2-2zm0 16H5V10h14v10z",
                        ColorManager::mainColor));
    ui::setRole(dateButton_, "lead-date-button");
    connect(dateButton_, &QPushButton::clicked, this, [this] { detach(selectDate()); });
    right->addWidget(dateButton_);
    top->addLayout(left, 1);
    top->addLayout(right, 1);
    column->addLayout(top);

    column->addWidget(ui::heading(QStringLiteral("Quote For"), body));
    auto* partyBox = new QFrame(body);
    partyBox->setObjectName(QStringLiteral("partyBox"));
    ui::setRole(partyBox, "lead-party-box");
    auto* partyColumn = new QVBoxLayout(partyBox);
    partyColumn->addWidget(caption(QStringLiteral("Select Leads or Add"), partyBox));
    partyBox_ = choices(QStringLiteral("Select Leads or Add"), partyBox);
    // The same text is shown, kept in party_, compared in buildPartyFields() and record(), and
    // sent as "select_leads_or_add", so rewording an entry changes all of these.
    for (const char* party : {"Leads", "Customer", "New Leads", "Custom"})
        partyBox_->addItem(QString::fromLatin1(party), QString::fromLatin1(party));
    connect(partyBox_, &QComboBox::activated, this, [this](int index) { chooseParty(partyBox_->itemData(index).toString()); });
    partyColumn->addWidget(partyBox_);
    partyFields_ = new QWidget(partyBox);
    partyFields_->setLayout(new QVBoxLayout);
    partyFields_->layout()->setContentsMargins(0, 0, 0, 0);
    partyColumn->addWidget(partyFields_);
    column->addWidget(partyBox);

    column->addWidget(ui::heading(QStringLiteral("Add Services"), body));
    lineColumn_ = new QVBoxLayout;
    lineColumn_->setSpacing(12);
    column->addLayout(lineColumn_);
    // Page 0 is the button and page 1 the busy bar; setSaving() switches by these indexes, so the
    // order of the two addWidget() calls matters.
    addSlot_ = new QStackedWidget(body);
    auto* addMore = new QPushButton(QStringLiteral("+  Add More"), addSlot_);
    addMore->setObjectName(QStringLiteral("addMore"));
    addMore->setCursor(Qt::PointingHandCursor);
    ui::setRole(addMore, "lead-outline-button");
    connect(addMore, &QPushButton::clicked, this, [this] { addService(); });
    addSlot_->addWidget(addMore);
    addSlot_->addWidget(leads::busyBar(addSlot_));
    // Fixed to the button's size, so the layout does not shift when the bar takes its place.
    addSlot_->setFixedSize(addMore->sizeHint());
    column->addWidget(addSlot_, 0, Qt::AlignLeading);

    addSendButton(QStringLiteral("sendQuote"));
    column->addStretch(1);

    refreshDate();
    buildPartyFields();
}

// Throws away the party's widgets and builds them again from party_, the lists and contact_. Typed
// text survives because each field writes its changes into contact_ at once. Runs after a change
// of party, after a lookup answers, once a stored quote is applied and after a new quote is saved.
void QuoteForm::buildPartyFields()
{
    QLayout* layout = partyFields_->layout();
    // takeAt() passes ownership of the layout item to the caller, hence the delete; the widget is
    // separate and goes through deleteLater(), which keeps it alive until control is back in the
    // event loop.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            old->setParent(nullptr); // out of the form's checks at once
            old->deleteLater();
        }
        delete item;
    }
    // choices_ still points to the boxes removed above, so it is emptied before new ones are
    // entered; likewise the old fields are forgotten before listField() names the new ones.
    forgetFields();
    choices_.clear();
    // findData() gives -1 for a value that is not in the box, which then shows no selection. The
    // member keeps its value: a stored state "draft" would show as blank while status_ stays
    // "draft".
    statusBox_->setCurrentIndex(statusBox_->findData(status_));
    partyBox_->setCurrentIndex(partyBox_->findData(party_));
    // Adds a caption and a box whose entries show the name and carry the id; choose is the member
    // function that receives the picked id. Entries that are not objects are left out, and a
    // chosen id missing from the list leaves the box without a selection.
    const auto listOf = [this, layout](const QString& label, const boost::json::array& entries, const QString& chosen,
                                       void (QuoteForm::*choose)(const QString&)) {
        layout->addWidget(caption(label, partyFields_));
        QComboBox* box = choices(label, partyFields_);
        for (const auto& entry : entries)
            if (const auto* object = entry.if_object())
                box->addItem(json::textOr(*object, "name", QStringLiteral("N/A")), json::textAt(*object, "id"));
        box->setCurrentIndex(box->findData(chosen));
        connect(box, &QComboBox::activated, this, [this, box, choose](int index) { (this->*choose)(box->itemData(index).toString()); });
        layout->addWidget(box);
        choices_.insert(label, box);
    };
    if (party_ == QLatin1String("Leads")) {
        listOf(QStringLiteral("Leads"), leads_, chosenLead_, &QuoteForm::chooseLead);
        return;
    }
    if (party_ == QLatin1String("Customer")) {
        listOf(QStringLiteral("Customers"), customers_, chosenCustomer_, &QuoteForm::chooseCustomer);
        return;
    }
    // Another party text, which a stored quote may hold, gets no fields.
    if (party_ != QLatin1String("New Leads") && party_ != QLatin1String("Custom"))
        return;
    const bool create = mode() == Mode::Create;
    for (const ContactDef& def : create ? std::span<const ContactDef>(createFields) : std::span<const ContactDef>(editFields)) {
        const QString key = QString::fromLatin1(def.key);
        // Only the new quote offers a country; the edit sends the one applyRecord() read.
        if (create && key == QLatin1String("postal")) {
            layout->addWidget(caption(QStringLiteral("Country"), partyFields_));
            QComboBox* country = choices(QStringLiteral("Country"), partyFields_);
            country->addItem(QStringLiteral("Canada"), QStringLiteral("Canada"));
            country->addItem(QStringLiteral("USA"), QStringLiteral("USA"));
            country->setCurrentIndex(country->findData(country_));
            connect(country, &QComboBox::activated, this,
                    [this, country](int index) { chooseCountry(country->itemData(index).toString()); });
            layout->addWidget(country);
            choices_.insert(QStringLiteral("Country"), country);
        }
        // Only name, email and phone are required. The check looks for an empty text alone, so a
        // single space passes; the other fields are given no validator.
        std::optional<QString> message;
        if (key == QLatin1String("name"))
            message = QStringLiteral("Please select a name");
        else if (key == QLatin1String("email"))
            message = create ? QStringLiteral("Please select a email") : QStringLiteral("Please select an email");
        else if (key == QLatin1String("phone"))
            message = QStringLiteral("Please select a phone");
        CustomTextFormField::Validator check;
        if (message)
            check = [message](const QString& text) { return text.isEmpty() ? message : std::nullopt; };
        auto* field = new CustomTextFormField({.label = QString::fromLatin1(def.label), .validator = std::move(check)}, partyFields_);
        field->setObjectName(QString::fromLatin1(def.label));
        // Filled before the connection below is made, so putting the kept text into the field does
        // not write it back to contact_.
        field->setText(contact_.value(key));
        if (key == QLatin1String("email"))
            field->controller()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
        else if (key == QLatin1String("phone"))
            field->controller()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        connect(field->controller(), &QLineEdit::textChanged, this, [this, key](const QString& text) { contact_[key] = text; });
        // textEdited fires for typing only, not for setText(). A typed name drops the chosen lead:
        // an edit then sends the stored lead id, and a new quote turned back to "Leads" needs a
        // fresh pick before write() lets it through.
        if (key == QLatin1String("name"))
            connect(field->controller(), &QLineEdit::textEdited, this, [this] { chosenLead_.clear(); });
        layout->addWidget(field);
        listField(field);
    }
}

// Gives null for a label whose box is not built for the present party.
QComboBox* QuoteForm::choiceBox(const QString& label) const
{
    return choices_.value(label);
}

void QuoteForm::refreshDate()
{
    dateButton_->setText(quotes::shownDate(date_));
    dateButton_->setAccessibleName(QStringLiteral("Please, Select Date For Quote ") + dateButton_->text());
}

void QuoteForm::chooseStatus(const QString& status)
{
    status_ = status;
    statusBox_->setCurrentIndex(statusBox_->findData(status_));
}

void QuoteForm::chooseParty(const QString& party)
{
    party_ = party;
    // The new quote starts every pick, the current one included, with empty contact values; the edit
    // keeps them.
    if (mode() == Mode::Create)
        clearFields();
    buildPartyFields();
}

void QuoteForm::chooseLead(const QString& id)
{
    chosenLead_ = id;
}

// In an edit record() takes "name" from contact_, so the customer's id is put there. A new quote
// sends chosenCustomer_ as the name directly.
void QuoteForm::chooseCustomer(const QString& id)
{
    chosenCustomer_ = id;
    if (mode() == Mode::Edit)
        contact_[QStringLiteral("name")] = id;
}

void QuoteForm::chooseCountry(const QString& country)
{
    country_ = country;
}

// An invalid date changes nothing; selectDate() relies on this and passes an empty QDate when the
// picker gave none.
void QuoteForm::setDate(const QDate& date)
{
    if (!date.isValid())
        return;
    date_ = date;
    refreshDate();
}

// Clears the kept values only. The fields on screen follow when the caller runs buildPartyFields()
// afterwards.
void QuoteForm::clearFields()
{
    for (const char* key : contactKeys)
        contact_[QString::fromLatin1(key)].clear();
    country_ = QStringLiteral("Canada");
}

QCoro::Task<> QuoteForm::selectDate()
{
    QPointer<QuoteForm> self(this);
    auto picking = ui::pickDate(
        this,
        {.shown = QDateTime(date_, QTime(0, 0)), .first = firstDay(), .last = lastDay(), .objectName = QStringLiteral("quoteDatePicker")});
    const std::optional<QDate> picked = co_await std::move(picking);
    if (self)
        setDate(picked.value_or(QDate()));
}

// Appends one service line, blank or filled from start, and returns it so that applyRecord() can
// tie the stored line to it. The line receives services_ as it stands now.
ServicesWidget* QuoteForm::addService(std::optional<ServicesWidget::Start> start)
{
    // The removal callback is made before the line exists, so it holds a shared, still empty
    // QPointer that is filled once the line is constructed. A QPointer does not own the line and
    // turns null when the line is destroyed.
    auto guard = std::make_shared<QPointer<ServicesWidget>>();
    auto* line = new ServicesWidget(
        services_,
        // Removes exactly this line; the others keep their values and order.
        [this, guard] {
            if (!*guard)
                return;
            // Taken out of lines_ at once, so record() no longer sends it, although the widget
            // itself lives on until the event loop deletes it.
            lines_.removeOne(guard->data());
            (*guard)->hide();
            (*guard)->deleteLater();
        },
        std::move(start), lineColumn_->parentWidget());
    *guard = line;
    lines_.append(line);
    lineColumn_->addWidget(line);
    return line;
}

// ---- Lookups

QCoro::Task<> QuoteForm::fetchLeads()
{
    QPointer<QuoteForm> self(this);
    auto reading = quotes::fetchJson(QStringLiteral("getLeads"), api::storedToken(), QByteArray("application/json"));
    const auto reply = co_await reading;
    if (!self)
        co_return;
    // A failed read and an answer that is no object are treated alike: a new quote empties its
    // list, an edit keeps the one it has.
    const auto* object = reply ? reply->if_object() : nullptr;
    if (!object) {
        qCDebug(lcLeads).noquote() << QStringLiteral("Error fetching leads: Failed to load leads");
        if (mode() == Mode::Create)
            leads_.clear();
    } else if (mode() == Mode::Edit) {
        leads_ = quotes::entriesOf(*object); // the chosen lead stays the record's
    } else if (!object->empty()) {
        // A new quote starts with the first lead chosen. An empty object leaves both the list and
        // the choice as they were.
        leads_ = quotes::entriesOf(*object);
        chosenLead_ = json::textAt(leads_.front().as_object(), "id");
    }
    // While an edit is still loading, the rebuild is left to startEdit(), which does it once the
    // stored values are applied.
    if (!isLoading())
        buildPartyFields();
}

QCoro::Task<> QuoteForm::fetchCustomers()
{
    QPointer<QuoteForm> self(this);
    auto reading = quotes::fetchJson(QStringLiteral("getCustomer"), api::storedToken(), QByteArray("application/json"));
    const auto reply = co_await reading;
    if (!self)
        co_return;
    const auto* object = reply ? reply->if_object() : nullptr;
    if (!object) {
        qCDebug(lcLeads).noquote() << QStringLiteral("Error fetching customers: Failed to load customers");
    } else {
        // The chosen customer moves to the first entry only in a new quote; an edit keeps the
        // record's customer. After a failed read the former list stays in both modes.
        customers_ = quotes::entriesOf(*object);
        if (mode() == Mode::Create && !customers_.empty())
            chosenCustomer_ = json::textAt(customers_.front().as_object(), "id");
    }
    if (!isLoading())
        buildPartyFields();
}

QCoro::Task<> QuoteForm::fetchServices()
{
    QPointer<QuoteForm> self(this);
    auto reading = quotes::fetchJson(QStringLiteral("getService"), api::storedToken(), QByteArray("application/json"));
    const auto reply = co_await reading;
    if (!self)
        co_return;
    // Here the answer must be an array, whereas leads and customers come as an object. Anything
    // else leaves services_ untouched.
    const auto* array = reply ? reply->if_array() : nullptr;
    if (!array) {
        qCDebug(lcLeads).noquote() << QStringLiteral("Error fetching services: Failed to load services");
        co_return;
    }
    boost::json::array services;
    for (const auto& element : *array)
        services.push_back(quotes::serviceEntry(element));
    services_ = std::move(services); // lines added from now on offer it
}

// A failed read leaves quoteNumber_ as it was. If it is still unset when the user saves, write()
// runs this again and waits for it.
QCoro::Task<> QuoteForm::fetchQuoteNumber()
{
    QPointer<QuoteForm> self(this);
    auto reading = quotes::fetchCounter(QStringLiteral("getFinalQuoteNumber"), api::storedToken());
    const auto number = co_await reading;
    if (self && number)
        quoteNumber_ = number;
}

QCoro::Task<> QuoteForm::fetchLeadId()
{
    QPointer<QuoteForm> self(this);
    auto reading = quotes::fetchCounter(QStringLiteral("getFinalLeadsId"), api::storedToken());
    const auto id = co_await reading;
    if (self && id)
        nextLeadId_ = id;
}

// Ends as soon as the five reads are started, not when they are answered, so one that fails or is
// slow does not hold up the others.
QCoro::Task<> QuoteForm::startCreate()
{
    // Side by side; each answer fills its own list or counter.
    detach(fetchQuoteNumber());
    detach(fetchLeads());
    detach(fetchCustomers());
    detach(fetchServices());
    detach(fetchLeadId());
    co_return;
}

// Only the services are awaited, because the lines made in applyRecord() are handed services_ when
// they are constructed. Leads and customers may answer before or after that; a late answer
// rebuilds the party fields itself.
QCoro::Task<> QuoteForm::startEdit()
{
    QPointer<QuoteForm> self(this);
    detach(fetchLeads());
    detach(fetchCustomers());
    auto services = fetchServices();
    co_await services;
    if (!self)
        co_return;
    applyRecord();
    buildPartyFields();
    showRecord();
    // Comes last, when members, fields and lines all hold the stored quote, so that record()
    // describes the form before the user has changed anything.
    filled([this] { return record(); });
}

// Copies the stored quote into the members and rebuilds the service lines; it leaves the party
// fields to the caller. Needs edited() to be set, which the constructor does in edit mode.
void QuoteForm::applyRecord()
{
    const boost::json::object& stored = *edited();
    quoteId_ = json::textAt(stored, "id");
    // Each pair is the key in contact_ and the member it is read from. They differ only for the
    // department.
    for (const auto& [key, from] : {std::pair{"branch", "branch"},
                                    {"city", "city"},
                                    {"email", "email"},
                                    {"name", "name"},
                                    {"phone", "phone"},
                                    {"postal", "postal"},
                                    {"prov", "prov"},
                                    {"unit", "unit"},
                                    {"department", "leads_department"}})
        contact_[QString::fromLatin1(key)] = json::textAt(stored, from);
    const QString country = json::textAt(stored, "country");
    country_ = stored.contains("country") && !stored.at("country").is_null() ? country : QStringLiteral("Canada");
    bool ok = false;
    // toLongLong() sets ok to false for an empty or non-numeric text: "17" gives 17, while "abc"
    // takes the fallback.
    const std::int64_t leadId = json::textAt(stored, "leads_id").toLongLong(&ok, 10);
    storedLeadId_ = ok ? leadId : 1;
    const std::int64_t number = json::textAt(stored, "quote_number").toLongLong(&ok, 10);
    // The fallback stands in for a number that cannot be read. record() writes the stored value
    // over it unless that is absent or null.
    quoteNumber_ = ok ? number : 4000;
    party_ = stored.contains("select_leads_or_add") && !stored.at("select_leads_or_add").is_null()
        ? json::textAt(stored, "select_leads_or_add")
        : QStringLiteral("Leads");
    // A date that cannot be parsed leaves date_ at the day the constructor took from the clock.
    if (const auto parsed = quotes::parseDate(json::textAt(stored, "date")))
        date_ = parsed->date();
    refreshDate();
    status_ = stored.contains("state") && !stored.at("state").is_null() ? json::textAt(stored, "state") : QStringLiteral("new");
    chosenLead_ = QString::number(storedLeadId_);
    chosenCustomer_ = json::textAt(stored, "customer_id");
    // Without a stored list the present lines stay. With one they are dropped first, because
    // addService() appends to lines_ and would otherwise mix old and new lines.
    if (const auto* lines = json::array(stored, "list_services")) {
        for (ServicesWidget* line : lines_) {
            line->hide();
            line->deleteLater();
        }
        lines_.clear();
        for (const auto& entry : *lines) {
            const auto* line = entry.if_object();
            if (!line)
                continue;
            // keepEntry() ties the stored line to its widget, so that lineValue() can build on it
            // and return the members the line does not show. The description is turned from HTML
            // into plain text for display.
            forms::keepEntry(addService(ServicesWidget::Start{.serviceId = json::textAt(*line, "service_id"),
                                                              .name = json::textAt(*line, "name"),
                                                              .amount = json::textAt(*line, "amount"),
                                                              .quantity = json::textAt(*line, "quantity"),
                                                              .category = json::textAt(*line, "category"),
                                                              .description = htmlDescriptionText(json::textAt(*line, "description"))}),
                             *line);
        }
    }
}

// ---- Sending

boost::json::object QuoteForm::record() const
{
    // Reads the contact values from contact_, not from the fields, so a value is found even when
    // the present party shows no field for it.
    const auto text = [this](const char* key) { return boost::json::value(contact_.value(QString::fromLatin1(key)).toStdString()); };
    boost::json::array lines;
    const forms::SendRules lineRules = forms::entryRules(sendRules(), "list_services");
    for (const ServicesWidget* line : lines_)
        lines.push_back(lineValue(line, lineRules));
    boost::json::object record;
    record["branch"] = text("branch");
    record["city"] = text("city");
    record["country"] = country_.toStdString();
    record["department"] = text("department");
    record["email"] = text("email");
    if (mode() == Mode::Create) {
        // A picked lead "42" gives 42 and a new lead takes the counter's id; the parties
        // "Customer" and "Custom" send 0.
        std::int64_t leadsId = 0;
        if (party_ == QLatin1String("Leads"))
            leadsId = chosenLead_.toLongLong(nullptr, 10);
        else if (party_ == QLatin1String("New Leads"))
            leadsId = nextLeadId_.value_or(0);
        record["leads_id"] = leadsId;
        if (party_ == QLatin1String("New Leads") || party_ == QLatin1String("Custom"))
            record["name"] = text("name");
        else if (party_ == QLatin1String("Customer"))
            record["name"] = chosenCustomer_.toStdString();
        else
            record["name"] = "";
    } else {
        // The id goes out as a number when it falls back to the stored one, and as text when it
        // comes from chosenLead_.
        if (chosenLead_.isEmpty())
            record["leads_id"] = storedLeadId_;
        else
            record["leads_id"] = chosenLead_.toStdString();
        record["name"] = text("name");
    }
    record["phone"] = text("phone");
    record["postal"] = text("postal");
    record["prov"] = text("prov");
    // The 0 only fills the gap before the number arrives: write() does not send a new quote
    // without one.
    record["quote_number"] = quoteNumber_.value_or(0);
    record["select_leads_or_add"] = party_.toStdString();
    if (mode() == Mode::Create) {
        record["state"] = status_.toStdString();
        record["unit"] = text("unit");
        record["list_services"] = std::move(lines);
        record["date"] = quotes::wireDate(date_).toStdString();
    } else {
        // The edit writes the day without zero padding (2026-5-3).
        record["date"] = QStringLiteral("%1-%2-%3").arg(date_.year()).arg(date_.month()).arg(date_.day()).toStdString();
        record["state"] = status_.toStdString();
        record["unit"] = text("unit");
        // A line the form cannot show goes back in its place, and a stored value that is no list as it is.
        record["list_services"] = forms::withUnshown(*edited(), "list_services", std::move(lines));
        // The number is never edited: it goes back as stored (a number the form cannot read too).
        if (const auto* stored = edited()->if_contains("quote_number"); stored && !stored->is_null())
            record["quote_number"] = *stored;
        // What the form shows as it was filled goes back as stored.
        keepUntouched(record);
    }
    return record;
}

// The add button gives way to the busy bar while a save runs, so no line can be added through it
// in the meantime.
void QuoteForm::setSaving(bool saving)
{
    RecordForm::setSaving(saving);
    addSlot_->setCurrentIndex(saving ? 1 : 0);
}

// Checks come before sending, and each failed one ends the save with its own reason. For a new
// quote these are the quote number, the lead id if the party is "New Leads", and a chosen lead if
// it is "Leads"; both modes then need a stored token. record() is called after the waits, so it
// includes counters that arrived during them.
QCoro::Task<WriteOutcome> QuoteForm::write()
{
    QPointer<QuoteForm> self(this);
    if (mode() == Mode::Create) {
        // Never a default counter: a number that has not arrived is asked for again.
        if (!quoteNumber_) {
            auto asking = fetchQuoteNumber();
            co_await asking;
            if (!self)
                co_return WriteOutcome::notReachedFor(QStringLiteral("The form was closed."));
        }
        if (!quoteNumber_) {
            showFailure(QStringLiteral("The next quote number could not be read; the quote was not sent."));
            co_return stopped(QStringLiteral("No quote number"));
        }
        if (party_ == QLatin1String("New Leads") && !nextLeadId_) {
            auto asking = fetchLeadId();
            co_await asking;
            if (!self)
                co_return WriteOutcome::notReachedFor(QStringLiteral("The form was closed."));
            if (!nextLeadId_) {
                showFailure(QStringLiteral("The next lead id could not be read; the quote was not sent."));
                co_return stopped(QStringLiteral("No lead id"));
            }
        }
        // An empty id fails the conversion, so ok is false both when nothing was chosen and when
        // the id is not a number.
        bool ok = false;
        chosenLead_.toLongLong(&ok, 10);
        if (party_ == QLatin1String("Leads") && !ok) {
            qCDebug(lcLeads).noquote() << QStringLiteral("Error creating quote: no lead is chosen");
            co_return stopped(QStringLiteral("No lead is chosen"));
        }
    }
    const QString token = api::storedToken();
    if (token.isEmpty()) {
        qCDebug(lcLeads).noquote() << QStringLiteral("Error updating quote: no token is stored");
        co_return stopped(QStringLiteral("No token is stored"));
    }
    if (mode() == Mode::Create) {
        auto creating = CrudApi::create(token, QStringLiteral("Quote"), sending(record()));
        co_return co_await std::move(creating);
    }
    auto editing = CrudApi::edit(token, QStringLiteral("Quote"), quoteId_, sending(record()));
    co_return co_await std::move(editing);
}

// The contact values of a saved new quote are cleared and the fields redrawn before the base class
// finishes; an edit keeps what it shows.
void QuoteForm::finish(const boost::json::object& record)
{
    if (mode() == Mode::Create) {
        clearFields();
        buildPartyFields();
    }
    FormScreen::finish(record);
}

// The empty record is a placeholder: the base constructor reads it only in edit mode.
QuoteCreateScreen::QuoteCreateScreen(QWidget* parent)
    : QuoteForm(Mode::Create, {}, parent)
{
    setObjectName(QStringLiteral("QuoteCreateScreen"));
}

QuoteEditScreen::QuoteEditScreen(boost::json::object quote, QWidget* parent)
    : QuoteForm(Mode::Edit, std::move(quote), parent)
{
    // The base constructor has already started startEdit() by now. Inside this class sendRules()
    // names the static table below, which hides the base's function of that name.
    setSendRules(sendRules());
    setObjectName(QStringLiteral("QuoteEditScreen"));
}

// Says for each member how it is compared and sent. Keys without a dot match those record()
// writes, so a member added there needs a line here; "list_services." keys belong to a single
// service line, and record() picks them out for lineValue().
const forms::SendRules& QuoteEditScreen::sendRules()
{
    // Built on the first call and shared afterwards, so the reference stays valid for the form
    // registry as well as for each edit screen.
    static const forms::SendRules rules = {
        {"branch", forms::Sent::Text},
        {"city", forms::Sent::Text},
        {"country", forms::Sent::Choice},
        {"department", forms::Sent::Text},
        {"email", forms::Sent::Text},
        {"leads_id", forms::Sent::Choice},
        {"name", forms::Sent::Text},
        {"phone", forms::Sent::Text},
        {"postal", forms::Sent::Text},
        {"prov", forms::Sent::Text},
        {"quote_number", forms::Sent::Stored, "the form never edits the number; one it cannot read as a number would change"},
        {"select_leads_or_add", forms::Sent::Choice},
        {"date", forms::Sent::Day},
        {"state", forms::Sent::Choice},
        {"unit", forms::Sent::Text},
        {"list_services", forms::Sent::Own},
        {"list_services.name", forms::Sent::Text},
        {"list_services.service_id", forms::Sent::Choice},
        {"list_services.category", forms::Sent::Text},
        {"list_services.description", forms::Sent::Stored, "the line shows the formatting as plain text"},
        {"list_services.amount", forms::Sent::Text},
        {"list_services.quantity", forms::Sent::Text},
    };
    return rules;
}
