/*
 * Builds the customer fields used for both creating and editing, and turns them into the record
 * that is sent. Boxes report picks into members such as selectedCountry and billingFrequency, and
 * those members, not the boxes, are what customerRecord() reads. Lookup lists and the chosen
 * language live in the CustomerLookups object; its changed() signal runs refreshLookups(), which
 * refills the boxes and selects the members' values again. Extra contacts and addresses are row
 * widgets kept in two lists, which decide what is sent. Kind::Create and Kind::Edit differ in the
 * password rule, the account ID, the end date's lower bound and the business texts.
 */
#include "modules/customer/customer_form.h"

#include "modules/customer/customer_lookups.h"
#include "shared/assets/asset_names.h"
#include "shared/forms/form_screen.h"
#include "shared/forms/stored_rows.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/dialogs.h"
#include "ui/icons.h"
#include "core/detach.h"
#include "ui/style_roles.h"
#include "widgets/address/address_widget.h"
#include "widgets/container/asset_image.h"
#include "widgets/container/custom_container_border.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/formFields/labelled_dropdown.h"
#include "ui/text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace customers {

// The codes serve both as the values sent and as the labels shown. Each call returns a fresh list,
// so a caller may add to its own copy.
QStringList salutationCodes()
{
    return {QStringLiteral("dr"),  QStringLiteral("mr"),   QStringLiteral("ms"),
            QStringLiteral("llb"), QStringLiteral("prof"), QStringLiteral("s")};
}

// "id" is what the record carries, "name" the text the user reads. setBillingFrequency() compares
// stored codes with these ids.
boost::json::array billingFrequencies()
{
    return {
        boost::json::object{
            {"id", "ondemand"},
            {"name", "On request when adding a new service and not issuing an invoice for it. Rather, the invoice can be specified"}},
        boost::json::object{
            {"id", "monthly"},
            {"name", "One monthly bill, starting from the registration date and every month on the same day a new bill will be generated"}},
        boost::json::object{{"id", "monthly_firstofmonth"}, {"name", "One monthly bill, issued at the beginning of each month"}},
    };
}

// pickStartDate() parses the end field with the same pattern, so the two must change together. A
// date such as 5 March 2024 becomes "2024-03-05".
QString dateText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

namespace {

// Opens a date field's picker on a click.
class OpenOnClick final : public QObject {
public:
    // The parent owns the filter, so it lives as long as the field it is made for.
    OpenOnClick(std::function<void()> open, QObject* parent)
        : QObject(parent)
        , open_(std::move(open))
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Acts on the release of any mouse button, then passes the event on, so the line edit
        // still handles it as usual.
        if (event->type() == QEvent::MouseButtonRelease)
            open_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> open_;
};

// Waits for the picker and reports the day. The arguments are taken by value because the coroutine
// outlives the call that started it. Nothing is reported when the picker gives no day or the owner
// has gone meanwhile.
QCoro::Task<> pickDay(QPointer<QWidget> owner, ui::DatePick pick, std::function<void(const QDate&)> picked)
{
    auto picking = ui::pickDate(owner, std::move(pick));
    const std::optional<QDate> day = co_await std::move(picking);
    if (owner && day)
        picked(*day);
}

} // namespace

// Makes two fields open a date picker from a click on the text or on the icon. `pick` is asked at
// each opening, so the bounds and the preselected day follow what has been chosen by then.
void dateFields(QWidget* owner, CustomTextFormField* start, CustomTextFormField* end, std::function<ui::DatePick(bool start)> pick,
                std::function<void(bool start, const QDate& day)> picked)
{
    for (auto* field : {start, end}) {
        const bool isStart = field == start;
        // Everything is captured by value, since the callable runs long after this function has
        // returned and its parameters are gone.
        const auto open = [owner, isStart, pick, picked] {
            detach(pickDay(owner, pick(isStart), [picked, isStart](const QDate& day) { picked(isStart, day); }));
        };
        // Typing is off, so the text changes only through code: a stored value being filled in or
        // a picked day.
        field->controller()->setReadOnly(true);
        field->controller()->installEventFilter(new OpenOnClick(open, field));
        auto* calendar = field->controller()->addAction(
            assets::tintedIcon(assets::icons::duotoneCommunicationClipboardList, ColorManager::mainColor, QSize(18, 18)),
            QLineEdit::TrailingPosition);
        // `owner` is the context object, so the connection ends when it is destroyed.
        QObject::connect(calendar, &QAction::triggered, owner, open);
    }
}

