#pragma once
// Time and timers for all logic. Production runs on QTimer; tests use FakeClock and move time
// by hand, so no test sleeps.

#include "core/time/instant.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace quillora {

namespace detail {
struct TimerState {
    std::function<void()> callback;
    QPointer<QObject> context;
    bool hasContext = false;
    bool active = true;
    std::function<void()> onCancel;

    // Runs the callback unless cancelled or the context object is gone.
    void fire();
};
} // namespace detail

// Handle of a scheduled timer. Dropping the handle cancels the timer, so a timer never outlives
// the object that keeps it; `detach()` lets a one-shot timer run on its own.
class Timer {
public:
    Timer() = default;
    explicit Timer(std::shared_ptr<detail::TimerState> state) : m_state(std::move(state)) {}
    Timer(const Timer &) = delete;
    Timer &operator=(const Timer &) = delete;
    Timer(Timer &&other) noexcept = default;
    Timer &operator=(Timer &&other) noexcept;
    ~Timer() { cancel(); }

    void cancel();
    bool isActive() const { return m_state && m_state->active; }
    void detach() { m_state.reset(); }

private:
    std::shared_ptr<detail::TimerState> m_state;
};

class Clock {
public:
    virtual ~Clock() = default;

    virtual Instant now() const = 0;
    // `context` (may be null) ends the timer when it is destroyed.
    [[nodiscard]] virtual Timer singleShot(Duration delay, QObject *context,
                                           std::function<void()> callback) = 0;
    [[nodiscard]] virtual Timer periodic(Duration period, QObject *context,
                                         std::function<void()> callback) = 0;

    QCoro::Task<> sleep(Duration delay);
};

// The production clock. The composition root makes one and hands it to every service; nothing
// picks it on its own.
class SystemClock final : public Clock {
public:
    Instant now() const override;
    Timer singleShot(Duration delay, QObject *context, std::function<void()> callback) override;
    Timer periodic(Duration period, QObject *context, std::function<void()> callback) override;
};

} // namespace quillora
