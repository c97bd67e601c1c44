/*
 * Shows an open room's messages as a scrolling list of bubbles and reports taps and the reader's
 * scrolling. The model stores no messages: it maps rows to the entries ChatScreen holds, shifted
 * by one while a spinner row stands on top. The delegate works out bubble geometry and caches it
 * by rowKey, first as an estimated height for placing rows, then as a full layout for rows in
 * view. The view replaces estimates by painted heights as rows come into view, lays the list out
 * again and puts the reader's row back; layingOut_ and measuring_ guard these passes against
 * re-entry.
 */
#include "modules/chatV2/chat_message_list.h"

#include "modules/chatV2/chat_bubble_rules.h"
#include "modules/chatV2/chat_icons.h"
#include "modules/chatV2/chat_images.h"
#include "modules/chatV2/chat_screen.h"
#include "modules/chatV2/chat_spinner.h"
#include "modules/chatV2/windows_audio_player_widget.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/bubble_text.h"
#include "ui/locale_text.h"
#include "ui/style_roles.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int sidePadding = 12;
constexpr int avatarSize = 32;
constexpr int avatarGap = 8;
constexpr int farMargin = 56; // free room on the far side of a bubble
constexpr int inner = 12;     // padding inside a bubble
constexpr int gapInside = 6;
constexpr int separatorHeight = 36;
// Split in halves above and below each bubble, so neighbouring bubbles stand 6 apart.
// widthToLayOutAt counts on this and on inner for the least height a row can have.
constexpr int rowGap = 6;
constexpr int spinnerRow = 48;
constexpr int documentHeight = 40;
const QSize audioSize(350, 100);

QFont textFont()
{
    QFont font = styles::dmSansFont(15);
    // The emoji families come after the text font, so they serve for characters it has no glyph
    // for.
    font.setFamilies({styles::dmSans(), QStringLiteral("Apple Color Emoji"), QStringLiteral("Segoe UI Emoji"),
                      QStringLiteral("Noto Color Emoji"), QStringLiteral("Android Emoji")});
    return font;
}

// Made on first use, since fonts need the application object, which does not exist yet when
// globals are built.
const QFont& cachedTextFont()
{
    static const QFont font = textFont();
    return font;
}

// The bubble's text in its font: its lines as measured are the lines painted.
const ui::BubbleText& bubbleText()
{
    // One object serves measuring, painting and the view's drop calls, so what it keeps is shared
    // by the lists of the process.
    static const ui::BubbleText text(cachedTextFont());
    return text;
}

QFont makeNameFont()
{
    QFont font = styles::dmSansFont(13, 600);
    font.setUnderline(true);
    return font;
}

const QFont& nameFont()
{
    static const QFont font = makeNameFont();
    return font;
}

const QFont& smallFont()
{
    static const QFont font = styles::dmSansFont(11);
    return font;
}

// The metrics of the bubble fonts, made once.
struct Metrics {
    QFontMetrics name{nameFont()};
    QFontMetrics small{smallFont()};
};

const Metrics& metrics()
{
    static const Metrics m;
    return m;
}

} // namespace

int bubbleTextLineHeight()
{
    return bubbleText().lineHeight();
}

namespace {

// Swaps left and right within a row: at width 400 a part at x = 12, 100 wide, moves to 400 - 12 -
// 100 = 288. Applied twice it gives the first place back.
QRect mirrored(const QRect& rect, int width)
{
    return QRect(width - rect.x() - rect.width(), rect.y(), rect.width(), rect.height());
}

// A rectangle with rounded corners except one nearly square lower corner.
QPainterPath bubblePath(const QRectF& r, bool squareLowerRight)
{
    // The path runs clockwise from the top edge. Each curve takes the true corner of the rectangle
    // as its control point, so a smaller radius brings the outline closer to that corner.
    constexpr qreal big = 16;
    constexpr qreal small = 3;
    const qreal bl = squareLowerRight ? big : small;
    const qreal br = squareLowerRight ? small : big;
    QPainterPath path;
    path.moveTo(r.left() + big, r.top());
    path.lineTo(r.right() - big, r.top());
    path.quadTo(r.right(), r.top(), r.right(), r.top() + big);
    path.lineTo(r.right(), r.bottom() - br);
    path.quadTo(r.right(), r.bottom(), r.right() - br, r.bottom());
    path.lineTo(r.left() + bl, r.bottom());
    path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - bl);
    path.lineTo(r.left(), r.top() + big);
    path.quadTo(r.left(), r.top(), r.left() + big, r.top());
    return path;
}

// Fills the target and cuts off what sticks out, evenly on both sides. An image of 400 x 200 in a
// tile of 120 x 120 takes the larger scale, 0.6, and becomes 240 x 120; the part drawn starts at x
// = 60 / 0.6 = 100 and is 200 wide. The image must not be null, as its sides are divisors.
void drawCovered(QPainter* painter, const QRect& target, const QImage& image)
{
    const qreal scale = std::max(target.width() / qreal(image.width()), target.height() / qreal(image.height()));
    const QSizeF size(image.width() * scale, image.height() * scale);
    const QRectF source((size.width() - target.width()) / 2 / scale, (size.height() - target.height()) / 2 / scale, target.width() / scale,
                        target.height() / scale);
    painter->drawImage(QRectF(target), image, source);
}

} // namespace

// ---- model --------------------------------------------------------------------------------------------

ChatMessageModel::ChatMessageModel(ChatScreen* screen, QObject* parent)
    : QAbstractListModel(parent)
    , screen_(screen)
{
    // Read once at the start; from then on setSpinner changes it, so that the view is told of the
    // row.
    spinner_ = screen_->isLoadingMore();
}

int ChatMessageModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent has no children, as Qt expects of a flat list.
    return parent.isValid() ? 0 : int(screen_->messages().size()) + (spinner_ ? 1 : 0);
}

QVariant ChatMessageModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::AccessibleTextRole || role == Qt::DisplayRole) {
        const ChatMessageEntry* entry = entryAt(index.row());
        return entry ? entry->username + QStringLiteral(": ") + entry->message.text() : QStringLiteral("Loading");
    }
    return {};
}

