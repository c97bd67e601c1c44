/*
 * Shows the form for a new SMS chat and sends its message. The choices live in to_ (the
 * organization's phone), source_ (where the client's number comes from), from_ (the client's
 * number) and messageEmpty_; the handlers change these and end in updateSend(), which enables the
 * button through canSend(). Three lookups start with the form and fill the boxes in whatever order
 * they answer. A click runs sendMessage(), which hands over to submit(), while write() builds the
 * request from the same fields.
 */
#include "modules/sms_chat/SmsChat_create_screen.h"
#include "Api/api_request.h"
#include "Api/crud_api.h"

#include "Api/get_list_api.h"
#include "core/detach.h"
#include "core/json.h"
#include "modules/fax/fax_parts.h"
#include "modules/login/progress_indicator.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "shared/screen_parts/screen_writes.h"
#include "ui/navigator.h"
#include "ui/style_roles.h"
#include "widgets/appBar/screen_bars.h"
#include "widgets/container/asset_image.h"
#include "widgets/formFields/phone_number_field.h"
#include "ui/text.h"
#include "ui/locale_text.h"

#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace faxsms;

namespace {

// A labelled drop-down field: the label above the box, the box across the form's width.
QWidget* labelled(const QString& label, QComboBox* box)
{
    auto* field = new QWidget;
    auto* column = new QVBoxLayout(field);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = parts::plainLabel(label, 12, 500, field);
    ui::setRole(caption, "sms-caption");
    caption->setBuddy(box);
    // The side is picked here and marked absolute so that it is not mirrored a second time. The
    // field has no parent yet, so its direction is the application's.
    caption->setAlignment((field->isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
    column->addWidget(caption);
    column->addWidget(box);
    return field;
}

QComboBox* dropdown(const QString& label, QWidget* parent)
{
    // The one label serves as object name, accessible name and placeholder; the placeholder shows
    // while no entry is selected, at index -1.
    auto* box = new QComboBox(parent);
    box->setObjectName(label);
    box->setAccessibleName(label);
    box->setPlaceholderText(label);
    box->setMinimumHeight(44);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    box->setFont(styles::dmSansFont(14, 400));
    return box;
}

} // namespace

// Each pair is the id kept in source_ and the name shown. rebuildClient and the lookups compare
// against the ids as literals, so an id changed here has to be changed there too.
const QList<std::pair<QString, QString>> SmschatCreateScreen::sources{
    {QStringLiteral("customer"), QStringLiteral("Customers")}, {QStringLiteral("lead"), QStringLiteral("Leads")},
    {QStringLiteral("vendor"), QStringLiteral("Vendors")},     {QStringLiteral("contact"), QStringLiteral("Contact")},
    {QStringLiteral("manual"), QStringLiteral("Enter phone")},
};

SmschatCreateScreen::SmschatCreateScreen(std::optional<QString> clientPhone, std::optional<QString> clientPhoneSource, QWidget* parent)
    : FormScreen(parent)
    , source_(std::move(clientPhoneSource))
    , from_(std::move(clientPhone))
{
    parts::registerAssets();
    auto* bar = new EditAppBar(QStringLiteral("New Sms Chat"));
    QVBoxLayout* page = parts::scrollingPage(this, bar, QStringLiteral("SmschatCreateScreen"));

    organization_ = dropdown(QStringLiteral("Select Client Organization Phone"), this);
    // activated is sent for a choice by the user, not for an index set by code, so refilling a box
    // does not write back into the form's state.
    connect(organization_, &QComboBox::activated, this,
            [this](int index) { setOrganizationPhone(organization_->itemData(index).toString()); });
    page->addWidget(labelled(QStringLiteral("Select Client Organization Phone"), organization_));

    source_box_ = dropdown(QStringLiteral("Select Client Phone Source"), this);
    for (const auto& [id, name] : sources)
        source_box_->addItem(name, id);
    connect(source_box_, &QComboBox::activated, this, [this](int index) { setSource(source_box_->itemData(index).toString()); });
    page->addWidget(labelled(QStringLiteral("Select Client Phone Source"), source_box_));

    // An empty place held open in the page: rebuildClient changes what is in it without moving the
    // fields around it.
    clientHolder_ = new QVBoxLayout;
    clientHolder_->setContentsMargins(0, 0, 0, 0);
    page->addLayout(clientHolder_);

    message_ = new QPlainTextEdit(this);
    message_->setObjectName(QStringLiteral("messageField"));
    message_->setAccessibleName(QStringLiteral("Message"));
    message_->setPlaceholderText(ui::inReadingOrder(QStringLiteral("Enter your message here...")));
    message_->setFont(styles::dmSansFont(14, 400));
    // Grows with its text up to 12 lines.
    const auto fit = [this] {
        // The document of a QPlainTextEdit gives its height in lines, not pixels. With a line
        // spacing of 17, 3 lines make 3 * 17 + 24 = 75 pixels; 20 lines are held to 12, which
        // makes 228, and the rest scrolls.
        const int lines = std::clamp(int(message_->document()->size().height()), 1, 12);
        message_->setFixedHeight(lines * message_->fontMetrics().lineSpacing() + 24);
    };
    connect(message_, &QPlainTextEdit::textChanged, this, [this, fit] {
        // Set before updateSend(), which reads it through canSend(). The text is not trimmed, so a
        // message of spaces counts as filled in.
        messageEmpty_ = message_->toPlainText().isEmpty();
        fit();
        updateSend();
    });
    fit();
    page->addWidget(message_);

    sendSlot_ = new QStackedWidget(this);
    send_ = new QPushButton(QStringLiteral("Send SMS"), sendSlot_);
    send_->setObjectName(QStringLiteral("sendButton"));
    send_->setCursor(Qt::PointingHandCursor);
    send_->setFont(styles::dmSansFont(16, 600));
    send_->setMinimumHeight(48);
    ui::setRole(send_, "sms-send-button");
    send_->setIcon(assets::tintedIcon(QStringLiteral("faxsms/send.svg"), ColorManager::white, QSize(20, 20)));
    connect(send_, &QPushButton::clicked, this, [this] { detach(sendMessage()); });
    // The order in the stack matters: updateSend() picks index 0 for the button and index 1 for
    // the progress ring.
    sendSlot_->addWidget(send_);
    auto* progress = new QWidget(sendSlot_);
    auto* progressRow = new QVBoxLayout(progress);
    progressRow->addWidget(new ProgressIndicator(progress), 0, Qt::AlignCenter);
    sendSlot_->addWidget(progress);
    sendSlot_->setFixedHeight(56);
    page->addWidget(sendSlot_);
    page->addStretch(1);

    rebuildOrganization();
    // Called directly and not through setSource(), which would clear a client number handed to the
    // constructor. It ends in updateSend(), so the button and its stack have to exist by now.
    rebuildClient();
    updateSend();
    detach(fetchCustomers());
    detach(fetchLeads());
    detach(fetchOrgPhones());
}

SmschatCreateScreen::~SmschatCreateScreen() = default;

QCoro::Task<> SmschatCreateScreen::fetchOrgPhones()
{
    // The form may be closed before the answer comes; the pointer is then null and the coroutine
    // ends without touching a member. The other two lookups keep to the same rule.
    QPointer<SmschatCreateScreen> self(this);
    LookupList answer = co_await GetListApi::getOrgPhones(GetListApi::silent);
    if (!self)
        co_return;
    orgPhones_ = std::move(answer.items);
    rebuildOrganization();
}

QCoro::Task<> SmschatCreateScreen::fetchCustomers()
{
    QPointer<SmschatCreateScreen> self(this);
    LookupList answer = co_await GetListApi::getPhoneCustomers(GetListApi::silent);
    if (!self)
        co_return;
    // Kept whichever source is on show, so that a later switch to customers finds the list ready.
    customerPhones_ = std::move(answer.items);
    // Only the list on show is rebuilt: a typed number stays as the user sees it.
    if (source_ == QLatin1String("customer"))
        rebuildClient();
}

QCoro::Task<> SmschatCreateScreen::fetchLeads()
{
    QPointer<SmschatCreateScreen> self(this);
    LookupList answer = co_await GetListApi::getPhoneLeads(GetListApi::silent);
    if (!self)
        co_return;
    leadPhones_ = std::move(answer.items);
    if (source_ == QLatin1String("lead"))
        rebuildClient();
}

void SmschatCreateScreen::setOrganizationPhone(std::optional<QString> id)
{
    to_ = std::move(id);
    updateSend();
}

void SmschatCreateScreen::setSource(std::optional<QString> source)
{
    // A number belongs to the source it was picked from, so it goes before the switch. Picking the
    // same source again clears it as well, because activated is also sent for an unchanged choice.
    from_.reset();
    source_ = std::move(source);
    rebuildClient();
}

void SmschatCreateScreen::setClientPhone(std::optional<QString> phone)
{
    from_ = std::move(phone);
    updateSend();
}

bool SmschatCreateScreen::canSend() const
{
    // source_ is asked for here but write() does not put it in the body; it decides which client
    // field is shown.
    return to_ && from_ && source_ && !messageEmpty_;
}

void SmschatCreateScreen::rebuildOrganization()
{
    parts::fillLookupBox(organization_, orgPhones_, to_);
}

void SmschatCreateScreen::rebuildClient()
{
    {
        const QSignalBlocker block(source_box_);
        // Index -1 brings the placeholder back; findData also answers -1 for a source that is not
        // in the list.
        source_box_->setCurrentIndex(source_ ? source_box_->findData(*source_) : -1);
    }
    ui::clearLayout(clientHolder_);
    // Both pointers are dropped along with the old field, so at most one of them is set
    // afterwards: client_ for a list, phone_ for a typed number.
    client_ = nullptr;
    phone_ = nullptr;
    // An unset source_ equals neither text, so the holder then stays empty.
    if (source_ == QLatin1String("customer") || source_ == QLatin1String("lead")) {
        client_ = dropdown(QStringLiteral("Client"), this);
        parts::fillLookupBox(client_, source_ == QLatin1String("customer") ? customerPhones_ : leadPhones_, from_);
        connect(client_, &QComboBox::activated, this, [this](int index) { setClientPhone(client_->itemData(index).toString()); });
        clientHolder_->addWidget(labelled(QStringLiteral("Client"), client_));
    } else if (source_ == QLatin1String("manual")) {
        from_.reset(); // a new field shows no number, so none is sent
        phone_ = new PhoneNumberField({}, this);
        phone_->setObjectName(QStringLiteral("phoneField"));
        // The length check only warns: the server decides whether the number is usable.
        connect(phone_, &PhoneNumberField::numberChanged, this,
                [this](const QString& number) { setClientPhone(number.isEmpty() ? std::nullopt : std::optional<QString>(number)); });
        clientHolder_->addWidget(phone_);
    }
    // from_ may have been cleared here or in setSource(), so the button has to be judged again.
    updateSend();
}

void SmschatCreateScreen::updateSend()
{
    const bool enabled = canSend();
    send_->setEnabled(enabled);
    // During a save the button is hidden behind the progress ring, not disabled; its enabled state
    // keeps following the fields.
    sendSlot_->setCurrentIndex(isSaving() ? 1 : 0);
}

QCoro::Task<> SmschatCreateScreen::sendMessage()
{
    return submit();
}

QCoro::Task<WriteOutcome> SmschatCreateScreen::write()
{
    // The body is put together during the call itself, as this is no coroutine, so later typing
    // does not alter it. from_ and to_ hold values here because the button is enabled only while
    // canSend() is true. "from" carries the client's number and "to" the organization's.
    boost::json::object body;
    body["from"] = from_->toStdString();
    body["to"] = to_->toStdString();
    body["msg"] = message_->toPlainText().toStdString();
    CrudApi::Post post;
    post.path = QStringLiteral("sendMessageFromApp");
    post.body = sending(std::move(body));
    return CrudApi::post(api::storedToken(), std::move(post));
}

ui::WriteNotice SmschatCreateScreen::notice() const
{
    return ui::WriteNotice::created(QStringLiteral("SMS"));
}

void SmschatCreateScreen::setSaving(bool saving)
{
    // The base class goes first, since updateSend() asks isSaving() which side of the stack to
    // show.
    FormScreen::setSaving(saving);
    updateSend();
}

forms::OutcomeTeller SmschatCreateScreen::outcomeTeller() const
{
    // Made as the send starts: a message not sent once the form has gone is named, so nothing typed is lost.
    return [typed = message_->toPlainText()](const ui::NoticeOwner& where, const WriteOutcome& outcome) {
        qDebug().noquote() << (outcome.body.isEmpty() ? outcome.message : outcome.bodyText());
        if (outcome.stored())
            return;
        QString text = QStringLiteral("Failed to send the SMS. ") + outcome.sentence();
        // The typed text is added only if there was a screen and it has gone; while the form is
        // open, the message still stands in its field.
        if (where.hadScreen && !where.screen)
            text += QLatin1Char(' ') + ui::namingUnsent(typed);
        parts::showNotice(where, text, parts::Notice::Failure);
    };
}
