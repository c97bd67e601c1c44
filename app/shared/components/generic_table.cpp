#include "shared/components/generic_table.h"

#include "core/json.h"
#include "core/logging.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "shared/list/record_list_model.h"
#include "ui/direction.h"
#include "ui/style_roles.h"
#include "ui/text.h"

#include <QAbstractTableModel>
#include <QAccessible>
#include <QCache>
#include <QFontMetrics>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextLayout>
#include <QVBoxLayout>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <algorithm>
#include <cmath>
#include <list>
#include <optional>
#include <utility>

TableCell::TableCell(const boost::json::value& value)
    : text(json::textOf(value))
{
}

namespace {

// The holder of a widget cell: its element, laid out in the cell.
class CellHolder final : public QWidget {
public:
    QString shows; // the text of the cell whose element it shows
};

constexpr int kShadow = 4;
constexpr int kIsActionsRole = Qt::UserRole + 1;
constexpr int kHasWidgetRole = Qt::UserRole + 2;

QColor zebraGrey()
{
    QColor grey = ColorManager::gray;
    grey.setAlphaF(0.2f);
    return grey;
}

QColor currentTint()
{
    QColor tint = ColorManager::mainColor;
    tint.setAlphaF(0.15f);
    return tint;
}

// Whether the repaint under way shows any of the rectangle (in the painter's coordinates). A repaint
// that only grazes a row (a line of it) need not draw its texts again.
bool exposed(const QPainter* painter, const QRect& rect)
{
    const QPaintEngine* engine = painter->paintEngine();
    const QRegion shown = engine ? engine->systemClip() : QRegion();
    return shown.isEmpty() || shown.intersects(painter->deviceTransform().mapRect(rect));
}

// One line of text in the area, centred vertically: the text up to its first line break, followed by
// "…" when it has one, and cut with "…" where it does not fit. The lines of the cells painted last stay
// laid out and shaped, so a repaint of a row lays out again only the texts that changed.
class Lines {
public:
    void draw(QPainter* painter, const QRect& area, Qt::Alignment alignment, const QString& text);

private:
    // A line as laid out: its text, font, width, alignment and the resolution of its device.
    struct Key {
        QString text;
        QFont font;
        int width = 0;
        int alignment = 0;
        int dpi = 0;
        bool operator==(const Key&) const = default;
        friend size_t qHash(const Key& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.text, key.font, key.width, key.alignment, key.dpi);
        }
    };
    QCache<Key, QTextLayout> laidOut_{512}; // some screens of cells
};

// The line as one line, in the direction of what it shows.
void layOut(QTextLayout* layout, Qt::Alignment alignment, int width)
{
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(layout->text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout->setTextOption(option);
    layout->beginLayout();
    layout->createLine().setLineWidth(width);
    layout->endLayout();
}

void Lines::draw(QPainter* painter, const QRect& area, Qt::Alignment alignment, const QString& text)
{
    Key key{text, painter->font(), area.width(), int(alignment), painter->device()->logicalDpiY()};
    QTextLayout* layout = laidOut_.object(key);
    if (!layout) {
        const QString first = ui::firstLine(text);
        layout = new QTextLayout(first, painter->font(), painter->device());
        layout->setCacheEnabled(true); // shaped once, for the draw as well
        layOut(layout, alignment, area.width());
        if (layout->lineAt(0).naturalTextWidth() > area.width()) {
            // Too long: the part that fits, laid out instead.
            layout->setText(painter->fontMetrics().elidedText(first, Qt::ElideRight, area.width()));
            layOut(layout, alignment, area.width());
        }
        laidOut_.insert(std::move(key), layout);
    }
    layout->draw(painter, QPointF(area.left(), area.top() + (area.height() - layout->lineAt(0).height()) / 2));
}

// The rows' view. Changed rows repaint themselves alone: the view's own repaint of a range of cells
// reaches one line into the row below, whose cells and cell widgets would then be painted again.
class RowsView final : public QTableView {
public:
    using QTableView::QTableView;

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override
    {
        // One cell, or anything but cells of the table's own rows: as the view does it. (The table's
        // cell widgets are fixed index widgets, which a change of data never edits.)
        if (topLeft == bottomRight || !topLeft.isValid() || !bottomRight.isValid() || topLeft.parent().isValid()) {
            QTableView::dataChanged(topLeft, bottomRight, roles);
            return;
        }
        if (isVisible()) {
            // A cell that a shown cell widget covers is left to it: the table replaces what the widget
            // shows when its data changed, and the widget repaints itself then.
            QRegion cells;
            const bool oneRow = topLeft.row() == bottomRight.row();
            for (int column = topLeft.column(); column <= bottomRight.column(); ++column) {
                const QModelIndex top = model()->index(topLeft.row(), column);
                if (const QWidget* cell = oneRow ? indexWidget(top) : nullptr; cell && cell->isVisible())
                    continue;
                cells += visualRect(top) | visualRect(model()->index(bottomRight.row(), column));
            }
            viewport()->update(cells & viewport()->rect());
        }
        if (QAccessible::isActive()) {
            QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::DataChanged);
            event.setFirstRow(topLeft.row());
            event.setFirstColumn(topLeft.column());
            event.setLastRow(bottomRight.row());
            event.setLastColumn(bottomRight.column());
            QAccessible::updateAccessibility(&event);
        }
    }
};

} // namespace

