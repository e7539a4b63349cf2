/*
 * Chooses the connectivity monitor; a null from tryCreate() selects the one that never emits a
 * change.
 */
#include "features/realtime/data/network_monitor.h"

#include "features/realtime/data/qt_network_monitor.h"

namespace quillora {

std::unique_ptr<NetworkMonitor> createNetworkMonitor()
{
    if (auto monitor = QtNetworkMonitor::tryCreate())
        return monitor;
    return std::make_unique<AlwaysOnlineNetworkMonitor>();
}

} // namespace quillora
