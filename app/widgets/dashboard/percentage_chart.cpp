/*
 * Draws a half-ring gauge and moves it smoothly towards each new value. The constructor and
 * setValues start a QVariantAnimation, each step hands an interpolated percentage to the canvas,
 * and the canvas repaints only if its painter reports a difference. The surrounding widget paints
 * the shadow and a white box beneath the canvas. The total in the label below changes at once and
 * takes no part in the animation.
 */
#include "widgets/dashboard/percentage_chart.h"

#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/style_roles.h"
#include "ui/text.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace {

// Serves as the layout margin and as the reach of the widest shadow ring, so the shadow at the
// sides of the gauge just fits inside the widget.
constexpr int shadowRoom = 6;

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

// The arc of `sweepDegrees` clockwise from the left end of the circle inscribed in `square`.
QPainterPath arcFromLeft(const QRectF& square, double sweepDegrees)
{
    QPainterPath path;
    // Without this move the path would begin at (0, 0) and arcTo would draw a straight line from
    // there to the arc.
    path.arcMoveTo(square, 180);
    path.arcTo(square, 180, -sweepDegrees); // Qt counts angles anticlockwise
    return path;
}

} // namespace

void OptimizedChartPainter::paint(QPainter& painter, QSizeF size) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The centre lies on the bottom edge, and half a stroke is taken off the radius so that the
    // ring is not clipped at the sides. On the 80 × 50 canvas with stroke 12 the centre is (40,
    // 50), the radius 34, and the ring's outer edge reaches up to y = 10.
    const QPointF centre(size.width() / 2, size.height());
    const double radius = size.width() / 2 - strokeWidth / 2;
    const QRectF square(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);

    QPen pen(withOpacity(trackColor, 0.2), strokeWidth, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(arcFromLeft(square, 180));

    // Zero, negative and not-a-number values fail this test and leave the bare track. 0.5 sweeps
    // 90° to the top of the ring and 1.0 the whole half; 1.5 sweeps 270°, of which the part below
    // the centre falls outside the canvas.
    if (percentage > 0) {
        QLinearGradient shade(square.topLeft(), square.bottomRight());
        shade.setColorAt(0, progressColor);
        shade.setColorAt(1, withOpacity(progressColor, 0.7));
        // Only the brush changes, so the progress keeps the width and round ends of the track and
        // covers it exactly.
        pen.setBrush(shade);
        painter.setPen(pen);
        // Past a whole turn the ring looks the same; drawing it once keeps huge values cheap.
        painter.drawPath(arcFromLeft(square, std::min(percentage * 180.0, 360.0)));
    }
    _drawPercentageText(painter, centre, radius);
    painter.restore();
}

QString OptimizedChartPainter::percentageText(double percentage)
{
    // 0.125 becomes 12.5 and then "13%". The 'f' format keeps large values out of exponent
    // notation.
    return QString::number(std::round(percentage * 100), 'f', 0) + u'%';
}

void OptimizedChartPainter::_drawPercentageText(QPainter& painter, QPointF centre, double radius) const
{
    QFont font = styles::dmSansFont(12, 700);
    // The text is a quarter of the radius high, which replaces the 12 asked for above. Points are
    // used because they may be fractional, while QFont takes whole pixels only: radius 34 gives
    // 8.5 pixels, or 6.375 points at 96 dpi.
    const double pixelSize = 0.25 * radius;
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    font.setPointSizeF(pixelSize * 72.0 / dpi);
    painter.setFont(font);
    painter.setPen(progressColor);
    painter.setLayoutDirection(Qt::LeftToRight);
    const QPointF textCentre(centre.x(), centre.y() - 0.4 * radius);
    const QRectF box(textCentre - QPointF(radius, pixelSize), QSizeF(2 * radius, 2 * pixelSize));
    painter.drawText(box, Qt::AlignCenter, percentageText(percentage));
}

// Colours are not compared, so a change of colour alone does not count as a difference.
bool OptimizedChartPainter::shouldRepaint(const OptimizedChartPainter& oldDelegate) const
{
    // A value that is not a number never equals anything, so it always repaints.
    return !(oldDelegate.percentage == percentage) || !(oldDelegate.strokeWidth == strokeWidth);
}

// The 80 × 50 canvas of the gauge. It repaints only when the painter says so.
class GaugeCanvas : public QWidget {
public:
    explicit GaugeCanvas(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(PercentageChart::gaugeSize);
        painter_.progressColor = ColorManager::mainColor;
        painter_.trackColor = ColorManager::mainColorDark;
        painter_.strokeWidth = 12;
    }

    const OptimizedChartPainter& chartPainter() const { return painter_; }

    void showValue(double value)
    {
        // The new value goes into a copy first, because the comparison needs the old and the new
        // painter side by side.
        OptimizedChartPainter next = painter_;
        next.percentage = value;
        const bool repaint = next.shouldRepaint(painter_);
        painter_ = next;
        if (repaint)
            update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter_.paint(painter, QSizeF(size()));
    }

private:
    OptimizedChartPainter painter_;
};

PercentageChart::PercentageChart(double percentage, int total, QWidget* parent)
    : QWidget(parent)
    , percentage_(percentage)
    , total_(total)
    , gauge_(new GaugeCanvas(this))
    , totalLabel_(ui::plainLabel({}, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(shadowRoom, shadowRoom, shadowRoom, 0);
    column->setSpacing(shadowRoom);
    column->addWidget(gauge_, 0, Qt::AlignHCenter);
    column->addWidget(totalLabel_, 0, Qt::AlignHCenter);
    // The widget follows the size hint of its layout, so a longer total can widen it.
    column->setSizeConstraint(QLayout::SetFixedSize);

    totalLabel_->setFont(styles::dmSansFont(16, 700));
    ui::setRole(totalLabel_, "dashboard-text");
    totalLabel_->setText(QString::number(total_));

    _animation.setDuration(1200);
    _animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { gauge_->showValue(value.toDouble()); });
    // Start and end must both hold a double, as QVariantAnimation interpolates between values of
    // one type; a plain 0 would be an int.
    _animation.setStartValue(0.0);
    _animation.setEndValue(percentage_);
    _animation.start();
}

void PercentageChart::setValues(double percentage, int total)
{
    total_ = total;
    totalLabel_->setText(QString::number(total_));
    if (percentage == percentage_)
        return;
    // The run starts from the previous target, not from the value on screen: if 0.5 arrives while
    // the gauge is still on its way to 0.8, the new run begins at 0.8.
    const double old = percentage_;
    percentage_ = percentage;
    _animation.stop();
    _animation.setStartValue(old);
    _animation.setEndValue(percentage_);
    _animation.start();
}

const OptimizedChartPainter& PercentageChart::painter() const
{
    return gauge_->chartPainter();
}

void PercentageChart::paintEvent(QPaintEvent*)
{
    // The soft shadow around the gauge's box.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF box = QRectF(gauge_->geometry());
    // The rings go from the largest to the smallest and lie over each other, with alpha rising
    // from 4 at step 6 to 14 at step 1, so the shadow is darkest near the box. Each ring is
    // shifted down by 2 pixels.
    for (int step = shadowRoom; step > 0; --step) {
        painter.setBrush(QColor(0, 0, 0, 4 + 2 * (shadowRoom - step)));
        painter.drawRoundedRect(box.adjusted(-step, -step + 2, step, step + 2), step + 2, step + 2);
    }
    // Covers the inner part of the shadow. The canvas is a child widget and is painted afterwards,
    // on top of this white.
    painter.setBrush(ColorManager::white);
    painter.drawRoundedRect(box, 2, 2);
}
