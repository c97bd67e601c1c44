/*
 * Shows the fax conversations as a grid of cards under a row of status chips with a search field,
 * and holds the page that opens a fax document. Rows go from the list loader's model through the
 * status filter and then the list's search proxy into reused cards, which are refilled on each
 * bind. Choices and taps on a card go back through the screen, which changes the row at once,
 * sends the edit and reads the list again. The first fetch asks for the service switch, then the
 * employees, the states and the rows. Coroutines that use the screen after a wait check through a
 * QPointer that it still exists.
 */
#include "modules/fax/fax_view_screen.h"

#include "Api/crud_api.h"
#include "Api/get_list_api.h"
#include "core/detach.h"
#include "modules/fax/fax_details_screen.h"
#include "modules/fax/fax_disabled_screen.h"
#include "modules/fax/fax_message_create_screen.h"
#include "modules/fax/fax_message_details_screen.h"
#include "modules/fax/fax_create_screen.h"
#include "modules/fax/fax_parts.h"
#include "modules/fax/fax_records.h"
#include "shared/assets/asset_names.h"
#include "shared/components/components.h"
#include "shared/list/module_list_screen.h"
#include "shared/list/record_list_model.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "shared/screen_parts/platform_parts.h"
#include "ui/page_parts.h"
#include "ui/text.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/style_roles.h"
#include "ui/outcome_messages.h"
#include "widgets/container/asset_image.h"
#include "widgets/search/search_field_with_filter.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStackedLayout>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace faxsms {

// Shows the conversations whose status is the chosen one as a number (a status held as text never
// matches); 0 or an inactive filter shows them all. It filters again only when told to: a choice made
// on a card keeps its card in view until the next list read.
class FaxStatusProxy : public QSortFilterProxyModel {
public:
    explicit FaxStatusProxy(QObject* parent)
        : QSortFilterProxyModel(parent)
    {
        // With the dynamic setting on, Qt would test a row again as soon as its data changed.
        setDynamicSortFilter(false);
    }

    void setFilter(int status, bool active)
    {
        // Both values are stored before the filter runs again, because filterAcceptsRow reads them
        // during that call.
        status_ = status;
        active_ = active;
        refilter();
    }
    void refilter() { invalidateFilter(); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex&) const override
    {
        if (!active_ || status_ == 0)
            return true;
        // The cast is unchecked: this proxy must sit directly on a RecordListModel. Another proxy
        // between them would make it invalid.
        const auto* source = static_cast<const RecordListModel*>(sourceModel());
        const auto* status = source->record(sourceRow).if_contains("status");
        if (!status)
            return false;
        // Boost.JSON stores a number as signed, unsigned or double, so 20 has to be compared in
        // all three forms. A status of any other kind reaches the final false.
        if (status->is_int64())
            return status->get_int64() == status_;
        if (status->is_uint64())
            return status->get_uint64() == std::uint64_t(status_);
        if (status->is_double())
            return status->get_double() == double(status_);
        return false;
    }

private:
    // Until the first setFilter call the proxy lets through status 10 alone.
    int status_ = 10;
    bool active_ = true;
};

// The row above the grid: the search slot (50 wide closed, 300 open, animated over 300 ms) and the five
// status chips, scrolling sideways.
class FaxStatusChips : public QWidget {
public:
    // The number is what a tap passes on and what setSelected compares; 0 is the value that
    // FaxStatusProxy treats as no restriction.
    static constexpr std::pair<int, const char*> table[] = {{0, "All"}, {10, "New"}, {20, "Active"}, {30, "Finished"}, {40, "Spam"}};

