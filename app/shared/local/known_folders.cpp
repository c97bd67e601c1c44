/*
 * Each getter returns its override if one is set and otherwise asks Qt afresh, so a setter changes
 * later calls, not paths already handed out.
 */
#include "shared/local/known_folders.h"

#include <QStandardPaths>

namespace folders {
namespace {
// Returned by reference so the setter can assign through it.
QString& documentsOverride()
{
    static QString path;
    return path;
}
QString& appDataOverride()
{
    static QString path;
    return path;
}
} // namespace

QString documents()
{
    if (!documentsOverride().isEmpty())
        return documentsOverride();
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString appData()
{
    if (!appDataOverride().isEmpty())
        return appDataOverride();
    // Qt derives this path from the organisation and application names, so they must be set first.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void setDocuments(const QString& path)
{
    documentsOverride() = path;
}

void setAppData(const QString& path)
{
    appDataOverride() = path;
}

} // namespace folders
