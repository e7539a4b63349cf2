/*
 * Keeps simulated time and fires timers as a test moves it forward. Scheduling stores an entry
 * that shares its TimerState with the returned Timer. advanceTo then repeats one cycle: prune dead
 * entries, pick the earliest due one, set the time to its deadline, run it. The event loop is
 * drained after each firing, so timers scheduled on the way can still fire in the same advance.
 */
#include "fake_clock.h"

#include "event_loop.h"

#include <algorithm>

namespace quillora {

FakeClock::FakeClock(Instant start) : m_now(start) {}

Timer FakeClock::schedule(Duration delay, Duration period, QObject *context,
                          std::function<void()> callback)
{
    auto state = std::make_shared<detail::TimerState>();
    state->callback = std::move(callback);
    state->context = context;
    state->hasContext = context != nullptr;
    m_entries.push_back(Entry{m_now + std::max(delay, Duration(0)), m_nextOrder++, period, state});
    return Timer(std::move(state));
}

Timer FakeClock::singleShot(Duration delay, QObject *context, std::function<void()> callback)
{
    return schedule(delay, Duration(0), context, std::move(callback));
}

Timer FakeClock::periodic(Duration period, QObject *context, std::function<void()> callback)
{
    // A period of 0 marks a one-shot in advanceTo, so zero and negative periods become 1.
    const Duration step = std::max(period, Duration(1));
    return schedule(step, step, context, std::move(callback));
}

void FakeClock::prune()
{
    std::erase_if(m_entries, [](const Entry &entry) {
        return !entry.state->active || (entry.state->hasContext && !entry.state->context);
    });
}

void FakeClock::advance(Duration by)
{
    advanceTo(m_now + by);
}

void FakeClock::advanceTo(Instant to)
{
    drainEventLoop();
    for (;;) {
        prune();
        auto due = std::min_element(m_entries.begin(), m_entries.end(),
                                    [](const Entry &a, const Entry &b) {
                                        return a.deadline != b.deadline ? a.deadline < b.deadline
                                                                        : a.order < b.order;
                                    });
        if (due == m_entries.end() || due->deadline > to)
            break;
        // setNow may already have passed this deadline; the overdue timer then fires without
        // turning time back.
        m_now = std::max(m_now, due->deadline);
        // Copied out of the entry because a callback may schedule a timer, and growing the vector
        // would invalidate `due`.
        auto state = due->state;
        if (due->period.count() > 0) {
            // Rescheduled before firing, with a fresh order: if a periodic 10 and then a one-shot
            // 20 start at time 0, both are due at 20 and the one-shot goes first.
            due->deadline = due->deadline + due->period;
            due->order = m_nextOrder++;
            state->fire();
        } else {
            m_entries.erase(due);
            if (!(state->hasContext && !state->context)) {
                state->active = false;
                state->callback();
            }
            state->active = false;
        }
        drainEventLoop();
    }
    m_now = std::max(m_now, to);
    drainEventLoop();
}

int FakeClock::pendingTimers() const
{
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(), [](const Entry &e) {
        return e.state->active && !(e.state->hasContext && !e.state->context);
    }));
}

std::optional<Instant> FakeClock::nextDeadline() const
{
    std::optional<Instant> next;
    for (const auto &entry : m_entries) {
        if (entry.state->active && (!next || entry.deadline < *next))
            next = entry.deadline;
    }
    return next;
}

} // namespace quillora
