#pragma once
// Room and member avatars: the initials rule and a round avatar that draws them.

#include <QColor>
#include <QString>
#include <QWidget>

// The initials of a room or user name: the trimmed text split at runs of white space; the first
// character of the first word, upper-cased, then, with two words or more, that of the last word. "R"
// when nothing is left.
QString getRoomInitials(const QString& name);

// A filled circle with a short text in the middle, and optionally a star badge at its lower end corner.
class ChatAvatar final : public QWidget {
    Q_OBJECT
public:
    ChatAvatar(QString text, int diameter, QColor background, QColor foreground, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    void setBadge(bool star);
    bool hasBadge() const { return badge_; }
    QSize sizeHint() const override { return QSize(diameter_, diameter_); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    int diameter_;
    QColor background_;
    QColor foreground_;
    bool badge_ = false;
};
