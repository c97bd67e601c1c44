#pragma once
// What the module screens ask of the platform through the plug-ins: opening a server-given address in
// the system browser, and choosing several files by kind or extension.

#include "engine/channels.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace platform {

// The one opener of addresses that come from the server (links in notes and other server HTML): http
// and https only, through the URL-launching plug-in. False when refused or not opened.
bool isWebAddress(const QUrl& address);
QCoro::Task<bool> openWebAddress(QUrl address);

enum class FileKind { Any, Image, Video, Media, Document };

// The extensions of a kind ("png", "jpg" …); empty for Any.
QStringList extensionsOf(FileKind kind);

// Calls a plug-in's method for a widget on a screen (or in a dialog over it). A window the plug-in shows
// for the call (a file dialog, a save dialog) belongs to the widget's route and closes when that route
// ends, whichever way (ui::Navigator::routeHolding); an answer that comes once the route has ended (a
// file chosen on the turn it went) reaches nobody: none.
QCoro::Task<std::optional<engine::MethodResult>> invokeFor(const QWidget* opener, std::string channel, std::string method,
                                                           boost::json::value arguments);

// Lets the user choose several existing files, of the kind or, when given, of the extensions, in a
// dialog of the opener's route. Answers the chosen paths in the order given; empty when cancelled, when
// the dialog is not available, or when the opener's route has ended.
QCoro::Task<QStringList> pickFiles(const QWidget* opener, FileKind kind, QStringList extensions = {});

} // namespace platform
