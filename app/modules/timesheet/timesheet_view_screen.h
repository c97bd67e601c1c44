#pragma once
// Timesheets: the list (shown with the permission 5010) as cards of name, creation date, status and
// period, newest first, searched by name; a card opens the timesheet's calendar, where each day carries
// one dot per assigned employee in the employee's colour and lists the chosen day's shifts below.

#include "shared/list/module_list_screen.h"
#include "shared/list/entity_parts.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QColor>
#include <QDate>
#include <QHash>
#include <QMap>

#include <qcoro/qcorotask.h>

class MonthCalendar;
class QLabel;
class QLineEdit;
class QVariantAnimation;
class QVBoxLayout;

namespace timesheets {

// "New", "In Edit", "Published", "Canceled"; "Unknown" for any other status. Each status's colour is
// the look of its state in the application style sheet (app/styles/41-cards.qss).
QString getStateName(const QString& status);
// A "#rrggbb" colour text as an opaque colour; "#cccccc" when none is given.
QColor colorOf(const std::optional<QString>& text);
// The first letters of the first two words, upper-cased ("mary ann smith" -> "MA").
QString getInitials(const QString& name);
// A plan's day key ("Mon Jan 06 2025", English names whatever the display language).
QDate dayOfKey(const QString& key);
// The shifts by day of an "assignment" text: unreadable keys are skipped; an unreadable text gives none.
QMap<QDate, boost::json::array> decodePlan(const QString& assignment);
QMap<QDate, boost::json::array> decodePlanUtf8(std::string_view assignment);
// Employee names by id text; the first employee of an id names it, "Unknown" when it has no name.
QHash<QString, QString> namesById(const boost::json::array& employees);

struct Period {
    QDate first;
    QDate last;
    QDate focused;
};
// The calendar's days: "s_date" to "e_date" (today and 30 days on when missing), focused on today
// kept inside them.
Period periodOf(const boost::json::object& timesheet, const QDate& today);

} // namespace timesheets

class TimesheetViewScreen final : public ModuleListScreen {
    Q_OBJECT
public:
    explicit TimesheetViewScreen(QWidget* parent = nullptr);
    QLineEdit* searchEdit() const { return search_; }
    void rebuild() override;

private:
    QLineEdit* search_ = nullptr;
    bool allowed_ = false;
};

class TimesheetCard final : public entity::RecordCard {
    Q_OBJECT
public:
    explicit TimesheetCard(QWidget* parent = nullptr);
    void bind(const boost::json::object& record);
    QString title() const { return name_->fullText(); }
    QString status() const;

private:
    entity::ElidedLabel* name_;
    QLabel* date_;
    QLabel* status_;
    entity::ElidedLabel* period_;
};

// One shift: a rounded tile washed in the employee's colour with a border in it, the initials in a
// circle of the colour, the name, the hours, and a red warning for an overload. A new colour fades in
// from the one shown over 300 ms; only the tile repaints while it does.
class ShiftTile final : public QWidget {
    Q_OBJECT
public:
    ShiftTile(const QColor& color, QWidget* parent = nullptr);
    void bind(const QString& name, const QColor& color, const QString& hours, bool overload);
    // The colour drawn now, and the one it is fading to.
    QColor color() const { return shown_; }
    QColor targetColor() const { return target_; }
    bool isFading() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor shown_;
    QColor target_;
    QVariantAnimation* fade_;
    QLabel* initials_;
    QLabel* name_;
    QLabel* hours_;
    QLabel* overload_;
};

// The shifts of a day, one tile each in order. Showing another day keeps the tiles in place and
// rebinds them, so a tile whose colour changes fades to it; tiles beyond the new count are dropped
// and new ones show at once.
class AnimatedEventList final : public QWidget {
    Q_OBJECT
public:
    explicit AnimatedEventList(QWidget* parent = nullptr);
    AnimatedEventList(const boost::json::array& shifts, const QHash<QString, QString>& colors, const boost::json::array& employees,
                      QWidget* parent = nullptr);
    void setShifts(const boost::json::array& shifts, const QHash<QString, QString>& colors, const boost::json::array& employees);
    const QList<ShiftTile*>& tiles() const { return tiles_; }

private:
    QVBoxLayout* column_;
    QList<ShiftTile*> tiles_;
};

class TimesheetDetailsScreen final : public QWidget {
    Q_OBJECT
public:
    explicit TimesheetDetailsScreen(boost::json::object timesheet, QWidget* parent = nullptr);

    const timesheets::Period& period() const { return period_; }
    QDate selectedDay() const { return selected_; }
    MonthCalendar* calendar() const { return calendar_; }
    AnimatedEventList* eventList() const { return events_; }
    const boost::json::array& _getEventsForDay(const QDate& day) const;
    const boost::json::array& dayList() const { return dayList_; }
    const boost::json::array& employees() const { return employees_; }
    const QHash<QString, QString>& colors() const { return colors_; }

private:
    QCoro::Task<> fetchEmployees();
    QCoro::Task<> getColorEmployees();
    void showDay();

    boost::json::object record_;
    timesheets::Period period_;
    QDate selected_;
    QMap<QDate, boost::json::array> plan_;
    boost::json::array dayList_;
    boost::json::array employees_;
    QHash<QString, QString> names_;
    QHash<QString, QString> colors_;
    MonthCalendar* calendar_ = nullptr;
    QLabel* noEntries_ = nullptr;
    AnimatedEventList* events_ = nullptr;
};
