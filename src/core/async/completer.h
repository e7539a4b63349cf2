#pragma once
// A one-shot result that any number of coroutines can await. Completing it twice is ignored,
// so racing producers (a reply and a time-out) need no extra bookkeeping. Awaiters resume from
// the event loop, never inside `complete`, so the producer finishes its own step first.

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace quillora {

namespace detail {
void resumeLater(std::coroutine_handle<> handle);
}

template<typename T = void>
class Completer {
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    struct State {
        std::optional<Stored> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
        bool done() const { return value.has_value() || error != nullptr; }
        void wake()
        {
            auto waiters = std::move(this->waiters);
            this->waiters.clear();
            for (auto handle : waiters)
                detail::resumeLater(handle);
        }
    };

public:
    Completer() : m_state(std::make_shared<State>()) {}

    template<typename U = T>
        requires(!std::is_void_v<U>)
    bool complete(U value)
    {
        if (m_state->done())
            return false;
        m_state->value.emplace(std::move(value));
        m_state->wake();
        return true;
    }

    template<typename U = T>
        requires std::is_void_v<U>
    bool complete()
    {
        if (m_state->done())
            return false;
        m_state->value.emplace();
        m_state->wake();
        return true;
    }

    bool completeError(std::exception_ptr error)
    {
        if (m_state->done())
            return false;
        m_state->error = std::move(error);
        m_state->wake();
        return true;
    }

    template<typename E>
    bool completeError(E error)
    {
        return completeError(std::make_exception_ptr(std::move(error)));
    }

    bool isCompleted() const { return m_state->done(); }

    // The awaitable side; copies share the one result.
    class Future {
    public:
        explicit Future(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        bool await_ready() const noexcept { return m_state->done(); }
        void await_suspend(std::coroutine_handle<> handle) { m_state->waiters.push_back(handle); }
        T await_resume() const
        {
            if (m_state->error)
                std::rethrow_exception(m_state->error);
            if constexpr (!std::is_void_v<T>)
                return *m_state->value;
        }
        bool isCompleted() const { return m_state->done(); }

    private:
        std::shared_ptr<State> m_state;
    };

    Future future() const { return Future(m_state); }
    Future operator co_await() const { return future(); }

private:
    std::shared_ptr<State> m_state;
};

} // namespace quillora
