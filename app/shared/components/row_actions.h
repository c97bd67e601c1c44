#pragma once
// The actions of a list's rows (read, delete, view, share …): the marks that a row's delegate paints at
// the row's end. Every list with such marks uses this delegate, so that the marks are reached alike by
// the pointer, by the keyboard and by screen readers:
// - a click on an enabled mark runs it, and the pointer turns into a hand over it;
// - the current row's actions are real buttons over its marks, named for screen readers ("Mark as
//   read", "Delete" …): Tab goes from the focused row to them, Shift+Tab back, Escape returns to the
//   row, Enter or Space runs the focused one;
// - the menu key, Shift+F10 or a right click opens a menu of the row's actions;
// - an action can name keys that run it while its row is focused (Delete, Enter …).
// A subclass paints the row and lists its actions; attach() sets the delegate on its view.

#include <QColor>
#include <QKeyCombination>
#include <QList>
#include <QString>
#include <QStyledItemDelegate>

#include <optional>

class QAbstractItemView;

class RowActionsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    struct Action {
        QString name;                // the accessible name and the menu text
        bool enabled = true;         // a disabled action is shown inert and cannot run
        std::optional<bool> checked; // a toggle (such as "Select"): whether it is on
        QList<QKeyCombination> keys; // keys that run it while its row is focused
    };

    // Where the marks lie: boxes of `size`, `gap` apart, the last one `endMargin` from the row's end
    // edge, centred in the row's height.
    struct Geometry {
        int size = 32;
        int gap = 0;
        int endMargin = 8;
        int width = 0; // a box wider than high (a labelled button); 0: square
    };

    explicit RowActionsDelegate(Geometry geometry, QObject* parent = nullptr);
    ~RowActionsDelegate() override;

    // The actions of a row, from the start side to the end side; none for a row without marks.
    virtual QList<Action> actions(const QModelIndex& index) const = 0;
    // The cell that holds the marks of the row of `index`: the index itself in a list; a table names
    // the cell of its actions column, so that the keyboard and the menu reach them from any cell.
    virtual QModelIndex actionCell(const QModelIndex& index) const { return index; }

    // The box of action `action` of `count` within a row's rectangle, for the layout direction.
    static QRect actionRect(const Geometry& geometry, const QRect& row, Qt::LayoutDirection direction, int action, int count);
    QRect actionRect(const QRect& row, Qt::LayoutDirection direction, int action, int count) const
    {
        return actionRect(geometry_, row, direction, action, count);
    }
    // The action whose box holds `pos` (view coordinates), or -1.
    int actionAt(const QStyleOptionViewItem& option, const QModelIndex& index, const QPoint& pos) const;

    // Sets this delegate on the view (after its model) and puts the view into a container that also
    // holds the buttons of the current row's actions. The container takes the view's place in a layout.
    QWidget* attach(QAbstractItemView* view);

    // The colour of the ring around the focused action (the main colour unless set).
    void setFocusColour(const QColor& colour) { focusColour_ = colour; }
    QColor focusColour() const { return focusColour_; }

    // Runs an action of a row when the row has it and it is enabled.
    void trigger(const QModelIndex& index, int action);

signals:
    void actionTriggered(int row, int action);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index) override;

private:
    Geometry geometry_;
    QColor focusColour_;
};
