/*
 * Paints a label line and a bold value line straight onto the widget, without child widgets. The
 * size hints and the painting measure with the same two font helpers and the same gap, so fonts
 * and spacing must be changed there to keep both in step. Text is shortened only while painting;
 * the stored strings stay whole for the width hint and the accessible description.
 */
#include "widgets/formFields/text_custom_field.h"

#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int spacing = 2;
QFont labelFont()
{
    return styles::dmSansFont(12);
}
QFont valueFont()
{
    return styles::dmSansFont(14, 700);
}
// Each text keeps its own direction (an English value stays whole in an Arabic layout).
int directionOf(const QString& text)
{
    return text.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
}
} // namespace

TextCustomfield::TextCustomfield(QString label, QString value, QWidget* parent)
    : QWidget(parent)
    , label_(std::move(label))
    , value_(std::move(value))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(label_);
    setAccessibleDescription(value_);
}

void TextCustomfield::setValue(const QString& value)
{
    value_ = value;
    setAccessibleDescription(value_);
    // A new value can change the hinted width, so the layout is told as well as the painter.
    updateGeometry();
    update();
}

QSize TextCustomfield::sizeHint() const
{
    const QFontMetrics label(labelFont());
    const QFontMetrics value(valueFont());
    return QSize(std::max(label.horizontalAdvance(label_), value.horizontalAdvance(value_)), label.height() + spacing + value.height());
}

QSize TextCustomfield::minimumSizeHint() const
{
    // The width may shrink to that of two ellipses, since painting elides the text; the height may
    // not, as both lines are still drawn.
    return QSize(QFontMetrics(valueFont()).horizontalAdvance(QStringLiteral("…")) * 2, sizeHint().height());
}

void TextCustomfield::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The start edge, whatever the direction of the text itself.
    const int start = Qt::AlignAbsolute | Qt::AlignVCenter | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    const QFontMetrics labelMetrics(labelFont());
    const QFontMetrics valueMetrics(valueFont());
    const QRect labelLine(0, 0, width(), labelMetrics.height());
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: a label 15 high ends at
    // row 14 and the value starts at 17, which matches the height in sizeHint().
    const QRect valueLine(0, labelLine.bottom() + 1 + spacing, width(), valueMetrics.height());

    painter.setPen(ColorManager::material::black54);
    painter.setFont(labelFont());
    painter.drawText(labelLine, start | directionOf(label_), labelMetrics.elidedText(label_, Qt::ElideRight, width()));
    painter.setPen(ColorManager::black);
    painter.setFont(valueFont());
    painter.drawText(valueLine, start | directionOf(value_), valueMetrics.elidedText(value_, Qt::ElideRight, width()));
}
