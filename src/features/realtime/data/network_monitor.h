#pragma once
// Connectivity as the realtime connection needs it: one notice per change between online and
// offline. It announces changes only, never the state at the start.

#include <QObject>

#include <functional>
#include <memory>

namespace quillora {

class NetworkMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The connection calls this when it starts for the first time: from then on it wants to hear
    // of changes. A monitor whose platform backend costs something to load (a plug-in, the
    // libraries behind it) loads it here rather than when it is made.
    virtual void watch() {}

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
// start-up, which loads the platform's backend (a plug-in) only once the first frame is drawn and
// a connection wants to hear of changes (the sign-in screen has none that does).
class DeferredNetworkMonitor final : public NetworkMonitor {
    Q_OBJECT
public:
    using MonitorFactory = std::function<std::unique_ptr<NetworkMonitor>()>;

    using NetworkMonitor::NetworkMonitor;
    ~DeferredNetworkMonitor() override;

    // Follows `monitor` from now on; a later call does nothing.
    void follow(std::unique_ptr<NetworkMonitor> monitor);
    // Follows what `create` makes as soon as the monitor is watched (at once when it already is);
    // until then nothing is made.
    void followWhenWatched(MonitorFactory create);
    void watch() override;
    bool isFollowing() const { return m_followed != nullptr; }

private:
    void followPending();

    std::unique_ptr<NetworkMonitor> m_followed;
    MonitorFactory m_create;
    bool m_watched = false;
};

// The monitor of this platform: QNetworkInformation when a backend with reachability loads,
// otherwise one that is always online.
std::unique_ptr<NetworkMonitor> createNetworkMonitor();

} // namespace quillora
