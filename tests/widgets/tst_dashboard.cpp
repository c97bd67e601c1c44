// The dashboard cards: the gauge's value, text, total and arc, its animation, the placeholder chart
// and "See More".
#include "test_main.h"
#include "shared/components/constants.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "widgets/dashboard/dashboard_widget.h"
#include "widgets/dashboard/percentage_chart.h"

#include "scratch_stores.h"
#include "test_support.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <cmath>

namespace {

// The gauge painted alone on its 80 × 50 canvas.
QImage paintGauge(double percentage)
{
    // The canvas is as large as the gauge itself, so the fixed coordinates in progressAt fit it,
    // and its format has an alpha channel because alpha is what progressAt reads.
    QImage canvas(PercentageChart::gaugeSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory. Without this fill, stale bytes could pass for a
    // painted arc.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    OptimizedChartPainter gauge{
        .percentage = percentage, .progressColor = ColorManager::mainColor, .trackColor = ColorManager::mainColorDark, .strokeWidth = 12};
    gauge.paint(painter, QSizeF(canvas.size()));
    return canvas;
}

// True where the arc of progress covers the point of the ring at `degrees` clockwise from the left end.
bool progressAt(const QImage& gauge, double degrees)
{
    // 34 is half the canvas width of 80 less half the stroke of 12, which puts the sample in the
    // middle of the band, away from its smoothed edges.
    const double radius = 34;
    // Image y grows downwards, so adding 180 starts at the left end and runs over the top. For 45
    // degrees the angle is 225 and the point (16, 26); for 170 it is 350 and (73, 44). At 0 or 180
    // degrees y would be 50, one row below the canvas, so callers must stay between the ends.
    const double angle = (180 + degrees) * std::numbers::pi / 180;
    const QPoint point(int(std::lround(40 + radius * std::cos(angle))), int(std::lround(50 + radius * std::sin(angle))));
    return gauge.pixelColor(point).alpha() > 150; // the track alone is drawn at 20 % opacity
}

QString totalShown(PercentageChart& chart)
{
    // findChild returns the first label it meets, so this relies on the total being in the first
    // QLabel below the chart. A chart without a label would crash here.
    return chart.findChild<QLabel*>()->text();
}

} // namespace

class TestDashboard : public QObject {
    Q_OBJECT
    std::unique_ptr<ScratchStores> stores;

private slots:
    void initTestCase()
    {
        // The stores are set up once for the whole class because the "See More" test saves and
        // reads values through CacheHelper. If the check below fails, QTest runs none of the test
        // functions.
        stores = std::make_unique<ScratchStores>();
        QVERIFY(stores->opened());
    }
    // QTest calls this even after a failed initTestCase; resetting an empty pointer does nothing.
    void cleanupTestCase() { stores.reset(); }

    // The text is the new count divided by the overdue count, and the total is their sum: 6 and 3
    // give 2.0, shown as "200%", and 9.
    void gaugeShowsNewAgainstOverdue_data()
    {
        QTest::addColumn<int>("newCount");
        QTest::addColumn<int>("overdueCount");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("total");
        QTest::addColumn<bool>("pastTheTop"); // the arc reaches beyond the top of the half ring
        QTest::newRow("6/3") << 6 << 3 << "200%"
                             << "9" << true;
        QTest::newRow("3/6") << 3 << 6 << "50%"
                             << "9" << false;
        // With nothing overdue there is no division by zero: the ratio is the new count itself, so
        // 4 reads "400%".
        QTest::newRow("4/0") << 4 << 0 << "400%"
                             << "4" << true;
        QTest::newRow("0/5") << 0 << 5 << "0%"
                             << "5" << false;
    }
    void gaugeShowsNewAgainstOverdue()
    {
        QFETCH(int, newCount);
        QFETCH(int, overdueCount);
        QFETCH(QString, text);
        QFETCH(QString, total);
        QFETCH(bool, pastTheTop);

        DashboardWidget card({.newCount = newCount, .overdueCount = overdueCount, .title = QStringLiteral("Tickets")});
        PercentageChart* gauge = card.gauge();
        // Jumping to the end of the animation puts the final value in the painter at once, without
        // waiting for the event loop.
        gauge->animation().setCurrentTime(gauge->animation().duration());
        const double percentage = gauge->painter().percentage;
        QCOMPARE(percentage, DashboardWidget::ratio(newCount, overdueCount));
        QCOMPARE(OptimizedChartPainter::percentageText(percentage), text);
        QCOMPARE(totalShown(*gauge), total);

        const QImage painted = paintGauge(percentage);
        // At 50% the arc covers 45 degrees but not 135. At 200% and 400% it also reaches 170, near
        // the right end, and at 0% even the first sample shows the bare track.
        QCOMPARE(progressAt(painted, 45), newCount > 0);
        QCOMPARE(progressAt(painted, 135), pastTheTop);
        QCOMPARE(progressAt(painted, 170), pastTheTop);
    }

