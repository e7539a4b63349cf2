// Connectivity changes as the realtime connection hears them.

#include "fake_network_monitor.h"
#include "features/realtime/data/qt_network_monitor.h"

#include <QPointer>

#include <gtest/gtest.h>

using namespace quillora;
using Reachability = QNetworkInformation::Reachability;

TEST(QtNetworkMonitor, OnlyDisconnectedIsOfflineAndOnlyChangesAreAnnounced)
{
    // Built with a null argument; the test plays the platform by calling onReachability itself.
    QtNetworkMonitor monitor(nullptr);
    QList<bool> heard;
    QObject::connect(&monitor, &NetworkMonitor::changed, &monitor,
                     [&heard](bool online) { heard.append(online); });
    // The monitor counts as online from the start, so Online and Site are silent. Then
    // Disconnected gives false, its repeat nothing, Unknown gives true, Local nothing, and the
    // last two give false and true.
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

TEST(DeferredNetworkMonitor, IsSilentUntilItFollowsAMonitorThenPassesOnItsChanges)
{
    DeferredNetworkMonitor deferred;
    QList<bool> heard;
    QObject::connect(&deferred, &NetworkMonitor::changed, &deferred,
                     [&heard](bool online) { heard.append(online); });
    // Without a monitor to follow it is a valid object that listeners can already connect to.
    EXPECT_FALSE(deferred.isFollowing());

    auto first = std::make_unique<AlwaysOnlineNetworkMonitor>();
    // Taken before the move: `deferred` owns the monitor from then on, and the test needs the
    // pointer to emit its signals.
    NetworkMonitor *followed = first.get();
    deferred.follow(std::move(first));
    EXPECT_TRUE(deferred.isFollowing());
    emit followed->changed(false);
    emit followed->changed(true);

    // A second monitor is refused (and freed): only the first one is heard.
    auto second = std::make_unique<AlwaysOnlineNetworkMonitor>();
    // A QPointer turns null when its object is destroyed, which makes the refused monitor's
    // deletion visible without touching freed memory.
    QPointer<NetworkMonitor> ignored = second.get();
    deferred.follow(std::move(second));
    EXPECT_TRUE(ignored.isNull());
    emit followed->changed(false);
    EXPECT_EQ(heard, (QList<bool>{false, true, false}));
}

// The platform's monitor is made only once the deferred one is both handed a way to make it and
// watched, in either order, and it is then watched itself; it is made once.
TEST(DeferredNetworkMonitor, MakesThePlatformMonitorOnlyWhenWatched)
{
    for (const bool watchFirst : {false, true}) {
        SCOPED_TRACE(watchFirst ? "watched first" : "factory first");
        DeferredNetworkMonitor deferred;
        QList<bool> heard;
        QObject::connect(&deferred, &NetworkMonitor::changed, &deferred,
                         [&heard](bool online) { heard.append(online); });
        int made = 0;
        FakeNetworkMonitor *platform = nullptr;
        // Hands ownership to the caller but keeps a raw pointer, valid as long as `deferred` holds
        // the monitor. The counter reveals a second creation.
        const auto create = [&made, &platform]() -> std::unique_ptr<NetworkMonitor> {
            ++made;
            auto monitor = std::make_unique<FakeNetworkMonitor>();
            platform = monitor.get();
            return monitor;
        };
        if (watchFirst) {
            deferred.watch();
            // Half of the condition is not enough: watching without a factory makes nothing, just
            // as a factory without watching does below.
            EXPECT_EQ(made, 0);
            deferred.followWhenWatched(create);
        } else {
            deferred.followWhenWatched(create);
            EXPECT_EQ(made, 0);
            EXPECT_FALSE(deferred.isFollowing());
            deferred.watch();
        }
        // Must stop the test on failure, since `platform` is still null if the factory did not
        // run.
        ASSERT_EQ(made, 1);
        EXPECT_TRUE(deferred.isFollowing());
        EXPECT_EQ(platform->watchCount(), 1);
        // Repeating both calls must neither make a second monitor nor replace the one being
        // followed.
        deferred.watch();
        deferred.followWhenWatched(create);
        EXPECT_EQ(made, 1);
        // Reaches the listener that was connected before the platform monitor existed.
        platform->setOnline(false);
        EXPECT_EQ(heard, QList<bool>{false});
    }
}
