#pragma once
// A small turning arc in a given colour, shown while something loads.

#include <QColor>
#include <QWidget>

class QPainter;
class QVariantAnimation;

class ChatSpinner final : public QWidget {
    Q_OBJECT
public:
    ChatSpinner(QColor color, int diameter, QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(diameter_, diameter_); }

    // Draws the arc at a turn angle (degrees) inside the square; shared with views that paint it.
    static void paintArc(QPainter& painter, const QRectF& square, const QColor& color, int angle);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor color_;
    int diameter_;
    int angle_ = 0;
    QVariantAnimation* turn_;
};
