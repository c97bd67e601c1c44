#pragma once
// The schedule from a chosen day onward: the events grouped by day (days before the chosen one left
// out, the rest in ascending order), each day under its "EEEE, MMMM d" band, one card per event: a
// shift, a time off, or a reminder that leads to its task, its ticket or its link. A reminder holds only
// a part of its task or ticket: the whole record is read (from the cache, else the server) before its
// details open, so that they show it and an edit from them edits all of it.

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QDate>
#include <QWidget>

class QLabel;

class DayDetailsScreen final : public QWidget {
    Q_OBJECT
public:
    DayDetailsScreen(QDate day, boost::json::array events, QWidget* parent = nullptr);

    // Each word between single spaces with its first character upper-cased and the rest lower-cased;
    // runs of spaces are kept ("in EDIT" -> "In Edit", "annual_leave" -> "Annual_leave").
    static QString capitalizeEachWord(const QString& text);
    // The reason of a time off: the first reason of a JSON "availability", "No reason" when that has
    // none, the text itself when it is not JSON, empty for an empty first list.
    static QString reasonFromTimeOff(const boost::json::object& data);
    // The days shown, in order.
    QList<QDate> days() const { return days_; }

    // The screen a reminder's button opens, on the record the reminder's data holds.
    static QWidget* reminderTarget(const boost::json::object& data);

protected:
    void changeEvent(QEvent* event) override;

private:
    // The day bands in the interface's language, again when it changes (or once the screen is in a window).
    void nameDays();
    QWidget* getTimeSheetCard(const boost::json::object& data);
    QWidget* getCardInfo(const boost::json::object& data);
    QWidget* getReminderCart(const boost::json::object& data);

    QDate day_;
    boost::json::array events_;
    QList<QDate> days_;
    QList<QLabel*> bands_; // one per day of days_
};
