#pragma once
// What the benchmarks share: scratch stores and the resident memory of the process.

#include "bench_smoke.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/local/known_folders.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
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

// A staff ticket record as the list serves it, created 10 minutes after the one before (ids rising
// with age, so the newest is the highest id), one employee and a team of two as owners.
inline boost::json::object ticketRecord(int id)
{
    static const char* statuses[] = {"open", "in_progress", "pending", "resolved", "closed"};
    const std::string who = "Person " + std::to_string(id % 40);
    const QDateTime created = QDateTime::fromString(QStringLiteral("2025-01-01T00:00:00Z"), Qt::ISODate).addSecs(qint64(id) * 600);
    const auto owner = [](const std::string& name) {
        return boost::json::object{{"user", boost::json::object{{"name", name}, {"image", ""}}}};
    };
    return boost::json::object{{"id", id},
                               {"ticket_number", "TK-" + std::to_string(10000 + id)},
                               {"subject", "Ticket subject number " + std::to_string(id)},
                               {"created_at", created.toString(Qt::ISODate).toStdString()},
                               {"list_status", statuses[id % 5]},
                               {"list_ticket_types", "repair"},
                               {"priority", 1 + id % 3},
                               {"creator_name", who},
                               {"employee", owner(who)},
                               {"team", boost::json::object{{"employees", boost::json::array{owner("Team A"), owner("Team B")}}}}};
}

} // namespace bench
