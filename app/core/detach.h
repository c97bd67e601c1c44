#pragma once
// Starting a task that runs on by itself: nobody awaits it, it runs to its end on its own. A detached
// coroutine of a widget checks a QPointer guard after every co_await, like every other.

#include <qcoro/qcorotask.h>

#include <utility>

template <typename T>
void detach(QCoro::Task<T> task)
{
    // Dropping the last handle of a started task leaves the coroutine running; it frees itself at the end.
    [[maybe_unused]] QCoro::Task<T> dropped = std::move(task);
}
