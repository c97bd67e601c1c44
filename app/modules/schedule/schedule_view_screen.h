#pragma once
// "My Schedule": the signed-in user's time off, shifts and reminders as dots on a month calendar, with
// the legend of the three colours under it. The events come in one request when the screen opens and
// are kept by calendar day (an event at 09:30 is dotted on its day); an event that cannot be read is
// skipped. A tap on a day opens the day details with every event from that day onward.

#include "ui/screen_frame.h"

#include <boost/json/array.hpp>

#include <QDate>
#include <QList>

#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>

class MonthCalendar;

class ScheduleViewScreen final : public ui::ScreenFrame {
    Q_OBJECT
public:
    explicit ScheduleViewScreen(QWidget* parent = nullptr);

    bool isLoading() const { return loading_; }
    MonthCalendar* calendar() const { return calendar_; }
    // The events of a calendar day, in reply order.
    boost::json::array _getEventsForDay(const QDate& day) const;
    // The day events {"date", "type", "data"} of the day and the days after it, in the order the days
    // first came in the reply.
    boost::json::array _getEventsFromSelectedDayOnward(const QDate& day) const;
    // The dot colour of an event type.
    static QColor markerColor(const QString& type);

private:
    QCoro::Task<> getData();
    void rebuild();
    void openDay(const QDate& day, const QDate& focused);

    bool loading_ = true;
    std::vector<std::pair<QDate, boost::json::array>> eventsByDay_;
    QDate focusedDay_;
    qint64 userId_ = 0;
    QString token_;
    MonthCalendar* calendar_ = nullptr;
};
