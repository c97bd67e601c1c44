#pragma once
// What the benchmarks share: scratch stores and the resident memory of the process.

#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/local/known_folders.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <cstdio>
#include <functional>
#include <string>

// VmRSS of /proc/self/status in KiB; 0 when it cannot be read.
inline long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

namespace bench {

// Points the application's folders into dir and opens the cache and the document store; false (with a
// line on stderr naming the benchmark) when they cannot be opened.
inline bool openStores(const QTemporaryDir& dir, const char* benchmark)
{
    folders::setAppData(dir.filePath(QStringLiteral("data")));
    folders::setDocuments(dir.filePath(QStringLiteral("documents")));
    if (QCoro::waitFor(CacheHelper::init()) && QCoro::waitFor(HiveService::initHive()))
        return true;
    std::fprintf(stderr, "%s: cannot open the stores\n", benchmark);
    return false;
}

// Installed on the application, notes the first paint of an object that `matches` accepts.
class PaintProbe : public QObject {
public:
    std::function<bool(QObject*)> matches;
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!painted && event->type() == QEvent::Paint && matches && matches(watched))
            painted = true;
        return false;
    }
};

// A probe's test for widgets of one class.
template <typename Widget>
bool isA(QObject* watched)
{
    return qobject_cast<Widget*>(watched) != nullptr;
}

// Turns the event loop until the probe saw its paint; the milliseconds since the clock started.
inline double waitForPaint(PaintProbe& probe, const QElapsedTimer& clock)
{
    while (!probe.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return double(clock.nsecsElapsed()) / 1e6;
}

// A customer record as the list serves it ("Person <id>", "Business <id>"), for the lists' benchmarks.
inline boost::json::object customerRecord(int id)
{
    return boost::json::object{{"id", id},
                               {"account_id", 4000 + id},
                               {"is_business", 1},
                               {"organization_name", "Business " + std::to_string(id)},
                               {"salutation", "mr"},
                               {"name", "Person " + std::to_string(id)},
                               {"email", "c" + std::to_string(id) + "@example.com"},
                               {"phone", "+1 416 555 " + std::to_string(1000 + id % 9000)},
                               {"billing_start_date", "2025-01-01"},
                               {"latest_statement", boost::json::object{{"closing_balance", id * 7}}},
                               {"city", "Toronto"},
                               {"country", "CA"},
                               {"prov", "ON"},
                               {"other_addresses", boost::json::array()},
                               {"other_contacts", boost::json::array()},
                               {"language", "en"}};
}

} // namespace bench
