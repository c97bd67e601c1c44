#include "ui/accessibility.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTabBar>
#include <QFormLayout>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>

namespace ui::a11y {

namespace {

// Marks a name the filler gave (it may give a better one later; a screen's own name is never touched).
constexpr const char* kFilledName = "a11yFilledName";
constexpr const char* kRole = "a11yRole";
constexpr const char* kValue = "a11yValue";
constexpr const char* kLayoutOrder = "a11yLayoutOrder";
constexpr const char* kKeysHandled = "a11yKeysHandled";

// The value of a control that holds a choice, read as its text too: some screen readers read a drop-down's
// choice from its text, others from its value.
class ValueText : public QAccessibleTextInterface {
public:
    virtual QString valueText() const = 0;

    QString text(int startOffset, int endOffset) const override { return valueText().mid(startOffset, endOffset - startOffset); }
    int characterCount() const override { return int(valueText().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    int selectionCount() const override { return 0; }
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }
};

// A widget that acts as one control (see actsAs).
class ControlAccessible : public QAccessibleWidget, public ValueText {
public:
    ControlAccessible(QWidget* widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role)
    {
    }

    QString valueText() const override { return widget()->property(kValue).toString(); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return valueText();
        return QAccessibleWidget::text(t);
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface && role() == QAccessible::ComboBox)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.focusable = widget()->focusPolicy() != Qt::NoFocus;
        s.focused = widget()->hasFocus();
        s.readOnly = s.readOnly || role() == QAccessible::ComboBox;
        return s;
    }

    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }

    void doAction(const QString& action) override
    {
        if (action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        QPointer<QWidget> target = widget();
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
    }
};

// A drop-down, named by its label and read with its current text as its value (and text). Qt names a
// drop-down by its current text on some platforms and leaves the label to a relation that not every
// screen reader follows: the box would be heard as "New", not as "Status".
class ComboAccessible final : public QAccessibleWidget, public ValueText {
public:
    explicit ComboAccessible(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    {
        addControllingSignal(QStringLiteral("activated(int)"));
    }

    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }

    QString valueText() const override
    {
        return box()->isEditable() && box()->lineEdit() ? box()->lineEdit()->text() : box()->currentText();
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return valueText();
        QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty())
            text = nameFromContext(box());
        return text;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface && !box()->isEditable())
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The list of choices, then the line of an editable box.
    int childCount() const override { return box()->isEditable() && box()->lineEdit() ? 2 : 1; }
    QAccessibleInterface* child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && box()->isEditable())
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (child && child->object() == this->child(i)->object())
                return i;
        return -1;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = box()->view()->isVisible();
        s.editable = box()->isEditable();
        return s;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& action) override
    {
        if (action != showMenuAction() && action != pressAction())
            return;
        if (box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
    }
};

// A scroll area (a page that scrolls, a grid of cards): its viewport, its scroll bars while they show and
// its corner widget, as Qt lists them. Qt's own interface for it (Qt 6.4) takes the index a screen reader
// asks for as it comes: a reader that counted the children before a scroll bar hid (the page was rebuilt,
// the window resized, the language switched) and then asks for the last one by its index is given what
// lies past the end of the list, and Qt reads it as a widget. Here an index past the end is no child.
class ScrollAreaAccessible final : public QAccessibleWidget {
public:
    explicit ScrollAreaAccessible(QAbstractScrollArea* area)
        : QAccessibleWidget(area, QAccessible::Client)
    {
    }

    QAbstractScrollArea* area() const { return static_cast<QAbstractScrollArea*>(widget()); }

    // Gone with its viewport, early in the area's destruction.
    bool isValid() const override { return QAccessibleWidget::isValid() && area()->viewport(); }

