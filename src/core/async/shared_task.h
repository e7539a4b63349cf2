#pragma once
// One pending result shared by many callers ("single flight"): every awaiter gets the value or
// the exception, and resumes from the event loop.

#include "core/async/completer.h"
#include "core/async/with_timeout.h"

namespace quillora {

template<typename T = void>
class SharedTask {
public:
    SharedTask() = default;
    explicit SharedTask(QCoro::Task<T> task) : m_completer(Completer<T>())
    {
        detail::forwardResult(std::move(task), *m_completer);
    }

    bool isValid() const { return m_completer.has_value(); }
    bool isCompleted() const { return m_completer && m_completer->isCompleted(); }

    auto operator co_await() const { return m_completer->future(); }

    // A fresh task that awaits the shared result (for APIs that hand out QCoro::Task).
    QCoro::Task<T> task() const
    {
        auto future = m_completer->future();
        co_return co_await future;
    }

private:
    std::optional<Completer<T>> m_completer;
};

} // namespace quillora
