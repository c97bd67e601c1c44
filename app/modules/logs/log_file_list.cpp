/*
 * Supplies and paints a list of log files, each row a card with name, size and three marks. The
 * model holds only the paths: size and ticked state are worked out whenever a view asks, so
 * refresh() has to announce changes in them. The delegate reads everything through the model's
 * roles, and passes a triggered action on as markTapped with the row and the mark.
 */
#include "modules/logs/log_file_list.h"

#include "shared/assets/asset_names.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "widgets/container/asset_image.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace {

constexpr int rowHeight = 72;
constexpr int marginX = 10;
constexpr int marginY = 4;
constexpr int fileMarkSize = 40;
constexpr int iconSize = 22;

// View, share and select, side by side at the row's end.
constexpr RowActionsDelegate::Geometry fileMarks{fileMarkSize, 0, marginX + 8};

constexpr assets::Asset viewIcon = assets::icons::materialVisibility;
constexpr assets::Asset shareIcon = assets::icons::materialShare;
constexpr assets::Asset tickedIcon = assets::icons::materialCheckBox;
constexpr assets::Asset untickedIcon = assets::icons::materialCheckBoxBlank;

} // namespace

// ---- model ----------------------------------------------------------------------------------------

LogFileListModel::LogFileListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void LogFileListModel::setFiles(QStringList paths)
{
    // A reset makes views drop their selection and current row, so a change of ticks alone goes
    // through refresh() instead.
    beginResetModel();
    files_ = std::move(paths);
    endResetModel();
}

void LogFileListModel::setTickedTest(std::function<bool(const QString&)> ticked)
{
    // Emits nothing: rows already shown take up a new test at their next repaint or after
    // refresh().
    ticked_ = std::move(ticked);
}

void LogFileListModel::refresh()
{
    // An empty list has no first or last index to name in the signal.
    if (!files_.isEmpty())
        emit dataChanged(index(0), index(int(files_.size()) - 1));
}

int LogFileListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(files_.size());
}

QString LogFileListModel::sizeText(qint64 bytes)
{
    // Always in units of 1024 bytes with two decimals: 1536 becomes "1.50 KB".
    return QString::number(double(bytes) / 1024.0, 'f', 2) + QStringLiteral(" KB");
}

QVariant LogFileListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= files_.size())
        return {};
    const QString& path = files_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return QFileInfo(path).fileName();
    case PathRole:
        return path;
    case SizeRole: {
        // Read from disk on each call, so a growing log shows its present size and a deleted one
        // an empty text.
        const QFileInfo info(path);
        return info.exists() ? sizeText(info.size()) : QString();
    }
    case TickedRole:
        // Without a test set, every row counts as not ticked.
        return ticked_ && ticked_(path);
    case Qt::AccessibleTextRole:
        return data(index, Qt::DisplayRole).toString() + QLatin1Char(' ') + data(index, SizeRole).toString() +
            (data(index, TickedRole).toBool() ? QStringLiteral(", selected") : QString());
    default:
        return {};
    }
}

// ---- delegate -------------------------------------------------------------------------------------

LogFileDelegate::LogFileDelegate(QObject* parent)
    : RowActionsDelegate(fileMarks, parent)
{
    setFocusColour(ColorManager::mainColorWhite);
    // The action number is cast straight to Mark, so the order of the list in actions() must agree
    // with the values of Mark.
    connect(this, &RowActionsDelegate::actionTriggered, this, [this](int row, int action) { emit markTapped(row, Mark(action)); });
}

QList<RowActionsDelegate::Action> LogFileDelegate::actions(const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    // Select carries its ticked state as a checked value; View and Share pass nullopt because they
    // have no such state.
    return {{QStringLiteral("View"), true, std::nullopt, {QKeyCombination(Qt::Key_Return), QKeyCombination(Qt::Key_Enter)}},
            {QStringLiteral("Share"), true, std::nullopt, {}},
            {QStringLiteral("Select"), true, index.data(LogFileListModel::TickedRole).toBool(), {QKeyCombination(Qt::Key_Space)}}};
}