    int childCount() const override { return int(parts().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QWidgetList list = parts();
        return index >= 0 && index < list.size() ? QAccessible::queryAccessibleInterface(list.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child || !child->object() || !child->object()->isWidgetType())
            return -1;
        return int(parts().indexOf(static_cast<QWidget*>(child->object())));
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (!area()->isVisible())
            return nullptr;
        const QWidgetList list = parts();
        for (QWidget* part : list)
            if (QRect(part->mapToGlobal(QPoint(0, 0)), part->size()).contains(x, y))
                return QAccessible::queryAccessibleInterface(part);
        return nullptr;
    }

private:
    QWidgetList parts() const
    {
        QWidgetList list;
        if (QWidget* viewport = area()->viewport())
            list << viewport;
        // A scroll bar sits in a container of the area's own (with the widgets added beside it).
        for (const QScrollBar* bar : {area()->horizontalScrollBar(), area()->verticalScrollBar()})
            if (bar && bar->isVisible() && bar->parentWidget())
                list << bar->parentWidget();
        if (QWidget* corner = area()->cornerWidget(); corner && corner->isVisible())
            list << corner;
        return list;
    }
};

// Whether Qt would read the widget as a bare scroll area (not as a list, a table, a text box... that
// have interfaces of their own).
bool readAsScrollArea(const QObject* object)
{
    return qobject_cast<const QAbstractScrollArea*>(object) && !qobject_cast<const QAbstractItemView*>(object) &&
        !qobject_cast<const QTextEdit*>(object) && !qobject_cast<const QPlainTextEdit*>(object) && !qobject_cast<const QMdiArea*>(object);
}

// A bare QScrollArea or QAbstractScrollArea meets Qt's own factory before this one: its interface is
// put in place once it is polished (a subclass of either has it from the factory).
void readAsOwnScrollArea(QWidget* widget)
{
    if (!readAsScrollArea(widget) || widget->property(kRole).isValid())
        return;
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
    if (dynamic_cast<ScrollAreaAccessible*>(made))
        return;
    if (made)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    QAccessible::registerAccessibleInterface(new ScrollAreaAccessible(static_cast<QAbstractScrollArea*>(widget)));
}

QAccessibleInterface* controlFactory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    const QVariant role = object->property(kRole);
    if (!role.isValid() && readAsScrollArea(object))
        return new ScrollAreaAccessible(static_cast<QAbstractScrollArea*>(widget));
    if (!role.isValid())
        return qobject_cast<QComboBox*>(object) ? new ComboAccessible(static_cast<QComboBox*>(widget)) : nullptr;
    if (role.toInt() == QAccessible::Graphic)
        return new QAccessibleWidget(widget, QAccessible::Graphic);
    return new ControlAccessible(widget, QAccessible::Role(role.toInt()));
}

// Parts of Qt's own composite controls: they are reached through their control.
bool isInnerPart(const QWidget* widget)
{
    for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (qobject_cast<const QAbstractSpinBox*>(up) || qobject_cast<const QComboBox*>(up) || qobject_cast<const QCalendarWidget*>(up) ||
            qobject_cast<const QTabBar*>(up) || qobject_cast<const QScrollBar*>(up))
            return true;
        if (up->isWindow())
            break;
    }
    return false;
}

bool isClearAction(const QToolButton* button)
{
    return button->defaultAction() && button->defaultAction()->objectName() == QLatin1String("_q_qlineeditclearaction");
}

QString labelText(const QLabel* label)
{
    QString text = label->text();
    if (label->textFormat() != Qt::PlainText && Qt::mightBeRichText(text)) {
        QTextDocument document;
        document.setHtml(text);
        text = document.toPlainText();
    }
    text.remove(QLatin1Char('&'));
    text = text.simplified();
    while (text.endsWith(QLatin1Char(':')) || text.endsWith(QLatin1Char('*')))
        text.chop(1);
    return text.trimmed();
}

// The layout under `layout` (it or one nested in it) that holds `item` itself.
const QLayout* layoutHolding(const QLayout* layout, const QWidget* item)
{
    if (!layout || layout->indexOf(item) >= 0)
        return layout;
    for (int i = 0; i < layout->count(); ++i)
        if (const QLayout* inner = layoutHolding(layout->itemAt(i)->layout(), item))
            return inner;
    return nullptr;
}

