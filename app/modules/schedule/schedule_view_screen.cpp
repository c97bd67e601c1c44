/*
 * Loads the user's schedule once, files each event under its calendar day and shows the days as
 * dots on a month calendar with a colour legend beneath. The constructor puts up the waiting page
 * and then starts getData(), which fills eventsByDay_ and calls rebuild() again to bring in the
 * calendar. The calendar's marker callback and openDay() both read eventsByDay_, so it is filled
 * before the calendar is built. Every stored entry is a JSON object with a readable date;
 * getData() sets up that rule and the readers rely on it.
 */
#include "modules/schedule/schedule_view_screen.h"

#include "Api/api_request.h"
#include "Api/crud_api.h"
#include "core/clock.h"
#include "core/detach.h"
#include "core/json.h"
#include "core/logging.h"
#include "modules/home/home_values.h"
#include "modules/notification/notification_drawer.h"
#include "modules/schedule/day_details_screen.h"
#include "shared/components/components.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/text.h"
#include "widgets/appBar/screen_bars.h"
#include "widgets/calendar/month_calendar.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The calendar day of an event's "date" (a text without a zone is local time); invalid when unreadable.
QDate eventDay(const boost::json::value& date)
{
    // Formats are tried in turn until one gives a valid time. If the last attempt, a plain date,
    // fails as well, the result is an invalid day, which getData() takes as the sign to skip the
    // event.
    if (!date.is_string())
        return {};
    const QString text = json::textOf(date);
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    // 19 characters are exactly "2024-05-01 09:30:00", so a tail such as ".000000" is dropped
    // before the fixed format is applied.
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Converting to local time can move the day: "2024-05-01T23:30:00Z" read at UTC+2 is filed
    // under 2 May.
    if (parsed.isValid())
        return parsed.toLocalTime().date();
    return QDate::fromString(text, Qt::ISODate);
}

class Dot : public QWidget {
public:
    Dot(QColor color, QWidget* parent)
        : QWidget(parent)
        , color_(color)
    {
        setFixedSize(30, 30);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        painter.drawEllipse(rect());
    }

private:
    QColor color_;
};

// The label takes all the spare width (stretch 1), which keeps the dots of the legend rows lined
// up at the far end.
QWidget* getKeyWidget(const QString& label, const QColor& color, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(16, 4, 16, 4);
    auto* text = ui::plainLabel(label, row);
    text->setFont(styles::dmSansFont(18, 700));
    line->addWidget(text, 1);
    line->addWidget(new Dot(color, row));
    return row;
}

} // namespace

// loading_ is still true here, so this rebuild() shows the spinner. An absent cached id becomes 0.
ScheduleViewScreen::ScheduleViewScreen(QWidget* parent)
    : ui::ScreenFrame(parent)
    , focusedDay_(Clock::now().date())
    , userId_(CacheHelper::getInteger(QStringLiteral("id")).value_or(0))
    , token_(api::storedToken())
{
    setObjectName(QStringLiteral("ScheduleViewScreen"));
    setTopBar(new ScheduleAppBar({.title = QStringLiteral("My Schedule"), .badgeCount = int(home::notificationCount.value_or(0))}));
    setEndDrawer([] { return new NotificationDrawer; });
    rebuild();
    detach(getData());
}

// These colours are repeated in the legend rows of rebuild(), so change both together. Any other
// type, an empty one included, turns grey and has no legend row.
QColor ScheduleViewScreen::markerColor(const QString& type)
{
    if (type == QLatin1String("time_off"))
        return ColorManager::mainColor;
    if (type == QLatin1String("time_sheet"))
        return ColorManager::primaryBTNColorYellow;
    if (type == QLatin1String("reminder"))
        return ColorManager::red;
    return ColorManager::material::grey;
}