    FaxStatusChips(SearchFieldWithFilter* search, std::function<void(int)> onTap, QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("faxStatusChips"));
        QHBoxLayout* row = ui::chipRow(this);
        QWidget* content = row->parentWidget();
        content->setObjectName(QStringLiteral("chipContent"));
        // This depends on ui::chipRow giving a layout whose parent widget lies inside a scroll
        // area's viewport; another nesting would make these parent calls reach the wrong widget.
        content->parentWidget()->setAutoFillBackground(false); // the scroll area's viewport
        slot_ = new QWidget(content);
        slot_->setObjectName(QStringLiteral("searchSlot"));
        auto* slotRow = new QHBoxLayout(slot_);
        slotRow->setContentsMargins(0, 0, 0, 0);
        slotRow->addWidget(search);
        slot_->setFixedWidth(50);
        width_.setDuration(300);
        // The slot's width is fixed, so the row makes room for the search field only through this
        // handler, which sets a new fixed width at each animation step.
        connect(&width_, &QVariantAnimation::valueChanged, slot_, [this](const QVariant& w) { slot_->setFixedWidth(w.toInt()); });
        connect(search, &SearchFieldWithFilter::searchChanged, slot_, [this](const QString&, const QString&, bool open) {
            const int target = open ? 300 : 50;
            // The signal also carries the search key and text, so it can arrive with the open
            // state unchanged. A slot already resting at its target is then left alone. While the
            // animation runs the width may match by chance, so that case goes on.
            if (slot_->width() == target && width_.state() != QAbstractAnimation::Running)
                return;
            width_.stop();
            // Starting from the present width avoids a jump when the direction turns midway: a
            // slot closed at 180 while opening runs from 180 to 50.
            width_.setStartValue(slot_->width());
            width_.setEndValue(target);
            width_.start();
        });
        row->addWidget(slot_);
        for (const auto& [value, label] : table) {
            auto* chip = new QPushButton(QString::fromLatin1(label), content);
            chip->setObjectName(QStringLiteral("statusChip"));
            ui::setRole(chip, "fax-chip");
            chip->setProperty("status", value);
            chip->setCursor(Qt::PointingHandCursor);
            chip->setFont(styles::dmSansFont(14, 500));
            chip->setFixedHeight(34);
            // The value is copied under a new name because a structured binding cannot be captured
            // directly before C++20.
            connect(chip, &QPushButton::clicked, this, [onTap, status = value] { onTap(status); });
            row->addWidget(chip);
            chips_.push_back(chip);
        }
        row->addStretch(1);
        content->setAutoFillBackground(false); // the page shows through
    }

    void setSelected(int status)
    {
        // The loop sets the state on the other chips too, which clears the earlier choice. A
        // status not in the table leaves no chip selected.
        for (QPushButton* chip : chips_) {
            const bool selected = chip->property("status").toInt() == status;
            ui::setState(chip, "selected", selected);
        }
    }
    QPushButton* chip(int status) const
    {
        for (QPushButton* chip : chips_)
            if (chip->property("status").toInt() == status)
                return chip;
        // A status without a chip gives null, so callers must test the result.
        return nullptr;
    }
    QWidget* searchSlot() const { return slot_; }

private:
    QWidget* slot_;
    QVariantAnimation width_;
    std::vector<QPushButton*> chips_;
};

namespace {

// A message tile of a card: takes its own taps, so the card underneath does not open too.
class MessageTile : public QFrame {
public:
    std::function<void()> onTap;
    explicit MessageTile(QWidget* parent)
        : QFrame(parent)
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A release outside the tile cancels the tap, as with a button, and a tile without a
        // handler does nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
        event->accept();
    }
    // Accepting the press makes Qt send the release to this tile; an ignored press would pass to
    // the card underneath, which would then get the tap.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
};

QToolButton* eyeButton(QWidget* parent)
{
    auto* eye = new QToolButton(parent);
    eye->setObjectName(QStringLiteral("eyeButton"));
    eye->setAccessibleName(QStringLiteral("Preview"));
    eye->setAutoRaise(true);
    eye->setCursor(Qt::PointingHandCursor);
    eye->setIcon(ui::materialIcon(ui::MaterialIcon::Visibility, ColorManager::mainColor));
    eye->setIconSize(QSize(20, 20));
    return eye;
}

QString previewOf(const boost::json::object* message)
{
    // A null message is allowed and gives the empty text, as does a missing "preview".
    return message ? ::json::textOr(*message, "preview", QString()) : QString();
}

} // namespace

} // namespace faxsms

using faxsms::FaxStatusChips;
using faxsms::FaxStatusProxy;

// ---- FaxViewScreen

