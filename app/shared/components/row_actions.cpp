/*
 * Gives the rows of an item view actions that work by pointer, keyboard, menu and screen reader.
 * The delegate computes where each action lies and tests taps against those places, while a strip
 * object lays real buttons over the current row's actions and filters the events of the view, its
 * viewport and the buttons. Taps, buttons, shortcut keys and menu items all end in trigger(),
 * which checks the action again and emits the signal. Changes in the model, the current row or the
 * scroll position only queue a pass that places the buttons anew. attach() ties the parts together
 * and needs a view that already has its model.
 */
#include "shared/components/row_actions.h"

#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/style_roles.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace {

// The keypad flag is left out, since it only tells where the key sits. All other modifiers must
// match exactly: Ctrl+Delete does not run an action whose key is plain Delete.
bool matches(const QKeyEvent* event, QKeyCombination key)
{
    return event->key() == key.key() && (event->modifiers() & ~Qt::KeypadModifier) == key.keyboardModifiers();
}

// Shift+F10 opens the context menu, as the menu key does (which the platform turns into a menu event).
bool isMenuKey(const QKeyEvent* event)
{
    return matches(event, QKeyCombination(Qt::ShiftModifier, Qt::Key_F10));
}

// A row's action button. Its focus ring takes the colour the delegate was given, so it paints the ring itself.
class RowActionButton final : public QToolButton {
public:
    RowActionButton(const QColor& focus, QWidget* parent)
        : QToolButton(parent)
        , focus_(focus)
    {
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QToolButton::paintEvent(event);
        if (!hasFocus())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(focus_, 2));
        painter.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on its path, so the path is moved in by 1. In a 24 by 24
        // button it runs from 1 to 23 and the ring covers 0 to 24, with nothing cut off.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
    }

private:
    QColor focus_;
};

// The buttons of the current row's actions, lying over the row's marks in the view's container, so
// that the keyboard and screen readers reach them. They follow the current row, the model, scrolling
// and resizing; the delegate paints the marks beneath them.
class RowActionStrip : public QObject {
public:
    // Connects to the model and the selection model that the view has at this moment, so the model
    // has to be set first. The container owns the strip and, as their parent, the buttons.
    RowActionStrip(RowActionsDelegate* delegate, QAbstractItemView* view, QWidget* container)
        : QObject(container)
        , delegate_(delegate)
        , view_(view)
        , viewObject_(view)
        , container_(container)
    {
        // Keys and focus belong to the view, but painting, resizing and pointer events go to its
        // viewport, so both are watched.
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        const auto later = [this] { schedule(); };
        if (QAbstractItemModel* model = view->model()) {
            // A change of other rows leaves the current row's actions as they are.
            connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& first, const QModelIndex& last) {
                const QModelIndex current = view_ ? view_->currentIndex() : QModelIndex();
                if (current.isValid() && current.parent() == first.parent() && current.row() >= first.row() && current.row() <= last.row())
                    schedule();
            });
            connect(model, &QAbstractItemModel::layoutChanged, this, later);
            connect(model, &QAbstractItemModel::rowsInserted, this, later);
            connect(model, &QAbstractItemModel::rowsRemoved, this, later);
            // A reset clears the current index, so its row number is noted beforehand for
            // keepPlace(); it is -1 when there is no current row.
            connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { keptRow_ = view_ ? view_->currentIndex().row() : -1; });
            connect(model, &QAbstractItemModel::modelReset, this, [this] { keepPlace(); });
        }
        if (QItemSelectionModel* selection = view->selectionModel())
            connect(selection, &QItemSelectionModel::currentChanged, this, later);
        connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, later);
        connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, later);
        schedule();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // While the view is destroyed its QWidget part still sends events, and it is no item view by
        // then: its own parts (the viewport, the scroll bars) may already be gone.
        if (!qobject_cast<QAbstractItemView*>(viewObject_.data()) || !view_)
            return false;
        if (watched == view_) {
            switch (event->type()) {
            // The menu key is tested before the shortcuts, so an action that lists Shift+F10 among
            // its keys is not run by it here.
            case QEvent::KeyPress:
                if (isMenuKey(static_cast<QKeyEvent*>(event)))
                    return openMenu(view_->currentIndex(), std::nullopt);
                return runKey(static_cast<QKeyEvent*>(event));
            case QEvent::ContextMenu: {
                auto* menu = static_cast<QContextMenuEvent*>(event);
                if (menu->reason() == QContextMenuEvent::Keyboard)
                    return openMenu(view_->currentIndex(), std::nullopt);
                // This event's own position is relative to the view, while indexAt() expects
                // viewport coordinates; the way through the global position converts it.
                return openMenu(view_->indexAt(view_->viewport()->mapFromGlobal(menu->globalPos())), menu->globalPos());
            }
            case QEvent::Show:
            case QEvent::LayoutDirectionChange:
                schedule();
                break;
            default:
                break;
            }
        } else if (watched == view_->viewport()) {
            switch (event->type()) {
            // Catches moves for which no connected signal comes, such as a resized column. Without
            // the placed() test each paint would queue another pass.
            case QEvent::Paint: // rows are laid out by the time they are painted
                if (!placed())
                    schedule();
                break;
            case QEvent::Resize:
                schedule();
                break;
            case QEvent::ContextMenu: {
                auto* menu = static_cast<QContextMenuEvent*>(event);
                return openMenu(view_->indexAt(menu->pos()), menu->globalPos());
            }
            default:
                break;
            }
        } else if (auto* button = qobject_cast<QToolButton*>(watched)) {
            return buttonEvent(button, event);
        }
        return false;
    }

