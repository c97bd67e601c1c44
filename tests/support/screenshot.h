#pragma once
// Renders screens offscreen to PNG files, at a given window size and interface language, so that a
// developer can look at them. Files go to $QUENRIDGE_SCREENSHOT_DIR, else "screenshots" in the
// working folder.

#include <QSize>
#include <QString>

#include <memory>

class QWidget;

namespace ui {
class Root;
}

namespace testsupport {

QString screenshotDir();

// A root of the interface of the given size and language, shown offscreen.
std::unique_ptr<ui::Root> makeRoot(QSize size = QSize(1280, 720), const QString& locale = QStringLiteral("en"));

// Lets layouts, zero timers and deferred deletions run for a moment.
void settle(int milliseconds = 30);

// Saves the picture of the widget as <dir>/<name>.png; answers the path, empty on failure.
QString saveScreenshot(QWidget* widget, const QString& name);

// The screen as the only route of a fresh root of that size and language, saved as <name>.png.
QString screenshot(QWidget* screen, const QString& name, QSize size = QSize(1280, 720),
                   const QString& locale = QStringLiteral("en"));

// True when the picture is not one flat colour (something was drawn).
bool hasContent(const QString& pngPath);

} // namespace testsupport