FaxViewScreen::FaxViewScreen(QWidget* parent)
    : QWidget(parent)
    , pages_(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("FaxViewScreen"));
    // The icons are registered before the list and its cards are built, since these refer to them
    // by name.
    faxsms::parts::registerAssets();
    const QString faxIcon = assets::icons::faxFax;
    // The grid makes cards through createCard and fills them through bindCard, so a card must take
    // everything that depends on the record in bind, not in its constructor. The cards keep a
    // pointer to this screen for their choices and navigation.
    list_ = new ModuleListScreen({
        .loader = {.model = model},
        .iconPath = faxIcon,
        .entityName = QStringLiteral("FAX"),
        .addScreenBuilder = [] { return new FaxCreateScreen; },
        .showAddButton = true,
        .grid = {.columnsForWidth = &ModuleListScreen::familyColumns,
                 .fixedHeight = 236,
                 .spacing = 8,
                 .createCard = [this](QWidget* parent) { return new FaxCard(this, parent); },
                 .bindCard = [](QWidget* card, const boost::json::object& record, int) { static_cast<FaxCard*>(card)->bind(record); }},
        .placeholderHeight = 150,
    });
    pages_->addWidget(list_);

    // The status filter sits under the search: a chip shows its status, a search runs over every row.
    statusProxy_ = new FaxStatusProxy(this);
    statusProxy_->setSourceModel(list_->loader()->model());
    // The list's own proxy now reads from the status filter instead of the model, so a search sees
    // just the rows that filter lets through. That is why the search handler below switches the
    // filter off.
    list_->proxy()->setSourceModel(statusProxy_);

    search_ = new SearchFieldWithFilter({}, {{QStringLiteral("remote"), QStringLiteral("Client Phone")}}, QStringLiteral("remote"), {});
    // The filter is made inactive but keeps the chosen number, so the next list read can bring the
    // same status back.
    connect(search_, &SearchFieldWithFilter::searchChanged, this, [this](const QString& key, const QString& text, bool) {
        statusProxy_->setFilter(statusFilter, false);
        list_->proxy()->setSearch(key, text);
    });
    // The search field has no parent when made; the chip row takes it into its slot's layout, and
    // with that its ownership.
    chips_ = new FaxStatusChips(
        search_, [this](int status) { setStatusFilter(status); }, nullptr);
    chips_->setSelected(statusFilter);
    list_->setHeaderWidget(chips_);

    // Every list read shows the chosen status again.
    connect(list_->loader(), &RecordListLoader::reloaded, this, [this] { statusProxy_->setFilter(statusFilter, true); });
    // refilter keeps the present number and active flag, so a running search is not narrowed by
    // this signal. rebuild then brings the page and the search slot in line with the loader.
    connect(list_->loader(), &RecordListLoader::changed, this, [this] {
        statusProxy_->refilter();
        rebuild();
    });
    connect(list_->grid(), &CardGridView::cardActivated, this, [this](const QModelIndex& index) {
        // openDetails takes the record by value, so its copy outlasts the model's row, which a
        // list read may replace while the details are open.
        if (const auto* record = RecordListModel::recordOf(index))
            detach(openDetails(*record));
    });
    // The page is set from the flag's starting value before the first reply comes; initialFetch
    // calls rebuild again once the service switch is known.
    rebuild();
    detach(initialFetch());
}

FaxViewScreen::~FaxViewScreen() = default;

QWidget* FaxViewScreen::chips() const
{
    return chips_;
}

QString FaxViewScreen::titleOf(const RecordMap& faxGroup)
{
    const QString remote = ::json::textOr(faxGroup, "remote", QString());
    const auto client = faxsms::group::clientName(faxGroup);
    if (!client)
        return remote;
    // Just the first word of the client's name is used: "Ann Lee" with 555 gives "Ann : 555",
    // while group::counterpart gives the full name.
    return client->split(QLatin1Char(' ')).value(0) + QStringLiteral(" : ") + remote;
}

boost::json::array FaxViewScreen::shownGroups() const
{
    return faxsms::parts::recordsShown(list_->proxy());
}

void FaxViewScreen::rebuild()
{
    // The disabled page from the last call is handed in and the result kept, so the next call
    // knows which page is already there.
    disabled_ = showServicePage(pages_, list_, disabled_, isFaxEnabled, [] { return new FaxDisabledScreen; });
    if (!isFaxEnabled)
        return;
    auto* loader = list_->loader();
    // The rows are counted in the loader's model, not in the proxies. A status or search that
    // matches nothing therefore leaves the search field in view, so the user can change it.
    chips_->searchSlot()->setVisible(!loader->isLoading() && loader->model()->rowCount() > 0);
}

