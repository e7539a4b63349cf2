// Local capture of the media room: numbered microphone and screen-share requests that never
// leave a stray capture running, the level sampling with its speaking mark, and the teardown.

#include "features/gazebos/call/gazebo_media_failures.h"
#include "livekit_room_fixture.h"

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

using LiveKitCaptureTest = LiveKitRoomFixture;

std::shared_ptr<FakeMediaTrack> audioTrack()
{
    return std::make_shared<FakeMediaTrack>(MediaTrackKind::audio, MediaTrackSource::microphone);
}

// Two overlapping requests to switch on: the newer one makes and publishes its own track, and the
// older one, whose track arrives late, has to stop that track instead of publishing it.
TEST_F(LiveKitCaptureTest, SwitchingTheMicrophoneOnTwiceQuicklyPublishesOneTrack)
{
    connectRoom();
    auto firstTrack = client.onCreateAudioTrack.hold();
    Pending<> first(room.setMicrophoneEnabled(true));
    // Waiting until the creation has really been asked for makes the two requests overlap; without
    // it the second could overtake the first before any track was on its way.
    ASSERT_TRUE(test::runUntil([&] { return client.audioTrackRequests.size() == 1; }));
    Pending<> second(room.setMicrophoneEnabled(true));
    ASSERT_TRUE(second.waitDone());
    EXPECT_TRUE(second.succeeded());

    auto stray = audioTrack();
    firstTrack.complete(stray);
    ASSERT_TRUE(first.waitDone());
    // The overtaken request still reports success, because the microphone is on, as its caller
    // wanted.
    EXPECT_TRUE(first.succeeded());
    EXPECT_EQ(clientRoom.calls.count(QStringLiteral("publishTrack")), 1);
    EXPECT_EQ(stray->stopCount, 1);
    EXPECT_EQ(live(MediaTrackSource::microphone).size(), 1);

    Pending<> third(room.setMicrophoneEnabled(true)); // already on: nothing new
    ASSERT_TRUE(third.waitDone());
    // The two requests are the held one and the one that overtook it; the third call found a live
    // track and asked for none.
    EXPECT_EQ(client.audioTrackRequests.size(), 2);
}

// Switching off does not wait for the track being made: it finishes at once and outdates the
// pending request, which then has to stop its track when it arrives and skip the publishing.
TEST_F(LiveKitCaptureTest, OnThenOffWhileTheTrackIsMadeLeavesTheMicrophoneOff)
{
    connectRoom();
    auto created = client.onCreateAudioTrack.hold();
    Pending<> on(room.setMicrophoneEnabled(true));
    ASSERT_TRUE(test::runUntil([&] { return client.audioTrackRequests.size() == 1; }));
    Pending<> off(room.setMicrophoneEnabled(false));
    ASSERT_TRUE(off.waitDone());
    EXPECT_TRUE(off.succeeded());

    auto track = audioTrack();
    created.complete(track);
    ASSERT_TRUE(on.waitDone());
    test::drain();
    EXPECT_EQ(track->stopCount, 1);
    EXPECT_EQ(clientRoom.calls.count(QStringLiteral("publishTrack")), 0);
    EXPECT_TRUE(live(MediaTrackSource::microphone).isEmpty());
    EXPECT_GE(clientRoom.calls.count(QStringLiteral("switchMicrophoneOff")), 1);
}

// Here the off request comes one step later, when publishTrack has already been called. Skipping
// the publish is no longer possible, so the track has to be stopped once the publish returns.
TEST_F(LiveKitCaptureTest, OffWhilePublishingStopsThePublishedTrack)
{
    connectRoom();
    auto published = clientRoom.onPublish.hold();
    Pending<> on(room.setMicrophoneEnabled(true));
    ASSERT_TRUE(test::runUntil([&] { return clientRoom.calls.count("publishTrack") == 1; }));
    Pending<> off(room.setMicrophoneEnabled(false));
    ASSERT_TRUE(off.waitDone());
    published.complete();
    ASSERT_TRUE(on.waitDone());
    test::drain();
    ASSERT_EQ(client.createdTracks.size(), 1);
    EXPECT_FALSE(client.createdTracks.first()->isActive());
    EXPECT_TRUE(live(MediaTrackSource::microphone).isEmpty());
}

