/*
 * Lays out one fax conversation from the record it is handed, entirely in the constructor: the
 * counterpart, two side columns and then a card for each object in the record's "messages" array.
 * Values are read from the JSON with fallbacks, so a sparse record still gives a complete page. A
 * card has two exits: tapping it opens the message screen with the conversation and the message,
 * while its eye button opens the document viewer with the message's "preview" text. Nothing here
 * listens for changes, so a page that is open keeps the values it was built with.
 */
#include "modules/fax/fax_details_screen.h"

#include "core/detach.h"
#include "modules/fax/fax_message_details_screen.h"
#include "modules/fax/fax_parts.h"
#include "modules/fax/fax_records.h"
#include "modules/fax/fax_view_screen.h"
#include "shared/components/components.h"
#include "shared/components/tap_card.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/icons.h"
#include "ui/style_roles.h"
#include "widgets/appBar/screen_bars.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace faxsms;

namespace {

// Builds one side from pairs of caption and value. The caption is also the object name of the
// value's label, so renaming a box changes the name by which it is found. The column is returned
// without a parent; the layout it is added to gives it one.
QWidget* sideColumn(const QString& caption, const QList<QPair<QString, QString>>& boxes, const QString& objectName)
{
    auto* column = new QWidget;
    column->setObjectName(objectName);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* heading = parts::plainLabel(caption, 15, 700);
    heading->setObjectName(objectName + QStringLiteral("Caption"));
    layout->addWidget(heading);
    for (const auto& [boxCaption, value] : boxes) {
        auto* text = parts::plainLabel(value, 14, 500);
        text->setObjectName(boxCaption);
        text->setWordWrap(true);
        layout->addWidget(parts::captioned(boxCaption, text));
    }
    // Takes the spare height below the boxes, so that the side with two boxes starts level with
    // the side with three.
    layout->addStretch(1);
    return column;
}

} // namespace

FaxDetailsScreen::FaxDetailsScreen(RecordMap faxGroup, QWidget* parent)
    : QWidget(parent)
    , faxGroup_(std::move(faxGroup))
{
    // The parameter has been moved into faxGroup_ by now, so everything below must read the
    // member.
    QVBoxLayout* page = parts::scrollingPage(this, new EditAppBar(QStringLiteral("FAX DETAILS")), QStringLiteral("FaxDetailsScreen"));
    const QString remote = ::json::textOr(faxGroup_, "remote", QString());

    const auto client = group::clientName(faxGroup_);
    // The client's name wins; a missing or an empty name falls back to the remote number, which is
    // itself empty when the record has none.
    auto* with = parts::plainLabel(client && !client->isEmpty() ? *client : remote, 16, 700);
    with->setObjectName(QStringLiteral("withText"));
    page->addWidget(parts::captioned(QStringLiteral("With"), with));

    auto* sides = new QHBoxLayout;
    sides->setSpacing(0);
    // The stretches 45, 10 and 45 share out the width as percentages: 400 pixels become about 180,
    // 40 and 180, as long as the contents fit.
    sides->addWidget(sideColumn(QStringLiteral("    My Organization"),
                                {{QStringLiteral("Organization Number"), ::json::textOr(faxGroup_, "local", QStringLiteral("N/A"))},
                                 {QStringLiteral("Status"), faxStatusName(json::find(faxGroup_, "status"))}},
                                QStringLiteral("organizationColumn")),
                     45);
    sides->addStretch(10);
    // A missing key and a JSON null both have to end as "N/A", hence the two tests before the text
    // is read and capitalised.
    const auto* source = json::find(faxGroup_, "remote_fax_source");
    sides->addWidget(sideColumn(QStringLiteral("    Contact"),
                                {{QStringLiteral("Source"),
                                  source && !source->is_null() ? capitalizeEachWord(json::textOf(*source)) : QStringLiteral("N/A")},
                                 {QStringLiteral("Fax Number"), remote},
                                 {QStringLiteral("Owner"), group::ownerName(faxGroup_)}},
                                QStringLiteral("contactColumn")),
                     45);
    page->addLayout(sides);

    auto* heading = parts::plainLabel(QStringLiteral("MESSAGES"), 18, 700);
    heading->setObjectName(QStringLiteral("messagesHeading"));
    page->addWidget(heading);
    // A record without the array leaves the heading alone on the page, and entries that are not
    // objects are skipped.
    if (const auto* messages = json::array(faxGroup_, "messages"))
        for (const auto& entry : *messages)
            if (const auto* message = entry.if_object())
                page->addWidget(getFaxMessage(*message));
    page->addStretch(1);
}

// The message is needed only during the call, because what the later clicks use is copied into
// their handlers. The card comes back without a parent, for the caller to place.
QWidget* FaxDetailsScreen::getFaxMessage(const boost::json::object& message)
{
    auto* card = new TapCard;
    auto* row = ui::layOut<QHBoxLayout>(card, QStringLiteral("faxMessageCard"), "fax-message-card", {12, 10, 8, 10}, 12);
    row->addWidget(parts::sendingStatusLabel(json::find(message, "sending_status"), false), 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = parts::plainLabel(directionName(json::find(message, "direction")) + QStringLiteral(" Sent at ") +
                                        formatFaxDate(json::find(message, "created_at")),
                                    15, 600);
    title->setObjectName(QStringLiteral("messageTitle"));
    texts->addWidget(title);
    auto* note = parts::plainLabel(::json::textOr(message, "latest_note", QString()), 13);
    note->setObjectName(QStringLiteral("messageNote"));
    note->setWordWrap(true);
    texts->addWidget(note);
    row->addLayout(texts, 1);

    auto* eye = new QToolButton(card);
    eye->setObjectName(QStringLiteral("previewButton"));
    eye->setAccessibleName(QStringLiteral("Preview"));
    eye->setAutoRaise(true);
    eye->setIcon(ui::materialIcon(ui::MaterialIcon::Visibility, ColorManager::mainColor));
    eye->setIconSize(QSize(24, 24));
    row->addWidget(eye, 0, Qt::AlignVCenter);

    const QString preview = ::json::textOr(message, "preview", QString());
    connect(eye, &QToolButton::clicked, this, [this, preview] { detach(components::navigateTo(this, new PdfViewerFaxScreen(preview))); });
    // Capturing the reference by value copies the whole message object, so the card does not
    // depend on the array it came from. The conversation is read through this at the time of the
    // tap, and a new screen is made for each tap.
    connect(card, &TapCard::tapped, this,
            [this, message] { detach(components::navigateTo(this, new FaxMessageDetailsScreen(faxGroup_, message))); });
    return card;
}
