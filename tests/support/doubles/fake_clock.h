#pragma once
// A clock that only moves when told. `advance` fires what falls due, in deadline order (ties in
// the order they were scheduled), with `now()` set to each deadline, and lets the event loop
// resume the coroutines each timer wakes before the next one fires.

#include "core/time/clock.h"

#include <vector>

namespace quillora {

class FakeClock final : public Clock {
public:
    explicit FakeClock(Instant start = Instant::fromMillis(1'767'225'600'000)); // 2026-01-01

    Instant now() const override { return m_now; }
    Timer singleShot(Duration delay, QObject *context, std::function<void()> callback) override;
    Timer periodic(Duration period, QObject *context, std::function<void()> callback) override;

    void advance(Duration by);
    // Moves to `to` (never backwards through timers: earlier deadlines fire first).
    void advanceTo(Instant to);
    // Sets the time without firing anything (a wall clock that jumps).
    void setNow(Instant to) { m_now = to; }

    // Active timers, for tests that check nothing is left scheduled.
    int pendingTimers() const;
    // Deadline of the next active timer, if any.
    std::optional<Instant> nextDeadline() const;

private:
    struct Entry {
        Instant deadline;
        quint64 order;
        Duration period; // zero for one-shot
        std::shared_ptr<detail::TimerState> state;
    };
    Timer schedule(Duration delay, Duration period, QObject *context,
                   std::function<void()> callback);
    void prune();

    Instant m_now;
    quint64 m_nextOrder = 0;
    std::vector<Entry> m_entries;
};

} // namespace quillora
