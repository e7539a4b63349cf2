#pragma once
// A one-shot result that any number of coroutines can await. Completing it twice is ignored,
// so racing producers (a reply and a time-out) need no extra bookkeeping. Awaiters resume from
// the event loop, never inside `complete`, so the producer finishes its own step first.
//
// A `Completer` is the producer side; its copies share the one result. When the last copy goes
// without having completed it (a job dropped from a queue, a signal connection that died with
// its sender), the result becomes a BrokenPromiseException, so an awaiter never hangs for
// ever. An awaiter therefore keeps only the `Future`: a producer copy kept in the awaiting
// coroutine would keep the promise from ever breaking. A moved-from completer may only be
// destroyed or assigned to.

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <variant>
#include <vector>

namespace quillora {

namespace detail {
void resumeLater(std::coroutine_handle<> handle);
}

// Raised in the awaiters of a Completer whose producers were all dropped before completing it.
class BrokenPromiseException : public std::runtime_error {
public:
    BrokenPromiseException();
};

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
        bool fail(std::exception_ptr failure)
        {
            if (done())
                return false;
            error = std::move(failure);
            wake();
            return true;
        }
    };

    // Shared by the producer copies only; the last one to go breaks a pending promise.
    struct Producer {
        std::shared_ptr<State> state = std::make_shared<State>();
        Producer() = default;
        Producer(const Producer &) = delete;
        Producer &operator=(const Producer &) = delete;
        ~Producer()
        {
            if (!state->done())
                state->fail(std::make_exception_ptr(BrokenPromiseException()));
        }
    };

public:
    Completer() : m_producer(std::make_shared<Producer>()) {}

    template<typename U = T>
        requires(!std::is_void_v<U>)
    bool complete(U value)
    {
        State &state = *m_producer->state;
        if (state.done())
            return false;
        state.value.emplace(std::move(value));
        state.wake();
        return true;
    }

    template<typename U = T>
        requires std::is_void_v<U>
    bool complete()
    {
        State &state = *m_producer->state;
        if (state.done())
            return false;
        state.value.emplace();
        state.wake();
        return true;
    }

    bool completeError(std::exception_ptr error)
    {
        return m_producer->state->fail(std::move(error));
    }

    template<typename E>
    bool completeError(E error)
    {
        return completeError(std::make_exception_ptr(std::move(error)));
    }

    bool isCompleted() const { return m_producer->state->done(); }

    // The awaitable side; copies share the one result and never keep the promise alive.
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

    Future future() const { return Future(m_producer->state); }
    Future operator co_await() const { return future(); }

private:
    std::shared_ptr<Producer> m_producer;
};

} // namespace quillora