private:
    // Many signals in a row lead to one pass. It is queued so that it runs after the view has
    // dealt with the same change; read at once, visualRect() could still give the old place.
    void schedule()
    {
        if (queued_)
            return;
        queued_ = true;
        QMetaObject::invokeMethod(
            this, [this] { update(); }, Qt::QueuedConnection);
    }

    // After the model was reset, the row that was current stays current (or the last row, when the
    // list became shorter), so that a keyboard user keeps their place after an action.
    void keepPlace()
    {
        const int row = std::exchange(keptRow_, -1);
        QAbstractItemModel* model = view_ ? view_->model() : nullptr;
        if (row < 0 || !model || model->rowCount() == 0)
            return;
        // With row 5 current and 4 rows after the reset, min(5, 3) makes row 3 current. NoUpdate
        // moves only the current index and leaves the selection as it is.
        view_->selectionModel()->setCurrentIndex(model->index(std::min(row, model->rowCount() - 1), 0), QItemSelectionModel::NoUpdate);
    }

    // Makes the buttons up to position i on first need and keeps them for later rows. Button i
    // stands for action i of whatever row is in row_ when it is clicked, so nothing has to be
    // reconnected when the current row changes.
    QToolButton* button(std::size_t i)
    {
        while (buttons_.size() <= i) {
            const int action = int(buttons_.size());
            auto* button = new RowActionButton(delegate_->focusColour(), container_);
            button->setObjectName(QStringLiteral("rowAction%1").arg(action));
            // Reached by Tab but not focused by a click, so a pointer user's focus stays in the
            // list.
            button->setFocusPolicy(Qt::TabFocus);
            ui::setRole(button, "row-action");
            button->hide();
            button->installEventFilter(this);
            connect(button, &QToolButton::clicked, this, [this, action] { delegate_->trigger(row_, action); });
            // Chains the Tab order from the list to the first button and from each button to the
            // next.
            QWidget::setTabOrder(buttons_.empty() ? static_cast<QWidget*>(view_) : buttons_.back(), button);
            buttons_.push_back(button);
        }
        return buttons_[i];
    }

    void update()
    {
        // Cleared first, so that a change caused by this pass can queue another one.
        queued_ = false;
        if (!view_)
            return;
        const QModelIndex index = cell(view_->currentIndex());
        const QList<RowActionsDelegate::Action> list = index.isValid() ? delegate_->actions(index) : QList<RowActionsDelegate::Action>();
        const QRect row = index.isValid() ? view_->visualRect(index) : QRect();
        const QRect visible = view_->viewport()->rect();
        const QString rowText = index.data(Qt::DisplayRole).toString();
        // Both are kept for placed(), which compares them with the row's place at the next paint;
        // row_ is also what a click on a button acts on.
        row_ = index;
        placedRow_ = row;
        // Covers buttons left from a row with more actions: with 2 actions and 3 buttons, the
        // third is hidden.
        const std::size_t count = std::max(std::size_t(list.size()), buttons_.size());
        for (std::size_t i = 0; i < count; ++i) {
            if (i >= std::size_t(list.size())) {
                leave(buttons_[i]);
                continue;
            }
            const RowActionsDelegate::Action& action = list[qsizetype(i)];
            QToolButton* button = this->button(i);
            const QRect box = delegate_->actionRect(row, view_->layoutDirection(), int(i), int(list.size()));
            // Only a button that fits wholly into the viewport is shown. Its parent is the
            // container, which does not clip it to the viewport, so a half-scrolled one would lie
            // over the header or a scroll bar.
            const bool shown = row.isValid() && !row.isEmpty() && visible.contains(box);
            // Comes before setEnabled(): Qt moves the focus on to another widget when a focused
            // button is disabled or hidden. A disabled button whose place is in view is shown
            // again at the end of the pass.
            if (!shown || !action.enabled)
                leave(button);
            // A pass runs at each scroll step, and setting a name notifies screen readers even
            // when it is the same, so only a changed name is set.
            if (button->accessibleName() != action.name) {
                button->setAccessibleName(action.name);
                button->setToolTip(action.name);
            }
            if (button->accessibleDescription() != rowText)
                button->setAccessibleDescription(rowText);
            button->setEnabled(action.enabled);
            button->setCheckable(action.checked.has_value());
            button->setChecked(action.checked.value_or(false));
            if (action.enabled)
                button->setCursor(Qt::PointingHandCursor);
            else
                button->unsetCursor();
            // The box is in viewport coordinates, but the button is a child of the container.
            button->setGeometry(QRect(view_->viewport()->mapTo(container_, box.topLeft()), box.size()));
            button->setVisible(shown);
        }
    }

    // Hides a button; when it has the focus, the focus goes back to the list first.
    void leave(QToolButton* button)
    {
        if (button->hasFocus())
            view_->setFocus(Qt::OtherFocusReason);
        button->hide();
    }

    // The first action with a matching key wins. The key is used up even when that action is
    // disabled: trigger() then does nothing, and the view does not see the key either.
    bool runKey(const QKeyEvent* event)
    {
        const QModelIndex index = cell(view_->currentIndex());
        if (!index.isValid())
            return false;
        const QList<RowActionsDelegate::Action> list = delegate_->actions(index);
        for (qsizetype i = 0; i < list.size(); ++i) {
            for (const QKeyCombination key : list[i].keys) {
                if (matches(event, key)) {
                    delegate_->trigger(index, int(i));
                    return true;
                }
            }
        }
        return false;
    }

    bool buttonEvent(QToolButton* button, QEvent* event)
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            return buttonKey(button, static_cast<QKeyEvent*>(event));
        case QEvent::ContextMenu:
            return openMenu(row_, button->mapToGlobal(QPoint(0, button->height())));
        case QEvent::Wheel:
            // The buttons lie over the viewport and not inside it, so without this the list would
            // not scroll while the pointer is on one.
            QCoreApplication::sendEvent(view_->viewport(), event);
            return true;
        default:
            return false;
        }
    }

    bool buttonKey(QToolButton* button, QKeyEvent* event)
    {
        if (isMenuKey(event))
            return openMenu(row_, button->mapToGlobal(QPoint(0, button->height())));
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // click() does nothing on a disabled button. Space is not handled here, as the button
            // reacts to it by itself.
            button->click();
            return true;
        case Qt::Key_Escape:
            view_->setFocus(Qt::OtherFocusReason);
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            // Moving through the list goes on from the list itself.
            view_->setFocus(Qt::OtherFocusReason);
            // Passes through this filter again as a key of the view, so an action that uses one of
            // these keys still runs before the list moves.
            QCoreApplication::sendEvent(view_, event);
            return true;
        default:
            return false;
        }
    }

    // A menu of the row's actions, at the pointer or, from the keyboard, under the row's marks with the
    // first enabled action active. False when the row has no actions.
    bool openMenu(const QModelIndex& tapped, std::optional<QPoint> at)
    {
        const QModelIndex index = cell(tapped);
        const QList<RowActionsDelegate::Action> list = index.isValid() ? delegate_->actions(index) : QList<RowActionsDelegate::Action>();
        if (list.isEmpty())
            return false;
        // True also tells the caller to swallow the event, so the view does not act on it while
        // the popup is open.
        if (QApplication::activePopupWidget())
            return true; // one menu at a time
        auto* menu = new QMenu(view_);
        menu->setObjectName(QStringLiteral("rowActionsMenu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // popup() returns at once, so the model can change while the menu is open. The persistent
        // index follows its row and turns invalid when the row is removed, which trigger()
        // ignores.
        const QPersistentModelIndex row(index);
        QAction* first = nullptr;
        for (qsizetype i = 0; i < list.size(); ++i) {
            QAction* item = menu->addAction(list[i].name);
            item->setEnabled(list[i].enabled);
            if (list[i].checked) {
                item->setCheckable(true);
                item->setChecked(*list[i].checked);
            }
            connect(item, &QAction::triggered, this, [this, row, i] { delegate_->trigger(row, int(i)); });
            if (!first && list[i].enabled)
                first = item;
        }
        const bool fromKeyboard = !at;
        if (fromKeyboard) {
            const QRect marks = delegate_->actionRect(view_->visualRect(index), view_->layoutDirection(), 0, int(list.size()));
            // The corner at the reading start of the first action: bottom left, or bottom right in
            // a right-to-left layout.
            at = view_->viewport()->mapToGlobal(view_->layoutDirection() == Qt::RightToLeft ? marks.bottomRight() : marks.bottomLeft());
        }
        menu->popup(*at);
        if (fromKeyboard && first)
            menu->setActiveAction(first);
        return true;
    }

    // Turns a cell of a row into the one that holds its actions. An invalid index passes through,
    // so callers test only the result.
    QModelIndex cell(const QModelIndex& index) const { return index.isValid() ? delegate_->actionCell(index) : index; }

    // Whether the buttons stand where the current row is now (none shown when there is none).
    bool placed() const
    {
        const QModelIndex index = cell(view_->currentIndex());
        // Without a current row, both sides are an invalid index and an empty rectangle; that
        // counts as placed, and paints queue nothing.
        return index == row_ && (index.isValid() ? view_->visualRect(index) : QRect()) == placedRow_;
    }

    // Used without a check, so the delegate has to live as long as the strip.
    RowActionsDelegate* delegate_;
    QPointer<QAbstractItemView> view_;
    QPointer<QObject> viewObject_; // the same, read without assuming it is still an item view
    QWidget* container_;
    // The position in this list is the action's position; the list grows and does not shrink.
    std::vector<QToolButton*> buttons_;
    QPersistentModelIndex row_; // the row the buttons stand for
    QRect placedRow_;           // where that row was when they were placed
    bool queued_ = false;
    int keptRow_ = -1;
};

} // namespace

