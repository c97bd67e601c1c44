/*
 * Draws a month as six weeks of seven days and turns mouse, keyboard and screen reader input into
 * dayTapped and dayLongPressed signals. The focused day is the central state: the shown month
 * follows from it, so changing the month means moving the focus. Painting, hit testing, marker
 * dots and the accessible parts take their places from gridStart() and the cell and button
 * rectangles, so they stay in step. A tap moves the focus and reports the day but leaves the
 * selection alone; the owner changes that with setSelectedDay().
 */
#include "widgets/calendar/month_calendar.h"

#include "core/clock.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/text.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// The two heights above the grid; cellRect() starts its first row at 44 + 28 = 72.
constexpr int headerHeight = 44;
constexpr int weekdayHeight = 28;
constexpr int holdMilliseconds = 500;

bool isWeekend(const QDate& day)
{
    return day.dayOfWeek() == Qt::Saturday || day.dayOfWeek() == Qt::Sunday;
}

} // namespace

// The calendar for screen readers: the two month buttons, then the 42 places of the grid as cells.
class MonthCalendarAccessible : public QAccessibleWidget {
    static constexpr int buttons = 2;
    static constexpr int days = 42;

    // One part of the calendar: a month button (index 0, 1) or a day place (2..43).
    class Part : public QAccessibleInterface, public QAccessibleActionInterface {
    public:
        Part(MonthCalendarAccessible* parent, int index)
            : parent_(parent)
            , index_(index)
        {
        }
        bool isValid() const override { return parent_->calendar() != nullptr; }
        // A part has no QObject behind it, so it is registered under an id, and events about it
        // name the interface itself.
        QObject* object() const override { return nullptr; }
        QWindow* window() const override { return parent_->window(); }
        QAccessibleInterface* parent() const override { return parent_; }
        QAccessibleInterface* child(int) const override { return nullptr; }
        int childCount() const override { return 0; }
        int indexOfChild(const QAccessibleInterface*) const override { return -1; }
        QAccessibleInterface* childAt(int, int) const override { return nullptr; }
        void setText(QAccessible::Text, const QString&) override { }
        QAccessible::Role role() const override { return index_ < buttons ? QAccessible::Button : QAccessible::Cell; }
        // Index 2 asks for place 0 of the grid. The day is worked out anew on each call, so the
        // same part answers for another date once the month changes. The calendar is used
        // unchecked here; callers test it for null first.
        QDate day() const { return parent_->calendar()->dayAtIndex(index_ - buttons); }

        QString text(QAccessible::Text t) const override
        {
            const MonthCalendar* calendar = parent_->calendar();
            if (!calendar || t != QAccessible::Name)
                return {};
            if (index_ == 0)
                return QStringLiteral("Previous month");
            if (index_ == 1)
                return QStringLiteral("Next month");
            return calendar->dayText(day());
        }

        QRect rect() const override
        {
            const MonthCalendar* calendar = parent_->calendar();
            if (!calendar)
                return {};
            const QRect local = index_ < buttons ? calendar->chevronRect(index_ == 1) : calendar->dayRect(day());
            return QRect(calendar->mapToGlobal(local.topLeft()), local.size());
        }

        QAccessible::State state() const override
        {
            QAccessible::State s;
            const MonthCalendar* calendar = parent_->calendar();
            if (!calendar) {
                s.invalid = true;
                return s;
            }
            if (index_ < buttons)
                return s;
            const QDate shown = day();
            s.disabled = !calendar->isEnabledDay(shown);
            s.focusable = !s.disabled;
            s.selectable = !s.disabled;
            s.focused = calendar->hasFocus() && shown == calendar->focusedDay();
            s.selected = calendar->selectedDay() && *calendar->selectedDay() == shown;
            return s;
        }

        void* interface_cast(QAccessible::InterfaceType type) override
        {
            // The cast matters: the action base lies at a different address from the part's first
            // base, and a void pointer cannot be adjusted afterwards.
            return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
        }