// The label just before `item` in the layout that holds it (under `layout`).
const QLabel* labelBefore(const QLayout* layout, const QWidget* item)
{
    layout = layoutHolding(layout, item);
    if (!layout)
        return nullptr;
    const int at = layout->indexOf(item);
    for (int i = at - 1; i >= 0; --i) {
        QLayoutItem* before = layout->itemAt(i);
        if (!before || before->spacerItem())
            continue;
        if (auto* label = qobject_cast<const QLabel*>(before->widget()); label && !label->isHidden() && !labelText(label).isEmpty())
            return label;
        return nullptr;
    }
    return nullptr;
}

// A text without a letter or a digit ("+", "…") names nothing.
bool isLoneSymbol(const QString& text)
{
    return std::none_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

bool isControl(const QWidget* widget)
{
    if (isInnerPart(widget))
        return false;
    if (qobject_cast<const QToolButton*>(widget) && qobject_cast<const QLineEdit*>(widget->parentWidget()))
        return false;
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
        qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QComboBox*>(widget) ||
        qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QAbstractButton*>(widget);
}

int controlsUnder(const QWidget* box)
{
    int count = 0;
    for (const QWidget* child : box->findChildren<QWidget*>())
        count += isControl(child) ? 1 : 0;
    return count;
}

void setFilledName(QWidget* widget, const QString& name)
{
    if (name.isEmpty() || widget->accessibleName() == name)
        return;
    widget->setAccessibleName(name);
    widget->setProperty(kFilledName, name);
}

// Whether the filler may (still) name the widget: not once the screen named it, also after the filler.
bool mayName(const QWidget* widget)
{
    return widget->accessibleName().isEmpty() || widget->property(kFilledName).toString() == widget->accessibleName() ||
        (!widget->objectName().isEmpty() && widget->accessibleName() == widget->objectName());
}

void fillOne(QWidget* widget)
{
    if (isInnerPart(widget))
        return;
    if (auto* button = qobject_cast<QToolButton*>(widget); button && qobject_cast<QLineEdit*>(widget->parentWidget())) {
        // The icons inside a line field: its clear button, and the button of a field that is only
        // chosen (read-only: a date, a pick from a dialog), are controls; the others are decoration.
        auto* field = static_cast<QLineEdit*>(widget->parentWidget());
        const bool clear = isClearAction(button);
        if (!clear && !field->isReadOnly()) {
            // A picture, not a button a screen reader would offer to press.
            if (!widget->property(kRole).isValid()) {
                widget->setProperty(kRole, int(QAccessible::Graphic));
                forgetInterface(widget);
            }
            return;
        }
        const QString fieldName = field->accessibleName().isEmpty() ? nameFromContext(field) : field->accessibleName();
        if (mayName(button)) {
            QString name;
            if (clear)
                name = fieldName.isEmpty() ? QStringLiteral("Clear") : QStringLiteral("Clear ") + fieldName;
            else if (QAction* action = button->defaultAction(); action && !action->text().trimmed().isEmpty())
                name = action->text();
            else if (action && !action->toolTip().trimmed().isEmpty())
                name = action->toolTip();
            else
                name = fieldName.isEmpty() ? QStringLiteral("Choose") : QStringLiteral("Choose ") + fieldName;
            name.remove(QLatin1Char('&'));
            setFilledName(button, name.simplified());
        }
        if (button->focusPolicy() == Qt::NoFocus)
            button->setFocusPolicy(Qt::TabFocus);
        return;
    }
    if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
        // Tab leaves a table; the arrows move inside it.
        if (view->tabKeyNavigation())
            view->setTabKeyNavigation(false);
    }
    if (auto* text = qobject_cast<QTextEdit*>(widget)) {
        text->setTabChangesFocus(true);
        if (mayName(widget))
            setFilledName(widget, nameFromContext(widget));
        return;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
        plain->setTabChangesFocus(true);
        if (mayName(widget))
            setFilledName(widget, nameFromContext(widget));
        return;
    }
    if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QComboBox*>(widget)) {
        if (mayName(widget))
            setFilledName(widget, nameFromContext(widget));
        // Some platforms read a drop-down by its label relation (its name is its value there).
        if (const QLabel* label = labelFor(widget); label && !label->buddy())
            const_cast<QLabel*>(label)->setBuddy(widget);
        return;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        if (mayName(widget)) {
            QString name = button->text();
            name.remove(QLatin1Char('&'));
            const bool symbol = isLoneSymbol(name); // a "+" is heard as "plus", not as what it adds
            if (symbol)
                name = button->toolTip();
            if (name.trimmed().isEmpty() && widget->accessibleName() == widget->objectName())
                name = wordsOf(widget->objectName());
            // Last: the words of its object name, better heard than a bare "button".
            const QString object = widget->objectName();
            if (name.trimmed().isEmpty() && !object.isEmpty() && !object.startsWith(QLatin1String("qt_")) &&
                !object.startsWith(QLatin1String("_q")))
                name = wordsOf(object);
            // A button with a text is read by it; only a missing or object-like name is replaced.
            if (!symbol && widget->accessibleName().isEmpty())
                name.clear();
            setFilledName(widget, name.trimmed());
        }
        // A button shown only (it lets the mouse through) stays out of the Tab order: Space would change it.
        if (button->focusPolicy() == Qt::NoFocus && !button->testAttribute(Qt::WA_TransparentForMouseEvents))
            button->setFocusPolicy(Qt::TabFocus);
    }
}

} // namespace

