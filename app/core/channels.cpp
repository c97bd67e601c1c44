/*
 * Keeps the messenger in use and turns its callback-style method call into a task that can be
 * awaited.
 */
#include "core/channels.h"

#include <QFuture>
#include <QPromise>

#include <qcoro/qcorofuture.h>

namespace channels {

namespace {
engine::Messenger* g_messenger = nullptr;
}

engine::Messenger& messenger()
{
    // The fallback is stored in the pointer too; after setMessenger(nullptr) the next call brings
    // the same standalone object back.
    if (!g_messenger) {
        static engine::Messenger standalone; // no engine (tests): every channel is missing
        g_messenger = &standalone;
    }
    return *g_messenger;
}

void setMessenger(engine::Messenger* m)
{
    g_messenger = m;
}

QCoro::Task<engine::MethodResult> invoke(std::string channel, std::string method, boost::json::value arguments, QWidget* caller)
{
    // Shared with the callback, which keeps the promise alive until it has answered.
    auto promise = std::make_shared<QPromise<engine::MethodResult>>();
    QFuture<engine::MethodResult> future = promise->future();
    promise->start();
    messenger().invokeMethod(
        channel, method, std::move(arguments),
        [promise](engine::MethodResult result) {
            promise->addResult(std::move(result));
            promise->finish();
        },
        caller);
    co_return co_await future;
}

} // namespace channels
