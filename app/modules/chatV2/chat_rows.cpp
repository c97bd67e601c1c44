/*
 * Builds and paints the contact and room rows of the chat's lists, and holds the widgets and the
 * connection step that the new-chat screens share. Contacts travel as JSON: filterContacts narrows
 * them, fillContactRows turns them into model items with ChatRowRole data, and
 * ChatRowDelegate::paint reads only those roles back. Pictures load on demand: painting a row asks
 * ChatImages for a missing one, and its finished signal repaints the view. joinConnection is a
 * coroutine in two layers, the outer one guarding against a screen that goes away while the inner
 * one waits for the credentials.
 */
#include "modules/chatV2/chat_rows.h"

#include "core/json.h"
#include "modules/chatV2/chat_icons.h"
#include "modules/chatV2/chat_images.h"
#include "modules/chatV2/chat_parts.h"
#include "modules/chatV2/chat_spinner.h"
#include "modules/chatV2/chat_credentials.h"
#include "shared/local/cache_helper.h"
#include "shared/local/known_folders.h"
#include "ui/message_bar.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/direction.h"
#include "ui/style_roles.h"
#include "ui/text.h"

#include <boost/json/object.hpp>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QListView>
#include <QToolButton>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace chat {

namespace {

// Row geometry in pixels. A 48 px avatar in a 72 px row leaves (72 - 48) / 2 = 12 px above and
// below it.
constexpr int kRowHeight = 72;
constexpr int kAvatar = 48;
constexpr int kPadding = 16;

} // namespace

QString preference(const char* key)
{
    const auto value = CacheHelper::getData(QString::fromLatin1(key));
    return value ? CacheHelper::textOf(*value) : QString();
}

