/*
 * Assembles a list screen and keeps its parts in step with a record loader. The loader fills a
 * model, the search proxy filters it, and the grid and the table both read the proxy. Signals from
 * the loader and the proxy lead to rebuild(), which picks the error page or the frame, sets what
 * is visible in it and leaves the choice of grid or table to placeRows(). A first read served from
 * the cache is held by afterFirstPaint() until runAfterPaint() releases it. The constructor reads
 * nothing: start() or afterFirstPaint() has to follow.
 */
#include "shared/list/module_list_screen.h"

#include "core/detach.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "core/session.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "shared/components/components.h"
#include "shared/list/record_list_model.h"
#include "shared/network/styles/colors.h"
#include "ui/screen_frame.h"
#include "widgets/appBar/screen_bars.h"
#include "widgets/drawer/cubit_app_scope.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QStackedLayout>
#include <QTableView>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The card shown while the first page loads: a rounded grey card with a lighter band sweeping across.
class LoadingPlaceholderCard : public QWidget {
public:
    LoadingPlaceholderCard(int height, QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("loadingPlaceholder"));
        setAccessibleName(QStringLiteral("Loading"));
        setFixedHeight(height);
        // The value is the band's position across the card, 0 to 1. Each step only asks for a
        // repaint, and paintEvent() reads the value back.
        sweep_.setStartValue(0.0);
        sweep_.setEndValue(1.0);
        sweep_.setDuration(1200);
        sweep_.setLoopCount(-1);
        connect(&sweep_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

protected:
    // The sweep loops without end, so it is tied to visibility: a hidden placeholder causes no
    // repaints.
    void showEvent(QShowEvent*) override { sweep_.start(); }
    void hideEvent(QHideEvent*) override { sweep_.stop(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        QColor base = ColorManager::gray;
        base.setAlphaF(0.25f);
        painter.fillPath(card, base);
        const double at = sweep_.currentValue().toDouble();
        // The band's centre: at 0.25 on a card 400 wide it is 100, or 300 in a right-to-left
        // layout, where the sweep runs the other way.
        const double x = (isRightToLeft() ? 1.0 - at : at) * width();
        QLinearGradient band(x - 80, 0, x + 80, 0);
        band.setColorAt(0, QColor(255, 255, 255, 0));
        band.setColorAt(0.5, QColor(255, 255, 255, 150));
        band.setColorAt(1, QColor(255, 255, 255, 0));
        // Filling the card's path, not a rectangle, keeps the band inside the rounded corners.
        // Beyond its 80 pixels each way the gradient goes on with its transparent end colours.
        painter.fillPath(card, band);
    }

private:
    QVariantAnimation sweep_;
};

} // namespace

// The loader is built from options_, not from the parameter, which has been moved from by then.
// This relies on options_ being declared before loader_.
ModuleListScreen::ModuleListScreen(Options options, QWidget* parent)
    : QWidget(parent)
    , options_(std::move(options))
    , loader_(new RecordListLoader(options_.loader, this))
    , proxy_(new RecordSearchProxy(this))
    , pages_(new QStackedLayout(this))
    , frame_(new ui::ScreenFrame)
{
    proxy_->setSourceModel(loader_->model());

    frame_->setBackgroundColor(options_.background);
    frame_->setStartDrawer([] { return routes::create(route::SideMenuDrawer); });
    frame_->setEndDrawer([] { return routes::create(route::NotificationDrawer); });
    auto* bar = new CustomScreenBar({
        .iconPath = options_.iconPath,
        .addScreenBuilder = options_.addScreenBuilder,
        // A record stored by the create form: the list reads again.
        .onCreated = [this](const boost::json::object&) { refresh(); },
        .showAddButton = options_.showAddButton,
        .badgeCount = int(Session::instance().unreadNotifications().value_or(0)),
        .onRefresh = [this] { refresh(); },
    });
    // The bar is the connection's context, so the connection ends with the bar and the captured
    // pointer is not used after it. An unknown count shows as 0.
    connect(&Session::instance(), &Session::unreadNotificationsChanged, bar,
            [bar](std::optional<std::int64_t> count) { bar->setBadgeCount(int(count.value_or(0))); });
    frame_->setTopBar(bar);

    auto* body = new QWidget;
    body_ = body;
    body->setObjectName(QStringLiteral("listBody"));
    // The body's resize decides between grid and table, and its first paint releases a held read;
    // see eventFilter().
    body->installEventFilter(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 0);
    column->setSpacing(0);

    header_ = new QWidget(body);
    header_->setObjectName(QStringLiteral("listHeader"));
    headerRow_ = new QHBoxLayout(header_);
    headerRow_->setContentsMargins(0, 0, 0, 0);
    headerRow_->setSpacing(8);
    // Without keys search_ stays null, so code that uses it has to test it first.
    if (!options_.searchKeys.isEmpty()) {
        search_ = new SearchFieldWithFilter({}, options_.searchKeys, options_.initialSearchKey, {}, header_);
        connect(search_, &SearchFieldWithFilter::searchChanged, proxy_, [this](const QString& key, const QString& text, bool searching) {
            proxy_->setSearching(searching);
            proxy_->setSearch(key, text);
        });
        headerRow_->addWidget(search_, 0, Qt::AlignLeading | Qt::AlignTop);
    }
    // This stretch must stay the row's last item: setHeaderWidget() finds it by that position.
    headerRow_->addStretch(1);
    column->addWidget(header_);

    empty_ = new MessageNoDataScreen(
        {
            .imagePath = options_.iconPath,
            .entityName = options_.entityName,
            .addScreenBuilder = options_.addScreenBuilder,
            .showAddButton = options_.showEmptyAddButton.value_or(options_.showAddButton),
        },
        body);
    column->addWidget(empty_);
    column->addSpacing(options_.bodyGap);

    placeholder_ = new LoadingPlaceholderCard(options_.placeholderHeight, body);
    column->addWidget(placeholder_);

    grid_ = new CardGridView(options_.grid, body);
    grid_->setModel(proxy_);
    column->addWidget(grid_, 1);
    // An expanding item of stretch 0 gives way to the grid or table while one of them is shown,
    // and takes up free height when both are hidden.
    column->addStretch(0);
    connect(grid_, &CardGridView::cardActivated, this, [this](const QModelIndex& index) {
        if (const auto* record = RecordListModel::recordOf(index); record && options_.onOpen)
            options_.onOpen(*record);
    });
    connect(grid_, &CardGridView::reachedEnd, this, [this] { detach(loader_->loadMore()); });
    frame_->setBody(body);
    pages_->addWidget(frame_);

    // A reload shows the whole new page; the search field keeps its text until the next keystroke.
    connect(loader_, &RecordListLoader::reloaded, this, [this] { proxy_->setSearch(proxy_->searchKey(), QString()); });
    connect(loader_, &RecordListLoader::changed, this, &ModuleListScreen::rebuild);
    // A search changes the proxy's rows while the loader's state stays the same, so the proxy's
    // signals are needed too. Changed data inside a row is not listened for, as it alters no
    // widget's visibility.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(proxy_, signal, this, &ModuleListScreen::rebuild);
    // Moves and resets have other signal signatures, so they cannot share the loop above.
    connect(proxy_, &QAbstractItemModel::rowsMoved, this, &ModuleListScreen::rebuild);
    connect(proxy_, &QAbstractItemModel::modelReset, this, &ModuleListScreen::rebuild);

    auto* f5 = new QShortcut(QKeySequence::Refresh, this);
    // Fires only while the focus is on this screen or inside it, so F5 pressed on another screen
    // does not reload this list.
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, &ModuleListScreen::refresh);
    // Sets the first visibilities. Called from a constructor, this runs the version in this class
    // even when a subclass overrides rebuild() or placeRows().
    rebuild();
}

