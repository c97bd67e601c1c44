/*
 * Fills the shared customer form from a stored record and turns it back into the body of an edit
 * request. The constructor hands the record to FormScreen, builds the form and starts three loads:
 * languages, the form's own fields and countries. Save stays held until initializeFields() has
 * added the stored address and contact rows. On a save, recordBody() takes what the form gives,
 * then puts back stored values the form could not show, using chosen_ to leave the user's picks
 * alone. write() posts that body, outcomeTeller() reports the outcome, and finish() closes this
 * screen and the one below it.
 */
#include "modules/customer/customer_edit_screen.h"
#include "core/logging.h"
#include "Api/api_request.h"
#include "shared/screen_parts/record_values.h"

#include "Api/get_list_api.h"
#include "ui/lookup_read.h"
#include "core/detach.h"
#include "modules/customer/customer_form.h"
#include "modules/customer/customer_lookups.h"
#include "shared/components/components.h"
#include "shared/forms/stored_rows.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "Api/crud_api.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/outcome_messages.h"
#include "widgets/address/address_widget.h"
#include "widgets/appBar/screen_bars.h"
#include "widgets/formFields/custom_text_form_field.h"

#include <QDebug>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QSet>
#include <QPushButton>
#include <QStackedLayout>

#include <algorithm>
#include <array>
#include <string_view>

using customers::CustomerForm;

namespace {

void fillError(const char* key)
{
    qCDebug(lcCustomers).noquote() << QStringLiteral("Error preparing fields: ") + QString::fromLatin1(key);
}

// A text value: the text; absent or null: empty; anything else: empty and logged.
QString textField(const RecordMap& record, const char* key)
{
    const auto* value = record.if_contains(key);
    if (!value || value->is_null())
        return {};
    if (!value->is_string()) {
        fillError(key);
        return {};
    }
    return json::textOf(*value);
}

// Like textField(), but keeps "no code" apart from an empty text: absent, null and non-text values
// give nullopt, which the form later sends as null.
std::optional<QString> codeField(const RecordMap& record, const char* key)
{
    const auto* value = record.if_contains(key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_string()) {
        fillError(key);
        return std::nullopt;
    }
    return json::textOf(*value);
}

// The entries of a stored list that rows show; a list element that is not an object is logged (a save
// sends it back in its place).
std::vector<boost::json::object> rowEntries(const RecordMap& record, const char* key)
{
    const auto* value = record.if_contains(key);
    // The array test comes first because get_array() needs an array. A list such as [{...}, 5]
    // logs its key once, however many elements are not objects; null or absent logs nothing.
    if (value && !value->is_null() &&
        (!value->is_array() || std::ranges::any_of(value->get_array(), [](const auto& entry) { return !entry.is_object(); })))
        fillError(key);
    return forms::rowEntries(record, key);
}

// A flag sent as 0 does not count as empty, so an unticked box is never mistaken for a field the
// form could not show.
bool sentEmpty(const boost::json::value& value)
{
    return value.is_null() || (value.is_string() && value.get_string().empty()) || (value.is_array() && value.get_array().empty());
}

// The lists whose entries appear as rows. keepUnshown() merges these element by element and leaves
// them out of its whole-value step.
constexpr std::array<std::string_view, 2> rowLists{"other_addresses", "other_contacts"};

// What the form could not show goes back as stored: a list element no row shows, in its place, and a
// stored value that is not a text where the form sends nothing and the user chose nothing (`chosen`).
// The lists are what the rows send: with every row removed, only the elements no row showed.
void keepUnshown(const RecordMap& stored, RecordMap& body, const QSet<QString>& chosen)
{
    // A list missing from the body, or one that is not an array, is passed over. The sent entries
    // are moved out and replaced by the merged list.
    for (std::string_view key : rowLists)
        if (auto* sent = body.if_contains(key); sent && sent->is_array())
            *sent = forms::withUnshown(stored, key, std::move(sent->get_array()));
    for (auto& [key, value] : body) {
        // The row lists must be skipped here: with every row removed the body holds [], which
        // counts as empty, and the stored array would come back whole. Keys in `chosen` are
        // skipped so that a province cleared by a country pick stays null.
        if (std::ranges::find(rowLists, std::string_view(key)) != rowLists.end() ||
            chosen.contains(QString::fromUtf8(key.data(), qsizetype(key.size()))))
            continue;
        // With a stored "unit" of 12 the field is empty and the form sends "", so 12 goes back. If
        // the user types "4", the sent text is not empty and "4" stays.
        if (const auto* before = stored.if_contains(key); before && !before->is_null() && !before->is_string() && sentEmpty(value))
            value = *before;
    }
}

void showFailure(const ui::NoticeOwner& where, const QString& text)
{
    ui::showSnackBar(where, {.text = text, .background = ColorManager::material::red});
}

} // namespace

