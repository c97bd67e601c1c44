/*
 * Builds the two forms for a customer's service line and sends what they hold. Both forms share
 * ServiceLineFields, which keeps the chosen service, repeat code and dates beside their widgets
 * and turns them into one record with body(). The service choices load on their own after a form
 * is built, so the form must work before they arrive and also when they never do. A save goes
 * through submit() of the base, which the forms serve by overriding write() and the message parts.
 * After a request, write() also brings the cached service lines up to date, in a different way in
 * each form.
 */
#include "modules/customer/customer_service_screens.h"
#include "core/logging.h"
#include "Api/api_request.h"
#include "shared/assets/asset_names.h"
#include "shared/screen_parts/record_values.h"
#include "core/money.h"
#include "Api/crud_api.h"

#include "Api/api_types.h"
#include "core/clock.h"
#include "core/detach.h"
#include "modules/customer/customer_detail_parts.h"
#include "modules/customer/customer_form.h"
#include "modules/messages_errors/uploading_message.h"
#include "shared/forms/form_screen.h"
#include "shared/forms/input_lock.h"
#include "shared/components/components.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "shared/screen_parts/child_records.h"
#include "shared/screen_parts/screen_writes.h"
#include "ui/dialogs.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/style_roles.h"
#include "widgets/appBar/screen_bars.h"
#include "widgets/container/asset_image.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/formFields/labelled_dropdown.h"
#include "ui/text.h"

#include <QCheckBox>
#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace customers {

namespace {

using Check = CustomTextFormField::Validator;

// The check is attached only on the create form; the edit form gets an empty validator. The label
// doubles as the object name, so a field's object name differs between the two forms wherever
// their labels do.
CustomTextFormField* field(const QString& label, Check check, bool create)
{
    auto* f = new CustomTextFormField({.label = label, .validator = create ? std::move(check) : Check()});
    f->setObjectName(label);
    return f;
}

bool isDecimal(const QString& text)
{
    bool ok = false;
    text.toDouble(&ok);
    return ok && !text.trimmed().isEmpty();
}

// Whole numbers only: "3" passes, while "2.5" or a number beyond 64 bits gets the second message.
// The sign is not checked. A single space is not empty, so it also fails as an invalid number.
std::optional<QString> quantityRule(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("Please enter quantity");
    bool ok = false;
    text.toLongLong(&ok);
    return ok ? std::nullopt : std::optional<QString>(QStringLiteral("Please enter a valid number"));
}

// Empty text is caught first so that it gets its own message; anything else must read as a
// decimal, such as "12.50".
std::optional<QString> amountRule(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("Please enter amount");
    return isDecimal(text) ? std::nullopt : std::optional<QString>(QStringLiteral("Please enter a valid amount"));
}

// Empty text fails here too, with the same message as a wrong number, so both tax fields must be
// filled on the create form, with "0" if there is nothing to charge.
std::optional<QString> taxRule(const QString& text)
{
    return isDecimal(text) ? std::nullopt : std::optional<QString>(QStringLiteral("Please enter a valid tax"));
}

// A line's outcome: `storedText` plain, else `failedText` in red, 4 s each.
forms::OutcomeTeller outcomeTeller(QString storedText, QString failedText)
{
    // The texts are captured by value and the notice owner comes in as an argument, so the teller
    // holds nothing of the form that made it.
    return [storedText, failedText](const ui::NoticeOwner& where, const WriteOutcome& outcome) {
        ui::SnackBar bar;
        bar.text = outcome.stored() ? storedText : failedText;
        if (!outcome.stored()) {
            bar.background = ColorManager::material::red;
            bar.textColor = Qt::white;
        }
        bar.duration = std::chrono::seconds(4);
        ui::showSnackBar(where, std::move(bar));
    };
}

// A null amount empties the field and a string amount is kept exactly as the server wrote it.
// Other values go through the money helpers, and one they can't read as a number falls back to its
// plain JSON text.
QString amountText(const boost::json::value& amount)
{
    if (amount.is_null())
        return {};
    if (amount.is_string())
        return json::textOf(amount);
    const auto number = money::number(&amount);
    return number ? money::plain(*number) : json::textOf(amount);
}

} // namespace

