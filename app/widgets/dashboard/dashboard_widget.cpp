/*
 * Builds the home screen's summary for two audiences: a card with counts, gauge and bar chart, and
 * a plainer customer card without charts. Both take their card from buildCard(), which returns
 * pointers to the parts that change, and both refresh those parts from the stored options. For the
 * chart, the series are lined up on a common list of domains before they go to the chart library.
 * "See More" records the current screen's name, then opens the list screen if the options can
 * build one.
 */
#include "widgets/dashboard/dashboard_widget.h"

#include "shared/components/components.h"
#include "shared/components/constants.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/navigator.h"
#include "ui/style_roles.h"
#include "widgets/dashboard/bar_chart.h"
#include "widgets/dashboard/percentage_chart.h"
#include "ui/text.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int cardWidth = 300;
constexpr QSize chartSize(190, 190);

// The series shown while the home screen has no chart data.
QList<BarSeries> _getDefaultData()
{
    const QList<int> data{10};
    BarSeries series{.id = QStringLiteral("Tickets")};
    for (int datum : data)
        series.bars.append({.domain = QStringLiteral("Category"), .measure = double(datum), .label = QString::number(datum)});
    return {series};
}

// The label's parent is the widget that the layout belongs to, so a nested layout has to be added
// to its outer layout before labels are put in it.
QLabel* addLabel(QBoxLayout* layout, const QFont& font, const QString& text = {})
{
    auto* label = ui::plainLabel(text, layout->parentWidget());
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    ui::setRole(label, "dashboard-text");
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return label;
}

struct CardLook {
    bool serif; // every text in "DMSerifDisplay" on the light card; else "DMSans" on the darker one
};

// A card 300 wide: icon, title, the two counts side by side and "See More".
DashboardCard buildCard(QWidget* parent, const CardLook& look)
{
    const auto font = [&](int size, int weight = 400) {
        return look.serif ? styles::dmSerifFont(size, weight) : styles::dmSansFont(size, weight);
    };
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("dashboardCard"));
    card->setFixedWidth(cardWidth);
    ui::setRole(card, "dashboard-card");
    ui::setState(card, "serif", look.serif);
    // The card owns its effect, so the shadow needs no clean-up.
    auto* raise = new QGraphicsDropShadowEffect(card);
    raise->setBlurRadius(8);
    raise->setOffset(0, 2);
    raise->setColor(QColor(0, 0, 0, 60));
    card->setGraphicsEffect(raise);

    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    // These are plain pointers to widgets that the card owns; they are valid only as long as the
    // card lives.
    DashboardCard parts{.frame = card};
    parts.icon = addLabel(column, font(14));
    parts.title = addLabel(column, font(22, 700));

    auto* counts = new QHBoxLayout;
    column->addLayout(counts);
    // Puts a fixed caption over an empty number and returns the number's label, the only one that
    // is filled later. The equal stretch gives both blocks the same share of the width.
    const auto countBlock = [&](const QString& caption) {
        auto* block = new QVBoxLayout;
        counts->addLayout(block, 1);
        addLabel(block, font(18), caption);
        return addLabel(block, font(22, 700));
    };
    parts.newCount = countBlock(QStringLiteral("New"));
    parts.overdueCount = countBlock(QStringLiteral("Overdue"));

    parts.seeMore = new QPushButton(QStringLiteral("See More"), card);
    parts.seeMore->setObjectName(QStringLiteral("seeMoreButton"));
    parts.seeMore->setCursor(Qt::PointingHandCursor);
    parts.seeMore->setFont(font(15, 600));
    ui::setRole(parts.seeMore, "dashboard-see-more");
    ui::setState(parts.seeMore, "serif", look.serif);
    column->addWidget(parts.seeMore, 0, Qt::AlignHCenter);
    return parts;
}

// The list screen slides in from the bottom edge.
void slideInFromBottom(QWidget* screen)
{
    // The present position is taken as the resting place, so the screen must already be placed
    // when this is called.
    const QPoint target = screen->pos();
    // As a child of the screen, the animation also ends if the screen is deleted halfway.
    auto* slide = new QPropertyAnimation(screen, "pos", screen);
    slide->setDuration(300);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    // With a parent 800 high and a target of (0, 0), the slide starts at (0, 800), just below the
    // visible area. Without a parent, start and end are equal and nothing moves.
    slide->setStartValue(QPoint(target.x(), target.y() + (screen->parentWidget() ? screen->parentWidget()->height() : 0)));
    slide->setEndValue(target);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

void DashboardCard::showCounts(const QPixmap& pixmap, int newItems, int overdueItems) const
{
    icon->setPixmap(pixmap);
    // Hiding the label, not just clearing it, also takes its place out of the column.
    icon->setVisible(!pixmap.isNull());
    newCount->setText(QString::number(newItems));
    overdueCount->setText(QString::number(overdueItems));
}

BarSeries BarSeries::ofModelData(QString id, const QList<ModelData>& points, std::optional<QColor> color)
{
    BarSeries series{.id = std::move(id), .color = color};
    // The total serves twice: as the bar's height and, written out, as its label.
    for (const ModelData& point : points)
        series.bars.append({.domain = point.year, .measure = double(point.total), .label = QString::number(point.total)});
    return series;
}

// ---- DashboardWidget

DashboardWidget::DashboardWidget(Options options, QWidget* parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    auto* column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignTrailing);
    column->setSpacing(12);

    card_ = buildCard(this, {false});
    connect(card_.seeMore, &QPushButton::clicked, this, &DashboardWidget::seeMore);
    column->addWidget(card_.frame, 0, Qt::AlignTrailing);

    auto* chartBox = new QFrame(this);
    chartBox->setObjectName(QStringLiteral("dashboardChartBox"));
    ui::setRole(chartBox, "dashboard-chart-box");
    auto* row = new QHBoxLayout(chartBox);
    row->setContentsMargins(8, 8, 8, 8);
    row->setAlignment(Qt::AlignCenter);
    // The gauge gets its first values here; later ones come through setOptions(), since
    // showCounts() and showChart() do not touch it.
    gauge_ = new PercentageChart(ratio(options_.newCount, options_.overdueCount), options_.newCount + options_.overdueCount, chartBox);
    row->addWidget(gauge_, 0, Qt::AlignCenter);

    // This may be an empty widget of the same size when the chart library cannot be loaded;
    // showChart() can still be called on it.
    auto* view = dashboard::createBarChart(chartBox, chartSize);
    ui::setRole(view, "dashboard-chart");
    chartView_ = view;
    row->addWidget(view, 0, Qt::AlignCenter);
    column->addWidget(chartBox, 0, Qt::AlignTrailing);

    showCounts();
    showChart();
}

