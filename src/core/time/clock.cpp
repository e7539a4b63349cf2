/*
 * Builds one-shot and repeating timers on `QTimer`, and a coroutine sleep on the one-shot. The
 * caller's handle and the timeout handler share one state: cancelling clears its `active` flag and
 * stops the `QTimer`, and the handler checks that flag before anything else. Waits are measured
 * against a deadline, so a long one can take several timeouts before the callback runs.
 */
#include "core/time/clock.h"

#include "core/async/completer.h"

#include <QTimer>

#include <algorithm>
#include <limits>

namespace quillora {

void detail::TimerState::fire()
{
    if (!active)
        return;
    // A null `context` alone is ambiguous, as it means either that none was given or that it was
    // destroyed; `hasContext` tells the two apart.
    if (hasContext && !context) {
        active = false;
        return;
    }
    auto keep = callback; // the callback may cancel (and so clear) this timer
    keep();
}

Timer &Timer::operator=(Timer &&other) noexcept
{
    if (this != &other) {
        // The old timer has to be cancelled first: its `QTimer` holds the state too, so merely
        // replacing the pointer would leave it running, as `detach()` does.
        cancel();
        m_state = std::move(other.m_state);
    }
    return *this;
}

void Timer::cancel()
{
    if (!m_state)
        return;
    // Emptying the handle first makes a repeated or nested cancel return early. A one-shot that
    // has fired is already inactive, so its `onCancel` is skipped.
    auto state = std::move(m_state);
    if (state->active) {
        state->active = false;
        if (state->onCancel)
            state->onCancel();
    }
}

QCoro::Task<> Clock::sleep(Duration delay)
{
    Completer<> done;
    // The handle must stay a local across the await; dropping it would cancel the timer and `done`
    // would not be completed.
    Timer timer = singleShot(delay, nullptr, [done]() mutable { done.complete(); });
    co_await done.future();
}

Instant SystemClock::now() const
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return Instant{std::chrono::duration_cast<std::chrono::microseconds>(since).count()};
}

namespace {

// QTimer takes an int of milliseconds; longer waits are made of several legs.
constexpr qint64 kMaxLegMillis = std::numeric_limits<int>::max();

int legMillis(qint64 remainingMicros)
{
    // Rounds up so that a leg does not end before its deadline: 1000 µs gives 1 ms, 1001 µs gives
    // 2 ms. An overdue, negative remainder becomes 0.
    const qint64 millis = std::max<qint64>(0, (remainingMicros + 999) / 1000);
    return static_cast<int>(std::min(millis, kMaxLegMillis));
}

Timer startQtTimer(const SystemClock &clock, Duration interval, bool repeat, QObject *context,
                   std::function<void()> callback)
{
    auto state = std::make_shared<detail::TimerState>();
    state->callback = std::move(callback);
    state->context = context;
    state->hasContext = context != nullptr;

    auto *timer = new QTimer();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QPointer<QTimer> guard(timer);
    // The `QTimer` may be gone by now, hence the guard. It may also be the one whose timeout is
    // running, hence `deleteLater()` instead of a direct delete.
    state->onCancel = [guard] {
        if (guard) {
            guard->stop();
            guard->deleteLater();
        }
    };
    if (context)
        QObject::connect(context, &QObject::destroyed, timer, [state] { state->active = false; });

    // Shared so that the handler can move it on for each repeat. The handler keeps a reference to
    // `clock`, which must therefore outlive the running timers.
    auto deadline = std::make_shared<Instant>(clock.now() + interval);
    // The QTimer holds the state, so a detached handle still fires.
    QObject::connect(timer, &QTimer::timeout, timer, [state, timer, deadline, interval, repeat, &clock] {
        if (!state->active) {
            timer->deleteLater();
            return;
        }
        const qint64 remaining = (*deadline - clock.now()).count();
        if (remaining > 999) { // an intermediate leg of a long wait
            timer->start(legMillis(remaining));
            return;
        }
        // The next deadline counts from the previous one, not from now, so delays do not add up.
        // Rearming comes before the callback, so that a cancel inside it stops the new leg as
        // well.
        if (repeat) {
            *deadline = *deadline + interval;
            timer->start(legMillis((*deadline - clock.now()).count()));
            state->fire();
        } else {
            timer->deleteLater();
            auto keep = state; // fire() may drop the caller's handle
            if (!(keep->hasContext && !keep->context)) {
                // Cleared before the call, so that inside the callback the timer already counts as
                // finished. That is also why the callback is called directly: `fire()` would
                // return at once.
                keep->active = false;
                keep->callback();
            }
            keep->active = false;
        }
    });
    timer->start(legMillis(interval.count()));
    return Timer(std::move(state));
}

} // namespace

Timer SystemClock::singleShot(Duration delay, QObject *context, std::function<void()> callback)
{
    return startQtTimer(*this, delay, false, context, std::move(callback));
}

Timer SystemClock::periodic(Duration period, QObject *context, std::function<void()> callback)
{
    // The lower limit of 1 ms keeps a zero or negative period from rearming without any wait.
    return startQtTimer(*this, std::max(period, Duration(1000)), true, context,
                        std::move(callback));
}

} // namespace quillora
