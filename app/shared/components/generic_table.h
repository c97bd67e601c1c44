#pragma once
// The table of the list screens on wide windows: a fixed title row over scrolling rows. It is a view of
// a list's records (a RecordListModel, directly or through proxies such as the search): the rows follow
// the model's inserts, changes, moves and removals, and each record's cells come from one function,
// asked once per record and again when the record changes. Only cells that hold a screen element get a
// widget, built when their row is shown.
//
//     auto* table = new GenericTableWidget({"Ticket", "Subject", "Actions"}, [](const boost::json::object& r) {
//         return TableRow{r.at("ticket_number"), r.at("subject"), TableCell([] { return new EditButton; })};
//     });
//     table->setModel(searchProxy);
//     connect(table, &GenericTableWidget::rowActivated, ...);   // a tap on a row, Return or Space
//
// A record that changes keeps its row: the scroll position and the selection (for a view that selects)
// stay, also when a sorting proxy moves rows. Row actions (Edit, Delete …) are painted in the actions
// column by the shared row-actions delegate (setRowActions()).
// The keyboard: Tab enters the table and leaves it through the controls in its rows; the arrows move
// the current row (tinted while the table has focus), Return, Enter or Space open it.

#include "shared/components/row_actions.h"

#include <boost/json/fwd.hpp>

#include <QFrame>
#include <QModelIndex>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class QAbstractItemModel;
class QRegion;
class QTableView;

// One cell value: a text, or a screen element built when its row comes into view.
struct TableCell {
    TableCell() = default;
    TableCell(QString text)
        : text(std::move(text))
    {
    }
    TableCell(const char* text)
        : text(QString::fromUtf8(text))
    {
    }
    TableCell(const boost::json::value& value);
    // `text` is what the cell shows when widget cells are not allowed; empty: the element's type name.
    TableCell(std::function<QWidget*()> widget, QString text = {})
        : text(std::move(text))
        , widget(std::move(widget))
    {
    }

    QString text;
    std::function<QWidget*()> widget;
};

using TableRow = std::vector<TableCell>;

class GenericTableWidget final : public QFrame {
    Q_OBJECT
public:
    // The cells of one record, in column order. A row with more cells than there are headers shows only
    // the first ones; a missing cell is empty.
    using CellsOf = std::function<TableRow(const boost::json::object& record)>;

    GenericTableWidget(QStringList headers, CellsOf cellsOf, int headerHeight = 50, int rowHeight = 45, bool allowWidgetCells = false,
                       QWidget* parent = nullptr);
    ~GenericTableWidget() override;

    // Rows come from the records of a RecordListModel, directly or through proxies; the table does not
    // own the model.
    void setModel(QAbstractItemModel* records);
    QAbstractItemModel* model() const { return records_; }

    // True for a title that, trimmed and lower-cased, is "actions".
    static bool isActionsColumn(const QString& header);

    // The actions of each row, painted at the end of its actions column (the column titled "Actions")
    // and reached by the pointer, the keyboard and screen readers alike (RowActionsDelegate). A tap in
    // that column runs an action or nothing: it does not open the row. Call once, before the table shows.
    struct RowActions {
        RowActionsDelegate::Geometry geometry;
        std::function<QList<RowActionsDelegate::Action>(const boost::json::object& record)> actionsOf;
    };
    void setRowActions(RowActions actions);

    // Asks every record for its cells again, keeping the rows, the scroll position and the selection:
    // for what the cells show beyond their record (lookup names) after that changed.
    void refreshCells();

    QTableView* view() const { return view_; }

signals:
    // A tap on a row: the index of that row in the model given to setModel().
    void rowActivated(const QModelIndex& index);
    // A row action ran: the row's index in the model given to setModel() and the action's position.
    void actionTriggered(const QModelIndex& index, int action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Model;
    class Delegate;
    class ActionsDelegate;
    void buildVisibleWidgets();
    // The first and last rows in view; none (first > last) while the rows do not show.
    std::pair<int, int> rowsInView() const;
    // Puts the cell's element in a holder, in place of the one it showed.
    void showElement(QWidget* holder, const TableCell& cell, const QModelIndex& index);
    // Paints the part of a repaint of the rows' area that no cell covers (below the last row).
    void fillBesideRows(const QRegion& dirty);
    void scheduleBuild();
    void tapRow(int row);

    Model* model_ = nullptr;
    QPointer<QAbstractItemModel> records_;
    QTableView* view_ = nullptr;
    bool allowWidgetCells_ = false;
    bool buildPending_ = false;
    int actionsColumn_ = -1;         // the column whose taps run row actions; -1: none
    QPointer<QWidget> lastInChain_;  // the last row control put into the Tab order
    std::vector<int> holderColumns_; // the columns whose cells were ever given a holder
};
