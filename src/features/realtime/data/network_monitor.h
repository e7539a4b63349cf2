#pragma once
// Connectivity as the realtime connection needs it: one notice per change between online and
// offline. It announces changes only, never the state at the start.

#include <QObject>

#include <memory>

namespace quillora {

class NetworkMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // True: the network came back; false: it went away.
    void changed(bool online);
};

// Never reports a change.
class AlwaysOnlineNetworkMonitor final : public NetworkMonitor {
    Q_OBJECT
public:
    using NetworkMonitor::NetworkMonitor;
};

// Reports nothing until it is given a monitor to follow, then that monitor's changes: for the
// start-up, which loads the platform's backend (a plug-in) once the first frame is drawn.
class DeferredNetworkMonitor final : public NetworkMonitor {
    Q_OBJECT
public:
    using NetworkMonitor::NetworkMonitor;
    ~DeferredNetworkMonitor() override;

    // Follows `monitor` from now on; a later call does nothing.
    void follow(std::unique_ptr<NetworkMonitor> monitor);
    bool isFollowing() const { return m_followed != nullptr; }

private:
    std::unique_ptr<NetworkMonitor> m_followed;
};

// The monitor of this platform: QNetworkInformation when a backend with reachability loads,
// otherwise one that is always online.
std::unique_ptr<NetworkMonitor> createNetworkMonitor();

} // namespace quillora
