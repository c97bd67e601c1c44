// Every screen opened by name over the devserver's seed, walked as a keyboard and screen-reader user
// meets it: every enabled, shown control (button, field, drop-down, card) has a spoken name that says
// what it does (not empty, not its object name, not a lone symbol or a name of its make; a drop-down's
// name is its label's, not its value; a card's name carries its texts whole), Tab from the screen's
// first focus reaches every one of them, and each drop-down, picked by the keyboard, puts the value it
// then shows on the bus. Then the kits the screens share, by the keyboard: a card grid, a table, the
// month calendar and a field's check.
#include "test_main.h"
#include "shared/components/components.h"
#include "shared/components/generic_table.h"
#include "shared/list/card_grid_view.h"
#include "shared/list/record_list_model.h"
#include "ui/accessibility.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "widgets/calendar/month_calendar.h"
#include "widgets/drawer/cubit_app_scope.h"
#include "widgets/formFields/custom_text_form_field.h"

#include "screen_walk.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Screens with findings their module still owes; each is run and its findings are printed, but it does
// not fail the suite. Empty this list as the screens are mended.
const QSet<QString> pending = {};

bool insideOf(const QWidget* widget, auto isPart)
{
    for (const QWidget* up = widget->parentWidget(); up && !up->isWindow(); up = up->parentWidget())
        if (isPart(up))
            return true;
    return false;
}

// A part of one of Qt's composite controls, reached through its control.
bool insideComposite(const QWidget* widget)
{
    return insideOf(widget, [](const QWidget* up) {
        return qobject_cast<const QAbstractSpinBox*>(up) || qobject_cast<const QComboBox*>(up) ||
            qobject_cast<const QCalendarWidget*>(up) || qobject_cast<const QTabBar*>(up) || qobject_cast<const QScrollBar*>(up);
    });
}

// A control a keyboard user has to reach: buttons, fields, drop-downs, item views and the widgets that
// act as one control (cards, boxes that open a choice, the calendar). Parts of Qt's composite controls
// are reached through their control, and the decoration inside a line field is not one.
bool isControl(const QWidget* widget)
{
    if (insideComposite(widget))
        return false;
    if (auto* button = qobject_cast<const QToolButton*>(widget); button && qobject_cast<const QLineEdit*>(widget->parentWidget()))
        return button->focusPolicy() != Qt::NoFocus; // its clear or picker button
    if (auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
        qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
        qobject_cast<const MonthCalendar*>(widget) ||
        (widget->property("a11yRole").isValid() && widget->property("a11yRole").toInt() != QAccessible::Graphic);
}

QString describe(const QWidget* widget)
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QLatin1Char('#') + widget->objectName();
    for (const QObject* up = widget->parent(); up; up = up->parent()) {
        if (!up->objectName().isEmpty()) {
            name += QStringLiteral(" in ") + up->objectName();
            break;
        }
    }
    return name;
}

QString spokenName(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name).trimmed() : QString();
}

// A name that reads as a programmer's identifier ("addNote", "search_field"), not as words.
bool looksLikeIdentifier(const QString& name)
{
    if (name.contains(QLatin1Char(' ')))
        return false;
    if (name.contains(QLatin1Char('_')))
        return true;
    return !name.isEmpty() && name.at(0).isLower() && std::any_of(name.begin(), name.end(), [](QChar c) { return c.isUpper(); });
}

// A name that says only what the control is made of ("Default form field suffix", "Tool button").
bool namesItsMake(const QString& name)
{
    static const QSet<QString> make = {
        QStringLiteral("default"),   QStringLiteral("form"),   QStringLiteral("field"),  QStringLiteral("suffix"),
        QStringLiteral("prefix"),    QStringLiteral("widget"), QStringLiteral("button"), QStringLiteral("push"),
        QStringLiteral("tool"),      QStringLiteral("box"),    QStringLiteral("combo"),  QStringLiteral("frame"),
        QStringLiteral("container"), QStringLiteral("label"),  QStringLiteral("icon"),   QStringLiteral("control"),
    };
    const QStringList words = name.toLower().split(QRegularExpression(QStringLiteral("[^a-z]+")), Qt::SkipEmptyParts);
    return !words.isEmpty() && std::all_of(words.begin(), words.end(), [](const QString& word) { return make.contains(word); });
}

