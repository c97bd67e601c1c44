#pragma once
// What the module screens ask of the platform through the plug-ins: opening a server-given address in
// the system browser, and choosing several files by kind or extension.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

namespace platform {

// The one opener of addresses that come from the server (links in notes and other server HTML): http
// and https only, through the URL-launching plug-in. False when refused or not opened.
bool isWebAddress(const QUrl& address);
QCoro::Task<bool> openWebAddress(QUrl address);

enum class FileKind { Any, Image, Video, Media, Document };

// The extensions of a kind ("png", "jpg" …); empty for Any.
QStringList extensionsOf(FileKind kind);

// Lets the user choose several existing files, of the kind or, when given, of the extensions. Answers
// the chosen paths in the order given; empty when cancelled or when the dialog is not available.
QCoro::Task<QStringList> pickFiles(FileKind kind, QStringList extensions = {});

} // namespace platform
