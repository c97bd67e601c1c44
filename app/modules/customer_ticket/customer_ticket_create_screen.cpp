#include "modules/customer_ticket/customer_ticket_create_screen.h"
#include "modules/customer_ticket/customer_ticket_form_parts.h"

#include "Api/api_request.h"
#include "Api/crud_api.h"
#include "Api/request_support.h"
#include "core/detach.h"
#include "core/json.h"
#include "modules/login/progress_indicator.h"
#include "modules/ticket/ticket_attachments.h"
#include "modules/ticket/ticket_detail_parts.h"
#include "modules/ticket/ticket_lookups.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/navigator.h"
#include "ui/outcome_messages.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace ticketparts;

CustomerTicketCreateScreen::CustomerTicketCreateScreen(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CustomerTicketCreateScreen"));
    const portalforms::FormPage page = portalforms::formPage(this, QStringLiteral("New Ticket"), Qt::AlignBottom);
    subject_ = page.texts.subject;
    content_ = page.texts.content;
    errors_.insert(QStringLiteral("Subject"), page.texts.subjectError);
    attachments_ = new TicketAttachments(TicketAttachments::Form::CustomerCreate, page.media);
    page.mediaColumn->addWidget(borderedBox(attachments_, QStringLiteral("mediaBox"), page.media));
    for (auto [label, box] : {std::pair{QStringLiteral("Type"), &type_}, std::pair{QStringLiteral("Priority"), &priority_}}) {
        page.choiceColumn->addWidget(caption(label, page.choices));
        *box = new QComboBox(page.choices);
        (*box)->setObjectName(label.toLower() + QStringLiteral("Field"));
        (*box)->setAccessibleName(label);
        (*box)->setPlaceholderText(QStringLiteral("Select ") + label);
        page.choiceColumn->addWidget(*box);
        QLabel* error = fieldError(label, page.choices);
        errors_.insert(label, error);
        page.choiceColumn->addWidget(error);
        page.choiceColumn->addSpacing(16);
    }

    create_ = portalforms::wideButton(QStringLiteral("Create"), QStringLiteral("createButton"), page.body);
    page.column->addWidget(create_);
    ring_ = new ProgressIndicator(page.body);
    ring_->hide();
    page.column->addWidget(ring_, 0, Qt::AlignHCenter);
    page.column->addStretch(1);
    connect(create_, &QPushButton::clicked, this, [this] { detach(createTicket()); });

    detach(fetchPriorityTicket());
    detach(fetchTypesTicket());
}

QString CustomerTicketCreateScreen::errorOf(const QString& field) const
{
    const QLabel* label = errors_.value(field);
    return label && !label->isHidden() ? label->text() : QString();
}

RecordMap CustomerTicketCreateScreen::ticketBody(const QStringList& images, const QString& subject, const QString& content,
                                                 const QString& priority, const QString& type)
{
    return portalforms::ticketRecord(images, subject, content, {{"priority", priority}, {"list_ticket_types", type}});
}

QCoro::Task<> CustomerTicketCreateScreen::fetchTypesTicket()
{
    QPointer<CustomerTicketCreateScreen> self(this);
    auto load = TicketLookups::loadCatching(api::baseUrl(), TicketLookups::types);
    auto items = co_await load;
    if (self && items)
        fillChoices(type_, *items);
}

QCoro::Task<> CustomerTicketCreateScreen::fetchPriorityTicket()
{
    QPointer<CustomerTicketCreateScreen> self(this);
    auto load = TicketLookups::loadCatching(api::baseUrl(), TicketLookups::priorities);
    auto items = co_await load;
    if (self && items)
        fillChoices(priority_, *items);
}

bool CustomerTicketCreateScreen::validate()
{
    const auto show = [this](const QString& field, const QString& message) {
        errors_.value(field)->setText(message);
        errors_.value(field)->setVisible(!message.isEmpty());
        return message.isEmpty();
    };
    bool ok = show(QStringLiteral("Subject"), subject_->text().isEmpty() ? QStringLiteral("Please enter a subject") : QString());
    ok = show(QStringLiteral("Type"), type_->currentIndex() < 0 ? QStringLiteral("Please select a type") : QString()) && ok;
    ok = show(QStringLiteral("Priority"), priority_->currentIndex() < 0 ? QStringLiteral("Please select a priority") : QString()) && ok;
    return ok;
}

void CustomerTicketCreateScreen::setCreating(bool creating)
{
    isCreating_ = creating;
    create_->setVisible(!creating);
    ring_->setVisible(creating);
}

QCoro::Task<> CustomerTicketCreateScreen::createTicket()
{
    if (isCreating_)
        co_return;
    QPointer<CustomerTicketCreateScreen> self(this);
    const QString token = api::storedToken();
    if (!validate()) {
        qDebug() << "Form is not valid";
        co_return;
    }
    setCreating(true);
    // The progress dialog covers the form while the pictures go up.
    QPointer<QDialog> dialog = new portalforms::ProgressDialog(this, QStringLiteral("Creating Ticket..."), QStringLiteral("creatingDialog"));
    auto uploading = portalforms::uploadPictures(attachments_->newImages(), token, portalforms::NoReply::LeaveOut, uploaded_);
    const portalforms::PictureRound pictures = co_await uploading;
    delete dialog;
    if (!self)
        co_return;
    auto creating = CrudApi::create(token, QStringLiteral("CustomerTicket"),
                                    ticketBody(pictures.stored, subject_->text(), content_->toPlainText(), priority_->currentData().toString(),
                                               type_->currentData().toString()));
    const WriteOutcome outcome = co_await creating;
    if (!self)
        co_return;
    ui::showWriteOutcome(this, outcome, ui::WriteNotice::created(QStringLiteral("CustomerTicket")));
    setCreating(false);
    if (!outcome.stored())
        co_return; // everything typed and picked stays for another try
    portalforms::showNotAttached(this, pictures.leftOut);
    if (auto* navigator = ui::Navigator::of(this))
        navigator->pop();
    emit created();
}
