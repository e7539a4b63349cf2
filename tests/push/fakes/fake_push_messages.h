#pragma once
// Incoming push notifications driven by the test: `deliver` one received in front, `tap` one
// the user tapped, and a launch notification that `takeLaunchNotification` hands out once
// (optionally held: each request waits until `releaseLaunch` lets the oldest one go).

#include "core/async/completer.h"
#include "features/push/data/push_messages.h"

#include <vector>

namespace quillora::test {

class FakePushMessages final : public PushMessages {
public:
    std::optional<PushNotification> launch;

    QCoro::Task<std::optional<PushNotification>> takeLaunchNotification() override
    {
        if (m_holdLaunch) {
            Completer<> gate;
            m_launchGates.push_back(gate);
            co_await gate.future();
        }
        std::optional<PushNotification> taken = std::move(launch);
        launch.reset();
        co_return taken;
    }

    void holdLaunch() { m_holdLaunch = true; }
    // Lets the oldest held request go; holding ends with the last one.
    void releaseLaunch()
    {
        if (m_launchGates.empty()) {
            m_holdLaunch = false;
            return;
        }
        Completer<> gate = m_launchGates.front();
        m_launchGates.erase(m_launchGates.begin());
        if (m_launchGates.empty())
            m_holdLaunch = false;
        gate.complete();
    }

    void deliver(const PushNotification &notification) { emit foreground(notification); }
    void tap(const PushNotification &notification) { emit opened(notification); }

private:
    bool m_holdLaunch = false;
    std::vector<Completer<>> m_launchGates;
};

} // namespace quillora::test
