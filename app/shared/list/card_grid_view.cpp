/*
 * Shows a model's rows as a grid of reused card widgets. Model changes go through scheduleLayout,
 * which gathers them into one later pass, while scrolling, resizing and focusRow call doLayout at
 * once. That pass measures the grid, matches cards to the rows in view by record key, binds the
 * ones that changed, places them, and then updates the Tab stop and the focus ring. Keys, clicks
 * and focus changes on the cards arrive through eventFilter. The layout, the keyboard and the
 * focus code share currentRow_ and the pool in cards_.
 */
#include "shared/list/card_grid_view.h"

#include "shared/list/record_list_model.h"
#include "shared/network/styles/colors.h"
#include "ui/accessibility.h"

#include <QAbstractItemModel>
#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Marks a card name the grid gave (a card that names itself keeps its name).
constexpr const char* kGridName = "cardGridName";

// The ring around the focused card, over the cards.
class FocusRing : public QWidget {
public:
    explicit FocusRing(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("cardFocusRing"));
        // The ring lies over the focused card, so without this it would take the clicks meant for
        // that card.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ColorManager::mainColor, 2));
        painter.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on its path, so moving the path in by 1 keeps the whole
        // stroke inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
};

} // namespace

CardGridView::CardGridView(Options options, QWidget* parent)
    : QAbstractScrollArea(parent)
    , options_(std::move(options))
{
    setObjectName(QStringLiteral("cardGrid"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(24);
    // The cards take the focus; Tab passes the grid itself by (it stays in the Tab chain, so the
    // cards can be put after it).
    setFocusPolicy(Qt::ClickFocus);
    ring_ = new FocusRing(viewport());
}

CardGridView::~CardGridView() = default;

void CardGridView::setModel(QAbstractItemModel* model)
{
    // Without this the former model would go on scheduling layouts and marking cards dirty by its
    // own row numbers.
    for (const auto& connection : connections_)
        disconnect(connection);
    connections_.clear();
    model_ = model;
    if (model) {
        const auto structural = [this] { scheduleLayout(); };
        connections_ = {
            connect(model, &QAbstractItemModel::rowsInserted, this, structural),
            connect(model, &QAbstractItemModel::rowsRemoved, this, structural),
            connect(model, &QAbstractItemModel::rowsMoved, this, structural),
            connect(model, &QAbstractItemModel::layoutChanged, this, structural),
            connect(model, &QAbstractItemModel::modelReset, this, [this] { scheduleLayout(true); }),
            connect(model, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                        // Marks just the cards whose rows changed, so the next layout leaves the
                        // others bound as they are. Free cards have row -1 and fall outside the
                        // range.
                        for (Card& card : cards_) {
                            if (card.row >= topLeft.row() && card.row <= bottomRight.row())
                                card.dirty = true;
                        }
                        scheduleLayout();
                    }),
        };
    }
    scheduleLayout(true);
}

QWidget* CardGridView::cardAt(int row) const
{
    for (const Card& card : cards_) {
        if (card.row == row)
            return card.widget;
    }
    return nullptr;
}

int CardGridView::contentHeight() const
{
    const int count = model_ ? model_->rowCount() : 0;
    if (count == 0)
        return 0;
    // Rounds up to whole lines: 10 records in 3 columns give (10 + 2) / 3 = 4 lines, with 3 gaps
    // between them.
    const int rows = (count + columns_ - 1) / columns_;
    return rows * cardSize_.height() + (rows - 1) * options_.spacing;
}

void CardGridView::scheduleLayout(bool rebindAll)
{
    // A request to rebind everything survives later plain requests until a layout has run, even
    // when a layout is already pending.
    rebindAll_ = rebindAll_ || rebindAll;
    if (layoutPending_)
        return;
    layoutPending_ = true;
    // A grid hidden on purpose (the table shows in its place) is laid out when it shows again.
    if (isHidden())
        return;
    // The zero timer lets a burst of model signals end in one layout. The flag is tested again
    // because a direct doLayout, from a resize for example, may have done the work meanwhile.
    QTimer::singleShot(0, this, [this] {
        if (layoutPending_)
            doLayout();
    });
}

// Works out columns, card size and scroll range. The card size has to be set before the range,
// since contentHeight reads it.
void CardGridView::updateMetrics()
{
    const int windowWidth = window() ? window()->width() : width();
    columns_ = std::max(1, options_.columnsForWidth ? options_.columnsForWidth(windowWidth) : 1);
    const int width = viewport()->width();
    // With a viewport of 1000, 3 columns and a spacing of 8, a card is (1000 - 16) / 3 = 328 wide,
    // and at a ratio of 1.5 it is 219 high.
    const int cardWidth = std::max(1, (width - (columns_ - 1) * options_.spacing) / columns_);
    const int cardHeight = options_.fixedHeight > 0 ? options_.fixedHeight
                                                    : std::max(1, int(std::lround(cardWidth / std::max(0.1, options_.aspectRatio))));
    cardSize_ = QSize(cardWidth, cardHeight);
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    // A shorter range can lower the bar's value, which runs doLayout again through
    // scrollContentsBy. The outer doLayout has not yet read the position or touched a card at this
    // point, so it carries on with the new value.
    bar->setRange(0, std::max(0, contentHeight() - viewport()->height()));
}

void CardGridView::doLayout()
{
    // Both flags are cleared before the work, so a change reported while cards are being bound
    // schedules a layout of its own.
    layoutPending_ = false;
    const bool rebindAll = std::exchange(rebindAll_, false);
    updateMetrics();

    const int count = model_ ? model_->rowCount() : 0;
    const int stride = cardSize_.height() + options_.spacing;
    const int top = verticalScrollBar()->value();
    // With a stride of 208, a scroll position of 500 and a viewport of 600, the lines in view are
    // 2 to 5. In 3 columns that makes rows 6 to 17, and end is 18, one past the last.
    const int firstLine = std::max(0, top / stride);
    const int lastLine = (top + viewport()->height()) / stride;
    const int first = std::min(count, firstLine * columns_);
    const int end = std::min(count, (lastLine + 1) * columns_);

    // Cards that keep showing the same record stay with it; the others are free for new rows.
    std::vector<bool> rowHasCard(std::size_t(std::max(0, end - first)), false);
    std::vector<QString> keys(rowHasCard.size());
    for (int row = first; row < end; ++row)
        keys[std::size_t(row - first)] = model_->index(row, 0).data(RecordListModel::KeyRole).toString();
    std::vector<std::size_t> free;
    for (std::size_t i = 0; i < cards_.size(); ++i) {
        Card& card = cards_[i];
        int row = -1;
        // A record without a key cannot be recognised again, so its card is freed here and bound
        // anew at each layout.
        if (!card.key.isEmpty()) {
            // Most cards keep their row; else look for their record nearby in view.
            if (card.row >= first && card.row < end && keys[std::size_t(card.row - first)] == card.key)
                row = card.row;
            else
                for (int r = first; r < end && row < 0; ++r)
                    if (!rowHasCard[std::size_t(r - first)] && keys[std::size_t(r - first)] == card.key)
                        row = r;
        }
        // The second test settles two cards claiming one row, as when an earlier card's record
        // moved onto the row this card held. The later card is freed.
        if (row >= 0 && !rowHasCard[std::size_t(row - first)]) {
            // The record is the same, but bindCard is also given the position, so a moved card has
            // to be filled again.
            if (card.row != row)
                card.dirty = true;
            card.row = row;
            rowHasCard[std::size_t(row - first)] = true;
        } else {
            // Freed cards stay in the pool; those not taken by a new row below are hidden.
            card.row = -1;
            card.key.clear();
            free.push_back(i);
        }
    }

    const bool mirrored = isRightToLeft();
    const int width = viewport()->width();
    for (int row = first; row < end; ++row) {
        if (!rowHasCard[std::size_t(row - first)]) {
            std::size_t slot;
            if (!free.empty()) {
                slot = free.back();
                free.pop_back();
            } else {
                if (!options_.createCard)
                    return;
                Card card;
                card.widget = options_.createCard(viewport());
                card.widget->setParent(viewport());
                prepareCard(card.widget);
                cards_.push_back(card);
                slot = cards_.size() - 1;
            }
            // Taken after the push_back, which may move the cards to new memory and would leave an
            // earlier reference dangling.
            Card& card = cards_[slot];
            card.row = row;
            card.key = keys[std::size_t(row - first)];
            card.dirty = true;
        }
    }
    for (Card& card : cards_) {
        if (card.row < 0) {
            card.widget->hide();
            continue;
        }
        if ((card.dirty || rebindAll) && options_.bindCard) {
            if (const auto* record = RecordListModel::recordOf(model_->index(card.row, 0)))
                options_.bindCard(card.widget, *record, card.row);
            // Comes after the binding, because the name is built from the texts the card now
            // shows.
            nameCard(card.widget);
            card.dirty = false;
        }
        const int line = card.row / columns_;
        const int column = card.row % columns_;
        int x = column * (cardSize_.width() + options_.spacing);
        // Mirrors the column: in a width of 1000 a card 328 wide in column 0 moves from x = 0 to x
        // = 672.
        if (mirrored)
            x = width - x - cardSize_.width();
        // Cards are placed relative to the scroll position, so one cut off by the upper edge gets
        // a negative y.
        card.widget->setGeometry(x, line * stride - top, cardSize_.width(), cardSize_.height());
        card.widget->show();
    }

    // Rows may have been removed. An empty model brings this back to -1, meaning no current row.
    if (currentRow_ >= count)
        currentRow_ = count - 1;
    updateTabStop();
    updateFocusRing();

    // Signals once for each row count while the end stays in view, so repeated layouts do not ask
    // for more records again and again. Scrolling until the last row is out of range rearms it.
    if (count > 0 && end == count && endSignalledAt_ != count) {
        // Set before the signal, so a layout that runs inside a connected slot does not send it a
        // second time.
        endSignalledAt_ = count;
        emit reachedEnd();
    } else if (end < count) {
        endSignalledAt_ = -1;
    }
}

void CardGridView::rebindCards()
{
    // Runs at once rather than through scheduleLayout, so the cards are up to date when this
    // returns.
    rebindAll_ = true;
    doLayout();
}

void CardGridView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    doLayout();
}

