/*
 * Provides the form for a new vendor and the one for a stored vendor on a common base. The base
 * constructor builds the fields, the country and province boxes and the growing lists of contact
 * and address rows, and starts reading the countries. The edit form then fills these from the
 * stored record and asks for the provinces of its country. On saving, record() gathers fields,
 * selections and rows into one JSON object, and write() creates or edits according to the mode.
 * Country and province live in selectedCountry and selectedProv, which record() reads in place of
 * the boxes.
 */
#include "modules/vendor/vendor_forms.h"

#include "Api/crud_api.h"
#include "Api/get_list_api.h"
#include "core/detach.h"
#include "core/json.h"
#include "core/logging.h"
#include "Api/api_request.h"
#include "modules/vendor/vendor_parts.h"
#include "shared/forms/stored_rows.h"
#include "shared/list/entity_parts.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "shared/screen_parts/record_values.h"
#include "ui/navigator.h"
#include "ui/outcome_messages.h"
#include "ui/style_roles.h"
#include "ui/text.h"
#include "widgets/address/address_widget.h"
#include "widgets/appBar/screen_bars.h"
#include "widgets/contact/contact_validators.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/formFields/labelled_dropdown.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// Shared by the write calls and the notices, so both speak of the same model.
const QString vendorModel = QStringLiteral("VendorForm");

QPushButton* rowButton(const QString& text, const QString& objectName, const char* role)
{
    auto* button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(styles::dmSansFont(14, 600));
    ui::setRole(button, role);
    return button;
}

// A missing key and null both give no code, while an empty text stays a code that is set but
// empty. That is why callers test for emptiness as well before asking for provinces.
std::optional<QString> codeOf(const boost::json::object& record, const char* key)
{
    const auto* value = record.if_contains(key);
    if (!value || value->is_null())
        return std::nullopt;
    return json::textOf(*value);
}

// The way back from codeOf(): no code is sent as null, not as an empty text.
boost::json::value codeValue(const std::optional<QString>& code)
{
    return code ? json::toJson(*code) : boost::json::value(nullptr);
}

} // namespace

// ---- the contact row

namespace vendors {

// Builds the three fields, filled and with their validators, above the remove button. The row does
// not remove itself; it tells its owner, through onRemove or through the button's own signal.
ContactPersonWidget::ContactPersonWidget(Options options, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("contactRow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(8);
    const auto field = [column](const QString& label, const QString& text, CustomTextFormField::Validator check) {
        auto* f = new CustomTextFormField({.label = label, .validator = std::move(check)});
        f->setText(text);
        column->addWidget(f);
        return f;
    };
    name_ = field(QStringLiteral("Name"), options.name, contacts::validateName);
    email_ = field(QStringLiteral("Email"), options.email, contacts::validateEmail);
    phone_ = field(QStringLiteral("Phone"), options.phone, contacts::validatePhone);
    remove_ = rowButton(QStringLiteral("Remove Contact Information"), QStringLiteral("removeContact"), "vendor-remove-button");
    column->addWidget(remove_, 0, Qt::AlignLeading);
    // The callback may be left empty, as addContactPersonWidget() does, so it is tested before the
    // call.
    connect(remove_, &QPushButton::clicked, this, [onRemove = std::move(options.onRemove)] {
        if (onRemove)
            onRemove();
    });
}

QString ContactPersonWidget::name() const
{
    return name_->text();
}
QString ContactPersonWidget::email() const
{
    return email_->text();
}
QString ContactPersonWidget::phone() const
{
    return phone_->text();
}
QLineEdit* ContactPersonWidget::nameController() const
{
    return name_->controller();
}
QLineEdit* ContactPersonWidget::emailController() const
{
    return email_->controller();
}
QLineEdit* ContactPersonWidget::phoneController() const
{
    return phone_->controller();
}

} // namespace vendors

// ---- the form

bool VendorFormScreen::isEmail(const QString& text)
{
    // Anchored, so the whole text has to fit, and static, so the pattern is compiled once. Before
    // the "@" stand dot-separated parts or a quoted text; after it a bracketed group of four
    // numbers or a domain ending in at least two letters. As a domain, "host" fails for want of a
    // dot, "host.c" for its short ending, and "host.ca" passes.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("(([^<>()\\[\\]\\\\.,;:\\s@\"]+(\\.[^<>()\\[\\]\\\\.,;:\\s@\"]+)*)|(\".+\"))@"
                       "((\\[[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\])|(([a-zA-Z\\-0-9]+\\.)+[a-zA-Z]{2,}))")));
    return pattern.match(text).hasMatch();
}

