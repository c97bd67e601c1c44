#pragma once
// One background thread for the stores' and the logger's file work. Jobs run one at a time, in the
// order they were queued, so writes issued without waiting reach the disk in the order issued.

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <atomic>
#include <type_traits>

class QThreadPool;

namespace diskqueue {

QThreadPool* pool();

// How many jobs queued through run() have not started yet.
std::atomic<int>& waiting();

// Queues job on the disk thread, counted as waiting until it starts.
template <typename Job>
auto queue(Job job)
{
    waiting().fetch_add(1);
    return QtConcurrent::run(pool(), [job = std::move(job)]() mutable {
        waiting().fetch_sub(1);
        return job();
    });
}

// Runs job on the disk thread; the task completes with its result on the calling thread's loop.
template <typename Job>
auto run(Job job) -> QCoro::Task<std::invoke_result_t<Job>>
{
    // The future is a named local: GCC 12 mishandles a temporary awaited inside co_return.
    auto future = queue(std::move(job));
    if constexpr (std::is_void_v<std::invoke_result_t<Job>>)
        co_await future;
    else
        co_return co_await future;
}

// Blocks until every queued job has run (shutdown and tests).
void drain();

// Queues job behind the others and blocks until all have run. (Never QFuture::waitForFinished: it may
// run the job on the calling thread, beside the one that is running.)
template <typename Job>
void runAndWait(Job job)
{
    (void)QtConcurrent::run(pool(), std::move(job));
    drain();
}

} // namespace diskqueue
