#pragma once
// What the staff and the portal ticket lists share: the priority names, read once when the list opens
// (the cards show "N/A" until they arrive and are bound again then), the grid's columns from the list
// area's width, and the part of a ticket card both lists show.

#include "shared/list/module_list_screen.h"

#include <boost/json/object.hpp>

#include <QFrame>
#include <QString>

#include <qcoro/qcorotask.h>

class QLabel;
class QVBoxLayout;

class TicketListScreen : public ModuleListScreen {
    Q_OBJECT
public:
    // The name map of the priority lookup.
    boost::json::object priorityNames;

    // Columns of the grid for the list area's width: width / 350, at least one.
    static int columnsForWidth(int listWidth);
    // The priority's name; "N/A" when the names do not hold it.
    QString getNameById(const QString& id) const;
    // The width the list area has now.
    int listAreaWidth() const { return listWidth(); }

protected:
    TicketListScreen(Options options, QWidget* parent);

    // Reads the priority names; once they are in, the cards are bound again and prioritiesChanged()
    // runs. A failure keeps "N/A" and leaves the list's own status alone.
    QCoro::Task<> fetchPriorityTicket();
    virtual void prioritiesChanged() { }
};

// The part of a ticket card both lists show: the subject and the ticket number over the status,
// priority, age and type badges, on the alternating card backgrounds. A list's card styles the subject
// and adds its own parts below (column()).
class TicketCardBase : public QFrame {
    Q_OBJECT
public:
    QString number() const;
    QString statusBadge() const;
    QString priorityBadge() const;
    QString days() const;
    QString type() const;

protected:
    TicketCardBase(const TicketListScreen* screen, QWidget* parent);
    // Fills the number and the badges for the record at a grid position; the subject is the card's own.
    void bindCommon(const boost::json::object& record, int position);
    QVBoxLayout* column() const { return column_; }

    const TicketListScreen* screen_;
    QLabel* subject_;

private:
    QVBoxLayout* column_;
    QLabel* number_;
    QLabel* status_;
    QLabel* days_;
    QLabel* priority_;
    QLabel* type_;
};
