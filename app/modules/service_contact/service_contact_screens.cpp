/*
 * Shows one service contact and provides the form that creates or edits one. The create and edit
 * screens share a base form, which builds the fields, checks them and turns them into a record;
 * the subclasses differ in the id they send and in the edit's send rules. A save runs through
 * submit() of the form base, with write() making the request, showOutcome() keeping the record the
 * server answered in answered_, and finish() opening the details on it. The three have to run in
 * that order, since each relies on what the one before left in answered_.
 */
#include "modules/service_contact/service_contact_screens.h"
#include "core/logging.h"
#include "Api/api_request.h"
#include "shared/forms/form_screen.h"

#include "Api/crud_api.h"
#include "core/detach.h"
#include "core/json.h"
#include "modules/service_contact/service_contact_view_screen.h"
#include "shared/components/components.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/outcome_messages.h"
#include "widgets/actions/send_fax_using_number_widget.h"
#include "widgets/actions/send_sms_using_number_widget.h"
#include "widgets/appBar/screen_bars.h"
#include "widgets/container/custom_container_border.h"
#include "widgets/drawer/cubit_app_scope.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "shared/forms/edit_forms.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

const QColor contactBoxBorder = ColorManager::primaryBTNColorYellow;
// Shared by create, edit and the notices, so that the three speak of the same model.
const QString contactModel = QStringLiteral("ServicesContacts");

// Returns the label it was given, so that naming fits inside a nested call. The name is what
// shown() searches by.
QLabel* contactNamed(QLabel* label, const QString& name)
{
    label->setObjectName(name);
    return label;
}

} // namespace

// ---- ServiceContactDetailsScreen

ServiceContactDetailsScreen::ServiceContactDetailsScreen(boost::json::object contact, QWidget* parent)
    : QWidget(parent)
    , contact_(std::move(contact))
{
    // A stored edit does not update these labels: onEdited replaces the screen with a new one
    // built from the stored record.
    auto* bar = new DetailsAppBar({
        .title = QStringLiteral("Service Contact Details"),
        .backScreenBuilder = [] { return new ServiceContactViewScreen; },
        .record = contact_,
        .editForm = [](const boost::json::object& contact) { return forms::openEdit(u"ServiceContactEditScreen", contact); },
        .onEdited = [this](const boost::json::object& stored) { forms::showFresh(this, new ServiceContactDetailsScreen(stored)); },
    });
    QVBoxLayout* column = entity::scrollingPage(this, bar, QStringLiteral("ServiceContactDetailsScreen"), 18, ColorManager::white);
    // Each value label is named after its caption, which ties it to shown(); a caption changed in
    // one place only would make the lookup come back empty.
    const auto text = [this](const char* key, const QString& name, int weight = 500) {
        return contactNamed(entity::label(json::textOr(contact_, key, QStringLiteral("N/A")), 15, weight), name);
    };
    column->addWidget(entity::box(QStringLiteral("Company Name"), text("company_name", QStringLiteral("Company Name"), 600),
                                  contactBoxBorder, Qt::AlignHCenter));
    column->addSpacing(16);
    column->addWidget(
        entity::box(QStringLiteral("What For"), text("what_for", QStringLiteral("What For")), contactBoxBorder, Qt::AlignHCenter));
    column->addSpacing(16);
    column->addWidget(entity::label(QStringLiteral("Contact Information"), 16, 700), 0, Qt::AlignHCenter);
    column->addSpacing(8);
    column->addWidget(entity::box(QStringLiteral("Name"), text("contact_name", QStringLiteral("Name")), contactBoxBorder));
    column->addSpacing(8);
    column->addWidget(entity::box(QStringLiteral("Email"), text("email", QStringLiteral("Email")), contactBoxBorder));
    column->addSpacing(8);
    // Phone and fax fall back to empty text rather than "N/A", because the same string also goes
    // to the send action beside it, where "N/A" would be taken for a number.
    const QString phone = json::textOr(contact_, "phone", QString());
    column->addWidget(entity::box(QStringLiteral("Phone"),
                                  entity::pairRow(contactNamed(entity::label(phone, 15, 700), QStringLiteral("Phone")),
                                                  new SendSmsUsingNumberWidget(phone, QStringLiteral("contact"))),
                                  contactBoxBorder));
    column->addSpacing(8);
    const QString fax = json::textOr(contact_, "fax_number", QString());
    column->addWidget(entity::box(QStringLiteral("Fax number"),
                                  entity::pairRow(contactNamed(entity::label(fax, 15, 700), QStringLiteral("Fax number")),
                                                  new SendFaxUsingNumberWidget(fax, QStringLiteral("contacts"))),
                                  contactBoxBorder));
    column->addSpacing(8);
    column->addWidget(entity::box(QStringLiteral("Address"), text("address", QStringLiteral("Address")), contactBoxBorder));
    column->addStretch(1);
}

