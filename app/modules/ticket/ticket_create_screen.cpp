#include "modules/ticket/ticket_create_screen.h"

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
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/outcome_messages.h"

#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ticketparts;

TicketCreateScreen::TicketCreateScreen(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TicketCreateScreen"));
    const TicketFormPage page = buildTicketForm(this, QStringLiteral("New Ticket"), TicketAttachments::Form::StaffCreate,
                                                QStringLiteral("Create"), QStringLiteral("createButton"));
    subject_ = page.texts.subject;
    content_ = page.texts.content;
    errors_.insert(QStringLiteral("Subject"), page.texts.subjectError);
    attachments_ = page.attachments;
    create_ = page.button;
    QWidget* choices = page.choices->parentWidget();
    for (const QString& label : {QStringLiteral("Employee"), QStringLiteral("Team"), QStringLiteral("Status"), QStringLiteral("Type"),
                                 QStringLiteral("Priority")}) {
        page.choices->addWidget(caption(label, choices));
        auto* box = new QComboBox(choices);
        box->setObjectName(label.toLower() + QStringLiteral("Field"));
        box->setAccessibleName(label);
        box->setPlaceholderText(QStringLiteral("Select ") + label);
        choices_.insert(label, box);
        page.choices->addWidget(box);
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

    detach(fetchLookup(QStringLiteral("Employee"), TicketLookups::employees));
    detach(fetchLookup(QStringLiteral("Team"), TicketLookups::teams));
    detach(fetchLookup(QStringLiteral("Status"), TicketLookups::statuses));
    detach(fetchLookup(QStringLiteral("Type"), TicketLookups::types));
    detach(fetchLookup(QStringLiteral("Priority"), TicketLookups::priorities));
}

QString TicketCreateScreen::errorOf(const QString& field) const
{
    const QLabel* label = errors_.value(field);
    return label && !label->isHidden() ? label->text() : QString();
}

RecordMap TicketCreateScreen::ticketBody(const boost::json::array& images, const boost::json::array& videos,
                                         const boost::json::array& files) const
{
    const auto chosen = [this](const char* label) {
        return choices_.value(QString::fromLatin1(label))->currentData().toString().toStdString();
    };
    RecordMap body;
    body["images"] = images;
    body["video"] = videos;
    body["files"] = files;
    body["subject"] = subject_->text().toStdString();
    body["content"] = content_->toPlainText().toStdString();
    body["employee_id"] = chosen("Employee");
    body["team_id"] = chosen("Team");
    body["list_status"] = chosen("Status");
    body["list_ticket_types"] = chosen("Type");
    body["priority"] = chosen("Priority");
    return body;
}

QCoro::Task<> TicketCreateScreen::fetchLookup(QString label, TicketLookupMember member)
{
    QPointer<TicketCreateScreen> self(this);
    auto load = TicketLookups::loadCatching(api::baseUrl(), member);
    auto items = co_await load;
    if (self && items)
        fillChoices(choices_.value(label), *items);
}

bool TicketCreateScreen::validate()
{
    const auto show = [this](const QString& field, const QString& message) { return showFieldError(errors_.value(field), message); };
    bool ok = checkSubject(subject_, errors_.value(QStringLiteral("Subject")));
    for (const char* label : {"Status", "Type"})
        ok = show(QString::fromLatin1(label),
                  choices_.value(QString::fromLatin1(label))->currentIndex() < 0 ? QStringLiteral("Field is required!") : QString()) &&
            ok;
    return ok;
}

void TicketCreateScreen::setCreating(bool creating)
{
    isCreating_ = creating;
    create_->setVisible(!creating);
    ring_->setVisible(creating);
}

QCoro::Task<> TicketCreateScreen::createTicket()
{
    if (isCreating_)
        co_return;
    QPointer<TicketCreateScreen> self(this);
    const QString token = api::storedToken();
    if (!validate()) {
        qCDebug(lcTickets) << "Form is not valid";
        co_return;
    }
    setCreating(true);
    // The progress dialog covers the form while the files go up.
    const auto cancel = std::make_shared<net::Cancellation>();
    QPointer<QWidget> progress = showProgress(this, QStringLiteral("Uploading files..."), QStringLiteral("creatingDialog"), cancel);
    auto uploading = uploadPicked(pickedUploads(*attachments_), token, uploaded_, UploadRules(), cancel);
    const UploadPass pass = co_await uploading;
    if (!self) {
        delete progress;
        co_return;
    }
    if (pass.stopped) {
        // Cancelled or stalled: nothing is created, and every input stays for another try.
        delete progress;
        setCreating(false);
        showStopped(this, pass.failure->outcome);
        co_return;
    }
    endCancel(progress);
    const QStringList& leftOut = pass.leftOut;
    // The dialog stays over the form until the create has an outcome: the form cannot be changed or
    // left half-way.
    auto creating = CrudApi::create(token, QStringLiteral("Ticket"), ticketBody(pass.results[0], pass.results[1], pass.results[2]));
    const WriteOutcome outcome = co_await creating;
    delete progress;
    if (!self)
        co_return;
    ui::showWriteOutcome(this, outcome, ui::WriteNotice::created(QStringLiteral("Ticket")));
    setCreating(false);
    if (!outcome.stored())
        co_return; // everything typed and picked stays for another try
    ui::SnackBar done;
    done.text = QStringLiteral("Ticket created successfully");
    ui::showSnackBar(this, std::move(done));
    showNotAttached(this, leftOut);
    if (auto* navigator = ui::Navigator::of(this))
        navigator->pop();
    emit created();
}
