#include "shared/local/disk_queue.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

namespace diskqueue {

QThreadPool* pool()
{
    // Never destroyed before the jobs are done: the pool's destructor waits for them.
    static QThreadPool queue;
    static const bool configured = [] {
        queue.setMaxThreadCount(1);
        queue.setExpiryTimeout(-1);
        queue.setObjectName(QStringLiteral("disk"));
        // Everything queued reaches the disk before the application object goes away.
        qAddPostRoutine(drain);
        return true;
    }();
    (void)configured;
    return &queue;
}

std::atomic<int>& waiting()
{
    static std::atomic<int> jobs{0};
    return jobs;
}

namespace detail {

QObject* receiverOfThisThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app && app->thread() == QThread::currentThread())
        return app;
    thread_local QObject receiver;
    return &receiver;
}

} // namespace detail

void drain()
{
    // A job queued behind the others runs once they have. (QThreadPool::waitForDone would also end the
    // disk thread, and the next job would then wait for a new one to start.)
    QSemaphore done;
    pool()->start([&done] { done.release(); });
    done.acquire();
}

} // namespace diskqueue
