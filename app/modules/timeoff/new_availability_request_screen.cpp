/*
 * Shows time-off requests as dots on a month calendar and as cards for one day, lets an approver
 * decide on pending ones, and opens the dialog for a new one. _loadTimeSheetData is the centre: it
 * reads the records of everyone or of the signed-in employee, flattens them with entriesOf and
 * files them in byDay_ by start day. The calendar's marker callback reads byDay_ directly, while
 * showDayList draws dayList_, a copy of one day's entries. A mode button or a decision starts the
 * load again, and generation_ makes sure that only the latest load is used. The employee list is
 * read separately and only supplies the names on the cards.
 */
#include "modules/timeoff/new_availability_request_screen.h"

#include "Api/api_request.h"
#include "Api/crud_api.h"
#include "Api/get_list_api.h"
#include "core/clock.h"
#include "core/detach.h"
#include "core/json.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "models/timeoff/type_leave.h"
#include "modules/home/home_values.h"
#include "modules/permissions/permissions.h"
#include "modules/task/task_parts.h"
#include "modules/timeoff/availability_request_dialog.h"
#include "shared/assets/asset_names.h"
#include "shared/local/hive_service.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/dialogs.h"
#include "ui/icons.h"
#include "ui/outcome_messages.h"
#include "ui/style_roles.h"
#include "ui/text.h"
#include "widgets/appBar/screen_bars.h"
#include "widgets/calendar/month_calendar.h"
#include "widgets/container/asset_image.h"

#include <boost/json/parse.hpp>

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr assets::Asset requestIcon = assets::icons::employeesTeamsAvailabilityRequest;

// Only the first ten characters count, so "2024-05-03T08:00:00" gives 3 May 2024. A missing,
// non-string or unreadable date gives an invalid QDate, by which the loader knows to skip the
// record.
QDate startDay(const boost::json::object& record)
{
    const QString text = json::textAt(record, "date");
    const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
    return record.contains("date") && record.at("date").is_string() ? day : QDate();
}

// The caption doubles as the object name of the value's label, so the value can be looked up by
// the text shown above it.
QWidget* getInfoDetails(const QString& label, const QString& value, QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* caption = ui::plainLabel(label, block);
    ui::setRole(caption, "time-caption");
    column->addWidget(caption);
    auto* text = ui::plainLabel(value, block);
    text->setObjectName(label);
    text->setFont(styles::dmSansFont(14, 700));
    text->setWordWrap(true);
    column->addWidget(text);
    return block;
}

// Only the face is in capitals: "me" shows as "ME" but keeps "me" as its object name.
QPushButton* modeButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text.toUpper(), parent);
    button->setObjectName(text);
    button->setFixedHeight(40);
    return button;
}

} // namespace