RowActionsDelegate::RowActionsDelegate(Geometry geometry, QObject* parent)
    : QStyledItemDelegate(parent)
    , geometry_(geometry)
    , focusColour_(ColorManager::mainColor)
{
}

RowActionsDelegate::~RowActionsDelegate() = default;

// Counts from the row's end, so the last action lies outermost. For a row 200 wide and 45 high at
// 0,0, with size 24, gap 8, end margin 10 and two actions, action 1 starts at 199 - 10 - 24 + 1 =
// 166 and action 0 at 134, both at top 10. The + 1 is there because right() is the last pixel
// inside the rectangle. Right to left, visualRect() mirrors this, and action 1 starts at 10.
QRect RowActionsDelegate::actionRect(const Geometry& geometry, const QRect& row, Qt::LayoutDirection direction, int action, int count)
{
    const int width = geometry.width > 0 ? geometry.width : geometry.size;
    const int fromEnd = geometry.endMargin + (count - 1 - action) * (width + geometry.gap);
    const QRect logical(row.right() - fromEnd - width + 1, row.top() + (row.height() - geometry.size) / 2, width, geometry.size);
    return QStyle::visualRect(direction, row, logical);
}

// Finds disabled actions as well; callers decide what a hit on one means. -1 when the position is
// beside all of them.
int RowActionsDelegate::actionAt(const QStyleOptionViewItem& option, const QModelIndex& index, const QPoint& pos) const
{
    const int count = int(actions(index).size());
    for (int i = 0; i < count; ++i)
        if (actionRect(option.rect, option.direction, i, count).contains(pos))
            return i;
    return -1;
}

