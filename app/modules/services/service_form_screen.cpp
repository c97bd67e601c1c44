/*
 * Runs the form for a new service and the form for an existing one from a single base class that
 * builds the widgets, checks the input and turns it into a JSON record. "Save" starts submit(),
 * and the subclasses supply the steps that differ: write() picks the create or the edit call,
 * notice() the wording, and finish() or outcomeTeller() what follows. In edit mode the constructor
 * registers the stored record first, fills the widgets from it and only then calls filled(), an
 * order that record() and ServiceEditScreen::write() depend on. The create form also carries the
 * list's refresh, which it runs on saving and on going back.
 */
#include "modules/services/service_form_screen.h"

#include "Api/crud_api.h"
#include "core/detach.h"
#include "core/json.h"
#include "Api/api_request.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "shared/screen_parts/html_text.h"
#include "ui/message_bar.h"
#include "ui/outcome_messages.h"
#include "ui/style_roles.h"
#include "widgets/appBar/screen_bars.h"
#include "widgets/container/custom_container_border.h"
#include "widgets/formFields/custom_text_form_field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The font has to be set before the height, because the height is computed from that font's
// metrics: with a line spacing of 18 pixels it is 18 * 10 + 12 = 192. The object name also serves
// as the accessible name.
QPlainTextEdit* longText(const QString& objectName)
{
    auto* edit = new QPlainTextEdit;
    edit->setObjectName(objectName);
    edit->setAccessibleName(objectName);
    edit->setFrameShape(QFrame::NoFrame);
    edit->setFont(styles::dmSansFont(14));
    // Up to ten lines before it scrolls.
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 10 + 12);
    ui::setRole(edit, "service-long-text");
    return edit;
}

} // namespace

