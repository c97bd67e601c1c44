// The screens' side of the dashboard bar chart: loads the chart library (bar_chart_backend, beside the
// library that holds this code, else in the program's project folder) when the first chart is made.
#include "widgets/dashboard/bar_chart.h"

#include "core/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QWidget>

#include <dlfcn.h>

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
        const QString name = QStringLiteral("libbar_chart_backend.so");
        QStringList folders;
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&backend), &info) != 0 && info.dli_fname)
            folders << QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
        const QDir program(QCoreApplication::applicationDirPath());
        folders << program.filePath(QStringLiteral("data")) << program.filePath(QStringLiteral("../data"));
        QString path = name;
        for (const QString& folder : std::as_const(folders)) {
            if (QFileInfo::exists(QDir(folder).filePath(name))) {
                path = QDir(folder).filePath(name);
                break;
            }
        }
        QLibrary library(path);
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
