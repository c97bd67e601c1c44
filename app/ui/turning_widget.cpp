/*
 * An endless animation runs from 0 to 360 while the widget is shown, and each new value asks for a
 * repaint, for which angle() gives the current turn.
 */
#include "ui/turning_widget.h"

#include <QVariantAnimation>

TurningWidget::TurningWidget(int diameter, std::chrono::milliseconds period, QWidget* parent)
    : QWidget(parent)
    , diameter_(diameter)
    , turn_(new QVariantAnimation(this))
{
    setFixedSize(diameter, diameter);
    setAccessibleName(QStringLiteral("Loading"));
    turn_->setStartValue(0);
    turn_->setEndValue(360);
    turn_->setDuration(int(period.count()));
    turn_->setLoopCount(-1);
    connect(turn_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

int TurningWidget::angle() const
{
    return turn_->currentValue().toInt();
}

void TurningWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    turn_->start();
}

void TurningWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Left running, the endless loop would keep asking a hidden widget to repaint.
    turn_->stop();
}
