#pragma once
// The first paint of a window writes every pixel of a buffer the process has never touched, and the
// first write to fresh memory is slow: each page faults in, which on a virtual machine takes about
// 10 ms for the 3.5 MiB that a 1280 by 720 window needs. WindowBufferWarmup makes that buffer before
// the window is shown and writes it once on a thread of its own, while the first screen is being built,
// so that the first paint finds it ready.
//
// The backing store promises its paint device only between beginPaint() and endPaint() (the Wayland
// plugin makes its buffer in beginPaint), so the warm-up holds such a paint open from its start until
// wait(), and nothing paints the window before it is shown.

#include <thread>

class QBackingStore;
class QWidget;

namespace host {

class WindowBufferWarmup {
public:
    // `window` is a top-level widget with its final size, not shown yet. Where its buffer is not an image
    // in memory, nothing is done.
    explicit WindowBufferWarmup(QWidget& window);
    ~WindowBufferWarmup(); // waits
    WindowBufferWarmup(const WindowBufferWarmup&) = delete;
    WindowBufferWarmup& operator=(const WindowBufferWarmup&) = delete;

    // Waits until the buffer is written and ends the paint; call it before the window is shown, which
    // may paint.
    void wait();
    // Whether the buffer is written ahead (false where it is not an image in memory).
    bool writes() const { return writes_; }

private:
    QBackingStore* painting_ = nullptr; // between beginPaint() and endPaint()
    std::thread thread_;
    bool writes_ = false;
};

} // namespace host