// The pending flag left by a request made while hidden has to be cleared first, because
// scheduleLayout returns early while it is set and no timer would start.
void CardGridView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    // Laid out once the grid has its size (as a change while shown is).
    if (std::exchange(layoutPending_, false))
        scheduleLayout();
}

// The distances are not needed: doLayout places each card in view from the bar's current value and
// gives cards that left the view to new rows.
void CardGridView::scrollContentsBy(int, int)
{
    doLayout();
}

// Watches the viewport's own direction, as changeEvent does the grid's. When both change, the
// second request joins the pending layout.
bool CardGridView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        scheduleLayout();
    return QAbstractScrollArea::viewportEvent(event);
}

void CardGridView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        scheduleLayout();
}

// Runs once for each card, right after createCard. Labels and Tab controls have to exist by then:
// one added during a later binding gets neither the click handling nor a place in the Tab chain.
void CardGridView::prepareCard(QWidget* card)
{
    card->setFocusPolicy(Qt::ClickFocus);
    // Reached by the arrows from the one card in the Tab order.
    card->setProperty("a11yRovingFocus", true);
    ui::a11y::actsAs(card);
    card->installEventFilter(this);
    // A label that takes the mouse (selectable text) would keep the click from the card.
    for (QLabel* label : card->findChildren<QLabel*>())
        label->installEventFilter(this);
    // The cards (and the controls on them) follow the grid in the Tab order, in the order they were made.
    QWidget* after = lastInChain_ ? lastInChain_ : static_cast<QWidget*>(this);
    // Each card is linked after the last control of the card before it. Card A with a button a,
    // followed by card B, gives the chain grid, A, a, B.
    QWidget::setTabOrder(after, card);
    after = card;
    for (QWidget* child : card->findChildren<QWidget*>()) {
        if (child->focusPolicy() & Qt::TabFocus) {
            QWidget::setTabOrder(after, child);
            after = child;
        }
    }
    lastInChain_ = after;
}