namespace {

// Makes a text field that is named after its label. With `required` empty it gets no validator;
// otherwise an empty text fails with `required` as the message. The check does not trim, so a
// single space passes.
CustomTextFormField* field(const QString& label, const QString& required = {}, bool enabled = true)
{
    CustomTextFormField::Validator check;
    if (!required.isEmpty())
        check = [required](const QString& text) -> std::optional<QString> {
            return text.isEmpty() ? std::optional<QString>(required) : std::nullopt;
        };
    auto* f = new CustomTextFormField({.label = label, .validator = std::move(check), .enabled = enabled});
    f->setObjectName(label);
    return f;
}

QLabel* title(const QString& text)
{
    auto* label = ui::heading(text);
    label->setObjectName(QStringLiteral("formTitle"));
    ui::setRole(label, "customer-form-title");
    return label;
}

QPushButton* redButton(const QString& text)
{
    auto* button = new QPushButton(text);
    button->setFont(styles::dmSansFont(14, 600));
    ui::setRole(button, "customer-remove-button");
    return button;
}

QPushButton* addButton(const QString& text, const QString& name)
{
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setIcon(assets::tintedIcon(assets::icons::addPlus, ColorManager::mainColor, QSize(18, 18)));
    button->setFont(styles::dmSansFont(14, 600));
    ui::setRole(button, "customer-add-button");
    return button;
}

// Hidden from the start; validate() sets its text and shows it, and a pick in the matching box
// hides it.
QLabel* errorLabel(const QString& name)
{
    auto* label = ui::plainLabel();
    label->setObjectName(name);
    ui::setRole(label, "customer-error");
    label->hide();
    return label;
}

// Gives plain codes the "id" and "name" pair used for the dropdown items, with the code as its own
// label.
boost::json::array itemsOfCodes(const QStringList& codes)
{
    boost::json::array items;
    for (const QString& code : codes)
        items.push_back(boost::json::object{{"id", code.toStdString()}, {"name", code.toStdString()}});
    return items;
}

// A stored row value as the row shows it: its text (a number as its digits); none when absent or null.
std::optional<QString> textOrNone(const boost::json::object& record, std::string_view key)
{
    const auto* value = record.if_contains(key);
    if (!value || value->is_null())
        return std::nullopt;
    return json::textOf(*value);
}

// No choice becomes JSON null, not an empty text, so the two stay apart in the record.
boost::json::value codeValue(const std::optional<QString>& code)
{
    return code ? boost::json::value(code->toStdString()) : boost::json::value(nullptr);
}

} // namespace

// ---- ContactPersonWidget

