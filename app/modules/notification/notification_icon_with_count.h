#pragma once
// The bell with the unread-count badge. It has no tap action of its own: its host wraps it in a
// button (the screen bars open the notification drawer with it).

#include <QWidget>

class NotificationIconWithCount final : public QWidget {
    Q_OBJECT
public:
    explicit NotificationIconWithCount(int count = 0, QWidget* parent = nullptr);

    int count() const { return count_; }
    void setCount(int count);

    // The text of the badge for a count: none for 0, the number up to 99, "99+" above.
    static QString badgeText(int count);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int count_ = 0;
};