// The table over the records: one row per record of the source, one column per header. Each record's
// cells are made once and kept until the record changes; the source's row signals become this model's.
class GenericTableWidget::Model : public QAbstractTableModel {
public:
    Model(QStringList headers, CellsOf cellsOf, bool allowWidgetCells, QObject* parent)
        : QAbstractTableModel(parent)
        , headers_(std::move(headers))
        , cellsOf_(std::move(cellsOf))
        , allowWidgetCells_(allowWidgetCells)
    {
        for (const QString& header : headers_)
            actions_.push_back(isActionsColumn(header));
    }

    void setSource(QAbstractItemModel* source)
    {
        beginResetModel();
        for (const QMetaObject::Connection& connection : connections_)
            disconnect(connection);
        connections_.clear();
        source_ = source;
        rows_.assign(source ? std::size_t(source->rowCount()) : 0, std::nullopt);
        if (source)
            follow(source);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(headers_.size()); }

    const TableCell* cell(int row, int column) const
    {
        if (row < 0 || row >= int(rows_.size()) || column < 0 || column >= int(headers_.size()))
            return nullptr;
        const TableRow& cells = cellsAt(row);
        return column < int(cells.size()) ? &cells[std::size_t(column)] : nullptr;
    }

    bool showsWidget(int row, int column) const
    {
        const TableCell* c = cell(row, column);
        return allowWidgetCells_ && c && c->widget;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: {
            const TableCell* c = cell(index.row(), index.column());
            return c && !showsWidget(index.row(), index.column()) ? c->text : QString();
        }
        case Qt::TextAlignmentRole:
            return int((actions_[std::size_t(index.column())] ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter);
        case kIsActionsRole:
            return bool(actions_[std::size_t(index.column())]);
        case kHasWidgetRole:
            return showsWidget(index.row(), index.column());
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= headers_.size())
            return {};
        if (role == Qt::DisplayRole)
            return actions_[std::size_t(section)] ? QString() : headers_[section];
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // Selectable for a view that selects; the table's own view does not.
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    const QStringList& headers() const { return headers_; }

    // The record behind a row of the table.
    const boost::json::object* record(int row) const
    {
        return source_ && row >= 0 && row < int(rows_.size()) ? RecordListModel::recordOf(source_->index(row, 0)) : nullptr;
    }

    // Every row's cells are made again when next shown.
    void refresh()
    {
        if (rows_.empty() || headers_.isEmpty())
            return;
        std::fill(rows_.begin(), rows_.end(), std::nullopt);
        emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, int(headers_.size()) - 1));
    }

