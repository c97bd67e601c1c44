// The chart library's side of the dashboard bar chart (widgets/dashboard/bar_chart.h): the Qt Charts
// view, made and filled through two functions that the screens' side looks up when it loads the library.
#include "widgets/dashboard/bar_chart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QValueAxis>

#define BAR_CHART_EXPORT extern "C" __attribute__((visibility("default")))

BAR_CHART_EXPORT QWidget* quenridge_bar_chart_create(QWidget* parent, QSize size)
{
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(2, 2, 2, 2));
    auto* view = new QChartView(chart, parent);
    view->setObjectName(QStringLiteral("dashboardBarChart"));
    view->setRenderHint(QPainter::Antialiasing);
    view->setFixedSize(size);
    return view;
}

BAR_CHART_EXPORT void quenridge_bar_chart_show(QWidget* widget, const dashboard::BarChartData* data)
{
    auto* view = qobject_cast<QChartView*>(widget);
    if (!view || !data)
        return;
    auto* bars = new QBarSeries;
    for (const auto& series : data->sets) {
        auto* set = new QBarSet(series.name);
        set->append(series.values);
        set->setColor(series.color);
        set->setBorderColor(Qt::transparent);
        set->setLabelColor(data->labelColor);
        bars->append(set);
    }
    bars->setLabelsVisible(true);
    bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);

    QChart* chart = view->chart();
    chart->setTitleFont(data->titleFont);
    chart->setTitleBrush(data->titleColor);
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes())
        chart->removeAxis(axis);
    chart->setTitle(data->title);
    chart->addSeries(bars);
    auto* domainAxis = new QBarCategoryAxis;
    // The axis draws its labels as rich text; the domains come from the server and are shown as written.
    for (const QString& domain : data->domains)
        domainAxis->append(domain.toHtmlEscaped());
    domainAxis->setLabelsFont(data->domainFont);
    domainAxis->setGridLineVisible(false);
    domainAxis->setTruncateLabels(false);
    auto* measureAxis = new QValueAxis;
    measureAxis->setRange(0, data->highest > 0 ? data->highest * 1.2 : 1);
    measureAxis->setLabelFormat(QStringLiteral("%d"));
    measureAxis->setLabelsFont(data->measureFont);
    chart->addAxis(domainAxis, Qt::AlignBottom);
    chart->addAxis(measureAxis, Qt::AlignLeft);
    bars->attachAxis(domainAxis);
    bars->attachAxis(measureAxis);
}