        QStringList actionNames() const override { return {pressAction()}; }
        QStringList keyBindingsForAction(const QString&) const override { return {}; }
        void doAction(const QString& action) override
        {
            MonthCalendar* calendar = parent_->calendar();
            if (!calendar || action != pressAction())
                return;
            if (index_ == 0)
                calendar->showPreviousMonth();
            else if (index_ == 1)
                calendar->showNextMonth();
            else if (calendar->isEnabledDay(day())) {
                // Does what a mouse release does: the focus stays within the shown month while the
                // signal carries the day itself.
                const QDate tapped = day();
                calendar->focused_ = calendar->focusAfterTap(tapped);
                calendar->update();
                emit calendar->dayTapped(tapped, calendar->focused_);
            }
        }

    private:
        MonthCalendarAccessible* parent_;
        int index_;
    };

public:
    explicit MonthCalendarAccessible(MonthCalendar* calendar)
        : QAccessibleWidget(calendar, QAccessible::Table)
    {
    }

    ~MonthCalendarAccessible() override
    {
        // The registered parts hold a plain pointer to this object, so they have to go before it
        // does.
        for (const QAccessible::Id id : ids_)
            if (id)
                QAccessible::deleteAccessibleInterface(id);
    }

    MonthCalendar* calendar() const { return qobject_cast<MonthCalendar*>(object()); }

    int childCount() const override { return buttons + days; }

    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= buttons + days)
            return nullptr;
        // The list is set up on first use, with 0 for a part not made yet. It is mutable because
        // child() is const.
        if (ids_.size() != std::size_t(buttons + days))
            ids_.assign(std::size_t(buttons + days), 0);
        QAccessible::Id& id = ids_[std::size_t(index)];
        // QAccessible manages the part from here on, and later calls find the same one by its id.
        if (!id)
            id = QAccessible::registerAccessibleInterface(new Part(const_cast<MonthCalendarAccessible*>(this), index));
        return QAccessible::accessibleInterface(id);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Looks only among the parts made so far and makes no new ones.
        for (int i = 0; i < buttons + days; ++i)
            if (i < int(ids_.size()) && ids_[std::size_t(i)] && QAccessible::accessibleInterface(ids_[std::size_t(i)]) == child)
                return i;
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        // x and y are screen coordinates, and so are the rectangles of the parts. Going through
        // child() makes the parts that are still needed.
        for (int i = 0; i < buttons + days; ++i)
            if (QAccessibleInterface* part = child(i); part && part->rect().contains(x, y))
                return part;
        return nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        const MonthCalendar* shown = calendar();
        if (!shown || !shown->hasFocus())
            return nullptr;
        // The distance from the first cell gives the child: a day 9 places on is child 2 + 9 = 11.
        const qint64 at = shown->gridStart().daysTo(shown->focusedDay());
        return at >= 0 && at < days ? child(buttons + int(at)) : nullptr;
    }

    QString text(QAccessible::Text t) const override
    {
        // The month title serves as the value, which is why setFocusedDay() reports ValueChanged
        // when the month changes.
        if (t == QAccessible::Value && calendar())
            return calendar()->title();
        return QAccessibleWidget::text(t);
    }

private:
    mutable std::vector<QAccessible::Id> ids_;
};

namespace {

QAccessibleInterface* calendarFactory(const QString&, QObject* object)
{
    // Returning null for an object of another class leaves it to the other factories.
    if (auto* calendar = qobject_cast<MonthCalendar*>(object))
        return new MonthCalendarAccessible(calendar);
    return nullptr;
}

} // namespace