// Runs the steps one after another, and again when a details page closes. A service that is
// switched off ends it before any lookup or row is asked for.
QCoro::Task<> FaxViewScreen::initialFetch()
{
    QPointer<FaxViewScreen> self(this);
    auto switched = faxsms::parts::serviceSwitchedOn("fax_enable");
    const bool enabled = co_await switched;
    // The screen may be deleted during a wait, so members are out of reach until this check has
    // passed; the same test follows each later wait that has more work after it.
    if (!self)
        co_return;
    isFaxEnabled = enabled;
    rebuild();
    if (!isFaxEnabled)
        co_return;
    auto employees = fetchEmployees();
    co_await employees;
    if (!self)
        co_return;
    auto states = getFaxState();
    co_await states;
    if (!self)
        co_return;
    // Read last, so that the owner and status choices have been asked for before the cards get
    // their rows.
    auto read = fetchData();
    co_await read;
}

QCoro::Task<> FaxViewScreen::fetchData()
{
    // Hands on the loader's own task instead of starting a coroutine here, so nothing of this
    // screen is used after the wait.
    return list_->loader()->fetchData();
}

QCoro::Task<> FaxViewScreen::fetchEmployees()
{
    QPointer<FaxViewScreen> self(this);
    LookupList answer = co_await GetListApi::getEmployees(GetListApi::silent);
    if (!self || !answer.answered)
        co_return; // a failure keeps the earlier choices
    employeeOptions = std::move(answer.items);
    list_->grid()->rebindCards(); // the owner boxes offer the new choices
}

QCoro::Task<> FaxViewScreen::getFaxState()
{
    QPointer<FaxViewScreen> self(this);
    LookupList answer = co_await GetListApi::getFaxState(GetListApi::silent);
    if (!self || !answer.answered)
        co_return;
    // As with the employees, an unanswered request leaves the earlier choices in place.
    faxStateOptions = std::move(answer.items);
    list_->grid()->rebindCards(); // the status boxes offer the new choices
}

void FaxViewScreen::setStatusFilter(int status)
{
    statusFilter = status;
    chips_->setSelected(status);
    // A tap on a chip is the reverse of a search: the status filter becomes active and the proxy's
    // search text is emptied, while its key stays. Otherwise the two would narrow the list
    // together.
    statusProxy_->setFilter(status, true);
    list_->proxy()->setSearch(list_->proxy()->searchKey(), QString());
    rebuild();
}

// Shows the choice in the list first and sends it afterwards, so the card does not wait for the
// server.
void FaxViewScreen::chooseValue(const QString& groupId, const QString& key, const QString& value)
{
    // An item without an id gives an empty text, which is no choice to save.
    if (value.isEmpty())
        return;
    auto* rows = list_->loader()->model();
    // The row is found again by the conversation's id, since its place in the model differs from
    // its place in the filtered grid. A conversation no longer in the list is left alone.
    const int row = rows->rowOfKey(groupId);
    if (row < 0)
        return;
    boost::json::array records = rows->toArray();
    // The value is written as text, so a status of "20" reads as 20 through statusNumber but does
    // not match the number 20 in FaxStatusProxy until the server's row replaces it.
    records[std::size_t(row)].as_object()[key.toStdString()] = value.toStdString();
    rows->setRows(records);
    detach(saveChoice(groupId, key, value));
}

// The arguments are taken by value because this coroutine runs detached and outlives the call in
// chooseValue, whose references end there.
QCoro::Task<> FaxViewScreen::saveChoice(QString groupId, QString key, QString value)
{
    QPointer<FaxViewScreen> self(this);
    // The session, the notice's owner and the page's key are all taken before the first wait.
    // Afterwards the user may have signed out or closed the screen, and list_ could no longer be
    // read.
    const session::Work work = session::Work::now();
    // Told, and the cached page brought up to date, however the list is left meanwhile.
    const ui::NoticeOwner startedBy = ui::NoticeOwner::of(this);
    const std::string dataKey = list_->loader()->dataKey(1).toStdString();
    boost::json::object body;
    body[key.toStdString()] = value.toStdString();
    WriteOutcome outcome = co_await CrudApi::edit(list_->loader()->token, model, groupId, std::move(body));
    // Uses the owner taken at the start, not this, because the screen may be gone by now.
    ui::showWriteOutcome(startedBy, outcome, ui::WriteNotice::updated(model));
    boost::json::array modules;
    modules.emplace_back(boost::json::object{{"dataKey", dataKey}, {"lastUpdated", nullptr}});
    co_await CrudApi::loadModulesData(std::move(modules), work);
    // The notice and the cached page need no screen, so the check comes after them; the list read
    // does need it. The outcome is not tested, so a refused edit is followed by a read as well.
    if (!self)
        co_return;
    auto read = fetchData();
    co_await read;
}

