/*
 * Checks the life of the call screen model: when it closes its page, when it attaches the
 * picture-in-picture renderer and when it shows a share in fullscreen. The tests change the call
 * or its fake room, and the model reacts to the call's notifications, partly at once and partly in
 * queued work that settle() runs. The fixture counts close requests and owns the screen, so a test
 * can destroy it midway. Room contents needed at join time are set through rooms.prepare before
 * joinConnected().
 */
#include "call_screen_fixture.h"

#include "fake_page_stack.h"
#include "features/gazebos/call/gazebo_video_track.h"

namespace quillora::test {
namespace {

// The name ends up in the share label, as in "Борис демонстрирует экран". Each call makes a new
// track.
GazeboScreenShare remoteShare(const QString &name = QStringLiteral("Борис"))
{
    return GazeboScreenShare{std::make_shared<GazeboVideoTrack>(), name, false};
}

TEST(GazeboCallScreenModel, APageOpenedIdleWithOnlyASelectionClosesOnlyAfterActivity)
{
    CallScreenFixture f;
    f.selectGazebo("g1");
    f.open(false);
    // The selection was there before the page: no activity seen yet.
    f.call->clearSelection();
    f.settle();
    EXPECT_EQ(f.closes, 0);
    EXPECT_FALSE(f.screen->drawn());

    f.selectGazebo("g1"); // a notification with a selection: activity
    // No settle() between selecting and clearing: the page has to note the activity from the
    // notification itself.
    f.call->clearSelection();
    EXPECT_EQ(f.closes, 0) << "closes after the frame, never inside the notification";
    EXPECT_TRUE(f.screen->closeScheduled());
    f.settle();
    EXPECT_EQ(f.closes, 1);
    // A second round of activity after the close must not ask for another one.
    f.selectGazebo("g2");
    f.call->clearSelection();
    f.settle();
    EXPECT_EQ(f.closes, 1) << "a page closes once";
}

TEST(GazeboCallScreenModel, APageOpenedDuringACallClosesOnceWhenItEndsAndThePaneNever)
{
    // The same ending is run for both forms: the page asks to close once, the embedded pane stays
    // where it is.
    for (const bool embedded : {false, true}) {
        SCOPED_TRACE(embedded ? "pane" : "page");
        CallScreenFixture f;
        f.joinConnected("g1");
        f.open(embedded);
        test::waitFor(f.call->leave());
        f.settle();
        EXPECT_EQ(f.phase(), GazeboCallPhase::idle);
        EXPECT_EQ(f.closes, embedded ? 0 : 1);
        // A late notification in the idle phase must not count as a second ending.
        emit f.call->changed();
        f.settle();
        EXPECT_EQ(f.closes, embedded ? 0 : 1);
    }
}

TEST(GazeboCallScreenModel, BackClearsTheSelectionOnlyWhileIdle)
{
    {
        CallScreenFixture f;
        f.selectGazebo("g1");
        // Unlike the close after a call ends, back() asks to close immediately, so no settle() is
        // needed before the checks.
        f.open(false).back();
        EXPECT_FALSE(f.call->selectedGazebo().has_value());
        EXPECT_EQ(f.closes, 1);
    }
    {
        CallScreenFixture f;
        f.joinConnected("g1");
        f.open(false).back();
        EXPECT_EQ(f.closes, 1);
        // Queued work gets its chance here, so a hang-up that merely came late would be noticed
        // too.
        f.settle();
        EXPECT_EQ(f.phase(), GazeboCallPhase::connected) << "the call goes on";
    }
}

TEST(GazeboCallScreenModel, TenNotificationsDuringOneSyncGiveExactlyOneMoreSync)
{
    CallScreenFixture f;
    // Identity and remote share together are what gives the renderer something to attach, and both
    // have to exist before the join.
    f.identity = GazeboPreparedCallIdentity{QString(32, QLatin1Char('a')), 7};
    f.rooms.prepare = [](FakeMediaRoom &room, int) { room.setRemoteScreenShare(remoteShare()); };
    f.joinConnected("g1");
    f.open(false);
    // Opening has already started a sync. Without a settle() here the ten notifications arrive
    // before it is done.
    ASSERT_EQ(f.screen->pipSyncRuns(), 1);
    for (int i = 0; i < 10; ++i)
        emit f.call->changed();
    EXPECT_EQ(f.screen->pipSyncRuns(), 1);
    f.settle();
    // The ten notifications collapse into one rerun: 1 + 1 = 2, not 11.
    EXPECT_EQ(f.screen->pipSyncRuns(), 2);
    // A further round shows that the rerun doesn't request another one and so can't loop.
    f.settle();
    EXPECT_EQ(f.screen->pipSyncRuns(), 2);
}

TEST(GazeboCallScreenModel, TheRendererIsAttachedOnlyForARemoteShareOfAPreparedCall)
{
    struct Case {
        const char *name;
        bool share;
        bool local;
        bool identity;
        bool attached;
    };
    // Attaching takes a share, a remote owner and an identity at once. Each of the last three rows
    // takes away one of these conditions.
    const Case cases[] = {
        {"remote share with an identity", true, false, true, true},
        {"own share", true, true, true, false},
        {"no identity", true, false, false, false},
        {"no share", false, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CallScreenFixture f;
        if (c.identity)
            f.identity = GazeboPreparedCallIdentity{QString(32, QLatin1Char('b')), 3};
        // Only the remote share can be planted in the room beforehand; the own share below goes
        // through the connected call.
        f.rooms.prepare = [&c](FakeMediaRoom &room, int) {
            if (c.share && !c.local)
                room.setRemoteScreenShare(remoteShare());
        };
        f.joinConnected("g1");
        if (c.share && c.local)
            ASSERT_TRUE(test::waitFor(f.call->setScreenShareEnabled(true, QStringLiteral("screen:1"))));
        f.open(false);
        f.settle();
        EXPECT_EQ(f.screen->pip().isAttached(), c.attached);
        // The stage shows a share even where the renderer stays detached, so the two answers are
        // checked apart.
        EXPECT_EQ(f.screen->hasShare(), c.share);
        if (c.share) {
            EXPECT_EQ(f.screen->shareLabel(), c.local ? QStringLiteral("Вы демонстрируете экран")
                                                      : QStringLiteral("Борис демонстрирует экран"));
        }
    }
}

TEST(GazeboCallScreenModel, NativeActionsToggleTheActualMicrophoneAndHangUp)
{
    CallScreenFixture f;
    f.joinConnected("g1", true);
    f.open(false);
    ASSERT_TRUE(f.call->microphoneEnabled());
    test::waitFor(f.call->setMicrophonePreferenceEnabled(true)); // the wish stays on
    test::waitFor(f.screen->onPipAction(GazeboPipNativeAction::toggleMicrophone));
    EXPECT_FALSE(f.call->microphoneEnabled());
    // The second press must read the actual microphone, which is now off. Going by a wish that is
    // still on would switch it off again.
    test::waitFor(f.screen->onPipAction(GazeboPipNativeAction::toggleMicrophone));
    EXPECT_TRUE(f.call->microphoneEnabled());
    // Entering the window is a report and not a command, so the call stays connected.
    test::waitFor(f.screen->onPipAction(GazeboPipNativeAction::entered));
    EXPECT_EQ(f.phase(), GazeboCallPhase::connected);
    // Hanging up from the window also clears the selection, not just the connection.
    test::waitFor(f.screen->onPipAction(GazeboPipNativeAction::hangUp));
    EXPECT_EQ(f.phase(), GazeboCallPhase::idle);
    EXPECT_FALSE(f.call->selectedGazebo().has_value());
}

TEST(GazeboCallScreenModel, LifecycleAsksForTheSystemWindowWhichThisDesktopLacks)
{
    CallScreenFixture f;
    f.identity = GazeboPreparedCallIdentity{QString(32, QLatin1Char('c')), 5};
    f.rooms.prepare = [](FakeMediaRoom &room, int) { room.setRemoteScreenShare(remoteShare()); };
    f.joinConnected("g1");
    f.open(false);
    f.settle();
    // Hiding the app is the moment to ask for the window. The flag must tell whether the window
    // came, not whether it was requested.
    f.lifecycle.setState(AppLifecycleState::Hidden);
    f.settle();
    EXPECT_FALSE(f.screen->inSystemPip());
    f.lifecycle.setState(AppLifecycleState::Resumed);
    f.settle();
    EXPECT_FALSE(f.screen->inSystemPip());
}

// The share's fullscreen page: pushed once and only with a share; it goes with the close
// button, with the share, with the screen; a push that fails leaves the stage inline.
TEST(GazeboCallScreenModel, FullscreenPageFollowsTheShareAndTheScreen)
{
    const struct {
        const char *name;
        int how; // 0: exit, 1: the share ends, 2: the screen goes, 3: the push fails
    } cases[] = {{"exit", 0}, {"share ends", 1}, {"screen goes", 2}, {"push fails", 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakePageStack pages; // outlives the screen
        CallScreenFixture f;
        GazeboCallScreenModel::Options options;
        options.pages = &pages;
        options.fullscreenSource = QUrl(QStringLiteral("qrc:/fullscreen.qml"));
        GazeboCallScreenModel &screen = f.open(false, options);
        f.joinConnected("g1");
        // Asking without a share is ignored and isn't remembered either: nothing may be pushed
        // after the settle().
        screen.showFullscreen();
        f.settle();
        EXPECT_TRUE(pages.pushed().isEmpty()) << "no share, no page";

        // The share is placed in the room first and announced second, so whoever reacts to the
        // change finds it there.
        f.room()->setRemoteScreenShare(remoteShare());
        f.room()->emitChanged();
        f.settle();
        // The failure is armed before the request, since it applies to the next push.
        if (c.how == 3)
            pages.failNextPush();
        screen.showFullscreen();
        if (c.how != 3)
            screen.showFullscreen(); // open already: nothing more
        f.settle();
        // The failed push is recorded too, so one attempt is expected in all four cases.
        ASSERT_EQ(pages.pushed().size(), 1);
        EXPECT_EQ(pages.pushed().first().key, QStringLiteral("gazebo-screen-share-fullscreen"));
        if (c.how == 3) {
            EXPECT_FALSE(screen.fullscreenOpen());
            // Nothing was opened in this case, so there is no page left to close.
            continue;
        }
        EXPECT_TRUE(screen.fullscreenOpen());
        EXPECT_EQ(pages.depth(), 1);
        if (c.how == 0) {
            screen.exitFullscreen();
        } else if (c.how == 1) {
            f.room()->setRemoteScreenShare(std::nullopt);
            f.room()->emitChanged();
        } else {
            // This destroys the model and leaves the reference screen dangling, which is why the
            // checks below go through f.screen.
            f.screen.reset();
        }
        f.settle();
        // All three endings must take the page off the stack, even when the model that pushed it
        // no longer exists.
        EXPECT_EQ(pages.depth(), 0);
        if (f.screen)
            EXPECT_FALSE(f.screen->fullscreenOpen());
    }
}

} // namespace
} // namespace quillora::test
