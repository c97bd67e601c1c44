/*
 * Lets the user choose an organization number, a recipient and attachments, and sends them as a
 * fax. The choices live in optional fields, and the pickers only mirror them: a change sets the
 * field, then the picker is thrown away and built again from it. getOptions loads the lists and
 * then rebuilds both parts. Sending runs from validateForm through prepareFax, which gives the
 * stored path, to CrudApi::newFax and postFax.
 */
#include "modules/fax/fax_create_screen.h"

#include "Api/crud_api.h"
#include "core/detach.h"
#include "core/logging.h"
#include "Api/api_request.h"
#include "modules/fax/fax_attachments.h"
#include "modules/fax/fax_parts.h"
#include "shared/components/dropdowns.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/style_roles.h"
#include "ui/text.h"
#include "widgets/appBar/screen_bars.h"
#include "widgets/formFields/custom_text_form_field.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace faxsms;

namespace {

const QString manualSource = QStringLiteral("MANUAL");

// A recipient source that has a list of numbers. `items` points to the FaxOptions member with that
// list, so one loop in rebuildRecipient serves all sources; "MANUAL" has no entry because it uses
// the text field.
struct NumberList {
    QString source;
    QString label;
    boost::json::array FaxOptions::*items;
};

const NumberList numberLists[] = {
    {QStringLiteral("customers"), QStringLiteral("Customer Number"), &FaxOptions::customers},
    {QStringLiteral("leads"), QStringLiteral("Leads Number"), &FaxOptions::leads},
    {QStringLiteral("vendors"), QStringLiteral("Vendor Number"), &FaxOptions::vendors},
    {QStringLiteral("contacts"), QStringLiteral("Contact Number"), &FaxOptions::contacts},
};

QLabel* sectionLabel(const QString& text)
{
    auto* label = parts::plainLabel(text, 15, 700);
    ui::setRole(label, "fax-section-title");
    return label;
}

} // namespace

// The first entry is a prompt and counts as no choice. The others are sent as they stand in
// "remote_fax_source", and the sources in numberLists must match them letter for letter.
const QStringList FaxCreateScreen::faxToEntries{"Select Fax To", "customers", "contacts", "vendors", "leads", "MANUAL"};

FaxCreateScreen::FaxCreateScreen(std::optional<QString> remoteFaxNumber, std::optional<QString> recipientSource, QWidget* parent)
    : QWidget(parent)
    , token_(api::storedToken())
    , presetNumber_(std::move(remoteFaxNumber))
    , presetSource_(std::move(recipientSource))
{
    QVBoxLayout* page = parts::scrollingPage(this, new EditAppBar(QStringLiteral("New Fax")), QStringLiteral("FaxCreateScreen"));

    page->addWidget(sectionLabel(QStringLiteral("Organization")));
    organizationHolder_ = new QVBoxLayout;
    organizationHolder_->setContentsMargins(0, 0, 0, 0);
    page->addLayout(organizationHolder_);

    page->addWidget(sectionLabel(QStringLiteral("Recipient")));
    auto* faxToLabel = parts::plainLabel(QStringLiteral("Fax To"), 12, 500);
    ui::setRole(faxToLabel, "fax-field-caption");
    page->addWidget(faxToLabel);
    faxTo_ = new QComboBox(this);
    faxTo_->setObjectName(QStringLiteral("faxToBox"));
    faxTo_->setAccessibleName(QStringLiteral("Fax To"));
    faxTo_->addItems(faxToEntries);
    faxTo_->setPlaceholderText(QStringLiteral("Fax To"));
    // Adding items to an empty box selects the first one; -1 undoes that, so the placeholder
    // shows.
    faxTo_->setCurrentIndex(-1);
    faxTo_->setMinimumHeight(44);
    faxToLabel->setBuddy(faxTo_);
    page->addWidget(faxTo_);
    faxToError_ = parts::plainLabel(QStringLiteral("this field this required"), 12);
    faxToError_->setObjectName(QStringLiteral("faxToError"));
    ui::setRole(faxToError_, "fax-error");
    faxToError_->hide();
    page->addWidget(faxToError_);
    // `activated` comes only from the user, so rebuildRecipient can set the index without calling
    // chooseSource again. Index 3 chooses "vendors"; index 0, the prompt, clears the source.
    connect(faxTo_, &QComboBox::activated, this,
            [this](int index) { chooseSource(index <= 0 ? std::nullopt : std::optional<QString>(faxToEntries.value(index))); });

    numberHolder_ = new QVBoxLayout;
    numberHolder_->setContentsMargins(0, 0, 0, 0);
    page->addLayout(numberHolder_);
    manual_ = new CustomTextFormField({.label = QStringLiteral("Enter a phone"),
                                       .validator = [](const QString& text) -> std::optional<QString> {
                                           if (text.isEmpty())
                                               return QStringLiteral("This field is required");
                                           return std::nullopt;
                                       },
                                       .enabled = true,
                                       .maxLength = 255});
    manual_->setObjectName(QStringLiteral("manualField"));
    page->addWidget(manual_);

    attachments_ = new FaxAttachments(QStringLiteral("Click Here \n to attach images."), this);
    page->addWidget(attachments_);
    send_ = new SendControl([this] { detach(createNewFax()); }, this);
    page->addWidget(send_);
    page->addStretch(1);

    // Both are built once before the lists are there, and again by getOptions with the loaded
    // ones.
    rebuildOrganizationPicker();
    rebuildRecipient();
    detach(getOptions());
}

FaxCreateScreen::~FaxCreateScreen() = default;