// A name without a letter or a digit ("+", "…", "×").
bool isLoneSymbol(const QString& name)
{
    return std::none_of(name.begin(), name.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

// A control that holds a choice: a drop-down, or a box read as one (it opens a selection).
bool isChoiceBox(QWidget* widget)
{
    if (qobject_cast<QComboBox*>(widget))
        return true;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face && face->role() == QAccessible::ComboBox;
}

// The choice a box draws: a drop-down's current text, a button's text, else the texts of its labels.
QString shownChoice(QWidget* box)
{
    if (auto* combo = qobject_cast<QComboBox*>(box))
        return (combo->isEditable() ? combo->lineEdit()->text() : combo->currentText()).simplified();
    if (auto* button = qobject_cast<QAbstractButton*>(box))
        return button->text().simplified();
    QStringList texts;
    for (const QLabel* label : box->findChildren<QLabel*>())
        if (label->isVisibleTo(box) && label->pixmap().isNull())
            texts << label->text();
    return texts.join(QLatin1Char(' ')).simplified();
}

// What the bus gives as a box's value: its value, when its text (for the screen readers that read
// that) says the same; else what the text says.
QString valueOnBus(QWidget* box)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(box);
    if (!face)
        return {};
    const QString value = face->text(QAccessible::Value);
    QAccessibleTextInterface* text = face->textInterface();
    const QString asText = text ? text->text(0, text->characterCount()) : QString();
    return asText == value ? value : QStringLiteral("%1\" as its value, \"%2\" as its text").arg(value, asText);
}

// A list of chosen items reads "A, B" on the bus and shows "A" and "B" on lines of their own.
QString sameChoice(QString text)
{
    return text.replace(QStringLiteral(", "), QStringLiteral(" ")).simplified();
}

// What a screen reader hears wrong about a choice box that shows a choice: its value as its name
// although it has a label; once `picked`, a value not on the bus (before, it may show a placeholder).
QStringList choiceFindings(QWidget* box, bool picked)
{
    QStringList found;
    const QString shown = shownChoice(box);
    if (shown.isEmpty())
        return found;
    const QString value = valueOnBus(box);
    if (picked && sameChoice(value) != sameChoice(shown))
        found << QStringLiteral("value \"%1\" not on the bus (it reads \"%2\"): %3").arg(shown, value, describe(box));
    const QString name = spokenName(box);
    if (sameChoice(name) == sameChoice(shown) && (ui::a11y::labelFor(box) || !box->accessibleName().isEmpty()))
        found << QStringLiteral("named by its value \"%1\" (label \"%2\"): %3")
                     .arg(name, ui::a11y::labelFor(box) ? ui::a11y::nameFromContext(box) : box->accessibleName(), describe(box));
    return found;
}

// Picks a choice in the box by the keyboard: the next item of a drop-down; in the selection a box
// opens, the first item not chosen yet (and "Done" where the selection takes several). Popups the
// choice raised (a confirmation) are dismissed. False when there was nothing to pick.
bool pickByKeyboard(QWidget* box, ui::Navigator* navigator)
{
    const int popups = navigator->popupCount();
    const auto closeRaised = qScopeGuard([navigator, popups] {
        for (int round = 0; round < 5 && navigator->popupCount() > popups; ++round) {
            navigator->closePopup(navigator->topPopup());
            testsupport::settle(50);
        }
    });
    box->setFocus(Qt::TabFocusReason);
    if (auto* combo = qobject_cast<QComboBox*>(box)) {
        const int before = combo->currentIndex();
        if (combo->count() == 0 || combo->isEditable())
            return false;
        QTest::keyClick(combo, before + 1 < combo->count() ? Qt::Key_Down : Qt::Key_Up);
        testsupport::settle(50);
        return combo->currentIndex() != before;
    }
    QTest::keyClick(box, Qt::Key_Return);
    if (!QTest::qWaitFor([&] { return navigator->popupCount() > popups; }, 3000))
        return false;
    QWidget* selection = navigator->topPopup();
    QAbstractItemView* list = nullptr;
    for (QAbstractItemView* view : selection->findChildren<QAbstractItemView*>())
        if (view->isVisible() && view->model() && view->model()->rowCount() > 0)
            list = list ? list : view;
    if (!list)
        return false;
    QModelIndex item = list->model()->index(0, 0);
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        item = list->model()->index(row, 0);
        if (item.data(Qt::CheckStateRole).toInt() != Qt::Checked)
            break;
    }
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentIndex(item);
    QTest::keyClick(list, Qt::Key_Return);
    testsupport::settle(50);
    if (navigator->popupCount() > popups && navigator->topPopup() == selection) {
        for (QAbstractButton* button : selection->findChildren<QAbstractButton*>())
            if (button->isVisible() && button->text() == QLatin1String("Done")) {
                button->setFocus(Qt::TabFocusReason);
                QTest::keyClick(button, Qt::Key_Space);
                break;
            }
    }
    QTest::qWaitFor([&] { return navigator->popupCount() <= popups || navigator->topPopup() != selection; }, 3000);
    testsupport::settle(100);
    return true;
}

