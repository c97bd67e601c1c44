/*
 * Paints the loading arc. With a fraction set, the arc covers that share of the circle; without
 * one it is a 270° arc whose start follows the base class's angle. The setters store the value and
 * ask for a repaint.
 */
#include "modules/login/progress_indicator.h"

#include "shared/network/styles/colors.h"

#include <QPainter>

#include <algorithm>

ProgressIndicator::ProgressIndicator(QWidget* parent, int diameter)
    : TurningWidget(diameter, std::chrono::milliseconds(1200), parent)
    , color_(ColorManager::mainColor)
{
}

void ProgressIndicator::setColor(const QColor& color)
{
    color_ = color;
    update();
}

void ProgressIndicator::setFraction(std::optional<double> fraction)
{
    if (fraction)
        fraction = std::clamp(*fraction, 0.0, 1.0);
    fraction_ = fraction;
    update();
}

void ProgressIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int stroke = qMax(3, diameter() / 9);
    p.setPen(QPen(color_, stroke, Qt::SolidLine, Qt::RoundCap));
    const QRectF box = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    if (fraction_) {
        // From the top, clockwise (mirrored in Arabic).
        const int span = int(*fraction_ * 360 * 16);
        // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock: 90 * 16
        // is the top, and a fraction of 0.25 gives a span of 1440.
        p.drawArc(box, 90 * 16, layoutDirection() == Qt::RightToLeft ? span : -span);
        return;
    }
    p.drawArc(box, -angle() * 16, 270 * 16);
}