QCoro::Task<> FaxCreateScreen::getOptions()
{
    QPointer<FaxCreateScreen> self(this);
    const RecordMap reply = co_await CrudApi::getFaxOptions(token_);
    if (!self)
        co_return;
    options_ = faxOptionsOf(reply);
    // The presets fill only what the user has not chosen while the lists were loading.
    if (!sourceTouched_)
        source_ = presetSource_;
    if (!numberTouched_)
        remote_ = presetNumber_;
    qCDebug(lcFaxSms).noquote() << "preset number:" << presetNumber_.value_or(QString());
    qCDebug(lcFaxSms).noquote() << "_selectedOption : " + source_.value_or(QString());
    optionsLoaded_ = true;
    rebuildOrganizationPicker();
    rebuildRecipient();
    // Emitted last, so a listener finds the lists, the presets and the new pickers in place.
    emit optionsReady();
}

void FaxCreateScreen::setOrganization(std::optional<QString> number)
{
    local_ = std::move(number);
    rebuildOrganizationPicker();
}

void FaxCreateScreen::chooseSource(std::optional<QString> source)
{
    // The old number belongs to the old source, so both count as touched. If the user picks
    // "vendors" while the lists load, a preset "leads" with its number is not brought back by
    // getOptions.
    sourceTouched_ = numberTouched_ = true;
    remote_.reset();
    source_ = std::move(source);
    faxToError_->hide();
    rebuildRecipient();
}

void FaxCreateScreen::setRecipientNumber(std::optional<QString> number)
{
    numberTouched_ = true;
    qCDebug(lcFaxSms).noquote() << "recipient number before:" << remote_.value_or(QString());
    remote_ = std::move(number);
    qCDebug(lcFaxSms).noquote() << "recipient number after:" << remote_.value_or(QString());
    rebuildRecipient();
}

void FaxCreateScreen::rebuildOrganizationPicker()
{
    // This can run from the callback of the very picker it replaces, so it relies on clearLayout
    // deleting later, not at once.
    ui::clearLayout(organizationHolder_);
    QPointer<FaxCreateScreen> self(this);
    organizationPicker_ = constants::buildSingleDropdown(
        this, options_.organization, QStringLiteral("Organization Number"),
        [self](std::optional<QString> id) {
            if (self)
                self->setOrganization(std::move(id));
        },
        local_);
    organizationPicker_->setObjectName(QStringLiteral("organizationPicker"));
    organizationHolder_->addWidget(organizationPicker_);
}

void FaxCreateScreen::rebuildRecipient()
{
    // A source that is not among the entries gives -1, and the box shows its placeholder.
    const int index = source_ ? int(faxToEntries.indexOf(*source_)) : -1;
    faxTo_->setCurrentIndex(index > 0 ? index : -1);

    ui::clearLayout(numberHolder_);
    numberPicker_ = nullptr;
    for (const NumberList& list : numberLists) {
        // An empty optional differs from every text, so without a source no list matches and
        // numberPicker_ stays null. The sources differ from each other, so at most one picker is
        // built.
        if (source_ != list.source)
            continue;
        QPointer<FaxCreateScreen> self(this);
        numberPicker_ = constants::buildSingleDropdown(
            this, options_.*list.items, list.label,
            [self](std::optional<QString> id) {
                if (self)
                    self->setRecipientNumber(std::move(id));
            },
            remote_);
        numberPicker_->setObjectName(QStringLiteral("numberPicker"));
        numberHolder_->addWidget(numberPicker_);
    }
    manual_->setVisible(source_ == manualSource);
}

bool FaxCreateScreen::validateForm()
{
    const bool sourceValid = source_ && !source_->isEmpty();
    faxToError_->setVisible(!sourceValid);
    // The typed number is checked only for "MANUAL"; for other sources the hidden field is not
    // validated at all.
    const bool manualValid = source_ != manualSource || manual_->validate();
    return sourceValid && manualValid;
}

QCoro::Task<> FaxCreateScreen::createNewFax()
{
    // A send under way ends this one at once, so repeated taps do not send the fax twice.
    if (send_->sending())
        co_return;
    if (!validateForm()) {
        parts::showNotice(this, QStringLiteral("Please fill in the fields."), parts::Notice::Warning);
        co_return;
    }
    // The typed number is sent only while the manual field is the one shown.
    std::optional<QString> remote = remote_;
    if (source_ == manualSource && !manual_->text().isEmpty())
        remote = manual_->text();
    // Filled before the first wait, so the fax carries the values that were just checked, even if
    // the form changes during the upload.
    RecordMap body;
    // Without a choice "local" is sent as the text "null", while the two recipient fields become a
    // JSON null.
    body["local"] = local_.value_or(QStringLiteral("null")).toStdString();
    body["remote_fax_source"] = source_ ? boost::json::value(source_->toStdString()) : boost::json::value(nullptr);
    body["remote"] = remote ? boost::json::value(remote->toStdString()) : boost::json::value(nullptr);
    QPointer<FaxCreateScreen> self(this);
    const std::optional<QString> faxPath = co_await prepareFax(this, attachments_, send_, token_);
    // Without a path prepareFax has already told the user why and ended the sending state, so
    // there is nothing left to do.
    if (!self || !faxPath)
        co_return;
    body["fax_path"] = faxPath->toStdString();
    // The path is known only after the upload, so the request is made here; postFax then waits for
    // its outcome.
    QCoro::Task<WriteOutcome> posting = CrudApi::newFax(std::move(body), token_);
    co_await postFax(this, attachments_, send_, std::move(posting));
}