CustomerEditScreen::CustomerEditScreen(RecordMap customer, QWidget* parent)
    : FormScreen(parent)
    , token_(api::storedToken())
    , lookups_(new CustomerLookups(this))
    , form_(new CustomerForm(CustomerForm::Kind::Edit, lookups_))
{
    // Must come before initializeFields(), which dereferences edited().
    setEdited(std::move(customer));
    setSendRules(sendRules());
    setObjectName(QStringLiteral("CustomerEditScreen"));
    auto* slot = new QWidget;
    saveSlot_ = new QStackedLayout(slot);
    save_ = components::defaultButton([this] { detach(save()); }, QStringLiteral("Save"), {.height = 50, .isUpperCase = false});
    save_->setObjectName(QStringLiteral("saveButton"));
    auto* ring = new QProgressBar;
    ring->setObjectName(QStringLiteral("savingIndicator"));
    // An empty range makes the bar a busy indicator with no percentage.
    ring->setRange(0, 0);
    ring->setTextVisible(false);
    ring->setMaximumHeight(8);
    // The order sets the indexes setSaving() uses: 0 is the button, 1 the progress bar.
    saveSlot_->addWidget(save_);
    saveSlot_->addWidget(ring);
    setSaveControl(save_);
    // Held before the loads start: a QCoro task runs at once up to its first real suspension, so
    // with no stored addresses initializeFields() can reach its release() inside this constructor.
    hold(storedRows);
    customers::scrollingForm(this, new EditAppBar(QStringLiteral("Edit Customer")), form_, slot);
    connect(form_, &CustomerForm::countryPicked, this, [this](const QString& code) {
        // A picked country clears the province: the stored one no longer goes back.
        chosen_ << QStringLiteral("country") << QStringLiteral("prov");
        detach(lookups_->fetchProvinces(code));
    });

    detach(fetchLanguages());
    detach(initializeFields());
    detach(lookups_->fetchCountries());
}

// Raises the loading flag, reads the languages and lowers it again. Each changed() makes the form
// refresh its boxes and its busy bar, so the flag and the list are set before the signal goes out.
QCoro::Task<> CustomerEditScreen::fetchLanguages()
{
    // The screen may be destroyed while the read is pending. The pointer then turns null, and the
    // coroutine returns without touching members.
    QPointer<CustomerEditScreen> self(this);
    lookups_->lookupsLoading = true;
    emit lookups_->changed();
    auto read = GetListApi::fetchLanguages(ui::speaksOn(this));
    const LookupList list = co_await read;
    if (!self)
        co_return;
    lookups_->languages = list.items;
    lookups_->lookupsLoading = false;
    emit lookups_->changed();
}

