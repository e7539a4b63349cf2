#pragma once
// One device enumeration bounded by a time limit. It completes exactly once: with the device
// list, with the enumeration's failure, with AudioDiscoveryTimeout ("Audio discovery timed
// out") when the limit passes first, or with AudioDiscoveryCancelled when cancelled first. An
// answer that arrives after that is dropped.

#include "core/async/completer.h"
#include "core/time/clock.h"
#include "features/gazebos/call/media_hardware.h"

#include <QCoroTask>
#include <QList>

#include <memory>
#include <stdexcept>

namespace quillora {

class AudioDiscoveryTimeout : public std::runtime_error {
public:
    AudioDiscoveryTimeout() : std::runtime_error("Audio discovery timed out") {}
};

class AudioDiscoveryCancelled : public std::runtime_error {
public:
    AudioDiscoveryCancelled() : std::runtime_error("Audio discovery cancelled") {}
};

class AudioDiscoveryAttempt {
public:
    using Devices = QList<MediaDeviceInfo>;

    AudioDiscoveryAttempt(QCoro::Task<Devices> enumeration, Clock &clock, Duration limit);

    Completer<Devices>::Future future() const { return m_state->result.future(); }
    bool isCompleted() const { return m_state->result.isCompleted(); }
    // Stops the timer and completes with AudioDiscoveryCancelled when still pending.
    void cancel();

private:
    struct State {
        Completer<Devices> result;
        Timer timer;
    };
    static QCoro::Task<> forward(QCoro::Task<Devices> enumeration, std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};

} // namespace quillora