// The spinner row maps to index -1 and gives null, which callers take as "no message here". The
// pointer leads into the screen's own list, so it must not be kept across a change of that list.
const ChatMessageEntry* ChatMessageModel::entryAt(int row) const
{
    const int i = messageIndex(row);
    return i >= 0 && i < screen_->messages().size() ? &screen_->messages()[i] : nullptr;
}

int ChatMessageModel::messageIndex(int row) const
{
    return spinner_ ? row - 1 : row;
}

// Takes message indexes, not rows. rowCount reads the screen's list live, so the list has to
// change between this call and endInsertEntries; changed earlier or later, the view's count and
// the model's would differ.
void ChatMessageModel::beginInsertEntries(int first, int last)
{
    beginInsertRows({}, rowOf(first), rowOf(last));
}

void ChatMessageModel::endInsertEntries()
{
    endInsertRows();
}

void ChatMessageModel::beginRemoveEntries(int first, int last)
{
    // The entries must still be in the screen's list at this point: the view looks up their
    // rowKeys on the signal sent from here in order to drop their cached layouts.
    beginRemoveRows({}, rowOf(first), rowOf(last));
}

void ChatMessageModel::endRemoveEntries()
{
    endRemoveRows();
}

// dataChanged is enough for a new look at the same size; geometry adds the signal that makes the
// view lay its rows out again.
void ChatMessageModel::entriesChanged(int first, int last, bool geometry)
{
    emit dataChanged(index(rowOf(first)), index(rowOf(last)));
    if (geometry)
        emit geometryChanged();
}

void ChatMessageModel::setSpinner(bool shown)
{
    // Asking for the state already in force must not reach the begin calls, which would announce a
    // row that neither comes nor goes.
    if (shown == spinner_)
        return;
    if (shown) {
        beginInsertRows({}, 0, 0);
        // Changed between begin and end, so that rowCount gives the old count before and the new
        // one after.
        spinner_ = true;
        endInsertRows();
    } else {
        beginRemoveRows({}, 0, 0);
        spinner_ = false;
        endRemoveRows();
    }
}

// ---- delegate -----------------------------------------------------------------------------------------

ChatBubbleDelegate::ChatBubbleDelegate(ChatScreen* screen, ChatMessageModel* model, QObject* parent)
    : QStyledItemDelegate(parent)
    , screen_(screen)
    , model_(model)
{
}

// Gives the full layout from the cache, making it when the width or the separator differs. Height
// 0 marks an entry just created, since a real layout is higher than that. The reference points
// into the cache: forget and clearCache end it, and a call at another width rewrites it.
const BubbleLayout& ChatBubbleDelegate::layoutFor(int row, int width) const
{
    static const BubbleLayout none;
    const ChatMessageEntry* entry = model_->entryAt(row);
    if (!entry)
        return none;
    const bool separator = screen_->_shouldShowDateSeparator(model_->messageIndex(row));
    BubbleLayout& l = layouts_[entry->rowKey];
    if (l.width != width || l.separator != separator || l.height == 0) {
        l = makeLayout(*entry, separator, width);
    } else if (l.separator) {
        // "Today" and "Yesterday" name the day the label is read on, not the day it was made.
        const QDateTime now = screen_->now();
        if (now.date().toJulianDay() != l.labelDay) {
            l.separatorText = chat::dateLabel(QDate::fromJulianDay(entry->sentDay), now);
            l.labelDay = now.date().toJulianDay();
        }
    }
    return l;
}

// Gives the height to place a row by without a full layout, because the list asks for the height
// of rows far from view too. The answer is kept until the width or the separator changes, or
// settle replaces it.
int ChatBubbleDelegate::heightFor(int row, int width) const
{
    const ChatMessageEntry* entry = model_->entryAt(row);
    if (!entry)
        return spinnerRow;
    const bool separator = screen_->_shouldShowDateSeparator(model_->messageIndex(row));
    Measure& m = heights_[entry->rowKey];
    if (m.height == 0 || m.width != width || m.separator != separator) {
        // A full layout made earlier for the same width and separator has the exact height, so it
        // is taken over and marked as painted; otherwise the text's lines are estimated.
        const auto made = layouts_.find(entry->rowKey);
        if (made != layouts_.end() && made->second.height > 0 && made->second.width == width && made->second.separator == separator)
            m = {width, separator, made->second.height, true};
        else
            m = {width, separator, makeLayout(*entry, separator, width, true).height, false};
    }
    return m.height;
}

// Replaces the estimate by the height the row is painted with. True means the list placed the row
// by other numbers and has to be laid out again; measureRowsInView repeats its round on that.
bool ChatBubbleDelegate::settle(int row, int width) const
{
    const ChatMessageEntry* entry = model_->entryAt(row);
    if (!entry)
        return false;
    const BubbleLayout& l = layoutFor(row, width);
    Measure& m = heights_[entry->rowKey];
    const bool changed = m.height != l.height || m.width != width || m.separator != l.separator;
    m = {width, l.separator, l.height, true};
    return changed;
}

// Tells whether the row is already placed by its painted height. It uses find, so asking leaves no
// empty entry in the cache.
bool ChatBubbleDelegate::settled(int row, int width) const
{
    const ChatMessageEntry* entry = model_->entryAt(row);
    const auto m = entry ? heights_.find(entry->rowKey) : heights_.end();
    return m != heights_.end() && m->second.painted && m->second.width == width &&
        m->second.separator == screen_->_shouldShowDateSeparator(model_->messageIndex(row));
}

// Both caches go together. A row whose content changes gets a new key, so entries under the old
// one would stay behind unused.
void ChatBubbleDelegate::forget(quint64 rowKey)
{
    layouts_.erase(rowKey);
    heights_.erase(rowKey);
}

void ChatBubbleDelegate::clearCache()
{
    layouts_.clear();
    heights_.clear();
}