// The approval right is read once here and holds for the life of the screen. The calendar and the
// card layout must exist before the calls at the end, since showDayList and both loads draw into
// them.
NewAvailabilityRequestScreen::NewAvailabilityRequestScreen(QWidget* parent)
    : ui::ScreenFrame(parent)
    , canApprove_(PermissionEmployeesAndTeams::timeOffList())
{
    setObjectName(QStringLiteral("NewAvailabilityRequestScreen"));
    setTopBar(
        new CustomScreenBar({.iconPath = requestIcon, .showAddButton = false, .badgeCount = int(home::notificationCount.value_or(0))}));
    setStartDrawer([] { return routes::create(route::SideMenuDrawer); });
    setEndDrawer([] { return routes::create(route::NotificationDrawer); });
    // Without the right to approve, the screen shows the user's own requests only, and setShowAll
    // can't change that.
    if (!canApprove_)
        showAll_ = false;

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    // all_ and me_ are made only for approvers; refreshModeButtons tests all_ for that reason.
    if (canApprove_) {
        auto* modes = new QHBoxLayout;
        all_ = modeButton(QStringLiteral("All"), page);
        me_ = modeButton(QStringLiteral("me"), page);
        modes->addWidget(all_, 1);
        modes->addWidget(me_, 1);
        connect(all_, &QPushButton::clicked, this, [this] { setShowAll(true); });
        connect(me_, &QPushButton::clicked, this, [this] { setShowAll(false); });
        column->addLayout(modes);
        refreshModeButtons();
    }
    const QDate today = Clock::now().date();
    calendar_ = new MonthCalendar(page);
    calendar_->setRange(firstDay(today), lastDay(today));
    calendar_->setFocusedDay(today);
    calendar_->setLook(
        {.dotSize = 6, .dotGap = 2, .wrapDots = true, .today = ColorManager::mainColor, .selected = ColorManager::primaryBTNColorYellow});
    // One dot per entry, so a day with two requests gets two. The callback looks into byDay_ when
    // it is called, so a load only has to replace the map and repaint. as_object holds because
    // entriesOf puts nothing but objects into the lists.
    calendar_->setMarkers([this](const QDate& day) {
        QList<MonthCalendar::Marker> markers;
        for (const auto& entry : byDay_.value(day)) {
            const auto& request = entry.as_object();
            markers.append({markerColor(json::textAt(request, "type")), tooltipText(request.if_contains("reason"))});
        }
        return markers;
    });
    // A day without requests yields an empty array, which showDayList turns into the "No Requests"
    // panel.
    connect(calendar_, &MonthCalendar::dayTapped, this, [this](const QDate& day, const QDate& focused) {
        selected_ = day;
        calendar_->setSelectedDay(day);
        calendar_->setFocusedDay(focused);
        dayList_ = byDay_.value(day);
        showDayList();
    });
    // Today itself is allowed. A long press leaves the selected day and its cards as they are.
    connect(calendar_, &MonthCalendar::dayLongPressed, this, [this](const QDate& day, const QDate&) {
        if (day >= Clock::now().date()) // an earlier day does nothing
            detach(_openAvailabilityDialog(day));
    });
    column->addWidget(calendar_);
    column->addSpacing(8);

    auto* box = new QScrollArea(page);
    box->setObjectName(QStringLiteral("dayRequests"));
    box->setFixedHeight(300);
    box->setWidgetResizable(true);
    box->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(box);
    cards_ = new QVBoxLayout(list);
    cards_->setContentsMargins(0, 0, 0, 0);
    box->setWidget(list);
    column->addWidget(box);

    auto* divider = new QFrame(page);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    for (const QString& text : {QStringLiteral("You can long click on any day for availability request"), QStringLiteral("OR")}) {
        auto* label = ui::plainLabel(text, page);
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
    }
    auto* requestNow = new QPushButton(QStringLiteral("Request Now"), page);
    requestNow->setObjectName(QStringLiteral("requestNow"));
    requestNow->setMinimumHeight(44);
    ui::setRole(requestNow, "time-request-now");
    // Starts from the tapped day, or from today while none has been tapped.
    connect(requestNow, &QPushButton::clicked, this, [this] { detach(_openAvailabilityDialog(selected_.value_or(Clock::now().date()))); });
    column->addWidget(requestNow);
    column->addStretch(1);
    scroll->setWidget(page);
    setBody(scroll);
    // Shows the empty panel until the first load ends. The two reads that follow are independent
    // and may finish in either order; each redraws the cards itself.
    showDayList();
    detach(fetchEmployees());
    detach(_loadTimeSheetData());
}

// The calendar begins on 1 January of last year: with today 2024-05-03 that is 2023-01-01.
QDate NewAvailabilityRequestScreen::firstDay(const QDate& today)
{
    return QDate(today.year() - 1, 1, 1);
}

// It ends on 31 December of next year, so 2025-12-31 for the same day. Both ends are whole years,
// whatever the month.
QDate NewAvailabilityRequestScreen::lastDay(const QDate& today)
{
    return QDate(today.year() + 1, 12, 31);
}

