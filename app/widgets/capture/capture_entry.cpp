// What the capture library offers to the screens' side (capture_loader.cpp), which loads it on the
// first use of the camera: the dialog and Qt Multimedia stay out of the program's start.
#include "widgets/capture/capture_dialog.h"

#define CAPTURE_EXPORT extern "C" __attribute__((visibility("default")))

CAPTURE_EXPORT bool quenridge_capture_has_camera()
{
    return capture::hasCamera();
}

// A new task of capture::take, owned by the caller.
CAPTURE_EXPORT void* quenridge_capture_take(QWidget* context, int kind)
{
    return new QCoro::Task<capture::Result>(capture::take(context, capture::Kind(kind)));
}
