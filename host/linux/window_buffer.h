#pragma once
// The first paint of a window writes every pixel of a buffer the process has never touched, and the
// first write to fresh memory is slow: each page faults in, which on a virtual machine takes about
// 10 ms for the 3.5 MiB that a 1280 by 720 window needs. WindowBufferWarmup makes that buffer before
// the window is shown and writes it once on a thread of its own, while the first screen is being built,
// so that the first paint finds it ready.

#include <thread>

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

    // Waits until the buffer is written; call it before the window is shown, which may paint.
    void wait();

private:
    std::thread thread_;
};

} // namespace host
