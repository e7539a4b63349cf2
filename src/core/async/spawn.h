#pragma once
// Detached work and time limits for QCoro tasks.

#include "core/time/instant.h"

#include <QCoroTask>

#include <exception>
#include <stdexcept>

namespace quillora {

class Clock;

namespace detail {
void logDetachedFailure(const char *what, const std::exception *error);

template<typename T>
QCoro::Task<> runDetached(QCoro::Task<T> task, const char *what)
{
    try {
        co_await task;
    } catch (const std::exception &error) {
        logDetachedFailure(what, &error);
    } catch (...) {
        logDetachedFailure(what, nullptr);
    }
}
} // namespace detail

// Runs a task without awaiting it. An exception that escapes it is logged, never lost silently.
template<typename T>
void spawn(QCoro::Task<T> &&task, const char *what = nullptr)
{
    detail::runDetached(std::move(task), what);
}

namespace detail {
template<typename F>
QCoro::Task<> callKeepingAlive(F call)
{
    co_await call();
}
} // namespace detail

// Calls `call` and runs its task without awaiting it. The callable is copied into the task, so
// the captures of a coroutine lambda live as long as its task, even when whoever held the
// callable is gone before it ends.
template<typename F>
void spawnCall(F call, const char *what = nullptr)
{
    spawn(detail::callKeepingAlive(std::move(call)), what);
}

// Raised by withTimeout when the limit passes first.
class TimeoutException : public std::runtime_error {
public:
    explicit TimeoutException(Duration limit);
    Duration limit() const { return m_limit; }

private:
    Duration m_limit;
};

} // namespace quillora