QString ServiceContactDetailsScreen::shown(const QString& caption) const
{
    // The search goes through all descendants, so the boxes may nest the label at any depth. An
    // unknown caption gives an empty string.
    const auto* label = findChild<QLabel*>(caption);
    return label ? label->text() : QString();
}

// ---- The forms

ServiceContactFormScreen::ServiceContactFormScreen(bool editing, const boost::json::object& contact, QWidget* parent)
    : FormScreen(parent)
    , editing_(editing)
    , id_(editing ? json::textOr(contact, "id", QString()) : QString())
{
    // editContactService() dereferences edited() without a check and relies on this call having
    // been made for every edit form.
    if (editing)
        setEdited(contact);
    auto* bar = new EditAppBar(editing ? QStringLiteral("Edit Service Contact") : QStringLiteral("New Service Contact"));
    QVBoxLayout* column = entity::scrollingPage(
        this, bar, editing ? QStringLiteral("ServiceContactEditScreen") : QStringLiteral("ServiceContactCreateScreen"));
    column->setSpacing(16);

    // Builds a required field, adds it to the column at once and returns it, so the order of the
    // calls is the order on the page.
    const auto field = [column](const QString& label, const QString& message, const QString& name) {
        auto* field = new CustomTextFormField({.label = label, .validator = entity::required(message)});
        field->setObjectName(name);
        column->addWidget(field);
        return field;
    };
    company_ = field(QStringLiteral("Company Name"), QStringLiteral("Please enter a Company name"), QStringLiteral("companyField"));

    auto* whatForBox = new QWidget;
    auto* whatForColumn = new QVBoxLayout(whatForBox);
    whatForColumn->setContentsMargins(0, 0, 0, 0);
    whatForColumn->setSpacing(4);
    whatForColumn->addWidget(entity::label(QStringLiteral("what For"), 12, 500, ColorManager::mainColor));
    whatFor_ = new QPlainTextEdit;
    whatFor_->setObjectName(QStringLiteral("whatForField"));
    whatFor_->setAccessibleName(QStringLiteral("what For"));
    whatFor_->setFont(styles::dmSansFont(14));
    // Room for ten lines plus 12 pixels: a line spacing of 18 gives 192. The font has to be set
    // before this, as the height is worked out from its metrics.
    whatFor_->setFixedHeight(whatFor_->fontMetrics().lineSpacing() * 10 + 12);
    whatForColumn->addWidget(whatFor_);
    // The multi-line editor is not a CustomTextFormField and has no validator of its own, so its
    // message is a separate label that validate() shows and hides.
    whatForError_ = contactNamed(entity::label(QStringLiteral("Please enter a What For"), 12, 400, ColorManager::material::red700),
                                 QStringLiteral("whatForError"));
    whatForError_->hide();
    whatForColumn->addWidget(whatForError_);
    column->addWidget(whatForBox);

    contact_ = field(QStringLiteral("Contact Name"), QStringLiteral("Please enter a Contact name"), QStringLiteral("contactField"));
    email_ = field(QStringLiteral("Email"), QStringLiteral("Please enter an Email"), QStringLiteral("emailField"));
    phone_ = field(QStringLiteral("Phone"), QStringLiteral("Please enter a phone"), QStringLiteral("phoneField"));
    address_ = field(QStringLiteral("Address"), QStringLiteral("Please enter an address"), QStringLiteral("addressField"));

    // The casts run at the click, not here. During this constructor the object is not yet a create
    // or edit screen, and both casts would give null.
    send_ = new entity::SendButton(editing ? QStringLiteral("Save") : QStringLiteral("Create"), [this] {
        auto* edit = qobject_cast<ServiceContactEditScreen*>(this);
        if (edit)
            detach(edit->editContactService());
        else if (auto* create = qobject_cast<ServiceContactCreateScreen*>(this))
            detach(create->createContactService());
    });
    setSaveControl(send_);
    column->addWidget(send_);
    column->addStretch(1);

    if (editing) {
        // An absent value shows as a single space, which passes its check and goes back as it is.
        const auto text = [&contact](std::string_view key) {
            const auto* value = contact.if_contains(key);
            return !value || value->is_null() ? QStringLiteral(" ") : json::textOf(*value);
        };
        company_->setText(text("company_name"));
        whatFor_->setPlainText(text("what_for"));
        contact_->setText(text("contact_name"));
        email_->setText(text("email"));
        phone_->setText(text("phone"));
        address_->setText(text("address"));
        // Comes after the fields are set, so that a record read through this callback holds the
        // loaded values and not empty ones.
        filled([this] { return record(); });
    }
}

