#pragma once
// What the entity lists (vendors, services, contacts, employees, teams) and their screens share: reading
// values of a record as the cards and details show them, card texts and frames, the scrolling page of a
// details screen or form, captions, bordered boxes and the send button that a progress ring replaces
// while a form saves.

#include <boost/json/fwd.hpp>

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class CustomContainerBorder;

namespace components {
std::function<std::optional<QString>(const QString& text)> required(QString message);
}

namespace entity {

// json::textOr under the older name: `fallback` when the key is absent, null or an empty text.
QString textOr(const boost::json::object& record, const char* key, const QString& fallback);
// The part of a date-time text before its first "T"; empty when the key is absent or null.
QString datePart(const boost::json::object& record, const char* key);
// "yyyy-MM-dd" of a date-time text as written (no conversion to local time); empty when the value is
// not a date-time text.
QString dateOfDateTime(const boost::json::value* value);

// A screen of a bar over a scrolling column (white unless given); answers the column.
QVBoxLayout* scrollingPage(QWidget* screen, QWidget* bar, const QString& objectName, int margin = 16, const QColor& background = QColor());
// A row with one widget at each end, the first taking the room left.
QWidget* pairRow(QWidget* start, QWidget* end);
// A form check that refuses only the empty text, with the message (components::required).
using components::required;

// A plain one-line label.
QLabel* label(const QString& text, int pixelSize, int weight = 400, const QColor& color = QColor());
// A box with a 1-pixel border and a small grey caption over its content, which fills the box's width
// unless an alignment across is given.
CustomContainerBorder* box(const QString& caption, QWidget* content, const QColor& border, Qt::Alignment across = {});

// A one-line label that cuts its text with an ellipsis to the width it is given.
class ElidedLabel final : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    void setFullText(const QString& text);
    const QString& fullText() const { return full_; }
    QLabel* label() const { return label_; }
    void setAlignment(Qt::Alignment alignment);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();
    QLabel* label_;
    Qt::Alignment alignment_ = Qt::AlignLeading | Qt::AlignVCenter;
    QString full_;
};

// A card's one-line text: font size and weight, at most `maxWidth` wide, named for tests and styles.
ElidedLabel* cardText(QWidget* parent, int pixelSize, int weight, int maxWidth, const QString& objectName);

// The frame of a list card: a rounded box drawn inside an outer margin, filled and outlined (no outline
// when the border colour is invalid), with a faint shadow under it for an elevation above 0.
class RecordCard : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QColor fill;
        QColor border; // invalid: no line
        int radius = 12;
        int outside = 0; // space around the box
        int elevation = 0;
    };
    explicit RecordCard(QWidget* parent = nullptr);
    void setLook(const Look& look);
    const Look& look() const { return look_; }

protected:
    // Lays the card out again after a bind (a pooled card may be bound while hidden).
    void relayout();
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
};

// The full-width send button of a form; while the form saves a progress ring stands in its place, so a
// second press cannot start a second save.
class SendButton final : public QWidget {
    Q_OBJECT
public:
    SendButton(const QString& text, std::function<void()> onPress, QWidget* parent = nullptr);
    void setSaving(bool saving);
    bool isSaving() const { return saving_; }
    QPushButton* button() const { return button_; }

private:
    QPushButton* button_;
    QWidget* ring_;
    bool saving_ = false;
};

} // namespace entity