boost::json::array ServiceLineFields::repeatOptions()
{
    boost::json::array out;
    // The position of a label is its code: "Monthly" is at index 3 and gets the id "3". Reordering
    // the labels would change the meaning of repeat values already stored, and the loop bound must
    // match their number.
    const char* labels[] = {"Once", "Daily", "Weekly", "Monthly", "Yearly"};
    for (int code = 0; code < 5; ++code) {
        boost::json::object item;
        // The id is a string because `repeat` and the dropdown's picked value are strings as well.
        item["id"] = std::to_string(code);
        item["name"] = labels[code];
        out.push_back(std::move(item));
    }
    return out;
}

ServiceLineFields::ServiceLineFields(bool create, QWidget* parent)
    : QWidget(parent)
    , create_(create)
{
    setObjectName(QStringLiteral("serviceLineFields"));
    // A new line starts today and ends tomorrow. These two dates drive the pickers, while body()
    // reads the text of the date fields.
    startDate = Clock::now().date();
    endDate = startDate.addDays(1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);
    serviceBox = new LabelledDropdown(create ? QStringLiteral("Select Service") : QStringLiteral("Service"));
    serviceError = ui::plainLabel();
    serviceError->setObjectName(QStringLiteral("serviceError"));
    ui::setRole(serviceError, "customer-error");
    serviceError->hide();
    repeatBox = new LabelledDropdown(create ? QStringLiteral("Select Repeat") : QStringLiteral("Repeat"));
    repeatBox->setItems(repeatOptions());
    // Selects the default "1", which is Daily; the edit form replaces it with the record's own
    // value.
    repeatBox->setValue(repeat);
    startDateField = field(QStringLiteral("Select Start Date"), {}, create);
    endDateField = field(QStringLiteral("Select End Date"), {}, create);
    quantityField = field(create ? QStringLiteral("Enter Quantity") : QStringLiteral("Quantity"), quantityRule, create);
    amountField = field(create ? QStringLiteral("Enter Amount") : QStringLiteral("Amount"), amountRule, create);
    taxField = field(create ? QStringLiteral("Enter Tax") : QStringLiteral("Tax"), taxRule, create);
    taxPercentageField = field(create ? QStringLiteral("Enter The Tax Percentage") : QStringLiteral("Tax Percentage"), taxRule, create);
    overrideAmountBox = new QCheckBox(QStringLiteral("Override Amount"));
    overrideTaxBox = new QCheckBox(QStringLiteral("Override Tax"));
    overrideAmountBox->setObjectName(QStringLiteral("overrideAmount"));
    overrideTaxBox->setObjectName(QStringLiteral("overrideTax"));
    // The order of this list is the order on screen. The widgets are created without a parent, and
    // adding them to the column makes this widget their owner.
    for (QWidget* w : std::initializer_list<QWidget*>{serviceBox, serviceError, repeatBox, startDateField, endDateField, quantityField,
                                                      amountField, taxField, taxPercentageField, overrideAmountBox, overrideTaxBox})
        column->addWidget(w);
    // Both date fields share these two callbacks, told apart by `start`. The end picker opens no
    // earlier than the current startDate, which keeps a picked end from falling before the start.
    dateFields(
        this, startDateField, endDateField,
        [this](bool start) {
            return ui::DatePick{.shown = QDateTime(start ? startDate : endDate, QTime(0, 0)),
                                .first = start ? CustomerForm::firstPickable() : startDate,
                                .last = CustomerForm::lastPickable(),
                                .objectName = start ? QStringLiteral("startDatePicker") : QStringLiteral("endDatePicker")};
        },
        [this](bool start, const QDate& day) { start ? pickStartDate(day) : pickEndDate(day); });
    // Only the create form shows the default dates; the edit form writes the stored texts itself.
    if (create) {
        startDateField->setText(dateText(startDate));
        endDateField->setText(dateText(endDate));
    }
    connect(serviceBox, &LabelledDropdown::picked, this, &ServiceLineFields::chooseService);
    connect(repeatBox, &LabelledDropdown::picked, this, [this](const QString& code) { repeat = code; });
}