// Builds the row from top to bottom in left-to-right coordinates; painting and hit tests mirror it
// for right-to-left. With heightOnly the strings, addresses and some widths are left out, but each
// part must still add the same height, or rows would jump when they are settled. The text alone
// may differ, being estimated.
BubbleLayout ChatBubbleDelegate::makeLayout(const ChatMessageEntry& entry, bool separator, int width, bool heightOnly) const
{
    BubbleLayout l;
    l.width = width;
    l.own = screen_->isOwn(entry);
    QDateTime when;
    if (!heightOnly) {
        l.sender = entry.username;
        l.avatarText = chat::avatarLetter(entry.username);
        when = chat::localWallTime(entry.sentAt);
        l.timeText = ui::dateTimeText(when, QStringLiteral("h:mm AP"));
    }
    int y = 0;
    if (separator) {
        l.separator = true;
        if (!heightOnly) {
            const QDateTime now = screen_->now();
            l.separatorText = chat::dateLabel(when.date(), now);
            l.labelDay = now.date().toJulianDay();
        }
        l.separatorRect = QRect(0, 0, width, separatorHeight);
        y = separatorHeight;
    }
    y += rowGap / 2;

    // At width 800 there is 800 - 24 - 32 - 8 - 56 = 680 left, cut to 560; at width 400 it is 280,
    // which leaves 256 for the content. The floor of 160 keeps a very narrow list from giving a
    // negative width.
    const int maxBubble = std::max(160, std::min(width - 2 * sidePadding - avatarSize - avatarGap - farMargin, 560));
    const int content = maxBubble - 2 * inner;
    int contentWidth = 0;
    int cy = inner;
    // Stacks the parts downward in bubble coordinates and remembers the widest, from which the
    // bubble gets its width. The order of the calls is the order on screen.
    const auto place = [&](int w, int h) {
        const QRect r(inner, cy, w, h);
        contentWidth = std::max(contentWidth, w);
        cy += h + gapInside;
        return r;
    };

    if (!l.own) {
        const QFontMetrics& fm = metrics().name;
        // The two extra pixels, here and for the text and time, keep rounding in the measured
        // width from cutting the last letter.
        l.name = place(heightOnly ? 0 : std::min(content, fm.horizontalAdvance(l.sender) + 2), fm.height());
    }
    const ChatMessageBody& body = entry.message;
    const int photoCount = body.photoCount();
    // The list of addresses is built for painting alone; the count is enough for the height and
    // has the same number of entries.
    const QStringList photos = heightOnly || !photoCount ? QStringList() : body.photos();
    if (photoCount > 0) {
        const auto tiles = chat::imageTiles(photoCount);
        const int side = std::min(120, (content - 4) / 2);
        // Two tiles to a line, rounded up: three tiles need (3 + 1) / 2 = 2 lines, which at a side
        // of 120 make 2 * 120 + 4 = 244 high.
        const int lines = (tiles.tiles + 1) / 2;
        const QRect block = place(tiles.tiles == 1 ? side : 2 * side + 4, lines * side + (lines - 1) * 4);
        for (int i = 0; i < tiles.tiles; ++i) {
            // i % 2 is the column and i / 2 the line, so tile 2 starts the second line. Tile i
            // shows photo i, which imageTapped relies on.
            l.tiles.push_back(QRect(block.x() + (i % 2) * (side + 4), block.y() + (i / 2) * (side + 4), side, side));
            if (!heightOnly)
                l.tileUrls << chat::storedAddress(screen_->storageUrl(), photos[i]);
        }
        l.more = tiles.more;
    }
    const int documentCount = body.documentCount();
    if (documentCount > 0) {
        const auto documents = heightOnly ? QList<ChatMessageBody::Document>() : body.documents();
        const int w = std::min(content, 280);
        // Three documents take 3 * 40 + 2 * 4 = 128: the gaps of 4 stand between the boxes, not
        // after the last.
        const QRect block = place(w, documentCount * documentHeight + (documentCount - 1) * 4);
        for (int i = 0; i < documentCount; ++i) {
            l.documents.push_back(QRect(block.x(), block.y() + i * (documentHeight + 4), w, documentHeight));
            if (!heightOnly) {
                l.documentNames << documents[i].name;
                l.documentUrls << documents[i].url;
            }
        }
    }
    if (const auto audio = body.audio()) {
        l.audio = place(audioSize.width(), audioSize.height());
        // The voice path is appended to the storage address as it stands, while photos go through
        // chat::storedAddress.
        l.audioUrl = screen_->storageUrl() + *audio;
    }
    l.textValue = body.text();
    if (!l.textValue.isEmpty()) {
        // breakText also fills textLines, which paint draws from; the estimate leaves them empty,
        // so a layout made with heightOnly must not be painted.
        const ui::BubbleTextSize needed = heightOnly ? bubbleText().estimateText(l.textValue, content)
                                                     : bubbleText().breakText(l.textValue, content, &l.textLines);
        l.text = place(std::min(content, needed.widest + 2), needed.lines * bubbleTextLineHeight());
    }
    const QFontMetrics& small = metrics().small;
    l.time = place(heightOnly ? 0 : small.horizontalAdvance(l.timeText) + 2, small.height());
    const int bubbleWidth = contentWidth + 2 * inner;
    // place has added a gap after the last part too; it is taken off before the lower padding goes
    // on.
    const int bubbleHeight = cy - gapInside + inner;

    // At width 400 an own bubble 200 wide starts at 400 - 12 - 32 - 8 - 200 = 148, and one from
    // another sender at 12 + 32 + 8 = 52.
    const int bubbleX = l.own ? width - sidePadding - avatarSize - avatarGap - bubbleWidth : sidePadding + avatarSize + avatarGap;
    l.bubble = QRect(bubbleX, y, bubbleWidth, bubbleHeight);
    const int avatarX = l.own ? width - sidePadding - avatarSize : sidePadding;
    // The avatar's lower edge stands level with the bubble's, however tall the bubble is.
    l.avatar = QRect(avatarX, y + bubbleHeight - avatarSize, avatarSize, avatarSize);
    // Bubble parts in row coordinates.
    const QPoint offset = l.bubble.topLeft();
    // A part the message does not have stays a null rectangle, which paint and hits take as
    // absent.
    for (QRect* r : {&l.name, &l.audio, &l.text, &l.time})
        if (!r->isNull())
            r->translate(offset);
    for (auto& r : l.tiles)
        r.translate(offset);
    for (auto& r : l.documents)
        r.translate(offset);
    // The time stands at the bubble's end side.
    l.time.moveRight(l.bubble.right() - inner);
    // y already holds the separator and the upper half of the gap; this adds the lower half.
    l.height = y + bubbleHeight + rowGap / 2;
    return l;
}

