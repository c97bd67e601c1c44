#pragma once
// The ticket filter editor: a named saved filter of the ticket list with any employees, teams,
// statuses, types and priorities, a sort direction and field, a search field and text. A body of the
// shared filter editor; the five option lists come from the ticket lookups when it opens.

#include "modules/ticket/ticket_lookups.h"
#include "widgets/filters/filter_editor_base.h"

#include <boost/json/array.hpp>

#include <optional>

class TicketCreateFilterScreen final : public FilterEditorBase {
    Q_OBJECT
public:
    // The boxes, top to bottom.
    enum Box { Employees, Teams, Statuses, Types, Priorities };

    explicit TicketCreateFilterScreen(QWidget* parent = nullptr);

    // "filters" in the order types, priorities, statuses, employees, teams; sorting "ticket_number" and
    // "asc" unless chosen.
    SavedFilter filterBody() const override;

private:
    QCoro::Task<> fetch(int box, TicketLookups::Member member);
};
