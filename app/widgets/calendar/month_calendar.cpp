#include "widgets/calendar/month_calendar.h"

#include "core/clock.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/text.h"

#include <QHelpEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int headerHeight = 44;
constexpr int weekdayHeight = 28;
constexpr int holdMilliseconds = 500;

bool isWeekend(const QDate& day)
{
    return day.dayOfWeek() == Qt::Saturday || day.dayOfWeek() == Qt::Sunday;
}

} // namespace

MonthCalendar::MonthCalendar(QWidget* parent)
    : QWidget(parent)
    , first_(2000, 1, 1)
    , last_(2100, 1, 1)
    , focused_(Clock::now().date())
{
    setObjectName(QStringLiteral("monthCalendar"));
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Calendar"));
}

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
    focused_ = day;
    setAccessibleDescription(title());
    update();
}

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

void MonthCalendar::setMarkers(std::function<QList<Marker>(const QDate&)> markers)
{
    markers_ = std::move(markers);
    update();
}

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
    return {420, headerHeight + weekdayHeight + 6 * 58};
}

QSize MonthCalendar::minimumSizeHint() const
{
    return {280, headerHeight + weekdayHeight + 6 * 48};
}

QDate MonthCalendar::gridStart() const
{
    const QDate first = shownMonth();
    return first.addDays(-(first.dayOfWeek() % 7)); // back to Sunday
}

QRectF MonthCalendar::cellRect(int row, int column) const
{
    const qreal width = qreal(this->width()) / 7;
    const qreal height = qreal(this->height() - headerHeight - weekdayHeight) / 6;
    const int shown = layoutDirection() == Qt::RightToLeft ? 6 - column : column;
    return {shown * width, headerHeight + weekdayHeight + row * height, width, height};
}

QRect MonthCalendar::chevronRect(bool next) const
{
    const bool right = next != (layoutDirection() == Qt::RightToLeft);
    return right ? QRect(width() - 44, 0, 44, headerHeight) : QRect(0, 0, 44, headerHeight);
}

QRect MonthCalendar::dayRect(const QDate& day) const
{
    const qint64 offset = gridStart().daysTo(day);
    if (offset < 0 || offset >= 42)
        return {};
    return cellRect(int(offset / 7), int(offset % 7)).toRect();
}

QDate MonthCalendar::dayAt(const QPoint& point) const
{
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
    if (cell.isEmpty() || count == 0)
        return centres;
    const qreal step = look_.dotSize + look_.dotGap;
    const int perRow = look_.wrapDots ? std::max(1, int((cell.width() - 4) / step)) : count;
    const int rows = (count + perRow - 1) / perRow;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < count; ++i) {
        const int row = i / perRow;
        const int inRow = std::min(perRow, count - row * perRow);
        const int at = i % perRow;
        const qreal start = cell.center().x() - inRow * step / 2 + step / 2;
        const qreal x = start + (rtl ? inRow - 1 - at : at) * step;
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
    if (month.addMonths(1).addDays(-1) < first_)
        return;
    setFocusedDay(std::max(month, first_));
}

void MonthCalendar::showNextMonth()
{
    const QDate month = shownMonth().addMonths(1);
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
        const qreal diameter = std::min<qreal>(32, std::min(cell.width(), cell.height()) - 14);
        const QRectF circle(cell.center().x() - diameter / 2, cell.top() + 4, diameter, diameter);
        QColor number = !enabled ? ColorManager::material::grey300
                        : !inMonth ? ColorManager::material::grey
                        : isWeekend(day) ? ColorManager::material::red
                                         : ColorManager::black;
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
    if (event->button() == Qt::RightButton) {
        emit dayLongPressed(day, focused_);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = day;
    held_ = false;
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
    const QDate day = pressed_;
    pressed_ = QDate();
    if (held_ || !day.isValid() || event->button() != Qt::LeftButton || dayAt(event->position().toPoint()) != day)
        return;
    const QDate focus = focusAfterTap(day);
    focused_ = focus;
    update();
    emit dayTapped(day, focus);
}

void MonthCalendar::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != holdTimer_)
        return QWidget::timerEvent(event);
    killTimer(holdTimer_);
    holdTimer_ = 0;
    held_ = true;
    if (pressed_.isValid())
        emit dayLongPressed(pressed_, focused_);
}

void MonthCalendar::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (delta > 0)
        showPreviousMonth();
    else if (delta < 0)
        showNextMonth();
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