MonthCalendar::MonthCalendar(QWidget* parent)
    : QWidget(parent)
    , first_(2000, 1, 1)
    , last_(2100, 1, 1)
    , focused_(Clock::now().date())
{
    // A static local is initialised once, so the factory is installed once however many calendars
    // are created.
    static const bool factory = [] {
        QAccessible::installFactory(calendarFactory);
        return true;
    }();
    (void)factory;
    setObjectName(QStringLiteral("monthCalendar"));
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Calendar"));
    setFocusPolicy(Qt::StrongFocus);
    // A name set above may have made a plain interface already.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(this); made && !dynamic_cast<MonthCalendarAccessible*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

// Both ends belong to the range. first must not lie after last, because moveFocus() clamps between
// them. The focus and the selection stay where they are.
void MonthCalendar::setRange(const QDate& first, const QDate& last)
{
    first_ = first;
    last_ = last;
    update();
}

void MonthCalendar::setFocusedDay(const QDate& day)
{
    if (!day.isValid())
        return;
    // Taken before the focus moves, because shownMonth() follows focused_; the comparison below
    // then tells whether the title has changed.
    const QDate month = shownMonth();
    focused_ = day;
    setAccessibleDescription(title());
    update();
    if (month != shownMonth()) {
        QAccessibleEvent changed(this, QAccessible::ValueChanged);
        QAccessible::updateAccessibility(&changed);
    }
    notifyFocus();
}

// Joins the spoken name from parts, for example the long date, "today", "2 marks" and "Rent;
// Dentist". All markers are counted, but only those with a tooltip that is not blank are named.
// For a day outside the range the markers are not asked for at all.
QString MonthCalendar::dayText(const QDate& day) const
{
    QStringList parts{locale().toString(day, QLocale::LongFormat)};
    if (day == Clock::now().date())
        parts << QStringLiteral("today");
    if (selected_ && *selected_ == day)
        parts << QStringLiteral("selected");
    if (!isEnabledDay(day)) {
        parts << QStringLiteral("unavailable");
    } else if (markers_) {
        const QList<Marker> markers = markers_(day);
        QStringList named;
        for (const Marker& marker : markers)
            if (!marker.tooltip.trimmed().isEmpty())
                named << marker.tooltip.simplified();
        if (!markers.isEmpty())
            parts << (markers.size() == 1 ? QStringLiteral("1 mark") : QStringLiteral("%1 marks").arg(markers.size()));
        if (!named.isEmpty())
            parts << named.join(QStringLiteral("; "));
    }
    return parts.join(QStringLiteral(", "));
}

void MonthCalendar::moveFocus(const QDate& day)
{
    if (!day.isValid())
        return;
    // Keys stop at the ends of the range: one month forward with last_ only ten days away lands on
    // last_.
    setFocusedDay(std::clamp(day, first_, last_));
}

void MonthCalendar::notifyFocus()
{
    if (!hasFocus() || !QAccessible::isActive())
        return;
    // The event is sent for the day's cell and not for the whole calendar, so that a reader can
    // announce the day the arrows have reached.
    QAccessibleInterface* self = QAccessible::queryAccessibleInterface(this);
    if (QAccessibleInterface* day = self ? self->focusChild() : nullptr) {
        QAccessibleEvent event(day, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

void MonthCalendar::keyPressEvent(QKeyEvent* event)
{
    // Keys on the number pad carry KeypadModifier. Left in, it would make their arrows and Enter
    // fail the test for no modifiers below.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // In a right-to-left layout the next day stands to the left, so the two arrow keys swap.
    const int forward = layoutDirection() == Qt::RightToLeft ? -1 : 1;
    const QDate month = shownMonth();
    // The usual keyboard shortcut for a context menu; it reports the same as the menu key and the
    // right mouse button.
    if (modifiers == Qt::ShiftModifier && event->key() == Qt::Key_F10) {
        if (isEnabledDay(focused_))
            emit dayLongPressed(focused_, focused_);
        return;
    }
    // Other combinations, such as Ctrl with an arrow, are left to the base class so that parents
    // can still use them.
    if (modifiers != Qt::NoModifier)
        return QWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Right:
        moveFocus(focused_.addDays(forward));
        break;
    case Qt::Key_Left:
        moveFocus(focused_.addDays(-forward));
        break;
    case Qt::Key_Down:
        moveFocus(focused_.addDays(7));
        break;
    case Qt::Key_Up:
        moveFocus(focused_.addDays(-7));
        break;
    case Qt::Key_PageDown:
        // addMonths() keeps the day of the month where it can: from the 31st it goes to the 30th
        // of a shorter month.
        moveFocus(focused_.addMonths(1));
        break;
    case Qt::Key_PageUp:
        moveFocus(focused_.addMonths(-1));
        break;
    case Qt::Key_Home:
        moveFocus(month);
        break;
    case Qt::Key_End:
        moveFocus(month.addMonths(1).addDays(-1));
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // The keyboard focus is already on the day, so the tapped day and the new focus are the
        // same.
        if (isEnabledDay(focused_))
            emit dayTapped(focused_, focused_);
        break;
    case Qt::Key_Menu:
        if (isEnabledDay(focused_))
            emit dayLongPressed(focused_, focused_);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void MonthCalendar::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The focus frame is painted only while the widget has the keyboard focus, so gaining and
    // losing it both need a repaint.
    update();
    notifyFocus();
}

void MonthCalendar::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

// An empty value clears the selection. The shown month does not change, even when the day lies in
// another one.
void MonthCalendar::setSelectedDay(const std::optional<QDate>& day)
{
    selected_ = day;
    update();
}

void MonthCalendar::setLook(const Look& look)
{
    look_ = look;
    updateGeometry();
    update();
}

// The function is called again for each enabled day of the grid at every repaint, and also for
// tooltips and spoken names, so it should be quick. An empty function means no dots.
void MonthCalendar::setMarkers(std::function<QList<Marker>(const QDate&)> markers)
{
    markers_ = std::move(markers);
    update();
}

// An invalid date is never enabled, so callers can pass on the answer of dayAt() for a point
// outside the grid without testing it first.
bool MonthCalendar::isEnabledDay(const QDate& day) const
{
    return day.isValid() && day >= first_ && day <= last_;
}

QString MonthCalendar::title() const
{
    // The interface's language, which the calendar takes from the window it is in.
    return locale().toString(shownMonth(), QStringLiteral("MMMM yyyy"));
}

QSize MonthCalendar::sizeHint() const
{
    // Six rows are enough for every month: at most 6 places before the 1st plus 31 days use 37 of
    // the 42 cells. The height comes to 44 + 28 + 348 = 420, the same as the width.
    return {420, headerHeight + weekdayHeight + 6 * 58};
}

QSize MonthCalendar::minimumSizeHint() const
{
    return {280, headerHeight + weekdayHeight + 6 * 48};
}

QDate MonthCalendar::gridStart() const
{
    // Qt counts Monday as 1 and Sunday as 7, so the remainder is the number of days since Sunday:
    // a month that begins on a Wednesday goes back 3 days, one that begins on a Sunday none.
    const QDate first = shownMonth();
    return first.addDays(-(first.dayOfWeek() % 7)); // back to Sunday
}

// Column 0 is Sunday in both layout directions; the mirroring happens here, so callers keep
// counting in day order. The sizes stay fractional so that seven columns fill the width without a
// leftover strip.
QRectF MonthCalendar::cellRect(int row, int column) const
{
    const qreal width = qreal(this->width()) / 7;
    const qreal height = qreal(this->height() - headerHeight - weekdayHeight) / 6;
    const int shown = layoutDirection() == Qt::RightToLeft ? 6 - column : column;
    return {shown * width, headerHeight + weekdayHeight + row * height, width, height};
}

QRect MonthCalendar::chevronRect(bool next) const
{
    // The next button is on the right unless the layout is mirrored, and the previous button takes
    // the other side.
    const bool right = next != (layoutDirection() == Qt::RightToLeft);
    return right ? QRect(width() - 44, 0, 44, headerHeight) : QRect(0, 0, 44, headerHeight);
}

QRect MonthCalendar::dayRect(const QDate& day) const
{
    // A day 9 places after the grid's start is in row 1, column 2. A day outside the 42 places
    // gets an empty rectangle, for which dotCentres() returns no dots.
    const qint64 offset = gridStart().daysTo(day);
    if (offset < 0 || offset >= 42)
        return {};
    return cellRect(int(offset / 7), int(offset % 7)).toRect();
}

QDate MonthCalendar::dayAt(const QPoint& point) const
{
    // Searches with the same cellRect() that painting uses, so a hit matches what is seen in
    // either layout direction. Points in the header or among the weekday names give an invalid
    // date.
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 7; ++column)
            if (cellRect(row, column).contains(point))
                return gridStart().addDays(row * 7 + column);
    return {};
}

QList<QPointF> MonthCalendar::dotCentres(const QDate& day, int count) const
{
    QList<QPointF> centres;
    const QRectF cell = dayRect(day);
    // A count of 0 has to leave here: without wrapping, perRow would be 0 and the next division
    // would divide by it.
    if (cell.isEmpty() || count == 0)
        return centres;
    const qreal step = look_.dotSize + look_.dotGap;
    // With dots of 6, a gap of 2 and a cell 60 wide, the step is 8 and int(56 / 8) = 7 dots fit in
    // a row; 10 dots then need 2 rows, of 7 and 3. At least one per row keeps the divisor above 0
    // in a narrow cell.
    const int perRow = look_.wrapDots ? std::max(1, int((cell.width() - 4) / step)) : count;
    const int rows = (count + perRow - 1) / perRow;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < count; ++i) {
        const int row = i / perRow;
        const int inRow = std::min(perRow, count - row * perRow);
        const int at = i % perRow;
        // Each row is centred by its own number of dots: 3 dots with a step of 8 stand at -8, 0
        // and 8 from the middle.
        const qreal start = cell.center().x() - inRow * step / 2 + step / 2;
        const qreal x = start + (rtl ? inRow - 1 - at : at) * step;
        // The last row stays 4 pixels above the cell's lower edge, and earlier rows are stacked
        // upwards from it.
        const qreal y = cell.bottom() - 4 - look_.dotSize / 2.0 - (rows - 1 - row) * step;
        centres.append({x, y});
    }
    return centres;
}

QPointF MonthCalendar::dotCentre(const QDate& day, int index) const
{
    const int count = markers_ && isEnabledDay(day) ? int(markers_(day).size()) : 0;
    const auto centres = dotCentres(day, count);
    return index < centres.size() ? centres[index] : QPointF();
}

// Tapping a day of a neighbouring month does not turn the page: the focus goes to the nearest day
// of the shown month, its first for an earlier day and its last for a later one.
QDate MonthCalendar::focusAfterTap(const QDate& day) const
{
    const QDate month = shownMonth();
    if (day < month)
        return month;
    if (day > month.addMonths(1).addDays(-1))
        return month.addMonths(1).addDays(-1);
    return day;
}

void MonthCalendar::showPreviousMonth()
{
    const QDate month = shownMonth().addMonths(-1);
    // Stops when the whole month lies before the range. If the range begins inside it, say on the
    // 10th, the focus goes to the 10th and not to the 1st.
    if (month.addMonths(1).addDays(-1) < first_)
        return;
    setFocusedDay(std::max(month, first_));
}

void MonthCalendar::showNextMonth()
{
    const QDate month = shownMonth().addMonths(1);
    // The first of the month becomes the focus, so it is enough that this one day is not past the
    // range.
    if (month > last_)
        return;
    setFocusedDay(month);
}

void MonthCalendar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), ColorManager::material::pureWhite);

    // Header: the month and year between the chevrons.
    QFont font = styles::dmSansFont(17, 600);
    painter.setFont(font);
    painter.setPen(ColorManager::black);
    painter.drawText(QRect(0, 0, width(), headerHeight), Qt::AlignCenter, title());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (const bool next : {false, true}) {
        const QRect box = chevronRect(next);
        const QPointF c = box.center();
        const bool pointsRight = next != rtl;
        // The offset of the tip from the middle: 4 makes the chevron point right, -4 left.
        const qreal d = pointsRight ? 4 : -4;
        QPainterPath chevron;
        chevron.moveTo(c.x() - d, c.y() - 7);
        chevron.lineTo(c.x() + d, c.y());
        chevron.lineTo(c.x() - d, c.y() + 7);
        painter.setPen(QPen(ColorManager::black, 2));
        painter.drawPath(chevron);
    }

    // Weekday names, from Sunday.
    const QLocale locale = this->locale();
    painter.setFont(styles::dmSansFont(12, 500));
    for (int column = 0; column < 7; ++column) {
        // Qt's weekday numbers start with Monday as 1, so the Sunday column needs 7; the other
        // columns match their numbers. From 6 upwards it is the weekend.
        const int weekday = column == 0 ? 7 : column;
        const QRectF cell = cellRect(0, column);
        painter.setPen(weekday >= 6 ? ColorManager::material::red : ColorManager::material::black54);
        painter.drawText(QRectF(cell.x(), headerHeight, cell.width(), weekdayHeight), Qt::AlignCenter,
                         locale.dayName(weekday, QLocale::ShortFormat));
    }

    const QDate start = gridStart();
    const QDate month = shownMonth();
    const QDate today = Clock::now().date();
    painter.setFont(styles::dmSansFont(14, 500));
    for (int i = 0; i < 42; ++i) {
        const QDate day = start.addDays(i);
        const QRectF cell = cellRect(i / 7, i % 7);
        const bool enabled = isEnabledDay(day);
        const bool inMonth = day.month() == month.month() && day.year() == month.year();
        // A cell of 60 by 58 gives min(32, 58 - 14) = 32, one of 40 by 48 gives 26. The circle
        // hangs from the top of the cell, which leaves the space below it for the dots.
        const qreal diameter = std::min<qreal>(32, std::min(cell.width(), cell.height()) - 14);
        const QRectF circle(cell.center().x() - diameter / 2, cell.top() + 4, diameter, diameter);
        // The first match wins: out of range comes before another month, and that before the
        // weekend, so a neighbouring month's Sunday is grey and not red.
        QColor number = !enabled ? ColorManager::material::grey300
            : !inMonth           ? ColorManager::material::grey
            : isWeekend(day)     ? ColorManager::material::red
                                 : ColorManager::black;
        // The selection hides the mark for today when both fall on one day, and the number keeps
        // its colour. If the look has no valid colour for the selection, today's circle can still
        // appear.
        if (enabled && selected_ && *selected_ == day && look_.selected.isValid()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(look_.selected);
            painter.drawEllipse(circle);
        } else if (day == today && look_.today.isValid()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(look_.today);
            painter.drawEllipse(circle);
            number = ColorManager::material::pureWhite;
        }
        painter.setPen(number);
        painter.drawText(circle, Qt::AlignCenter, locale.toString(day.day()));
        if (hasFocus() && day == focused_) {
            painter.setPen(QPen(ColorManager::mainColor, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(cell.adjusted(2, 2, -2, -2), 6, 6);
        }
        if (!enabled || !markers_)
            continue;
        const QList<Marker> markers = markers_(day);
        const auto centres = dotCentres(day, int(markers.size()));
        painter.setPen(Qt::NoPen);
        for (int m = 0; m < markers.size(); ++m) {
            painter.setBrush(markers[m].color);
            painter.drawEllipse(centres[m], look_.dotSize / 2.0, look_.dotSize / 2.0);
        }
    }
}

void MonthCalendar::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // The chevrons act on the press itself and start no hold timer. The header lies above the
    // grid, so these tests cannot take a press meant for a day.
    if (event->button() == Qt::LeftButton && chevronRect(false).contains(point)) {
        showPreviousMonth();
        return;
    }
    if (event->button() == Qt::LeftButton && chevronRect(true).contains(point)) {
        showNextMonth();
        return;
    }
    const QDate day = dayAt(point);
    if (!isEnabledDay(day))
        return;
    // The right button reports a long press at once, without waiting for the timer.
    if (event->button() == Qt::RightButton) {
        emit dayLongPressed(day, focused_);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Nothing is reported yet. A release on the same day makes this a tap; the timer makes it a
    // long press if it fires first.
    pressed_ = day;
    held_ = false;
    // Only one hold may be pending, so a second press drops the first timer. An id of 0 means that
    // none is running.
    if (holdTimer_)
        killTimer(holdTimer_);
    holdTimer_ = startTimer(holdMilliseconds);
}

void MonthCalendar::mouseReleaseEvent(QMouseEvent* event)
{
    if (holdTimer_) {
        killTimer(holdTimer_);
        holdTimer_ = 0;
    }
    // The pressed day is cleared before any signal goes out. Sliding to another day before the
    // release cancels the tap, and so does a long press already reported.
    const QDate day = pressed_;
    pressed_ = QDate();
    if (held_ || !day.isValid() || event->button() != Qt::LeftButton || dayAt(event->position().toPoint()) != day)
        return;
    const QDate focus = focusAfterTap(day);
    // Setting the member directly is enough: focusAfterTap() stays within the shown month, so the
    // title does not change.
    focused_ = focus;
    update();
    emit dayTapped(day, focus);
}

void MonthCalendar::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != holdTimer_)
        return QWidget::timerEvent(event);
    // Qt's timers repeat, so this one is stopped before the signal; a slot that runs its own event
    // loop would otherwise be called again. held_ keeps the release from counting as a tap.
    killTimer(holdTimer_);
    holdTimer_ = 0;
    held_ = true;
    if (pressed_.isValid())
        emit dayLongPressed(pressed_, focused_);
}