// A name given here is renewed at each binding, since a reused card shows another record. The
// property tells such a name from one the card set itself, which is left alone.
void CardGridView::nameCard(QWidget* card)
{
    if (!card->accessibleName().isEmpty() && !card->property(kGridName).toBool())
        return;
    card->setAccessibleName(ui::a11y::labelTexts(card));
    card->setProperty(kGridName, true);
}

// The pointer leads into cards_ and holds only until a layout grows the pool. handleKey therefore
// has to read the row before it calls focusRow, as it does in its arguments.
const CardGridView::Card* CardGridView::cardOf(const QObject* widget) const
{
    for (const Card& card : cards_)
        if (card.widget == widget)
            return &card;
    return nullptr;
}

void CardGridView::updateTabStop()
{
    // One card is in the Tab order: the current one when in view, else the first in view.
    bool currentShown = false;
    int firstShown = -1;
    for (const Card& card : cards_) {
        if (card.row < 0)
            continue;
        currentShown = currentShown || card.row == currentRow_;
        if (firstShown < 0 || card.row < firstShown)
            firstShown = card.row;
    }
    // currentRow_ itself stays as it is when its card is scrolled away. With row 2 current and
    // rows 9 to 17 in view, Tab enters at 9, and at 2 again once that row is back.
    const int stop = currentShown ? currentRow_ : firstShown;
    for (const Card& card : cards_) {
        // Click focus keeps the other cards out of the Tab order, while a click or setFocus still
        // reaches them.
        const Qt::FocusPolicy policy = card.row >= 0 && card.row == stop ? Qt::StrongFocus : Qt::ClickFocus;
        if (card.widget->focusPolicy() != policy)
            card.widget->setFocusPolicy(policy);
    }
}