void ServiceLineFields::setServices(boost::json::array choices)
{
    // The full entries are kept besides the dropdown items because chooseService() later needs
    // their "amount".
    services = std::move(choices);
    boost::json::array items;
    for (const auto& entry : services) {
        boost::json::object item;
        // at() throws on a missing key, so each choice must carry "id" and "fullname".
        item["id"] = entry.at("id");
        item["name"] = entry.at("fullname");
        items.push_back(std::move(item));
    }
    serviceBox->setItems(items);
    // The choices can arrive after serviceId was set, as on the edit form, so the selection is
    // applied again once the items exist.
    serviceBox->setValue(serviceId);
}

// Runs for a pick in the dropdown and can be called directly, which is why it sets the box as
// well. It replaces whatever was typed in Amount, so it must not be used merely to show a stored
// line.
void ServiceLineFields::chooseService(const QString& id)
{
    serviceId = id;
    serviceBox->setValue(id);
    serviceError->hide();
    // Ids are compared as text, so a numeric 7 matches "7". An id that is not in the list leaves
    // Amount as it was; with duplicate ids the last entry wins.
    for (const auto& entry : services)
        if (json::textOf(entry.at("id")) == id)
            amountField->setText(amountText(entry.at("amount")));
    overrideAmountBox->setChecked(false);
    overrideTaxBox->setChecked(false);
}

// Keeps the end from falling before the start. With 10 to 11 March, picking 20 March moves the end
// to 21 March, while picking 11 March leaves it, since a line may start and end on the same day.
void ServiceLineFields::pickStartDate(const QDate& date)
{
    if (!date.isValid() || date == startDate)
        return;
    startDate = date;
    startDateField->setText(dateText(date));
    // The next calendar day, whatever the length of the day.
    if (endDate < startDate) {
        endDate = startDate.addDays(1);
        endDateField->setText(dateText(endDate));
    }
}

// Does not compare with startDate itself; that limit comes from the picker's first selectable day.
void ServiceLineFields::pickEndDate(const QDate& date)
{
    if (!date.isValid() || date == endDate)
        return;
    endDate = date;
    endDateField->setText(dateText(date));
}

bool ServiceLineFields::validate()
{
    bool valid = true;
    // An empty choice list fails even with an id set, so nothing can be created until the services
    // have loaded. The edit form skips this check, and the error stays visible until
    // chooseService() hides it.
    if (create_ && (!serviceId || services.empty())) {
        serviceError->setText(QStringLiteral("Please select a service"));
        serviceError->show();
        valid = false;
    }
    // validate() stands before `&& valid` so that it runs for every field. The other way round,
    // the first failure would stop the later fields from showing their own errors.
    for (auto* f : {quantityField, amountField, taxField, taxPercentageField})
        valid = f->validate() && valid;
    return valid;
}

// Collects the current state of the widgets without checking it. The edit form also uses it as its
// picture of the filled form, so the same input must give the same record.
RecordMap ServiceLineFields::body(const QString& customerId) const
{
    RecordMap out;
    out["model"] = "CustomerService";
    out["customer_id"] = customerId.toStdString();
    out["override_amount"] = overrideAmountBox->isChecked() ? 1 : 0;
    out["override_tax"] = overrideTaxBox->isChecked() ? 1 : 0;
    // With no service chosen the key is still sent, as null.
    out["service_id"] = serviceId ? boost::json::value(serviceId->toStdString()) : boost::json::value(nullptr);
    // The keys cross over here: Tax goes out as "total" and Tax Percentage as "tax". With 5.00 in
    // Tax and 10 in Tax Percentage, the record holds total "5.00" and tax "10".
    out["total"] = taxField->text().toStdString();
    out["amount"] = amountField->text().toStdString();
    // The dates are taken from the field texts, so a stored date that nobody touched keeps its
    // stored spelling.
    out["start_date"] = startDateField->text().toStdString();
    out["end_date"] = endDateField->text().toStdString();
    out["tax"] = taxPercentageField->text().toStdString();
    out["quantity"] = quantityField->text().toStdString();
    out["repeat"] = repeat.toStdString();
    return out;
}

} // namespace customers

