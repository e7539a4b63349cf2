#pragma once
// Drives the Qt event loop from tests: run until a condition holds, or await a task.

#include <QCoroTask>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace quillora {

// Lets queued work (coroutine resumptions, queued signals) run; FakeClock::advance does this
// after each timer it fires.
void drainEventLoop();

} // namespace quillora

namespace quillora::test {

// Processes events until `done` is true or `limitMs` of real time passed; returns `done()`.
// The real-time limit only guards against a hung test; timing rules use FakeClock.
bool runUntil(const std::function<bool()> &done, int limitMs = 10'000);

// Runs the event loop until the task finishes and returns its value (or rethrows).
// Call it qualified (`test::waitFor`): argument lookup would also find QCoro::waitFor.
template<typename T>
T waitFor(QCoro::Task<T> task, int limitMs = 10'000)
{
    bool finished = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, int, T>> value;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                value.emplace(0);
            } else {
                value.emplace(co_await task);
            }
        } catch (...) {
            error = std::current_exception();
        }
        finished = true;
    };
    auto running = runner();
    if (!runUntil([&] { return finished; }, limitMs))
        throw std::runtime_error("waitFor: task did not finish in time");
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*value);
}

// Lets pending queued work run (coroutine resumptions, queued signals).
inline void drain() { drainEventLoop(); }

} // namespace quillora::test