QCoro::Task<> ScheduleViewScreen::getData()
{
    // The screen may be destroyed while the request is under way. After the await, self is checked
    // before any member is touched, because this would then dangle.
    QPointer<ScheduleViewScreen> self(this);
    RecordMap body;
    body["user_id"] = userId_;
    auto reading = CrudApi::getSchedule(std::move(body), token_);
    const RecordMap reply = co_await reading;
    if (!self)
        co_return;
    // A vector of pairs rather than a sorted map keeps the days in the order they first came:
    // events on the 5th, 3rd and 5th give the 5th with two events, then the 3rd with one.
    std::vector<std::pair<QDate, boost::json::array>> byDay;
    if (const auto* events = json::array(reply, "data")) {
        for (const auto& entry : *events) {
            const auto* event = entry.if_object();
            const QDate day = event && event->contains("date") ? eventDay(event->at("date")) : QDate();
            if (!day.isValid()) {
                qCDebug(lcTasks) << "Skipped a schedule event without a readable date";
                continue; // one unreadable event does not hide the others
            }
            auto found = std::find_if(byDay.begin(), byDay.end(), [&day](const auto& pair) { return pair.first == day; });
            if (found == byDay.end()) {
                byDay.emplace_back(day, boost::json::array());
                // emplace_back may move the storage and invalidate the old iterator, so it is
                // taken afresh.
                found = byDay.end() - 1;
            }
            found->second.push_back(entry);
        }
    }
    // A reply without a "data" array leaves byDay empty, and the calendar appears without dots.
    // loading_ must be cleared before rebuild(), or the spinner would be drawn again.
    eventsByDay_ = std::move(byDay);
    loading_ = false;
    rebuild();
}

boost::json::array ScheduleViewScreen::_getEventsForDay(const QDate& day) const
{
    for (const auto& [key, events] : eventsByDay_)
        if (key == day)
            return events;
    return {};
}

boost::json::array ScheduleViewScreen::_getEventsFromSelectedDayOnward(const QDate& day) const
{
    boost::json::array onward;
    for (const auto& [key, events] : eventsByDay_) {
        if (key < day)
            continue;
        // The time of day is replaced by midnight: an event at 09:30 on 1 May 2024 carries
        // "2024-05-01T00:00:00.000", the same text as the others of that day.
        const std::string date = QDateTime(key, QTime(0, 0)).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString();
        for (const auto& entry : events) {
            // as_object() throws on anything but an object; getData() stored only objects.
            const auto& event = entry.as_object();
            boost::json::object dayEvent;
            dayEvent["date"] = date;
            // A missing type or data becomes a JSON null, so each day event has all three keys.
            dayEvent["type"] = event.contains("type") ? event.at("type") : boost::json::value(nullptr);
            dayEvent["data"] = event.contains("data") ? event.at("data") : boost::json::value(nullptr);
            onward.push_back(std::move(dayEvent));
        }
    }
    return onward;
}

void ScheduleViewScreen::openDay(const QDate& day, const QDate& focused)
{
    detach(components::navigateTo(this, new DayDetailsScreen(day, _getEventsFromSelectedDayOnward(day))));
    focusedDay_ = focused;
}

void ScheduleViewScreen::rebuild()
{
    // Cleared first, so that calendar() gives null while the spinner page is up.
    calendar_ = nullptr;
    if (loading_) {
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        auto* spinner = new QProgressBar(page);
        // An equal minimum and maximum make Qt draw a busy bar instead of a percentage.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(80, 6);
        column->addWidget(spinner, 0, Qt::AlignCenter);
        setBody(page);
        return;
    }
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(0);
    calendar_ = new MonthCalendar(page);
    calendar_->setRange(QDate(2020, 1, 1), QDate(2030, 1, 1));
    calendar_->setFocusedDay(focusedDay_);
    calendar_->setLook({.dotSize = 7, .dotGap = 3, .wrapDots = false, .today = ColorManager::mainColor});
    // One dot per event, in reply order: two shifts and a reminder give two yellow dots and a red
    // one. A type that is missing or not a string is passed on as empty text and ends up grey.
    calendar_->setMarkers([this](const QDate& day) {
        QList<MonthCalendar::Marker> markers;
        for (const auto& entry : _getEventsForDay(day)) {
            const auto* type = entry.as_object().if_contains("type");
            markers.append({markerColor(type && type->is_string() ? json::textOf(*type) : QString()), {}});
        }
        return markers;
    });
    connect(calendar_, &MonthCalendar::dayTapped, this, &ScheduleViewScreen::openDay);
    column->addWidget(calendar_);
    column->addSpacing(16);
    column->addWidget(getKeyWidget(QStringLiteral("Time-Sheet"), ColorManager::primaryBTNColorYellow, page));
    column->addWidget(getKeyWidget(QStringLiteral("Time Off"), ColorManager::mainColor, page));
    column->addWidget(getKeyWidget(QStringLiteral("Reminder"), ColorManager::red, page));
    column->addStretch(1);
    scroll->setWidget(page);
    setBody(scroll);
}
