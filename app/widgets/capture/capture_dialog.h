#pragma once
// The one capture seam of the screens: a small dialog that takes a photo or records a video with the
// system's camera. Without a camera it answers "no camera" at once and shows nothing.

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace capture {

enum class Kind { Photo, Video };

struct Result {
    std::optional<QString> path; // the file taken; none when cancelled or failed
    QString error;               // "no camera", or what went wrong; empty when cancelled
};

inline const QString noCamera = QStringLiteral("no camera");

bool hasCamera();
// Shows the dialog over the context's screen; the file goes to the temporary folder.
QCoro::Task<Result> take(QWidget* context, Kind kind);

// What a capture panel calls, once, when it is done.
using Done = std::function<void(Result)>;
// Shows the panel `make` builds (handed what it calls when done) in a dialog titled `title` over the
// context's screen. The dialog belongs to that screen's route and closes with it, whichever way the route
// ends (Back, replaced, removed, sign-out, the window closing); a result reported on or after that turn
// reaches nobody, and the task completes without a file. Escape or a tap beside the dialog cancels.
QCoro::Task<Result> showPanel(const QWidget* context, QString title, std::function<QWidget*(Done)> make);

// The capture library's side (capture_dialog.cpp): whether a camera is present, and the camera panel
// (a preview, Cancel, and "Take photo" or "Record") that stops the camera when it is deleted.
bool cameraPresent();
QWidget* cameraPanel(Kind kind, Done done);

} // namespace capture
