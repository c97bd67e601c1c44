#pragma once
// A small turning arc in a given colour, shown while something loads.

#include "ui/turning_widget.h"

#include <QColor>

class QPainter;

class ChatSpinner final : public TurningWidget {
    Q_OBJECT
public:
    ChatSpinner(QColor color, int diameter, QWidget* parent = nullptr);

    // Draws the arc at a turn angle (degrees) inside the square; shared with views that paint it.
    static void paintArc(QPainter& painter, const QRectF& square, const QColor& color, int angle);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};