// Sets the single fields first, without waiting, then the rows, which may have to wait for the
// countries. Save is released at the end, also when both lists are empty.
QCoro::Task<> CustomerEditScreen::initializeFields()
{
    QPointer<CustomerEditScreen> self(this);
    CustomerForm& f = *form_;
    const RecordMap& r = *edited();
    // Only an integer is taken. Anything else, a text of digits included, leaves accountId_ unset,
    // and recordBody() then sends the stored value as it is.
    if (const auto* account = r.if_contains("account_id"); account && account->is_int64()) {
        accountId_ = account->get_int64();
        f.accountIdField->setText(QString::number(*accountId_));
    } else {
        fillError("account_id");
    }
    f.setRemoteAccess(isFlagSet(r, "remote_access"));
    f.usernameField->setText(textField(r, "username"));
    // The cache holds no password, and the form never shows one: an empty field keeps the stored one.
    f.setBillingActive(isFlagSet(r, "activate"));
    const auto* frequency = r.if_contains("billing_frequency");
    // Absent or null means "ondemand". A value that is not a text gives an empty code, which shows
    // no billing type and lets recordBody() send the stored one back.
    f.setBillingFrequency(!frequency || frequency->is_null() ? QStringLiteral("ondemand") : textField(r, "billing_frequency"));
    f.startDateField->setText(textField(r, "billing_start_date"));
    f.endDateField->setText(textField(r, "billing_end_date"));
    f.customerSalutation = textField(r, "salutation");
    QStringList choices = customers::salutationCodes();
    // A stored code outside the standard six, say "mrs", becomes an extra choice so the box can
    // show it. An absent salutation reads as empty text and is added the same way.
    if (!choices.contains(*f.customerSalutation))
        choices.append(*f.customerSalutation);
    f.setSalutationChoices(choices);
    f.setBusiness(isFlagSet(r, "is_business"));
    f.organizationNameField->setText(textField(r, "organization_name"));
    f.departmentField->setText(textField(r, "department"));
    f.nameField->setText(textField(r, "name"));
    f.emailField->setText(textField(r, "email"));
    f.phoneField->setText(textField(r, "phone"));
    f.unitField->setText(textField(r, "unit"));
    f.addressField->setText(textField(r, "address"));
    f.selectedCountry = codeField(r, "country");
    f.selectedProv = codeField(r, "prov");
    f.postalField->setText(textField(r, "postal"));
    f.cityField->setText(textField(r, "city"));
    lookups_->_selectedLanguageId = textField(r, "language");
    // The country, province and language were set as plain members, which does not move the boxes;
    // this call shows them.
    f.refreshLookups();
    // Handed over once the single fields are filled and before any row is added. The callable
    // builds a body from the form as it stands when called.
    filled([this] {
        RecordMap sent = recordBody();
        sent.erase("billing_frequency"); // no billing type picked stands for "ondemand", whatever is stored
        return sent;
    });

    // Both lists are copied out before the wait below, so nothing after it reads the record again.
    const std::vector<boost::json::object> addresses = rowEntries(r, "other_addresses");
    const std::vector<boost::json::object> contacts = rowEntries(r, "other_contacts");
    // An address row takes its countries when it is built, so they are fetched first if none are
    // there yet. Contacts need no lookup but are added after the same wait.
    if (!addresses.empty() && lookups_->countries.empty()) {
        auto countries = lookups_->fetchCountries();
        co_await countries;
        if (!self)
            co_return;
    }
    // The stored entry is kept with its row; addressRecords() and contactRecords() later pass the
    // row to forms::entryOf() to build what is sent.
    for (const auto& address : addresses)
        forms::keepEntry(f.addAddressWidget(&address), address);
    for (const auto& contact : contacts)
        forms::keepEntry(f.addContactPersonWidget(contact), contact);
    release(storedRows);
}

// Builds the body in layers, each working on the one before: the form's record, then the stored
// values it could not show, then keepUntouched(). "id" and "model" are set first because the
// object keeps insertion order.
RecordMap CustomerEditScreen::recordBody() const
{
    RecordMap body;
    const RecordMap& customer = *edited();
    const auto* id = customer.if_contains("id");
    // A record without an "id" sends the text "null", not a JSON null.
    body["id"] = id ? json::stdTextOf(*id) : std::string("null");
    body["model"] = "Customer";
    const auto* stored = customer.if_contains("account_id");
    // The parsed number wins, then the stored value in whatever type it has, then null.
    const boost::json::value account = accountId_ ? boost::json::value(*accountId_) : stored ? *stored : boost::json::value(nullptr);
    for (auto& [key, value] : form_->customerRecord(account))
        body[key] = std::move(value);
    // No billing type picked stands for "ondemand"; a stored one the form could not read goes back.
    if (form_->billingFrequency.isEmpty())
        if (const auto* stored = customer.if_contains("billing_frequency"); stored && !stored->is_null() && !stored->is_string())
            body["billing_frequency"] = *stored;
    keepUnshown(customer, body, chosen_);
    keepUntouched(body);
    return body;
}

// The base class goes first, then the slot shows the bar while saving and the button again
// afterwards.
void CustomerEditScreen::setSaving(bool saving)
{
    FormScreen::setSaving(saving);
    saveSlot_->setCurrentIndex(saving ? 1 : 0);
}