namespace {

// Outlives the create form: the customer's cached lines, then the opener's reload.
QCoro::Task<> refreshThenCallBack(QString dataKey, session::Work work, CustomerServiceCreateScreen::Callback onCreated)
{
    // The cached lines are refreshed to the end before the opener's reload starts. All parameters
    // are taken by value, so they live in the coroutine and not in the form.
    auto refresh = childrecords::refreshChildList(std::move(dataKey), work);
    co_await refresh;
    // Calling an empty std::function would throw, so an opener may leave the callback out.
    if (onCreated) {
        auto reload = onCreated();
        co_await reload;
    }
}

} // namespace

using customers::ServiceLineFields;

// ---- CustomerServiceCreateScreen

CustomerServiceCreateScreen::CustomerServiceCreateScreen(QString customerId, Callback onCreated, QWidget* parent)
    : FormScreen(parent)
    , customerId_(std::move(customerId))
    , onCreated_(std::move(onCreated))
    , fields_(new ServiceLineFields(true))
{
    setObjectName(QStringLiteral("CustomerServiceCreateScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new EditAppBar(QStringLiteral("New Customer Service")));
    auto* holder = new QWidget;
    // Page 0 is the form and page 1 the uploading message; setSaving() switches by these indexes,
    // so the order of the two addWidget calls matters.
    body_ = new QStackedLayout(holder);
    // The local button is also called `create`, so the method has to be reached through `this->`.
    auto* create = components::defaultButton([this] { detach(this->create()); }, QStringLiteral("Create"),
                                             {.height = 50, .isUpperCase = false});
    create->setObjectName(QStringLiteral("createButton"));
    auto* page = new QWidget;
    customers::scrollingForm(page, new QWidget, fields_, create);
    body_->addWidget(page);
    body_->addWidget(new UploadingMessage);
    column->addWidget(holder, 1);
    detach(fetchCustomerService());
}

// The guard covers a form closed during the request. A failed read leaves the list empty, and
// validate() then refuses to send.
QCoro::Task<> CustomerServiceCreateScreen::fetchCustomerService()
{
    QPointer<CustomerServiceCreateScreen> self(this);
    auto read = customers::fetchServiceChoices(api::storedToken());
    std::optional<boost::json::array> choices = co_await read;
    if (self && choices)
        fields_->setServices(std::move(*choices));
}

QCoro::Task<> CustomerServiceCreateScreen::create()
{
    return submit();
}

bool CustomerServiceCreateScreen::validate()
{
    return fields_->validate();
}

void CustomerServiceCreateScreen::setSaving(bool saving)
{
    FormScreen::setSaving(saving);
    // Returning to page 0 shows the same field widgets again, so the typed values survive a
    // refused request.
    body_->setCurrentIndex(saving ? 1 : 0);
}

QCoro::Task<WriteOutcome> CustomerServiceCreateScreen::write()
{
    RecordMap body = sending(fields_->body(customerId_));
    // The model and the parent's key and id have their own places in the child record, so the loop
    // below copies just the remaining keys into `fields`.
    childrecords::Child line;
    line.model = QStringLiteral("CustomerService");
    line.parentKey = QStringLiteral("customer_id");
    line.parentId = body.at("customer_id");
    for (const auto& [key, value] : body)
        if (key != "model" && key != "customer_id")
            line.fields[key] = value;
    // The form may be gone when the post answers: what comes after it is copied now.
    const QString dataKey = childrecords::firstPageKey(line);
    const session::Work work = session::Work::now();
    Callback onCreated = onCreated_;
    auto write = childrecords::send(line, api::storedToken());
    // From this await on, only locals may be used, since `this` may no longer exist.
    WriteOutcome outcome = co_await write;
    qCDebug(lcCustomers).noquote() << outcome.bodyText();
    if (!outcome.stored())
        qCDebug(lcCustomers).noquote() << QStringLiteral("Not created: ") +
                (outcome.message.isEmpty() ? outcome.bodyText() : outcome.message);
    // Whatever the outcome, the customer's cached lines are refreshed and the opener reloads; the form
    // answers and closes meanwhile, so this runs on its own.
    detach(refreshThenCallBack(dataKey, work, std::move(onCreated)));
    co_return outcome;
}

ui::WriteNotice CustomerServiceCreateScreen::notice() const
{
    return {.verb = QStringLiteral("create"),
            .subject = QStringLiteral("Customer Service"),
            .storedText = QStringLiteral("Customer Service is created successfully")};
}

// The user sees a fixed text on failure; the server's own message goes to the debug log in
// write(). The call is qualified because this member hides the free function of the same name.
forms::OutcomeTeller CustomerServiceCreateScreen::outcomeTeller() const
{
    return customers::outcomeTeller(QStringLiteral("Customer Service is created successfully"), QStringLiteral("Not created"));
}

// ---- CustomerServiceEditScreen

namespace {

// Title bar of the edit form. It knows nothing of navigation and just runs the callback it was
// given.
class CloseBar : public QWidget {
public:
    CloseBar(const QString& title, std::function<void()> onClose)
    {
        setFixedHeight(80);
        forms::keepInput(this); // Close stays usable while the form saves
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 12, 0);
        auto* close = new QToolButton;
        close->setObjectName(QStringLiteral("closeForm"));
        close->setAccessibleName(QStringLiteral("Close"));
        close->setIcon(ui::materialIcon(ui::MaterialIcon::Close, Qt::white));
        close->setIconSize(QSize(26, 26));
        close->setAutoRaise(true);
        connect(close, &QToolButton::clicked, this, std::move(onClose));
        auto* text = ui::plainLabel(title);
        text->setAlignment(Qt::AlignCenter);
        text->setFont(styles::dmSansFont(20, 600));
        ui::setRole(text, "customer-sheet-title");
        row->addWidget(close);
        row->addWidget(text, 1);
        // An empty space as wide as the close button balances the row, so the title is centred on
        // the bar and not on what the button leaves over.
        row->addSpacing(close->sizeHint().width());
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), ColorManager::mainColorDark); }
};

} // namespace

