// A wheel over every closed drop-down of every registered form (and of the saved-filter editors) leaves
// its value as it was, whether the drop-down has the focus (a user who just picked its value) or not, and
// scrolls the page around it where the page can scroll that way.
#include "test_main.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "widgets/drawer/cubit_app_scope.h"

#include "screen_walk.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

namespace {

// A closed drop-down a user can reach: a combo box, or a box read as one (it opens a selection).
bool isDropDown(QWidget* widget, QWidget* form)
{
    if (!widget->isVisibleTo(form) || !widget->isEnabled())
        return false;
    if (qobject_cast<QComboBox*>(widget))
        return true;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face && face->role() == QAccessible::ComboBox;
}

// What a drop-down holds: a combo box's index and text; else its value as a screen reader reads it.
QString heldValue(QWidget* box)
{
    if (auto* combo = qobject_cast<QComboBox*>(box))
        return QStringLiteral("%1 \"%2\"").arg(combo->currentIndex()).arg(combo->currentText());
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(box);
    return face ? face->text(QAccessible::Value) : QString();
}

// The scrolling area the page of a widget is: the nearest one around it.
QAbstractScrollArea* pageOf(QWidget* widget)
{
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(up); area && area->viewport()->isAncestorOf(widget))
            return area;
    return nullptr;
}

// One wheel step over the middle of a widget, delivered as the application delivers the wheel of a mouse
// (a sent event goes to its receiver alone): to the widget, and while none accepts it, to each parent up
// to the window, the application's filters seeing each delivery.
void turnWheel(QWidget* widget, int delta)
{
    const QPointF at = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(at);
    for (QWidget* target = widget; target; target = target->parentWidget()) {
        QWheelEvent event(target->mapFromGlobal(global), global, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        if (QApplication::sendEvent(target, &event) && event.isAccepted())
            return;
        if (target->isWindow() || target->testAttribute(Qt::WA_NoMousePropagation))
            return;
    }
}

} // namespace

class TestWheelWalk : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::World> world_;
    int boxes_ = 0;
    int scrolled_ = 0;

private slots:
    void initTestCase()
    {
        screenwalk::registerModules();
        // As the application does at its start.
        ui::WheelGuard::install();
        world_ = std::make_unique<testsupport::World>(testsupport::World::Options{.asking = testsupport::Asking::AsAWalk});
        QVERIFY(world_->ready());
        QVERIFY(world_->signIn(QStringLiteral("admin")));
    }

    void cleanupTestCase()
    {
        qInfo("drop-downs turned: %d; pages scrolled: %d", boxes_, scrolled_);
        QVERIFY(boxes_ >= 20);
        QVERIFY(scrolled_ >= 5);
        world_.reset();
    }

    void wheelLeavesClosedDropDowns_data() { screenwalk::addFormRows(); }
    void wheelLeavesClosedDropDowns()
    {
        QFETCH(QString, name);
        const screenwalk::SignedInFor signedIn(*world_, name);
        QVERIFY(signedIn.ready());
        // Short, so that the page scrolls.
        screenwalk::ShownForm shown = screenwalk::showForm(*world_, name, QSize(1000, 500));
        QVERIFY(shown.opened);
        if (!shown.form)
            QSKIP("not a form");
        QVERIFY2(shown.ready, qPrintable(shown.pending));
        auto& root = shown.root;
        QPointer<QWidget> form = shown.form;
        screenwalk::fillForm(form);
        testsupport::settle(50);

        QList<QPointer<QWidget>> boxes;
        for (QWidget* widget : form->findChildren<QWidget*>())
            if (isDropDown(widget, form))
                boxes << widget;
        QStringList findings;
        for (const QPointer<QWidget>& box : boxes) {
            if (!box || !isDropDown(box, form))
                continue;
            auto* combo = qobject_cast<QComboBox*>(box.data());
            // Towards an item it does not show yet.
            const int delta = combo && combo->currentIndex() >= combo->count() - 1 ? 120 : -120;
            for (const bool focused : {false, true}) {
                if (focused) {
                    box->setFocus(Qt::MouseFocusReason);
                    if (!QTest::qWaitFor([&] { return box && box->hasFocus(); }, 1000))
                        continue; // a box that takes no focus
                } else if (QWidget* focus = QApplication::focusWidget()) {
                    focus->clearFocus();
                }
                QAbstractScrollArea* page = pageOf(box);
                if (auto* scrolling = qobject_cast<QScrollArea*>(page))
                    scrolling->ensureWidgetVisible(box, 0, 0);
                QScrollBar* bar = page ? page->verticalScrollBar() : nullptr;
                const int barBefore = bar ? bar->value() : 0;
                const bool canScroll = bar && bar->isVisible() && (delta < 0 ? barBefore < bar->maximum() : barBefore > bar->minimum());
                const QString before = heldValue(box);
                turnWheel(box, delta);
                testsupport::settle(20);
                if (!box)
                    break;
                ++boxes_;
                const QString where = QStringLiteral("%1 (%2, %3)")
                                          .arg(screenwalk::fieldName(box).simplified(), QString::fromLatin1(box->metaObject()->className()),
                                               focused ? QStringLiteral("focused") : QStringLiteral("not focused"));
                if (heldValue(box) != before)
                    findings << QStringLiteral("%1: a wheel step changed it from %2 to %3").arg(where, before, heldValue(box));
                if (canScroll && bar->value() == barBefore)
                    findings << QStringLiteral("%1: the page did not scroll").arg(where);
                scrolled_ += canScroll && bar->value() != barBefore ? 1 : 0;
            }
        }
        for (const QString& finding : findings)
            qWarning("%s", qPrintable(finding));
        QVERIFY2(findings.isEmpty(), qPrintable(QStringLiteral("%1 findings, above").arg(findings.size())));

        if (form)
            root->navigator()->removeRouteOf(form);
        screenwalk::settleReads(*world_);
        root.reset();
        testsupport::settle(50);
    }
};

QUENRIDGE_TEST_MAIN(TestWheelWalk)
#include "tst_wheel_walk.moc"