bool CustomerEditScreen::validate()
{
    return form_->validate();
}

QCoro::Task<WriteOutcome> CustomerEditScreen::write()
{
    // The values stored are read from the reply: only a record is its answer.
    return CrudApi::post(token_,
                         {.path = QStringLiteral("edit"), .body = sending(recordBody()), .refreshCache = true, .readsRecord = true});
}

// The returned callable captures nothing of the screen, so it does not depend on the screen still
// being open; where to show the message arrives as `where`.
forms::OutcomeTeller CustomerEditScreen::outcomeTeller() const
{
    return [](const ui::NoticeOwner& where, const WriteOutcome& outcome) {
        if (outcome.stored()) {
            qCDebug(lcCustomers).noquote() << QStringLiteral("Updated Successfully");
            return;
        }
        // The log gets the whole reply, or the message when the body is empty. The user sees
        // outcome.sentence() instead.
        const QString reply = outcome.body.isEmpty() ? outcome.message : outcome.bodyText();
        qCDebug(lcCustomers).noquote() << QStringLiteral("Failed to update customer: ") + reply;
        if (outcome.rateLimited)
            ui::showRateLimitMessage(where);
        else
            showFailure(where, QStringLiteral("Failed to update customer: ") + outcome.sentence());
    };
}

// Announces the stored record before closing, then removes up to two screens. With list, details
// and form open, the form is at 2 and the details at 1; both go and the list remains.
void CustomerEditScreen::finish(const boost::json::object& record)
{
    emit stored(record);
    // The form and the details screen below it close: the customer list shows again.
    ui::Navigator* navigator = ui::Navigator::of(this);
    if (!navigator)
        return;
    const QList<QWidget*> screens = navigator->screens();
    const qsizetype at = [&] {
        // Searched from the top down. An entry may be this screen or a widget that contains it.
        for (qsizetype i = screens.size() - 1; i >= 0; --i)
            if (screens[i] == this || screens[i]->isAncestorOf(this))
                return i;
        return qsizetype(-1);
    }();
    // Looked up before the form is removed, since its position is what finds the neighbour. It is
    // null when the form is the bottom entry or was not found.
    QWidget* below = at > 0 ? screens[at - 1] : nullptr;
    if (!navigator->removeRouteOf(this, forms::popValueOf(record)))
        return; // nowhere to close from: usable again (FormScreen)
    // The depth is read after the form has gone, so the screen below stays when it is the last one
    // left.
    if (below && navigator->depth() > 1)
        navigator->removeRouteOf(below, forms::popValueOf(record));
}

// Built once, on the first call. The list covers the keys recordBody() can send, so a key added to
// CustomerForm::customerRecord() needs its entry here too.
const forms::SendRules& CustomerEditScreen::sendRules()
{
    static const forms::SendRules rules = {
        {"id", forms::Sent::Own},
        {"model", forms::Sent::Own},
        {"account_id", forms::Sent::Choice},
        {"is_business", forms::Sent::Flag},
        {"organization_name", forms::Sent::Text},
        {"department", forms::Sent::Text},
        {"remote_access", forms::Sent::Flag},
        {"username", forms::Sent::Text},
        {"password", forms::Sent::Own, "the form never shows the stored one: an empty field sends none, so it stays"},
        {"activate", forms::Sent::Flag},
        {"billing_frequency", forms::Sent::Choice},
        {"billing_start_date", forms::Sent::Text},
        {"billing_end_date", forms::Sent::Text},
        {"salutation", forms::Sent::Choice},
        {"name", forms::Sent::Text},
        {"email", forms::Sent::Text},
        {"phone", forms::Sent::Text},
        {"unit", forms::Sent::Text},
        {"address", forms::Sent::Text},
        {"city", forms::Sent::Text},
        {"prov", forms::Sent::Choice},
        {"country", forms::Sent::Choice},
        {"postal", forms::Sent::Text},
        {"language", forms::Sent::Choice},
        {"other_addresses", forms::Sent::Own},
        {"other_addresses.id", forms::Sent::Stored, "a row does not show it"},
        {"other_contacts", forms::Sent::Own},
        {"other_contacts.id", forms::Sent::Stored, "a row does not show it"},
    };
    return rules;
}
