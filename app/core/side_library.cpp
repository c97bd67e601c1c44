/*
 * Finds a shipped library by trying the folder of the binary that contains this function, then two
 * data folders relative to the program, and taking the first path that exists.
 */
#include "core/side_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <dlfcn.h>

namespace core {

QString sideLibraryPath(const QString& fileName)
{
    QStringList folders;
    Dl_info info{};
    // dladdr names the binary this function was loaded from, which may be a shared library in
    // another folder than the executable.
    if (dladdr(reinterpret_cast<void*>(&sideLibraryPath), &info) != 0 && info.dli_fname)
        folders << QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    const QDir program(QCoreApplication::applicationDirPath());
    folders << program.filePath(QStringLiteral("data")) << program.filePath(QStringLiteral("../data"));
    for (const QString& folder : std::as_const(folders)) {
        const QString path = QDir(folder).filePath(fileName);
        if (QFileInfo::exists(path))
            return path;
    }
    return fileName;
}

} // namespace core