// Turns a code into words: "sick_leave" becomes "Sick Leave". Only the first letter of a part
// changes, the rest keeps its case. Empty parts stay, so two underscores in a row give two spaces.
QString NewAvailabilityRequestScreen::capitalizeEachWord(const QString& text)
{
    QStringList parts = text.split(u'_');
    for (QString& part : parts)
        if (!part.isEmpty())
            part = part.left(1).toUpper() + part.mid(1);
    return parts.join(u' ');
}

// A code missing from leaveTypes() is still shown, spelled out from the code itself.
QString NewAvailabilityRequestScreen::getLeaveLabel(const QString& code)
{
    for (const LeaveType& type : leaveTypes())
        if (type.type == code)
            return type.label;
    return capitalizeEachWord(code);
}

QString NewAvailabilityRequestScreen::noteText(const boost::json::value* reason)
{
    return tasks::reasonOf(reason);
}

// Finds the reason to show at a calendar dot. Plain text comes back unchanged, and so does text
// that looks like JSON but doesn't parse. From an object the first key's list is taken and the
// "reason" of its first element: {"x":[{"reason":"Trip"},{"reason":"Rest"}]} gives "Trip".
QString NewAvailabilityRequestScreen::tooltipText(const boost::json::value* reason)
{
    if (!reason || reason->is_null())
        return QStringLiteral("Not Found Reason");
    if (!reason->is_string())
        return json::textOf(*reason);
    const QString text = json::textOf(*reason);
    const QString trimmed = text.trimmed();
    // The trimmed copy serves only to recognise JSON; what is returned keeps its spaces.
    if (!trimmed.startsWith(u'{') && !trimmed.startsWith(u'['))
        return text;
    boost::system::error_code error;
    const boost::json::value decoded = boost::json::parse(reason->get_string(), error);
    if (error)
        return text;
    if (decoded.is_string())
        return json::textOf(decoded);
    if (decoded.is_int64() || decoded.is_uint64())
        return json::textOf(decoded);
    if (const auto* object = decoded.if_object()) {
        // An object of another shape is shown as its raw text rather than dropped.
        if (object->empty() || !object->begin()->value().is_array())
            return text;
        const auto& list = object->begin()->value().get_array();
        if (list.empty() || !list.front().is_object())
            return text;
        const auto* inner = list.front().get_object().if_contains("reason");
        // A "reason" that is absent or null gives the word "null".
        return inner && !inner->is_null() ? json::textOf(*inner) : QStringLiteral("null");
    }
    // A JSON array ends up here.
    return QStringLiteral("Not Found Reason");
}

// The codes must match exactly, case included. Any other type, an empty one too, gets grey.
QColor NewAvailabilityRequestScreen::markerColor(const QString& type)
{
    if (type == QLatin1String("vacation"))
        return ColorManager::material::blue;
    if (type == QLatin1String("unavailable"))
        return ColorManager::material::red;
    if (type == QLatin1String("remote"))
        return ColorManager::material::green;
    return ColorManager::material::grey;
}

// Flattens a record into one entry per reason. A string, which is what the request dialog sends,
// makes one entry. An object makes one for each element of each list in it:
// {"a":[{},{}],"b":[{}],"c":5} makes three, as "c" isn't a list. Anything else makes none. All
// entries of a record carry the same id, so a decision on one card applies to the whole record.
boost::json::array NewAvailabilityRequestScreen::entriesOf(const boost::json::object& record)
{
    boost::json::array entries;
    // The four keys are always present, with null where the record lacks them, so readers of an
    // entry must expect null.
    const auto base = [&record] {
        boost::json::object entry;
        for (const char* key : {"id", "type", "status", "employee_id"})
            entry[key] = record.contains(key) ? record.at(key) : boost::json::value(nullptr);
        return entry;
    };
    const auto* availability = record.if_contains("availability");
    if (availability && availability->is_string()) {
        auto entry = base();
        entry["reason"] = *availability;
        entries.push_back(std::move(entry));
    } else if (availability && availability->is_object()) {
        for (const auto& [key, list] : availability->get_object()) {
            if (!list.is_array())
                continue;
            for (const auto& element : list.get_array()) {
                const auto* item = element.if_object();
                auto entry = base();
                // An element that isn't an object still counts as an entry, with a null reason.
                entry["reason"] = item && item->contains("reason") ? item->at("reason") : boost::json::value(nullptr);
                entry["full_day"] = item && item->contains("full_day") ? item->at("full_day") : boost::json::value(nullptr);
                entries.push_back(std::move(entry));
            }
        }
    }
    return entries;
}

