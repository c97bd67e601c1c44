#pragma once
// A form whose save is on its way takes no input that the save would not send: while locked, nothing
// inside the area changes at the user's hand. Text fields, drop-downs, spin boxes, check boxes, pickers
// and the buttons that add or remove rows eat the mouse, the keyboard, the input method, drops and
// context menus; nothing is disabled, so a fast save shows no flash of grey. What stays usable: the
// screen's bar (its Back or Close: a ScreenBar, or a widget marked with keepInput()), the scroll bars,
// the mouse wheel where it scrolls the page, and Tab, which moves the focus on. Screen readers hear it:
// the first key or click a locked area eats makes it describe itself as saving, read out at once.
//
//     forms::InputLock lock(this);
//     lock.setLocked(true); // the save starts
//     …
//     lock.setLocked(false); // the save ended unstored: the form is usable again

#include <QPointer>
#include <QWidget>

namespace forms {

class InputLock final {
public:
    explicit InputLock(QWidget* area);
    ~InputLock();
    InputLock(const InputLock&) = delete;
    InputLock& operator=(const InputLock&) = delete;

    // Locks the area (closing any drop-down list open in it) or unlocks it.
    void setLocked(bool locked);
    bool isLocked() const { return locked_; }

private:
    QPointer<QWidget> area_;
    bool locked_ = false;
};

// The widget (a bar of the screen's own making, with its Close) keeps taking input while its screen is
// locked.
void keepInput(QWidget* widget);
// Whether a lock keeps the widget from taking input now.
bool takesNoInput(const QWidget* widget);

} // namespace forms
