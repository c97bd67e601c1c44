// Every screen opened by name, over a tenant whose every free text holds markup: no label, tooltip or
// list tooltip renders what the server sent as rich text, and Qt never goes for the picture the markup
// names (a path outside the test folder).
#include "test_main.h"
#include "ui/root.h"
#include "widgets/drawer/cubit_app_scope.h"

#include "file_probe.h"
#include "screen_walk.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QTextDocument>

using boost::json::object;

namespace {

const QString markup = QStringLiteral(R"(<b>B</b><img src="file:///nonexistent/x.png">&amp;)");

// Screens whose module still shows some record values through its own labels; each row here is run and
// its findings are printed, but it does not fail the suite. Empty this list as the modules move over.
const QSet<QString> pending = {};

// Screens that must show some marked-up record text literally (the seed reached them).
const QSet<QString> showsRecords = {
    "ChatScreen",
    "FaxViewScreen",
    "SmschatViewScreen",
    "CustomerViewScreen",
    "CustomerDetailsScreen",
    "TicketViewScreen",
    "TicketDetailsScreen",
    "CustomerTicketViewScreen",
    "LeadsViewScreen",
    "LeadsDetailsScreen",
    "TaskViewScreen",
    "TaskDetailsScreen",
    "TaskProjectDetailsScreen",
    "TimesheetViewScreen",
    "VendorViewScreen",
    "ServiceViewScreen",
    "ServiceContactViewScreen",
    "EmployeesViewScreen",
    "TeamsViewScreen",
    "TeamsInformationScreen",
    "RefundPolicyScreen",
};

// Whether a text still holds the markup as markup (an escaped or literal-shown one does not).
bool holdsMarkup(const QString& text)
{
    return text.contains(QLatin1String("<b>B</b>")) || text.contains(QLatin1String("<img src=\"file:///nonexistent"));
}

bool rendersRich(const QLabel* label)
{
    switch (label->textFormat()) {
    case Qt::PlainText:
        return false;
    case Qt::AutoText:
        return Qt::mightBeRichText(label->text());
    default:
        return true;
    }
}

QString nameOf(const QWidget* widget)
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

// What renders the markup under the widget; `literal` counts the labels and cells that show it as text.
QStringList findings(QWidget* top, int& literal)
{
    QStringList found;
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    widgets.prepend(top);
    for (QWidget* widget : widgets) {
        if (holdsMarkup(widget->toolTip()))
            found << QStringLiteral("tooltip of %1: %2").arg(nameOf(widget), widget->toolTip());
        if (const auto* label = qobject_cast<QLabel*>(widget)) {
            if (!holdsMarkup(label->text()))
                continue;
            if (rendersRich(label))
                found << QStringLiteral("label %1: %2").arg(nameOf(widget), label->text());
            else
                ++literal;
        }
        if (const auto* view = qobject_cast<QAbstractItemView*>(widget); view && view->model()) {
            const QAbstractItemModel* model = view->model();
            for (int row = 0; row < std::min(model->rowCount(), 50); ++row)
                for (int column = 0; column < model->columnCount(); ++column) {
                    const QModelIndex index = model->index(row, column);
                    const QString tip = index.data(Qt::ToolTipRole).toString();
                    if (holdsMarkup(tip))
                        found << QStringLiteral("item tooltip in %1: %2").arg(nameOf(widget), tip);
                    // An item view draws its cells' text as it stands.
                    if (holdsMarkup(index.data(Qt::DisplayRole).toString()))
                        ++literal;
                }
        }
    }
    return found;
}

} // namespace

class TestPlainTextWalk : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::World> world_;

private slots:
    void initTestCase()
    {
        screenwalk::registerModules();
        QCOMPARE(route::unregistered(), QStringList());

        world_ = std::make_unique<testsupport::World>(testsupport::World::Options{.asking = testsupport::Asking::AsAWalk});
        QVERIFY(world_->ready());
        world_->server().store().markTexts(markup);
        QVERIFY(world_->signIn(QStringLiteral("admin")));

        // The probe sees Qt go for the picture when a label does render the markup.
        fileprobe::reset();
        QLabel rich(markup);
        rich.setTextFormat(Qt::RichText);
        rich.show();
        rich.grab();
        QVERIFY2(fileprobe::hitCount() > 0, "the file probe did not see the picture being looked up");
        fileprobe::reset();
        QLabel plain(markup);
        plain.setTextFormat(Qt::PlainText);
        plain.show();
        plain.grab();
        QCOMPARE(fileprobe::hitCount(), 0);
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
        const boost::json::value arguments = screenwalk::argumentsFor(*world_, name, markup);

        const screenwalk::SignedInFor signedIn(*world_, name);
        QVERIFY(signedIn.ready());
        fileprobe::reset();
        auto root = testsupport::makeRoot(QSize(1280, 860));
        QWidget* screen = routes::create(*route, arguments);
        QVERIFY(screen);
        root->setHome(new CubitAppScope(screen));
        screenwalk::settleReads(*world_);

        int literal = 0;
        QStringList found;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                found += findings(top, literal);
        // Render everything once: a label that renders the markup goes for its picture now. (A gallery,
        // when one is wanted, gets the screen's picture.)
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                top->grab();
        testsupport::capture(root.get(), QStringLiteral("plain_text_") + name);
        if (fileprobe::hitCount() > 0)
            found << QStringLiteral("%1 look-ups of file:///nonexistent/x.png").arg(fileprobe::hitCount());
        qInfo("%s: %d labels show the markup as text", qPrintable(name), literal);

        root.reset();
        testsupport::settle(50);
        if (pending.contains(name)) {
            if (!found.isEmpty())
                QSKIP(qPrintable(QStringLiteral("pending: ") + found.join(QStringLiteral("\n  "))));
            return;
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("\n  "))));
        if (showsRecords.contains(name))
            QVERIFY2(literal > 0, "no record text reached the screen");
    }
};

QUENRIDGE_TEST_MAIN(TestPlainTextWalk)
#include "tst_plain_text_walk.moc"