DashboardWidget::~DashboardWidget() = default;

double DashboardWidget::ratio(int newCount, int overdueCount)
{
    // New items per overdue item, not a share of the total, so it can exceed 1: 6 new and 3
    // overdue give 2. With none overdue the divisor is 1, so 6 and 0 give 6, and 0 and 0 give 0.
    return double(newCount) / double(overdueCount == 0 ? 1 : overdueCount);
}

void DashboardWidget::setOptions(Options options)
{
    // Stored first, because everything below reads the member and not the parameter.
    options_ = std::move(options);
    gauge_->setValues(ratio(options_.newCount, options_.overdueCount), options_.newCount + options_.overdueCount);
    showCounts();
    showChart();
}

void DashboardWidget::showCounts()
{
    card_.showCounts(options_.icon, options_.newCount, options_.overdueCount);
    card_.title->setText(options_.title);
}

void DashboardWidget::showChart()
{
    // Only an empty list brings in the default. A series without bars counts as data and is shown
    // as it is.
    shownSeries_ = options_.barSeries.isEmpty() ? _getDefaultData() : options_.barSeries;

    // One category per domain, in the order the domains first appear.
    QStringList domains;
    // With one series holding Jan and Feb and a second holding Mar and Jan, the domains become
    // Jan, Feb, Mar.
    for (const BarSeries& series : std::as_const(shownSeries_)) {
        for (const BarSeries::Bar& bar : series.bars) {
            if (!domains.contains(bar.domain))
                domains.append(bar.domain);
        }
    }
    dashboard::BarChartData data;
    data.title = options_.title;
    data.domains = domains;
    for (const BarSeries& series : std::as_const(shownSeries_)) {
        // Every set starts with a zero for each domain, so all sets have equal length and values
        // line up by position. In the example above, the second series keeps 0 for Feb.
        dashboard::BarChartData::Set set{
            .name = series.id, .values = QList<double>(domains.size(), 0), .color = series.color.value_or(ColorManager::mainColor)};
        for (const BarSeries::Bar& bar : series.bars) {
            // The index is always found, since the loop above collected the domain of every bar.
            // If a series names a domain twice, the later bar replaces the earlier one.
            set.values[domains.indexOf(bar.domain)] = bar.measure;
            // Starts at 0, so negative values do not lower it. The chart's axis ends a fifth above
            // it: a highest bar of 10 gives an axis from 0 to 12.
            data.highest = std::max(data.highest, bar.measure);
        }
        data.sets.append(set);
    }
    data.titleFont = styles::dmSansFont(14, 700);
    data.titleColor = ColorManager::mainColorDark;
    data.labelColor = ColorManager::mainColorDark;
    data.domainFont = styles::dmSansFont(11);
    data.measureFont = styles::dmSansFont(10);
    dashboard::showBarChart(chartView_, data);
}

void DashboardWidget::seeMore()
{
    // Set before the list screen is built, so the builder already sees the new name; it is set
    // even when there is no builder.
    constants::setCurrentScreen(options_.title);
    if (!options_.listScreenBuilder)
        return;
    // Pushing may delete the screen at once (no navigator to take it): it is animated only while it lives.
    QPointer<QWidget> list = options_.listScreenBuilder();
    components::navigateTo(this, list.data());
    if (list)
        slideInFromBottom(list);
}

// ---- CustomerDashboardWidget

CustomerDashboardWidget::CustomerDashboardWidget(Options options, QWidget* parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    auto* column = new QVBoxLayout(this);
    card_ = buildCard(this, {true});
    // The title is fixed here and setOptions() leaves it alone, unlike the other dashboard, whose
    // title comes from the options.
    card_.title->setText(QStringLiteral("Tickets"));
    connect(card_.seeMore, &QPushButton::clicked, this, &CustomerDashboardWidget::seeMore);
    column->addWidget(card_.frame, 0, Qt::AlignCenter);
    // The argument is a copy of the member, so moving it back inside setOptions() is harmless.
    setOptions(options_);
}

void CustomerDashboardWidget::setOptions(Options options)
{
    options_ = std::move(options);
    card_.showCounts(options_.icon, options_.newCount, options_.overdueCount);
}

void CustomerDashboardWidget::seeMore()
{
    const QString page = QStringLiteral("TicketCustomer");
    constants::setCurrentScreen(page);
    // The page name is also saved under "current_page", whether or not a list screen can be
    // opened.
    CacheHelper::saveData(QStringLiteral("current_page"), page, session::Work::now());
    if (options_.listScreenBuilder)
        components::navigateTo(this, options_.listScreenBuilder());
}
