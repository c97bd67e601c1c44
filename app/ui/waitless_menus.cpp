/*
 * An event filter on the application catches the context-menu, mouse and key events for which Qt
 * would run a menu in a loop of its own, opens the menu with popup(), which returns at once, and
 * ends the event there. Scroll bars and spin boxes get a menu built for each request, which
 * deletes itself on closing. A tool button's own menu is opened as it is. An event that matches
 * none of these goes on to its widget.
 */
#include "ui/waitless_menus.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

namespace ui {

namespace {

QMenu* menuOver(QWidget* owner, QMenu* menu = nullptr)
{
    if (!menu)
        menu = new QMenu;
    // The flags are passed again because setParent() with a parent alone resets them, and the
    // popup would become a child drawn inside its owner.
    menu->setParent(owner, menu->windowFlags());
    // Nothing waits for the menu to end, so it has to delete itself once closed; if the owner goes
    // first, it takes the menu along.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    return menu;
}

// Looks the text up under Qt's own context, so the entries follow whatever Qt translations are
// loaded.
QString qtText(const char* context, const char* text)
{
    return QCoreApplication::translate(context, text);
}

// The scroll bar's menu as Qt has it: scroll here, to either end, by a page or by a step.
void openScrollBarMenu(QScrollBar* bar, const QContextMenuEvent& event)
{
    const bool horizontal = bar->orientation() == Qt::Horizontal;
    // The event is gone by the time an entry is chosen, so the place and the length are copied
    // into the action. On a bar 200 pixels long with a range of 0 to 100, a click at 50 scrolls to
    // 25, or to 75 when the appearance is inverted.
    const int along = horizontal ? event.pos().x() : event.pos().y();
    const int length = horizontal ? bar->width() : bar->height();
    QMenu* menu = menuOver(bar);
    menu->addAction(qtText("QScrollBar", "Scroll here"), bar, [bar, along, length] {
        bar->setValue(QStyle::sliderValueFromPosition(bar->minimum(), bar->maximum(), along, length, bar->invertedAppearance()));
    });
    menu->addSeparator();
    const auto add = [menu, bar](const char* text, QAbstractSlider::SliderAction action) {
        menu->addAction(qtText("QScrollBar", text), bar, [bar, action] { bar->triggerAction(action); });
    };
    add(horizontal ? "Left edge" : "Top", QAbstractSlider::SliderToMinimum);
    add(horizontal ? "Right edge" : "Bottom", QAbstractSlider::SliderToMaximum);
    menu->addSeparator();
    add(horizontal ? "Page left" : "Page up", QAbstractSlider::SliderPageStepSub);
    add(horizontal ? "Page right" : "Page down", QAbstractSlider::SliderPageStepAdd);
    menu->addSeparator();
    add(horizontal ? "Scroll left" : "Scroll up", QAbstractSlider::SliderSingleStepSub);
    add(horizontal ? "Scroll right" : "Scroll down", QAbstractSlider::SliderSingleStepAdd);
    menu->popup(event.globalPos());
}

// The spin box's menu: its field's own (undo, cut, copy, paste, select all) with a step up and down.
void openSpinBoxMenu(QAbstractSpinBox* box, const QContextMenuEvent& event)
{
    auto* field = box->findChild<QLineEdit*>();
    // Without a field the menu starts empty and holds the steps alone.
    QMenu* menu = menuOver(box, field ? field->createStandardContextMenu() : nullptr);
    if (!box->isReadOnly()) {
        menu->addSeparator();
        menu->addAction(qtText("QAbstractSpinBox", "&Step up"), box, &QAbstractSpinBox::stepUp);
        menu->addAction(qtText("QAbstractSpinBox", "Step &down"), box, &QAbstractSpinBox::stepDown);
    }
    // A menu asked for by keyboard has no pointer position to go by, so it opens at the middle of
    // the box.
    const QPoint at = event.reason() == QContextMenuEvent::Mouse ? event.globalPos() : box->mapToGlobal(box->rect().center());
    menu->popup(at);
}

// A tool button whose menu drops down at once when pressed (Qt runs it with a loop of its own).
QToolButton* dropDownButton(QObject* watched)
{
    auto* button = qobject_cast<QToolButton*>(watched);
    // Null lets the event pass: buttons with another popup mode, with no menu or disabled keep
    // Qt's handling.
    return button && button->menu() && button->popupMode() == QToolButton::InstantPopup && button->isEnabled() ? button : nullptr;
}

void dropDown(QToolButton* button)
{
    const bool rtl = button->layoutDirection() == Qt::RightToLeft;
    // The menu hangs from the corner where the button's text direction begins.
    button->menu()->popup(button->mapToGlobal(rtl ? button->rect().bottomRight() : button->rect().bottomLeft()));
}

class WaitlessMenus final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ContextMenu:
            // A widget given another context menu policy keeps the behaviour chosen for it.
            if (auto* bar = qobject_cast<QScrollBar*>(watched); bar && bar->contextMenuPolicy() == Qt::DefaultContextMenu) {
                openScrollBarMenu(bar, *static_cast<QContextMenuEvent*>(event));
                return true;
            }
            if (auto* box = qobject_cast<QAbstractSpinBox*>(watched); box && box->contextMenuPolicy() == Qt::DefaultContextMenu) {
                openSpinBoxMenu(box, *static_cast<QContextMenuEvent*>(event));
                return true;
            }
            break;
        case QEvent::MouseButtonPress:
        // The second press of a quick pair arrives as a double click, and unhandled it would reach
        // Qt's waiting menu.
        case QEvent::MouseButtonDblClick:
            if (auto* button = dropDownButton(watched); button && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                dropDown(button);
                return true;
            }
            break;
        case QEvent::KeyPress:
            if (auto* button = dropDownButton(watched)) {
                const auto* key = static_cast<QKeyEvent*>(event);
                // The repeats of a held key do not open the menu.
                if (!key->isAutoRepeat() &&
                    (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                     (key->key() == Qt::Key_Down && key->modifiers() & Qt::AltModifier))) {
                    dropDown(button);
                    return true;
                }
            }
            break;
        default:
            break;
        }
        return false;
    }
};

} // namespace

void openMenusWithoutWaiting()
{
    static QPointer<WaitlessMenus> installed;
    // The pointer clears itself when the application deletes the filter, so a later application
    // can have its own. A call made before there is an application leaves nothing behind and can
    // be repeated.
    if (installed || !qApp)
        return;
    installed = new WaitlessMenus(qApp);
    qApp->installEventFilter(installed);
}

} // namespace ui
