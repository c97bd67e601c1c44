#pragma once
// Screens rendered offscreen, at a given window size and interface language, and checks of what the
// picture must show. Pictures are written only when $QUENRIDGE_SCREENSHOT_DIR names a folder
// (scripts/screenshots.sh sets it to make a gallery for a person to look at).

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

namespace ui {
class Root;
}

namespace testsupport {

// The gallery folder; empty when no gallery is wanted.
QString screenshotDir();

// A root of the interface of the given size and language, shown offscreen.
std::unique_ptr<ui::Root> makeRoot(QSize size = QSize(1280, 720), const QString& locale = QStringLiteral("en"));

// Lets layouts, zero timers and deferred deletions run for a moment.
void settle(int milliseconds = 30);

// The picture of the widget, also saved as <dir>/<name>.png when a gallery is wanted.
QImage capture(QWidget* widget, const QString& name);

// True when the picture is not one flat colour (something was drawn).
bool hasContent(const QImage& picture);

// What is wrong with the picture of `window`, empty when it shows what it must: something drawn; `key`
// visible, of non-zero size and inside the window; no single-line text under `key` wider than the
// room its label or button gives it; and, when `start` is given, `start` nearer the window's start
// edge than its end edge (the right edge in a right-to-left window, which lays `key` out right to left).
// Saves the picture as <name>.png when a gallery is wanted.
QString pictureProblem(QWidget* window, const QString& name, QWidget* key, QWidget* start = nullptr);

// Fails the test with the problem pictureProblem() finds.
#define QUENRIDGE_VERIFY_PICTURE(...)                                                                                                      \
    do {                                                                                                                                   \
        const QString problem_ = testsupport::pictureProblem(__VA_ARGS__);                                                                 \
        QVERIFY2(problem_.isEmpty(), qPrintable(problem_));                                                                                \
    } while (false)

// The texts under `scope` that do not fit their label or button, each with its room.
QStringList clippedTexts(const QWidget* scope);

// The first visible widget under `scope` of that class whose text is `text`; nullptr when none.
QWidget* findByText(QWidget* scope, const QString& text);

} // namespace testsupport