// Nothing is kept between calls: the environment and then the file are read each time, so a
// changed setting shows at the next fill of a list.
QString avatarService()
{
    const QString fromEnvironment = qEnvironmentVariable("QUENRIDGE_CHAT_AVATAR_SERVICE").trimmed();
    // The value was trimmed first, so a variable holding only spaces counts as unset and the file
    // is tried.
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString folder = folders::appData();
    if (folder.isEmpty())
        return {};
    QFile file(QDir(folder).filePath(QStringLiteral("chat_avatar_service")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // readLine keeps the line ending; trimming removes it, which matters because "?name=" is
    // appended directly to this text.
    return QString::fromUtf8(file.readLine()).trimmed();
}

QString contactName(const boost::json::object& contact)
{
    // A JSON null is treated like a missing key, so it never reaches textOf.
    const auto* name = contact.if_contains("username");
    return name && !name->is_null() ? json::textOf(*name) : QString();
}

QString contactAvatarUrl(const boost::json::object& contact, const QString& storageUrl)
{
    // An empty "image" falls through to the avatar service. The two parts are joined without a
    // separator, so the slash between them has to come from one of them.
    if (const auto image = json::string(contact, "image"); image && !image->isEmpty())
        return storageUrl + *image;
    const QString service = avatarService();
    if (service.isEmpty())
        return {};
    // Encoding keeps characters such as "&", "#" or spaces from breaking the query: "Ann Lee"
    // becomes "Ann%20Lee". The result is pure ASCII, so fromLatin1 loses nothing.
    return service + QStringLiteral("?name=") + QString::fromLatin1(QUrl::toPercentEncoding(contactName(contact)));
}

// The view is both the parent and the repaint target, so the delegate belongs to the view it draws
// for and must not be shared with another one.
ChatRowDelegate::ChatRowDelegate(QListView* view)
    : QStyledItemDelegate(view)
    , view_(view)
{
    // The whole viewport is repainted because the delegate does not track which rows show which
    // picture. With `this` as context the connection ends with the delegate.
    connect(&ChatImages::instance(), &ChatImages::finished, this, [this] { view_->viewport()->update(); });
}

void ChatRowDelegate::setSpinnerAngle(int angle)
{
    // One angle serves every row, so all spinners turn in step. The delegate has no timer of its
    // own; the caller has to keep advancing the angle.
    angle_ = angle;
    view_->viewport()->update();
}

QSize ChatRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The height is the same for every row, whatever its data; makeRowList relies on this when it
    // switches on uniform item sizes.
    return QSize(option.rect.width(), kRowHeight);
}

// Paints back to front: background, avatar, presence dot, check badge, then the mark at the end,
// the texts and the divider. The end mark comes before the texts because its width decides how
// much room the title and subtitle get.
void ChatRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    namespace m = ColorManager::material;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool rtl = option.direction == Qt::RightToLeft;
    const QRect row = option.rect;
    const bool selected = index.data(SelectedRole).toBool();
    // The selected look wins over the hover fill, so a chosen row does not change under the mouse.
    if (selected) {
        painter->setPen(QPen(m::blue, 1));
        painter->setBrush(m::blue.lighter(185));
        // The half-pixel insets centre the 1 px antialiased border on whole pixels, which keeps
        // its straight edges sharp.
        painter->drawRoundedRect(QRectF(row).adjusted(4.5, 2.5, -4.5, -2.5), 8, 8);
    } else if (option.state & QStyle::State_MouseOver) {
        painter->fillRect(row, m::grey200);
    }
    // Lays a rectangle out from the start edge: mirrored in right-to-left rows.
    const auto place = [&](int start, int top, int width, int height) {
        // QRect::right() is the last pixel inside the rectangle, hence the + 1. In a row from 0 to
        // 399, start 16 and width 48 give 16..63 left-to-right and 336..383 right-to-left, 16 px
        // clear either way.
        return rtl ? QRect(row.right() - start - width + 1, top, width, height) : QRect(row.left() + start, top, width, height);
    };

    // Avatar: the picture once loaded, else the initials on the main colour.
    const QRect avatar = place(kPadding, row.top() + (row.height() - kAvatar) / 2, kAvatar, kAvatar);
    const QString url = index.data(AvatarUrlRole).toString();
    const QImage picture = url.isEmpty() ? QImage() : ChatImages::instance().cached(url);
    // Asking from within paint means only rows that are actually drawn load their pictures. Until
    // the picture is cached this draws the initials, and each repaint asks again.
    if (!url.isEmpty() && picture.isNull())
        ChatImages::instance().request(url);
    if (!picture.isNull()) {
        QPainterPath circle;
        circle.addEllipse(avatar);
        // The inner save and restore confine the round clip to the picture; otherwise the dot, the
        // badge and the texts drawn later would be cut to the avatar's circle.
        painter->save();
        painter->setClipPath(circle);
        painter->drawImage(avatar, picture.scaled(avatar.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        painter->restore();
    } else {
        painter->setPen(Qt::NoPen);
        painter->setBrush(ColorManager::mainColor);
        painter->drawEllipse(avatar);
        painter->setPen(ColorManager::material::pureWhite);
        painter->setFont(styles::dmSansFont(17, 700));
        painter->drawText(avatar, Qt::AlignCenter, index.data(AvatarTextRole).toString());
    }
    const int presence = index.data(PresenceRole).toInt();
    // A row without this role reads as 0 and gets no dot. Any value other than 0 and 1 is drawn
    // grey, like offline.
    if (presence) {
        const QRect dot(rtl ? avatar.left() : avatar.right() - 15, avatar.bottom() - 15, 16, 16);
        painter->setPen(QPen(ColorManager::material::pureWhite, 2));
        painter->setBrush(presence == 1 ? m::green : m::grey);
        painter->drawEllipse(QRectF(dot).adjusted(1, 1, -1, -1));
    }
    // The badge sits in the same corner as the presence dot and is drawn after it, so on a chosen
    // row it lies over the dot.
    if (selected) {
        const QRect badge(rtl ? avatar.left() : avatar.right() - 17, avatar.bottom() - 17, 18, 18);
        painter->setPen(QPen(ColorManager::material::pureWhite, 2));
        painter->setBrush(m::blue);
        painter->drawEllipse(QRectF(badge).adjusted(1, 1, -1, -1));
        QPen tick(ColorManager::material::pureWhite, 2);
        tick.setCapStyle(Qt::RoundCap);
        painter->setPen(tick);
        const QPointF c = QRectF(badge).center();
        painter->drawPolyline(QPolygonF{c + QPointF(-4, 0), c + QPointF(-1, 3), c + QPointF(4, -3)});
    }

    // The end: a time, an arrow, a spinner or a checkbox.
    const auto kind = ChatRowTrailing(index.data(TrailingKindRole).toInt());
    const QString trailingText = index.data(TrailingTextRole).toString();
    // Width kept free at the end edge, starting with the padding. A mark adds 28: its 20 px box
    // and an 8 px gap, 44 in all.
    int endRoom = kPadding;
    const int middle = row.top() + row.height() / 2;
    if (kind == ChatRowTrailing::Arrow) {
        QPixmap arrow = chatIcon(ChatIcon::ArrowForward, m::grey).pixmap(20, 20);
        // The arrow points to the end edge, so it is flipped horizontally for right-to-left rows.
        if (rtl)
            arrow = arrow.transformed(QTransform::fromScale(-1, 1));
        const QRect box = rtl ? QRect(row.left() + kPadding, middle - 10, 20, 20) : QRect(row.right() - kPadding - 19, middle - 10, 20, 20);
        painter->drawPixmap(box, arrow);
        endRoom += 28;
    } else if (kind == ChatRowTrailing::Spinner) {
        const QRect box = rtl ? QRect(row.left() + kPadding, middle - 10, 20, 20) : QRect(row.right() - kPadding - 19, middle - 10, 20, 20);
        ChatSpinner::paintArc(*painter, box, ColorManager::mainColor, angle_);
        endRoom += 28;
    } else if (kind == ChatRowTrailing::CheckBox) {
        // Only a picture of a checkbox, ticked from SelectedRole; it takes no input itself. A tap
        // reaches the screen as the list's clicked signal, and the role must be updated for the
        // tick to change.
        QStyleOptionButton box;
        box.rect = rtl ? QRect(row.left() + kPadding, middle - 10, 20, 20) : QRect(row.right() - kPadding - 19, middle - 10, 20, 20);
        box.state = QStyle::State_Enabled | (selected ? QStyle::State_On : QStyle::State_Off);
        const QWidget* widget = option.widget;
        (widget ? widget->style() : QApplication::style())->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
        endRoom += 28;
    }
    QFont small = styles::dmSansFont(12);
    int trailingWidth = 0;
    if (!trailingText.isEmpty()) {
        trailingWidth = QFontMetrics(small).horizontalAdvance(trailingText) + 8;
    }

    // Title and subtitle.
    const int textStart = kPadding + kAvatar + 16;
    // With a 400 px row, an arrow and a trailing text 32 px wide: 400 - 80 - 44 - 40 = 236. The
    // lower bound of 0 keeps a very narrow row from producing a negative width.
    const int textWidth = std::max(0, row.width() - textStart - endRoom - trailingWidth);
    const QString subtitle = index.data(SubtitleRole).toString();
    QFont titleFont = styles::dmSansFont(16, 600);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics subtitleMetrics(styles::dmSansFont(14));
    const int blockHeight = titleMetrics.height() + (subtitle.isEmpty() ? 0 : subtitleMetrics.height() + 2);
    // Title and subtitle are centred as one block; without a subtitle the title alone is centred
    // in the row.
    int top = row.top() + (row.height() - blockHeight) / 2;
    // The side is already chosen for the row's direction. AlignAbsolute stops Qt from mirroring it
    // a second time in a right-to-left layout.
    const Qt::Alignment along = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
    painter->setFont(titleFont);
    painter->setPen(selected ? m::blue : ColorManager::black);
    const QString title = index.data(Qt::DisplayRole).toString();
    painter->drawText(place(textStart, top, textWidth, titleMetrics.height()), along,
                      titleMetrics.elidedText(title, Qt::ElideRight, textWidth));
    top += titleMetrics.height() + 2;
    if (!subtitle.isEmpty()) {
        painter->setFont(styles::dmSansFont(14));
        const QVariant colour = index.data(SubtitleColorRole);
        painter->setPen(colour.isValid() ? colour.value<QColor>() : m::grey);
        painter->drawText(place(textStart, top, textWidth, subtitleMetrics.height()), along,
                          subtitleMetrics.elidedText(subtitle, Qt::ElideRight, textWidth));
    }
    if (!trailingText.isEmpty()) {
        painter->setFont(small);
        painter->setPen(m::grey);
        // The box begins where the title's room ends. In the 400 px example it starts at 400 - 44
        // - 40 = 316, which is also 80 + 236.
        const QRect box = place(row.width() - endRoom - trailingWidth, row.top(), trailingWidth, row.height());
        painter->drawText(box, Qt::AlignCenter, trailingText);
    }
    // A thin divider below the row.
    painter->setPen(QPen(m::grey300, 1));
    // The line runs from the start of the texts to the end edge, leaving the space under the
    // avatar open, mirrored for right-to-left.
    painter->drawLine(row.left() + (rtl ? 0 : textStart), row.bottom(), row.right() - (rtl ? textStart : 0), row.bottom());
    painter->restore();
}

boost::json::array filterContacts(const boost::json::array& all, const QString& query)
{
    // An empty query returns the list untouched, including entries that are not objects; any other
    // query drops those.
    if (query.isEmpty())
        return all;
    const QString needle = query.toLower();
    boost::json::array shown;
    for (const auto& value : all) {
        const auto* contact = value.if_object();
        if (!contact)
            continue;
        // A missing or null field becomes empty text, which cannot contain the non-empty needle,
        // so it simply does not match.
        const auto field = [&](std::string_view key) {
            const auto* v = contact->if_contains(key);
            return v && !v->is_null() ? json::textOf(*v).toLower() : QString();
        };
        if (field("name").contains(needle) || field("username").contains(needle))
            shown.push_back(value);
    }
    return shown;
}

void fillContactRows(QStandardItemModel* model, const boost::json::array& contacts, const QString& storageUrl, ChatRowTrailing trailing,
                     const QStringList& selected)
{
    // Setting the row count first trims or extends the model, then each row gets a fresh item. The
    // model owns the items and deletes the ones replaced, so no role of an earlier fill survives.
    model->setRowCount(int(contacts.size()));
    int row = 0;
    for (const auto& value : contacts) {
        auto* item = new QStandardItem;
        // An entry that is not an object still yields a row, blank but for the trailing kind, so
        // row n keeps matching contact n of the array.
        if (const auto* contact = value.if_object()) {
            const QString username = contactName(*contact);
            item->setText(username);
            item->setAccessibleText(username);
            item->setData(username, KeyRole);
            item->setData(username.isEmpty() ? QStringLiteral("U") : username.left(1).toUpper(), AvatarTextRole);
            item->setData(contactAvatarUrl(*contact, storageUrl), AvatarUrlRole);
            // Selection is matched by the exact username, case included; contacts sharing a
            // username are marked together.
            item->setData(selected.contains(username), SelectedRole);
        }
        item->setData(int(trailing), TrailingKindRole);
        model->setItem(row++, item);
    }
}

QWidget* infoCard(QWidget* parent, const QIcon& icon, const QString& title, const QString& text, QLabel** line, QWidget* trailing)
{
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("chatCard"));
    ui::setRole(card, "chat-card");
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    auto* disc = ui::plainLabel({}, card);
    disc->setFixedSize(48, 48);
    disc->setAlignment(Qt::AlignCenter);
    ui::setRole(disc, "chat-card-disc");
    disc->setPixmap(icon.pixmap(26, 26));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* heading = ui::plainLabel(title, card);
    heading->setFont(styles::dmSansFont(17, 700));
    ui::setRole(heading, "chat-card-title");
    auto* below = ui::plainLabel(text, card);
    below->setObjectName(QStringLiteral("chatCardLine"));
    below->setFont(styles::dmSansFont(14));
    ui::setRole(below, "chat-card-line");
    for (QLabel* label : {heading, below}) {
        // Plain text makes a name such as "<b>x</b>" appear as typed instead of being read as
        // markup.
        label->setTextFormat(Qt::PlainText);
        ui::alignToStart(label);
        texts->addWidget(label);
    }
    row->addWidget(disc);
    row->addLayout(texts, 1);
    if (trailing)
        row->addWidget(trailing);
    // The label handed out belongs to the card, so the caller's pointer is good only while the
    // card exists.
    if (line)
        *line = below;
    return card;
}

// The key and the listener are taken by value because the coroutine can suspend while credentials
// are read, after the caller's own variables are gone. The manager is a plain pointer and must
// outlive that wait. Every check comes before the connection is touched, so a failure leaves no
// listener behind.
QCoro::Task<QString> joinConnection(WebSocketManager* manager, QString listenerKey, ChatListener listener)
{
    auto reading = readChatCredentials();
    const ChatCredentials credentials = co_await reading;
    if (!credentials.hasClient)
        co_return QStringLiteral("Authentication data not found");
    if (!credentials.valid())
        co_return QStringLiteral("Invalid credentials");
    // Checked even when the connection is already open, so a missing address is reported either
    // way.
    const auto server = CacheHelper::getData(QStringLiteral("chat_server"));
    if (!server || CacheHelper::textOf(*server).isEmpty())
        co_return QStringLiteral("Chat server address not found");
    if (!manager->isConnected())
        manager->connect(chatSocketUrl());
    // The listener is set before "Register" is sent, so the reply cannot arrive with nobody
    // listening. An empty result says only that the request was handed over, not that the server
    // accepted it.
    manager->addListener(listenerKey, std::move(listener));
    manager->send(WebSocketManager::registerFrame(credentials.username, credentials.token));
    co_return QString();
}

QCoro::Task<std::optional<QString>> joinConnection(QObject* screen, WebSocketManager* manager, QString listenerKey, ChatListener onFrame,
                                                   QString tag, std::function<void(const QString&)> trace)
{
    // The screen may be destroyed during the wait, so it is followed through a QPointer. The join
    // itself still runs to its end then; the listener it sets stays under its key but passes no
    // frames on.
    QPointer<QObject> self(screen);
    auto joining = joinConnection(manager, std::move(listenerKey), [self, onFrame = std::move(onFrame)](const boost::json::object& frame) {
        if (self)
            onFrame(frame);
    });
    const QString failure = co_await std::move(joining);
    // The caller can tell three outcomes apart: no value when the screen is gone, an empty text on
    // success, a message on failure. Returning here also keeps `trace` from being called for a
    // dead screen.
    if (!self)
        co_return std::nullopt;
    if (failure.isEmpty())
        trace(QStringLiteral("✅ [%1] Registering").arg(tag));
    else
        trace(QStringLiteral("❌ [%1] Connection failed: %2").arg(tag, failure));
    co_return failure;
}

void layOutNewChatPage(QWidget* screen, QWidget* bar, QWidget* first, QWidget* second, QWidget* list)
{
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    screen->setAttribute(Qt::WA_StyledBackground);
    ui::setRole(screen, "chat-screen");
    auto* column = new QVBoxLayout(screen);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    auto* content = new QVBoxLayout;
    content->setContentsMargins(16, 16, 16, 0);
    content->setSpacing(12);
    content->addWidget(first);
    content->addWidget(second);
    column->addLayout(content);
    column->addSpacing(12);
    // The list alone stretches, so it takes all height left under the cards, and it runs to the
    // side edges since the 16 px margins belong to the cards' layout.
    column->addWidget(list, 1);
}

// The bar takes over `action` and, when given, `extra` as children. `extra` may be null; `action`
// is used unconditionally and must not be.
QWidget* newChatBar(QWidget* screen, const QString& name, const QString& title, QWidget* extra, QToolButton* action)
{
    auto* bar = new QWidget(screen);
    bar->setObjectName(name + QStringLiteral("Bar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    ui::setRole(bar, "chat-new-bar");
    bar->setFixedHeight(60);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 8, 4);
    row->setSpacing(8);
    row->addWidget(backButton(screen, bar, name + QStringLiteral("Back")));
    auto* heading = ui::plainLabel(title, bar);
    heading->setObjectName(name + QStringLiteral("Title"));
    heading->setFont(styles::dmSansFont(20, 600));
    ui::setRole(heading, "chat-bar-title");
    ui::alignToStart(heading);
    row->addWidget(heading, 1);
    // Title and `extra` have the same stretch, so they share the free width while both are
    // visible.
    if (extra) {
        extra->setParent(bar);
        row->addWidget(extra, 1);
    }
    action->setParent(bar);
    action->setIconSize(QSize(24, 24));
    action->setFixedSize(44, 44);
    action->setAutoRaise(true);
    action->setCursor(Qt::PointingHandCursor);
    row->addWidget(action);
    return bar;
}

void showErrorSnackBar(const QWidget* context, const QString& text)
{
    ui::showSnackBar(context,
                     ui::SnackBar{.text = text,
                                  .background = ColorManager::material::red600,
                                  .duration = std::chrono::seconds(4),
                                  .floating = true,
                                  .rounded = true});
}

QListView* makeRowList(QWidget* parent, QAbstractItemModel* model, const QString& objectName)
{
    auto* view = new QListView(parent);
    view->setObjectName(objectName);
    // The view does not take ownership of the model; the caller has to keep it alive.
    view->setModel(model);
    // setItemDelegate does not take ownership either, but the delegate's constructor makes the
    // view its parent, which deletes it with the view.
    view->setItemDelegate(new ChatRowDelegate(view));
    view->setFrameShape(QFrame::NoFrame);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's own selection is off because the chosen look comes from SelectedRole; clicked is still
    // emitted for a tap.
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setUniformItemSizes(true);
    view->setMouseTracking(true);
    view->setFocusPolicy(Qt::StrongFocus);
    ui::setRole(view, "chat-row-list");
    return view;
}

} // namespace chat