ModuleListScreen::~ModuleListScreen() = default;

void ModuleListScreen::setHeaderWidget(QWidget* widget, bool afterSearch)
{
    widget->setParent(header_);
    // Before the search field it takes the row's free width (a strip of chips scrolls within it), and the
    // row's closing stretch keeps none, or it would take half; after the search field it keeps its own.
    headerRow_->insertWidget(afterSearch && search_ ? 1 : 0, widget, afterSearch ? 0 : 1, Qt::AlignTop);
    if (!afterSearch)
        headerRow_->setStretch(headerRow_->count() - 1, 0);
    // From here on the header stays visible without rows or a search field.
    hasHeaderWidget_ = true;
    rebuild();
}

void ModuleListScreen::start()
{
    afterFirstPaint([this] { detach(loader_->fetchData()); });
}

// A held job has three ways out: the body's first paint, the queued check for a hidden screen, and
// the 200 ms timer. Whichever comes first takes the job, and the later ones find none.
void ModuleListScreen::afterFirstPaint(std::function<void()> job)
{
    // A read that goes to the server starts at once: its answer comes after the first paint anyway.
    if (painted_ || !loader_->isLoading() || !loader_->hasCachedPage()) {
        job();
        return;
    }
    afterPaint_ = std::move(job);
    // Set before rebuild(), which then hides both the placeholder and the empty view for the wait.
    awaitingCache_ = true;
    rebuild();
    // Queued because this is often reached from a constructor, before the caller has had a chance
    // to show the screen; tested directly, isVisible() would be false every time.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A screen that is not shown is not painted: it reads its rows now.
            if (!isVisible())
                runAfterPaint();
        },
        Qt::QueuedConnection);
    // Nor is one whose body stays covered.
    QTimer::singleShot(200, this, &ModuleListScreen::runAfterPaint);
}