// The choice box at a point of the window (a box rebuilt after a pick stands where the old one stood).
QWidget* choiceBoxAt(QWidget* window, QPoint at)
{
    for (QWidget* widget = window->childAt(at); widget && widget != window; widget = widget->parentWidget())
        if (isChoiceBox(widget))
            return widget;
    return nullptr;
}

// A widget a screen reader offers to use (a button, a field, a box...), whatever its focus.
bool usableOnTheBus(QWidget* widget)
{
    if (insideComposite(widget))
        return false;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    if (!face)
        return false;
    switch (face->role()) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return true;
    default:
        return false;
    }
}

// What a screen reader hears wrong in the names of the window's shown, enabled controls (further down
// the screen too): no name, an object name, a lone symbol or the words of its make, a card named by its
// cut texts, a drop-down named by its value.
QStringList nameFindings(QWidget* window)
{
    QStringList found;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (!control->isVisible() || !control->isEnabled() ||
            !(usableOnTheBus(control) || (isControl(control) && control->focusPolicy() != Qt::NoFocus)))
            continue;
        const QString spoken = spokenName(control);
        if (spoken.isEmpty())
            found << QStringLiteral("no name: %1").arg(describe(control));
        else if (spoken == control->objectName() && looksLikeIdentifier(spoken))
            found << QStringLiteral("named by its object name: %1").arg(describe(control));
        else if (isLoneSymbol(spoken) || namesItsMake(spoken))
            found << QStringLiteral("named \"%1\", which does not say what it does: %2").arg(spoken, describe(control));
        else if (control->property("a11yRovingFocus").toBool() && spoken.contains(QChar(0x2026)))
            found << QStringLiteral("card named by its cut texts \"%1\": %2").arg(spoken, describe(control));
        if (isChoiceBox(control))
            found << choiceFindings(control, false);
    }
    return found;
}

// Whether Tab landing on `focused` reaches `control` (a control that hands its focus to another).
bool reaches(const QWidget* focused, const QWidget* control)
{
    if (focused == control)
        return true;
    for (const QWidget* proxy = control->focusProxy(); proxy; proxy = proxy->focusProxy())
        if (proxy == focused)
            return true;
    for (const QWidget* proxy = focused->focusProxy(); proxy; proxy = proxy->focusProxy())
        if (proxy == control)
            return true;
    return false;
}

// The controls under the window that are shown and enabled (`inView`: and not scrolled out of view
// or covered).
QList<QWidget*> controlsOf(QWidget* window, bool inView = true)
{
    QList<QWidget*> found;
    for (QWidget* widget : window->findChildren<QWidget*>())
        if (widget->isVisible() && widget->isEnabled() && isControl(widget) && widget->focusPolicy() != Qt::NoFocus &&
            (!inView || !widget->visibleRegion().isEmpty()))
            found << widget;
    return found;
}

// What Tab visits from the window's first focus, once around; `kept` is the control that keeps Tab.
QSet<QWidget*> tabWalk(QWidget* window, int most, QWidget*& kept)
{
    kept = nullptr;
    QSet<QWidget*> seen;
    QWidget* start = QApplication::focusWidget();
    if (!start || start->window() != window) {
        window->setFocus(Qt::TabFocusReason);
        QTest::keyClick(window, Qt::Key_Tab);
        start = QApplication::focusWidget();
    }
    if (!start)
        return seen;
    seen.insert(start);
    for (int step = 0; step < most; ++step) {
        QWidget* at = QApplication::focusWidget();
        if (!at)
            break;
        QTest::keyClick(at, Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        if (next == at) {
            kept = at;
            break;
        }
        if (!next || next == start)
            break;
        seen.insert(next);
    }
    return seen;
}

// A card of the grid test: a title and one key field.
class TwoLineCard : public QFrame {
public:
    explicit TwoLineCard(QWidget* parent)
        : QFrame(parent)
    {
        auto* column = new QVBoxLayout(this);
        title = new QLabel(this);
        city = new QLabel(this);
        city->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(title);
        column->addWidget(city);
    }
    QLabel* title;
    QLabel* city;
};

boost::json::array customerRows(int count)
{
    boost::json::array rows;
    for (int id = 1; id <= count; ++id)
        rows.push_back(boost::json::object{{"id", id}, {"name", "Customer " + std::to_string(id)}, {"city", "City " + std::to_string(id)}});
    return rows;
}

} // namespace

