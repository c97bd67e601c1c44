/*
 * Supplies the parts of a ticket form: the page layout, the record to send, a progress box, the
 * picture upload and the bar naming pictures left out. uploadPictures sorts paths into stored and
 * left out, or ends early with a failure; its stored values have the form ticketRecord takes as
 * images, and its left-out names fit showNotAttached.
 */
#include "modules/customer_ticket/customer_ticket_form_parts.h"

#include "Api/api_request.h"
#include "core/json.h"
#include "modules/login/progress_indicator.h"
#include "modules/ticket/ticket_attachments.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/message_bar.h"
#include "widgets/appBar/screen_bars.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace portalforms {

FormPage formPage(QWidget* screen, const QString& title, Qt::Alignment rowAlignment)
{
    QScrollArea* scroll = ticketparts::detailsPage(screen);
    // The cast relies on the screen having a vertical box layout by now, so this follows
    // detailsPage. Index 0 puts the bar above the scrolling part.
    static_cast<QVBoxLayout*>(screen->layout())->insertWidget(0, new EditAppBar(title, screen));
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("formBody"));
    // The selector limits the background to this one widget; a bare rule would pass it on to the
    // fields inside.
    body->setStyleSheet(QStringLiteral("QWidget#formBody { background: %1; }").arg(styles::css(ColorManager::white)));
    FormPage page{};
    page.body = body;
    page.column = new QVBoxLayout(body);
    page.column->setContentsMargins(16, 16, 16, 16);
    page.column->setSpacing(8);
    page.texts = ticketparts::addSubjectAndContent(page.column, body);
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    page.media = new QWidget(body);
    page.mediaColumn = new QVBoxLayout(page.media);
    page.mediaColumn->setContentsMargins(0, 0, 0, 0);
    page.mediaColumn->addWidget(ticketparts::heading(QStringLiteral("Media Support"), page.media));
    // Media and choices share the width 5 to 4: of 916 pixels, 16 are spacing, 500 go to media and
    // 400 to choices, as far as their minimum sizes allow.
    row->addWidget(page.media, 5, rowAlignment);
    page.choices = new QWidget(body);
    page.choiceColumn = new QVBoxLayout(page.choices);
    page.choiceColumn->setContentsMargins(0, 0, 0, 0);
    row->addWidget(page.choices, 4, rowAlignment);
    page.column->addLayout(row);
    // Comes after the body has its layout, since QScrollArea does not show a widget whose layout
    // is added later. The scroll area owns the body from here on.
    scroll->setWidget(body);
    return page;
}

// "images" is written even for an empty list, as an empty array. The choices go in last, so one
// that repeats an earlier key replaces its value.
RecordMap ticketRecord(const QStringList& images, const QString& subject, const QString& content,
                       std::initializer_list<std::pair<const char*, QString>> choices)
{
    RecordMap record;
    boost::json::array stored;
    for (const QString& image : images)
        stored.emplace_back(image.toStdString());
    record["images"] = std::move(stored);
    record["subject"] = subject.toStdString();
    record["content"] = content.toStdString();
    for (const auto& [key, value] : choices)
        record[key] = value.toStdString();
    return record;
}

// Appears as soon as it is constructed. show() returns at once, unlike exec(), so the caller can
// go on with its work and has to close the box itself.
ProgressDialog::ProgressDialog(QWidget* form, const QString& text, const QString& objectName)
    : QDialog(form->window())
{
    setObjectName(objectName);
    setModal(true);
    auto* row = new QHBoxLayout(this);
    row->addWidget(new ProgressIndicator(this));
    row->addWidget(new QLabel(text, this));
    show();
}

// Uploads one picture at a time, so the stored values keep the order of paths. The parameters are
// taken by value because the coroutine goes on after the caller's own variables may be gone.
QCoro::Task<PictureRound> uploadPictures(QStringList paths, QString token, NoReply noReply, StoredPictures known)
{
    PictureRound round;
    for (const QString& path : paths) {
        // A picture in known is not sent again, which spares a repeated save the uploads that
        // worked before. It also covers a path listed twice: one upload, two entries in stored.
        if (const auto stored = known->constFind(path); stored != known->constEnd()) {
            round.stored << *stored;
            continue;
        }
        // False for a folder as well as for a missing file; either is left out and the round goes
        // on.
        if (!QFileInfo(path).isFile()) {
            api::console(QStringLiteral("File does not exist: ") + path);
            round.leftOut << TicketAttachments::fileNameOf(path);
            continue;
        }
        api::console(QStringLiteral("Uploading image: ") + path);
        auto upload = TicketAttachments::upload(TicketAttachments::Upload::Image, path, token);
        const TicketAttachments::Result result = co_await upload;
        if (result.value) {
            known->insert(path, json::textOf(*result.value));
            round.stored << known->value(path);
            continue;
        }
        const int status = result.outcome.status;
        // A status other than 0 or 200 is a refusal: the picture is left out whatever noReply
        // says. Without a value, 0 and 200 count as no reply, which ends the round under Stop and
        // otherwise leaves the picture out. With pictures a, b and c, a 413 for b gives stored a
        // and c; a 0 for b under Stop gives stored a and a failure, and c is not tried.
        if (status != 0 && status != 200) {
            api::console(QStringLiteral("Failed to upload image: %1. Status code: %2. Response: %3").arg(path).arg(status).arg(result.outcome.bodyText()));
        } else if (noReply == NoReply::Stop) {
            // No reply, or a reply that names no stored picture.
            round.failure = result.outcome.notReached() ? result.outcome
                                                         : WriteOutcome::notReachedFor(QStringLiteral("The reply names no stored image"));
            co_return round;
        }
        round.leftOut << TicketAttachments::fileNameOf(path);
    }
    co_return round;
}

void showNotAttached(const QWidget* form, const QStringList& names)
{
    // A round that left nothing out passes an empty list and gets no bar; two names read "Not
    // attached: a.png, b.png".
    if (names.isEmpty())
        return;
    ui::SnackBar bar;
    bar.text = QStringLiteral("Not attached: ") + names.join(QStringLiteral(", "));
    bar.background = ColorManager::material::red;
    bar.duration = std::chrono::seconds(5);
    ui::showSnackBar(form, std::move(bar));
}

// Only the height is fixed; the width is left to the layout the button is placed in.
QPushButton* wideButton(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setFixedHeight(46);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(styles::dmSansFont(15, 600));
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px; }")
                              .arg(styles::css(ColorManager::mainColor), styles::css(ColorManager::white)));
    return button;
}

} // namespace portalforms
