#include "modules/notification/notification_list.h"

#include "core/json.h"
#include "shared/assets/asset_names.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/locale_text.h"
#include "widgets/container/asset_image.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

constexpr assets::Asset readMarkIcon = assets::icons::duotoneCodeDoneCircle;
constexpr assets::Asset deleteMarkIcon = assets::icons::duotoneGeneralTrash;

constexpr int padStart = 16;
constexpr int padEnd = 10;
constexpr int padTop = 12;
constexpr int padBottom = 12;
constexpr int markSize = 30;
constexpr int markGap = 2;
constexpr int textToMarks = 8;
constexpr int lineGap = 4;

// The read mark, then the delete mark, at the row's end.
constexpr RowActionsDelegate::Geometry marks{markSize, markGap, padEnd};
constexpr int readAction = 0;
constexpr int deleteAction = 1;

QFont titleFont(bool unread)
{
    return styles::dmSansFont(15, unread ? 700 : 400);
}
QFont bodyFont()
{
    return styles::dmSansFont(13);
}
QFont dateFont()
{
    return styles::dmSansFont(11);
}

int textWidth(int rowWidth)
{
    return std::max(40, rowWidth - padStart - padEnd - 2 * markSize - markGap - textToMarks);
}

// A document that never loads a resource: no remote (or local) pictures, no style sheets.
class BodyDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

// Pictures are never shown: their places are removed from the text.
void dropImages(QTextDocument& document)
{
    QList<QPair<int, int>> spans;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (const QTextFragment fragment = it.fragment(); fragment.isValid() && fragment.charFormat().isImageFormat())
                spans.append({fragment.position(), fragment.length()});
    QTextCursor cursor(&document);
    for (auto span = spans.crbegin(); span != spans.crend(); ++span) {
        cursor.setPosition(span->first);
        cursor.setPosition(span->first + span->second, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
}

int rowWidthFor(const QStyleOptionViewItem& option)
{
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        return view->viewport()->width();
    return option.rect.width();
}

} // namespace

// ---- model ----------------------------------------------------------------------------------------

NotificationListModel::NotificationListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

NotificationListModel::~NotificationListModel() = default;

void NotificationListModel::setItems(boost::json::array items)
{
    beginResetModel();
    items_ = std::move(items);
    documents_.clear();
    documents_.resize(items_.size());
    endResetModel();
}

int NotificationListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(items_.size());
}

QString NotificationListModel::dateLine(const boost::json::object& item)
{
    const auto* readAt = item.if_contains("read_at");
    const bool unread = !readAt || readAt->is_null();
    const auto text = json::string(item, unread ? "created_at" : "read_at");
    if (!text)
        return {};
    QDateTime when = QDateTime::fromString(text->trimmed(), Qt::ISODateWithMs);
    if (!when.isValid())
        return {};
    return ui::dateTimeText(when.toLocalTime(), QStringLiteral("yyyy-MM-dd hh:mm AP"));
}

QVariant NotificationListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(items_.size()))
        return {};
    static const boost::json::object none;
    const auto* object = items_[std::size_t(index.row())].if_object();
    const boost::json::object& item = object ? *object : none;
    const auto* readAt = item.if_contains("read_at");
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole: {
        const auto* title = item.if_contains("title");
        return title && !title->is_null() ? json::textOf(*title) : QStringLiteral("No Title");
    }
    case BodyRole: {
        const auto* body = item.if_contains("body");
        return body && !body->is_null() ? json::textOf(*body) : QStringLiteral("No Body");
    }
    case DateRole:
        return dateLine(item);
    case UnreadRole:
        return !readAt || readAt->is_null();
    case HiddenRole: {
        const auto title = json::string(item, "title");
        return title && *title == QLatin1String("No Title");
    }
    case IdRole: {
        const auto* id = item.if_contains("id");
        return id ? json::textOf(*id) : QString();
    }
    case Qt::AccessibleTextRole: {
        if (data(index, HiddenRole).toBool())
            return QString();
        QTextDocument* body = bodyDocument(index.row());
        return QStringList{data(index, TitleRole).toString(), body ? body->toPlainText() : QString(), data(index, DateRole).toString()}
            .join(QLatin1Char('\n'));
    }
    default:
        return {};
    }
}