private:
    const TableRow& cellsAt(int row) const
    {
        std::optional<TableRow>& cached = rows_[std::size_t(row)];
        if (!cached)
            cached = makeCells(row);
        return *cached;
    }

    TableRow makeCells(int row) const
    {
        const boost::json::object* record = source_ ? RecordListModel::recordOf(source_->index(row, 0)) : nullptr;
        if (!record || !cellsOf_)
            return {};
        TableRow cells = cellsOf_(*record);
        const std::size_t columns = std::size_t(headers_.size());
        if (cells.size() > columns) {
            qCWarning(lcUi) << "GenericTableWidget: a row has" << cells.size() << "cells for" << columns << "columns";
            cells.resize(columns);
        }
        if (!allowWidgetCells_) {
            // A screen element shows as its text: the one given, else its type name.
            for (TableCell& cell : cells) {
                if (cell.widget && cell.text.isEmpty()) {
                    std::unique_ptr<QWidget> built(cell.widget());
                    cell.text = built ? QString::fromLatin1(built->metaObject()->className()) : QString();
                }
            }
        }
        return cells;
    }

    void follow(QAbstractItemModel* source)
    {
        auto on = [this, source](auto signal, auto slot) { connections_.push_back(connect(source, signal, this, slot)); };
        on(&QAbstractItemModel::rowsAboutToBeInserted, [this](const QModelIndex& parent, int first, int last) {
            if (!parent.isValid())
                beginInsertRows({}, first, last);
        });
        on(&QAbstractItemModel::rowsInserted, [this](const QModelIndex& parent, int first, int last) {
            if (parent.isValid())
                return;
            rows_.insert(rows_.begin() + first, std::size_t(last - first + 1), std::nullopt);
            endInsertRows();
        });
        on(&QAbstractItemModel::rowsAboutToBeRemoved, [this](const QModelIndex& parent, int first, int last) {
            if (!parent.isValid())
                beginRemoveRows({}, first, last);
        });
        on(&QAbstractItemModel::rowsRemoved, [this](const QModelIndex& parent, int first, int last) {
            if (parent.isValid())
                return;
            rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
            endRemoveRows();
        });
        on(&QAbstractItemModel::rowsAboutToBeMoved, [this](const QModelIndex& from, int first, int last, const QModelIndex& to, int at) {
            if (!from.isValid() && !to.isValid())
                beginMoveRows({}, first, last, {}, at);
        });
        on(&QAbstractItemModel::rowsMoved, [this](const QModelIndex& from, int first, int last, const QModelIndex& to, int at) {
            if (from.isValid() || to.isValid())
                return;
            const auto begin = rows_.begin();
            if (at > last)
                std::rotate(begin + first, begin + last + 1, begin + at);
            else
                std::rotate(begin + at, begin + first, begin + last + 1);
            endMoveRows();
        });
        on(&QAbstractItemModel::dataChanged, [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
            if (!topLeft.isValid() || topLeft.parent().isValid() || headers_.isEmpty())
                return;
            for (int row = topLeft.row(); row <= bottomRight.row() && row < int(rows_.size()); ++row)
                rows_[std::size_t(row)].reset();
            emit dataChanged(index(topLeft.row(), 0), index(bottomRight.row(), int(headers_.size()) - 1));
        });
        // A reset is taken whole.
        on(&QAbstractItemModel::modelAboutToBeReset, [this] { beginResetModel(); });
        on(&QAbstractItemModel::modelReset, [this] {
            rows_.assign(source_ ? std::size_t(source_->rowCount()) : 0, std::nullopt);
            endResetModel();
        });
        // A new order or filter (a proxy's): the current and selected rows follow their records, so the
        // view keeps its place and its selection.
        on(&QAbstractItemModel::layoutAboutToBeChanged, [this] {
            emit layoutAboutToBeChanged();
            layoutFrom_ = persistentIndexList();
            layoutSources_.clear();
            for (const QModelIndex& index : std::as_const(layoutFrom_))
                layoutSources_.append(QPersistentModelIndex(source_ ? source_->index(index.row(), 0) : QModelIndex()));
        });
        on(&QAbstractItemModel::layoutChanged, [this] {
            rows_.assign(source_ ? std::size_t(source_->rowCount()) : 0, std::nullopt);
            QModelIndexList to;
            for (qsizetype i = 0; i < layoutFrom_.size(); ++i) {
                const QPersistentModelIndex& source = layoutSources_[i];
                to.append(source.isValid() ? index(source.row(), layoutFrom_[i].column()) : QModelIndex());
            }
            changePersistentIndexList(layoutFrom_, to);
            layoutFrom_.clear();
            layoutSources_.clear();
            emit layoutChanged();
        });
        on(&QObject::destroyed, [this] {
            beginResetModel();
            connections_.clear();
            source_ = nullptr;
            rows_.clear();
            endResetModel();
        });
    }

    QStringList headers_;
    CellsOf cellsOf_;
    bool allowWidgetCells_;
    std::vector<bool> actions_;
    QAbstractItemModel* source_ = nullptr;
    std::vector<QMetaObject::Connection> connections_;
    mutable std::vector<std::optional<TableRow>> rows_;
    QModelIndexList layoutFrom_;                 // this model's persistent indexes while the source's layout changes
    QList<QPersistentModelIndex> layoutSources_; // the source rows they stood for
};