QSize ChatBubbleDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!model_->entryAt(index.row()))
        return QSize(option.rect.width(), spinnerRow);
    // The width the list places its rows at: a row's height and its place are of one layout.
    const auto* view = qobject_cast<const ChatMessageView*>(option.widget);
    const int width = view ? view->placedWidth() : option.rect.width();
    return QSize(width, heightFor(index.row(), width));
}

void ChatBubbleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect row = option.rect;
    const ChatMessageEntry* entry = model_->entryAt(index.row());
    if (!entry) {
        // A row without an entry is the spinner row: an arc 24 across around the row's centre.
        ChatSpinner::paintArc(*painter, QRectF(row.center().x() - 12, row.center().y() - 12, 24, 24), ColorManager::mainColor,
                              spinnerAngle);
        painter->restore();
        return;
    }
    // Usually answered from the cache. The reference is used to the end of paint, so nothing in
    // between may forget this row or clear the cache.
    const BubbleLayout& l = layoutFor(index.row(), row.width());
    const bool rtl = option.direction == Qt::RightToLeft;
    // Mirrors within the row first and moves to the row's place after; the other way round the
    // row's own offset would be mirrored too.
    const auto at = [&](const QRect& r) { return (rtl ? mirrored(r, l.width) : r).translated(row.topLeft()); };

    if (l.separator) {
        const QRect s = at(l.separatorRect);
        painter->setFont(styles::dmSansFont(12, 500));
        // The 24 leave 12 clear on each side of the label, where the two lines stop.
        const int textWidth = painter->fontMetrics().horizontalAdvance(l.separatorText) + 24;
        painter->setPen(QPen(ColorManager::material::grey300, 1));
        const int mid = s.center().y();
        painter->drawLine(s.left() + 16, mid, s.center().x() - textWidth / 2, mid);
        painter->drawLine(s.center().x() + textWidth / 2, mid, s.right() - 16, mid);
        painter->setPen(ColorManager::material::grey);
        painter->drawText(s, Qt::AlignCenter, l.separatorText);
    }

    // Avatar.
    const QRect avatar = at(l.avatar);
    painter->setPen(Qt::NoPen);
    painter->setBrush(ColorManager::secondColor);
    painter->drawEllipse(avatar);
    painter->setPen(ColorManager::mainColorDark);
    painter->setFont(styles::dmSansFont(14, 600));
    painter->drawText(avatar, Qt::AlignCenter, l.avatarText);

    // Bubble.
    const QRect bubble = at(l.bubble);
    QColor fill = ColorManager::material::grey200;
    if (l.own) {
        fill = ColorManager::mainColor;
        // A pending own message keeps the full colour and turns lighter once it is confirmed.
        if (!entry->isPending())
            fill.setAlphaF(0.8);
    }
    // The nearly square corner is the lower one next to the avatar.
    const bool avatarOnRight = l.own != rtl;
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawPath(bubblePath(bubble, !avatarOnRight));
    const QColor ink = l.own ? ColorManager::white : ColorManager::material::black87;

    if (!l.name.isNull()) {
        painter->setFont(nameFont());
        painter->setPen(ColorManager::material::blue);
        painter->drawText(at(l.name), Qt::AlignLeft | Qt::AlignVCenter, l.sender);
    }
    ChatImages& images = ChatImages::instance();
    for (std::size_t i = 0; i < l.tiles.size(); ++i) {
        const QRect tile = at(l.tiles[i]);
        const QString& url = l.tileUrls[int(i)];
        // A tile whose image is not at hand asks for it as it is painted, so images load for rows
        // that come to be drawn. Until then it is grey; ChatImages::finished repaints the viewport
        // and the image is found here.
        const QImage image = images.cached(url);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(tile), 8, 8);
        // The rounded clip holds for this tile; restore at the end of the loop lifts it for the
        // next.
        painter->save();
        painter->setClipPath(clip);
        // The last tile stands for the photos that do not fit: it is darkened and shows their
        // number, and the broken-image icon gives way to that.
        const bool moreTile = l.more > 0 && i == l.tiles.size() - 1;
        if (!image.isNull()) {
            drawCovered(painter, tile, image);
        } else {
            images.request(url);
            painter->fillRect(tile, ColorManager::material::grey300);
            if (images.hasFailed(url) && !moreTile)
                chatIcon(ChatIcon::BrokenImage, ColorManager::material::grey)
                    .paint(painter, tile.adjusted(tile.width() / 3, tile.height() / 3, -tile.width() / 3, -tile.height() / 3));
        }
        if (moreTile) {
            painter->fillRect(tile, ColorManager::material::black54);
            painter->setPen(ColorManager::white);
            painter->setFont(styles::dmSansFont(22, 700));
            painter->drawText(tile, Qt::AlignCenter, QStringLiteral("+%1").arg(l.more));
        }
        painter->restore();
    }
    for (std::size_t i = 0; i < l.documents.size(); ++i) {
        const QRect box = at(l.documents[i]);
        QColor ground = l.own ? QColor(255, 255, 255, 51) : ColorManager::material::grey300;
        painter->setPen(Qt::NoPen);
        painter->setBrush(ground);
        painter->drawRoundedRect(box, 8, 8);
        const QRect icon(box.x() + 8, box.y() + 8, 24, 24);
        // The icon takes 8 + 24 + 8 = 40 at the leading side of the box, which is why the text box
        // below is cut by 40 on that side and by 8 on the other.
        const QRect iconAt = rtl ? QRect(box.right() - 32, box.y() + 8, 24, 24) : icon;
        chatIcon(ChatIcon::InsertDriveFile, l.own ? ColorManager::white : ColorManager::mainColorDark).paint(painter, iconAt);
        painter->setPen(l.own ? ColorManager::white : ColorManager::material::black87);
        painter->setFont(styles::dmSansFont(14, 500));
        const QRect textBox = rtl ? box.adjusted(8, 0, -40, 0) : box.adjusted(40, 0, -8, 0);
        // A name too long for the box ends in an ellipsis; the full name stays in the layout and
        // goes out with documentTapped.
        const QString name = painter->fontMetrics().elidedText(l.documentNames[int(i)], Qt::ElideRight, textBox.width());
        painter->drawText(textBox, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), name);
    }
    if (!l.text.isNull()) {
        // The lines the row was measured with, each at the leading edge of the screen.
        painter->setPen(ink);
        // In the list, the lines in its viewport: a message of thousands of lines is laid out as far as it shows.
        const auto* view = qobject_cast<const QAbstractScrollArea*>(option.widget);
        bubbleText().paint(painter, l.textValue, l.textLines, at(l.text), option.direction, 0, 0, nullptr,
                           view ? view->viewport()->rect() : QRect());
    }
    painter->setFont(smallFont());
    painter->setPen(l.own ? QColor(255, 255, 255, 190) : ColorManager::material::black54);
    // The time is set left to right in any layout, so that the hour and "AM" or "PM" do not change
    // places.
    QTextOption timeOption(Qt::AlignCenter);
    timeOption.setTextDirection(Qt::LeftToRight);
    painter->drawText(QRectF(at(l.time)), l.timeText, timeOption);
    painter->restore();
}