// May run several times. The flag and the job are taken out before the job is called, so it runs
// once, and signals it raises rebuild with the wait already over. painted_ is set first, so a job
// that calls afterFirstPaint() again is served at once.
void ModuleListScreen::runAfterPaint()
{
    painted_ = true;
    const bool awaited = std::exchange(awaitingCache_, false);
    if (auto job = std::exchange(afterPaint_, {}))
        job();
    if (awaited)
        rebuild();
}

// The loader's rows are counted, not the proxy's, so a search that matches nothing does not block
// a refresh.
void ModuleListScreen::refresh()
{
    // Offered while rows are shown, as pulling a shown list down is.
    if (loader_->isLoading() || loader_->hasError() || loader_->model()->rowCount() == 0)
        return;
    if (options_.onRefresh)
        options_.onRefresh();
    else
        detach(loader_->reload()); // the rows and the search field stay until the new page replaces them
}

int ModuleListScreen::listWidth() const
{
    // Read from the layout, so the result follows the margins: a body 1000 wide with 16 on each
    // side gives 968.
    const QMargins margins = body_->layout()->contentsMargins();
    return body_->width() - margins.left() - margins.right();
}

bool ModuleListScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Width matters only to lists with a table, so other lists skip the rebuild while resizing.
    if (watched == body_ && event->type() == QEvent::Resize && options_.table.above > 0)
        rebuild();
    // The filter sees the event before the body has painted. Queuing lets that paint finish, and
    // keeps the job from changing rows in the middle of it.
    if (watched == body_ && event->type() == QEvent::Paint && !painted_ && afterPaint_)
        QMetaObject::invokeMethod(this, &ModuleListScreen::runAfterPaint, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void ModuleListScreen::buildTable()
{
    // A view of the search proxy: built once, it follows the rows by itself.
    table_ = new GenericTableWidget(options_.table.headers, options_.table.row, 50, 45, false, body_);
    table_->setObjectName(QStringLiteral("listTable"));
    table_->setModel(proxy_);
    connect(table_, &GenericTableWidget::rowActivated, this, [this](const QModelIndex& index) {
        const auto* record = RecordListModel::recordOf(index);
        if (!record || !options_.onOpen)
            return;
        const boost::json::object copy = *record; // the open may change the rows
        options_.onOpen(copy);
    });
    // Placed right after the grid with the same stretch. The two are not shown together, so the
    // table takes over the grid's room.
    static_cast<QVBoxLayout*>(body_->layout())->insertWidget(body_->layout()->indexOf(grid_) + 1, table_, 1);
}

void ModuleListScreen::openDetails(QWidget* screen)
{
    if (screen)
        detach(components::navigateTo(this, new CubitAppScope(screen)));
}

int ModuleListScreen::familyColumns(int windowWidth)
{
    // 300 gives 0, raised to 1; 1000 gives 2; 2000 gives 5, lowered to 4.
    return std::clamp(windowWidth / 350, 1, 4);
}

void ModuleListScreen::rebuild()
{
    if (loader_->hasError()) {
        // Made at the first error and reused for later ones. The early return leaves the frame's
        // widgets as they were; the next rebuild without an error brings them up to date.
        if (!errorPage_) {
            errorPage_ = components::rateLimitDialog(this);
            pages_->addWidget(errorPage_);
        }
        pages_->setCurrentWidget(errorPage_);
        return;
    }
    pages_->setCurrentWidget(frame_);
    const bool loading = loader_->isLoading();
    // Counted before the search filter: when a search matches nothing, the field stays so that the
    // text can be cleared, and the empty view does not show.
    const bool hasRows = loader_->model()->rowCount() > 0;
    // The search field searches the rows shown: it goes while a read shows the loading state in their
    // place, and stays while a reload keeps them (the loader is then not loading).
    const bool searchable = (hasRows && !loading) || options_.searchWhenEmpty;
    if (search_)
        search_->setVisible(searchable);
    header_->setVisible((search_ && searchable) || hasHeaderWidget_);
    empty_->setVisible(!hasRows && !loading && !awaitingCache_);
    placeholder_->setVisible(loading && !awaitingCache_);
    // A search may match none of the rows read so far. The rows' view still shows while a further
    // page is being read, as that page may hold matches.
    placeRows(!loading && (proxy_->rowCount() > 0 || loader_->isLoadingMore()));
}

void ModuleListScreen::placeRows(bool showRows)
{
    const int width = options_.table.byWindowWidth && window() ? window()->width() : listWidth();
    // The comparison is strict: with `above` at 900, a width of 900 keeps the grid and 901 brings
    // the table. A list without a row builder stays with the grid.
    const bool wide = options_.table.above > 0 && options_.table.row && width > options_.table.above;
    // Built when first needed, so a screen that stays narrow never pays for it. Once made it is
    // only hidden and shown again.
    if (wide && showRows && !table_)
        buildTable();
    if (table_)
        table_->setVisible(wide && showRows);
    grid_->setVisible(!wide && showRows);
}
