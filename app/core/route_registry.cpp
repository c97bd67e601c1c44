#include "core/route_registry.h"

#include <QDebug>
#include <QHash>

namespace routes {

namespace {
QHash<QString, Factory>& factories()
{
    static QHash<QString, Factory> table;
    return table;
}

PlaceholderFactory& placeholderFactory()
{
    static PlaceholderFactory factory = nullptr;
    return factory;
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
    if (const PlaceholderFactory factory = placeholderFactory())
        return factory(name);
    qWarning().noquote() << "No screen is registered for" << name;
    return nullptr;
}

void setPlaceholderFactory(PlaceholderFactory factory)
{
    placeholderFactory() = factory;
}

} // namespace routes