// The flag must be set before the load, which reads it at its start. Pressing the active button
// again simply reloads.
void NewAvailabilityRequestScreen::setShowAll(bool all)
{
    showAll_ = canApprove_ && all;
    refreshModeButtons();
    detach(_loadTimeSheetData());
}

void NewAvailabilityRequestScreen::refreshModeButtons()
{
    if (!all_)
        return;
    for (QPushButton* button : {all_, me_}) {
        // With showAll_ false, all_ compares true with false and is inactive, while me_ compares
        // false with false and is active.
        const bool active = (button == all_) == showAll_;
        ui::setRole(button, "time-mode-button");
        ui::setState(button, "active", active);
    }
}

// Ids are compared as text, and the first match wins. Until the employee list has arrived each
// name is "Unknown".
QString NewAvailabilityRequestScreen::getEmployeeName(qint64 id) const
{
    for (const auto& entry : employees_) {
        const auto* employee = entry.if_object();
        if (employee && json::textAt(*employee, "id") == QString::number(id))
            return json::textAt(*employee, "name");
    }
    return QStringLiteral("Unknown");
}

QCoro::Task<> NewAvailabilityRequestScreen::fetchEmployees()
{
    QPointer<NewAvailabilityRequestScreen> self(this);
    auto reading = GetListApi::getEmployees(GetListApi::silent);
    const LookupList list = co_await reading;
    if (!self)
        co_return;
    employees_ = list.items;
    // The cards may already be drawn without names, so they are drawn again.
    showDayList();
}

// Loads the requests of the current mode and replaces what shows. It emits loaded() after success
// and after failure, but not when a later load has overtaken it or the screen is gone.
QCoro::Task<> NewAvailabilityRequestScreen::_loadTimeSheetData()
{
    QPointer<NewAvailabilityRequestScreen> self(this);
    // Each run takes the next number. If run 1 is still waiting when a mode button starts run 2,
    // generation_ is 2, and run 1 sees on waking that its 1 no longer matches and leaves. The mode
    // is copied as well, so one run never mixes two modes.
    const quint64 mine = ++generation_;
    const bool all = showAll_;
    RecordMap body;
    body["model"] = "EmployeeAvailabilityForm";
    bool readable = true;
    if (!all) {
        auto reading = HiveService::readData(QStringLiteral("authUser"));
        const auto user = co_await reading;
        // self is tested first, because generation_ belongs to the screen and can't be read once
        // that is gone.
        if (!self || mine != generation_)
            co_return;
        const auto* object = user && user->is_object() ? json::object(user->get_object(), "employee") : nullptr;
        const auto* id = object ? object->if_contains("id") : nullptr;
        if (id && !id->is_null()) {
            // The filter takes a list of values, here with the signed-in employee's id as its only
            // one.
            boost::json::array ids;
            ids.push_back(*id);
            boost::json::object filter;
            filter["value"] = std::move(ids);
            filter["attribute"] = "employee_id";
            boost::json::array filters;
            filters.push_back(std::move(filter));
            body["filters"] = std::move(filters);
        } else {
            readable = false; // no employee record: nothing to ask for
        }
    }
    QMap<QDate, boost::json::array> byDay;
    bool answered = readable;
    if (readable) {
        const QString key = QStringLiteral("EmployeeAvailabilityFormDate") + (all ? QStringLiteral("All") : QStringLiteral("Me"));
        auto loading = CrudApi::index(std::move(body), key, api::storedToken(), session::Work::now());
        const RecordMap reply = co_await loading;
        if (!self || mine != generation_)
            co_return; // a later load counts
        const auto* page = json::object(reply, "data");
        const auto* records = page ? json::array(*page, "data") : nullptr;
        // A reply without a "data" list inside "data" counts as failed. An empty list is a proper
        // answer and clears the calendar.
        answered = records != nullptr;
        if (records)
            for (const auto& entry : *records) {
                const auto* record = entry.if_object();
                const QDate day = record ? startDay(*record) : QDate();
                if (!day.isValid())
                    continue; // one unreadable request does not hide the others
                // Creates the day's list at its first record; later records of that day are
                // appended.
                auto& list = byDay[day];
                for (auto& request : entriesOf(*record))
                    list.push_back(std::move(request));
            }
    }
    // A failed load keeps what shows, unless that is the other mode's.
    if (!answered && shownMode_ == all) {
        emit loaded();
        co_return;
    }
    // A failed load comes here too when the other mode's requests are showing. byDay is then
    // empty, so the screen goes blank instead of passing those requests off as this mode's.
    byDay_ = std::move(byDay);
    shownMode_ = all;
    // dayList_ is a copy and would go stale, so it is taken anew from the day the user had
    // selected, or from today.
    dayList_ = byDay_.value(selected_.value_or(Clock::now().date()));
    showDayList();
    // The dots are read through the marker callback, so the calendar has to repaint to show the
    // new map.
    calendar_->update();
    emit loaded();
}

