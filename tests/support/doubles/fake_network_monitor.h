#pragma once
// A network monitor driven by hand, for tests.

#include "features/realtime/data/network_monitor.h"

namespace quillora {

class FakeNetworkMonitor final : public NetworkMonitor {
    Q_OBJECT
public:
    using NetworkMonitor::NetworkMonitor;

    bool isOnline() const { return m_online; }
    // How many times the owner asked to hear of changes.
    int watchCount() const { return m_watchCount; }
    void watch() override { ++m_watchCount; }
    // Announces the change when it is one.
    void setOnline(bool online)
    {
        if (online == m_online)
            return;
        m_online = online;
        emit changed(online);
    }

private:
    bool m_online = true;
    int m_watchCount = 0;
};

} // namespace quillora
