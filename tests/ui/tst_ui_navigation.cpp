#include "test_main.h"
#include "screenshot.h"

#include "shared/components/components.h"
#include "ui/dialogs.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "ui/screen_frame.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <qcoro/qcorotask.h>

using testsupport::makeRoot;
using testsupport::settle;

namespace {
QWidget* screen(const QString& name)
{
    auto* w = new QLabel(name);
    w->setObjectName(name);
    return w;
}

QStringList names(const ui::Navigator* navigator)
{
    QStringList list;
    for (QWidget* w : navigator->screens())
        list << (w ? w->objectName() : QStringLiteral("<gone>"));
    return list;
}

// Keeps the result of a task that runs on by itself.
struct Outcome {
    bool done = false;
    QVariant value;
};

QCoro::Task<> record(QCoro::Task<QVariant> task, std::shared_ptr<Outcome> outcome)
{
    outcome->value = co_await std::move(task);
    outcome->done = true;
}

std::shared_ptr<Outcome> track(QCoro::Task<QVariant> task)
{
    auto outcome = std::make_shared<Outcome>();
    record(std::move(task), outcome);
    return outcome;
}
} // namespace

class TestNavigation : public QObject {
    Q_OBJECT
private slots:
    void pushCompletesWithThePoppedValue()
    {
        auto root = makeRoot();
        auto* nav = root->navigator();
        root->setHome(screen("home"));
        auto result = track(components::navigateTo(nav->topScreen(), screen("details")));
        QCOMPARE(names(nav), QStringList({"home", "details"}));
        QVERIFY(nav->topScreen()->isVisible());
        QVERIFY(!nav->screens().first()->isVisible());
        settle();
        QVERIFY(!result->done);

        QVERIFY(nav->pop(QStringLiteral("saved")));
        QVERIFY(!result->done); // the waiting caller resumes on a later turn, not inside pop
        QTRY_VERIFY(result->done);
        QCOMPARE(result->value.toString(), QStringLiteral("saved"));
        QCOMPARE(names(nav), QStringList({"home"}));
        QVERIFY(nav->topScreen()->isVisible());
    }

    void popOnTheOnlyRouteDoesNothing()
    {
        auto root = makeRoot();
        root->setHome(screen("home"));
        QVERIFY(!root->navigator()->pop());
        QCOMPARE(root->navigator()->depth(), 1);
    }

    void navigateAndFinishLeavesOneRoute()
    {
        auto root = makeRoot();
        auto* nav = root->navigator();
        root->setHome(screen("login"));
        auto first = track(nav->push(screen("a")));
        auto second = track(nav->push(screen("b")));
        QPointer<QWidget> a = nav->screens().at(1);

        auto home = track(components::navigateAndFinish(nav->topScreen(), screen("home")));
        QCOMPARE(names(nav), QStringList({"home"}));
        QVERIFY(!nav->canPop());
        QVERIFY(!nav->pop()); // the back action stays on the new screen
        QCOMPARE(names(nav), QStringList({"home"}));
        // The removed routes complete without a value and their screens go.
        QTRY_VERIFY(first->done && second->done);
        QVERIFY(!first->value.isValid());
        QTRY_VERIFY(a.isNull());
        QVERIFY(!home->done);
    }

    void namedRouteOnTopIsNotPushedTwice()
    {
        auto root = makeRoot();
        auto* nav = root->navigator();
        root->setHome(screen("home"));
        nav->push(screen("room"), QStringLiteral("ChatScreen"));
        QPointer<QWidget> duplicate = screen("room2");
        auto second = track(nav->push(duplicate, QStringLiteral("ChatScreen")));
        QCOMPARE(names(nav), QStringList({"home", "room"}));
        QVERIFY(second->done);
        QVERIFY(!second->value.isValid());
        QTRY_VERIFY(duplicate.isNull());
        // Another name, or the same name below another route, is pushed.
        nav->push(screen("other"), QStringLiteral("Other"));
        nav->push(screen("room3"), QStringLiteral("ChatScreen"));
        QCOMPARE(names(nav), QStringList({"home", "room", "other", "room3"}));
    }

    void replacementCompletesTheReplacedRoute()
    {
        auto root = makeRoot();
        auto* nav = root->navigator();
        root->setHome(screen("list"));
        auto details = track(nav->push(screen("details")));
        nav->pushReplacement(screen("list2"), QStringLiteral("gone"));
        QCOMPARE(names(nav), QStringList({"list", "list2"}));
        QTRY_VERIFY(details->done);
        QCOMPARE(details->value.toString(), QStringLiteral("gone"));
    }

    void backToDashboard_data()
    {
        QTest::addColumn<int>("depth");
        QTest::newRow("panel on the first route pops nothing") << 1;
        QTest::newRow("panel three routes up returns to the first") << 3;
    }
    void backToDashboard()
    {
        QFETCH(int, depth);
        auto root = makeRoot();
        auto* nav = root->navigator();
        root->setHome(screen("home"));
        for (int i = 1; i < depth - 1; ++i)
            nav->push(screen(QStringLiteral("s%1").arg(i)));
        if (depth > 1) {
            nav->push(new QWidget);
        }
        QWidget* host = nav->topScreen();
        QWidget* panel = depth == 1 ? components::rateLimitDialog(nullptr) : components::rateLimitDialog(host);
        if (depth == 1) {
            nav->pushAndRemoveAll(panel);
            host = panel;
        } else {
            panel->setParent(host);
        }
        auto* back = panel->findChild<QPushButton*>(QStringLiteral("backToDashboard"));
        QVERIFY(back);
        QCOMPARE(back->text(), QStringLiteral("Back to Dashboard"));
        back->click();
        QCOMPARE(nav->depth(), 1);
        if (depth == 1)
            QCOMPARE(nav->topScreen(), panel);
        else
            QCOMPARE(nav->topScreen()->objectName(), QStringLiteral("home"));
    }

