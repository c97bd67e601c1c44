#pragma once
// Small pieces shared by the chat screens: the confirmation dialog, the floating snack bar and the fade
// of a list whose first entries arrive.

#include <QColor>
#include <QEasingCurve>
#include <QIcon>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

class QGraphicsOpacityEffect;
class QHBoxLayout;
class QToolButton;
class QVariantAnimation;
class QWidget;

namespace chat {

// A dialog with a title, a text, "Cancel" and a red confirming button. True when confirmed; the
// dialog's object name lets tests find it.
QCoro::Task<bool> confirm(const QWidget* context, QString objectName, QString title, QString text, QString confirmText);

// A floating snack bar: the icon and the text in white on the background colour, shown for the
// toolkit's default time.
void showSnackBar(const QWidget* context, const QString& text, const QColor& background, const QIcon& icon = {});

// The back arrow of a chat screen (pointing to the start edge, 48 by 48): it closes the screen's route.
QToolButton* backButton(QWidget* screen, QWidget* parent, const QString& objectName);

// The bar of the chat home and of a room: `bar` named `objectName`, 60 high, its row holding the back
// arrow (named `backName`) at the start; the caller adds the rest to the row it answers.
QHBoxLayout* barRow(QWidget* screen, QWidget* bar, const QString& objectName, const QString& backName);

// A one-line label that cuts its text with an ellipsis to the room it is given.
class ElidedLabel final : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QString text = {}, QWidget* parent = nullptr);
    void setFullText(const QString& text);
    QString fullText() const { return full_; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();
    QString full_;
};

// Fades a widget in: an opacity effect on it rises from transparent to opaque and is dropped once
// opaque, so that scrolling never draws through it.
class FadeIn final : public QObject {
public:
    FadeIn(int milliseconds, QEasingCurve curve, QObject* parent);
    // `target` transparent, the fade stopped.
    void cover(QWidget* target);
    // `target` transparent and rising; a fade under way goes on from where it is.
    void start(QWidget* target);

private:
    void setTransparent(QWidget* target);

    QVariantAnimation* animation_;
    QPointer<QWidget> target_;
    QPointer<QGraphicsOpacityEffect> effect_;
};

} // namespace chat
