#include "shared/list/card_grid_view.h"

#include "shared/list/record_list_model.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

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
}

CardGridView::~CardGridView() = default;

void CardGridView::setModel(QAbstractItemModel* model)
{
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
    const int rows = (count + columns_ - 1) / columns_;
    return rows * cardSize_.height() + (rows - 1) * options_.spacing;
}

void CardGridView::scheduleLayout(bool rebindAll)
{
    rebindAll_ = rebindAll_ || rebindAll;
    if (layoutPending_)
        return;
    layoutPending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (layoutPending_)
            doLayout();
    });
}

void CardGridView::updateMetrics()
{
    const int windowWidth = window() ? window()->width() : width();
    columns_ = std::max(1, options_.columnsForWidth ? options_.columnsForWidth(windowWidth) : 1);
    const int width = viewport()->width();
    const int cardWidth = std::max(1, (width - (columns_ - 1) * options_.spacing) / columns_);
    const int cardHeight = options_.fixedHeight > 0
                               ? options_.fixedHeight
                               : std::max(1, int(std::lround(cardWidth / std::max(0.1, options_.aspectRatio))));
    cardSize_ = QSize(cardWidth, cardHeight);
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, contentHeight() - viewport()->height()));
}

void CardGridView::doLayout()
{
    layoutPending_ = false;
    const bool rebindAll = std::exchange(rebindAll_, false);
    updateMetrics();

    const int count = model_ ? model_->rowCount() : 0;
    const int stride = cardSize_.height() + options_.spacing;
    const int top = verticalScrollBar()->value();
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
        if (!card.key.isEmpty()) {
            // Most cards keep their row; else look for their record nearby in view.
            if (card.row >= first && card.row < end && keys[std::size_t(card.row - first)] == card.key)
                row = card.row;
            else
                for (int r = first; r < end && row < 0; ++r)
                    if (!rowHasCard[std::size_t(r - first)] && keys[std::size_t(r - first)] == card.key)
                        row = r;
        }
        if (row >= 0 && !rowHasCard[std::size_t(row - first)]) {
            if (card.row != row)
                card.dirty = true;
            card.row = row;
            rowHasCard[std::size_t(row - first)] = true;
        } else {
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
                card.widget->installEventFilter(this);
                cards_.push_back(card);
                slot = cards_.size() - 1;
            }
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
            card.dirty = false;
        }
        const int line = card.row / columns_;
        const int column = card.row % columns_;
        int x = column * (cardSize_.width() + options_.spacing);
        if (mirrored)
            x = width - x - cardSize_.width();
        card.widget->setGeometry(x, line * stride - top, cardSize_.width(), cardSize_.height());
        card.widget->show();
    }

    if (count > 0 && end == count && endSignalledAt_ != count) {
        endSignalledAt_ = count;
        emit reachedEnd();
    } else if (end < count) {
        endSignalledAt_ = -1;
    }
}

void CardGridView::rebindCards()
{
    rebindAll_ = true;
    doLayout();
}

void CardGridView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    doLayout();
}

void CardGridView::scrollContentsBy(int, int)
{
    doLayout();
}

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

bool CardGridView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        for (const Card& card : cards_) {
            if (card.widget == watched && card.row >= 0 && mouse->button() == Qt::LeftButton &&
                card.widget->rect().contains(mouse->position().toPoint())) {
                emit cardActivated(model_->index(card.row, 0));
                return true;
            }
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}