// ---- view ---------------------------------------------------------------------------------------------

ChatMessageView::ChatMessageView(ChatScreen* screen, QWidget* parent)
    : QListView(parent)
    , screen_(screen)
    , model_(new ChatMessageModel(screen, this))
    , delegate_(new ChatBubbleDelegate(screen, model_, this))
{
    setObjectName(QStringLiteral("chatMessages"));
    bubbleText().dropPaintedWith(this); // the room closed gives back what its lines took
    setModel(model_);
    setItemDelegate(delegate_);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    // With pixel scrolling the bar's value counts pixels, which restore and the arrow keys need to
    // move the list by a distance.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(false);
    // The rows are laid out in one go, so the bar's range is right as soon as doItemsLayout
    // returns; batches would leave it unfinished.
    setLayoutMode(QListView::SinglePass);
    // Moves arrive without a button held, which the hand cursor over names, photos and documents
    // needs.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    ui::setRole(this, "chat-messages");
    viewport()->setAutoFillBackground(false);
    // A press held for half a second asks for the actions. longPressed_ then tells the release
    // that follows not to count as a tap.
    longPress_.setSingleShot(true);
    longPress_.setInterval(500);
    connect(&longPress_, &QTimer::timeout, this, [this] {
        longPressed_ = true;
        requestActionsAt(pressPoint_);
    });
    midnight_.setSingleShot(true);
    midnight_.setTimerType(Qt::PreciseTimer);
    // Painting calls layoutFor, which makes a "Today" or "Yesterday" label anew when the day has
    // changed; the timer is then set for the next midnight.
    connect(&midnight_, &QTimer::timeout, this, [this] {
        viewport()->update();
        repaintAtMidnight();
    });
    repaintAtMidnight();
    connect(&ChatImages::instance(), &ChatImages::finished, viewport(), [this] { viewport()->update(); });
    // The layout is put off to the event loop, so several changes in a row cost one.
    connect(model_, &ChatMessageModel::geometryChanged, this, [this] { scheduleDelayedItemsLayout(); });
    // The signal before the removal is used because the rows still lead to their entries;
    // afterwards the same numbers would name other messages or none.
    connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex&, int first, int last) {
        for (int row = first; row <= last; ++row)
            if (const ChatMessageEntry* entry = model_->entryAt(row))
                delegate_->forget(entry->rowKey);
    });
    // Scrolling brings rows into view that have only an estimate. They are settled first, since
    // that may move the rows, and the players are placed after.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        measureRowsInView();
        placeAudioPlayers();
    });
    // Only the user's own scrolling tells the room where the reader is (the wheel, the bar, the keys); the
    // list moving as rows come, go or change height does not. The bar's action has its new place. A scroll
    // starts with a key, a notch of the wheel or a gesture on it (over the list or the bar), or a press on
    // the bar.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this] { screen_->onScrollPosition(verticalScrollBar()->sliderPosition()); });
    // The filter on the bar catches presses and wheel turns that do not come to this view's own
    // handlers.
    verticalScrollBar()->installEventFilter(this);
    viewport()->installEventFilter(this);
}

bool ChatMessageView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == verticalScrollBar() || watched == viewport()) {
        // A press in the viewport is a tap on a message and no scroll, so it counts on the bar
        // alone. The second press of a quick pair arrives as a double click.
        if (watched != viewport() && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
            screen_->onScrollIntent();
        } else if (event->type() == QEvent::Wheel) {
            // A gesture's updates and its momentum belong to the scroll its start began.
            const Qt::ScrollPhase phase = static_cast<QWheelEvent*>(event)->phase();
            if (phase == Qt::NoScrollPhase || phase == Qt::ScrollBegin)
                screen_->onScrollIntent();
        }
    }
    // The filter only looks on; the event goes its normal way.
    return QListView::eventFilter(watched, event);
}

// Carries out a waiting layout first, so the offset matches the rows as they now are. Callers
// inside a layout use anchorAsPlaced, which reads the rows without starting another.
ChatMessageView::Anchor ChatMessageView::anchor()
{
    executeDelayedItemsLayout();
    return anchorAsPlaced();
}

ChatMessageView::Anchor ChatMessageView::anchorAsPlaced() const
{
    // Starts at the row on the viewport's top edge and goes down to the first one with a message,
    // passing the spinner. The point lies 4 in from the left, which a row covers as it spans the
    // list's width.
    for (QModelIndex index = indexAt(QPoint(4, 0)); index.isValid(); index = model_->index(index.row() + 1)) {
        const QRect box = visualRect(index);
        if (box.top() > viewport()->height())
            break;
        // Its lower edge: a date separator above its bubble may come or go with the rows above.
        if (const ChatMessageEntry* entry = model_->entryAt(index.row()))
            return {entry->rowKey, entry->sentAt, box.bottom()};
    }
    // An empty anchor has no rowKey, and restore does nothing with it.
    return {};
}

