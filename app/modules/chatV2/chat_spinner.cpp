/*
 * Paints a three-quarter arc that makes one turn a second, with TurningWidget supplying the angle.
 * The drawing itself is a static function, so other views can paint the same arc without creating
 * a widget.
 */
#include "modules/chatV2/chat_spinner.h"

#include <QPainter>

ChatSpinner::ChatSpinner(QColor color, int diameter, QWidget* parent)
    : TurningWidget(diameter, std::chrono::milliseconds(1000), parent)
    , color_(color)
{
}

void ChatSpinner::paintArc(QPainter& painter, const QRectF& square, const QColor& color, int angle)
{
    // A tenth of the width, but at least 2: a 36 pixel square gets a pen of 3.6.
    const qreal pen = std::max<qreal>(2.0, square.width() / 10.0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, pen, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock, so the minus
    // sign makes the arc turn clockwise. The inset of half a pen keeps the stroke inside the
    // square.
    painter.drawArc(square.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2), -angle * 16, 270 * 16);
    painter.restore();
}

void ChatSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintArc(painter, QRectF(rect()), color_, angle());
}