// Draws a cell: the zebra background of its row (tinted while selected), the bottom line and the text.
class GenericTableWidget::Delegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        paintCell(painter, option, index, lines_);
    }

    // How a row's cells are coloured.
    struct RowLook {
        bool odd = false;      // the zebra
        bool selected = false; // tinted as selected
        bool current = false;  // the current row of a focused table: the row Return or Space opens
        bool operator==(const RowLook&) const = default;
    };

    static RowLook lookOf(const QStyleOptionViewItem& option, const QModelIndex& index)
    {
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        return {index.row() % 2 == 1, bool(option.state & QStyle::State_Selected),
                view && view->hasFocus() && view->property("keyboardFocus").toBool() && view->currentIndex().row() == index.row()};
    }

    // The colour of a row between its edges (the lines at its edges aside), laid as the cells lay it.
    static void fillRow(QPainter* painter, const QRect& rect, const RowLook& look, bool withCurrent)
    {
        painter->fillRect(rect, ColorManager::white);
        if (look.odd)
            painter->fillRect(rect, zebraGrey());
        if (look.selected)
            painter->fillRect(rect, ColorManager::secondColorHalfOpaque);
        if (withCurrent && look.current)
            painter->fillRect(rect, currentTint());
    }

    static void paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index, Lines& lines)
    {
        painter->save();
        const RowLook look = lookOf(option, index);
        fillRow(painter, option.rect, look, false);
        painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), zebraGrey());
        if (look.current) {
            painter->fillRect(option.rect, currentTint());
            painter->fillRect(QRect(option.rect.left(), option.rect.top(), option.rect.width(), 2), ColorManager::mainColor);
            painter->fillRect(QRect(option.rect.left(), option.rect.bottom() - 1, option.rect.width(), 2), ColorManager::mainColor);
        }
        const QString text = index.data(Qt::DisplayRole).toString();
        const QRect area = option.rect.adjusted(8, 0, -8, 0);
        const int lineHeight = option.fontMetrics.height();
        if (!text.isEmpty() &&
            exposed(painter, QRect(area.left(), area.top() + (area.height() - lineHeight) / 2, area.width(), lineHeight))) {
            const bool actions = index.data(kIsActionsRole).toBool();
            // The painter starts with the view's font: set again, it would be a new font to look up.
            if (painter->font() != option.font)
                painter->setFont(option.font);
            painter->setPen(ColorManager::black);
            // The actions column keeps its text at the right edge in both reading directions.
            lines.draw(painter, area, actions ? (Qt::AlignRight | Qt::AlignAbsolute) : Qt::AlignHCenter, text);
        }
        painter->restore();
    }

private:
    mutable Lines lines_; // the texts of its cells, laid out
};

// A cell as the plain delegate draws it, and in the actions column the row's actions as outlined
// buttons with their names.
class GenericTableWidget::ActionsDelegate : public RowActionsDelegate {
public:
    ActionsDelegate(RowActions actions, const Model* model, int actionsColumn, QObject* parent)
        : RowActionsDelegate(actions.geometry, parent)
        , actionsOf_(std::move(actions.actionsOf))
        , model_(model)
        , actionsColumn_(actionsColumn)
    {
    }

