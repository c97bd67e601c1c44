#pragma once
// The month calendar of the schedule, the timesheets and the time-off requests: one month at a time,
// the month and year centred between two chevrons, weeks from Sunday with Saturday and Sunday in red,
// today as a filled circle, an optional selected day, and under each day a centred row of dots (one per
// marker, wrapping when they do not fit; a dot's tooltip shows on hover). Days outside the range are
// disabled: no taps, no long presses, no markers. A tap reports the day and the day the calendar now
// focuses (the tapped day, or the first or last day of the month shown for a day of a neighbouring
// month). A long press is press-and-hold or a right click. The mouse wheel scrolls the page around the
// calendar; a sideways one (a touchpad's swipe) turns the month. Mirrored in a right-to-left layout.
//
// The keyboard: the calendar takes the focus; the arrows move the focused day (a ring marks it; the
// month follows), Page Up and Page Down turn the month, Home and End go to its first and last day,
// Return, Enter or Space tap the day, the context-menu key or Shift+F10 long-presses it. Screen readers
// see the two month buttons and every shown day with its date, today, the selection and its markers.

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class MonthCalendar final : public QWidget {
    Q_OBJECT
public:
    struct Marker {
        QColor color;
        QString tooltip; // plain text: shown literally
    };
    struct Look {
        int dotSize = 7;
        qreal dotGap = 3;           // between two dots
        bool wrapDots = false;      // dots that do not fit start another row
        QColor today = QColor();    // invalid: no mark for today
        QColor selected = QColor(); // the selected day's circle
    };

    explicit MonthCalendar(QWidget* parent = nullptr);

    void setRange(const QDate& first, const QDate& last);
    QDate firstDay() const { return first_; }
    QDate lastDay() const { return last_; }
    void setFocusedDay(const QDate& day);
    QDate focusedDay() const { return focused_; }
    void setSelectedDay(const std::optional<QDate>& day);
    std::optional<QDate> selectedDay() const { return selected_; }
    void setLook(const Look& look);
    // The markers of a day, asked once per shown day at every paint.
    void setMarkers(std::function<QList<Marker>(const QDate& day)> markers);

    bool isEnabledDay(const QDate& day) const;
    // The first day of the month shown.
    QDate shownMonth() const { return QDate(focused_.year(), focused_.month(), 1); }
    QString title() const;
    // Where a shown day is drawn; empty when it is not shown.
    QRect dayRect(const QDate& day) const;
    // The centre of the n-th dot of a day (for tests and tooltips).
    QPointF dotCentre(const QDate& day, int index) const;

    void showPreviousMonth();
    void showNextMonth();

    // What a screen reader reads for a shown day: the date, today, selected, the markers.
    QString dayText(const QDate& day) const;
    // The day at a place of the 6-week grid (0..41).
    QDate dayAtIndex(int index) const { return gridStart().addDays(index); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void dayTapped(const QDate& day, const QDate& focused);
    void dayLongPressed(const QDate& day, const QDate& focused);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    friend class MonthCalendarAccessible;
    void moveFocus(const QDate& day);
    void notifyFocus();
    QDate gridStart() const;
    QDate dayAt(const QPoint& point) const;
    QRectF cellRect(int row, int column) const;
    QRect chevronRect(bool next) const;
    QList<QPointF> dotCentres(const QDate& day, int count) const;
    QDate focusAfterTap(const QDate& day) const;

    QDate first_;
    QDate last_;
    QDate focused_;
    std::optional<QDate> selected_;
    Look look_;
    std::function<QList<Marker>(const QDate&)> markers_;
    QDate pressed_;
    int holdTimer_ = 0;
    bool held_ = false;
    int sideways_ = 0; // sideways wheel movement not yet turned into a month
};
