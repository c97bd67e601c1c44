#pragma once
// The staff ticket list: the tickets under the user's active saved filter, newest first, as a table of
// nine columns when the list area is wider than 1000 pixels and as a grid of cards otherwise. Above
// them the saved ticket filters as chips ("All", one per filter, the filter-editor icon). A tap opens
// the ticket's details, the table's Edit its edit form, the bar's add button the create form. Built on
// ModuleListScreen with the SavedFilterStrip over SavedFilterChips.

#include "shared/list/module_list_screen.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QAbstractTableModel>
#include <QFrame>
#include <QString>
#include <QStringList>

class QLabel;
class QTableView;
class SavedFilterChips;
class SavedFilterStrip;
class TicketTableModel;

class TicketViewScreen : public ModuleListScreen {
    Q_OBJECT
public:
    static inline const QString model = QStringLiteral("Ticket");

    explicit TicketViewScreen(QWidget* parent = nullptr);
    ~TicketViewScreen() override;

    // The name map of the priority lookup.
    boost::json::object priorityNames;

    // The entries of a criterion list whose "value" is present and not empty (text, list or object).
    static boost::json::array _cleanData(const boost::json::value* list);
    // The list body of page 1 under a saved filter's "filter" object (none: "All"): "model", "page", then
    // "filters", "sorting", "search" and "period" when their cleaned lists are not empty.
    static RecordMap listBody(const boost::json::object* filter);
    // Columns of the grid for the list area's width: width / 350, at least one.
    static int columnsForWidth(int listWidth);
    static bool showsTable(int listWidth) { return listWidth > 1000; }
    // Whole days since "created_at" (toward zero) followed by " days"; empty when it is not a date-time.
    static QString daysText(const boost::json::object& record);
    // The employee, then the team's employees: their users' {"name", "image"}, repeats dropped.
    static QList<std::pair<QString, QString>> ownersOf(const boost::json::object& record);
    // The page newest first; a record without a valid "created_at" goes last.
    static boost::json::array newestFirst(const boost::json::array& rows);
    QString getNameById(const QString& id) const;

    // The width the list area has now; whether the table shows.
    int listAreaWidth() const;
    bool tableShown() const;
    QTableView* table() const { return table_; }
    SavedFilterStrip* strip() const { return strip_; }
    SavedFilterChips* chips() const { return chips_; }

    // Pull to refresh (F5, the bar): the active filter, the list, then the chips.
    void refresh() override;
    // The list under the current chip (the create form's on-created action).
    void fetchData();

    void rebuild() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> _initializeData();
    QCoro::Task<> fetchPriorityTicket();
    QCoro::Task<> activate(QString id);
    QCoro::Task<> resetFilter();
    QCoro::Task<> reloadAll();
    void showChips(bool allSelected);
    void placeList();
    void openEdit(const boost::json::object& record);

    SavedFilterChips* chips_;
    SavedFilterStrip* strip_;
    TicketTableModel* tableModel_;
    QTableView* table_;
    QWidget* tableBox_;
    bool isAllSelected = false;
    // The chip whose page is read ("0": All). Only the latest chip action may change it.
    QString activeFilterId = QStringLiteral("0");
    quint64 chipAction_ = 0;
    const boost::json::object* activeFilter() const;
};

// The table's rows: one per record shown, nine columns.
class TicketTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int OwnersRole = Qt::UserRole + 10; // the owners' names (QStringList)
    enum Column { Days, Ticket, Subject, Status, Type, Priority, Owners, By, Actions, ColumnCount };

    TicketTableModel(QAbstractItemModel* rows, const TicketViewScreen* screen, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    const boost::json::object* record(int row) const;
    void reset() { beginResetModel(); endResetModel(); }

private:
    QAbstractItemModel* rows_;
    const TicketViewScreen* screen_;
};

// One ticket's card; the grid binds it to whichever record is in view.
class TicketCard : public QFrame {
    Q_OBJECT
public:
    TicketCard(const TicketViewScreen* screen, QWidget* parent);
    void bind(const boost::json::object& record, int position);

    QString subject() const;
    QString statusBadge() const;
    QString priorityBadge() const;
    QString days() const;
    QString type() const;
    QStringList owners() const;

private:
    const TicketViewScreen* screen_;
    QLabel* subject_;
    QLabel* number_;
    QLabel* status_;
    QLabel* days_;
    QLabel* priority_;
    QLabel* type_;
    QWidget* owners_;
    QStringList ownerNames_;
};