// The token is read once, when the form is built, and used for the later write. The create form
// passes an empty object as the service, so the active flag starts from a record without that key.
ServiceFormScreen::ServiceFormScreen(Mode mode, const boost::json::object& service, QWidget* parent)
    : FormScreen(parent)
    , token_(api::storedToken())
    , mode_(mode)
    , activeFlag_(service, "active")
{
    const bool editing = mode == Mode::Edit;
    // ServiceEditScreen::write() dereferences edited() to get the id, so the edit form must
    // register its record here.
    if (editing)
        setEdited(service);
    auto* bar = new EditAppBar(editing ? QStringLiteral("Edit") : QStringLiteral("New Service"));
    QVBoxLayout* column = entity::scrollingPage(this, bar,
                                                editing ? QStringLiteral("ServiceEditScreen") : QStringLiteral("ServiceCreateScreen"));
    column->setSpacing(12);

    active_ = new QCheckBox;
    active_->setObjectName(QStringLiteral("activeBox"));
    active_->setAccessibleName(QStringLiteral("Active"));
    // Set before the signal is connected, so showing the initial state does not count as a change
    // to activeFlag_; only later toggles reach it.
    active_->setChecked(activeFlag_.checked());
    connect(active_, &QCheckBox::toggled, this, [this](bool on) { activeFlag_.setChecked(on); });
    auto* activeRow = new QHBoxLayout;
    QLabel* activeLabel = entity::label(QStringLiteral("Active"), 15, 600);
    if (editing) {
        activeRow->addWidget(active_);
        activeRow->addWidget(activeLabel);
    } else {
        activeRow->addWidget(activeLabel);
        activeRow->addWidget(active_);
    }
    activeRow->addStretch(1);
    column->addLayout(activeRow);

    name_ = new CustomTextFormField(
        {.label = QStringLiteral("Service Name"), .validator = entity::required(QStringLiteral("Please enter the service name"))});
    name_->setObjectName(QStringLiteral("nameField"));
    column->addWidget(name_);

    type_ = new QComboBox;
    type_->setObjectName(QStringLiteral("typeBox"));
    type_->setAccessibleName(QStringLiteral("Type"));
    type_->setMinimumHeight(44);
    type_->setPlaceholderText(QStringLiteral("Type"));
    // The edit form has an extra first entry with an empty value. A record without a type ends up
    // on it, because the lookup further down then searches for an empty string.
    if (editing)
        type_->addItem(QStringLiteral("Select an option"), QString());
    // Dereferencing the result of typeText() needs no check here: each value comes from
    // typeValues, the very list it searches.
    for (const QString& value : services::typeValues)
        type_->addItem(*services::typeText(value), value);
    column->addWidget(entity::label(QStringLiteral("Type"), 12, 500, ColorManager::mainColor));
    column->addWidget(type_);
    typeError_ = entity::label(QStringLiteral("Please select the service type"), 12, 400, ColorManager::material::red700);
    typeError_->setObjectName(QStringLiteral("typeError"));
    typeError_->hide();
    column->addWidget(typeError_);
    // The activated signal comes only from the user's choice, not from setCurrentIndex(), and also
    // when the same entry is picked again.
    connect(type_, &QComboBox::activated, typeError_, &QWidget::hide);

    amount_ = new CustomTextFormField({.label = QStringLiteral("Service Amount"), .validator = &ServiceFormScreen::checkAmount});
    amount_->setObjectName(QStringLiteral("amountField"));
    column->addWidget(amount_);
    category_ = new CustomTextFormField(
        {.label = QStringLiteral("Service Category"), .validator = entity::required(QStringLiteral("Please enter the service category"))});
    category_->setObjectName(QStringLiteral("categoryField"));
    column->addWidget(category_);

    description_ = longText(QStringLiteral("Description"));
    column->addWidget(entity::box(QStringLiteral("Description"), description_, ColorManager::material::grey));
    footer_ = longText(QStringLiteral("Invoice Footer"));
    column->addWidget(entity::box(QStringLiteral("Invoice Footer"), footer_, ColorManager::material::grey));

    // submit() is a coroutine task; it is detached because a button callback cannot wait for it.
    save_ = new entity::SendButton(QStringLiteral("Save"), [this] { detach(submit()); });
    setSaveControl(save_);
    column->addWidget(save_);
    column->addStretch(1);

    if (editing) {
        name_->setText(json::textOr(service, "name", QString()));
        amount_->setText(json::textOr(service, "amount", QString()));
        category_->setText(json::textOr(service, "category", QString()));
        const QString type = json::textOr(service, "type", QString());
        // The extra entry and the five types occupy indexes 0 to 5, so "weekly" is found at 3. An
        // unlisted value such as "hourly" gives -1, is appended as the seventh entry and selected
        // at 7 - 1 = 6.
        int at = type_->findData(type);
        if (at < 0) {
            // A type of the server's outside the five stays a choice under its own value and is kept.
            type_->addItem(type, type);
            at = type_->count() - 1;
        }
        type_->setCurrentIndex(at);
        // The editors hold plain text, so the stored HTML is converted on the way in; record()
        // relies on keepUntouched() to avoid sending the converted text for a field nobody
        // changed.
        description_->setPlainText(htmlToText(json::textOr(service, "description", QString())));
        footer_->setPlainText(htmlToText(json::textOr(service, "invoice_footer_text", QString())));
        // Comes after every widget is filled, so that a record built by this callback holds the
        // loaded values and not empty fields.
        filled([this] { return record(); });
    } else {
        // Index -1 means no choice: the box shows its placeholder and chosenType() returns none
        // until the user picks an entry.
        type_->setCurrentIndex(-1);
    }
}

