#pragma once
// The half-ring gauge of the dashboard cards: the share of new items against overdue ones, animated
// towards each new value, with the total under it.

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

class QLabel;
class QPainter;

// Paints the gauge on a canvas whose bottom edge carries the centre of the ring.
class OptimizedChartPainter {
public:
    double percentage = 0;
    QColor progressColor;
    QColor trackColor;
    double strokeWidth = 12;

    void paint(QPainter& painter, QSizeF size) const;
    bool shouldRepaint(const OptimizedChartPainter& oldDelegate) const;

    // The text in the ring: the percentage × 100 rounded half away from zero, followed by "%".
    static QString percentageText(double percentage);

private:
    void _drawPercentageText(QPainter& painter, QPointF centre, double radius) const;
};

class PercentageChart final : public QWidget {
    Q_OBJECT
public:
    // `percentage` 1.0 fills the half ring; `total` is shown under the gauge.
    explicit PercentageChart(double percentage, int total, QWidget* parent = nullptr);

    // Takes new values. A changed percentage runs the animation again, from the old percentage to the
    // new one; an unchanged one only shows the new total.
    void setValues(double percentage, int total);

    double percentage() const { return percentage_; }
    int total() const { return total_; }
    // The painter of the gauge at the present step of the animation.
    const OptimizedChartPainter& painter() const;
    QVariantAnimation& animation() { return _animation; }

    static constexpr QSize gaugeSize{80, 50};

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double percentage_;
    int total_;
    // 1200 ms along an ease-out cubic curve, from the start value to `percentage_`.
    QVariantAnimation _animation;
    class GaugeCanvas* gauge_;
    QLabel* totalLabel_;
};
