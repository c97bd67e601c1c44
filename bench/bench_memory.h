#pragma once
// The resident memory of this process, for the benchmarks' memory figures.

#include <QByteArray>
#include <QFile>
#include <QString>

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