void CardGridView::updateFocusRing()
{
    const Card* focused = nullptr;
    for (const Card& card : cards_)
        if (card.row >= 0 && card.widget->hasFocus())
            focused = &card;
    if (!focused) {
        ring_->hide();
        return;
    }
    // Kept inside the viewport: a card at its edge (the first row, the first column) shows its whole ring.
    ring_->setGeometry(focused->widget->geometry().adjusted(-3, -3, 3, 3) & viewport()->rect());
    ring_->show();
    // Cards made after the ring are stacked above it, so it has to be raised each time it is
    // shown.
    ring_->raise();
}

// A row beyond either end is clamped, so callers can add or subtract freely: Down from row 8 of 10
// in 3 columns asks for 11 and lands on 9.
void CardGridView::focusRow(int row)
{
    const int count = model_ ? model_->rowCount() : 0;
    if (count == 0)
        return;
    row = std::clamp(row, 0, count - 1);
    currentRow_ = row;
    const int stride = cardSize_.height() + options_.spacing;
    const int top = (row / std::max(1, columns_)) * stride;
    QScrollBar* bar = verticalScrollBar();
    // Scrolls by the least that shows the whole card. With a line at 416, a card height of 200, a
    // viewport of 500 and the bar at 0, the new value is 616 - 500 = 116.
    if (top < bar->value())
        bar->setValue(top);
    else if (top + cardSize_.height() > bar->value() + viewport()->height())
        bar->setValue(top + cardSize_.height() - viewport()->height());
    // A row that was out of view has a card only after a layout, so this comes before cardAt. It
    // also covers the case where the bar did not move and a model change is still pending.
    doLayout();
    if (QWidget* card = cardAt(row))
        card->setFocus(Qt::OtherFocusReason);
    updateFocusRing();
}

// Returns true when the key was used, which keeps it from the card. Combinations with Ctrl, Alt or
// Meta are passed on, so shortcuts go on working.
bool CardGridView::handleKey(const Card& card, QKeyEvent* event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const int columns = std::max(1, columns_);
    // Right means the previous row in a right-to-left window, because doLayout places the columns
    // mirrored there.
    const int forward = isRightToLeft() ? -1 : 1;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        emit cardActivated(model_->index(card.row, 0));
        return true;
    case Qt::Key_Right:
        focusRow(card.row + forward);
        return true;
    case Qt::Key_Left:
        focusRow(card.row - forward);
        return true;
    case Qt::Key_Down:
        focusRow(card.row + columns);
        return true;
    case Qt::Key_Up:
        focusRow(card.row - columns);
        return true;
    case Qt::Key_Home:
        focusRow(0);
        return true;
    case Qt::Key_End:
        focusRow(model_->rowCount() - 1);
        return true;
    case Qt::Key_PageDown:
        // Moves by the whole lines that fit, and by at least one: a viewport of 600 and a stride
        // of 208 give 2 lines, so 6 rows in 3 columns.
        focusRow(card.row + columns * std::max(1, viewport()->height() / std::max(1, cardSize_.height() + options_.spacing)));
        return true;
    case Qt::Key_PageUp:
        focusRow(card.row - columns * std::max(1, viewport()->height() / std::max(1, cardSize_.height() + options_.spacing)));
        return true;
    default:
        return false;
    }
}

bool CardGridView::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (const Card* card = cardOf(watched); card && card->row >= 0 && model_ && handleKey(*card, static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::FocusIn:
        if (const Card* card = cardOf(watched); card && card->row >= 0) {
            // Follows focus however it came, so after a click or Tab the arrows go on from that
            // card.
            currentRow_ = card->row;
            updateTabStop();
        }
        updateFocusRing();
        break;
    case QEvent::FocusOut:
        updateFocusRing();
        break;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !model_)
            break;
        if (auto* label = qobject_cast<QLabel*>(watched); label && !cardOf(watched)) {
            // A label that takes the mouse answers a click (not a selection) for its card.
            if (!(label->textInteractionFlags() & Qt::TextSelectableByMouse) || label->hasSelectedText() ||
                !label->rect().contains(mouse->position().toPoint()))
                break;
            // The label may sit several widgets deep, so the search climbs until it meets a card.
            for (QWidget* up = label->parentWidget(); up; up = up->parentWidget())
                if (const Card* card = cardOf(up); card && card->row >= 0) {
                    emit cardActivated(model_->index(card->row, 0));
                    break;
                }
            // The release still goes on to the label, which needs it to finish its own mouse
            // handling.
            break;
        }
        // A release outside the card does not open it, so a press can be called off by dragging
        // away.
        if (const Card* card = cardOf(watched); card && card->row >= 0 && card->widget->rect().contains(mouse->position().toPoint())) {
            emit cardActivated(model_->index(card->row, 0));
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}