void FaxViewScreen::openScreen(QWidget* screen)
{
    detach(components::navigateTo(this, screen));
}

QCoro::Task<> FaxViewScreen::openDetails(RecordMap faxGroup)
{
    QPointer<FaxViewScreen> self(this);
    co_await components::navigateTo(this, new FaxDetailsScreen(std::move(faxGroup)));
    if (!self)
        co_return;
    // Once the awaited navigation ends, the whole first fetch runs again, so changes made in the
    // details, to the choices or to the service switch show up here.
    auto again = initialFetch();
    co_await again;
}

// ---- FaxCard

FaxCard::FaxCard(FaxViewScreen* screen, QWidget* parent)
    : QFrame(parent)
    , screen_(screen)
{
    setObjectName(QStringLiteral("faxCard"));
    setCursor(Qt::PointingHandCursor);
    ui::setRole(this, "fax-card");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(6);

    auto* top = new QHBoxLayout;
    title_ = faxsms::parts::plainLabel(QString(), 16, 700, this);
    title_->setObjectName(QStringLiteral("cardTitle"));
    title_->setMaximumWidth(250);
    // The ignored width lets a long title shrink with the card; its natural width would otherwise
    // push the card's minimum width up.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // At the leading edge: a title held to 250 in a wider slot would otherwise sit in the slot's middle.
    top->addWidget(title_, 1, Qt::AlignLeading | Qt::AlignVCenter);
    eye_ = faxsms::eyeButton(this);
    connect(eye_, &QToolButton::clicked, this, [this] {
        // The record is read at the click, not when the button is made, so a reused card opens the
        // document of the conversation it shows now. Without a "latest_message" object the click
        // does nothing.
        if (const auto* latest = json::object(group_, "latest_message"))
            detach(components::navigateTo(screen_, new PdfViewerFaxScreen(faxsms::previewOf(latest))));
    });
    top->addWidget(eye_);
    column->addLayout(top);

    auto* boxes = new QHBoxLayout;
    boxes->setSpacing(8);
    // Builds a captioned box and ties it to one field of the record. The key is captured as a bare
    // pointer, so callers must pass a string literal or other text that outlives the card.
    const auto makeBox = [this, boxes](const QString& caption, const char* key) {
        auto* box = new QComboBox(this);
        box->setObjectName(caption);
        box->setAccessibleName(caption);
        box->setFont(styles::dmSansFont(12, 400));
        // The box asks for room for four characters and an icon, whatever its items hold, so a
        // long employee name does not widen the card.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(4);
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        box->setMinimumHeight(30);
        // Qt sends activated for a user's choice and not when code changes the index, so refilling
        // the boxes in bind does not save anything.
        connect(box, &QComboBox::activated, this, [this, box, key](int index) {
            screen_->chooseValue(::json::textOr(group_, "id", QString()), QString::fromLatin1(key), box->itemData(index).toString());
        });
        auto* field = new QVBoxLayout;
        field->setSpacing(2);
        auto* label = faxsms::parts::plainLabel(caption, 11, 500, this);
        ui::setRole(label, "fax-caption");
        label->setBuddy(box);
        field->addWidget(label);
        field->addWidget(box);
        boxes->addLayout(field, 1);
        return box;
    };
    // The second argument names the field that bind reads for the current value and that
    // chooseValue writes and saves, so the two must stay the same.
    status_ = makeBox(QStringLiteral("Status"), "status");
    owner_ = makeBox(QStringLiteral("Owner"), "assigned_to");
    column->addLayout(boxes);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    ui::setRole(divider, "fax-divider");
    column->addWidget(divider);

    auto* totals = new QHBoxLayout;
    total_ = faxsms::parts::plainLabel(QString(), 14, 600, this);
    total_->setObjectName(QStringLiteral("totalFaxes"));
    totals->addWidget(total_, 1);
    add_ = new QToolButton(this);
    add_->setObjectName(QStringLiteral("addMessageButton"));
    add_->setAccessibleName(QStringLiteral("New fax message"));
    add_->setAutoRaise(true);
    add_->setCursor(Qt::PointingHandCursor);
    add_->setIcon(assets::tintedIcon(assets::icons::addPlus, ColorManager::mainColor, QSize(22, 22)));
    add_->setIconSize(QSize(22, 22));
    connect(add_, &QToolButton::clicked, this, [this] { detach(components::navigateTo(screen_, new FaxMessageCreateScreen(group_))); });
    totals->addWidget(add_);
    column->addLayout(totals);

    // The two tiles are made once and kept; bind fills or hides them. The count must match the
    // size of tiles_ and the loop in bind.
    for (int i = 0; i < 2; ++i) {
        auto* tile = new faxsms::MessageTile(this);
        tile->setObjectName(QStringLiteral("messageTile"));
        ui::setRole(tile, "fax-tile");
        auto* row = new QHBoxLayout(tile);
        row->setContentsMargins(8, 4, 4, 4);
        row->setSpacing(8);
        tiles_[i] = tile;
        column->addWidget(tile);
    }
    column->addStretch(1);
}

