#pragma once
// The reference of the first-frame benchmarks: a plain window of the same size, from show() to its first
// paint, measured in the same run as the screen; what any first frame of that size costs on this machine.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QSize>
#include <QWidget>

namespace bench {

inline double plainWindowFrame(QSize size)
{
    struct FirstPaint : QObject {
        bool seen = false;
        bool eventFilter(QObject*, QEvent* event) override
        {
            seen = seen || event->type() == QEvent::Paint;
            return false;
        }
    } probe;
    QWidget window;
    window.resize(size);
    window.installEventFilter(&probe);
    QElapsedTimer clock;
    clock.start();
    window.show();
    while (!probe.seen)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace bench
