#pragma once
// One background thread for the stores' and the logger's file work. Jobs run one at a time, in the
// order they were queued, so writes issued without waiting reach the disk in the order issued.

#include <QMetaObject>
#include <QRunnable>
#include <QThreadPool>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <coroutine>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace diskqueue {

QThreadPool* pool();

// How many jobs queued through run() have not started yet.
std::atomic<int>& waiting();

namespace detail {

// A job on the disk thread that hands its result to the thread that queued it.
template <typename Result>
struct Handoff {
    std::optional<std::conditional_t<std::is_void_v<Result>, bool, Result>> result; // set on the disk thread
    bool delivered = false;         // the result reached the queuing thread (touched there only)
    std::coroutine_handle<> waiter; // the coroutine to resume then
};

// The object of the calling thread that receives the results of its jobs.
QObject* receiverOfThisThread();

template <typename Job>
class HandoffRunnable final : public QRunnable {
public:
    using Result = std::invoke_result_t<Job>;
    HandoffRunnable(Job job, std::shared_ptr<Handoff<Result>> handoff)
        : job_(std::move(job))
        , handoff_(std::move(handoff))
        , receiver_(receiverOfThisThread())
    {
    }
    void run() override
    {
        waiting().fetch_sub(1);
        if constexpr (std::is_void_v<Result>) {
            job_();
            handoff_->result = true;
        } else {
            handoff_->result = job_();
        }
        // One event on the queuing thread's loop resumes the waiting coroutine.
        QMetaObject::invokeMethod(
            receiver_,
            [handoff = handoff_] {
                handoff->delivered = true;
                if (handoff->waiter)
                    std::exchange(handoff->waiter, nullptr).resume();
            },
            Qt::QueuedConnection);
    }

private:
    Job job_;
    std::shared_ptr<Handoff<Result>> handoff_;
    QObject* receiver_;
};

template <typename Result>
struct HandoffAwaiter {
    std::shared_ptr<Handoff<Result>> handoff;
    bool await_ready() const noexcept { return handoff->delivered; }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { handoff->waiter = waiter; }
    Result await_resume()
    {
        if constexpr (!std::is_void_v<Result>)
            return std::move(*handoff->result);
    }
};

} // namespace detail

// Runs job on the disk thread; the task completes with its result on the calling thread's loop. The
// job is queued at the call, before the task is awaited.
template <typename Job>
auto run(Job job) -> QCoro::Task<std::invoke_result_t<Job>>
{
    using Result = std::invoke_result_t<Job>;
    // No future and no watcher: the job itself posts its result back, in one event.
    auto handoff = std::make_shared<detail::Handoff<Result>>();
    waiting().fetch_add(1);
    pool()->start(new detail::HandoffRunnable<Job>(std::move(job), handoff));
    // A named awaiter: GCC 12 mishandles a temporary awaited inside co_return.
    detail::HandoffAwaiter<Result> done{std::move(handoff)};
    if constexpr (std::is_void_v<Result>)
        co_await done;
    else
        co_return co_await done;
}

// Blocks until every queued job has run (shutdown and tests).
void drain();

// Queues job behind the others and blocks until all have run. (Never QFuture::waitForFinished: it may
// run the job on the calling thread, beside the one that is running.)
template <typename Job>
void runAndWait(Job job)
{
    pool()->start(std::move(job));
    drain();
}

} // namespace diskqueue
