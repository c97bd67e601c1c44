#pragma once
// What a test changes for its own run and leaves as it found it however the test ends: a failed check
// returns from the test function at once, and whatever it set by hand would stay set for the tests
// after it (a factory capturing the test's locals would be called once they are gone).
//
//     const testsupport::ScopedValue writes(CrudApi::writeTimeout, 300ms);
//     const testsupport::ScopedFactory viewer(route::ImageDetailScreen, [&opened](const boost::json::value& args) { ... });
//     const testsupport::ScopedEnv home("HOME", scratch.path().toUtf8());
//     const testsupport::ScopedZone zone("America/Toronto");

#include "core/route_registry.h"

#include <QByteArray>

#include <ctime>
#include <optional>
#include <type_traits>
#include <utility>

namespace testsupport {

// `place` holds `value` until the end of the scope, then what it held before.
template <typename T>
class ScopedValue {
public:
    ScopedValue(T& place, std::type_identity_t<T> value)
        : place_(place)
        , former_(std::exchange(place, std::move(value)))
    {
    }
    ~ScopedValue() { place_ = std::move(former_); }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    T& place_;
    T former_;
};

// The screen of a name made by `factory` until the end of the scope, then by the factory before it (or
// by none, as before).
class ScopedFactory {
public:
    template <typename Name>
    ScopedFactory(const Name& name, routes::Factory factory)
        : name_(nameOf(name))
        , former_(routes::factoryOf(name_))
    {
        routes::registerFactory(name_, std::move(factory));
    }
    ~ScopedFactory() { routes::registerFactory(name_, std::move(former_)); }
    ScopedFactory(const ScopedFactory&) = delete;
    ScopedFactory& operator=(const ScopedFactory&) = delete;

private:
    template <typename Name>
    static QString nameOf(const Name& name)
    {
        if constexpr (std::is_convertible_v<Name, QString>)
            return name;
        else
            return name.text();
    }
    QString name_;
    routes::Factory former_;
};

// The environment variable set to `value` (unset for none) until the end of the scope, then as before.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<QByteArray> value)
        : name_(name)
    {
        if (qEnvironmentVariableIsSet(name))
            former_ = qgetenv(name);
        set(value);
    }
    ~ScopedEnv() { set(former_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void set(const std::optional<QByteArray>& value) const
    {
        if (value)
            qputenv(name_, *value);
        else
            qunsetenv(name_);
    }
    const char* name_;
    std::optional<QByteArray> former_;
};

// The process's time zone (TZ) set to `zone` until the end of the scope, then as before, whatever the
// machine's or the run's zone was.
class ScopedZone {
public:
    explicit ScopedZone(const QByteArray& zone)
        : env_("TZ", zone)
    {
        tzset();
    }

private:
    // Declared first, so that it ends last, once TZ is as before.
    struct Resync {
        ~Resync() { tzset(); }
    } resync_;
    ScopedEnv env_;
};

} // namespace testsupport
