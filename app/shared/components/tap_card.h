#pragma once
// A card that acts as one button: a left click inside it, Return, Enter or Space report tapped(). It is
// in the Tab order, draws a ring while focused, and is read as a button named by the texts on it
// unless it is given a name.

#include <QFrame>

class TapCard final : public QFrame {
    Q_OBJECT
public:
    explicit TapCard(QWidget* parent = nullptr);

signals:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