// A usable input needs both an id and a label that are not blank, and a no-break space counts as
// blank. The first input fails on its label, the second on its id, and the third device is an
// output, so none is left and the call fails before a track is asked for.
TEST_F(LiveKitCaptureTest, NoLabelledInputMeansAnUnavailableMicrophone)
{
    connectRoom();
    client.fakeHardware.devices = {audioInput("mic", " \u00A0"), audioInput(" ", "Mic"),
                                   audioOutput("spk", "Speakers")};
    Pending<> on(room.setMicrophoneEnabled(true));
    ASSERT_TRUE(on.waitDone());
    EXPECT_TRUE(on.errorAs<GazeboMicrophoneUnavailable>());
    EXPECT_TRUE(client.audioTrackRequests.isEmpty());
    EXPECT_EQ(clientRoom.calls.count(QStringLiteral("publishTrack")), 0);
}

// connectRoom() is left out on purpose: both kinds of capture need the local participant, which
// exists once the room is connected, and both must fail with the same state error.
TEST_F(LiveKitCaptureTest, SwitchingBeforeTheConnectionFails)
{
    Pending<> on(room.setMicrophoneEnabled(true));
    Pending<> share(room.setScreenShareEnabled(true, std::nullopt));
    for (const Pending<> *attempt : {&on, &share}) {
        ASSERT_TRUE(attempt->waitDone());
        EXPECT_EQ(attempt->errorAs<GazeboMediaStateException>()->message(),
                  QStringLiteral("Local participant unavailable"));
    }
}

// The track was already capturing when the publish failed, so the room has to stop it, exactly
// once, and still hand the caller the original error.
TEST_F(LiveKitCaptureTest, AFailedPublishStopsTheNewTrack)
{
    connectRoom();
    clientRoom.onPublish.fail(std::runtime_error("publish refused"));
    Pending<> on(room.setMicrophoneEnabled(true));
    ASSERT_TRUE(on.waitDone());
    EXPECT_TRUE(on.errorAs<std::runtime_error>());
    ASSERT_EQ(client.createdTracks.size(), 1);
    EXPECT_EQ(client.createdTracks.first()->stopCount, 1);
}

TEST_F(LiveKitCaptureTest, TheMicrophoneTrackUsesTheChosenInput)
{
    connectRoom();
    // Choosing an input while the microphone is off just stores the choice: the single track
    // request counted below comes from switching on, and it carries the chosen id.
    test::waitFor(room.setAudioInputDevice({"mic", "Mic"}));
    test::waitFor(room.setMicrophoneEnabled(true));
    ASSERT_EQ(client.audioTrackRequests.size(), 1);
    EXPECT_EQ(client.audioTrackRequests.first().deviceId, QStringLiteral("mic"));
    EXPECT_TRUE(client.audioTrackRequests.first().echoCancellation);
}

