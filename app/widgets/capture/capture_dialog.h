#pragma once
// The one capture seam of the screens: a small dialog that takes a photo or records a video with the
// system's camera. Without a camera it answers "no camera" at once and shows nothing.

#include <QString>

#include <qcoro/qcorotask.h>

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
// Shows the dialog over the context's window; the file goes to the temporary folder.
QCoro::Task<Result> take(QWidget* context, Kind kind);

} // namespace capture