void ChatMessageView::restore(const Anchor& anchor)
{
    if (!anchor.rowKey)
        return;
    // The list is ordered by sentAt: the entry lies among those of its moment.
    const auto& list = screen_->messages();
    // The binary search finds the first entry of that moment, and the loop tells those with the
    // same sentAt apart by rowKey. If the entry is gone, the list stays where it is.
    auto it = std::lower_bound(list.begin(), list.end(), anchor.sentAt, [](const ChatMessageEntry& e, qint64 at) { return e.sentAt < at; });
    for (; it != list.end() && it->sentAt == anchor.sentAt; ++it) {
        if (it->rowKey != anchor.rowKey)
            continue;
        // The rows must be placed before visualRect is asked, or the correction would be worked
        // out from old places.
        executeDelayedItemsLayout();
        const QRect box = visualRect(model_->index(model_->rowOf(int(it - list.begin()))));
        // If the row's lower edge was at 120 and now lies at 520 because rows came in above, the
        // bar moves on by 400 and the edge is back at 120.
        verticalScrollBar()->setValue(verticalScrollBar()->value() + box.bottom() - anchor.offset);
        return;
    }
}

// Takes a part from row coordinates to the viewport, mirrored as paint does it. The two have to
// agree, or a click would meet another place than the one drawn.
QRect ChatMessageView::placed(int row, const QRect& part) const
{
    const QRect rowBox = visualRect(model_->index(row));
    const QRect r = isRightToLeft() ? mirrored(part, rowBox.width()) : part;
    return r.translated(rowBox.topLeft());
}

bool ChatMessageView::hits(int row, const QRect& part, const QPoint& point) const
{
    // An absent part is a null rectangle and takes no clicks.
    return !part.isNull() && placed(row, part).contains(point);
}

// The players are real widgets on the viewport, so they do not scroll with the painted rows and
// have to be placed again after each move or layout. Players are made for rows in or near the view
// and kept by rowKey, so a message that changes its row keeps its player.
void ChatMessageView::placeAudioPlayers()
{
    QSet<quint64> kept;
    const int width = viewport()->width();
    const int height = viewport()->height();
    const QModelIndex top = indexAt(QPoint(4, 0));
    // Without a row at the top the count is taken, both loops are passed over and the players
    // still held are freed.
    int row = top.isValid() ? top.row() : model_->rowCount();
    // Goes back over rows that ended shortly above the view, so a player just scrolled out is not
    // made anew when the reader turns back.
    while (row > 0 && row < model_->rowCount() && rowRect(row - 1).bottom() >= -keepPlayersWithin)
        --row;
    for (; row < model_->rowCount(); ++row) {
        if (rowRect(row).top() > height + keepPlayersWithin)
            break;
        const ChatMessageEntry* entry = model_->entryAt(row);
        if (!entry)
            continue;
        const BubbleLayout& l = delegate_->layoutFor(row, width);
        if (l.audio.isNull())
            continue;
        // The QPointer turns null if the player was deleted by other means; a new one is then
        // made.
        QPointer<WindowsAudioPlayerWidget>& player = players_[entry->rowKey];
        if (!player)
            player = new WindowsAudioPlayerWidget(l.audioUrl, viewport());
        player->setGeometry(placed(row, l.audio));
        player->show();
        kept.insert(entry->rowKey);
    }
    // The players of rows further away, and of rows gone, are freed. They go once the event that moved
    // the list is done with: it may have come through one of them (a wheel over a player).
    for (auto it = players_.begin(); it != players_.end();) {
        if (kept.contains(it.key())) {
            ++it;
            continue;
        }
        WindowsAudioPlayerWidget* player = it.value();
        it = players_.erase(it);
        if (!player)
            continue;
        // Done before hide(), which would pass the focus on to some other widget.
        if (player->isAncestorOf(QApplication::focusWidget()))
            setFocus(); // the keyboard stays in the list
        player->hide();
        player->deleteLater();
    }
}

void ChatMessageView::repaintAtMidnight()
{
    const QDateTime now = screen_->now();
    const qint64 untilMidnight = now.msecsTo(now.date().addDays(1).startOfDay());
    // The extra second makes sure the date has changed when the timer fires: at 23:59:00 it waits
    // 61 seconds. The lower bound prevents a timer that fires without pause, and 25 hours covers a
    // day made longer by a clock change.
    midnight_.start(int(std::clamp<qint64>(untilMidnight + 1000, 1000, 25LL * 3600 * 1000)));
}

// Serves the long press and the mouse's context menu. The point must lie in the bubble of an own
// message; the empty side of the row does not count. The signal carries the message's index, not
// the row.
void ChatMessageView::requestActionsAt(const QPoint& point)
{
    const QModelIndex index = indexAt(point);
    const ChatMessageEntry* entry = index.isValid() ? model_->entryAt(index.row()) : nullptr;
    if (!entry || !screen_->isOwn(*entry))
        return;
    if (!hits(index.row(), delegate_->layoutFor(index.row(), viewport()->width()).bubble, point))
        return;
    emit actionsRequested(model_->messageIndex(index.row()));
}

void ChatMessageView::mousePressEvent(QMouseEvent* event)
{
    // The base class does not see the press, so the focus is taken here.
    setFocus();
    longPressed_ = false;
    if (event->button() == Qt::LeftButton) {
        pressPoint_ = event->position().toPoint();
        longPress_.start();
    }
    event->accept();
}