bool VendorFormScreen::isPhone(const QString& text)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[+]*[(]{0,1}[0-9]{1,4}[)]{0,1}[-\\s\\./0-9]*")));
    // The length counts punctuation and spaces too. "(416) 555-0100" has 14 characters and passes:
    // bracket, three digits, bracket, then digits, spaces and dashes. "555-0100" fails with 8
    // characters. "1 (416) 555-0100" has 16 but fails on the pattern, which allows a bracket just
    // around the first group of digits.
    return text.size() >= 9 && text.size() <= 16 && pattern.match(text).hasMatch();
}

// Lays out the whole form for both modes. The mode changes the titles, the button text and the
// strictness of two validators; the stored values are filled in later, by the edit form's
// constructor.
VendorFormScreen::VendorFormScreen(Mode mode, boost::json::object vendor, QWidget* parent)
    : FormScreen(parent)
    , token_(api::storedToken())
    , mode_(mode)
{
    const bool editing = mode == Mode::Edit;
    if (editing)
        setEdited(std::move(vendor));
    auto* bar = new EditAppBar(editing ? QStringLiteral("Edit Vendor") : QStringLiteral("New Vendor"));
    QVBoxLayout* column = entity::scrollingPage(this, bar,
                                                editing ? QStringLiteral("VendorEditScreen") : QStringLiteral("VendorCreateScreen"), 16,
                                                ColorManager::material::pureWhite);
    column->setSpacing(12);

    // Adds the field to the page as it makes it, so the order of the calls is the order on the
    // screen.
    const auto field = [column](const QString& label, const QString& name, CustomTextFormField::Validator check) {
        auto* f = new CustomTextFormField({.label = label, .validator = std::move(check)});
        f->setObjectName(name);
        column->addWidget(f);
        return f;
    };
    // Makes a validator that refuses an empty text in both modes and, when editing, also one that
    // fails the test. "abc" as an email is thus accepted for a new vendor and refused in the edit
    // form. The captures are copies, because the validator runs long after this constructor has
    // ended.
    const auto checked = [editing](QString message, bool (*test)(const QString&)) -> CustomTextFormField::Validator {
        return [message, test, editing](const QString& text) -> std::optional<QString> {
            if (text.isEmpty() || (editing && !test(text)))
                return message;
            return std::nullopt;
        };
    };

    column->addWidget(ui::heading(QStringLiteral("Contact Information"), nullptr, 14));
    name_ = field(QStringLiteral("Business Name"), QStringLiteral("nameField"), entity::required(QStringLiteral("Please enter a name")));
    email_ = field(QStringLiteral("Email"), QStringLiteral("emailField"), checked(QStringLiteral("Please enter an email"), &isEmail));
    phone_ = field(QStringLiteral("Phone"), QStringLiteral("phoneField"), checked(QStringLiteral("Please enter a phone"), &isPhone));

    column->addWidget(ui::heading(QStringLiteral("More Contact Information"), nullptr, 14));
    noContacts_ = vendors::emptyBox(QStringLiteral("No More Contact Information"), QStringLiteral("noContacts"));
    column->addWidget(noContacts_);
    // The rows get a layout of their own between the empty box and the add button, so a row added
    // later still lands in that place.
    contactColumn_ = new QVBoxLayout;
    contactColumn_->setSpacing(0);
    column->addLayout(contactColumn_);
    auto* addContact = rowButton(QStringLiteral("Add Contact Information"), QStringLiteral("addContact"), "vendor-add-button");
    addContact->setIcon(vendors::icon(vendors::Icon::Add, ColorManager::mainColor));
    connect(addContact, &QPushButton::clicked, this, [this] { addContactPersonWidget(); });
    column->addWidget(addContact, 0, Qt::AlignLeading);

    column->addWidget(ui::heading(QStringLiteral("Address Information"), nullptr, 14));
    unit_ = field(QStringLiteral("Unit"), QStringLiteral("unitField"), entity::required(QStringLiteral("Please enter an unit")));
    address_ = field(QStringLiteral("Address"), QStringLiteral("addressField"), entity::required(QStringLiteral("Please enter a Address")));
    countryBox_ = new LabelledDropdown(QStringLiteral("Country"));
    countryBox_->setObjectName(QStringLiteral("countryBox"));
    column->addWidget(countryBox_);
    provBox_ = new LabelledDropdown(QStringLiteral("Prov"));
    provBox_->setObjectName(QStringLiteral("provBox"));
    column->addWidget(provBox_);
    city_ = field(QStringLiteral("City"), QStringLiteral("cityField"), entity::required(QStringLiteral("Please enter a city")));
    postal_ = field(QStringLiteral("Postal"), QStringLiteral("postalField"), entity::required(QStringLiteral("Please enter a postal")));
    // A picked country goes through changeCountry(), because it also affects the province and its
    // list.
    connect(countryBox_, &LabelledDropdown::picked, this, [this](const QString& value) { changeCountry(value); });
    connect(provBox_, &LabelledDropdown::picked, this, [this](const QString& value) {
        // The selection is what record() sends; the box is then set to show it.
        selectedProv = value;
        provBox_->setValue(selectedProv);
    });

    column->addWidget(ui::heading(QStringLiteral("More Address Information"), nullptr, 14));
    noAddresses_ = vendors::emptyBox(QStringLiteral("No More Address Information"), QStringLiteral("noAddresses"));
    column->addWidget(noAddresses_);
    addressColumn_ = new QVBoxLayout;
    addressColumn_->setSpacing(0);
    column->addLayout(addressColumn_);
    auto* addAddress = rowButton(QStringLiteral("Add Address Information"), QStringLiteral("addAddress"), "vendor-add-button");
    addAddress->setIcon(vendors::icon(vendors::Icon::Add, ColorManager::mainColor));
    connect(addAddress, &QPushButton::clicked, this, [this] { addAddressWidget(); });
    column->addWidget(addAddress, 0, Qt::AlignLeading);

    column->addSpacing(8);
    // The click cannot wait for the save, so the task is detached.
    send_ = new entity::SendButton(editing ? QStringLiteral("Save") : QStringLiteral("Create"), [this] { detach(submit()); });
    setSaveControl(send_);
    column->addWidget(send_);
    column->addStretch(1);
    vendors::alignTextsToStart(this);

    // Started last, as the answer fills boxes made above. Address rows may be added before or
    // after it arrives; fetchCountries() and addAddressWidget() cover the two cases.
    detach(fetchCountries());
}

