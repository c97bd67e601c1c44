#pragma once
// Time-off requests on a month calendar: a dot per request on its start day (its reason as tooltip) and
// the chosen day's requests as cards below. With the permission 35070 the user switches between every
// employee's requests (ALL) and their own (ME) and approves or declines pending ones; without it only
// their own show. A long press on today or a later day, or "Request Now", opens the request dialog.
// Each mode reads under a cache key of its own; only the latest load shows.

#include "ui/screen_frame.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QDate>
#include <QMap>

#include <optional>

#include <qcoro/qcorotask.h>

class MonthCalendar;
class QPushButton;
class QVBoxLayout;

class NewAvailabilityRequestScreen final : public ui::ScreenFrame {
    Q_OBJECT
public:
    explicit NewAvailabilityRequestScreen(QWidget* parent = nullptr);

    // The label of a leave code; another code as its words ("remote_work" -> "Remote Work").
    static QString getLeaveLabel(const QString& code);
    // Each part between underscores with its first character upper-cased, joined with spaces.
    static QString capitalizeEachWord(const QString& text);
    // The note of a card from an entry's "reason" (the first reason of a JSON text, "No reason" when
    // that has none; a plain text as it stands).
    static QString noteText(const boost::json::value* reason);
    // A dot's tooltip from an entry's "reason".
    static QString tooltipText(const boost::json::value* reason);
    static QColor markerColor(const QString& type);
    // The day entries of a request record: one for a text reason, one per listed reason of an object.
    static boost::json::array entriesOf(const boost::json::object& record);

    bool canApprove() const { return canApprove_; }
    bool showsAll() const { return showAll_; }
    void setShowAll(bool all);
    QString getEmployeeName(qint64 id) const;
    MonthCalendar* calendar() const { return calendar_; }
    const boost::json::array& dayList() const { return dayList_; }
    QPushButton* allButton() const { return all_; }
    QPushButton* meButton() const { return me_; }
    QVBoxLayout* cards() const { return cards_; }
    // The first and last day of the calendar: 1 January of last year to 31 December of next year.
    static QDate firstDay(const QDate& today);
    static QDate lastDay(const QDate& today);

    QCoro::Task<> _loadTimeSheetData();
    QCoro::Task<> decide(qint64 id, bool approve);
    QCoro::Task<> _openAvailabilityDialog(QDate start);

signals:
    void loaded();

private:
    QCoro::Task<> fetchEmployees();
    void showDayList();
    void refreshModeButtons();
    QWidget* getCardInfo(const QString& employee, qint64 id, const QString& note, const QString& status, const QString& code);

    bool canApprove_ = false;
    bool showAll_ = true;
    std::optional<bool> shownMode_; // the mode of the requests shown
    quint64 generation_ = 0;
    QMap<QDate, boost::json::array> byDay_;
    boost::json::array dayList_;
    std::optional<QDate> selected_;
    boost::json::array employees_;
    MonthCalendar* calendar_ = nullptr;
    QPushButton* all_ = nullptr;
    QPushButton* me_ = nullptr;
    QVBoxLayout* cards_ = nullptr;
};
