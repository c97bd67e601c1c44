#pragma once
// A bordered section box: an optional small caption above its content.

#include <QColor>
#include <QFrame>
#include <QString>

#include <optional>

class CustomContainerBorder final : public QFrame {
    Q_OBJECT
public:
    struct Options {
        QColor borderColor;                                        // the 1-pixel border
        Qt::Alignment crossAxisAlignment = Qt::AlignLeading;       // caption and content across the column
        Qt::Alignment alignment = Qt::AlignTop | Qt::AlignLeading; // the column in the box
        std::optional<QString> caption;
        QWidget* child = nullptr; // taken over
        int width = 0;            // 0: as wide as the layout gives
    };

    explicit CustomContainerBorder(Options options, QWidget* parent = nullptr);

    QWidget* child() const { return child_; }

protected:
    void paintEvent(class QPaintEvent* event) override;

private:
    QWidget* child_;
    QColor borderColor_;
};
