/*
 * Mouse and keyboard handlers end in the same signal, while focus changes only request the repaint
 * in which paintEvent decides on the ring.
 */
#include "shared/components/tap_card.h"

#include "shared/network/styles/colors.h"
#include "ui/accessibility.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

TapCard::TapCard(QWidget* parent)
    : QFrame(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    ui::a11y::actsAs(this);
}

void TapCard::mouseReleaseEvent(QMouseEvent* event)
{
    // A widget pressed on gets the release even when the pointer has left it, so dragging off
    // cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
    QFrame::mouseReleaseEvent(event);
}

void TapCard::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit tapped();
        return;
    }
    QFrame::keyPressEvent(event);
}

void TapCard::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ColorManager::mainColor, 2));
    painter.setBrush(Qt::NoBrush);
    // Inset by half the pen's width of 2, so the stroke isn't clipped at the edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
}

void TapCard::focusInEvent(QFocusEvent* event)
{
    QFrame::focusInEvent(event);
    update();
}

void TapCard::focusOutEvent(QFocusEvent* event)
{
    QFrame::focusOutEvent(event);
    update();
}

void TapCard::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // The property marks a name made here, which each show rebuilds from the current texts; a
    // caller's name stays.
    if (accessibleName().isEmpty() || property("tapCardName").toBool()) {
        setAccessibleName(ui::a11y::labelTexts(this));
        setProperty("tapCardName", true);
    }
}
