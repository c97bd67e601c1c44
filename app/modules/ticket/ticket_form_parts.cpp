#include "modules/ticket/ticket_form_parts.h"

#include "core/detach.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/dialogs.h"
#include "ui/progress_panel.h"
#include "widgets/appBar/screen_bars.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ticketparts {

TicketFormPage buildTicketForm(QWidget* screen, const QString& title, TicketAttachments::Form form, const QString& buttonText,
                               const QString& buttonName)
{
    TicketFormPage page{};
    QScrollArea* scroll = detailsPage(screen);
    static_cast<QVBoxLayout*>(screen->layout())->insertWidget(0, new EditAppBar(title, screen));
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("formBody"));
    body->setStyleSheet(QStringLiteral("QWidget#formBody { background: %1; }").arg(styles::css(ColorManager::white)));
    page.column = new QVBoxLayout(body);
    page.column->setContentsMargins(16, 16, 16, 16);
    page.column->setSpacing(8);
    page.texts = addSubjectAndContent(page.column, body);

    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    auto* media = new QWidget(body);
    auto* mediaColumn = new QVBoxLayout(media);
    mediaColumn->setContentsMargins(0, 0, 0, 0);
    mediaColumn->addWidget(heading(QStringLiteral("Media Support"), media));
    page.attachments = new TicketAttachments(form, media);
    mediaColumn->addWidget(borderedBox(page.attachments, QStringLiteral("mediaBox"), media));
    row->addWidget(media, 5, Qt::AlignTop);
    auto* choices = new QWidget(body);
    page.choices = new QVBoxLayout(choices);
    page.choices->setContentsMargins(0, 0, 0, 0);
    row->addWidget(choices, 4, Qt::AlignTop);
    page.column->addLayout(row);

    page.button = new QPushButton(buttonText, body);
    page.button->setObjectName(buttonName);
    page.button->setFixedHeight(46);
    page.button->setCursor(Qt::PointingHandCursor);
    page.button->setFont(styles::dmSansFont(15, 600));
    page.button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px; }")
                                   .arg(styles::css(ColorManager::mainColor), styles::css(ColorManager::white)));
    page.column->addWidget(page.button);
    scroll->setWidget(body);
    return page;
}

QPointer<QWidget> showProgress(QWidget* form, const QString& text, const QString& objectName)
{
    QWidget* panel = ui::progressPanel(text);
    panel->setObjectName(objectName);
    ui::DialogOptions modal;
    modal.barrierDismissible = false;
    detach(ui::showDialog(form, panel, modal));
    return panel;
}

namespace {

const char* noun(TicketAttachments::Upload kind)
{
    switch (kind) {
    case TicketAttachments::Upload::Image: return "image";
    case TicketAttachments::Upload::Video: return "video";
    case TicketAttachments::Upload::File:
    case TicketAttachments::Upload::TicketFile: return "file";
    }
    return "file";
}

} // namespace

std::vector<UploadStep> pickedUploads(const TicketAttachments& attachments)
{
    const bool editing = attachments.form() == TicketAttachments::Form::StaffEdit;
    return {{TicketAttachments::Upload::Image, attachments.newImages()},
            {TicketAttachments::Upload::Video, attachments.newVideos()},
            {editing ? TicketAttachments::Upload::TicketFile : TicketAttachments::Upload::File, attachments.newDocuments()}};
}

QCoro::Task<UploadPass> uploadPicked(std::vector<UploadStep> steps, QString token, StoredUploads stored, bool stopAtFailure,
                                     bool announce)
{
    UploadPass pass;
    pass.results.resize(steps.size());
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const TicketAttachments::Upload kind = steps[k].kind;
        for (const QString& path : steps[k].paths) {
            const QString key = QString::number(int(kind)) + u':' + path;
            if (!stored->contains(key)) {
                if (announce)
                    qDebug().noquote() << QStringLiteral("Uploading %1: ").arg(QLatin1String(noun(kind))) + path;
                auto upload = TicketAttachments::upload(kind, path, token);
                TicketAttachments::Result result = co_await upload;
                if (result.value) {
                    stored->insert(key, *result.value);
                } else {
                    if (announce && result.outcome.status != 0)
                        qDebug().noquote() << QStringLiteral("Failed to upload %1: %2. Status code: %3. Response: %4")
                                                  .arg(QLatin1String(noun(kind)), path)
                                                  .arg(result.outcome.status)
                                                  .arg(result.outcome.bodyText());
                    pass.leftOut << TicketAttachments::fileNameOf(path);
                    if (stopAtFailure) {
                        pass.failure = std::move(result);
                        pass.failedPath = path;
                        pass.failedKind = kind;
                        co_return pass;
                    }
                    continue;
                }
            }
            pass.results[k].push_back(stored->value(key));
        }
    }
    co_return pass;
}

} // namespace ticketparts
