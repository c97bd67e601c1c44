#pragma once
// Modal dialogs and bottom sheets. Both are shown over the whole window with a dimmed barrier and
// block the screens below until they are closed; the task completes with the value they are closed
// with (ui::closePopup or Navigator::pop from inside), or without a value when dismissed or when the
// screen or popup that holds the context is closed.

#include "shared/network/styles/colors.h"

#include <QColor>
#include <QFrame>
#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

class QLabel;
class QBoxLayout;

namespace ui {

struct DialogOptions {
    bool barrierDismissible = true; // a tap outside the dialog or Escape dismisses it
};

// Shows `dialog` in the centre of the window that holds the context and takes ownership of it.
QCoro::Task<QVariant> showDialog(const QWidget* context, QWidget* dialog, DialogOptions options = {});

struct BottomSheetOptions {
    bool isDismissible = true;
    QColor background = ColorManager::white;
    bool roundedTop = true;
    int maxHeightPercent = 56; // of the window; 100 lets the sheet take the whole height
};

// Shows `sheet` along the bottom edge of the window and takes ownership of it.
QCoro::Task<QVariant> showBottomSheet(const QWidget* context, QWidget* sheet, BottomSheetOptions options = {});

// Closes the dialog or sheet that holds the widget with the value. False when it lies in none.
bool closePopup(const QWidget* inside, QVariant result = {});
// Whether the dialog or sheet that holds the widget may be dismissed now (a tap beside it, Escape, the
// back request), as its options first said; a dialog whose request is on its way may say no meanwhile.
void setDismissible(const QWidget* inside, bool dismissible);

// The material alert dialog: a title, a content and a row of actions at the end, on a white
// rounded card.
class AlertDialog final : public QFrame {
    Q_OBJECT
public:
    explicit AlertDialog(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setTitleWidget(QWidget* title);
    void setContent(QWidget* content);
    void addAction(QWidget* action);
    void setBackgroundColor(const QColor& color);
    QLabel* titleLabel() const { return titleLabel_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor background_ = ColorManager::white;
    QBoxLayout* layout_ = nullptr;
    QBoxLayout* titleRow_ = nullptr;
    QBoxLayout* actions_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QWidget* content_ = nullptr;
};

} // namespace ui