void ChatMessageView::mouseMoveEvent(QMouseEvent* event)
{
    // A small tremble of the hand is let through: 4 right and 4 down makes 8 and the press goes
    // on, 5 and 4 makes 9 and ends it.
    if (longPress_.isActive() && (event->position().toPoint() - pressPoint_).manhattanLength() > 8)
        longPress_.stop();
    const QModelIndex index = indexAt(event->position().toPoint());
    bool pointing = false;
    if (index.isValid() && model_->entryAt(index.row())) {
        const BubbleLayout& l = delegate_->layoutFor(index.row(), viewport()->width());
        const QPoint p = event->position().toPoint();
        // The hand shows over the same parts that mouseReleaseEvent answers to; a part added to
        // one belongs in the other.
        pointing = hits(index.row(), l.name, p);
        for (const auto& r : l.tiles)
            pointing = pointing || hits(index.row(), r, p);
        for (const auto& r : l.documents)
            pointing = pointing || hits(index.row(), r, p);
    }
    viewport()->setCursor(pointing ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ChatMessageView::mouseReleaseEvent(QMouseEvent* event)
{
    // Stopped before anything else, so a short press cannot turn into a long one after the button
    // is up.
    longPress_.stop();
    if (event->button() != Qt::LeftButton || longPressed_)
        return;
    const QPoint p = event->position().toPoint();
    const QModelIndex index = indexAt(p);
    if (!index.isValid() || !model_->entryAt(index.row()))
        return;
    const BubbleLayout& l = delegate_->layoutFor(index.row(), viewport()->width());
    if (hits(index.row(), l.name, p)) {
        emit senderTapped(l.sender);
        return;
    }
    for (std::size_t i = 0; i < l.tiles.size(); ++i)
        if (hits(index.row(), l.tiles[i], p)) {
            emit imageTapped(model_->messageIndex(index.row()), int(i));
            return;
        }
    for (std::size_t i = 0; i < l.documents.size(); ++i)
        if (hits(index.row(), l.documents[i], p)) {
            emit documentTapped(l.documentUrls[int(i)], l.documentNames[int(i)]);
            return;
        }
}

void ChatMessageView::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // The context-menu key: the newest own message on screen.
        for (int row = model_->rowCount() - 1; row >= 0; --row) {
            const ChatMessageEntry* entry = model_->entryAt(row);
            // Searched from the last row upward; part of a row in the viewport is enough.
            if (entry && screen_->isOwn(*entry) && viewport()->rect().intersects(visualRect(model_->index(row)))) {
                emit actionsRequested(model_->messageIndex(row));
                break;
            }
        }
        return;
    }
    requestActionsAt(event->pos());
}

void ChatMessageView::keyPressEvent(QKeyEvent* event)
{
    QScrollBar* bar = verticalScrollBar();
    static constexpr int scrollKeys[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown};
    // The room is told before the bar moves, so it knows the position reported after this comes
    // from the reader.
    if (!event->isAutoRepeat() && std::find(std::begin(scrollKeys), std::end(scrollKeys), event->key()) != std::end(scrollKeys))
        screen_->onScrollIntent(); // a key held down scrolls on as one
    switch (event->key()) {
    case Qt::Key_Up:
        // setValue does not send actionTriggered, so the keys handled this way report the new
        // position at the end of the method. The page keys return early because the bar's action
        // has reported it.
        bar->setValue(bar->value() - 40);
        break;
    case Qt::Key_Down:
        bar->setValue(bar->value() + 40);
        break;
    case Qt::Key_Home:
        scrollToTop();
        break;
    case Qt::Key_End:
        scrollToBottom();
        break;
    case Qt::Key_PageUp:
        bar->triggerAction(QAbstractSlider::SliderPageStepSub); // the bar's action tells the room
        return;
    case Qt::Key_PageDown:
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        return;
    // Keys that do not scroll go to the base class and report no position.
    default:
        QListView::keyPressEvent(event);
        return;
    }
    screen_->onScrollPosition(bar->value());
}

void ChatMessageView::resizeEvent(QResizeEvent* event)
{
    // At another width the bubbles break their texts anew: the rows are laid out again at once, so that
    // each starts where the one above ends; the list at its end or its top stays there, else the row at the
    // top keeps its place, read from the rows as they were placed before the width changed.
    const bool refit = !layingOut_ && placedWidth_ >= 0 && viewport()->width() != placedWidth_;
    if (event->oldSize().width() != event->size().width())
        bubbleText().dropLines(); // the lines break anew
    // Read before the base class handles the resize, while the rows still stand where the reader
    // saw them.
    const Place before = refit ? place() : Place();
    // While the flag is set, updateGeometries, called from the base class's resize, leaves the
    // rest to this method. The earlier value is put back, since a resize may arrive in the middle
    // of a layout.
    const bool wasLayingOut = std::exchange(layingOut_, true);
    QListView::resizeEvent(event);
    layingOut_ = wasLayingOut;
    if (refit)
        layOutAgain(before);
    placeAudioPlayers();
}

void ChatMessageView::changeEvent(QEvent* event)
{
    // Lines painted in other colours, words or letters are not painted again. A list off screen (being made, put in
    // its screen or taken out of it) takes its style and colours from where it is put: its lines do not change with
    // them, and what the lists before it drew stays for the lines they have in common.
    if (isVisible())
        bubbleText().dropPaintedOn(event);
    QListView::changeEvent(event);
}

// Qt calls this when the bars' ranges are to be set anew. It also catches a viewport whose width
// changed without a resize handled above.
void ChatMessageView::updateGeometries()
{
    QListView::updateGeometries();
    if (layingOut_)
        return; // the layout or the resize sees to the rest
    if (placedWidth_ >= 0 && viewport()->width() != placedWidth_) {
        layOutAgain(place());
        return;
    }
    measureRowsInView();
    placeAudioPlayers();
}

