#pragma once
// One of a signed-in customer's tickets, read-only (a TicketDetailsPage): number, subject ("N/A" when it
// has none), HTML description, pictures, status, priority ("Loading" until its name is known), type,
// dates and notes. The bar leads back to a new portal list and to the edit form; "+" beside "Notes" opens
// the add-note screen; a picture opens MediaImageScreen. Pictures inside notes are shown but open
// nothing. After an edit the ticket as the form stored it is shown.

#include "modules/ticket/ticket_details_page.h"

class CustomerTicketDetailsScreen final : public TicketDetailsPage {
    Q_OBJECT
public:
    explicit CustomerTicketDetailsScreen(RecordMap ticketRecord, QWidget* parent = nullptr);
};
