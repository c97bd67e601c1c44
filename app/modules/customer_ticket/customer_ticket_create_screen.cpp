#include "modules/customer_ticket/customer_ticket_create_screen.h"

#include "Api/api_request.h"
#include "Api/crud_api.h"
#include "Api/request_support.h"
#include "core/detach.h"
#include "core/json.h"
#include "core/logging.h"
#include "modules/login/progress_indicator.h"
#include "modules/ticket/ticket_attachments.h"
#include "modules/ticket/ticket_detail_parts.h"
#include "modules/ticket/ticket_form_parts.h"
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
    const TicketFormPage page = buildTicketForm(this, QStringLiteral("New Ticket"), TicketAttachments::Form::CustomerCreate,
                                                QStringLiteral("Create"), QStringLiteral("createButton"), Qt::AlignBottom);
    subject_ = page.texts.subject;
    content_ = page.texts.content;
    errors_.insert(QStringLiteral("Subject"), page.texts.subjectError);
    attachments_ = page.attachments;
    create_ = page.button;
    QWidget* choices = page.choices->parentWidget();
    for (auto [label, box] : {std::pair{QStringLiteral("Type"), &type_}, std::pair{QStringLiteral("Priority"), &priority_}}) {
        page.choices->addWidget(caption(label, choices));
        *box = new QComboBox(choices);
        (*box)->setObjectName(label.toLower() + QStringLiteral("Field"));
        (*box)->setAccessibleName(label);
        (*box)->setPlaceholderText(QStringLiteral("Select ") + label);
        page.choices->addWidget(*box);
        QLabel* error = fieldError(label, choices);
        errors_.insert(label, error);
        page.choices->addWidget(error);
        page.choices->addSpacing(16);
    }
    ring_ = new ProgressIndicator(create_->parentWidget());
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
    return ticketRecord(images, subject, content, {{"priority", priority}, {"list_ticket_types", type}});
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
    const auto show = [this](const QString& field, const QString& message) { return showFieldError(errors_.value(field), message); };
    bool ok = checkSubject(subject_, errors_.value(QStringLiteral("Subject")));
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
        qCDebug(lcTickets) << "Form is not valid";
        co_return;
    }
    setCreating(true);
    // The progress dialog covers the form while the pictures go up.
    const auto cancel = std::make_shared<net::Cancellation>();
    QPointer<QWidget> progress = showProgress(this, QStringLiteral("Creating Ticket..."), QStringLiteral("creatingDialog"), cancel);
    UploadRules rules;
    rules.checkFilesFirst = true;
    auto uploading = uploadPicked(pickedUploads(*attachments_), token, uploaded_, rules, cancel);
    const UploadPass pictures = co_await uploading;
    delete progress;
    if (!self)
        co_return;
    if (pictures.stopped) {
        // Cancelled or stalled: nothing is created, and every input stays for another try.
        setCreating(false);
        showStopped(this, pictures.failure->outcome);
        co_return;
    }
    auto creating = CrudApi::create(token, QStringLiteral("CustomerTicket"),
                                    ticketBody(textsOf(pictures.results[0]), subject_->text(), content_->toPlainText(),
                                               priority_->currentData().toString(), type_->currentData().toString()));
    const WriteOutcome outcome = co_await creating;
    if (!self)
        co_return;
    ui::showWriteOutcome(this, outcome, ui::WriteNotice::created(QStringLiteral("CustomerTicket")));
    setCreating(false);
    if (!outcome.stored())
        co_return; // everything typed and picked stays for another try
    showNotAttached(this, pictures.leftOut);
    if (auto* navigator = ui::Navigator::of(this))
        navigator->pop();
    emit created();
}
