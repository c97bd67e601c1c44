// Every list and details screen opened by name over a tenant whose every value has a type or size a
// broken server could send (integers past 2^63, negative and fractional numbers, text for numbers and
// numbers for text, null, lists and objects for single values, empty and 10,000-character texts): no
// screen ends the program, and none shows "null".
#include "test_main.h"
#include "shared/list/record_list_loader.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "widgets/drawer/cubit_app_scope.h"

#include "screen_walk.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopeGuard>

namespace {

// Forms are walked by the closing walk; these are the screens that show records.
bool showsRecords(const QString& name)
{
    return !name.contains(QLatin1String("Create")) && !name.contains(QLatin1String("Edit"));
}

// The texts on screen that show a null as the word.
QStringList nullsShown(QWidget* top)
{
    static const QRegularExpression null(QStringLiteral("\\bnull\\b"));
    QStringList found;
    const auto check = [&](const QWidget* widget, const QString& text) {
        if (text.contains(null))
            found << QStringLiteral("%1 %2: %3")
                         .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), text.left(120));
    };
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    widgets.prepend(top);
    for (QWidget* widget : widgets) {
        if (!widget->isVisible())
            continue;
        check(widget, widget->toolTip());
        if (const auto* label = qobject_cast<QLabel*>(widget))
            check(widget, label->text());
        else if (const auto* button = qobject_cast<QAbstractButton*>(widget))
            check(widget, button->text());
        else if (const auto* edit = qobject_cast<QLineEdit*>(widget))
            check(widget, edit->text());
        else if (const auto* view = qobject_cast<QAbstractItemView*>(widget); view && view->model()) {
            const QAbstractItemModel* model = view->model();
            for (int row = 0; row < std::min(model->rowCount(), 50); ++row)
                for (int column = 0; column < model->columnCount(); ++column)
                    check(widget, model->index(row, column).data(Qt::DisplayRole).toString());
        }
    }
    return found;
}

} // namespace

class TestOddValuesWalk : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::World> world_;
    static constexpr int recordsOpened = 4;

    // Lets the screen on top read and show its records, then answers the nulls shown.
    QStringList look(ui::Root& root, const QString& name)
    {
        screenwalk::settleReads(*world_);
        const auto loading = [&root] {
            int count = 0;
            for (const RecordListLoader* loader : root.findChildren<RecordListLoader*>())
                count += loader->isLoading() ? 1 : 0;
            return count;
        };
        if (!QTest::qWaitFor([&] { return loading() == 0; }, 20000))
            return {name + QStringLiteral(": a list still loads")};
        QStringList found;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible()) {
                top->grab(); // everything laid out and painted once
                for (const QString& text : nullsShown(top))
                    found << name + QStringLiteral(": ") + text;
            }
        testsupport::capture(&root, QStringLiteral("odd_values_") + name);
        return found;
    }

private slots:
    void initTestCase()
    {
        screenwalk::registerModules();
        world_ = std::make_unique<testsupport::World>(testsupport::World::Options{.asking = testsupport::Asking::AsAWalk});
        QVERIFY(world_->ready());
        world_->server().store().makeOdd();
        QVERIFY(world_->signIn(QStringLiteral("admin")));
    }

    void cleanupTestCase() { world_.reset(); }

    void everyScreen_data()
    {
        QTest::addColumn<QString>("name");
        for (const route::Route* route : route::all())
            if (showsRecords(route->text()))
                QTest::newRow(route->name.data()) << route->text();
    }
    void everyScreen()
    {
        QFETCH(QString, name);
        const route::Route* route = screenwalk::routeNamed(name);
        QVERIFY(route);
        const boost::json::value arguments = screenwalk::argumentsFor(*world_, name, QStringLiteral("text"));

        const screenwalk::SignedInFor signedIn(*world_, name);
        QVERIFY(signedIn.ready());
        auto root = testsupport::makeRoot(QSize(1280, 860));
        QWidget* screen = routes::create(*route, arguments);
        QVERIFY(screen);
        root->setHome(new CubitAppScope(screen));
        const QStringList found = screenwalk::lookAtScreenAndRecords(root->navigator(), name, recordsOpened,
                                                                     [&](const QString& shot) { return look(*root, shot); });
        root.reset();
        testsupport::settle(50);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("\n  "))));
    }
};

QUENRIDGE_TEST_MAIN(TestOddValuesWalk)
#include "tst_odd_values_walk.moc"
