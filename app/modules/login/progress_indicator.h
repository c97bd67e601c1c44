#pragma once
// A circular progress indicator: a turning arc in the main colour.

#include <QWidget>

#include <optional>

class QVariantAnimation;

class ProgressIndicator final : public QWidget {
public:
    explicit ProgressIndicator(QWidget* parent = nullptr, int diameter = 36);
    QSize sizeHint() const override;
    // The loaded fraction (0…1): the arc shows it instead of turning; none: it turns.
    void setFraction(std::optional<double> fraction);
    std::optional<double> fraction() const { return fraction_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int diameter_;
    QVariantAnimation* turn_ = nullptr;
    std::optional<double> fraction_;
};