CustomerServiceEditScreen::CustomerServiceEditScreen(QString customerId, RecordMap serviceLine, QWidget* parent)
    : FormScreen(parent)
    , customerId_(std::move(customerId))
    , fields_(new ServiceLineFields(false))
{
    // Must come before the code below that dereferences edited(); write() depends on it too.
    setEdited(std::move(serviceLine));
    setSendRules(sendRules());
    setObjectName(QStringLiteral("CustomerServiceEditScreen"));
    update_ = components::defaultButton([this] { detach(updateCustomerService()); }, QStringLiteral("Update"),
                                        {.height = 50, .isUpperCase = false});
    update_->setObjectName(QStringLiteral("updateButton"));
    update_->setIcon(ui::materialIcon(ui::MaterialIcon::Refresh, Qt::white));
    setSaveControl(update_);
    customers::scrollingForm(this,
                             new CloseBar(QStringLiteral("Edit Customer Service"),
                                          [this] {
                                              // Without a navigator around the form, Close does
                                              // nothing.
                                              if (auto* navigator = ui::Navigator::of(this))
                                                  navigator->removeRouteOf(this);
                                          }),
                             fields_, update_);
    detach(fetchCustomerService());
    const RecordMap& line = *edited();
    // The record's values are written straight into the fields. Going through chooseService()
    // would overwrite the stored amount and clear both override boxes.
    const auto text = [&line](std::string_view key) { return customers::textOf(line, key); };
    fields_->startDateField->setText(text("start_date"));
    fields_->endDateField->setText(text("end_date"));
    fields_->quantityField->setText(text("quantity"));
    fields_->amountField->setText(text("amount"));
    // Mirrors the crossing in body(): "total" fills Tax and "tax" fills Tax Percentage.
    fields_->taxField->setText(text("total"));
    fields_->taxPercentageField->setText(text("tax"));
    // A record without this key leaves serviceId unset, and body() then sends null. The dropdown
    // shows the service once setServices() has run.
    if (line.contains("service_id"))
        fields_->serviceId = text("service_id");
    fields_->repeat = text("repeat");
    fields_->repeatBox->setValue(fields_->repeat);
    fields_->overrideTaxBox->setChecked(isFlagSet(line, "override_tax"));
    fields_->overrideAmountBox->setChecked(isFlagSet(line, "override_amount"));
    // Has to stay last: it hands over body() as the measure of the filled form, which
    // keepUntouched() relies on in write(). A field set after this point would look like a change
    // by the user.
    filled([this] { return fields_->body(customerId_); });
}

