#pragma once
// Bounds a task in time on a Clock. The task keeps running after the limit; its late result
// is dropped.

#include "core/async/completer.h"
#include "core/async/spawn.h"
#include "core/time/clock.h"

namespace quillora {

namespace detail {
template<typename T>
QCoro::Task<> forwardResult(QCoro::Task<T> task, Completer<T> completer)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            completer.complete();
        } else {
            completer.complete(co_await task);
        }
    } catch (...) {
        completer.completeError(std::current_exception());
    }
}
} // namespace detail

template<typename T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, Duration limit, Clock &clock)
{
    Completer<T> completer;
    detail::forwardResult(std::move(task), completer);
    Timer timer;
    if (!completer.isCompleted()) {
        timer = clock.singleShot(limit, nullptr, [completer, limit]() mutable {
            completer.completeError(TimeoutException(limit));
        });
    }
    co_return co_await completer.future();
}

} // namespace quillora