// The pattern wants digits on both sides of the point and allows a leading minus: "12", "-3.5" and
// "0.50" pass, while ".5", "5.", "1,234" and "1e3" do not. Blanks count as text, so a lone space
// gets the number message and not the one for an empty field.
std::optional<QString> ServiceFormScreen::checkAmount(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("Please enter the service amount");
    // Sent as typed: only a plain decimal, which every reader takes the same way.
    static const QRegularExpression plainDecimal(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    if (!plainDecimal.match(text).hasMatch())
        return QStringLiteral("Please enter a valid number");
    return std::nullopt;
}

std::optional<QString> ServiceFormScreen::chosenType() const
{
    if (type_->currentIndex() < 0)
        return std::nullopt;
    return type_->currentData().toString();
}

// Runs both checks before combining them, so a bad text field does not keep the type message from
// appearing. The type needs its own check because the combo box is not a CustomTextFormField. The
// message is also hidden again here once a type is chosen.
bool ServiceFormScreen::validate()
{
    bool valid = CustomTextFormField::validateForm(this);
    const bool typed = chosenType().has_value();
    typeError_->setVisible(!typed);
    return valid && typed;
}

// Reads the current state of the widgets on each call. Its keys have to match those in
// ServiceEditScreen::sendRules(), so a new field belongs in both places.
boost::json::object ServiceFormScreen::record() const
{
    boost::json::object record;
    record["name"] = json::toJson(name_->text());
    // The edit form takes the value from activeFlag_, which was built from the stored record and
    // follows the box; a new service simply sends 1 or 0.
    record["active"] = mode_ == Mode::Edit ? activeFlag_.value() : boost::json::value(active_->isChecked() ? 1 : 0);
    record["description"] = json::toJson(description_->toPlainText());
    record["invoice_footer_text"] = json::toJson(footer_->toPlainText());
    record["type"] = json::toJson(chosenType().value_or(QString()));
    record["category"] = json::toJson(category_->text());
    record["amount"] = json::toJson(amount_->text());
    // An untouched field goes back as stored: a long text's plain text would lose its formatting.
    keepUntouched(record);
    return record;
}

// ---- ServiceCreateScreen

ServiceCreateScreen::ServiceCreateScreen(services::Refresh refresh, QWidget* parent)
    : ServiceFormScreen(Mode::Create, {}, parent)
    , refresh_(std::move(refresh))
{
}

QCoro::Task<WriteOutcome> ServiceCreateScreen::write()
{
    return CrudApi::create(token_, QStringLiteral("Service"), sending(record()));
}

ui::WriteNotice ServiceCreateScreen::notice() const
{
    return ui::WriteNotice::created(QStringLiteral("Service"));
}

// Without a refresh operation the base class finishes at once. Otherwise a detached coroutine
// waits for the list first, and the form may be destroyed during that wait.
void ServiceCreateScreen::finish(const boost::json::object& record)
{
    // The list fetches again before the form closes; the form stays in progress meanwhile.
    if (!refresh_) {
        ServiceFormScreen::finish(record);
        return;
    }
    // The lambda captures nothing and takes everything as parameters: parameters are copied into
    // the coroutine's frame, whereas captures would vanish with the temporary lambda at the first
    // suspension. The record is copied for the same reason, as the caller's reference may not
    // last.
    detach([](QPointer<ServiceCreateScreen> self, services::Refresh refresh, boost::json::object record) -> QCoro::Task<> {
        self->setSaving(true);
        QCoro::Task<> refreshing = refresh();
        co_await std::move(refreshing);
        // The guarded pointer is null if the form was destroyed during the refresh; there is then
        // nothing left to finish.
        if (!self)
            co_return;
        self->setSaving(false);
        self->ServiceFormScreen::finish(record);
    }(this, refresh_, record));
}

// Unlike finish(), this does not wait for the refresh: it is started and the form's route is
// removed right away.
ui::BackRequestHandler::Answer ServiceCreateScreen::backRequested()
{
    if (refresh_)
        detach(refresh_());
    if (auto* navigator = ui::Navigator::of(this))
        navigator->removeRouteOf(this);
    return Answer::Handled;
}

// ---- ServiceEditScreen

ServiceEditScreen::ServiceEditScreen(boost::json::object service, QWidget* parent)
    : ServiceFormScreen(Mode::Edit, service, parent)
{
    setSendRules(sendRules());
}

// The id comes from the registered record, since record() holds only the editable fields.
QCoro::Task<WriteOutcome> ServiceEditScreen::write()
{
    const QString id = entity::textOr(*edited(), "id", QString());
    return CrudApi::edit(token_, QStringLiteral("Service"), id, sending(record()));
}

ui::WriteNotice ServiceEditScreen::notice() const
{
    return ui::WriteNotice::updated(QStringLiteral("Service"));
}

// Wraps the base class's teller and adds a message bar for stored outcomes only; any other outcome
// gets just the base's report. The base teller is captured by value and the form itself is not
// captured, so this added step does not touch the form when it runs.
forms::OutcomeTeller ServiceEditScreen::outcomeTeller() const
{
    return [told = ServiceFormScreen::outcomeTeller()](const ui::NoticeOwner& where, const WriteOutcome& outcome) {
        told(where, outcome);
        if (!outcome.stored())
            return;
        ui::SnackBar bar;
        bar.text = QStringLiteral("Service updated successfully");
        bar.duration = std::chrono::seconds(4);
        ui::showSnackBar(where, std::move(bar));
    };
}

// The table is a function-local static, shared by all edit forms, so the returned reference stays
// valid after a form is gone.
const forms::SendRules& ServiceEditScreen::sendRules()
{
    static const forms::SendRules rules = {
        {"name", forms::Sent::Text},
        {"active", forms::Sent::Flag},
        {"description", forms::Sent::Stored, "the field shows the formatting as plain text"},
        {"invoice_footer_text", forms::Sent::Stored, "the field shows the formatting as plain text"},
        {"type", forms::Sent::Text},
        {"category", forms::Sent::Text},
        {"amount", forms::Sent::Text},
    };
    return rules;
}
