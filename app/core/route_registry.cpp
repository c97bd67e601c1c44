/*
 * Keeps a table from screen names to factories and builds screens from it. The Route overloads
 * reduce to the name-based ones, so both kinds of caller share one table. create() tries the
 * table, then the pending loader followed by a second lookup, then the placeholder, and finally
 * logs a warning and returns null.
 */
#include "core/route_registry.h"

#include "core/logging.h"
#include "core/route_names.h"

#include <QHash>

#include <utility>

namespace routes {

namespace {
// A function-local static is built on first use, so registering during another source's static
// initialisation finds a ready table.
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

Loader& pendingLoader()
{
    static Loader load = nullptr;
    return load;
}
} // namespace

void registerFactory(const QString& name, Factory factory)
{
    if (factory)
        factories()[name] = std::move(factory);
    else
        factories().remove(name);
}

bool isRegistered(const QString& name)
{
    return factories().contains(name);
}

Factory factoryOf(const QString& name)
{
    return factories().value(name);
}

QWidget* create(const QString& name, const boost::json::value& arguments)
{
    if (auto it = factories().constFind(name); it != factories().constEnd())
        return (*it)(arguments);
    // The loader is cleared before it runs, so a create() call made from inside load() cannot
    // start it again.
    if (const Loader load = std::exchange(pendingLoader(), nullptr)) {
        load();
        if (auto it = factories().constFind(name); it != factories().constEnd())
            return (*it)(arguments);
    }
    if (const PlaceholderFactory factory = placeholderFactory())
        return factory(name, arguments);
    qCWarning(lcCore).noquote() << "No screen is registered for" << name;
    return nullptr;
}

void registerFactory(const route::Route& route, Factory factory)
{
    registerFactory(route.text(), std::move(factory));
}

void registerPlaceholder(const route::Route& route)
{
    // The placeholder factory is looked up when the screen is opened, so this may be called before
    // setPlaceholderFactory(). The entry counts as registered, so create() finds it at once and
    // does not run the loader for this name.
    registerFactory(route.text(), [title = route.text()](const boost::json::value& arguments) -> QWidget* {
        const PlaceholderFactory factory = placeholderFactory();
        return factory ? factory(title, arguments) : nullptr;
    });
}

QWidget* create(const route::Route& route, const boost::json::value& arguments)
{
    // The check only warns: the screen is still opened with its arguments whole. Arguments that
    // are no object, such as the default null, skip it.
    if (const auto* object = arguments.if_object()) {
        for (const auto& entry : *object) {
            if (!route.accepts(entry.key()))
                qCWarning(lcCore).noquote() << "Route" << route.text() << "takes no argument"
                                            << QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size()));
        }
    }
    return create(route.text(), arguments);
}

void setPlaceholderFactory(PlaceholderFactory factory)
{
    placeholderFactory() = factory;
}

void setLoader(Loader load)
{
    pendingLoader() = load;
}

} // namespace routes
