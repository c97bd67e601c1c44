// What the capture library offers to the screens' side (capture_loader.cpp), which loads it on the
// first use of the camera: Qt Multimedia stays out of the program's start. The screens' side shows the
// panel in a dialog of the navigator.
#include "widgets/capture/capture_dialog.h"

#define CAPTURE_EXPORT extern "C" __attribute__((visibility("default")))

CAPTURE_EXPORT bool quenridge_capture_has_camera()
{
    return capture::cameraPresent();
}

// A new camera panel, owned by the caller; `done` (a capture::Done) is called once it is done.
CAPTURE_EXPORT QWidget* quenridge_capture_panel(int kind, const void* done)
{
    return capture::cameraPanel(capture::Kind(kind), *static_cast<const capture::Done*>(done));
}