void MonthCalendar::wheelEvent(QWheelEvent* event)
{
    // Up and down belong to the page the calendar stands in.
    if (std::abs(event->angleDelta().x()) <= std::abs(event->angleDelta().y())) {
        event->ignore();
        return;
    }
    // Sideways is a swipe: towards the end (leftwards in a left-to-right layout) shows the next month,
    // one whole wheel step (120) per month.
    const int towardsEnd = layoutDirection() == Qt::RightToLeft ? event->angleDelta().x() : -event->angleDelta().x();
    // Small steps from a touchpad add up between events: three of 50 make 150, which turns one
    // month and keeps 30 for the next event. At the end of the range whole steps are used up
    // without effect.
    sideways_ += towardsEnd;
    for (; sideways_ >= QWheelEvent::DefaultDeltasPerStep; sideways_ -= QWheelEvent::DefaultDeltasPerStep)
        showNextMonth();
    for (; sideways_ <= -QWheelEvent::DefaultDeltasPerStep; sideways_ += QWheelEvent::DefaultDeltasPerStep)
        showPreviousMonth();
    event->accept();
}

bool MonthCalendar::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QDate day = dayAt(help->pos());
        if (isEnabledDay(day) && markers_) {
            const QList<Marker> markers = markers_(day);
            const auto centres = dotCentres(day, int(markers.size()));
            // A dot answers within its full size from the centre, twice its radius, so it is
            // easier to hit. Where dots stand close together, the first marker in range with a
            // tooltip wins.
            for (int m = 0; m < markers.size(); ++m)
                if (QLineF(centres[m], help->pos()).length() <= look_.dotSize && !markers[m].tooltip.isEmpty()) {
                    QToolTip::showText(help->globalPos(), ui::toolTipText(markers[m].tooltip), this);
                    return true;
                }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}