class TestKeyboardWalk : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::World> world_;

private slots:
    void initTestCase()
    {
        screenwalk::registerModules();
        QCOMPARE(route::unregistered(), QStringList());
        world_ = std::make_unique<testsupport::World>(testsupport::World::Options{.asking = testsupport::Asking::AsAWalk});
        QVERIFY(world_->ready());
        QVERIFY(world_->signIn(QStringLiteral("admin")));
    }

    void cleanupTestCase() { world_.reset(); }

    void everyScreen_data()
    {
        QTest::addColumn<QString>("name");
        for (const route::Route* route : route::all())
            QTest::newRow(route->name.data()) << route->text();
    }
    void everyScreen()
    {
        QFETCH(QString, name);
        const route::Route* route = screenwalk::routeNamed(name);
        QVERIFY(route);
        const boost::json::value arguments = screenwalk::argumentsFor(*world_, name, QStringLiteral("Walk"));
        const screenwalk::SignedInFor signedIn(*world_, name);
        QVERIFY(signedIn.ready());
        auto root = testsupport::makeRoot(QSize(1280, 860));
        QWidget* screen = routes::create(*route, arguments);
        QVERIFY(screen);
        root->setHome(new CubitAppScope(screen));
        root->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(root.get()));
        screenwalk::settleReads(*world_);

        // Names, on every page of the screen's tabs.
        QStringList found = nameFindings(root.get());
        for (QTabBar* tabs : root->findChildren<QTabBar*>()) {
            if (!tabs->isVisible() || tabs->count() < 2 ||
                insideOf(tabs, [](const QWidget* up) { return qobject_cast<const QTabBar*>(up); }))
                continue;
            const int shown = tabs->currentIndex();
            for (int tab = 0; tab < tabs->count(); ++tab) {
                if (tab == shown || !tabs->isTabEnabled(tab))
                    continue;
                tabs->setCurrentIndex(tab);
                screenwalk::settleReads(*world_);
                found << nameFindings(root.get());
            }
            tabs->setCurrentIndex(shown);
            testsupport::settle(50);
        }
        found.removeDuplicates();
        const QList<QWidget*> controls = controlsOf(root.get());
        QWidget* kept = nullptr;
        const QSet<QWidget*> visited = tabWalk(root.get(), int(controls.size()) * 3 + 60, kept);
        const qsizetype before = found.size();
        for (QWidget* control : controls) {
            // A card of a grid is reached by the arrows from the one card in the Tab order.
            if (control->property("a11yRovingFocus").toBool() && !(control->focusPolicy() & Qt::TabFocus))
                continue;
            bool reached = false;
            for (QWidget* focused : visited)
                reached = reached || reaches(focused, control);
            if (!reached)
                found << QStringLiteral("Tab does not reach %1 (\"%2\")").arg(describe(control), spokenName(control));
        }
        // Tab that stays put is a trap when it leaves controls unreached (a lone control keeps it rightly).
        if (kept && found.size() > before)
            found << QStringLiteral("Tab stays in %1").arg(describe(kept));
        // Each choice box in view, picked by the keyboard, puts the value it then shows on the bus.
        QList<QPointer<QWidget>> boxes;
        for (QWidget* control : controls)
            if (isChoiceBox(control))
                boxes << control;
        for (const QPointer<QWidget>& picked : boxes) {
            if (!picked || !picked->isVisible() || !picked->isEnabled())
                continue;
            const QPoint at = picked->mapTo(root.get(), picked->rect().center());
            if (!pickByKeyboard(picked, root->navigator()))
                continue;
            QWidget* box = picked && picked->isVisible() ? picked.data() : choiceBoxAt(root.get(), at);
            if (box)
                found << choiceFindings(box, true);
        }
        qInfo("%s: %lld controls, %lld choice boxes", qPrintable(name), qlonglong(controls.size()), qlonglong(boxes.size()));

        root.reset();
        testsupport::settle(50);
        if (pending.contains(name)) {
            if (!found.isEmpty())
                QSKIP(qPrintable(QStringLiteral("pending: ") + found.join(QStringLiteral("\n  "))));
            return;
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("\n  "))));
    }

    // Tab enters the grid at one card, the arrows move between cards, Return and Space open the card,
    // Tab leaves the grid and Shift+Tab comes back to the card it left; each card reads its texts.
    void cardGrid()
    {
        RecordListModel model;
        model.setRows(customerRows(40));
        auto root = testsupport::makeRoot(QSize(1400, 800));
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        auto* before = new QLineEdit(page);
        before->setAccessibleName(QStringLiteral("Search"));
        column->addWidget(before);
        auto* grid = new CardGridView({
                                          .columnsForWidth = [](int width) { return std::clamp(width / 350, 1, 4); },
                                          .createCard = [](QWidget* parent) { return new TwoLineCard(parent); },
                                          .bindCard =
                                              [](QWidget* card, const boost::json::object& record, int) {
                                                  static_cast<TwoLineCard*>(card)->title->setText(json::textOf(record.at("name")));
                                                  static_cast<TwoLineCard*>(card)->city->setText(json::textOf(record.at("city")));
                                              },
                                      },
                                      page);
        grid->setModel(&model);
        column->addWidget(grid, 1);
        auto* after = new QPushButton(QStringLiteral("New"), page);
        column->addWidget(after);
        root->setHome(page);
        root->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(root.get()));
        testsupport::settle();
        QCOMPARE(grid->columnCount(), 4);
        QSignalSpy opened(grid, &CardGridView::cardActivated);

        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), grid->cardAt(0));
        QAccessibleInterface* card = QAccessible::queryAccessibleInterface(grid->cardAt(0));
        QCOMPARE(card->role(), QAccessible::Button);
        QCOMPARE(card->text(QAccessible::Name), QStringLiteral("Customer 1, City 1"));
        QVERIFY(card->actionInterface());

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), grid->cardAt(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), grid->cardAt(5));
        QCOMPARE(grid->currentRow(), 5);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened.at(0).at(0).value<QModelIndex>().row(), 5);
        QCOMPARE(opened.at(1).at(0).value<QModelIndex>().row(), 5);

        // Far down: the grid scrolls the card into view.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QCOMPARE(grid->currentRow(), 39);
        QVERIFY(grid->cardAt(39));
        QCOMPARE(QApplication::focusWidget(), grid->cardAt(39));
        QVERIFY(grid->verticalScrollBar()->value() > 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        QCOMPARE(QApplication::focusWidget(), grid->cardAt(0));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), after);
        QTest::keyClick(after, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), grid->cardAt(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), before);

        // A click on a card's selectable text opens it too.
        auto* text = static_cast<TwoLineCard*>(grid->cardAt(2))->city;
        QTest::mouseClick(text, Qt::LeftButton, {}, text->rect().center());
        QCOMPARE(opened.size(), 3);
        QCOMPARE(opened.at(2).at(0).value<QModelIndex>().row(), 2);

        // The screen reader's press opens it as well.
        QAccessible::queryAccessibleInterface(grid->cardAt(3))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        testsupport::settle();
        QCOMPARE(opened.size(), 4);
        QCOMPARE(opened.at(3).at(0).value<QModelIndex>().row(), 3);
    }

    // The focus shows: a ring around the focused card (whole, also at the grid's edges) and around the
    // focused day, in both directions; pictures of both.
    void focusRings_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en") << "en";
        QTest::newRow("ar") << "ar";
    }
    void focusRings()
    {
        QFETCH(QString, locale);
        RecordListModel model;
        model.setRows(customerRows(8));
        auto root = testsupport::makeRoot(QSize(1400, 800), locale);
        auto* page = new QWidget;
        auto* row = new QHBoxLayout(page);
        auto* grid = new CardGridView({
                                          .columnsForWidth = [](int width) { return std::clamp(width / 300, 1, 4); },
                                          .createCard = [](QWidget* parent) { return new TwoLineCard(parent); },
                                          .bindCard =
                                              [](QWidget* card, const boost::json::object& record, int) {
                                                  static_cast<TwoLineCard*>(card)->title->setText(json::textOf(record.at("name")));
                                                  static_cast<TwoLineCard*>(card)->city->setText(json::textOf(record.at("city")));
                                              },
                                      },
                                      page);
        grid->setModel(&model);
        row->addWidget(grid, 2);
        auto* calendar = new MonthCalendar(page);
        calendar->setRange(QDate(2026, 1, 1), QDate(2027, 12, 31));
        calendar->setFocusedDay(QDate(2026, 12, 16));
        row->addWidget(calendar, 1);
        root->setHome(page);
        root->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(root.get()));
        testsupport::settle();
        // The ring of a card in the first row or column is drawn whole, inside the grid.
        for (int row : {0, 1}) {
            grid->cardAt(row)->setFocus(Qt::TabFocusReason);
            testsupport::settle();
            auto* ring = grid->viewport()->findChild<QWidget*>(QStringLiteral("cardFocusRing"));
            QVERIFY(ring && ring->isVisible());
            QVERIFY(grid->viewport()->rect().contains(ring->geometry()));
            QVERIFY(ring->geometry().contains(grid->cardAt(row)->geometry().center()));
        }
        testsupport::capture(root.get(), QStringLiteral("focus_card_%1").arg(locale));
        calendar->setFocus(Qt::TabFocusReason);
        testsupport::settle();
        testsupport::capture(root.get(), QStringLiteral("focus_day_%1").arg(locale));
    }

    // Return and Space open the current row; Tab leaves the table.
    void table()
    {
        RecordListModel model;
        model.setRows(customerRows(5));
        auto root = testsupport::makeRoot(QSize(900, 600));
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        auto* table = new GenericTableWidget({QStringLiteral("Name"), QStringLiteral("City")}, [](const boost::json::object& record) {
            return TableRow{record.at("name"), record.at("city")};
        });
        table->setModel(&model);
        column->addWidget(table, 1);
        auto* after = new QPushButton(QStringLiteral("All"), page);
        column->addWidget(after);
        root->setHome(page);
        root->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(root.get()));
        testsupport::settle();
        QSignalSpy opened(table, &GenericTableWidget::rowActivated);

        table->view()->setFocus(Qt::TabFocusReason);
        QCOMPARE(table->view()->currentIndex().row(), 0);
        QTest::keyClick(table->view(), Qt::Key_Down);
        QTest::keyClick(table->view(), Qt::Key_Down);
        QTest::keyClick(table->view(), Qt::Key_Return);
        QTest::keyClick(table->view(), Qt::Key_Space);
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened.at(0).at(0).value<QModelIndex>().row(), 2);
        QCOMPARE(opened.at(1).at(0).value<QModelIndex>().row(), 2);
        QCOMPARE(spokenName(table->view()), QStringLiteral("Name, City"));
        QTest::keyClick(table->view(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), after);
    }

    // The calendar by the keyboard: the arrows move the focused day across months, Return taps it; a
    // screen reader finds the month buttons and each day with its marks.
    void monthCalendar()
    {
        auto root = testsupport::makeRoot(QSize(600, 600));
        auto* calendar = new MonthCalendar;
        calendar->setRange(QDate(2026, 1, 1), QDate(2027, 12, 31));
        calendar->setMarkers([](const QDate& day) {
            QList<MonthCalendar::Marker> marks;
            if (day == QDate(2026, 12, 16))
                marks << MonthCalendar::Marker{Qt::blue, QStringLiteral("Shift 09:00")}
                      << MonthCalendar::Marker{Qt::red, QStringLiteral("Time off")};
            return marks;
        });
        calendar->setFocusedDay(QDate(2026, 12, 15));
        root->setHome(calendar);
        root->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(root.get()));
        testsupport::settle();
        QSignalSpy tapped(calendar, &MonthCalendar::dayTapped);
        QSignalSpy held(calendar, &MonthCalendar::dayLongPressed);
        QCOMPARE(calendar->focusPolicy(), Qt::StrongFocus);
        calendar->setFocus(Qt::TabFocusReason);

        const struct {
            Qt::Key key;
            QDate day;
        } steps[] = {
            {Qt::Key_Right, {2026, 12, 16}}, {Qt::Key_Down, {2026, 12, 23}},   {Qt::Key_Down, {2026, 12, 30}},
            {Qt::Key_Down, {2027, 1, 6}},    {Qt::Key_Up, {2026, 12, 30}},     {Qt::Key_Home, {2026, 12, 1}},
            {Qt::Key_End, {2026, 12, 31}},   {Qt::Key_PageUp, {2026, 11, 30}}, {Qt::Key_PageDown, {2026, 12, 30}},
            {Qt::Key_Left, {2026, 12, 29}},
        };
        for (const auto& step : steps) {
            QTest::keyClick(calendar, step.key);
            QCOMPARE(calendar->focusedDay(), step.day);
            QCOMPARE(calendar->shownMonth(), QDate(step.day.year(), step.day.month(), 1));
        }
        // The range holds the focus in.
        calendar->setFocusedDay(QDate(2027, 12, 30));
        QTest::keyClick(calendar, Qt::Key_Down);
        QCOMPARE(calendar->focusedDay(), QDate(2027, 12, 31));
        calendar->setFocusedDay(QDate(2026, 12, 16));
        QTest::keyClick(calendar, Qt::Key_Return);
        QCOMPARE(tapped.size(), 1);
        QCOMPARE(tapped.at(0).at(0).toDate(), QDate(2026, 12, 16));
        QTest::keyClick(calendar, Qt::Key_F10, Qt::ShiftModifier);
        QCOMPARE(held.size(), 1);

        // Right to left: Right goes back a day.
        calendar->setLayoutDirection(Qt::RightToLeft);
        QTest::keyClick(calendar, Qt::Key_Right);
        QCOMPARE(calendar->focusedDay(), QDate(2026, 12, 15));
        QTest::keyClick(calendar, Qt::Key_Left);
        QCOMPARE(calendar->focusedDay(), QDate(2026, 12, 16));

        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(calendar);
        QVERIFY(face);
        QCOMPARE(face->childCount(), 44);
        QCOMPARE(face->child(0)->text(QAccessible::Name), QStringLiteral("Previous month"));
        QCOMPARE(face->child(1)->text(QAccessible::Name), QStringLiteral("Next month"));
        QAccessibleInterface* focused = face->focusChild();
        QVERIFY(focused);
        const QString spoken = focused->text(QAccessible::Name);
        QVERIFY2(spoken.contains(QStringLiteral("16")) && spoken.contains(QStringLiteral("2 marks")) &&
                     spoken.contains(QStringLiteral("Shift 09:00")) && spoken.contains(QStringLiteral("Time off")),
                 qPrintable(spoken));
        QVERIFY(focused->state().focused);
        QCOMPARE(focused->role(), QAccessible::Cell);
        QCOMPARE(face->indexOfChild(focused), 2 + int(calendar->dayAtIndex(0).daysTo(QDate(2026, 12, 16))));
        QVERIFY(!focused->rect().isEmpty());
        // The month buttons answer a screen reader's press.
        face->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(calendar->shownMonth(), QDate(2027, 1, 1));
        // A day's press taps it.
        face->child(2 + 10)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(tapped.size(), 2);
        QCOMPARE(tapped.at(1).at(0).toDate(), calendar->dayAtIndex(10));
    }

    // A field's check reaches a screen reader: the message becomes the field's description and goes out
    // as an alert; a passing check clears the description and raises no alert.
    void fieldCheck()
    {
        struct Heard {
            QAccessible::Event type;
            QObject* from;
        };
        static QList<Heard> heard;
        heard.clear();
        QAccessible::installUpdateHandler([](QAccessibleEvent* event) { heard.append({event->type(), event->object()}); });
        const auto uninstall = qScopeGuard([] { QAccessible::installUpdateHandler(nullptr); });
        const auto count = [](QAccessible::Event type, QObject* from) {
            return std::count_if(heard.cbegin(), heard.cend(), [&](const Heard& h) { return h.type == type && h.from == from; });
        };

        auto root = testsupport::makeRoot(QSize(600, 300));
        auto* field = new CustomTextFormField({.label = QStringLiteral("Subject"), .validator = [](const QString& text) {
                                                   return text.isEmpty() ? std::optional<QString>(QStringLiteral("Please enter a subject"))
                                                                         : std::nullopt;
                                               }});
        root->setHome(field);
        testsupport::settle();
        heard.clear();
        QVERIFY(!field->validate());
        QCOMPARE(field->controller()->accessibleDescription(), QStringLiteral("Please enter a subject"));
        QVERIFY(count(QAccessible::DescriptionChanged, field->controller()) >= 1);
        QCOMPARE(count(QAccessible::Alert, field->controller()), 1);
        // The same failing check again says nothing new.
        QVERIFY(!field->validate());
        QCOMPARE(count(QAccessible::Alert, field->controller()), 1);
        QCOMPARE(spokenName(field->controller()), QStringLiteral("Subject"));
        QCOMPARE(QAccessible::queryAccessibleInterface(field->controller())->text(QAccessible::Description),
                 QStringLiteral("Please enter a subject"));
        field->setText(QStringLiteral("Printer"));
        heard.clear();
        QVERIFY(field->validate());
        QCOMPARE(field->controller()->accessibleDescription(), QString());
        QVERIFY(count(QAccessible::DescriptionChanged, field->controller()) >= 1);
        QCOMPARE(count(QAccessible::Alert, field->controller()), 0);
    }

    // The eye button of a password field (shown by the screens only on request) says what it does,
    // before and after a press.
    void passwordEye()
    {
        auto root = testsupport::makeRoot(QSize(600, 300));
        auto* field = new components::DefaultFormField(
            {.type = components::KeyboardType::visiblePassword, .label = QStringLiteral("Password"), .isPassword = true, .suffix = [] {
                 QPixmap eye(24, 24);
                 eye.fill(Qt::black);
                 return QIcon(eye);
             }()});
        root->setHome(field);
        testsupport::settle();
        const QStringList found = nameFindings(root.get());
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("\n  "))));
        QCOMPARE(spokenName(field->suffixButton()), QStringLiteral("Show password"));
        field->setPassword(false);
        QCOMPARE(spokenName(field->suffixButton()), QStringLiteral("Hide password"));
    }

    // The filler: a field is named by its label (a drop-down keeps its value as its value), a multi-line
    // field passes Tab on, an icon button takes its tooltip and Tab, an object-like name becomes words,
    // a read-only field with a picker opens it from the keyboard.
    void namesAndKeys()
    {
        auto root = testsupport::makeRoot(QSize(600, 500));
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        column->addWidget(new QLabel(QStringLiteral("Status:"), page));
        auto* status = new QComboBox(page);
        status->addItems({QStringLiteral("Open"), QStringLiteral("Closed")});
        column->addWidget(status);
        auto* message = new QPlainTextEdit(page);
        message->setPlaceholderText(QStringLiteral("Type a message"));
        column->addWidget(message);
        auto* icon = new QToolButton(page);
        icon->setToolTip(QStringLiteral("Refresh"));
        icon->setFocusPolicy(Qt::NoFocus);
        column->addWidget(icon);
        auto* plus = new QToolButton(page);
        plus->setObjectName(QStringLiteral("addSubtask"));
        plus->setAccessibleName(QStringLiteral("addSubtask"));
        column->addWidget(plus);
        auto* date = new QLineEdit(page);
        date->setReadOnly(true);
        date->setPlaceholderText(QStringLiteral("Select a start date"));
        int picks = 0;
        QObject::connect(date->addAction(QIcon(), QLineEdit::TrailingPosition), &QAction::triggered, [&picks] { ++picks; });
        column->addWidget(date);
        root->setHome(page);
        testsupport::settle();

        QCOMPARE(spokenName(status), QStringLiteral("Status"));
        QCOMPARE(QAccessible::queryAccessibleInterface(status)->relations(QAccessible::Label).size(), 1);
        QCOMPARE(QAccessible::queryAccessibleInterface(status)->text(QAccessible::Value), QStringLiteral("Open"));
        QCOMPARE(spokenName(message), QStringLiteral("Type a message"));
        QVERIFY(message->tabChangesFocus());
        QCOMPARE(spokenName(icon), QStringLiteral("Refresh"));
        QCOMPARE(icon->focusPolicy(), Qt::TabFocus);
        QCOMPARE(spokenName(plus), QStringLiteral("Add subtask"));
        QCOMPARE(spokenName(date), QStringLiteral("Select a start date"));
        auto* picker = date->findChild<QToolButton*>();
        QVERIFY(picker);
        QCOMPARE(picker->focusPolicy(), Qt::TabFocus);
        QVERIFY(!spokenName(picker).isEmpty());
        QTest::keyClick(date, Qt::Key_Space);
        QTest::keyClick(date, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(picks, 2);
    }
};

QUENRIDGE_TEST_MAIN(TestKeyboardWalk)
#include "tst_keyboard_walk.moc"
