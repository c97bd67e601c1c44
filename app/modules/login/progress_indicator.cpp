#include "modules/login/progress_indicator.h"

#include "shared/network/styles/colors.h"

#include <QPainter>

#include <algorithm>
#include <QVariantAnimation>

ProgressIndicator::ProgressIndicator(QWidget* parent, int diameter)
    : QWidget(parent)
    , diameter_(diameter)
    , turn_(new QVariantAnimation(this))
{
    setFixedSize(diameter_, diameter_);
    setAccessibleName(QStringLiteral("Loading"));
    turn_->setStartValue(0);
    turn_->setEndValue(360);
    turn_->setDuration(1200);
    turn_->setLoopCount(-1);
    connect(turn_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

QSize ProgressIndicator::sizeHint() const
{
    return {diameter_, diameter_};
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
    const int stroke = qMax(3, diameter_ / 9);
    p.setPen(QPen(ColorManager::mainColor, stroke, Qt::SolidLine, Qt::RoundCap));
    const QRectF box = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    if (fraction_) {
        // From the top, clockwise (mirrored in Arabic).
        const int span = int(*fraction_ * 360 * 16);
        p.drawArc(box, 90 * 16, layoutDirection() == Qt::RightToLeft ? span : -span);
        return;
    }
    const int angle = turn_->currentValue().toInt();
    p.drawArc(box, -angle * 16, 270 * 16);
}

void ProgressIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    turn_->start();
}

void ProgressIndicator::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    turn_->stop();
}