QRect LogFileDelegate::markRect(const QRect& row, Qt::LayoutDirection direction, Mark mark)
{
    // The 3 is the number of entries actions() returns for a valid row; a further action there
    // needs this count changed too.
    return actionRect(fileMarks, row, direction, int(mark), 3);
}

QSize LogFileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width(), rowHeight);
}

void LogFileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect row = option.rect;
    const Qt::LayoutDirection direction = option.direction;
    const qreal ratio = option.widget ? option.widget->devicePixelRatioF() : 1.0;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setLayoutDirection(Qt::LayoutDirectionAuto); // each text reads in its own direction

    // The margins lie inside the row: of its 72 pixels in height the card takes 64, which leaves 8
    // between neighbouring cards.
    const QRect card = row.adjusted(marginX, marginY, -marginX, -marginY);
    QPainterPath path;
    path.addRoundedRect(card, 6, 6);
    painter->fillPath(path, ColorManager::material::grey850);
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(ColorManager::mainColorWhite, 2));
        painter->drawPath(path);
    }

    // Name and size, at the start.
    const int textStart = card.left() + 16;
    // Measured left to right even in a mirrored layout, because visualRect below flips the
    // finished text rectangles; using the real direction here would mirror twice.
    const int textEnd = markRect(row, Qt::LeftToRight, Mark::View).left() - 8;
    const QFont nameFont = styles::dmSansFont(15, 500);
    const QFont sizeFont = styles::dmSansFont(12);
    const int nameHeight = QFontMetrics(nameFont).height();
    const int sizeHeight = QFontMetrics(sizeFont).height();
    // Centres the two lines and the 2 pixels between them: with heights of 20 and 16 in a card of
    // 64, the name starts 13 below the card's top.
    const int top = card.top() + (card.height() - nameHeight - sizeHeight - 2) / 2;
    const Qt::Alignment start = Qt::AlignVCenter | QStyle::visualAlignment(direction, Qt::AlignLeft);
    const QRect nameRect = QStyle::visualRect(direction, row, QRect(textStart, top, textEnd - textStart, nameHeight));
    const QRect sizeRect = QStyle::visualRect(direction, row, QRect(textStart, top + nameHeight + 2, textEnd - textStart, sizeHeight));
    painter->setFont(nameFont);
    painter->setPen(QColor(Qt::white));
    // Eliding in the middle keeps both the beginning and the ending of a long file name readable.
    painter->drawText(nameRect, start, QFontMetrics(nameFont).elidedText(index.data().toString(), Qt::ElideMiddle, nameRect.width()));
    painter->setFont(sizeFont);
    painter->setPen(ColorManager::material::grey400);
    painter->drawText(sizeRect, start, index.data(LogFileListModel::SizeRole).toString());

    // The three fileMarks, at the end.
    auto drawMark = [&](Mark mark, const QString& icon, const QColor& colour) {
        const QRect box = markRect(row, direction, mark);
        // QRect::center() rounds down for an even width, hence the + 1: in a box 40 wide starting
        // at x = 100 the centre is 119 and the icon starts at 109, with 9 pixels free on either
        // side.
        painter->drawPixmap(QRect(box.center().x() - iconSize / 2 + 1, box.center().y() - iconSize / 2 + 1, iconSize, iconSize),
                            assets::tinted(icon, colour, QSize(iconSize, iconSize), ratio));
    };
    drawMark(Mark::View, viewIcon, ColorManager::material::greenAccent);
    drawMark(Mark::Share, shareIcon, ColorManager::material::blueAccent);
    drawMark(Mark::Select, index.data(LogFileListModel::TickedRole).toBool() ? tickedIcon : untickedIcon, QColor(Qt::white));
    painter->restore();
}