// Builds one card without a parent; it gets one when showDayList adds it to the layout. The type
// code is shown under "Reason", the free text under "Note".
QWidget* NewAvailabilityRequestScreen::getCardInfo(const QString& employee, qint64 id, const QString& note, const QString& status,
                                                   const QString& code)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("requestCard"));
    ui::setRole(card, "time-request-card");
    auto* column = new QVBoxLayout(card);
    column->addWidget(getInfoDetails(QStringLiteral("Employee Name"), employee, card));
    column->addWidget(getInfoDetails(QStringLiteral("Note"), note, card));
    auto* row = new QHBoxLayout;
    row->addWidget(getInfoDetails(QStringLiteral("Reason"), getLeaveLabel(code), card), 1);
    auto* statusColumn = new QVBoxLayout;
    auto* statusCaption = ui::plainLabel(QStringLiteral("Status"), card);
    ui::setRole(statusCaption, "time-caption");
    statusColumn->addWidget(statusCaption);
    auto* statusLine = new QHBoxLayout;
    auto* icon = ui::plainLabel({}, card);
    icon->setObjectName(QStringLiteral("statusIcon"));
    // Any status but approved or declined, pending and "N/A" included, gets the yellow icon.
    const QPixmap mark = status == QLatin1String("approved")
        ? ui::materialPixmap(ui::MaterialIcon::CheckCircle, ColorManager::material::green, 18)
        : status == QLatin1String("declined")
        ? ui::materialPixmap(ui::MaterialIcon::Close, ColorManager::red, 18)
        : assets::tinted(assets::icons::employeesTeamsTimesheets, ColorManager::primaryBTNColorYellow, QSize(18, 18));
    icon->setPixmap(mark);
    statusLine->addWidget(icon);
    auto* statusText = ui::plainLabel(capitalizeEachWord(status), card);
    statusText->setObjectName(QStringLiteral("statusText"));
    statusLine->addWidget(statusText);
    statusColumn->addLayout(statusLine);
    row->addLayout(statusColumn);
    column->addLayout(row);
    // Only a request still pending offers the two buttons, so a decided one loses them with the
    // reload that follows.
    if (canApprove_ && status == QLatin1String("pending")) {
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        for (const bool approve : {true, false}) {
            auto* button = new QPushButton(approve ? QStringLiteral("Yes") : QStringLiteral("No"), card);
            button->setObjectName(approve ? QStringLiteral("approve") : QStringLiteral("decline"));
            button->setIcon(approve ? ui::materialIcon(ui::MaterialIcon::Check, ColorManager::material::green)
                                    : ui::materialIcon(ui::MaterialIcon::Close, ColorManager::red));
            // id and approve are captured by value, since both are gone by the time the button is
            // pressed.
            connect(button, &QPushButton::clicked, this, [this, id, approve] { detach(decide(id, approve)); });
            buttons->addWidget(button);
        }
        buttons->addStretch(1);
        column->addLayout(buttons);
    }
    return card;
}