bool VendorFormScreen::isLoading() const
{
    return isSaving();
}

// Has to be called after a change to either list of rows; the functions that add and remove rows
// end with it.
void VendorFormScreen::refreshEmptyBoxes()
{
    noContacts_->setVisible(contactRows_.isEmpty());
    noAddresses_->setVisible(addressRows_.isEmpty());
}

// Both lists are tried, and the one that does not hold the row stays as it is. Once out of its
// list, the row is no longer part of what record() sends.
void VendorFormScreen::removeRow(QWidget* row)
{
    // Compared as widgets: the row is one kind or the other, never cast to both.
    contactRows_.removeIf([row](const QWidget* kept) { return kept == row; });
    addressRows_.removeIf([row](const QWidget* kept) { return kept == row; });
    // The pressed button lies in the row: it goes once the click has been handled.
    row->hide();
    // Takes the row out of the form now and not at its later deletion, so a search through the
    // form's children no longer meets it.
    row->setParent(nullptr);
    row->deleteLater();
    refreshEmptyBoxes();
}

// Adds a row filled from the contact and returns it, so the edit form can tie the stored entry to
// it.
vendors::ContactPersonWidget* VendorFormScreen::addContactPersonWidget(const boost::json::object& contact)
{
    // No onRemove is given, since the handler needs a pointer to the row, which exists once this
    // statement is done; the button is connected below instead.
    auto* row = new vendors::ContactPersonWidget({.onRemove = {},
                                                  .name = json::textOr(contact, "name"),
                                                  .email = json::textOr(contact, "email"),
                                                  .phone = json::textOr(contact, "phone")});
    QPointer<QWidget> guard(row);
    connect(row->removeButton(), &QPushButton::clicked, this, [this, guard] {
        if (guard)
            removeRow(guard);
    });
    contactRows_.append(row);
    contactColumn_->addWidget(row);
    vendors::alignTextsToStart(row);
    refreshEmptyBoxes();
    return row;
}