void FaxCard::fillBox(QComboBox* box, const boost::json::array& options, const QString& current)
{
    faxsms::parts::fillLookupBox(box, options, current);
}

// Fills the card for a conversation and may run many times on one card. Whatever depends on the
// record must be set or cleared here, or the earlier conversation shows through.
void FaxCard::bind(const RecordMap& faxGroup)
{
    // Stored first, because the title, the boxes and the click handlers all read group_.
    group_ = faxGroup;
    // Texts start at the reading direction's start edge, whatever script they are written in.
    const Qt::Alignment start = (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
    // The start value already names the side for the layout's direction; its AlignAbsolute flag
    // stops Qt from mirroring that side again in a right-to-left interface.
    title_->setAlignment(start);
    total_->setAlignment(start);
    const QString title = FaxViewScreen::titleOf(group_);
    title_->setText(ui::firstLine(title)); // one line, of a length a card can show
    title_->setAccessibleName(title_->text());
    // The label holds just the first line, so the tooltip carries the whole title.
    ui::setPlainToolTip(title_, title);
    fillBox(status_, screen_->faxStateOptions, ::json::textOr(group_, "status", QString()));
    fillBox(owner_, screen_->employeeOptions, ::json::textOr(group_, "assigned_to", QString()));
    const auto* messages = json::array(group_, "messages");
    // A record without a messages array counts as 0 and hides both tiles. With five messages the
    // text says 5, while the tiles show the first two.
    const std::size_t count = messages ? messages->size() : 0;
    total_->setText(QStringLiteral("Total Faxes : ") + QString::number(count));

    for (std::size_t i = 0; i < 2; ++i) {
        auto* tile = static_cast<faxsms::MessageTile*>(tiles_[i]);
        // The tile's contents are made afresh: a pooled card shows another conversation after a scroll.
        auto* row = static_cast<QHBoxLayout*>(tile->layout());
        ui::clearLayout(row);
        // The index is tested before the array is read, which also covers a null messages pointer.
        // An element that is not an object hides its tile, and the later one does not move up.
        const auto* message = i < count ? (*messages)[i].if_object() : nullptr;
        tile->setVisible(message != nullptr);
        if (!message) {
            // Drops the earlier handler together with the message copy it holds.
            tile->onTap = {};
            continue;
        }
        row->addWidget(faxsms::parts::sendingStatusLabel(message->if_contains("sending_status"), true, tile));
        // Direction 1 and "2024-03-01T14:05:00Z" give "Incoming Fax at 2024-03-01 02:05 PM" in an
        // English interface. Without a readable date the text ends after "at".
        const QString text = faxsms::directionName(message->if_contains("direction")) + QStringLiteral(" Fax at ") +
            faxsms::formatFaxDate(message->if_contains("created_at"));
        auto* label = faxsms::parts::plainLabel(text, 12, 500, tile);
        label->setObjectName(QStringLiteral("tileTitle"));
        label->setAlignment(start);
        // As with the title, a long text is cut to the tile's width instead of widening the card.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(label, 1);
        auto* eye = faxsms::eyeButton(tile);
        const QString preview = faxsms::previewOf(message);
        // The preview is captured by value and the eye is the connection's sender, so the handler
        // goes when the eye is deleted.
        connect(eye, &QToolButton::clicked, tile,
                [this, preview] { detach(components::navigateTo(screen_, new PdfViewerFaxScreen(preview))); });
        row->addWidget(eye);
        // message points into group_, which the next bind overwrites, so the tap handler needs a
        // copy of its own.
        const boost::json::object copy = *message;
        tile->onTap = [this, copy] { detach(components::navigateTo(screen_, new FaxMessageDetailsScreen(group_, copy))); };
    }
}

QList<QWidget*> FaxCard::tiles() const
{
    QList<QWidget*> shown;
    for (QWidget* tile : tiles_)
        if (!tile->isHidden())
            shown << tile;
    return shown;
}

// ---- PdfViewerFaxScreen

PdfViewerFaxScreen::PdfViewerFaxScreen(QString documentUrl, QWidget* parent)
    : QWidget(parent)
    , documentUrl_(std::move(documentUrl))
{
    setObjectName(QStringLiteral("PdfViewerFaxScreen"));
    // A subclass of QWidget does not paint a style sheet's background by itself; this attribute
    // makes it do so.
    setAttribute(Qt::WA_StyledBackground);
    ui::setRole(this, "fax-viewer");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("viewerBar"));
    bar->setFixedHeight(56);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 0, 16, 0);
    auto* close = new QToolButton(bar);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setAutoRaise(true);
    close->setIcon(ui::materialIcon(ui::MaterialIcon::Close, ColorManager::black));
    close->setIconSize(QSize(24, 24));
    connect(close, &QToolButton::clicked, this, [this] {
        // Closes this page's own route. Outside a navigator there is no route and the click does
        // nothing.
        if (auto* navigator = ui::Navigator::of(this))
            navigator->removeRouteOf(this);
    });
    barRow->addWidget(close);
    auto* title = faxsms::parts::plainLabel(QStringLiteral("PDF Viewer"), 20, 600, bar);
    title->setObjectName(QStringLiteral("viewerTitle"));
    barRow->addWidget(title, 1);
    column->addWidget(bar);

    column->addStretch(1);
    auto* line = faxsms::parts::plainLabel(QStringLiteral("The file will be saved to Downloads."), 16, 400, this);
    line->setObjectName(QStringLiteral("viewerLine"));
    line->setAlignment(Qt::AlignCenter);
    column->addWidget(line);
    column->addSpacing(16);
    auto* preview = new QPushButton(QStringLiteral("Preview"), this);
    preview->setObjectName(QStringLiteral("previewButton"));
    preview->setCursor(Qt::PointingHandCursor);
    preview->setFont(styles::dmSansFont(16, 600));
    ui::setRole(preview, "fax-preview");
    // The work starts with the click, not when the page opens, and runs detached, so the page can
    // be closed meanwhile.
    connect(preview, &QPushButton::clicked, this, [this] { detach(_downloadToDownloads()); });
    column->addWidget(preview, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

namespace {

void showCouldNotOpen(const QWidget* context)
{
    ui::SnackBar bar;
    bar.text = QStringLiteral("Could not open the link.");
    bar.duration = std::chrono::seconds(4);
    ui::showSnackBar(context, std::move(bar));
}

} // namespace

// Hands the document's address to the platform to open and writes no file itself. An address that
// is turned away and one that fails to open end in the same notice.
QCoro::Task<> PdfViewerFaxScreen::_downloadToDownloads()
{
    QPointer<PdfViewerFaxScreen> self(this);
    // Strict parsing makes a malformed address invalid, where the tolerant mode would try to
    // correct it.
    const QUrl address(documentUrl_, QUrl::StrictMode);
    bool opened = false;
    // Other kinds of address, such as a local file, are not passed to the platform; opened then
    // stays false and the notice follows.
    if (platform::isWebAddress(address))
        opened = co_await platform::openWebAddress(address);
    // The page may have been closed while the platform was opening the address; the notice needs
    // it as context, so it is then left out.
    if (!opened && self)
        showCouldNotOpen(this);
}
