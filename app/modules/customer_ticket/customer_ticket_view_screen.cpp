/*
 * Builds the customer's ticket list as a set of options handed to TicketListScreen, which calls
 * back here for what is special to this list. A request takes its body from listBody and its cache
 * key from dataKey; both read the signed-in id when called and must keep naming the same user and
 * page. The arrange step puts the rows newest first. A ticket stored by the new-ticket form comes
 * back through reloadAfterCreate to fetchData.
 */
#include "modules/customer_ticket/customer_ticket_view_screen.h"

#include "Api/api_request.h"
#include "Api/api_types.h"
#include "Api/request_support.h"
#include "core/detach.h"
#include "core/server_text.h"
#include "core/json.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "modules/customer_ticket/customer_ticket_details_screen.h"
#include "modules/ticket/ticket_detail_parts.h"
#include "modules/ticket/ticket_lookups.h"
#include "modules/ticket/ticket_view_screen.h"
#include "shared/assets/asset_names.h"
#include "shared/components/constants.h"
#include "shared/list/record_list_model.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/text.h"

#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr assets::Asset listIcon = assets::icons::duotoneCommunicationClipboardList;

} // namespace

// The callbacks capture this while the base is still being built, so the base constructor may
// store them but must not call them. The column count ignores the width passed in and uses
// listAreaWidth() instead. The static_cast in bindCard holds only because createCard makes nothing
// but CustomerTicketCard, so change the two together.
CustomerTicketViewScreen::CustomerTicketViewScreen(QWidget* parent)
    : TicketListScreen({
                           .loader = {.model = QStringLiteral("Ticket"),
                                      .paging = false,
                                      .query = &CustomerTicketViewScreen::listBody,
                                      .dataKey = &CustomerTicketViewScreen::dataKey,
                                      .canRead = {},
                                      .arrange = [](boost::json::array& rows) { rows = TicketViewScreen::newestFirst(rows); },
                                      .failureShowsEmpty = true,
                                      .reloadKeepsRows = true},
                           .iconPath = listIcon,
                           .entityName = QStringLiteral("Tickets"),
                           .addScreenBuilder = [this] { return newTicketForm(); },
                           .showAddButton = true,
                           .searchKeys = TicketViewScreen::searchKeys(),
                           .initialSearchKey = QStringLiteral("ticket_number"),
                           .grid = {.columnsForWidth = [this](int) { return columnsForWidth(listAreaWidth()); },
                                    .fixedHeight = 200,
                                    .spacing = 4,
                                    .createCard = [this](QWidget* parent) { return new CustomerTicketCard(this, parent); },
                                    .bindCard = [](QWidget* card, const boost::json::object& record,
                                                   int position) { static_cast<CustomerTicketCard*>(card)->bind(record, position); }},
                           .placeholderHeight = 200,
                           .onOpen = [this](const boost::json::object& record) { openDetails(new CustomerTicketDetailsScreen(record)); },
                           .searchWhenEmpty = true,
                       },
                       parent)
{
    setObjectName(QStringLiteral("CustomerTicketViewScreen"));
    constants::setCurrentScreen(QStringLiteral("TicketCustomer"));
    detach(fetchPriorityTicket());
    start();
}

void CustomerTicketViewScreen::showEvent(QShowEvent* event)
{
    // The constructor names the screen once; showing it again after another screen has set its own
    // name needs this repeated.
    constants::setCurrentScreen(QStringLiteral("TicketCustomer"));
    ModuleListScreen::showEvent(event);
}

namespace {

// The signed-in user's id as text; "null" when none is stored (which selects no ticket).
QString signedInUserId()
{
    const auto id = CacheHelper::getData(QStringLiteral("id"));
    return id ? CacheHelper::textOf(*id) : QStringLiteral("null");
}

} // namespace

RecordMap CustomerTicketViewScreen::listBody(int page)
{
    // The body names the user's own tickets, as the key does: a full fetch must never cache every
    // ticket under this user's key.
    return ListQuery::child(QStringLiteral("Ticket"), page, QStringLiteral("creator_id"), signedInUserId()).toMap();
}

// User id 17 and page 1 give "TicketModelIdCreator_id17P1". With no id stored, the text "null"
// stands in its place.
QString CustomerTicketViewScreen::dataKey(int page)
{
    return ChildDataKey(QStringLiteral("Ticket"), QStringLiteral("creator_id"), signedInUserId(), page);
}

void CustomerTicketViewScreen::fetchData()
{
    detach(loader()->fetchData());
}

// The form comes from the route registry as a plain QWidget, so its signal is looked up by name at
// run time, and a null form is passed on as null. indexOfSignal gives -1 for a form without
// created(); such a form opens with no reload attached. The SLOT text needs reloadAfterCreate to
// stay a declared slot without parameters, since a mismatch shows only at run time.
QWidget* CustomerTicketViewScreen::newTicketForm()
{
    QWidget* form = routes::create(route::CustomerTicketCreateScreen);
    // The form says when it has stored a ticket; the list is read again then.
    if (form && form->metaObject()->indexOfSignal("created()") >= 0)
        connect(form, SIGNAL(created()), this, SLOT(reloadAfterCreate()));
    return form;
}

void CustomerTicketViewScreen::reloadAfterCreate()
{
    fetchData();
}

// ---- CustomerTicketCard

CustomerTicketCard::CustomerTicketCard(const CustomerTicketViewScreen* screen, QWidget* parent)
    : TicketCardBase(screen, parent)
{
    subject_->setFont(styles::dmSerifFont(18));
    column()->addStretch(1);
}

void CustomerTicketCard::bind(const boost::json::object& record, int position)
{
    bindCommon(record, position);
    const QString subject = json::textOr(record, "subject", QStringLiteral("N/A"));
    // subjectText_ keeps the subject before it is fitted to lines, so a resize can fit it afresh.
    // It must be set before elideSubject reads it.
    subjectText_ = servertext::cut(subject, ui::plainTextLimit);
    elideSubject();
    subject_->setAccessibleName(subjectText_);
    ui::setPlainToolTip(subject_, subjectText_);
}

void CustomerTicketCard::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    elideSubject();
}

// A card 350 pixels wide leaves 350 - 28 = 322 for the text; at 60 the difference is 32, so the
// floor of 40 applies.
void CustomerTicketCard::elideSubject()
{
    // At most two lines; the second cut with an ellipsis when the subject runs on.
    const int room = std::max(40, width() - 28);
    subject_->setText(ui::fitLines(subjectText_, subject_->font(), room, 2).join(u'\n'));
}

QString CustomerTicketCard::subject() const
{
    return subjectText_;
}
