#include "core/route_registry.h"

#include "core/json.h"
#include "ui/navigator.h"

#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace routes {

namespace {
QHash<QString, Factory>& factories()
{
    static QHash<QString, Factory> table;
    return table;
}
} // namespace

void registerFactory(const QString& name, Factory factory)
{
    factories().insert(name, std::move(factory));
}

bool isRegistered(const QString& name)
{
    return factories().contains(name);
}

QWidget* create(const QString& name, const boost::json::value& arguments)
{
    if (auto it = factories().constFind(name); it != factories().constEnd())
        return (*it)(arguments);
    QWidget* screen = placeholder(name);
    // A placeholder keeps what it was opened with, as its screen will take it.
    screen->setProperty("routeArguments", QString::fromStdString(json::serialize(arguments)));
    return screen;
}

QWidget* placeholder(const QString& title)
{
    auto* screen = new QWidget;
    screen->setObjectName(title);
    auto* layout = new QVBoxLayout(screen);
    layout->addStretch();
    auto* label = new QLabel(title, screen);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPointSize(20);
    label->setFont(font);
    layout->addWidget(label);
    // A way back to the screen that opened it, until the real screen is built.
    auto* back = new QPushButton(QStringLiteral("Back"), screen);
    back->setObjectName(QStringLiteral("placeholderBack"));
    QObject::connect(back, &QPushButton::clicked, screen, [screen] {
        if (auto* navigator = ui::Navigator::of(screen); navigator && navigator->depth() > 1)
            navigator->removeRouteOf(screen);
    });
    layout->addWidget(back, 0, Qt::AlignHCenter);
    layout->addStretch();
    return screen;
}

} // namespace routes
