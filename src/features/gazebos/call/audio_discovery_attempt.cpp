/*
 * Races an enumeration against a timer; both of them, and cancel, complete one shared result, and
 * the first wins.
 */
#include "features/gazebos/call/audio_discovery_attempt.h"

namespace quillora {

AudioDiscoveryAttempt::AudioDiscoveryAttempt(QCoro::Task<Devices> enumeration, Clock &clock,
                                             Duration limit)
    : m_state(std::make_shared<State>())
{
    // Weak, because the state owns the timer and a strong pointer in its callback could keep the
    // state alive in a circle.
    std::weak_ptr<State> weak = m_state;
    m_state->timer = clock.singleShot(limit, nullptr, [weak] {
        if (const auto state = weak.lock())
            state->result.completeError(AudioDiscoveryTimeout());
    });
    // Runs after the timer is set, so that an enumeration ending at once can cancel it.
    forward(std::move(enumeration), m_state);
}

void AudioDiscoveryAttempt::cancel()
{
    m_state->timer.cancel();
    m_state->result.completeError(AudioDiscoveryCancelled());
}

QCoro::Task<> AudioDiscoveryAttempt::forward(QCoro::Task<Devices> enumeration,
                                             std::shared_ptr<State> state)
{
    try {
        Devices devices = co_await enumeration;
        state->result.complete(std::move(devices));
    } catch (...) {
        state->result.completeError(std::current_exception());
    }
    state->timer.cancel();
}

} // namespace quillora
