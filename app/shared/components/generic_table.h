#pragma once
// The table of the list screens on wide windows: a fixed title row over scrolling rows. The rows are
// data in a model; only cells that hold a screen element get a widget, built when their row is shown.

#include <boost/json/value.hpp>

#include <QFrame>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QTableView;

// One cell value: a text, or a screen element built when its row comes into view.
struct TableCell {
    TableCell() = default;
    TableCell(QString text) : text(std::move(text)) {}
    TableCell(const char* text) : text(QString::fromUtf8(text)) {}
    TableCell(const boost::json::value& value);
    // `text` is what the cell shows when widget cells are not allowed; empty: the element's type name.
    TableCell(std::function<QWidget*()> widget, QString text = {}) : text(std::move(text)), widget(std::move(widget)) {}

    QString text;
    std::function<QWidget*()> widget;
};

using TableRow = std::vector<TableCell>;

class GenericTableWidget : public QFrame {
    Q_OBJECT
public:
    // A row with more cells than there are headers shows only the first ones; a missing cell is empty.
    GenericTableWidget(QStringList headers, std::vector<TableRow> rows,
                       std::vector<std::function<void()>> rowTaps = {}, int headerHeight = 50,
                       int rowHeight = 45, bool allowWidgetCells = false, QWidget* parent = nullptr);
    ~GenericTableWidget() override;

    // True for a title that, trimmed and lower-cased, is "actions".
    static bool isActionsColumn(const QString& header);

    QTableView* view() const { return view_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Model;
    class Delegate;
    void buildVisibleWidgets();
    void tapRow(int row);

    Model* model_ = nullptr;
    QTableView* view_ = nullptr;
    std::vector<std::function<void()>> rowTaps_;
    bool allowWidgetCells_ = false;
};
