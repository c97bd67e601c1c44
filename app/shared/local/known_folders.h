#pragma once
// The user's known folders as the stores and the logger use them. Tests point them at scratch folders.

#include <QString>

namespace folders {

// The user's documents folder (the box "myBox" and the "logs" folder live here); empty when the
// platform has none.
QString documents();
// The application's own data folder (the preferences store lives here); empty when there is none.
QString appData();

// Tests: use these folders in place of the platform's (an empty text goes back to the platform's).
void setDocuments(const QString& path);
void setAppData(const QString& path);

} // namespace folders
