#pragma once
// Connectivity from QNetworkInformation. Only "disconnected" counts as offline: a network that
// reaches the local site alone may still reach a workspace server on it, and an unknown
// reachability must not keep the socket down.

#include "features/realtime/data/network_monitor.h"

#include <QNetworkInformation>

namespace quillora {

class QtNetworkMonitor final : public NetworkMonitor {
    Q_OBJECT
public:
    // Follows `information` (a loaded backend, see tryCreate); without one it starts online and
    // learns only through onReachability.
    explicit QtNetworkMonitor(QNetworkInformation *information, QObject *parent = nullptr);

    // Loads the platform's backend; none when there is no backend with reachability.
    static std::unique_ptr<QtNetworkMonitor> tryCreate();

    static bool isOnline(QNetworkInformation::Reachability reachability);
    // Takes a reachability report; announces it when online/offline changed.
    void onReachability(QNetworkInformation::Reachability reachability);

private:
    bool m_online;
};

} // namespace quillora
