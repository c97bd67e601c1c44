#pragma once
// A card that acts as one button: a left click inside it, Return, Enter or Space report tapped().

#include <QFrame>

class TapCard : public QFrame {
    Q_OBJECT
public:
    explicit TapCard(QWidget* parent = nullptr);

signals:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
