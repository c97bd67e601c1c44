#pragma once
// Message bars (snack-bars) at the bottom of the window. One is shown at a time; the others wait in
// order of arrival. A bar takes at most a few lines and never more than half the window: a longer text
// is shown cut at the end of its last line, with "…", whatever its size.

#include "shared/network/styles/colors.h"
#include "ui/notice_owner.h"

#include <QColor>
#include <QIcon>
#include <QString>
#include <QWidget>

#include <chrono>
#include <memory>

namespace ui {

struct SnackBar {
    QString text;
    QIcon icon; // shown before the text; none when null
    QColor background = ColorManager::material::snackBarGrey;
    QColor textColor = QColor(255, 255, 255);
    std::chrono::milliseconds duration = std::chrono::seconds(4); // the toolkit's default time
    bool floating = false;                                        // floats above the bottom edge, with a margin
    bool rounded = false;                                         // rounded corners
    bool showCloseIcon = false;                                   // a close button at the end
    NoticeOwner owner;                                            // filled by showSnackBar() from its context
    bool replacesOwn = false;                                     // takes the place of its screen's earlier bars
    bool once = false; // not shown again while the same text of the same screen is on show or waiting
};

// Shows the bar on the root that holds the context (else the process root), owned by the context's
// screen and the signed-in user (see NoticeOwner). Does nothing when there is no root.
void showSnackBar(const QWidget* context, SnackBar bar);
// Shows the bar for an owner taken earlier, when the work that ends with it started: on the owner's
// root (the process root once that has gone); nothing when the owner's session has ended since.
void showSnackBar(const NoticeOwner& owner, SnackBar bar);
// A guarded pointer is the sign of a wait: by now its screen may be gone and its user signed out. Take
// the owner (NoticeOwner::of) before the wait and pass that.
template <typename T>
void showSnackBar(const QPointer<T>& context, SnackBar bar) = delete;
// Hides the bar on screen; the next waiting one follows.
void hideCurrentSnackBar(const QWidget* context);

// The overlay that shows the bars; one per root.
class MessageBar final : public QWidget {
    Q_OBJECT
public:
    explicit MessageBar(QWidget* parent);
    ~MessageBar() override;

    void show(SnackBar bar);
    void hideCurrent();
    void clear(); // hides the current bar and drops the waiting ones
    // Drops the waiting bars, and hides the shown one, that give way to a notice of `newer`.
    void giveWay(const NoticeOwner& newer, bool newerReplacesOwn = false);
    bool isShowing() const;
    QString currentText() const; // as shown (cut to fit the bar); empty when none is shown
    int waiting() const;

signals:
    void barShown(const QString& text); // the text as shown
    void barHidden(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(class QPaintEvent* event) override;

private:
    void showNext();
    void place();

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui
