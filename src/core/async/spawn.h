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

// Raised by withTimeout when the limit passes first.
class TimeoutException : public std::runtime_error {
public:
    explicit TimeoutException(Duration limit);
    Duration limit() const { return m_limit; }

private:
    Duration m_limit;
};

} // namespace quillora
