/*
 * Shows the stored notifications and carries out the read, delete and link actions on them. The
 * list exists three times: in the local store under storageKey, in constants::notifications for
 * the whole process, and in shown_, the copy that the model displays. An action talks to the
 * server, changes the process-wide and stored lists, and calls fetchNotifications(), which reloads
 * shown_ from the store. The actions are coroutines that may outlive the drawer and the session,
 * so after a wait they test a QPointer before using the drawer and session::Work before touching
 * shared data.
 */
#include "modules/notification/notification_drawer.h"

#include "core/clock.h"
#include "core/detach.h"
#include "core/http.h"
#include "core/json.h"
#include "core/logging.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "core/session_work.h"
#include "Api/api_request.h"
#include "Api/whole_record.h"
#include "modules/home/home_values.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "modules/notification/notification_list.h"
#include "shared/assets/asset_names.h"
#include "shared/components/components.h"
#include "shared/components/constants.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/direction.h"
#include "ui/message_bar.h"
#include "ui/style_roles.h"
#include "ui/text.h"
#include "widgets/drawer/drawer_assets.h"

#include <QDebug>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

const QString storageKey = QStringLiteral("notifications");
constexpr assets::Asset notificationsOffIcon = assets::icons::materialNotificationsOff;

// One call of the notification endpoints below the base address, with the JSON content type and the
// stored token; no time-out.
QCoro::Task<net::HttpResponse> call(QByteArray method, QString baseUrl, QString path)
{
    net::HttpRequest request(std::move(method), net::endpoint(baseUrl, path));
    request.header("Content-Type", "application/json");
    request.bearer(api::storedToken());
    co_return co_await net::send(std::move(request));
}

// Text for the log: "status 500" when the server answered, otherwise the error of the failed
// request.
QString describe(const net::HttpResponse& response)
{
    return response.hasStatus() ? QStringLiteral("status %1").arg(response.status) : response.errorText;
}