namespace {

void flatten(const QLayout* layout, QList<QWidget*>& order)
{
    for (int i = 0; layout && i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget())
            order << item->widget();
        else if (item->layout())
            flatten(item->layout(), order);
    }
}

// The last widget of `widget` (it or one under it) in the Tab order.
QWidget* lastTabStop(QWidget* widget)
{
    QWidget* last = nullptr;
    QWidget* at = widget;
    do {
        if ((at->focusPolicy() & Qt::TabFocus) && (at == widget || widget->isAncestorOf(at)))
            last = at;
        at = at->nextInFocusChain();
    } while (at && at != widget && widget->isAncestorOf(at));
    return last;
}

} // namespace

void placeInTabOrder(QWidget* widget)
{
    QWidget* parent = widget ? widget->parentWidget() : nullptr;
    if (!parent || !parent->layout())
        return;
    QList<QWidget*> order;
    flatten(parent->layout(), order);
    for (qsizetype i = order.indexOf(widget) - 1; i >= 0; --i) {
        if (QWidget* before = lastTabStop(order[i])) {
            QWidget::setTabOrder(before, widget);
            return;
        }
    }
}

void followLayoutInTabOrder(QWidget* widget)
{
    if (widget)
        widget->setProperty(kLayoutOrder, true);
    Filler::install();
}

void Filler::install()
{
    static QPointer<Filler> filler;
    if (filler || !qApp)
        return;
    filler = new Filler(qApp);
    qApp->installEventFilter(filler);
    QAccessible::installFactory(controlFactory);
}

void Filler::fill(QWidget* widget)
{
    if (!widget)
        return;
    fillOne(widget);
    for (QWidget* child : widget->findChildren<QWidget*>())
        fillOne(child);
}

// A field that is only chosen (read-only, with a button of its own) opens its choice from the keys a
// drop-down opens on: Return, Enter, Space, F4, Alt+Down.
// Whether a signal of the object is connected (QObject::receivers, named through a class that makes it public).
struct SignalPeek : QObject {
    using QObject::receivers;
};
bool connected(const QObject* object, const char* signal)
{
    int (QObject::*receivers)(const char*) const = &SignalPeek::receivers;
    return (object->*receivers)(signal) > 0;
}