// Adds a row from a stored entry, or a new one when given null. A new row starts with the country
// and province last reported by an address row: after "CA" and "ON" were chosen in one, the next
// opens with both, its other texts left at their defaults.
AddressWidget* VendorFormScreen::addAddressWidget(const boost::json::object* stored)
{
    // The callbacks are kept by the row, so they hold a guarded pointer to the form and do nothing
    // once it has gone.
    QPointer<VendorFormScreen> self(this);
    AddressWidget::Options options;
    options.onCountryChanged = [self](std::optional<QString> country) {
        if (self)
            self->lastRowCountry = std::move(country);
    };
    options.onProvChanged = [self](std::optional<QString> prov) {
        if (self)
            self->lastRowProv = std::move(prov);
    };
    // Empty while the countries are still awaited; fetchCountries() then hands the list to the
    // rows already present.
    options.countries = countries_;
    if (stored) {
        options.country = codeOf(*stored, "country");
        options.prov = codeOf(*stored, "prov");
        options.unit = json::textOr(*stored, "unit");
        options.address = json::textOr(*stored, "address");
        options.city = json::textOr(*stored, "city");
        options.postal = json::textOr(*stored, "postal");
    } else {
        options.country = lastRowCountry;
        options.prov = lastRowProv;
    }
    auto* row = new AddressWidget(std::move(options));
    QPointer<QWidget> guard(row);
    connect(row->removeButton(), &QPushButton::clicked, this, [this, guard] {
        if (guard)
            removeRow(guard);
    });
    // The position in this list is the position of the entry in record().
    addressRows_.append(row);
    addressColumn_->addWidget(row);
    vendors::alignTextsToStart(row);
    refreshEmptyBoxes();
    return row;
}

QCoro::Task<> VendorFormScreen::fetchCountries()
{
    QPointer<VendorFormScreen> self(this);
    auto request = GetListApi::fetchCountries(GetListApi::silent);
    LookupList answer = co_await request;
    // The form may have been closed during the wait, so that is tested first. Without an answer
    // the boxes keep what they have and no signal is sent.
    if (!self || !answer.answered)
        co_return;
    countries_ = std::move(answer.items);
    countryBox_->setItems(countries_);
    // Covers the rows made before the answer, such as those of a stored vendor.
    for (AddressWidget* row : addressRows_)
        row->setCountries(countries_);
    emit listsChanged();
}

// Fills the province box of the vendor's own address; the further address rows are not touched.
// The country is taken by value, as the coroutine outlives the caller's text.
QCoro::Task<> VendorFormScreen::fetchProvinces(QString countryId)
{
    QPointer<VendorFormScreen> self(this);
    // Numbers the request so that the latest one wins. If "CA" is asked as 1 and "US" as 2, a slow
    // answer for "CA" finds 1 against 2 and is dropped; otherwise Canadian provinces would appear
    // under the other country.
    const int asked = ++provincesAsked_;
    auto request = GetListApi::fetchProvinces(countryId, GetListApi::silent);
    LookupList answer = co_await request;
    if (!self || asked != provincesAsked_ || !answer.answered)
        co_return;
    provinces_ = std::move(answer.items);
    provBox_->setItems(provinces_);
    emit listsChanged();
}