QTextDocument* NotificationListModel::bodyDocument(int row) const
{
    if (row < 0 || std::size_t(row) >= documents_.size())
        return nullptr;
    auto& document = documents_[std::size_t(row)];
    if (!document) {
        document = std::make_unique<BodyDocument>();
        document->setDocumentMargin(0);
        document->setDefaultFont(bodyFont());
        document->setDefaultStyleSheet(QStringLiteral("a { color: %1; }").arg(ColorManager::mainColor.name()));
        // Texts keep their own reading direction and start at the layout's start edge.
        QTextOption option = document->defaultTextOption();
        option.setAlignment((QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        document->setDefaultTextOption(option);
        document->setHtml(data(index(row), BodyRole).toString());
        dropImages(*document);
    }
    return document.get();
}

// ---- delegate -------------------------------------------------------------------------------------

NotificationDelegate::NotificationDelegate(QObject* parent)
    : RowActionsDelegate(marks, parent)
{
    connect(this, &RowActionsDelegate::actionTriggered, this, [this](int row, int action) {
        if (action == readAction)
            emit readTapped(row);
        else
            emit deleteTapped(row);
    });
}

QList<RowActionsDelegate::Action> NotificationDelegate::actions(const QModelIndex& index) const
{
    if (!index.isValid() || index.data(NotificationListModel::HiddenRole).toBool())
        return {};
    return {{QStringLiteral("Mark as read"),
             index.data(NotificationListModel::UnreadRole).toBool(),
             std::nullopt,
             {QKeyCombination(Qt::Key_Return), QKeyCombination(Qt::Key_Enter)}},
            {QStringLiteral("Delete"), true, std::nullopt, {QKeyCombination(Qt::Key_Delete)}}};
}

QRect NotificationDelegate::markRect(const QRect& row, Qt::LayoutDirection direction, Part mark)
{
    if (mark != Part::ReadMark && mark != Part::DeleteMark)
        return {};
    return actionRect(marks, row, direction, mark == Part::ReadMark ? readAction : deleteAction, 2);
}

QRect NotificationDelegate::bodyRect(const QRect& row, Qt::LayoutDirection direction, const QModelIndex& index)
{
    const auto* model = qobject_cast<const NotificationListModel*>(index.model());
    QTextDocument* document = model ? model->bodyDocument(index.row()) : nullptr;
    if (!document)
        return {};
    const int width = textWidth(row.width());
    document->setTextWidth(width);
    const int titleHeight = QFontMetrics(titleFont(index.data(NotificationListModel::UnreadRole).toBool())).height();
    const QRect logical(row.left() + padStart, row.top() + padTop + titleHeight + lineGap, width,
                        int(std::ceil(document->size().height())));
    return QStyle::visualRect(direction, row, logical);
}

QSize NotificationDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int width = rowWidthFor(option);
    if (index.data(NotificationListModel::HiddenRole).toBool())
        return QSize(width, 0);
    const QRect body = bodyRect(QRect(0, 0, width, 0), Qt::LeftToRight, index);
    int height = body.bottom() + 1 + lineGap;
    if (!index.data(NotificationListModel::DateRole).toString().isEmpty())
        height += QFontMetrics(dateFont()).height();
    height += padBottom + 1; // the divider
    return QSize(width, std::max(height, padTop + 2 * markSize));
}

void NotificationDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.data(NotificationListModel::HiddenRole).toBool())
        return;
    const auto* model = qobject_cast<const NotificationListModel*>(index.model());
    const QRect row = option.rect;
    const Qt::LayoutDirection direction = option.direction;
    const bool unread = index.data(NotificationListModel::UnreadRole).toBool();
    const qreal ratio = option.widget ? option.widget->devicePixelRatioF() : 1.0;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setLayoutDirection(Qt::LayoutDirectionAuto); // each text reads in its own direction
    if (option.state & QStyle::State_HasFocus) {
        QColor focus = ColorManager::mainColor;
        focus.setAlpha(18);
        painter->fillRect(row, focus);
    }

    // Title.
    const QFont title = titleFont(unread);
    const int width = textWidth(row.width());
    const QRect titleRect = QStyle::visualRect(direction, row,
                                               QRect(row.left() + padStart, row.top() + padTop, width, QFontMetrics(title).height()));
    painter->setFont(title);
    painter->setPen(unread ? ColorManager::black : ColorManager::material::black54);
    painter->drawText(
        titleRect, Qt::AlignVCenter | QStyle::visualAlignment(direction, Qt::AlignLeft),
        QFontMetrics(title).elidedText(index.data(NotificationListModel::TitleRole).toString(), Qt::ElideRight, titleRect.width()));

    // Body.
    const QRect body = bodyRect(row, direction, index);
    if (QTextDocument* document = model ? model->bodyDocument(index.row()) : nullptr) {
        painter->save();
        painter->translate(body.topLeft());
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = option.palette;
        context.palette.setColor(QPalette::Text, ColorManager::material::black87);
        context.clip = QRectF(0, 0, body.width(), body.height());
        document->documentLayout()->draw(painter, context);
        painter->restore();
    }

    // Date line.
    const QString date = index.data(NotificationListModel::DateRole).toString();
    if (!date.isEmpty()) {
        const QRect dateRect = QStyle::visualRect(
            direction, row, QRect(row.left() + padStart, body.bottom() + 1 + lineGap, width, QFontMetrics(dateFont()).height()));
        painter->setFont(dateFont());
        painter->setPen(ColorManager::material::grey);
        painter->drawText(dateRect, Qt::AlignVCenter | QStyle::visualAlignment(direction, Qt::AlignLeft), date);
    }

    // Marks: the read mark is active only while the item is unread.
    const int icon = 22;
    auto drawMark = [&](Part part, const QString& path, const QColor& colour) {
        const QRect box = markRect(row, direction, part);
        const QRect iconBox(box.center().x() - icon / 2 + 1, box.center().y() - icon / 2 + 1, icon, icon);
        painter->drawPixmap(iconBox, assets::tinted(path, colour, QSize(icon, icon), ratio));
    };
    drawMark(Part::ReadMark, readMarkIcon, unread ? ColorManager::mainColor : ColorManager::material::grey);
    drawMark(Part::DeleteMark, deleteMarkIcon, ColorManager::material::red);

    // Divider.
    painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), ColorManager::material::grey300);
    painter->restore();
}

bool NotificationDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                       const QModelIndex& index)
{
    const bool release = event->type() == QEvent::MouseButtonRelease;
    const bool move = event->type() == QEvent::MouseMove;
    if ((!release && !move) || index.data(NotificationListModel::HiddenRole).toBool())
        return RowActionsDelegate::editorEvent(event, model, option, index);

    // The marks are the row actions'; a link of the body is followed here.
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint pos = mouse->position().toPoint();
    QString href;
    if (actionAt(option, index, pos) < 0) {
        if (const QRect body = bodyRect(option.rect, option.direction, index); body.contains(pos)) {
            const auto* list = qobject_cast<const NotificationListModel*>(model);
            if (QTextDocument* document = list ? list->bodyDocument(index.row()) : nullptr)
                href = document->documentLayout()->anchorAt(QPointF(pos - body.topLeft()));
        }
    }
    if (href.isEmpty())
        return RowActionsDelegate::editorEvent(event, model, option, index);
    if (move) {
        if (auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
            view->viewport()->setCursor(Qt::PointingHandCursor);
        return false;
    }
    if (mouse->button() != Qt::LeftButton)
        return false;
    emit linkTapped(href);
    return true;
}