    void percentageTextRoundsHalvesAwayFromZero_data()
    {
        QTest::addColumn<double>("percentage");
        QTest::addColumn<QString>("text");
        // 0.125 has an exact binary form, so 12.5 is a true half and must become 13. The negative
        // row goes to -13, not -12, which tells this rounding from rounding halves upwards.
        QTest::newRow("0.125") << 0.125 << "13%";
        QTest::newRow("0.994") << 0.994 << "99%";
        QTest::newRow("1/3") << 1.0 / 3 << "33%";
        QTest::newRow("-0.125") << -0.125 << "-13%";
    }
    void percentageTextRoundsHalvesAwayFromZero()
    {
        QFETCH(double, percentage);
        QFETCH(QString, text);
        QCOMPARE(OptimizedChartPainter::percentageText(percentage), text);
    }

    void gaugeRestartsFromTheOldValueOnChange()
    {
        PercentageChart chart(0.5, 9);
        QCOMPARE(chart.animation().startValue().toDouble(), 0.0);
        // 600 ms lies inside the animation, so the painter must hold a value strictly between the
        // start, 0, and the target, 0.5.
        chart.animation().setCurrentTime(600);
        QVERIFY(chart.painter().percentage > 0 && chart.painter().percentage < 0.5);

        // The change arrives halfway through the first run. The new run starts from the old
        // target, 0.5, and not from the smaller value on screen at that moment.
        chart.setValues(2.0, 9);
        QCOMPARE(chart.animation().state(), QAbstractAnimation::Running);
        // No event loop runs between setValues and this line, so the clock of the restarted
        // animation still stands at 0.
        QCOMPARE(chart.animation().currentTime(), 0);
        QCOMPARE(chart.animation().startValue().toDouble(), 0.5);
        QCOMPARE(chart.animation().endValue().toDouble(), 2.0);

        // The same percentage with another total only shows the total.
        chart.animation().setCurrentTime(chart.animation().duration());
        // Moving to the end has stopped the animation. Finding it still stopped after this call
        // shows that an unchanged percentage does not start it again.
        chart.setValues(2.0, 12);
        QCOMPARE(chart.animation().state(), QAbstractAnimation::Stopped);
        QCOMPARE(chart.painter().percentage, 2.0);
        QCOMPARE(totalShown(chart), QStringLiteral("12"));
    }

    void painterRepaintsOnlyForValueOrStroke()
    {
        const OptimizedChartPainter base{
            .percentage = 0.5, .progressColor = ColorManager::mainColor, .trackColor = ColorManager::mainColorDark, .strokeWidth = 12};
        OptimizedChartPainter other = base;
        QVERIFY(!other.shouldRepaint(base));
        // A change of colour alone asks for no repaint. The green stays in place below, so it is
        // the stroke width that turns the answer to true.
        other.progressColor = Qt::green;
        QVERIFY(!other.shouldRepaint(base));
        other.strokeWidth = 10;
        QVERIFY(other.shouldRepaint(base));
        other = base;
        // NaN is unequal to itself, so a painter holding it asks for a repaint even when compared
        // with itself.
        other.percentage = std::nan("");
        QVERIFY(other.shouldRepaint(other));
    }