// Drops the chosen province together with the country, since it belonged to the previous one;
// picking the same country again clears it too. Not for filling in a stored vendor, whose province
// would be lost.
void VendorFormScreen::changeCountry(std::optional<QString> country)
{
    selectedCountry = country;
    selectedProv.reset();
    countryBox_->setValue(selectedCountry);
    provBox_->setValue(selectedProv);
    if (country && !country->isEmpty())
        detach(fetchProvinces(*country));
}

bool VendorFormScreen::validate()
{
    return CustomTextFormField::validateForm(this);
}

// Reads the form as it stands, without validating it. Besides being sent by write(), it is what
// the edit form hands to filled(), so a new field has to be added here to count in either place.
boost::json::object VendorFormScreen::record() const
{
    boost::json::object record;
    // The form has no field for this flag: an edited vendor keeps the value read from its record,
    // and a new one gets 0.
    record["is_business"] = mode_ == Mode::Edit && isBusiness ? 1 : 0;
    record["name"] = json::toJson(name_->text());
    record["email"] = json::toJson(email_->text());
    record["phone"] = json::toJson(phone_->text());
    record["unit"] = json::toJson(unit_->text());
    record["address"] = json::toJson(address_->text());
    record["city"] = json::toJson(city_->text());
    record["prov"] = codeValue(selectedProv);
    record["country"] = codeValue(selectedCountry);
    record["postal"] = json::toJson(postal_->text());
    boost::json::array addresses;
    for (const AddressWidget* row : addressRows_) {
        boost::json::object entry;
        entry["prov"] = codeValue(row->prov());
        entry["city"] = json::toJson(row->cityController()->text());
        entry["country"] = codeValue(row->country());
        entry["unit"] = json::toJson(row->unitController()->text());
        entry["address"] = json::toJson(row->addressController()->text());
        entry["postal"] = json::toJson(row->postalController()->text());
        // The row is passed beside the new entry because, when editing, keepEntry() has tied the
        // stored entry to that row.
        addresses.push_back(forms::entryOf(row, entry));
    }
    // Gets the stored record as well as the entries of the visible rows; the contacts below are
    // treated alike.
    record["other_addresses"] = forms::withUnshown(storedRecord(), "other_addresses", std::move(addresses));
    boost::json::array contacts;
    for (const vendors::ContactPersonWidget* row : contactRows_) {
        boost::json::object entry;
        entry["name"] = json::toJson(row->name());
        entry["email"] = json::toJson(row->email());
        entry["phone"] = json::toJson(row->phone());
        contacts.push_back(forms::entryOf(row, entry));
    }
    record["other_contacts"] = forms::withUnshown(storedRecord(), "other_contacts", std::move(contacts));
    // Works on the finished record, so a key has to be set before this call.
    keepUntouched(record);
    return record;
}

// Not a coroutine itself: it returns the task of the call it picks. An edit names the vendor by
// the id of the stored record, as record() does not put one in.
QCoro::Task<WriteOutcome> VendorFormScreen::write()
{
    if (mode_ == Mode::Edit)
        return CrudApi::edit(token_, vendorModel, vendors::textOf(storedRecord(), "id"), sending(record()));
    return CrudApi::create(token_, vendorModel, sending(record()));
}

ui::WriteNotice VendorFormScreen::notice() const
{
    return mode_ == Mode::Edit ? ui::WriteNotice::updated(vendorModel) : ui::WriteNotice::created(vendorModel);
}

// The base class shows the outcome first. A stored outcome ends there, because success is
// announced by finish(); a failure is logged and announced here.
void VendorFormScreen::showOutcome(const WriteOutcome& outcome)
{
    FormScreen::showOutcome(outcome);
    if (outcome.stored())
        return;
    // Falls back on the body of the answer when the outcome has no message.
    qCDebug(lcVendors).noquote() << QStringLiteral("Error updating vendor: ") +
            (outcome.message.isEmpty() ? outcome.bodyText() : outcome.message);
    emit saveEnded(false);
}