// The id as one path segment: an id can never reach another endpoint.
QString segment(const QString& id)
{
    // A slash inside the id is encoded, so "7/x" becomes "7%2Fx" and stays one segment. The
    // encoded form is plain ASCII, so fromLatin1() loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// "notifications/<id>/read"; true on 200.
QCoro::Task<bool> sendRead(QString baseUrl, QString id)
{
    const QString path = QStringLiteral("notifications/%1/read").arg(segment(id));
    const net::HttpResponse response = co_await call("POST", baseUrl, path);
    if (!response.isStatus(200))
        qCDebug(lcNotifications).noquote() << "Failed to mark notification as read:" << describe(response);
    co_return response.isStatus(200);
}

// Reads the unread count into notificationCount: the reply's integer "count"; unknown (none) when the
// reply holds no "count"; 0 otherwise.
// Nothing once the work's session has ended: the count is the next user's by then.
QCoro::Task<> readCount(QString baseUrl, session::Work work)
{
    const QString path = QStringLiteral("getNotificationCount");
    const net::HttpResponse response = co_await call("GET", baseUrl, path);
    if (work.ended())
        co_return;
    std::optional<std::int64_t> count;
    bool noCount = false; // the server answered, but with no count at all
    if (response.isStatus(200))
        if (const auto reply = response.json(); reply && reply->is_object()) {
            const auto* value = reply->get_object().if_contains("count");
            if (value && value->is_int64())
                count = value->get_int64();
            noCount = !value;
        }
    if (!count)
        qCDebug(lcNotifications).noquote() << "Failed to fetch notification count:"
                                           << (response.isStatus(200) ? QStringLiteral("no integer \"count\" in the reply")
                                                                      : describe(response));
    // With status 200, a count of 5 gives 5, a reply object without "count" gives no value, and a
    // "count" that is not an integer, such as the text "5", gives 0. A failed request gives 0 as
    // well. The difference matters in rebuild(), where 0 disables "Mark All As Read" and no value
    // leaves it enabled.
    home::notificationCount = count || noCount ? count : std::optional<std::int64_t>(0);
}

// The item's "id" when it is the text `id`. Ids that the server sends as numbers never match.
bool hasTextId(const boost::json::value& item, const QString& id)
{
    const auto* object = item.if_object();
    const auto* value = object ? object->if_contains("id") : nullptr;
    return value && value->is_string() && json::textOf(*value) == id;
}

// A missing "read_at" and a null one both mean unread; any other value counts as read.
bool isUnread(const boost::json::object& item)
{
    const auto* readAt = item.if_contains("read_at");
    return !readAt || readAt->is_null();
}

// The milliseconds matter: readNotificationById() later compares this text to recognise its own
// mark, and with whole seconds two marks made within the same second would look alike.
std::string nowText()
{
    return Clock::now().toString(Qt::ISODateWithMs).toStdString();
}

// The card shown while the stored list is read: grey bars with a light band sweeping over them.
class LoadingCard : public QWidget {
public:
    explicit LoadingCard(QWidget* parent)
        : QWidget(parent)
        , sweep_(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("notificationLoading"));
        setAccessibleName(QStringLiteral("Loading"));
        // The position is a fraction of the card's width, and the band reaches 0.3 to each side of
        // it. At -0.5 it covers -0.8 to -0.2 and at 1.5 it covers 1.2 to 1.8, both outside the
        // card, so the jump back to the start of the loop is not seen.
        sweep_->setStartValue(-0.5);
        sweep_->setEndValue(1.5);
        sweep_->setDuration(1200);
        sweep_->setLoopCount(-1);
        connect(sweep_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void showEvent(QShowEvent*) override { sweep_->start(); }
    void hideEvent(QHideEvent*) override { sweep_->stop(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF card = QRectF(rect()).adjusted(16, 12, -16, -12);
        const qreal at = sweep_->currentValue().toReal();
        QLinearGradient shine(card.left() + card.width() * (at - 0.3), 0, card.left() + card.width() * (at + 0.3), 0);
        shine.setColorAt(0, ColorManager::material::grey300);
        shine.setColorAt(0.5, ColorManager::material::grey200);
        shine.setColorAt(1, ColorManager::material::grey300);
        QPainterPath bars;
        const qreal widths[] = {0.55, 0.95, 0.8, 0.35};
        qreal y = card.top() + 8;
        for (qreal width : widths) {
            bars.addRoundedRect(QRectF(card.left(), y, card.width() * width, 14), 4, 4);
            // 14 pixels of bar and 12 of gap. The four bars start 8, 34, 60 and 86 pixels below
            // the card's top and end at 100, inside the 116 that the hinted height of 140 leaves
            // after the margins.
            y += 26;
        }
        // Mirrors the bars with x becoming width - x, so they start at the right edge. The
        // gradient is not mirrored, and the band still moves from left to right.
        if (layoutDirection() == Qt::RightToLeft)
            bars = QTransform(-1, 0, 0, 1, width(), 0).map(bars);
        painter.fillPath(bars, shine);
    }
    QSize sizeHint() const override { return QSize(260, 140); }

private:
    QVariantAnimation* sweep_;
};

QPushButton* textButton(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    button->setFont(styles::dmSansFont(14, 600));
    ui::setRole(button, "notification-action");
    return button;
}

} // namespace

NotificationDrawer::NotificationDrawer(QWidget* parent)
    : QWidget(parent)
{
    registerDrawerAssets();
    setObjectName(QStringLiteral("NotificationDrawer"));
    // A QWidget subclass without its own paintEvent() does not draw a style sheet background
    // unless this attribute is set.
    setAttribute(Qt::WA_StyledBackground);
    ui::setRole(this, "notification-drawer");
    baseUrl_ = CacheHelper::getString(QStringLiteral("link")).value_or(QString()) + QStringLiteral("api/");

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 24, 0, 0);
    column->setSpacing(8);

    auto* title = ui::plainLabel(QStringLiteral("Notifications"), this);
    title->setObjectName(QStringLiteral("notificationTitle"));
    title->setFont(styles::dmSansFont(20, 700));
    ui::setRole(title, "notification-title");
    title->setContentsMargins(16, 0, 16, 0);
    ui::alignToStart(title);
    column->addWidget(title);

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(8, 0, 8, 0);
    clearAll_ = textButton(QStringLiteral("Clear All"), QStringLiteral("clearAllButton"), this);
    markAll_ = textButton(QStringLiteral("Mark All As Read"), QStringLiteral("markAllButton"), this);
    actions->addWidget(clearAll_);
    actions->addStretch(1);
    actions->addWidget(markAll_);
    column->addLayout(actions);
    connect(clearAll_, &QPushButton::clicked, this, [this] { deleteAllNotification(); });
    connect(markAll_, &QPushButton::clicked, this, [this] { markAllAsRead(); });

    pages_ = new QStackedWidget(this);
    loadingCard_ = new LoadingCard(pages_);
    auto* loadingPage = new QWidget(pages_);
    auto* loadingLayout = new QVBoxLayout(loadingPage);
    loadingLayout->setContentsMargins(0, 0, 0, 0);
    loadingLayout->addWidget(loadingCard_);
    loadingLayout->addStretch(1);
    emptyView_ = new MessageNoDataScreen({.imagePath = notificationsOffIcon, .entityName = QStringLiteral("Notifications")}, pages_);
    emptyView_->setObjectName(QStringLiteral("notificationEmpty"));

    model_ = new NotificationListModel(this);
    list_ = new QListView(pages_);
    list_->setObjectName(QStringLiteral("notificationList"));
    list_->setModel(model_);
    auto* delegate = new NotificationDelegate(list_);
    // attach() returns the widget that goes on the page for the list. rebuild() therefore selects
    // listFrame_ and looks for the focus inside it, but gives the focus to list_ itself.
    listFrame_ = delegate->attach(list_);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setResizeMode(QListView::Adjust);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setMouseTracking(true);
    list_->setAccessibleName(QStringLiteral("Notifications"));
    connect(delegate, &NotificationDelegate::readTapped, this, [this](int row) { onRowAction(row, false); });
    connect(delegate, &NotificationDelegate::deleteTapped, this, [this](int row) { onRowAction(row, true); });
    connect(delegate, &NotificationDelegate::linkTapped, this, [this](const QString& href) { openLink(href); });

    // The loading page has to be added first, because rebuild() selects it by index 0; the other
    // two pages are selected by pointer.
    pages_->addWidget(loadingPage);
    pages_->addWidget(emptyView_);
    pages_->addWidget(listFrame_);
    column->addWidget(pages_, 1);

    rebuild();
    // Two independent loads: this one fills the list from the local store, while the next asks the
    // server for the count that governs the "Mark All As Read" button. Neither waits for the
    // other.
    detach(fetchNotifications());
    detach(fetchNotificationCount());
}

NotificationDrawer::~NotificationDrawer() = default;

// Brings the buttons and the visible page in line with the current state; call it after changing
// loading_, shown_, the process-wide list or the count. "Clear All" follows the process-wide list,
// not shown_. An unknown count is read as -1, so only a known 0 disables "Mark All As Read".
void NotificationDrawer::rebuild()
{
    clearAll_->setEnabled(!constants::notifications.empty());
    markAll_->setEnabled(home::notificationCount.value_or(-1) != 0);
    // The list keeps the keyboard focus across a reload: the loading card stands in for it a moment.
    const bool listFocused = listFrame_->isAncestorOf(QApplication::focusWidget());
    // Has to be worked out before the page changes, since hiding the list takes the focus away
    // from it. The flag then survives the following calls until one comes with loading_ false.
    refocusList_ = refocusList_ || (listFocused && (loading_ || shown_.empty()));
    if (loading_)
        pages_->setCurrentIndex(0);
    else if (shown_.empty())
        pages_->setCurrentWidget(emptyView_);
    else
        pages_->setCurrentWidget(listFrame_);
    // The request is used up even when the reloaded list is empty, so a list that fills later does
    // not pull the focus to itself.
    if (refocusList_ && !loading_) {
        refocusList_ = false;
        if (!shown_.empty())
            list_->setFocus(Qt::OtherFocusReason);
    }
}

// Row numbers come from the view, so the row is checked against shown_, which the model was filled
// from, before its id is read.
void NotificationDrawer::onRowAction(int row, bool remove)
{
    if (row < 0 || std::size_t(row) >= shown_.size())
        return;
    const QString id = model_->data(model_->index(row), NotificationListModel::IdRole).toString();
    if (remove)
        deleteNotificationById(shown_, id, row);
    else
        readNotificationById(id);
}

QCoro::Task<> NotificationDrawer::fetchNotifications()
{
    QPointer<NotificationDrawer> self(this);
    loading_ = true;
    rebuild();
    const std::optional<boost::json::value> stored = co_await HiveService::readData(storageKey);
    if (!self)
        co_return;
    // Anything but a stored array, including no entry at all, becomes an empty list and so the
    // empty view. shown_ and the model are set together so that a row number means the same item
    // in both.
    shown_ = stored && stored->is_array() ? stored->get_array() : boost::json::array();
    model_->setItems(shown_);
    loading_ = false;
    rebuild();
}

QCoro::Task<> NotificationDrawer::fetchNotificationCount()
{
    QPointer<NotificationDrawer> self(this);
    co_await readCount(baseUrl_, session::Work::now());
    if (self)
        rebuild();
}

QCoro::Task<bool> NotificationDrawer::markAsRead(QString id)
{
    return sendRead(baseUrl_, std::move(id));
}

// Marks the item as read locally first and undoes that if the server refuses, so the user sees the
// change without waiting for the reply. The id is taken by value because the caller's copy is gone
// once this coroutine suspends.
QCoro::Task<> NotificationDrawer::readNotificationById(QString id)
{
    boost::json::array& list = constants::notifications;
    QPointer<NotificationDrawer> self(this);
    // Copied before the first wait, because the requests go on after the drawer, and baseUrl_ with
    // it, has been destroyed.
    const QString base = baseUrl_;
    const session::Work work = session::Work::now();
    // The iterator is used only up to the first co_await. The list may change during a wait, which
    // is why the undo below searches for the id again.
    auto item = std::find_if(list.begin(), list.end(), [&](const boost::json::value& v) { return hasTextId(v, id); });
    if (item == list.end()) {
        qCDebug(lcNotifications).noquote() << "Notification not found with id: " + id;
        co_return;
    }
    const boost::json::value* before = item->get_object().if_contains("read_at");
    // Keeps a missing "read_at" apart from a null one: nullopt makes the undo erase the key, while
    // a stored null is put back as null.
    const std::optional<boost::json::value> previous = before ? std::optional(*before) : std::nullopt;
    const std::string stamp = nowText();
    item->get_object()["read_at"] = stamp;
    // Stored before the refresh below, because fetchNotifications() reads from the store and would
    // otherwise show the item as unread.
    co_await HiveService::writeData(storageKey, list, work);
    QCoro::Task<bool> accepted = sendRead(base, id); // runs beside the refresh below
    if (self)
        detach(fetchNotifications());
    co_await readCount(base, work);
    if (self)
        rebuild();
    const bool marked = co_await accepted;
    // After sign-out the list is the next user's: the previous user's item is not there to undo.
    if (marked || work.ended())
        co_return;

    // The server refused the read mark: the item is unread again, here and in the stored list.
    auto again = std::find_if(list.begin(), list.end(), [&](const boost::json::value& v) { return hasTextId(v, id); });
    if (again == list.end())
        co_return;
    boost::json::object& object = again->get_object();
    if (const auto* now = object.if_contains("read_at"); !now || !now->is_string() || now->get_string() != stamp)
        co_return; // changed meanwhile: the later change stands
    if (previous)
        object["read_at"] = *previous;
    else
        object.erase("read_at");
    co_await HiveService::writeData(storageKey, list, work);
    if (!self)
        co_return;
    detach(fetchNotifications());
    ui::showSnackBar(this, {.text = QStringLiteral("Failed to mark notification as read"), .background = ColorManager::material::red});
}

// Sends the request for one row and reports whether the server answered 200; it changes no list.
// The index refers to the list passed in, and a row that does not exist or is not an object gives
// false without a request.
QCoro::Task<bool> NotificationDrawer::deleteNotification(int index, boost::json::array list)
{
    if (index < 0 || std::size_t(index) >= list.size() || !list[std::size_t(index)].is_object()) {
        qCDebug(lcNotifications).noquote() << "Failed to delete notification: no row" << index;
        co_return false;
    }
    const auto* id = list[std::size_t(index)].get_object().if_contains("id");
    const QString path = QStringLiteral("notifications/") + segment(id ? json::textOf(*id) : QString());
    const net::HttpResponse response = co_await call("DELETE", baseUrl_, path);
    if (!response.isStatus(200))
        qCDebug(lcNotifications).noquote() << "Failed to delete notification:" << describe(response);
    co_return response.isStatus(200);
}

// The list is taken by value: onRowAction() passes shown_, which a reload may replace during the
// waits, while index has to keep naming the tapped row. Unlike a read mark, a deletion changes the
// lists only after the server has accepted it.
QCoro::Task<> NotificationDrawer::deleteNotificationById(boost::json::array list, QString id, int index)
{
    QPointer<NotificationDrawer> self(this);
    const QString base = baseUrl_;
    const session::Work work = session::Work::now();
    // The order of the operands matters: the session is tested after the reply has arrived, so a
    // sign-out during the request is noticed.
    if (!co_await deleteNotification(index, list) || work.ended())
        co_return; // after sign-out the stored list and the process-wide one are the next user's
    co_await readCount(base, work);
    if (self)
        co_await fetchNotifications();
    if (work.ended())
        co_return;

    // Matching goes by id because the process-wide list can differ from this copy in length and
    // order, so the index would not fit both.
    const auto matches = [&id](const boost::json::value& v) { return hasTextId(v, id); };
    list.erase(std::remove_if(list.begin(), list.end(), matches), list.end());
    // The item is gone from the server: the process-wide list drops it too, so that a later
    // "Mark All As Read" does not store it again.
    auto& all = constants::notifications;
    all.erase(std::remove_if(all.begin(), all.end(), matches), all.end());
    co_await HiveService::writeData(storageKey, std::move(list), work);
    if (self)
        co_await fetchNotifications();
    co_await readCount(base, work);
    if (self)
        rebuild();
}

// Asks the server first and touches the lists only after a 200, so no undo is needed here.
QCoro::Task<> NotificationDrawer::markAllAsRead()
{
    QPointer<NotificationDrawer> self(this);
    const QString base = baseUrl_;
    const QString path = QStringLiteral("markAllAsRead");
    const session::Work work = session::Work::now();
    const net::HttpResponse response = co_await call("GET", base, path);
    if (work.ended())
        co_return; // the list is the next user's by now
    if (!response.isStatus(200)) {
        qCDebug(lcNotifications).noquote() << "Failed to mark all notifications as read:" << describe(response);
        co_return;
    }
    const std::string now = nowText();
    boost::json::array marked;
    marked.reserve(constants::notifications.size());
    // Items that are already read keep their time. With "read_at" values of null, T1 and missing,
    // the result is now, T1 and now; entries that are not objects are copied unchanged.
    for (const auto& item : constants::notifications) {
        if (const auto* object = item.if_object(); object && isUnread(*object)) {
            boost::json::object copy = *object;
            copy["read_at"] = now;
            marked.push_back(std::move(copy));
        } else {
            marked.push_back(item);
        }
    }
    // There is no co_await between reading the old list and replacing it, so no other action on
    // this thread can change the list in between and have its change lost.
    constants::notifications = std::move(marked);
    if (self)
        rebuild();
    co_await HiveService::writeData(storageKey, constants::notifications, work);
    co_await readCount(base, work);
    if (self)
        co_await fetchNotifications();
}

QCoro::Task<> NotificationDrawer::deleteAllNotification()
{
    QPointer<NotificationDrawer> self(this);
    const QString base = baseUrl_;
    const QString path = QStringLiteral("deleteAllNotifications");
    const session::Work work = session::Work::now();
    const net::HttpResponse response = co_await call("GET", base, path);
    if (work.ended())
        co_return; // the list is the next user's by now
    if (!response.isStatus(200)) {
        qCDebug(lcNotifications).noquote() << "Failed to delete all notifications:" << describe(response);
        co_return;
    }
    // Both copies are emptied only after the server's 200. The process-wide one goes first, so
    // that the rebuild() at the end of the reload finds it empty and disables "Clear All".
    constants::notifications.clear();
    co_await HiveService::writeData(storageKey, boost::json::array(), work);
    co_await readCount(base, work);
    if (self)
        co_await fetchNotifications();
}

QCoro::Task<> NotificationDrawer::openLink(QString href)
{
    if (href.isEmpty())
        co_return;
    QString path = QUrl(href).path();
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    // The path "/x/tickets/42" loses its leading slash and splits into "x", "tickets" and "42":
    // the second segment is the kind and the third the id. Further segments are ignored, and a
    // query or fragment is not part of path().
    const QStringList segments = path.isEmpty() ? QStringList() : path.split(QLatin1Char('/'));
    if (segments.size() < 3) {
        qCDebug(lcNotifications).noquote() << QStringLiteral("❌ URL format not valid");
        co_return;
    }
    // References into segments, which lives in the coroutine frame, so both stay valid across the
    // waits below.
    const QString& kind = segments[1];
    const QString& id = segments[2];
    QString cacheKey;
    QString model;
    const route::Route* screen = nullptr;
    if (kind == QLatin1String("tickets")) {
        cacheKey = QStringLiteral("TicketF0P1");
        model = QStringLiteral("Ticket");
        screen = &route::TicketDetailsScreen;
    } else if (kind == QLatin1String("tasks")) {
        cacheKey = QStringLiteral("TaskF0P1");
        model = QStringLiteral("Task");
        screen = &route::TaskDetailsScreen;
    } else {
        // Links to other kinds of record open nothing.
        co_return;
    }

    QPointer<NotificationDrawer> self(this);
    const session::Work work = session::Work::now();
    const std::optional<boost::json::value> entry = co_await HiveService::readData(cacheKey);
    if (!self)
        co_return;
    const auto* page = entry && entry->is_object() ? json::object(entry->get_object(), "data") : nullptr;
    const auto* rows = page ? json::array(*page, "data") : nullptr;
    // rows points into entry, which stays alive to the end of the function. The first row with the
    // wanted id is opened straight from the cache, without asking the server.
    if (rows)
        for (const auto& row : *rows) {
            const auto* object = row.if_object();
            const auto* rowId = object ? object->if_contains("id") : nullptr;
            if (rowId && json::textOf(*rowId) == id) {
                components::navigateTo(this, routes::create(*screen, *object));
                co_return;
            }
        }
    // Not on the first page (or no page cached): the record is read whole by its id, so that the details
    // show it and an edit from them reaches it. An empty record when that read fails and the page was
    // there; nothing when neither is.
    const bool pageCached = rows != nullptr;
    auto reading = api::readWholeRecord(model, id, work);
    std::optional<RecordMap> record = co_await std::move(reading);
    if (!self)
        co_return;
    if (!record && !pageCached)
        co_return;
    components::navigateTo(this, routes::create(*screen, record.value_or(RecordMap())));
}
