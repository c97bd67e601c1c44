#pragma once
// Libraries shipped beside the application library and loaded on first use (the camera, the dashboard
// charts, the chat socket), so that what they link is not mapped at start.

#include <QString>

namespace core {

// Where `fileName` lies: beside the library that holds this code, else in the program's project folder
// (data/ or ../data/); the bare name, for the system's loader to search, when it is in neither.
QString sideLibraryPath(const QString& fileName);

} // namespace core