    void emptySeriesShowsOneCategoryBar()
    {
        DashboardWidget card({.newCount = 1, .overdueCount = 2, .title = QStringLiteral("Tasks")});
        QCOMPARE(card.shownSeries().size(), 1);
        // The placeholder has its own fixed id: it stays "Tickets" although this card is titled
        // "Tasks".
        QCOMPARE(card.shownSeries().first().id, QStringLiteral("Tickets"));

        QChart* chart = card.findChild<QChartView*>()->chart();
        QCOMPARE(chart->title(), QStringLiteral("Tasks"));
        // value(0) gives null for an empty list where first() would assert, so a chart without
        // series fails the check below instead of crashing.
        auto* bars = qobject_cast<QBarSeries*>(chart->series().value(0));
        QVERIFY(bars);
        QCOMPARE(bars->barSets().size(), 1);
        QCOMPARE(bars->barSets().first()->count(), 1);
        QCOMPARE(bars->barSets().first()->at(0), 10.0);
        auto* domain = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
        QCOMPARE(domain->categories(), QStringList{"Category"});

        // Real data replaces the placeholder, one bar per year in the series' colour.
        const QColor cyan(0, 188, 212);
        // The chart pointer taken above is used again after this call, so the card must keep its
        // QChart and change the contents. The series and the axis are fetched anew because the old
        // ones may be gone.
        card.setOptions({.newCount = 1,
                         .overdueCount = 2,
                         .barSeries = {BarSeries::ofModelData(QStringLiteral("Task"), {{"2023", 4}, {"2024", 7}}, cyan)},
                         .title = QStringLiteral("Tasks")});
        bars = qobject_cast<QBarSeries*>(chart->series().value(0));
        // Bars and categories share their order: index 1 is 2024, with the value 7.
        QCOMPARE(bars->barSets().first()->at(1), 7.0);
        QCOMPARE(bars->barSets().first()->color(), cyan);
        domain = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
        QCOMPARE(domain->categories(), (QStringList{"2023", "2024"}));
    }

    void seeMoreMarksTheScreenAndOpensTheList()
    {
        ui::Root root;
        root.resize(800, 600);
        root.setHome(new QWidget);
        // A known page is stored first, so that the checks below can tell a button that leaves the
        // saved page alone from one that overwrites it.
        QVERIFY(QCoro::waitFor(CacheHelper::saveData(QStringLiteral("current_page"), QStringLiteral("home"), session::Work::now())));

        auto* tasks = new DashboardWidget({.title = QStringLiteral("Tasks"), .listScreenBuilder = [] {
                                               auto* list = new QWidget;
                                               list->setObjectName(QStringLiteral("TaskViewScreen"));
                                               return list;
                                           }});
        // The parent puts the card into the tree of the home screen, which then also deletes it.
        tasks->setParent(root.navigator()->screens().first());
        tasks->seeMoreButton()->click();
        QCOMPARE(constants::currentScreen(), std::optional<QString>("Tasks"));
        // The task card sets the current screen in memory but does not save it, so "home" is still
        // stored. The customer card further down changes both.
        QCOMPARE(CacheHelper::getString(QStringLiteral("current_page")), std::optional<QString>("home"));
        QCOMPARE(root.navigator()->topScreen()->objectName(), QStringLiteral("TaskViewScreen"));

        auto* customer = new CustomerDashboardWidget({.listScreenBuilder = [] {
            auto* list = new QWidget;
            list->setObjectName(QStringLiteral("CustomerTicketViewScreen"));
            return list;
        }});
        // This card sits on the list just opened, so its click pushes a third screen on top of
        // home and the task list.
        customer->setParent(root.navigator()->topScreen());
        customer->seeMoreButton()->click();
        QCOMPARE(constants::currentScreen(), std::optional<QString>("TicketCustomer"));
        QCOMPARE(CacheHelper::getString(QStringLiteral("current_page")), std::optional<QString>("TicketCustomer"));
        QCOMPARE(root.navigator()->topScreen()->objectName(), QStringLiteral("CustomerTicketViewScreen"));
        QCOMPARE(root.navigator()->depth(), 3);
    }
};

QUENRIDGE_TEST_MAIN(TestDashboard)
#include "tst_dashboard.moc"
