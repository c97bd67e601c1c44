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
#include "widgets/appBar/screen_bars.h"

#include <QComboBox>
#include <QDebug>
#include <QGuiApplication>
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
    QScrollArea* scroll = detailsPage(this);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, new EditAppBar(QStringLiteral("New Ticket"), this));
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("formBody"));
    body->setStyleSheet(QStringLiteral("QWidget#formBody { background: %1; }").arg(styles::css(ColorManager::white)));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    const auto error = [this, body](const QString& field) {
        QLabel* label = fieldError(field, body);
        errors_.insert(field, label);
        return label;
    };
    const SubjectAndContent texts = addSubjectAndContent(column, body);
    subject_ = texts.subject;
    content_ = texts.content;
    errors_.insert(QStringLiteral("Subject"), texts.subjectError);

    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    auto* media = new QWidget(body);
    auto* mediaColumn = new QVBoxLayout(media);
    mediaColumn->setContentsMargins(0, 0, 0, 0);
    mediaColumn->addWidget(heading(QStringLiteral("Media Support"), media));
    attachments_ = new TicketAttachments(TicketAttachments::Form::CustomerCreate, media);
    mediaColumn->addWidget(borderedBox(attachments_, QStringLiteral("mediaBox"), media));
    row->addWidget(media, 5, Qt::AlignBottom);
    auto* choices = new QWidget(body);
    auto* choiceColumn = new QVBoxLayout(choices);
    choiceColumn->setContentsMargins(0, 0, 0, 0);
    for (auto [label, box] : {std::pair{QStringLiteral("Type"), &type_}, std::pair{QStringLiteral("Priority"), &priority_}}) {
        choiceColumn->addWidget(caption(label, choices));
        *box = new QComboBox(choices);
        (*box)->setObjectName(label.toLower() + QStringLiteral("Field"));
        (*box)->setAccessibleName(label);
        (*box)->setPlaceholderText(QStringLiteral("Select ") + label);
        choiceColumn->addWidget(*box);
        choiceColumn->addWidget(error(label));
        choiceColumn->addSpacing(16);
    }
    row->addWidget(choices, 4, Qt::AlignBottom);
    column->addLayout(row);

    create_ = portalforms::wideButton(QStringLiteral("Create"), QStringLiteral("createButton"), body);
    column->addWidget(create_);
    ring_ = new ProgressIndicator(body);
    ring_->hide();
    column->addWidget(ring_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    scroll->setWidget(body);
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
    RecordMap body;
    boost::json::array stored;
    for (const QString& image : images)
        stored.emplace_back(image.toStdString());
    body["images"] = std::move(stored);
    body["subject"] = subject.toStdString();
    body["content"] = content.toStdString();
    body["priority"] = priority.toStdString();
    body["list_ticket_types"] = type.toStdString();
    return body;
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