// Moves the view into a new container without a parent and returns it; the caller puts the
// container where the view would have gone. The view's object name should be set before, since the
// container's name is made from it.
QWidget* RowActionsDelegate::attach(QAbstractItemView* view)
{
    view->setItemDelegate(this);
    auto* container = new QWidget;
    container->setObjectName(view->objectName() + QStringLiteral("Frame"));
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view);
    new RowActionStrip(this, view, container);
    return container;
}

// Reads the row's actions afresh, because they may have changed since the button or menu was
// shown. A position that no longer exists or is now disabled is ignored. The signal carries the
// row number and not the index.
void RowActionsDelegate::trigger(const QModelIndex& index, int action)
{
    if (!index.isValid())
        return;
    const QList<Action> list = actions(index);
    if (action < 0 || action >= list.size() || !list[action].enabled)
        return;
    emit actionTriggered(index.row(), action);
}

bool RowActionsDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const bool release = event->type() == QEvent::MouseButtonRelease;
    const bool move = event->type() == QEvent::MouseMove;
    if (!release && !move)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const int hit = actionAt(option, index, mouse->position().toPoint());
    if (move) {
        if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) {
            if (hit >= 0 && actions(index)[hit].enabled)
                view->viewport()->setCursor(Qt::PointingHandCursor);
            else
                view->viewport()->unsetCursor();
        }
        // A move is not used up, so the view still handles it.
        return false;
    }
    // Beside the actions, or with another button, the release is left to the view like one on any
    // other cell.
    if (hit < 0 || mouse->button() != Qt::LeftButton)
        return false;
    trigger(index, hit);
    // A release on a disabled action is used up as well, though trigger() emits nothing for it.
    return true;
}
