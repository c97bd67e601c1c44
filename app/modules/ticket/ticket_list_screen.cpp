/*
 * Holds the priority names for a ticket list and builds and fills the part of a card that both
 * lists share. A card stores no names: bindCommon() asks its screen for the priority's name on
 * each binding, so a card bound before the names arrive shows the fallback. fetchPriorityTicket()
 * stores the map and then has the grid bind its cards again, which is what replaces that fallback.
 */
#include "modules/ticket/ticket_list_screen.h"

#include "Api/request_support.h"
#include "core/json.h"
#include "modules/ticket/ticket_detail_parts.h"
#include "modules/ticket/ticket_lookups.h"
#include "modules/ticket/ticket_view_screen.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/style_roles.h"
#include "ui/text.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

// ---- TicketListScreen

TicketListScreen::TicketListScreen(Options options, QWidget* parent)
    : ModuleListScreen(std::move(options), parent)
{
}

int TicketListScreen::columnsForWidth(int listWidth)
{
    // Whole columns of 350 pixels: a width of 1049 gives 2 and 1050 gives 3. Anything below 350
    // divides to 0 and is lifted to 1.
    return std::max(1, listWidth / 350);
}

QString TicketListScreen::getNameById(const QString& id) const
{
    return TicketLookups::nameOf(priorityNames, id);
}

QCoro::Task<> TicketListScreen::fetchPriorityTicket()
{
    // The screen can be closed while the request runs, so the guard is checked before a member is
    // touched after the await.
    QPointer<TicketListScreen> self(this);
    auto load = ticketparts::loadPriorityNames(api::baseUrl());
    std::optional<boost::json::object> names = co_await load;
    if (!self || !names)
        co_return;
    // The map has to be in place before the cards are bound again, since binding reads it through
    // getNameById(). The hook comes last, so an override already finds the new names.
    priorityNames = std::move(*names);
    grid()->rebindCards();
    prioritiesChanged();
}

// ---- TicketCardBase

TicketCardBase::TicketCardBase(const TicketListScreen* screen, QWidget* parent)
    : QFrame(parent)
    , screen_(screen)
    , column_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("ticketCard"));
    ui::setRole(this, "ticket-card");
    setCursor(Qt::PointingHandCursor);
    column_->setContentsMargins(14, 12, 14, 12);
    column_->setSpacing(6);
    subject_ = ui::plainLabel({}, this);
    subject_->setObjectName(QStringLiteral("subject"));
    ui::setRole(subject_, "ticket-card-text");
    subject_->setAlignment(Qt::AlignCenter);
    subject_->setWordWrap(true);
    // With the width hint ignored, a long subject wraps inside the card instead of forcing it
    // wider.
    subject_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column_->addWidget(subject_);
    number_ = ui::plainLabel({}, this);
    number_->setObjectName(QStringLiteral("ticketNumber"));
    ui::setRole(number_, "ticket-card-text");
    number_->setAlignment(Qt::AlignCenter);
    number_->setFont(styles::dmSansFont(13, 500));
    column_->addWidget(number_);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    status_ = ticketparts::badge(this, QStringLiteral("statusBadge"));
    priority_ = ticketparts::badge(this, QStringLiteral("priorityBadge"));
    priority_->setWordWrap(true);
    ui::setRole(status_, "ticket-card-badge");
    ui::setRole(priority_, "ticket-card-badge");
    days_ = ui::plainLabel({}, this);
    days_->setObjectName(QStringLiteral("days"));
    ui::setRole(days_, "ticket-card-text");
    days_->setAlignment(Qt::AlignCenter);
    type_ = ui::plainLabel({}, this);
    type_->setObjectName(QStringLiteral("type"));
    ui::setRole(type_, "ticket-card-text");
    type_->setAlignment(Qt::AlignCenter);
    type_->setWordWrap(true);
    // A long type wraps, but the label stops at 36 pixels, which limits what it can add to the
    // card's height.
    type_->setMaximumHeight(36);
    grid->addWidget(status_, 0, 0);
    grid->addWidget(priority_, 0, 1);
    grid->addWidget(days_, 1, 0);
    grid->addWidget(type_, 1, 1);
    column_->addLayout(grid);
}

// Works on a new card and on one that showed another record: every label here is set from the new
// record, so no earlier value stays behind.
void TicketCardBase::bindCommon(const boost::json::object& record, int position)
{
    // Tinted and outlined cards alternate (app/styles/40-lists.qss).
    ui::setState(this, "odd", position % 2 == 1);
    const auto* priority = record.if_contains("priority");
    // A label given its own text again would be laid out again.
    const auto put = [](QLabel* label, const QString& text) {
        if (label->text() != text)
            label->setText(text);
    };
    put(number_, json::textOr(record, "ticket_number", QStringLiteral("N/A")));
    put(status_, ticketparts::capitalize(ticketparts::textAt(record, "list_status")));
    put(days_, TicketViewScreen::daysText(record));
    // A record without a priority is looked up under an empty id, so it ends in the same fallback
    // as an unknown one.
    put(priority_, ticketparts::capitalize(screen_->getNameById(priority ? json::textOf(*priority) : QString())));
    put(type_, ticketparts::capitalize(ticketparts::textAt(record, "list_ticket_types")));
}

// This and the getters below read the labels, so they give the text as displayed, after any
// fallback or capitalising.
QString TicketCardBase::number() const
{
    return number_->text();
}
QString TicketCardBase::statusBadge() const
{
    return status_->text();
}
QString TicketCardBase::priorityBadge() const
{
    return priority_->text();
}
QString TicketCardBase::days() const
{
    return days_->text();
}
QString TicketCardBase::type() const
{
    return type_->text();
}