// Return, Enter and Space open the current row of a list or table: they report it as activated, or as
// clicked where the screen only listens to clicks. Space still ticks a row that can be ticked.
static bool opensRow(QAbstractItemView* view, const QKeyEvent* key)
{
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || view->property(kKeysHandled).toBool())
        return false;
    const bool space = key->key() == Qt::Key_Space;
    if (!space && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    const QModelIndex current = view->currentIndex();
    if (!current.isValid())
        return false;
    if (space &&
        ((current.flags() & Qt::ItemIsUserCheckable) || view->selectionMode() == QAbstractItemView::MultiSelection ||
         view->selectionMode() == QAbstractItemView::ExtendedSelection))
        return false;
    if (connected(view, SIGNAL(activated(QModelIndex)))) {
        if (!space)
            return false; // the view reports Return itself
        emit view->activated(current);
        return true;
    }
    if (connected(view, SIGNAL(clicked(QModelIndex)))) {
        emit view->clicked(current);
        return true;
    }
    return false;
}

static bool opensChoice(QLineEdit* field, const QKeyEvent* key)
{
    if (!field->isReadOnly() || !field->isEnabled())
        return false;
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const bool opens = (modifiers == Qt::NoModifier &&
                        (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space ||
                         key->key() == Qt::Key_F4)) ||
        (modifiers == Qt::AltModifier && key->key() == Qt::Key_Down);
    if (!opens)
        return false;
    for (QAction* action : field->actions()) {
        if (action->objectName() == QLatin1String("_q_qlineeditclearaction") || !action->isEnabled() || !action->isVisible())
            continue;
        action->trigger();
        return true;
    }
    return false;
}

bool Filler::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        if (auto* field = qobject_cast<QLineEdit*>(watched); field && opensChoice(field, static_cast<QKeyEvent*>(event)))
            return true;
        if (auto* view = qobject_cast<QAbstractItemView*>(watched); view && opensRow(view, static_cast<QKeyEvent*>(event)))
            return true;
        return false;
    }
    if ((event->type() == QEvent::Polish || event->type() == QEvent::Show) && watched->isWidgetType())
        fillOne(static_cast<QWidget*>(watched));
    if (event->type() == QEvent::Polish && watched->isWidgetType())
        readAsOwnScrollArea(static_cast<QWidget*>(watched));
    if (event->type() == QEvent::Polish && watched->property(kLayoutOrder).toBool())
        placeInTabOrder(static_cast<QWidget*>(watched));
    return false;
}

