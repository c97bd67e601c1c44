#pragma once
// Short notices in a rounded box near the bottom of the window; they do not take input. A toast takes
// at most a few lines: a longer text is shown cut at the end of its last line, with "…", whatever its size.

#include "ui/notice_owner.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <chrono>

class QLabel;
class QTimer;

namespace ui {

struct ToastStyle {
    QColor background;
    QColor textColor;
    int fontPixelSize = 16;
    std::chrono::milliseconds duration = std::chrono::seconds(5);
};

// Shows the toast on the process root, owned by the screen on top and the signed-in user (see
// NoticeOwner); a new toast replaces the one on screen. Does nothing when there is no root.
void showToast(const QString& text, const ToastStyle& style);

class Toast final : public QWidget {
    Q_OBJECT
public:
    explicit Toast(QWidget* parent);
    void show(const QString& text, const ToastStyle& style, NoticeOwner owner = {});
    // Hides the toast when it gives way to a notice of `newer`.
    void giveWay(const NoticeOwner& newer, bool newerReplacesOwn = false);
    // The text as shown (cut to fit the toast); empty when none is shown.
    QString text() const;
    bool isShowing() const;

signals:
    void shown(const QString& text); // the text as shown

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(class QPaintEvent* event) override;

private:
    void place();
    QString text_; // as given
    QColor background_;
    QLabel* label_ = nullptr;
    QTimer* timer_ = nullptr;
    NoticeOwner owner_;
};

} // namespace ui