// Rebuilds all cards from dayList_ and employees_, so it has to be called after either changes.
void NewAvailabilityRequestScreen::showDayList()
{
    ui::clearLayout(cards_);
    if (dayList_.empty()) {
        auto* none = new QWidget;
        none->setObjectName(QStringLiteral("noRequests"));
        auto* column = new QVBoxLayout(none);
        auto* icon = ui::plainLabel({}, none);
        icon->setPixmap(assets::tinted(assets::icons::employeesTeamsTimesheets, ColorManager::material::grey, QSize(48, 48)));
        column->addStretch(1);
        column->addWidget(icon, 0, Qt::AlignCenter);
        auto* title = ui::plainLabel(QStringLiteral("No Requests"), none);
        title->setFont(styles::dmSansFont(18, 700));
        column->addWidget(title, 0, Qt::AlignCenter);
        auto* text = ui::plainLabel(QStringLiteral("You haven't submitted any availability requests yet."), none);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        column->addWidget(text);
        column->addStretch(1);
        cards_->addWidget(none);
        return;
    }
    for (const auto& entry : dayList_) {
        const auto& request = entry.as_object();
        const auto employee = json::integer(request, "employee_id");
        const auto id = json::integer(request, "id");
        // A missing or null status or type shows as "N/A". A missing employee is looked up as 0,
        // which gives "Unknown" unless the list has that id.
        cards_->addWidget(getCardInfo(
            getEmployeeName(employee.value_or(0)), id.value_or(0), noteText(request.if_contains("reason")),
            request.contains("status") && !request.at("status").is_null() ? json::textAt(request, "status") : QStringLiteral("N/A"),
            request.contains("type") && !request.at("type").is_null() ? json::textAt(request, "type") : QStringLiteral("N/A")));
    }
    // Takes up the spare height, so that a few cards stay at the top of the box.
    cards_->addStretch(1);
}

// Stores the decision and then reloads. The right is tested again here, independently of the
// buttons being shown only to approvers.
QCoro::Task<> NewAvailabilityRequestScreen::decide(qint64 id, bool approve)
{
    if (!canApprove_)
        co_return;
    QPointer<NewAvailabilityRequestScreen> self(this);
    RecordMap body;
    body["model"] = "EmployeeAvailabilityForm";
    body["status"] = approve ? "approved" : "declined";
    // Told however the screen is left meanwhile.
    const ui::NoticeOwner startedBy = ui::NoticeOwner::of(this);
    auto editing = CrudApi::edit(api::storedToken(), QStringLiteral("EmployeeAvailabilityForm"), QString::number(id), std::move(body));
    const WriteOutcome outcome = co_await editing;
    // Shown before self is tested, because the notice belongs to startedBy and not to the screen.
    ui::showWriteOutcome(startedBy, outcome, ui::WriteNotice::updated(QStringLiteral("EmployeeAvailabilityForm")));
    if (!self)
        co_return;
    // Reloads after a failed write as well, so the card shows the status the server holds. The
    // load uses the mode active now, which may have changed since the press.
    auto reloading = _loadTimeSheetData();
    co_await reloading;
}

// No member is used after the wait, so unlike the other coroutines here this one needs no
// QPointer. The sent body that the dialog returns is not used.
QCoro::Task<> NewAvailabilityRequestScreen::_openAvailabilityDialog(QDate start)
{
    auto showing = ui::showDialog(this, new AvailabilityRequestDialog(start));
    co_await showing; // nothing reloads
}
