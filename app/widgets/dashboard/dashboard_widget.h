#pragma once
// The dashboard cards of the home screen. The staff card shows the counts of new and overdue items of
// one module, a gauge of their ratio and a bar chart of the module's totals per period; the customer
// card shows the ticket counts alone. "See More" opens the module's list screen. The cards fetch
// nothing: the home screen hands them the counts and series and updates them with setOptions.

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class PercentageChart;
class QFrame;
class QLabel;
class QPushButton;

// One point of a home bar chart: a year as text and its total.
struct ModelData {
    QString year;
    int total = 0;
};

// One series of the bar chart: each bar is named by its domain on the domain axis and is as high as
// its measure; `label` is the text shown on it.
struct BarSeries {
    struct Bar {
        QString domain;
        double measure = 0;
        QString label;
    };
    QString id;
    QList<Bar> bars;
    std::optional<QColor> color; // the colour of every bar; none: the chart's own colour

    // A series of chart points: the year is the domain, the total the measure.
    static BarSeries ofModelData(QString id, const QList<ModelData>& points, std::optional<QColor> color);
};

// The card both dashboards show: icon, title, the counts of new and overdue items and "See More".
struct DashboardCard {
    QFrame* frame = nullptr;
    QLabel* icon = nullptr;
    QLabel* title = nullptr;
    QLabel* newCount = nullptr;
    QLabel* overdueCount = nullptr;
    QPushButton* seeMore = nullptr;

    void showCounts(const QPixmap& pixmap, int newItems, int overdueItems) const;
};

class DashboardWidget final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int newCount = 0;
        QPixmap icon; // the module's icon
        int overdueCount = 0;
        QList<BarSeries> barSeries; // may be empty: a placeholder series is shown
        QString title;              // "Tickets" or "Tasks"
        std::function<QWidget*()> listScreenBuilder;
    };

    explicit DashboardWidget(Options options, QWidget* parent = nullptr);
    ~DashboardWidget() override;

    // New counts and series; the gauge runs from its old value to the new one.
    void setOptions(Options options);

    PercentageChart* gauge() const { return gauge_; }
    // The series the chart shows: the given ones, or the placeholder when none was given.
    const QList<BarSeries>& shownSeries() const { return shownSeries_; }
    QPushButton* seeMoreButton() const { return card_.seeMore; }

    // The gauge's value for the counts: new divided by overdue (by 1 when there is nothing overdue).
    static double ratio(int newCount, int overdueCount);

private:
    void seeMore();
    void showCounts();
    void showChart();

    Options options_;
    QList<BarSeries> shownSeries_;
    DashboardCard card_;
    PercentageChart* gauge_;
    QWidget* chartView_;
};

class CustomerDashboardWidget final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int newCount = 0;
        QPixmap icon;
        int overdueCount = 0;
        std::function<QWidget*()> listScreenBuilder; // the customer-portal ticket list
    };

    explicit CustomerDashboardWidget(Options options, QWidget* parent = nullptr);

    void setOptions(Options options);
    QPushButton* seeMoreButton() const { return card_.seeMore; }

private:
    void seeMore();

    Options options_;
    DashboardCard card_;
};