bool ServiceContactFormScreen::validate()
{
    // Both checks are run before they are combined. Joining the calls directly with && would skip
    // the second when the first fails, and the user would not see both messages at once. The text
    // is not trimmed, so a single space passes the check for What For.
    const bool fields = CustomTextFormField::validateForm(this);
    const bool whatFor = !whatFor_->toPlainText().isEmpty();
    whatForError_->setVisible(!whatFor);
    return fields && whatFor;
}

boost::json::object ServiceContactFormScreen::record() const
{
    // The same six keys appear in ServiceContactEditScreen::sendRules(); a key added here needs
    // its rule there.
    boost::json::object record;
    record["what_for"] = json::toJson(whatFor_->toPlainText());
    record["company_name"] = json::toJson(company_->text());
    record["contact_name"] = json::toJson(contact_->text());
    record["phone"] = json::toJson(phone_->text());
    record["email"] = json::toJson(email_->text());
    record["address"] = json::toJson(address_->text());
    // An untouched field goes back as stored.
    keepUntouched(record);
    return record;
}

QCoro::Task<> ServiceContactFormScreen::send(QString id)
{
    // While a save is under way the id stays as it is, so a second click cannot point id_ at
    // another record in the middle of a write. What the repeated request leads to is left to
    // submit().
    if (isSaving())
        return submit();
    id_ = std::move(id);
    return submit();
}

QCoro::Task<WriteOutcome> ServiceContactFormScreen::write()
{
    const QString token = api::storedToken();
    // Forgets the answer of an earlier save. The form stays open under the details and can be sent
    // again, and a later failure must not leave the old record behind for finish().
    answered_.reset();
    if (editing_)
        return CrudApi::edit(token, contactModel, id_, sending(record()));
    return CrudApi::create(token, contactModel, sending(record()));
}

ui::WriteNotice ServiceContactFormScreen::notice() const
{
    return editing_ ? ui::WriteNotice::updated(contactModel) : ui::WriteNotice::created(contactModel);
}

void ServiceContactFormScreen::showOutcome(const WriteOutcome& outcome)
{
    // The base handles the outcome first; what follows only picks out the record. A reply of
    // {"data": {"id": 7}} fills answered_, while {"data": null} leaves it empty and is logged,
    // although the save itself counts as stored.
    FormScreen::showOutcome(outcome);
    if (!outcome.stored())
        return;
    if (const auto* data = outcome.reply.if_contains("data"); data && data->is_object())
        answered_ = data->get_object();
    else
        qCWarning(lcVendors).noquote() << QStringLiteral("Error creating Services Contacts: the answer holds no record");
}

void ServiceContactFormScreen::finish(const boost::json::object& record)
{
    // Listeners are told of every finished save, with the record passed in. The details open only
    // when the server answered with a record, and they show that answer, not the form's input.
    emit stored(record);
    if (answered_)
        detach(components::navigateTo(this, new CubitAppScope(new ServiceContactDetailsScreen(*answered_))));
}

// With editing false, the empty contact is not read: id_ stays empty and the fields start blank.
ServiceContactCreateScreen::ServiceContactCreateScreen(QWidget* parent)
    : ServiceContactFormScreen(false, {}, parent)
{
}

QCoro::Task<> ServiceContactCreateScreen::createContactService()
{
    return send(QString());
}

ServiceContactEditScreen::ServiceContactEditScreen(boost::json::object contact, QWidget* parent)
    : ServiceContactFormScreen(true, contact, parent)
{
    // The base constructor has already filled the fields by now; the rules only matter once
    // something is sent.
    setSendRules(sendRules());
}

QCoro::Task<> ServiceContactEditScreen::editContactService()
{
    // The id is read from the edited record at each save; a record without one sends an empty id.
    return send(json::textOr(*edited(), "id", QString()));
}

const forms::SendRules& ServiceContactEditScreen::sendRules()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid.
    static const forms::SendRules rules = {
        {"what_for", forms::Sent::Text}, {"company_name", forms::Sent::Text}, {"contact_name", forms::Sent::Text},
        {"phone", forms::Sent::Text},    {"email", forms::Sent::Text},        {"address", forms::Sent::Text},
    };
    return rules;
}