    QList<Action> actions(const QModelIndex& index) const override
    {
        if (index.column() != actionsColumn_ || !actionsOf_)
            return {};
        const boost::json::object* record = model_->record(index.row());
        return record ? actionsOf_(*record) : QList<Action>();
    }

    QModelIndex actionCell(const QModelIndex& index) const override { return index.siblingAtColumn(actionsColumn_); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        Delegate::paintCell(painter, option, index, lines_);
        if (index.column() != actionsColumn_)
            return;
        // Every box lies in the same band of the row: a repaint outside it draws none.
        const QRect band = actionRect(option.rect, option.direction, 0, 1);
        if (!exposed(painter, QRect(option.rect.left(), band.top(), option.rect.width(), band.height())))
            return;
        const QList<Action> list = actions(index);
        if (list.isEmpty())
            return;
        const QImage* target = copiedOnto(painter);
        const Delegate::RowLook look = Delegate::lookOf(option, index);
        for (int i = 0; i < list.size(); ++i) {
            const QRect box = actionRect(option.rect, option.direction, i, int(list.size()));
            if (!exposed(painter, box))
                continue;
            if (target) {
                // The button as drawn on its row's colour once: copied, pixel for pixel the same.
                painter->drawImage(box.topLeft(), drawn(list[i], box.size(), look, target->format()));
                continue;
            }
            painter->save();
            drawButton(painter, box, list[i]);
            painter->restore();
        }
    }

private:
    void drawButton(QPainter* painter, const QRect& box, const Action& action) const
    {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setFont(font_);
        painter->setPen(QPen(action.enabled ? ColorManager::mainColor : ColorManager::gray, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        ui::useTextDirection(painter, action.name);
        painter->drawText(box, Qt::AlignCenter, elided(action.name, box.width() - 8));
    }

    // The image a painter paints on, when a copy of an image drawn apart lands on it pixel for pixel as
    // the drawing would: whole device pixels, no scaling, plain opaque painting; nullptr otherwise (the
    // buttons are drawn).
    static const QImage* copiedOnto(QPainter* painter)
    {
        const QPaintEngine* engine = painter->paintEngine();
        const QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
        const QTransform transform = painter->deviceTransform();
        if (!device || device->devType() != QInternal::Image || device->devicePixelRatio() != 1.0 || painter->opacity() != 1.0 ||
            painter->compositionMode() != QPainter::CompositionMode_SourceOver || transform.type() > QTransform::TxTranslate ||
            transform.dx() != std::round(transform.dx()) || transform.dy() != std::round(transform.dy()))
            return nullptr;
        return static_cast<const QImage*>(device);
    }

    // An action's button on the colour of its row, drawn once for each look (the rows share a few).
    const QImage& drawn(const Action& action, const QSize& size, const Delegate::RowLook& look, QImage::Format format) const
    {
        for (const Drawn& one : drawn_)
            if (one.name == action.name && one.enabled == action.enabled && one.look == look && one.image.size() == size &&
                one.image.format() == format)
                return one.image;
        QImage image(size, format);
        QPainter painter(&image);
        Delegate::fillRow(&painter, image.rect(), look, true);
        drawButton(&painter, image.rect(), action);
        painter.end();
        drawn_.push_back({action.name, action.enabled, look, std::move(image)});
        return drawn_.back().image;
    }

    // A name as it fits its box, measured once per name and width (the names are a few, the rows many).
    const QString& elided(const QString& name, int width) const
    {
        auto found = elided_.find(name);
        if (found == elided_.end() || found->first != width)
            found = elided_.insert(name, {width, metrics_.elidedText(name, Qt::ElideRight, width)});
        return found->second;
    }

    const QFont font_ = styles::dmSansFont(13, 600);
    const QFontMetrics metrics_{font_};
    mutable QHash<QString, std::pair<int, QString>> elided_;
    struct Drawn {
        QString name;
        bool enabled;
        Delegate::RowLook look;
        QImage image;
    };
    mutable std::list<Drawn> drawn_; // stays where it is when more are added
    mutable Lines lines_;            // the texts of its cells, laid out
    std::function<QList<Action>(const boost::json::object&)> actionsOf_;
    const Model* model_;
    int actionsColumn_;
};

GenericTableWidget::GenericTableWidget(QStringList headers, CellsOf cellsOf, int headerHeight, int rowHeight, bool allowWidgetCells,
                                       QWidget* parent)
    : QFrame(parent)
    , allowWidgetCells_(allowWidgetCells)
{
    setObjectName(QStringLiteral("genericTable"));
    auto* layout = new QVBoxLayout(this);
    // Room for the shadow around the card, then the card's 1-pixel border.
    layout->setContentsMargins(kShadow + 1, kShadow + 1, kShadow + 1, kShadow + 3);

    model_ = new Model(std::move(headers), std::move(cellsOf), allowWidgetCells, this);
    view_ = new RowsView(this);
    view_->setObjectName(QStringLiteral("genericTableView"));
    view_->setModel(model_);
    view_->setItemDelegate(new Delegate(view_));
    view_->setFont(styles::dmSansFont(13));
    view_->setFrameShape(QFrame::NoFrame);
    view_->setShowGrid(false);
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table (through the controls in its rows); the arrows move the current row, Return
    // or Space opens it.
    view_->setTabKeyNavigation(false);
    view_->setProperty("a11yKeysHandled", true);
    view_->setFocusPolicy(Qt::StrongFocus);
    view_->installEventFilter(this);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setWordWrap(false);
    view_->setTextElideMode(Qt::ElideRight);
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setMinimumSectionSize(1);
    view_->verticalHeader()->setDefaultSectionSize(rowHeight);
    QHeaderView* header = view_->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Stretch);
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
    header->setFixedHeight(headerHeight);
    header->setFont(styles::dmSansFont(14, 600));
    header->setDefaultAlignment(Qt::AlignCenter);
    ui::setRole(view_, "generic-table");
    // The cells paint their own white and the table fills what they leave (fillBesideRows), so a
    // changed row repaints that row alone, not the card and its shadow beneath.
    view_->viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    view_->viewport()->installEventFilter(this);
    layout->addWidget(view_);
    QStringList named;
    for (int column = 0; column < model_->columnCount(); ++column) {
        const QString title = model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        if (!title.isEmpty())
            named << title;
    }
    view_->setAccessibleName(named.isEmpty() ? QStringLiteral("Table") : named.join(QStringLiteral(", ")));
    lastInChain_ = view_;
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, view_->viewport(), qOverload<>(&QWidget::update));

