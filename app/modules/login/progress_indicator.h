#pragma once
// A circular progress indicator: a turning arc in the main colour (or another, set with setColor).

#include "ui/turning_widget.h"

#include <QColor>

#include <optional>

class ProgressIndicator final : public TurningWidget {
public:
    explicit ProgressIndicator(QWidget* parent = nullptr, int diameter = 36);
    // The loaded fraction (0…1): the arc shows it instead of turning; none: it turns.
    void setFraction(std::optional<double> fraction);
    std::optional<double> fraction() const { return fraction_; }
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<double> fraction_;
    QColor color_;
};