const QLabel* labelFor(const QWidget* field)
{
    // A label that names the field as its buddy, next to it or a level up.
    for (const QWidget* around = field->parentWidget(); around; around = around->parentWidget()) {
        for (const QLabel* label : around->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (label->buddy() == field && !labelText(label).isEmpty())
                return label;
        if (around != field->parentWidget())
            break;
    }
    // The label before it in its layout, or before the box it sits in (while the box holds no other control).
    const QWidget* item = field;
    for (int level = 0; level < 3; ++level) {
        const QWidget* parent = item->parentWidget();
        if (!parent || item->isWindow())
            break;
        if (auto* form = qobject_cast<const QFormLayout*>(parent->layout())) {
            if (auto* label = qobject_cast<const QLabel*>(form->labelForField(const_cast<QWidget*>(item)));
                label && !labelText(label).isEmpty())
                return label;
        }
        if (const QLabel* label = labelBefore(parent->layout(), item))
            return label;
        if (controlsUnder(parent) > 1)
            break;
        item = parent;
    }
    return nullptr;
}

QString nameFromContext(const QWidget* field)
{
    if (!field)
        return {};
    if (const QLabel* label = labelFor(field))
        return labelText(label);
    QString placeholder;
    if (auto* line = qobject_cast<const QLineEdit*>(field))
        placeholder = line->placeholderText();
    else if (auto* text = qobject_cast<const QTextEdit*>(field))
        placeholder = text->placeholderText();
    else if (auto* plain = qobject_cast<const QPlainTextEdit*>(field))
        placeholder = plain->placeholderText();
    else if (auto* box = qobject_cast<const QComboBox*>(field))
        placeholder = box->placeholderText();
    else if (auto* spin = qobject_cast<const QAbstractSpinBox*>(field); spin && spin->findChild<QLineEdit*>())
        placeholder = spin->findChild<QLineEdit*>()->placeholderText();
    placeholder = placeholder.simplified();
    while (placeholder.endsWith(QLatin1Char('.')))
        placeholder.chop(1); // "Search..." reads "Search"
    if (!placeholder.isEmpty())
        return placeholder;
    return field->toolTip().simplified();
}

QString wordsOf(const QString& objectName)
{
    QString words;
    for (int i = 0; i < objectName.size(); ++i) {
        const QChar c = objectName.at(i);
        if (c == QLatin1Char('_') || c == QLatin1Char('-')) {
            words += QLatin1Char(' ');
            continue;
        }
        if (c.isUpper() && i > 0 && !objectName.at(i - 1).isUpper())
            words += QLatin1Char(' ');
        words += words.isEmpty() ? c.toUpper() : c.toLower();
    }
    return words.simplified();
}

QString labelTexts(const QWidget* widget, int parts)
{
    QStringList texts;
    if (!widget)
        return {};
    QList<QLabel*> labels = widget->findChildren<QLabel*>();
    if (auto* self = qobject_cast<const QLabel*>(widget))
        labels.prepend(const_cast<QLabel*>(self));
    for (const QLabel* label : labels) {
        bool hidden = false;
        for (const QWidget* up = label; up && up != widget; up = up->parentWidget())
            hidden = hidden || up->isHidden();
        if (hidden)
            continue;
        QString text = labelText(label);
        // A label that shows its text cut ("Amira Had…") carries the whole one as its name.
        if (text.endsWith(QChar(0x2026)) && !label->accessibleName().trimmed().isEmpty())
            text = label->accessibleName().simplified();
        if (!text.isEmpty() && !texts.contains(text))
            texts << text;
        if (texts.size() >= parts)
            break;
    }
    return texts.join(QStringLiteral(", "));
}

void actsAs(QWidget* widget, int role)
{
    if (!widget)
        return;
    Filler::install();
    const int wanted = role < 0 ? int(QAccessible::Button) : role;
    if (widget->property(kRole).toInt() == wanted && widget->property(kRole).isValid())
        return;
    widget->setProperty(kRole, wanted);
    forgetInterface(widget);
}

void forgetInterface(QObject* object)
{
    // An interface made before (a name set in a constructor makes one) stays cached: drop it, so the
    // next query builds the one the object now calls for.
    if (QAccessibleInterface* made = object ? QAccessible::queryAccessibleInterface(object) : nullptr)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

namespace {

// Sends an event to the screen readers. Qt drops every event while no screen reader has made
// accessibility active (always so offscreen), its update handler included: then an update handler
// installed in the process (a test's listener) is handed the event directly.
void send(QAccessibleEvent& event)
{
    if (QAccessible::isActive()) {
        QAccessible::updateAccessibility(&event);
        return;
    }
    const QAccessible::UpdateHandler handler = QAccessible::installUpdateHandler(nullptr);
    QAccessible::installUpdateHandler(handler);
    if (handler)
        handler(&event);
}

} // namespace

void setValue(QWidget* widget, const QString& value)
{
    if (!widget || widget->property(kValue).toString() == value)
        return;
    widget->setProperty(kValue, value);
    QAccessibleValueChangeEvent event(widget, value);
    send(event);
}

void setFieldError(QWidget* field, const QString& message)
{
    if (!field)
        return;
    if (field->accessibleDescription() == message)
        return;
    field->setAccessibleDescription(message);
    QAccessibleEvent changed(field, QAccessible::DescriptionChanged);
    send(changed);
    if (!message.isEmpty())
        announce(field, message);
}

void announce(QWidget* source, const QString& text)
{
    if (!source || text.isEmpty())
        return;
    QAccessibleEvent event(source, QAccessible::Alert);
    send(event);
}

} // namespace ui::a11y
