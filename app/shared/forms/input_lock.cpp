#include "shared/forms/input_lock.h"

#include "ui/accessibility.h"
#include "widgets/appBar/screen_bars.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QHash>
#include <QList>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>

namespace {

const char* const keepsInputProperty = "keepsInput";
const QString savingText = QStringLiteral("Saving. Nothing can be changed until the save ends.");

// One filter on the application for every locked area, there only while one is locked.
class LockFilter final : public QObject {
public:
    static LockFilter* instance(bool make)
    {
        static QPointer<LockFilter> filter;
        if (!filter && make && qApp)
            filter = new LockFilter(qApp);
        return filter;
    }

    void add(QWidget* area)
    {
        areas_.removeAll(nullptr);
        if (areas_.isEmpty())
            qApp->installEventFilter(this);
        if (!areas_.contains(area))
            areas_.append(area);
    }

    // `restore`: the area says again what it said of itself before it was locked (not while it goes).
    void remove(QWidget* area, bool restore = true)
    {
        areas_.removeAll(area);
        areas_.removeAll(nullptr);
        if (areas_.isEmpty())
            qApp->removeEventFilter(this);
        if (const auto said = described_.find(area);
            restore && said != described_.end() && area && area->accessibleDescription() == savingText)
            ui::a11y::setFieldError(area, *said);
        for (auto it = described_.begin(); it != described_.end();)
            it = holds(it.key()) ? std::next(it) : described_.erase(it);
    }

    // Whether the widget lies in a locked area, outside what keeps taking input there. A drop-down's
    // list, a window of its own, counts as the drop-down's.
    bool locks(const QWidget* widget) const
    {
        bool kept = false;
        for (const QWidget* at = widget; at; at = at->parentWidget()) {
            if (holds(at))
                return !kept;
            kept = kept || qobject_cast<const ScreenBar*>(at) || qobject_cast<const QScrollBar*>(at) ||
                at->property(keepsInputProperty).toBool();
        }
        return false;
    }

protected:
    bool holds(const QWidget* area) const
    {
        return std::any_of(areas_.begin(), areas_.end(), [area](const QPointer<QWidget>& locked) { return locked.data() == area; });
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::InputMethod:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::Shortcut:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::Wheel:
            break;
        default:
            return false;
        }
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!locks(widget))
            return false;
        const bool eaten = eats(widget, event);
        if (eaten && (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress))
            tellSaving(widget);
        return eaten;
    }

private:
    using QObject::QObject;

    // Whether the lock eats the event on a widget it locks (what it lets through: the mouse's back
    // button, Tab, the wheel where it scrolls the page).
    static bool eats(QWidget* widget, QEvent* event)
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // The mouse's back button reaches the navigator, as ever.
            if (const auto button = static_cast<QMouseEvent*>(event)->button(); button == Qt::BackButton || button == Qt::ForwardButton)
                return false;
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (movesFocus(widget, static_cast<QKeyEvent*>(event)))
                return false;
            break;
        case QEvent::Wheel:
            // The page scrolls; a box that would change its value by the wheel hands it on.
            if (!changesByWheel(widget))
                return false;
            event->ignore();
            return true;
        case QEvent::DragEnter:
            event->ignore(); // no drop here
            return true;
        default:
            break;
        }
        event->accept();
        return true;
    }

    // The first key or click eaten in an area: its screen reader says why nothing changes.
    void tellSaving(const QWidget* widget)
    {
        QWidget* area = nullptr;
        for (const QWidget* at = widget; at && !area; at = at->parentWidget())
            if (holds(at))
                area = const_cast<QWidget*>(at);
        if (!area || described_.contains(area))
            return;
        described_.insert(area, area->accessibleDescription());
        ui::a11y::setFieldError(area, savingText); // its description, read out at once
    }

    // Tab and Backtab move the focus on, but in a multi-line field that would take them as text.
    static bool movesFocus(const QWidget* widget, const QKeyEvent* key)
    {
        if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
            return false;
        for (const QWidget* at = widget; at; at = at->parentWidget()) {
            if (const auto* text = qobject_cast<const QTextEdit*>(at))
                return text->tabChangesFocus() || text->isReadOnly();
            if (const auto* plain = qobject_cast<const QPlainTextEdit*>(at))
                return plain->tabChangesFocus() || plain->isReadOnly();
            if (at->isWindow())
                break;
        }
        return true;
    }

    static bool changesByWheel(const QWidget* widget)
    {
        // The line edit inside a drop-down or a spin box counts as the box.
        for (const QWidget* at = widget; at && at != widget->window(); at = at->parentWidget())
            if (qobject_cast<const QComboBox*>(at) || qobject_cast<const QAbstractSpinBox*>(at) ||
                (qobject_cast<const QAbstractSlider*>(at) && !qobject_cast<const QScrollBar*>(at)))
                return true;
        return false;
    }

    QList<QPointer<QWidget>> areas_;
    QHash<const QWidget*, QString> described_;
};

} // namespace

namespace forms {

InputLock::InputLock(QWidget* area)
    : area_(area)
{
}

InputLock::~InputLock()
{
    if (locked_)
        if (LockFilter* filter = LockFilter::instance(false))
            filter->remove(area_, false); // the area may be going
}

void InputLock::setLocked(bool locked)
{
    if (locked == locked_ || !area_)
        return;
    locked_ = locked;
    LockFilter* filter = LockFilter::instance(locked);
    if (!filter)
        return;
    if (!locked) {
        filter->remove(area_);
        return;
    }
    filter->add(area_);
    // A list left open would still take a pick.
    for (QComboBox* box : area_->findChildren<QComboBox*>())
        box->hidePopup();
}

void keepInput(QWidget* widget)
{
    widget->setProperty(keepsInputProperty, true);
}

bool takesNoInput(const QWidget* widget)
{
    const LockFilter* filter = LockFilter::instance(false);
    return filter && widget && filter->locks(widget);
}

} // namespace forms