// If the choices can't be read, serviceId keeps the record's value, so an update still sends the
// stored service.
QCoro::Task<> CustomerServiceEditScreen::fetchCustomerService()
{
    QPointer<CustomerServiceEditScreen> self(this);
    auto read = customers::fetchServiceChoices(api::storedToken());
    std::optional<boost::json::array> choices = co_await read;
    if (self && choices)
        fields_->setServices(std::move(*choices));
}

QCoro::Task<> CustomerServiceEditScreen::updateCustomerService()
{
    return submit();
}

QCoro::Task<WriteOutcome> CustomerServiceEditScreen::write()
{
    const QString customerId = customerId_; // the form may be gone when the post answers
    const session::Work work = session::Work::now();
    CrudApi::Post post;
    post.path = QStringLiteral("editNote");
    const RecordMap& serviceLine = *edited();
    // The record's id travels in the query and not in the body; a record without one sends the
    // text "null".
    post.query.addQueryItem(QStringLiteral("id"), serviceLine.contains("id") ? json::textOf(serviceLine.at("id")) : QStringLiteral("null"));
    RecordMap body = fields_->body(customerId_);
    // A stored value goes back as stored while its field shows what it showed when filled.
    keepUntouched(body);
    post.body = sending(std::move(body));
    auto request = CrudApi::post(api::storedToken(), std::move(post));
    WriteOutcome outcome = co_await request;
    qCDebug(lcCustomers).noquote() << outcome.bodyText();
    // A refused update changed nothing on the server, so the cache is left alone, unlike after a
    // create, where the refresh runs for either outcome.
    if (!outcome.stored())
        co_return outcome;
    // The customer's cached lines follow the change before the details screen reads them again.
    auto refresh = childrecords::refreshChildList(
        ChildDataKey(QStringLiteral("CustomerService"), QStringLiteral("customer_id"), customerId, 1), work);
    // Awaited here, not detached, so the caller gets the outcome only after the cached lines have
    // been refreshed.
    co_await refresh;
    co_return outcome;
}

ui::WriteNotice CustomerServiceEditScreen::notice() const
{
    return {.verb = QStringLiteral("update"),
            .subject = QStringLiteral("Customer Service"),
            .storedText = QStringLiteral("Customer Service is saved successfully")};
}

forms::OutcomeTeller CustomerServiceEditScreen::outcomeTeller() const
{
    return customers::outcomeTeller(QStringLiteral("Customer Service is saved successfully"), QStringLiteral("Not updated"));
}

// The keys are the ones ServiceLineFields::body() writes, so a key added or renamed there belongs
// here as well. The table is built on first use and lives until the program ends, which keeps the
// returned reference valid.
const forms::SendRules& CustomerServiceEditScreen::sendRules()
{
    static const forms::SendRules rules = {
        {"model", forms::Sent::Own},         {"customer_id", forms::Sent::Own},   {"override_amount", forms::Sent::Flag},
        {"override_tax", forms::Sent::Flag}, {"service_id", forms::Sent::Choice}, {"total", forms::Sent::Text},
        {"amount", forms::Sent::Text},       {"start_date", forms::Sent::Text},   {"end_date", forms::Sent::Text},
        {"tax", forms::Sent::Text},          {"quantity", forms::Sent::Text},     {"repeat", forms::Sent::Choice},
    };
    return rules;
}