    connect(view_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        // A tap in the actions column belongs to the row's actions.
        if (index.isValid() && index.column() != actionsColumn_)
            tapRow(index.row());
    });
    if (allowWidgetCells_) {
        connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, &GenericTableWidget::buildVisibleWidgets);
        // A changed record's cell gets its element anew in the holder it has, unless the cell's text
        // says the element shows the same: the row repaints alone (a new holder would lay the whole
        // table out again). A cell that holds a text now loses its holder, and a cell in view that
        // held a text and now holds an element gets one.
        connect(model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
            // Only the columns that were given holders can have one.
            for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                for (const int column : holderColumns_) {
                    const QModelIndex index = model_->index(row, column);
                    auto* holder = static_cast<CellHolder*>(view_->indexWidget(index));
                    if (!holder)
                        continue;
                    const QString shows = holder->shows;
                    if (!model_->showsWidget(row, column))
                        view_->setIndexWidget(index, nullptr); // the view deletes it
                    else if (const TableCell* cell = model_->cell(row, column); shows.isEmpty() || cell->text != shows)
                        showElement(holder, *cell, index);
                }
            const auto [first, last] = rowsInView();
            for (int row = std::max(first, topLeft.row()); row <= std::min(last, bottomRight.row()); ++row)
                for (int column = 0; column < model_->columnCount(); ++column)
                    if (model_->showsWidget(row, column) && !view_->indexWidget(model_->index(row, column))) {
                        buildVisibleWidgets();
                        return;
                    }
        });
        connect(model_, &QAbstractItemModel::rowsInserted, this, &GenericTableWidget::scheduleBuild);
        connect(model_, &QAbstractItemModel::rowsRemoved, this, &GenericTableWidget::scheduleBuild);
        connect(model_, &QAbstractItemModel::rowsMoved, this, &GenericTableWidget::scheduleBuild);
        // A new order (a sorting proxy's, or a move seen through one) brings rows into view as well.
        connect(model_, &QAbstractItemModel::layoutChanged, this, &GenericTableWidget::scheduleBuild);
        connect(model_, &QAbstractItemModel::modelReset, this, &GenericTableWidget::scheduleBuild);
    }
}

