#pragma once
// The dashboard's bar chart. Qt Charts lives in a library of its own (bar_chart_backend, beside the
// application library), loaded when the first chart is made, so that the program starts without it.

#include <QColor>
#include <QFont>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

namespace dashboard {

struct BarChartData {
    struct Set {
        QString name;
        QList<double> values; // one per domain
        QColor color;
    };
    QString title;
    QStringList domains; // shown as written
    QList<Set> sets;
    double highest = 0;
    QFont titleFont;
    QColor titleColor;
    QColor labelColor;
    QFont domainFont;
    QFont measureFont;
};

// A chart view of the given size in `parent`; an empty widget of that size when the chart library
// cannot be loaded.
QWidget* createBarChart(QWidget* parent, QSize size);
// Shows the data in a view made by createBarChart (nothing happens on the empty stand-in).
void showBarChart(QWidget* view, const BarChartData& data);

} // namespace dashboard
