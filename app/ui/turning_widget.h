#pragma once
// The frame of a loading indicator: a square widget, named "Loading" for assistive technology, whose arc
// turns a full circle every `period` while the widget is shown; the indicator paints the arc.

#include <QWidget>

#include <chrono>

class QVariantAnimation;

class TurningWidget : public QWidget {
public:
    QSize sizeHint() const override { return {diameter_, diameter_}; }

protected:
    TurningWidget(int diameter, std::chrono::milliseconds period, QWidget* parent);
    // The arc's turn in degrees.
    int angle() const;
    int diameter() const { return diameter_; }

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int diameter_;
    QVariantAnimation* turn_;
};