void ChatMessageView::doItemsLayout()
{
    // A layout asked for from within a layout, such as by restore in the loop below, just places
    // the rows at the present width; the outer call does the measuring.
    if (layingOut_) {
        placedWidth_ = viewport()->width();
        QListView::doItemsLayout();
        return;
    }
    layingOut_ = true;
    // Starting at the width expected once the scroll bar is there saves breaking the texts at a
    // width that will not last.
    placedWidth_ = widthToLayOutAt();
    QListView::doItemsLayout();
    // The scroll bar came or went as the rows were laid out, and the viewport has another width: they are laid
    // out again at the width left (it settles at once: narrower rows are taller, wider ones shorter).
    for (int round = 0; round < 3 && viewport()->width() != placedWidth_; ++round) {
        // The place is read before the second layout and put back after it, so the bar's coming
        // does not shift what the reader sees. The loop is limited to three rounds in case the bar
        // keeps coming and going.
        const Place before = place();
        placedWidth_ = viewport()->width();
        QListView::doItemsLayout();
        if (before.atEnd)
            verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        else if (before.atTop)
            verticalScrollBar()->setValue(0);
        else
            restore(before.kept);
    }
    // Cleared before the two calls below, as measureRowsInView returns at once while it is set.
    layingOut_ = false;
    measureRowsInView();
    placeAudioPlayers();
}

int ChatMessageView::widthToLayOutAt() const
{
    const int width = viewport()->width();
    const QScrollBar* bar = verticalScrollBar();
    // In these cases the viewport's width will not be narrowed by the bar: the policy fixes it,
    // the bar already takes its room, or the style draws it over the content.
    if (verticalScrollBarPolicy() != Qt::ScrollBarAsNeeded || bar->isVisibleTo(this) ||
        style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, bar))
        return width;
    // No row is lower than its bubble's padding and the gap below it.
    constexpr int lowestRow = 2 * inner + rowGap;
    // The least height is 2 * 12 + 6 = 30 a row. In a viewport 700 high, 23 rows need at least 690
    // and may fit, so the full width is tried; 24 need at least 720, and the bar is certain to
    // come.
    if (qint64(model_->rowCount()) * lowestRow <= viewport()->height())
        return width;
    return std::max(0, width - bar->sizeHint().width());
}

ChatMessageView::Place ChatMessageView::place()
{
    const QScrollBar* bar = verticalScrollBar();
    // The end is tested first: a list that fits its viewport has value and maximum 0 and counts as
    // at the end, so it stays with the newest message as it grows.
    if (bar->value() >= bar->maximum())
        return {true, false, {}};
    if (bar->value() <= 0)
        return {false, true, {}};
    return {false, false, anchorAsPlaced()};
}

// Swaps estimated heights for painted ones in the rows on screen and holds one row still while the
// others change. It runs after each scroll and layout, and costs little once the rows are settled,
// because then the first round finds no change.
void ChatMessageView::measureRowsInView()
{
    // Rows placed at another width than the viewport's are laid out again first.
    if (measuring_ || layingOut_ || !isVisible() || viewport()->width() != placedWidth())
        return;
    // layOutAgain below comes back here through doItemsLayout and the bar's signal; the flag makes
    // those calls return.
    measuring_ = true;
    const int width = viewport()->width();
    const int rows = model_->rowCount();
    // Laying the rows out again moves others into view: a few rounds settle it.
    for (int round = 0; round < 8; ++round) {
        const QModelIndex top = indexAt(QPoint(4, 0));
        const int first = top.isValid() ? top.row() : 0;
        int last = first;
        // Counts a row as in view while its upper edge lies above the viewport's lower edge.
        while (last + 1 < rows && rowRect(last + 1).top() < viewport()->height())
            ++last;
        // The row that keeps its place: the first in view, else the one below or above the view, that is laid out
        // by its painted height already; else the row at the top.
        const auto settled = [&](int row) { return row >= 0 && row < rows && delegate_->settled(row, width); };
        // A row that was in view before the list moved comes first: what was in view then moves by the step taken,
        // whichever rows beside it are measured now.
        const auto wasInView = [&](int row) {
            const ChatMessageEntry* entry = model_->entryAt(row);
            return entry && inView_.contains(entry->rowKey);
        };
        int keptRow = -1;
        // Starts one row above the view and ends one below it, since a step of the scroll may have
        // just pushed the known row out.
        for (int row = first - 1; row <= last + 1 && keptRow < 0; ++row)
            keptRow = settled(row) && wasInView(row) ? row : -1;
        // Then a settled row that was not in view before, looking from the top of the view to one
        // row below it.
        for (int row = first; row <= last + 1 && keptRow < 0; ++row)
            keptRow = settled(row) ? row : -1;
        // The row above the view comes last.
        if (keptRow < 0 && settled(first - 1))
            keptRow = first - 1;
        const ChatMessageEntry* keptEntry = keptRow >= 0 ? model_->entryAt(keptRow) : nullptr;
        // Read before the rows are settled: the list at its top stays there.
        Place before = place();
        // The lower edge is kept, as in anchorAsPlaced, because restore compares lower edges. At
        // the end or the top the list holds to that edge instead of to a row.
        if (keptEntry && !before.atEnd && !before.atTop)
            before.kept = {keptEntry->rowKey, keptEntry->sentAt, rowRect(keptRow).bottom()};
        bool changed = false;
        // settle stands before the "||" so that it runs for each row in view; the other way round
        // the first change would leave the rest unmeasured.
        for (int row = first; row <= last && row < rows; ++row)
            changed = delegate_->settle(row, width) || changed;
        // The rows in view are placed by their painted heights, so another layout would move
        // nothing.
        if (!changed)
            break;
        layOutAgain(before);
    }
    // Gathered after the rows have come to rest, so that the next scroll step knows which rows the
    // reader had before it.
    inView_.clear();
    const QModelIndex top = indexAt(QPoint(4, 0));
    for (int row = top.isValid() ? top.row() : rows; row < rows && rowRect(row).top() < viewport()->height(); ++row)
        if (const ChatMessageEntry* entry = model_->entryAt(row))
            inView_.insert(entry->rowKey);
    measuring_ = false;
}

void ChatMessageView::layOutAgain(const Place& place)
{
    // executeDelayedItemsLayout acts on a waiting layout alone, so one is scheduled first to make
    // it run now. The place must have been read by the caller beforehand, because the rows have
    // moved when it is put back.
    scheduleDelayedItemsLayout();
    executeDelayedItemsLayout();
    if (place.atEnd)
        scrollToBottom();
    else if (place.atTop)
        verticalScrollBar()->setValue(0);
    else
        restore(place.kept);
}