void VendorFormScreen::finish(const boost::json::object& record)
{
    // Listeners hear of the success before the base class acts on the record.
    emit saveEnded(true);
    FormScreen::finish(record);
}

// ---- the two forms

VendorCreateScreen::VendorCreateScreen(QWidget* parent)
    : VendorFormScreen(Mode::Create, {}, parent)
{
}

// The same path as the Create button, but the task is returned, so a caller can wait for the end
// of the save.
QCoro::Task<> VendorCreateScreen::create()
{
    return submit();
}

// The base constructor has already taken the record and made the fields, both of which
// initializeFields() relies on.
VendorEditScreen::VendorEditScreen(boost::json::object vendor, QWidget* parent)
    : VendorFormScreen(Mode::Edit, std::move(vendor), parent)
{
    setSendRules(sendRules());
    initializeFields();
}

// Copies the stored record into the form: selections and fields, then the rows, then the call to
// filled(), and last the request for provinces.
void VendorEditScreen::initializeFields()
{
    const boost::json::object& stored = storedRecord();
    // Kept for record(), which sends it back, as no field shows it.
    isBusiness = isFlagSet(stored, "is_business");
    // Set directly and not through changeCountry(), which would clear the stored province.
    selectedCountry = codeOf(stored, "country");
    selectedProv = codeOf(stored, "prov");
    // The countries may not have arrived yet; fetchCountries() supplies the items later.
    countryBox()->setValue(selectedCountry);
    provBox()->setValue(selectedProv);
    nameField()->setText(json::textOr(stored, "name"));
    emailField()->setText(json::textOr(stored, "email"));
    phoneField()->setText(json::textOr(stored, "phone"));
    unitField()->setText(json::textOr(stored, "unit"));
    addressField()->setText(json::textOr(stored, "address"));
    postalField()->setText(json::textOr(stored, "postal"));
    cityField()->setText(json::textOr(stored, "city"));
    // The pointer is used during the call alone: the new row gets copies of the texts. keepEntry()
    // then ties the stored entry to the row for entryOf() to use on saving.
    for (const boost::json::object& address : forms::rowEntries(stored, "other_addresses"))
        forms::keepEntry(addAddressWidget(&address), address);
    for (const boost::json::object& contact : forms::rowEntries(stored, "other_contacts"))
        forms::keepEntry(addContactPersonWidget(contact), contact);
    // Must follow the fields and rows above, because record() reads them; called earlier it would
    // see a half-filled form.
    filled([this] { return record(); });
    // The stored province shows once the stored country's provinces are here.
    if (selectedCountry && !selectedCountry->isEmpty())
        detach(fetchProvinces(*selectedCountry));
}

// The same path as the Save button, with the task returned for a caller that wants to wait.
QCoro::Task<> VendorEditScreen::update()
{
    return submit();
}

// Says for the edit form how each key is treated on sending. The keys that record() sets are
// listed here, so a new one there needs an entry too. The two dotted keys are the ids inside the
// row entries, which record() does not write itself. The table is built at the first call and
// lives on, so the returned reference stays valid.
const forms::SendRules& VendorEditScreen::sendRules()
{
    static const forms::SendRules rules = {
        {"is_business", forms::Sent::Flag},    {"name", forms::Sent::Text},
        {"email", forms::Sent::Text},          {"phone", forms::Sent::Text},
        {"unit", forms::Sent::Text},           {"address", forms::Sent::Text},
        {"city", forms::Sent::Text},           {"prov", forms::Sent::Choice},
        {"country", forms::Sent::Choice},      {"postal", forms::Sent::Text},
        {"other_addresses", forms::Sent::Own}, {"other_addresses.id", forms::Sent::Stored, "a row does not show it"},
        {"other_contacts", forms::Sent::Own},  {"other_contacts.id", forms::Sent::Stored, "a row does not show it"},
    };
    return rules;
}
