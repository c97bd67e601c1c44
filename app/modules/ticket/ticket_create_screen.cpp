#include "modules/ticket/ticket_create_screen.h"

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
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/outcome_messages.h"
#include "widgets/appBar/screen_bars.h"

#include <QComboBox>
#include <QDebug>
#include <QDialog>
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

TicketCreateScreen::TicketCreateScreen(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TicketCreateScreen"));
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
    attachments_ = new TicketAttachments(TicketAttachments::Form::StaffCreate, media);
    mediaColumn->addWidget(borderedBox(attachments_, QStringLiteral("mediaBox"), media));
    row->addWidget(media, 5, Qt::AlignTop);
    auto* choices = new QWidget(body);
    auto* choiceColumn = new QVBoxLayout(choices);
    choiceColumn->setContentsMargins(0, 0, 0, 0);
    for (const QString& label : {QStringLiteral("Employee"), QStringLiteral("Team"), QStringLiteral("Status"), QStringLiteral("Type"),
                                 QStringLiteral("Priority")}) {
        choiceColumn->addWidget(caption(label, choices));
        auto* box = new QComboBox(choices);
        box->setObjectName(label.toLower() + QStringLiteral("Field"));
        box->setAccessibleName(label);
        box->setPlaceholderText(QStringLiteral("Select ") + label);
        choices_.insert(label, box);
        choiceColumn->addWidget(box);
        choiceColumn->addWidget(error(label));
        choiceColumn->addSpacing(16);
    }
    row->addWidget(choices, 4, Qt::AlignTop);
    column->addLayout(row);

    create_ = new QPushButton(QStringLiteral("Create"), body);
    create_->setObjectName(QStringLiteral("createButton"));
    create_->setFixedHeight(46);
    create_->setCursor(Qt::PointingHandCursor);
    create_->setFont(styles::dmSansFont(15, 600));
    create_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px; }")
                               .arg(styles::css(ColorManager::mainColor), styles::css(ColorManager::white)));
    column->addWidget(create_);
    ring_ = new ProgressIndicator(body);
    ring_->hide();
    column->addWidget(ring_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    scroll->setWidget(body);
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
    const auto chosen = [this](const char* label) { return choices_.value(QString::fromLatin1(label))->currentData().toString().toStdString(); };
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
    const auto show = [this](const QString& field, const QString& message) {
        errors_.value(field)->setText(message);
        errors_.value(field)->setVisible(!message.isEmpty());
        return message.isEmpty();
    };
    bool ok = show(QStringLiteral("Subject"), subject_->text().isEmpty() ? QStringLiteral("Please enter a subject") : QString());
    for (const char* label : {"Status", "Type"})
        ok = show(QString::fromLatin1(label), choices_.value(QString::fromLatin1(label))->currentIndex() < 0 ? QStringLiteral("Field is required!") : QString()) && ok;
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
        qDebug() << "Form is not valid";
        co_return;
    }
    setCreating(true);
    // The progress dialog covers the form while the files go up.
    auto* progress = new QDialog(window());
    progress->setObjectName(QStringLiteral("creatingDialog"));
    progress->setModal(true);
    auto* box = new QHBoxLayout(progress);
    box->addWidget(new ProgressIndicator(progress));
    box->addWidget(new QLabel(QStringLiteral("Uploading files..."), progress));
    progress->show();
    QPointer<QDialog> dialog(progress);

    boost::json::array lists[3];
    QStringList leftOut;
    for (int k = 0; k < 3; ++k) {
        const TicketAttachments::Upload kind = k == 0 ? TicketAttachments::Upload::Image
                                             : k == 1 ? TicketAttachments::Upload::Video
                                                      : TicketAttachments::Upload::File;
        const QString line = k == 0 ? QStringLiteral("Uploading image: ") : k == 1 ? QStringLiteral("Uploading video: ") : QStringLiteral("Uploading file: ");
        const QStringList picked = k == 0 ? attachments_->newImages() : k == 1 ? attachments_->newVideos() : attachments_->newDocuments();
        for (const QString& path : picked) {
            if (!uploaded_.contains(path)) {
                qDebug().noquote() << line + path;
                auto upload = TicketAttachments::upload(kind, path, token);
                const TicketAttachments::Result result = co_await upload;
                if (!self)
                    co_return;
                if (result.value)
                    uploaded_.insert(path, *result.value); // not sent again by a later try
            }
            if (uploaded_.contains(path))
                lists[k].push_back(uploaded_.value(path));
            else
                leftOut << TicketAttachments::fileNameOf(path);
        }
    }
    if (dialog)
        delete dialog;
    auto creating = CrudApi::create(token, QStringLiteral("Ticket"), ticketBody(lists[0], lists[1], lists[2]));
    const WriteOutcome outcome = co_await creating;
    if (!self)
        co_return;
    ui::showWriteOutcome(this, outcome, ui::WriteNotice::created(QStringLiteral("Ticket")));
    setCreating(false);
    if (!outcome.stored())
        co_return; // everything typed and picked stays for another try
    ui::SnackBar done;
    done.text = QStringLiteral("Ticket created successfully");
    ui::showSnackBar(this, std::move(done));
    if (!leftOut.isEmpty()) {
        ui::SnackBar bar;
        bar.text = QStringLiteral("Not attached: ") + leftOut.join(QStringLiteral(", "));
        bar.background = ColorManager::material::red;
        bar.duration = std::chrono::seconds(5);
        ui::showSnackBar(this, std::move(bar));
    }
    if (auto* navigator = ui::Navigator::of(this))
        navigator->pop();
    emit created();
}