ContactPersonWidget::ContactPersonWidget(Options options, QWidget* parent)
    : QWidget(parent)
    , options_(std::move(options))
    , salutation_(options_.selectedSalutation)
{
    setObjectName(QStringLiteral("contactRow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(8);
    salutationBox_ = new LabelledDropdown(QStringLiteral("Salutation"));
    QStringList codes = salutationCodes();
    salutationBox_->setItems(itemsOfCodes(codes));
    // The box only mirrors salutation_, which is what toRecord() sends. A stored code outside the
    // standard list therefore still goes out if the user picks nothing else.
    salutationBox_->setValue(salutation_);
    name_ = field(QStringLiteral("Name"));
    email_ = field(QStringLiteral("Email"));
    phone_ = field(QStringLiteral("Phone"));
    // A missing value shows as an empty field, and toRecord() then gives "" for it.
    name_->setText(options_.name.value_or(QString()));
    email_->setText(options_.email.value_or(QString()));
    phone_->setText(options_.phone.value_or(QString()));
    remove_ = redButton(QStringLiteral("Remove Contact Information"));
    remove_->setObjectName(QStringLiteral("removeContact"));
    column->addWidget(salutationBox_);
    column->addWidget(name_);
    column->addWidget(email_);
    column->addWidget(phone_);
    column->addWidget(remove_, 0, Qt::AlignLeading);
    connect(salutationBox_, &LabelledDropdown::picked, this, [this](const QString& code) {
        // Stored before the callback runs, so a callback that calls toRecord() gets the new code.
        salutation_ = code;
        if (options_.onSalutationChanged)
            options_.onSalutationChanged(code);
    });
    // onRemove is optional. CustomerForm leaves it empty and connects to the button itself,
    // because removal also has to update its row list.
    connect(remove_, &QPushButton::clicked, this, [this] {
        if (options_.onRemove)
            options_.onRemove();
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

// Reads the fields as they stand now. Salutation may be null; the three texts are sent even when
// empty. contactRecords() passes the result through forms::entryOf().
boost::json::object ContactPersonWidget::toRecord() const
{
    boost::json::object out;
    out["salutation"] = codeValue(salutation_);
    out["name"] = name().toStdString();
    out["email"] = email().toStdString();
    out["phone"] = phone().toStdString();
    return out;
}

// ---- CustomerForm

CustomerForm::CustomerForm(Kind kind, CustomerLookups* lookups, QWidget* parent)
    : QWidget(parent)
    , billingFrequency(QStringLiteral("ondemand"))
    , kind_(kind)
    , lookups_(lookups)
    , salutationChoices_(salutationCodes())
{
    setObjectName(QStringLiteral("customerForm"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(10);

    // Disabled, so the user cannot edit it. customerRecord() does not read it either: the account
    // ID comes in as an argument.
    accountIdField = field(QStringLiteral("Account ID"), {}, false);
    column->addWidget(accountIdField);

    organizationNameField = field(QStringLiteral("Organization name"), QStringLiteral("Please enter an organization name"));
    departmentField = field(QStringLiteral("Department"), QStringLiteral("Please enter a department"));
    // checkSection() sets businessBox_ and businessFields_ through the pointers, so it has to run
    // before the fields are added to the section's layout.
    column->addWidget(checkSection(QStringLiteral("Business"), &businessBox_, &businessFields_));
    businessFields_->layout()->addWidget(organizationNameField);
    businessFields_->layout()->addWidget(departmentField);

    column->addWidget(title(QStringLiteral("Contact Information")));
    salutationBox = new LabelledDropdown(QStringLiteral("Salutation"));
    salutationBox->setItems(itemsOfCodes(salutationChoices_));
    connect(salutationBox, &LabelledDropdown::picked, this, [this](const QString& code) { customerSalutation = code; });
    column->addWidget(salutationBox);
    nameField = field(QStringLiteral("Name"), QStringLiteral("Please enter a name"));
    emailField = field(QStringLiteral("Email"), QStringLiteral("Please enter an email"));
    phoneField = field(QStringLiteral("Phone"), QStringLiteral("Please enter a phone"));
    column->addWidget(nameField);
    column->addWidget(emailField);
    column->addWidget(phoneField);
    auto* moreContacts = ui::plainLabel(QStringLiteral("More Contact Information"));
    moreContacts->setFont(styles::dmSansFont(15, 600));
    column->addWidget(moreContacts);
    contactColumn_ = new QVBoxLayout;
    column->addLayout(contactColumn_);
    auto* addContact = addButton(QStringLiteral("Add Contact Information"), QStringLiteral("addContact"));
    // A row added by the button has no stored entry behind it, so its fields start empty.
    connect(addContact, &QPushButton::clicked, this, [this] { addContactPersonWidget(); });
    column->addWidget(addContact, 0, Qt::AlignLeading);

    column->addWidget(title(QStringLiteral("Address Information")));
    auto* busy = new QProgressBar;
    busy->setObjectName(QStringLiteral("lookupsBusy"));
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(100, 6);
    lookupsBusy_ = busy;
    column->addWidget(busy, 0, Qt::AlignHCenter);
    unitField = field(QStringLiteral("Unit"), QStringLiteral("Please enter an unit"));
    addressField = field(QStringLiteral("Address"), QStringLiteral("Please enter a Address"));
    column->addWidget(unitField);
    column->addWidget(addressField);
    countryBox = new LabelledDropdown(QStringLiteral("Country"));
    provBox = new LabelledDropdown(QStringLiteral("Prov"));
    // A province belongs to its country, so a new country clears both the member and the box;
    // clearing one alone would show something other than what is sent. The signal goes out last,
    // so a listener that loads provinces finds the old choice gone.
    connect(countryBox, &LabelledDropdown::picked, this, [this](const QString& code) {
        selectedCountry = code;
        selectedProv.reset();
        provBox->setValue(std::nullopt);
        emit countryPicked(code);
    });
    connect(provBox, &LabelledDropdown::picked, this, [this](const QString& code) { selectedProv = code; });
    column->addWidget(countryBox);
    column->addWidget(provBox);
    cityField = field(QStringLiteral("City"), QStringLiteral("Please enter a city"));
    postalField = field(QStringLiteral("Postal"), QStringLiteral("Please enter a postal"));
    column->addWidget(cityField);
    column->addWidget(postalField);
    auto* moreAddresses = ui::plainLabel(QStringLiteral("More Address Details"));
    moreAddresses->setFont(styles::dmSansFont(15, 600));
    column->addWidget(moreAddresses);
    addressColumn_ = new QVBoxLayout;
    column->addLayout(addressColumn_);
    auto* addAddress = addButton(QStringLiteral("Add Address Information"), QStringLiteral("addAddress"));
    connect(addAddress, &QPushButton::clicked, this, [this] { addAddressWidget(); });
    column->addWidget(addAddress, 0, Qt::AlignLeading);

    column->addWidget(checkSection(QStringLiteral("Remote access"), &remoteBox_, &remoteFields_));
    usernameField = field(QStringLiteral("Username"), QStringLiteral("Please enter an username"));
    // The edit form never shows the stored password: an empty field keeps it.
    passwordField = field(QStringLiteral("Password"), kind == Kind::Create ? QStringLiteral("Please enter your password") : QString());
    // The echo mode is also the state passwordHidden() reads, so there is no separate flag to keep
    // in step.
    passwordField->controller()->setEchoMode(QLineEdit::Password);
    eyeButton = new QToolButton;
    eyeButton->setObjectName(QStringLiteral("passwordEye"));
    eyeButton->setAccessibleName(QStringLiteral("Show password"));
    eyeButton->setAutoRaise(true);
    eyeButton->setIcon(ui::materialIcon(ui::MaterialIcon::Visibility, ColorManager::mainColor));
    connect(eyeButton, &QToolButton::clicked, this, [this] {
        // `hide` is the state after the click. The Visibility icon goes with a hidden password,
        // VisibilityOff with a shown one.
        const bool hide = !passwordHidden();
        passwordField->controller()->setEchoMode(hide ? QLineEdit::Password : QLineEdit::Normal);
        eyeButton->setIcon(
            ui::materialIcon(hide ? ui::MaterialIcon::Visibility : ui::MaterialIcon::VisibilityOff, ColorManager::mainColor));
    });
    auto* passwordRow = new QHBoxLayout;
    passwordRow->addWidget(passwordField, 1);
    passwordRow->addWidget(eyeButton);
    remoteFields_->layout()->addWidget(usernameField);
    // layout() returns a plain QLayout, which has no addLayout(). The cast holds because
    // checkSection() gives the section a QVBoxLayout.
    static_cast<QVBoxLayout*>(remoteFields_->layout())->addLayout(passwordRow);

    column->addWidget(checkSection(QStringLiteral("Billing"), &billingCheck_, &billingFields_));
    billingBox = new LabelledDropdown(QStringLiteral("Select Billing Type"));
    // The billing names are whole sentences; without this policy the box could ask for the width
    // of the longest and stretch the form.
    billingBox->comboBox()->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    billingBox->setItems(billingFrequencies());
    billingBox->setValue(billingFrequency);
    // billingError_ is created a few lines further down. That is fine because the handler runs on
    // a pick, not while the form is being built.
    connect(billingBox, &LabelledDropdown::picked, this, [this](const QString& code) {
        billingFrequency = code;
        billingError_->hide();
    });
    billingError_ = errorLabel(QStringLiteral("billingError"));
    startDateField = field(QStringLiteral("Select Start Date"));
    endDateField = field(QStringLiteral("Select End Date"));
    // The form supplies the bounds and takes the picked day, so a change of the start date can
    // also move the end date.
    dateFields(
        this, startDateField, endDateField, [this](bool start) { return datePick(start); },
        [this](bool start, const QDate& day) { start ? pickStartDate(day) : pickEndDate(day); });
    billingFields_->layout()->addWidget(billingBox);
    billingFields_->layout()->addWidget(billingError_);
    billingFields_->layout()->addWidget(startDateField);
    billingFields_->layout()->addWidget(endDateField);

    column->addWidget(title(QStringLiteral("Language")));
    languageBox = new LabelledDropdown(QStringLiteral("Select Language"));
    // The language is kept in the lookups object, not in the form. validate() and customerRecord()
    // read it there, and the edit screen sets it there.
    connect(languageBox, &LabelledDropdown::picked, this, [this](const QString& code) {
        lookups_->_selectedLanguageId = code;
        languageError_->hide();
    });
    languageError_ = errorLabel(QStringLiteral("languageError"));
    column->addWidget(languageBox);
    column->addWidget(languageError_);

    // Connected last, once every box and label that refreshLookups() touches exists. The direct
    // call shows lists that were loaded before this form was made.
    connect(lookups_, &CustomerLookups::changed, this, &CustomerForm::refreshLookups);
    refreshLookups();
}

// Builds a bordered section with a title, a check box and a container for the fields that depend
// on it. The box and the container are handed back through the pointers, and the caller adds its
// fields to the container's layout.
QWidget* CustomerForm::checkSection(const QString& text, QCheckBox** box, QWidget** dependants)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    auto* label = ui::plainLabel(text);
    label->setFont(styles::dmSansFont(16, 600));
    *box = new QCheckBox;
    (*box)->setObjectName(text + QStringLiteral(" box"));
    (*box)->setAccessibleName(text);
    row->addWidget(label);
    row->addStretch(1);
    row->addWidget(*box);
    column->addLayout(row);
    *dependants = new QWidget;
    auto* fields = new QVBoxLayout(*dependants);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(8);
    (*dependants)->hide();
    column->addWidget(*dependants);
    QWidget* shown = *dependants;
    // An unticked box emits nothing at the start, so the container has to be hidden by hand above.
    // From then on each toggle shows or hides it, and validate() skips the fields of a hidden one.
    connect(*box, &QCheckBox::toggled, shown, &QWidget::setVisible);
    return new CustomContainerBorder({.borderColor = ColorManager::material::grey300,
                                      .crossAxisAlignment = Qt::Alignment(),
                                      .alignment = Qt::AlignTop,
                                      .child = content});
}

bool CustomerForm::isBusiness() const
{
    return businessBox_->isChecked();
}
bool CustomerForm::remoteAccess() const
{
    return remoteBox_->isChecked();
}
bool CustomerForm::billingActive() const
{
    return billingCheck_->isChecked();
}
// setChecked() emits toggled() when the state changes, so setting the value from code also shows
// or hides the section's fields. The same goes for remote access and billing.
void CustomerForm::setBusiness(bool on)
{
    businessBox_->setChecked(on);
}
void CustomerForm::setRemoteAccess(bool on)
{
    remoteBox_->setChecked(on);
}
void CustomerForm::setBillingActive(bool on)
{
    billingCheck_->setChecked(on);
}
bool CustomerForm::passwordHidden() const
{
    return passwordField->controller()->echoMode() == QLineEdit::Password;
}

// Replaces the choices and selects customerSalutation again. The member has to be set before the
// call, as the edit screen does, or the box shows the earlier value.
void CustomerForm::setSalutationChoices(QStringList choices)
{
    salutationChoices_ = std::move(choices);
    salutationBox->setItems(itemsOfCodes(salutationChoices_));
    salutationBox->setValue(customerSalutation);
}

// Sets the code and shows it, even one this form does not list. "monthly" matches and leaves three
// choices; "yearly" matches none and is added as a fourth, labelled with its own code. An empty
// code adds nothing and clears the selection.
void CustomerForm::setBillingFrequency(const QString& code)
{
    billingFrequency = code;
    boost::json::array items = billingFrequencies();
    bool known = code.isEmpty();
    for (const auto& item : items)
        known = known || item.at("id").as_string() == code.toStdString();
    if (!known)
        items.push_back(boost::json::object{{"id", code.toStdString()}, {"name", code.toStdString()}});
    billingBox->setItems(items);
    billingBox->setValue(code.isEmpty() ? std::nullopt : std::optional<QString>(code));
}

// Refills the boxes from the lookups and puts the current choices back. It runs on each changed(),
// so it must not alter the chosen codes: a code whose list has not arrived stays in its member and
// is selected again on a later call.
void CustomerForm::refreshLookups()
{
    countryBox->setItems(lookups_->countries);
    countryBox->setValue(selectedCountry);
    provBox->setItems(lookups_->provinces);
    provBox->setValue(selectedProv);
    boost::json::array languages;
    for (const auto& entry : lookups_->languages) {
        // Entries that are not objects are left out. A language without "code" or "name" stays in
        // the list, with an empty text for the missing part.
        const auto* language = entry.if_object();
        if (!language)
            continue;
        const auto* code = language->if_contains("code");
        const auto* name = language->if_contains("name");
        languages.push_back(boost::json::object{{"id", code ? json::stdTextOf(*code) : std::string()},
                                                {"name", name ? json::stdTextOf(*name) : std::string()}});
    }
    languageBox->setItems(languages);
    languageBox->setValue(lookups_->_selectedLanguageId.isEmpty() ? std::nullopt : std::optional<QString>(lookups_->_selectedLanguageId));
    // Only a new customer takes its account ID from the lookups. In the edit form the field keeps
    // the number read from the record.
    if (kind_ == Kind::Create && !lookups_->accountIdText.isEmpty())
        accountIdField->setText(lookups_->accountIdText);
    lookupsBusy_->setVisible(lookups_->lookupsLoading);
    // Rows made before the countries arrived have an empty box and are filled now. A row that
    // already has countries is left alone, so its selection is not disturbed.
    for (AddressWidget* row : addressRows_)
        if (row->countryDropdown()->comboBox()->count() == 0)
            row->setCountries(lookups_->countries);
}

// Adds a contact row filled from `contact`, where a missing member becomes an empty field. The row
// goes into contactRows_, which decides what is sent, and into the layout, which shows it; the
// caller gets it back so that it can attach the stored entry.
ContactPersonWidget* CustomerForm::addContactPersonWidget(const boost::json::object& contact)
{
    auto* row = new ContactPersonWidget({.onRemove = {},
                                         .onSalutationChanged = {},
                                         .name = textOrNone(contact, "name"),
                                         .email = textOrNone(contact, "email"),
                                         .phone = textOrNone(contact, "phone"),
                                         .selectedSalutation = textOrNone(contact, "salutation")});
    QPointer<ContactPersonWidget> self(row);
    connect(row->removeButton(), &QPushButton::clicked, this, [this, row] {
        // The row leaves the list at once, so a save right after the click no longer sends it. The
        // widget is deleted later because its own button is still handling the click.
        contactRows_.removeOne(row);
        row->deleteLater();
    });
    contactRows_.append(row);
    contactColumn_->addWidget(row);
    return row;
}

// Adds an address row. With an `address` the row shows that entry, and a missing country or
// province stays unset. With null, as from the add button, it starts with newRowCountry and
// newRowProv, the values last reported by an address row.
AddressWidget* CustomerForm::addAddressWidget(const boost::json::object* address)
{
    AddressWidget::Options options{
        .onRemove = {},
        .onProvChanged = [this](std::optional<QString> prov) { newRowProv = prov; },
        .onCountryChanged = [this](std::optional<QString> country) { newRowCountry = country; },
        .prov = address ? textOrNone(*address, "prov") : newRowProv,
        .country = address ? textOrNone(*address, "country") : newRowCountry,
        .countries = lookups_->countries,
        .provinces = lookups_->provinces,
    };
    // Only a stored entry sets these texts; for a new row the options keep their defaults.
    if (address) {
        options.unit = textOrNone(*address, "unit").value_or(QString());
        options.address = textOrNone(*address, "address").value_or(QString());
        options.city = textOrNone(*address, "city").value_or(QString());
        options.postal = textOrNone(*address, "postal").value_or(QString());
    }
    auto* row = new AddressWidget(std::move(options));
    // Same order as for contacts: out of the list first, so it is no longer sent, then deleted
    // once the click has been handled.
    connect(row->removeButton(), &QPushButton::clicked, this, [this, row] {
        addressRows_.removeOne(row);
        row->deleteLater();
    });
    addressRows_.append(row);
    addressColumn_->addWidget(row);
    return row;
}

// Removes the rows of both lists. The lists are emptied here, while the widgets go when the event
// loop runs again, so no list keeps a pointer to a deleted row.
void CustomerForm::clearRows()
{
    for (auto* row : contactRows_)
        row->deleteLater();
    for (auto* row : addressRows_)
        row->deleteLater();
    contactRows_.clear();
    addressRows_.clear();
}

// Takes a new start date and moves the end date when it would fall before it. An invalid date, or
// the one already set, changes nothing.
void CustomerForm::pickStartDate(const QDate& date)
{
    if (!date.isValid() || (startDate && *startDate == date))
        return;
    startDate = date;
    startDateField->setText(dateText(date));
    // A stored end date is only text in its field, because filling the form does not set endDate.
    // The text is parsed then; text that is not a date counts as no end date.
    std::optional<QDate> end = endDate;
    if (!end) {
        const QDate shown = QDate::fromString(endDateField->text(), QStringLiteral("yyyy-MM-dd"));
        if (shown.isValid())
            end = shown;
    }
    // The next calendar day, whatever the length of the day in between.
    if (end && *end < date) {
        // With an end of 2024-03-05, picking a start of 2024-03-10 moves the end to 2024-03-11. An
        // end on the same day as the start is kept.
        endDate = date.addDays(1);
        endDateField->setText(dateText(*endDate));
    }
}

// Sets the end date and its text. It does not compare with the start date; the lower bound for a
// new customer comes from datePick().
void CustomerForm::pickEndDate(const QDate& date)
{
    if (!date.isValid() || (endDate && *endDate == date))
        return;
    endDate = date;
    endDateField->setText(dateText(date));
}

// Describes the picker for one of the two fields, from the dates held at the moment it opens.
ui::DatePick CustomerForm::datePick(bool start) const
{
    // When creating, the end cannot be picked before the chosen start: a start of 2024-03-10 makes
    // that the first day offered. The start field, the edit form and a form with no start yet use
    // firstPickable().
    const QDate first = start || kind_ == Kind::Edit ? firstPickable() : startDate.value_or(firstPickable());
    const std::optional<QDate> current = start ? startDate : endDate;
    ui::DatePick pick{
        .first = first, .last = lastPickable(), .objectName = start ? QStringLiteral("startDatePicker") : QStringLiteral("endDatePicker")};
    // Without a picked date `shown` keeps its default. This also holds for a stored date in the
    // edit form, which is only text in the field.
    if (current)
        pick.shown = QDateTime(*current, QTime(0, 0));
    return pick;
}

// Checks the text fields, the billing type and the language, and shows every message in one pass
// instead of stopping at the first failure.
bool CustomerForm::validate()
{
    bool valid = true;
    // Fields of an unticked box are hidden: they keep their texts and are not checked.
    for (CustomTextFormField* f : findChildren<CustomTextFormField*>())
        if (f->isVisibleTo(this))
            valid = f->validate() && valid;
    // Matters only while billing is ticked. The code is empty when the edit form was given a
    // stored type that is not a text.
    if (billingActive() && billingFrequency.isEmpty()) {
        billingError_->setText(QStringLiteral("Please select a Billing type"));
        billingError_->show();
        valid = false;
    }
    // The language is needed whatever boxes are ticked, and an edited record without one cannot be
    // saved until the user picks it.
    if (lookups_->_selectedLanguageId.isEmpty()) {
        languageError_->setText(QStringLiteral("Please select a language"));
        languageError_->show();
        valid = false;
    }
    return valid;
}

// One object per row, in the order the rows were added. An unset country or province is null and
// an empty text is "". forms::entryOf() gets the row as well, so what was kept with it can be
// used.
boost::json::array CustomerForm::addressRecords() const
{
    boost::json::array out;
    for (const AddressWidget* row : addressRows_) {
        boost::json::object address;
        address["prov"] = codeValue(row->prov());
        address["city"] = row->cityController()->text().toStdString();
        address["country"] = codeValue(row->country());
        address["unit"] = row->unitController()->text().toStdString();
        address["address"] = row->addressController()->text().toStdString();
        address["postal"] = row->postalController()->text().toStdString();
        out.push_back(forms::entryOf(row, address));
    }
    return out;
}

// The same for contacts, whose own members come from ContactPersonWidget::toRecord(). With no rows
// the result is an empty array, not null.
boost::json::array CustomerForm::contactRecords() const
{
    boost::json::array out;
    for (const ContactPersonWidget* row : contactRows_)
        out.push_back(forms::entryOf(row, row->toRecord()));
    return out;
}

} // namespace customers

namespace customers {

// Turns the form into the record without checking it; validate() has to run first. The caller
// supplies the account ID because the form only displays it.
boost::json::object CustomerForm::customerRecord(boost::json::value accountId) const
{
    const bool creating = kind_ == Kind::Create;
    const auto text = [](const CustomTextFormField* field) { return field->text().toStdString(); };
    const auto code = [](const std::optional<QString>& value) {
        return value ? boost::json::value(value->toStdString()) : boost::json::value(nullptr);
    };
    // For a new customer who is not a business both texts are sent as a single space, whatever the
    // hidden fields hold. An edit sends the fields as they are, ticked or not, so unticking the
    // box does not wipe them.
    const auto businessText = [&](const CustomTextFormField* field) { return creating && !isBusiness() ? std::string(" ") : text(field); };
    boost::json::object record;
    record["account_id"] = std::move(accountId);
    // The three check boxes go out as the numbers 1 and 0, not as JSON booleans.
    record["is_business"] = isBusiness() ? 1 : 0;
    record["organization_name"] = businessText(organizationNameField);
    record["department"] = businessText(departmentField);
    record["remote_access"] = remoteAccess() ? 1 : 0;
    record["username"] = text(usernameField);
    // In an edit the key is left out altogether when the field is empty; a new customer always
    // sends it.
    if (creating || !passwordField->text().isEmpty())
        record["password"] = text(passwordField);
    record["activate"] = billingActive() ? 1 : 0;
    // No type picked goes out as "ondemand". In the edit screen, recordBody() replaces that with
    // the stored value when the stored one is not a text.
    record["billing_frequency"] = billingFrequency.isEmpty() ? std::string("ondemand") : billingFrequency.toStdString();
    record["billing_start_date"] = text(startDateField);
    record["billing_end_date"] = text(endDateField);
    record["salutation"] = code(customerSalutation);
    record["name"] = text(nameField);
    record["email"] = text(emailField);
    record["phone"] = text(phoneField);
    record["unit"] = text(unitField);
    record["address"] = text(addressField);
    record["city"] = text(cityField);
    // An unset province or country is sent as null. After a new country is picked, the province is
    // null until one is chosen for it.
    record["prov"] = code(selectedProv);
    record["country"] = code(selectedCountry);
    record["postal"] = text(postalField);
    // Both lists are present even when empty, so removing the last row sends [] instead of
    // dropping the key.
    record["other_addresses"] = addressRecords();
    record["other_contacts"] = contactRecords();
    record["language"] = lookups_->_selectedLanguageId.toStdString();
    return record;
}

} // namespace customers