// The fake clock makes the sampling exact: one level event per 75 ms, so 450 ms give 6. A changed
// event is due just when the speaking mark flips, not for each level.
TEST_F(LiveKitCaptureTest, LevelsEvery75MsAndOneChangedPerSpeakingFlip)
{
    connectRoom();
    const auto track = audioTrack();
    track->setLevel(0.0);
    // Handing the room a track made by the test lets the test alter its level while the sampling
    // runs.
    client.onCreateAudioTrack.succeed(track);
    test::waitFor(room.setMicrophoneEnabled(true));
    test::drain();
    // Publishing the track emits events of its own, which would spoil the counts below.
    events.clear();

    // Silence through the warm-up, then a voice for 300 ms, then silence again.
    clock.advance(450ms);
    const int warmUpLevels = static_cast<int>(levels().size());
    EXPECT_EQ(warmUpLevels, 6);
    EXPECT_EQ(countOf(GazeboMediaEventKind::changed), 0);
    track->setLevel(0.3);
    clock.advance(75ms);
    ASSERT_EQ(countOf(GazeboMediaEventKind::changed), 1);
    EXPECT_TRUE(room.participants().first().speaking); // before the server marks the speaker
    // The changed event has to come after the level event of the same tick, since it is read as
    // the last one, and it carries the rows with the new speaking mark.
    EXPECT_TRUE(events.last().participants->first().speaking);
    clock.advance(225ms);
    track->setLevel(1.7); // clamped
    clock.advance(75ms);
    EXPECT_EQ(levels().last(), 1.0);
    track->setLevel(0.0);
    clock.advance(600ms);
    EXPECT_EQ(countOf(GazeboMediaEventKind::changed), 2);
    EXPECT_FALSE(room.participants().first().speaking);
    // The 13 further levels are 1 for the first 75 ms of voice, 3 for 225 ms, 1 for the clamped
    // sample and 8 for 600 ms of silence.
    EXPECT_EQ(levels().size(), warmUpLevels + 13);

    events.clear();
    test::waitFor(room.setMicrophoneEnabled(false));
    // Switching off sends one closing zero, so that a level meter does not stay at its last value,
    // and then ends the timer: 300 ms later there is still that one level.
    EXPECT_EQ(levels(), QList<double>{0.0});
    clock.advance(300ms);
    EXPECT_EQ(levels(), QList<double>{0.0});
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(LiveKitCaptureTest, OneLevelSampleInFlightAtATime)
{
    connectRoom();
    test::waitFor(room.setMicrophoneEnabled(true));
    const auto track = client.createdTracks.first();
    test::drain();
    // Samples may already have been taken while the track was published, so the counts below are
    // relative to this one.
    const int before = track->onSenderAudioLevel.count();
    auto slow = track->onSenderAudioLevel.hold();
    clock.advance(75ms);
    clock.advance(75ms);
    clock.advance(75ms);
    // Three ticks pass while the first answer is outstanding, and two of them are skipped. They
    // are not made up for later: after the answer, the next tick brings the total to before + 2,
    // not more.
    EXPECT_EQ(track->onSenderAudioLevel.count(), before + 1);
    slow.complete(0.5);
    test::drain();
    clock.advance(75ms);
    EXPECT_EQ(track->onSenderAudioLevel.count(), before + 2);
}

// stopAndUnpublish() retires the room for good. Switching on is refused afterwards, but switching
// off must keep succeeding, so that cleanup code can call it without checking the state first.
TEST_F(LiveKitCaptureTest, AfterStopAndUnpublishOnlySwitchingOffIsAllowed)
{
    connectRoom();
    test::waitFor(room.setMicrophoneEnabled(true));
    test::waitFor(room.setScreenShareEnabled(true, QStringLiteral("screen:0")));
    test::waitFor(room.stopAndUnpublish());
    for (const auto &track : std::as_const(client.createdTracks))
        EXPECT_FALSE(track->isActive());
    EXPECT_TRUE(live(MediaTrackSource::microphone).isEmpty());
    EXPECT_FALSE(room.localScreenSharing());

    Pending<> on(room.setMicrophoneEnabled(true));
    Pending<> share(room.setScreenShareEnabled(true, std::nullopt));
    for (const Pending<> *attempt : {&on, &share}) {
        ASSERT_TRUE(attempt->waitDone());
        EXPECT_EQ(attempt->errorAs<GazeboMediaStateException>()->message(),
                  QStringLiteral("LiveKit room is retired"));
    }
    Pending<> off(room.setMicrophoneEnabled(false));
    Pending<> unshare(room.setScreenShareEnabled(false, std::nullopt));
    ASSERT_TRUE(off.waitDone() && unshare.waitDone());
    EXPECT_TRUE(off.succeeded());
    EXPECT_TRUE(unshare.succeeded());
}

TEST_F(LiveKitCaptureTest, StopAndUnpublishWaitsForEveryStopAndRaisesTheFirstFailure)
{
    connectRoom();
    test::waitFor(room.setMicrophoneEnabled(true));
    client.createdTracks.first()->onStop.fail(std::runtime_error("device busy"));
    // Holding the screen-share step shows that the failed microphone stop does not end the
    // teardown early: no share was ever started, yet this step is still run and waited for.
    auto hanging = clientRoom.onSwitchScreenShareOff.hold();
    Pending<> stopping(room.stopAndUnpublish());
    test::drain();
    EXPECT_FALSE(stopping.isDone());
    hanging.complete();
    ASSERT_TRUE(stopping.waitDone());
    const auto failure = stopping.errorAs<std::runtime_error>();
    ASSERT_TRUE(failure);
    // The error is raised once the held step is finished, and the client's own microphone
    // switch-off was still called although stopping the track had failed.
    EXPECT_STREQ(failure->what(), "device busy");
    EXPECT_EQ(clientRoom.calls.count(QStringLiteral("switchMicrophoneOff")), 1);
}

TEST_F(LiveKitCaptureTest, DisposeActsOnceAndEmitsNothingAfter)
{
    connectRoom();
    test::waitFor(room.setMicrophoneEnabled(true));
    test::drain();
    events.clear();
    test::waitFor(room.dispose());
    // The second call must be harmless: the counts below stay at one for both the client's dispose
    // and the microphone switch-off.
    test::waitFor(room.dispose());
    test::drain();
    EXPECT_EQ(clientRoom.calls.count(QStringLiteral("dispose")), 1);
    EXPECT_EQ(clientRoom.calls.count(QStringLiteral("switchMicrophoneOff")), 1); // retired once
    EXPECT_TRUE(room.isRetired());
    clientRoom.emitClientEvent(MediaClientEventKind::participantConnected);
    // One second would hold 13 sampling ticks of 75 ms, so a level timer left running would show
    // up in events.
    clock.advance(1s);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_FALSE(client.createdTracks.first()->isActive());
}

TEST_F(LiveKitCaptureTest, AnotherSourceReplacesTheRunningShare)
{
    connectRoom();
    test::waitFor(room.setScreenShareEnabled(true, QStringLiteral("screen:1")));
    ASSERT_TRUE(room.localScreenSharing());
    ASSERT_EQ(client.screenShareTrackRequests.size(), 1);
    EXPECT_EQ(client.screenShareTrackRequests.first(),
              (ScreenShareCaptureOptions{1920, 1080, 15, 2'500'000, 15, QStringLiteral("screen:1")}));
    const auto first = client.createdTracks.first();

    // Asking again for the same source, or for no particular one, keeps the running share: the
    // number of track requests stays at 1.
    for (const std::optional<QString> &kept : {std::optional<QString>(QStringLiteral("screen:1")),
                                               std::optional<QString>()}) {
        test::waitFor(room.setScreenShareEnabled(true, kept));
        EXPECT_EQ(client.screenShareTrackRequests.size(), 1);
    }

    test::waitFor(room.setScreenShareEnabled(true, QStringLiteral("window:42")));
    ASSERT_EQ(client.screenShareTrackRequests.size(), 2);
    EXPECT_EQ(client.screenShareTrackRequests.last().sourceId, QStringLiteral("window:42"));
    EXPECT_FALSE(first->isActive());
    const auto shares = live(MediaTrackSource::screenShareVideo);
    ASSERT_EQ(shares.size(), 1);
    EXPECT_EQ(shares.first().track, client.createdTracks.last());
    EXPECT_EQ(room.screenShare()->track, client.createdTracks.last()->video());
    // events is not cleared in this test, so the count covers the whole time since the fixture
    // began to listen, including the two requests that changed nothing.
    EXPECT_EQ(countOf(GazeboMediaEventKind::changed), 4);

    test::waitFor(room.setScreenShareEnabled(false, std::nullopt));
    EXPECT_FALSE(room.localScreenSharing());
    EXPECT_FALSE(client.createdTracks.last()->isActive());
}

// The screen-share counterpart of switching the microphone off during creation: the late track is
// stopped once and never reaches publishTrack.
TEST_F(LiveKitCaptureTest, AShareSwitchedOffWhileItsTrackIsMadeNeverRuns)
{
    connectRoom();
    auto created = client.onCreateScreenShareTrack.hold();
    Pending<> on(room.setScreenShareEnabled(true, QStringLiteral("screen:1")));
    ASSERT_TRUE(test::runUntil([&] { return client.screenShareTrackRequests.size() == 1; }));
    Pending<> off(room.setScreenShareEnabled(false, std::nullopt));
    ASSERT_TRUE(off.waitDone());
    auto track = std::make_shared<FakeMediaTrack>(MediaTrackKind::video,
                                                  MediaTrackSource::screenShareVideo);
    created.complete(track);
    ASSERT_TRUE(on.waitDone());
    test::drain();
    EXPECT_EQ(track->stopCount, 1);
    EXPECT_FALSE(room.localScreenSharing());
    EXPECT_EQ(clientRoom.calls.count(QStringLiteral("publishTrack")), 0);
}

} // namespace
