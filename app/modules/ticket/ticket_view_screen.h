#pragma once
// The staff ticket list: the tickets under the user's active saved filter, newest first, as a table of
// nine columns when the list area is wider than 1000 pixels and as a grid of cards otherwise. Above
// them the saved ticket filters as chips ("All", one per filter, the filter-editor icon). A tap opens
// the ticket's details, the table's Edit its edit form, the bar's add button the create form. Built on
// TicketListScreen (ModuleListScreen) with the SavedFilterStrip over SavedFilterChips; the table is a
// GenericTableWidget over the same rows as the grid, so a changed ticket keeps the table's scroll
// position and selection.

#include "modules/ticket/ticket_list_screen.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QString>
#include <QStringList>

class GenericTableWidget;
class QTableView;
class SavedFilterChips;
class SavedFilterStrip;

class TicketViewScreen final : public TicketListScreen {
    Q_OBJECT
public:
    static inline const QString model = QStringLiteral("Ticket");
    // The table's columns.
    enum Column { Days, Ticket, Subject, Status, Type, Priority, Owners, By, Actions, ColumnCount };

    explicit TicketViewScreen(QWidget* parent = nullptr);
    ~TicketViewScreen() override;

    // The entries of a criterion list whose "value" is present and not empty (text, list or object).
    static boost::json::array _cleanData(const boost::json::value* list);
    // The list body of page 1 under a saved filter's "filter" object (none: "All"): "model", "page", then
    // "filters", "sorting", "search" and "period" when their cleaned lists are not empty.
    static RecordMap listBody(const boost::json::object* filter);
    static bool showsTable(int listWidth) { return listWidth > 1000; }
    // Whole days since "created_at" (toward zero) followed by " days"; empty when it is not a date-time.
    static QString daysText(const boost::json::object& record);
    // The employee, then the team's employees: their users' {"name", "image"}, repeats dropped.
    static QList<std::pair<QString, QString>> ownersOf(const boost::json::object& record);
    // The fields a ticket list searches by (staff and portal alike).
    static QList<SearchFieldWithFilter::FilterOption> searchKeys();
    // The page newest first; a record without a valid "created_at" goes last.
    static boost::json::array newestFirst(const boost::json::array& rows);

    bool tableShown() const;
    // The table's view (its rows as shown) and the record of one of its rows.
    QTableView* table() const;
    const boost::json::object* tableRecord(int row) const;
    SavedFilterStrip* strip() const { return strip_; }
    SavedFilterChips* chips() const { return chips_; }

    // Pull to refresh (F5, the bar): the active filter, the list, then the chips.
    void refresh() override;
    // The list under the current chip (the create form's on-created action).
    void fetchData();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void placeRows(bool showRows) override;
    void prioritiesChanged() override;

private:
    QCoro::Task<> _initializeData();
    QCoro::Task<> activate(QString id);
    QCoro::Task<> resetFilter();
    QCoro::Task<> reloadAll();
    void showChips(bool allSelected);
    void openEdit(const boost::json::object& record);

    SavedFilterChips* chips_;
    SavedFilterStrip* strip_;
    GenericTableWidget* table_;
    bool isAllSelected = false;
    // The chip whose page is read ("0": All). Only the latest chip action may change it.
    QString activeFilterId = QStringLiteral("0");
    quint64 chipAction_ = 0;
    const boost::json::object* activeFilter() const;
};

// One ticket's card of the staff list: the common card with the owners' avatars below.
class TicketCard final : public TicketCardBase {
    Q_OBJECT
public:
    TicketCard(const TicketViewScreen* screen, QWidget* parent);
    void bind(const boost::json::object& record, int position);

    QString subject() const;
    QStringList owners() const;

private:
    QWidget* owners_;
    QStringList ownerNames_;
    QList<std::pair<QString, QString>> shownOwners_; // the owners the avatars show (name, image)
};