void GenericTableWidget::setModel(QAbstractItemModel* records)
{
    records_ = records;
    model_->setSource(records);
}

void GenericTableWidget::setRowActions(RowActions actions)
{
    int column = -1;
    for (int i = 0; i < model_->headers().size() && column < 0; ++i)
        if (isActionsColumn(model_->headers()[i]))
            column = i;
    if (column < 0 || actionsColumn_ >= 0)
        return;
    actionsColumn_ = column;
    auto* delegate = new ActionsDelegate(std::move(actions), model_, column, view_);
    QAbstractItemDelegate* plain = view_->itemDelegate();
    layout()->removeWidget(view_);
    QWidget* frame = delegate->attach(view_); // the view moves into the frame with the actions' buttons
    layout()->addWidget(frame);
    delete plain;
    connect(delegate, &RowActionsDelegate::actionTriggered, this, [this](int row, int action) {
        if (records_ && row >= 0 && row < records_->rowCount())
            emit actionTriggered(records_->index(row, 0), action);
    });
}

void GenericTableWidget::refreshCells()
{
    model_->refresh();
}

void GenericTableWidget::scheduleBuild()
{
    if (buildPending_)
        return;
    buildPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            buildPending_ = false;
            buildVisibleWidgets();
        },
        Qt::QueuedConnection);
}

GenericTableWidget::~GenericTableWidget() = default;