    void popClosesDialogThenDrawerThenRoute()
    {
        auto root = makeRoot();
        auto* nav = root->navigator();
        root->setHome(screen("home"));
        auto* frame = new ui::ScreenFrame;
        frame->setBody(new QLabel("body"));
        frame->setStartDrawer([] { return screen("menu"); });
        nav->push(frame);
        frame->openStartDrawer();
        QVERIFY(frame->isStartDrawerOpen());
        auto dialog = track(ui::showDialog(frame, new QLabel("dialog")));
        QCOMPARE(nav->popupCount(), 1);
        QVERIFY(!nav->isCurrent(frame));

        QVERIFY(nav->pop(42));
        QTRY_VERIFY(dialog->done);
        QCOMPARE(dialog->value.toInt(), 42);
        QVERIFY(frame->isStartDrawerOpen());
        QVERIFY(nav->pop());
        QVERIFY(!frame->isDrawerOpen());
        QCOMPARE(nav->depth(), 2);
        QVERIFY(nav->pop());
        QCOMPARE(nav->depth(), 1);
    }

    void dialogBarrierDismissesWithoutValue_data()
    {
        QTest::addColumn<bool>("dismissible");
        QTest::newRow("dismissible") << true;
        QTest::newRow("not dismissible") << false;
    }
    void dialogBarrierDismissesWithoutValue()
    {
        QFETCH(bool, dismissible);
        auto root = makeRoot(QSize(800, 600));
        root->setHome(screen("home"));
        auto* content = new QLabel("content");
        content->setFixedSize(300, 200);
        auto result = track(ui::showDialog(root->navigator(), content, {.barrierDismissible = dismissible}));
        settle();
        QWidget* layer = root->navigator()->topPopup();
        QVERIFY(layer);
        QVERIFY(layer->isVisible());
        QCOMPARE(content->geometry().center(), layer->rect().center());
        QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(10, 10));
        if (dismissible) {
            QTRY_VERIFY(result->done);
            QVERIFY(!result->value.isValid());
        } else {
            settle();
            QVERIFY(!result->done);
            QVERIFY(ui::closePopup(content, QStringLiteral("ok")));
            QTRY_VERIFY(result->done);
            QCOMPARE(result->value.toString(), QStringLiteral("ok"));
        }
    }

    void bottomSheetSitsOnTheBottomEdge()
    {
        auto root = makeRoot(QSize(800, 600));
        root->setHome(screen("home"));
        auto* sheet = new QLabel("sheet");
        sheet->setFixedHeight(120);
        auto result = track(ui::showBottomSheet(root->navigator(), sheet));
        settle();
        const QWidget* frame = sheet->parentWidget();
        QCOMPARE(frame->geometry().bottom(), 599);
        QCOMPARE(frame->width(), 800);
        QVERIFY(ui::closePopup(sheet, 1));
        QTRY_VERIFY(result->done);
        QCOMPARE(result->value.toInt(), 1);
    }

    void drawersOpenOnTheirEdges_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("end");
        QTest::addColumn<bool>("atLeft");
        QTest::newRow("en start") << "en" << false << true;
        QTest::newRow("en end") << "en" << true << false;
        QTest::newRow("ar start") << "ar" << false << false;
        QTest::newRow("ar end") << "ar" << true << true;
    }
    void drawersOpenOnTheirEdges()
    {
        QFETCH(QString, locale);
        QFETCH(bool, end);
        QFETCH(bool, atLeft);
        auto root = makeRoot(QSize(1000, 700), locale);
        auto* frame = new ui::ScreenFrame;
        frame->setBody(new QLabel("body"));
        int built = 0;
        auto builder = [&built] {
            ++built;
            return screen("drawer");
        };
        frame->setStartDrawer(builder);
        frame->setEndDrawer(builder);
        root->setHome(frame);
        settle();
        end ? frame->openEndDrawer() : frame->openStartDrawer();
        QPointer<QWidget> drawer = frame->openDrawerWidget();
        QVERIFY(drawer);
        QCOMPARE(drawer->width(), 304);
        QCOMPARE(drawer->x() == 0, atLeft);
        QCOMPARE(drawer->geometry().right() == frame->width() - 1, !atLeft);
        // A tap beside the drawer closes it; the next opening builds a new one.
        const QPoint beside = atLeft ? QPoint(frame->width() - 20, 100) : QPoint(20, 100);
        QTest::mouseClick(frame->childAt(beside), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!frame->isDrawerOpen());
        QTRY_VERIFY(drawer.isNull());
        frame->openStartDrawer();
        QCOMPARE(built, 2);
        QVERIFY(ui::ScreenFrame::of(frame->openDrawerWidget()) == frame);
    }
};

QUENRIDGE_TEST_MAIN(TestNavigation)
#include "tst_ui_navigation.moc"
