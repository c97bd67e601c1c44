#include "modules/chatV2/chat_spinner.h"

#include <QPainter>
#include <QVariantAnimation>

ChatSpinner::ChatSpinner(QColor color, int diameter, QWidget* parent)
    : QWidget(parent)
    , color_(color)
    , diameter_(diameter)
    , turn_(new QVariantAnimation(this))
{
    setFixedSize(diameter, diameter);
    setAccessibleName(QStringLiteral("Loading"));
    turn_->setStartValue(0);
    turn_->setEndValue(360);
    turn_->setDuration(1000);
    turn_->setLoopCount(-1);
    connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        angle_ = value.toInt();
        update();
    });
}

void ChatSpinner::paintArc(QPainter& painter, const QRectF& square, const QColor& color, int angle)
{
    const qreal pen = std::max<qreal>(2.0, square.width() / 10.0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, pen, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(square.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2), -angle * 16, 270 * 16);
    painter.restore();
}

void ChatSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintArc(painter, QRectF(rect()), color_, angle_);
}

void ChatSpinner::showEvent(QShowEvent*)
{
    turn_->start();
}

void ChatSpinner::hideEvent(QHideEvent*)
{
    turn_->stop();
}
