// The screens' side of the dashboard bar chart: loads the chart library (bar_chart_backend, beside the
// library that holds this code, else in the program's project folder) when the first chart is made.
#include "widgets/dashboard/bar_chart.h"

#include "core/logging.h"
#include "core/side_library.h"

#include <QLibrary>
#include <QWidget>

namespace dashboard {

namespace {

using Create = QWidget* (*)(QWidget*, QSize);
using Show = void (*)(QWidget*, const BarChartData*);

struct Backend {
    Create create = nullptr;
    Show show = nullptr;
};

const Backend& backend()
{
    static const Backend loaded = [] {
        QLibrary library(core::sideLibraryPath(QStringLiteral("libbar_chart_backend.so")));
        Backend b;
        b.create = reinterpret_cast<Create>(library.resolve("quenridge_bar_chart_create"));
        b.show = reinterpret_cast<Show>(library.resolve("quenridge_bar_chart_show"));
        if (!b.create || !b.show) {
            qCWarning(lcUi).noquote() << "The dashboard charts cannot be shown:" << library.errorString();
            b = {};
        }
        return b; // the library stays loaded for the rest of the process
    }();
    return loaded;
}

} // namespace

QWidget* createBarChart(QWidget* parent, QSize size)
{
    if (const Backend& b = backend(); b.create)
        return b.create(parent, size);
    auto* standIn = new QWidget(parent);
    standIn->setFixedSize(size);
    return standIn;
}

void showBarChart(QWidget* view, const BarChartData& data)
{
    if (const Backend& b = backend(); b.show && view)
        b.show(view, &data);
}

} // namespace dashboard
