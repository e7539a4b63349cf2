#pragma once
// Runs a task in the background of a test and keeps its outcome, so a test can move a
// FakeClock or a fake server between its start and its end.

#include "event_loop.h"

#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace quillora::test {

template<typename T = void>
class Pending {
    // A finished void task keeps `true`, so value() tells "done without failure" alike.
    using Value = std::conditional_t<std::is_void_v<T>, bool, T>;

public:
    explicit Pending(QCoro::Task<T> task) : m_state(std::make_shared<State>())
    {
        run(std::move(task), m_state);
    }

    bool isDone() const { return m_state->done; }
    bool waitDone(int limitMs = 10'000) const
    {
        auto state = m_state;
        return runUntil([state] { return state->done; }, limitMs);
    }
    const std::optional<Value> &value() const { return m_state->value; }
    std::exception_ptr error() const { return m_state->error; }
    bool succeeded() const { return m_state->done && !m_state->error; }

    // The failure as E, or none when the task ended otherwise.
    template<typename E>
    std::optional<E> errorAs() const
    {
        if (!m_state->error)
            return std::nullopt;
        try {
            std::rethrow_exception(m_state->error);
        } catch (const E &error) {
            return error;
        } catch (...) {
            return std::nullopt;
        }
    }

private:
    struct State {
        bool done = false;
        std::optional<Value> value;
        std::exception_ptr error;
    };
    static QCoro::Task<> run(QCoro::Task<T> task, std::shared_ptr<State> state)
    {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                state->value.emplace(true);
            } else {
                state->value.emplace(co_await task);
            }
        } catch (...) {
            state->error = std::current_exception();
        }
        state->done = true;
    }
    std::shared_ptr<State> m_state;
};

} // namespace quillora::test
