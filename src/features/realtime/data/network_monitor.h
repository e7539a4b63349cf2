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

// The monitor of this platform: QNetworkInformation when a backend with reachability loads,
// otherwise one that is always online.
std::unique_ptr<NetworkMonitor> createNetworkMonitor();

} // namespace quillora
