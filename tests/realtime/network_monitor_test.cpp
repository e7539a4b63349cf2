// Connectivity changes as the realtime connection hears them.

#include "features/realtime/data/qt_network_monitor.h"


#include <gtest/gtest.h>

using namespace quillora;
using Reachability = QNetworkInformation::Reachability;

TEST(QtNetworkMonitor, OnlyDisconnectedIsOfflineAndOnlyChangesAreAnnounced)
{
    QtNetworkMonitor monitor(nullptr);
    QList<bool> heard;
    QObject::connect(&monitor, &NetworkMonitor::changed, &monitor,
                     [&heard](bool online) { heard.append(online); });
    for (const Reachability reachability :
         {Reachability::Online, Reachability::Site, Reachability::Disconnected,
          Reachability::Disconnected, Reachability::Unknown, Reachability::Local,
          Reachability::Disconnected, Reachability::Online})
        monitor.onReachability(reachability);
    EXPECT_EQ(heard, (QList<bool>{false, true, false, true}));
}

TEST(NetworkMonitor, PlatformMonitorIsAlwaysAvailable)
{
    EXPECT_NE(createNetworkMonitor(), nullptr);
}