bool GenericTableWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_) {
        if (event->type() == QEvent::KeyPress) {
            view_->setProperty("keyboardFocus", true);
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool opens = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
            if (opens && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
                if (view_->currentIndex().isValid())
                    tapRow(view_->currentIndex().row());
                return true;
            }
        } else if (event->type() == QEvent::FocusIn) {
            // The current row is marked for the keyboard only, not for a click or the window's first focus.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            const bool keyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
            view_->setProperty("keyboardFocus", keyboard);
            // Tabbed in with no current row: the first row in view becomes current, so the table does not
            // scroll away from what the user reads (and a click never moves the rows under the pointer).
            if (keyboard && !view_->currentIndex().isValid() && model_->rowCount() > 0) {
                const QModelIndex top = view_->indexAt(QPoint(0, 0));
                view_->setCurrentIndex(top.isValid() ? top.siblingAtColumn(0) : model_->index(0, 0));
            }
            view_->viewport()->update();
        } else if (event->type() == QEvent::FocusOut) {
            view_->viewport()->update();
        }
        return QFrame::eventFilter(watched, event);
    }
    if (watched == view_->viewport() && event->type() == QEvent::Paint)
        fillBesideRows(static_cast<QPaintEvent*>(event)->region());
    if (watched == view_->viewport() && allowWidgetCells_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        buildVisibleWidgets();
    // A click on a widget cell that its element leaves unanswered (anything but a control) reaches
    // the cell's holder: the row answers it, as a click on a text cell.
    const bool press = event->type() == QEvent::MouseButtonPress;
    if ((press || event->type() == QEvent::MouseButtonRelease) && watched != view_->viewport() &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (auto* holder = dynamic_cast<CellHolder*>(watched)) {
            if (!press && holder->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
                tapRow(view_->rowAt(holder->geometry().center().y()));
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void GenericTableWidget::tapRow(int row)
{
    if (records_ && row >= 0 && row < records_->rowCount())
        emit rowActivated(records_->index(row, 0));
}

void GenericTableWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRectF card = QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow - 2);
    // A repaint inside the card (a changed row) is plain white: the outline and the shadow stay as drawn.
    constexpr int corner = 4 + 1;
    if (card.toAlignedRect().adjusted(corner, corner, -corner, -corner).contains(event->rect())) {
        painter.fillRect(event->rect(), ColorManager::white);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    // A soft shadow: a few widening, fading rounded outlines below the card.
    painter.setBrush(Qt::NoBrush);
    for (int i = 1; i <= kShadow; ++i) {
        painter.setPen(QPen(QColor(0, 0, 0, 22 - 4 * i), 1));
        painter.drawRoundedRect(card.adjusted(-i + 0.5, -i + 1.5, i - 0.5, i + 1.5), 4 + i, 4 + i);
    }
    painter.setPen(QPen(ColorManager::material::grey300, 1));
    painter.setBrush(ColorManager::white);
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

void GenericTableWidget::fillBesideRows(const QRegion& dirty)
{
    const int rows = model_->rowCount();
    const int columns = model_->columnCount();
    QRect cells;
    if (rows > 0 && columns > 0)
        cells = view_->visualRect(model_->index(0, 0)).united(view_->visualRect(model_->index(rows - 1, columns - 1)));
    if (cells.contains(dirty.boundingRect()))
        return;
    QPainter painter(view_->viewport());
    for (const QRect& area : dirty.subtracted(cells))
        painter.fillRect(area, ColorManager::white);
}

bool GenericTableWidget::isActionsColumn(const QString& header)
{
    return header.trimmed().toLower() == QLatin1String("actions");
}

std::pair<int, int> GenericTableWidget::rowsInView() const
{
    // A hidden table, or one with no room for rows, shows none.
    const int rows = model_->rowCount();
    if (rows == 0 || !view_->viewport()->isVisible() || view_->viewport()->height() <= 0)
        return {0, -1};
    const int first = view_->rowAt(0);
    const int last = view_->rowAt(view_->viewport()->height() - 1);
    return {std::max(first, 0), last < 0 ? rows - 1 : last};
}

void GenericTableWidget::buildVisibleWidgets()
{
    // A hidden table, or one with no room for rows, shows none: their elements wait until it does.
    const auto [first, last] = rowsInView();
    for (int row = first; row <= last; ++row) {
        for (int column = 0; column < model_->columnCount(); ++column) {
            if (!model_->showsWidget(row, column))
                continue;
            const QModelIndex index = model_->index(row, column);
            if (view_->indexWidget(index))
                continue;
            if (std::find(holderColumns_.begin(), holderColumns_.end(), column) == holderColumns_.end())
                holderColumns_.push_back(column);
            auto* holder = new CellHolder;
            holder->installEventFilter(this);
            new QHBoxLayout(holder);
            holder->layout()->setContentsMargins(8, 0, 8, 0);
            showElement(holder, *model_->cell(row, column), index);
            view_->setIndexWidget(index, holder);
        }
    }
}

void GenericTableWidget::showElement(QWidget* holder, const TableCell& cell, const QModelIndex& index)
{
    // The element shown so far goes once the event that changed it is over (it may be its sender).
    auto* box = static_cast<QHBoxLayout*>(holder->layout());
    while (QLayoutItem* item = box->takeAt(0)) {
        if (QWidget* shown = item->widget()) {
            shown->hide();
            shown->deleteLater();
        }
        delete item;
    }
    static_cast<CellHolder*>(holder)->shows = cell.text;
    QWidget* element = cell.widget ? cell.widget() : nullptr;
    if (!element)
        return;
    const bool actions = model_->data(index, kIsActionsRole).toBool();
    box->addWidget(element, 0, actions ? (Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter) : Qt::AlignCenter);
    element->show();
    // The row's controls follow the table in the Tab order.
    QList<QWidget*> controls{element};
    controls += element->findChildren<QWidget*>();
    for (QWidget* control : std::as_const(controls)) {
        if (!(control->focusPolicy() & Qt::TabFocus))
            continue;
        QWidget::setTabOrder(lastInChain_ ? lastInChain_.data() : view_, control);
        lastInChain_ = control;
    }
}
