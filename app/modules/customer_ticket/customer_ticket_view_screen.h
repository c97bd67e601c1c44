#pragma once
// The tickets a signed-in customer created, newest first, as a grid of cards (as many 350-pixel columns
// as fit, cells 200 pixels high) with a search that is always there. The list is page 1 of the user's
// child list "TicketModelIdCreator_id<id>P1" through the module cache; no status is examined, so a
// failed read shows the empty view ("You have no tickets yet."). A card opens the ticket's details; the
// bar's add button and the empty view's button open the new-ticket form, whose stored ticket reloads
// the list.

#include "modules/ticket/ticket_list_screen.h"

#include <boost/json/object.hpp>

#include <qcoro/qcorotask.h>

class CustomerTicketViewScreen final : public TicketListScreen {
    Q_OBJECT
public:
    explicit CustomerTicketViewScreen(QWidget* parent = nullptr);

    // The list body of a page: the tickets the signed-in user created, {"model": "Ticket", "page",
    // "filters": [{"value": [user id], "attribute": "creator_id"}], "sorting": [], "search": [],
    // "period": []}, keys in that order.
    static RecordMap listBody(int page);
    // "Ticket" + "ModelIdCreator_id" + the signed-in user's "id" + "P" + page.
    static QString dataKey(int page);

    // Reads the list again (the new-ticket form's on-created action).
    void fetchData();

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void reloadAfterCreate();

private:
    QWidget* newTicketForm();
};

// One ticket's card of the portal list: the common card with the subject in the heading font, cut to
// two lines.
class CustomerTicketCard final : public TicketCardBase {
    Q_OBJECT
public:
    CustomerTicketCard(const CustomerTicketViewScreen* screen, QWidget* parent);
    void bind(const boost::json::object& record, int position);

    QString subject() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elideSubject();
    QString subjectText_;
};
