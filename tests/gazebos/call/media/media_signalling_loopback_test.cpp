// Two rooms of the production client on the loopback media server, signalling only: joins,
// publications, mutes, speakers, the server's leave, resumes and refused tokens.

#include "media_loopback_fixture.h"

#include "features/gazebos/call/gazebo_media_failures.h"
#include "features/gazebos/call/media/webrtc_media_track.h"
#include "features/gazebos/call/media_connect_exception.h"

namespace quillora::test {
namespace {

using Kind = MediaClientEventKind;

// Each call makes a new track object, which the mute test relies on when it publishes a second
// time. The last argument is null because these tests look at publication data and never at sound.
std::shared_ptr<WebRtcLocalTrack> microphone()
{
    return std::make_shared<WebRtcLocalTrack>(MediaTrackKind::audio, MediaTrackSource::microphone,
                                              nullptr);
}

// Adds nothing to the fixture; it gives these tests a suite name of their own and keeps the
// fixture's default options.
class MediaSignallingLoopbackTest : public MediaLoopbackFixture {};

// The join order matters. Boris comes second, so Anna must be known to him as soon as his join
// completes, while Anna, already in the room, has to learn of him from a later update. The two
// directions are therefore checked differently, one at once and one by waiting.
TEST_F(MediaSignallingLoopbackTest, EachRoomSeesTheOtherJoinAndLeave)
{
    LoopbackPeer &anna = join(QStringLiteral("u-anna"), QStringLiteral("Анна"));
    LoopbackPeer &boris = join(QStringLiteral("u-boris"), QStringLiteral("Борис"));

    ASSERT_TRUE(anna.room->localParticipant());
    EXPECT_EQ(anna.room->localParticipant()->identity, QStringLiteral("u-anna"));
    EXPECT_EQ(anna.room->localParticipant()->name, QStringLiteral("Анна"));
    ASSERT_TRUE(boris.remote(QStringLiteral("u-anna"))); // from the join response
    // Boris's join completing says nothing about when Anna's room handles the news, so this has to
    // be polled.
    ASSERT_TRUE(runUntil([&] { return anna.remote(QStringLiteral("u-boris")).has_value(); }));
    EXPECT_EQ(anna.remote(QStringLiteral("u-boris"))->name, QStringLiteral("Борис"));
    EXPECT_EQ(anna.count(Kind::participantConnected), 1);

    test::waitFor(boris.room->disconnectFromRoom());
    // Read right after the awaited disconnect, so the event must have been recorded by the time
    // the task finishes, with no other event after it.
    EXPECT_EQ(boris.events.last().kind, Kind::disconnected);
    EXPECT_EQ(boris.events.last().disconnectReason, QStringLiteral("clientInitiated"));
    ASSERT_TRUE(runUntil([&] { return anna.room->remoteParticipants().isEmpty(); }));
    EXPECT_EQ(anna.count(Kind::participantDisconnected), 1);
    expectNoSecretsLogged();
}

// Follows one publication through three states as Boris sees it: published unmuted, muted under
// the same sid, then replaced by an unmuted one with a different sid.
TEST_F(MediaSignallingLoopbackTest, PublicationsAndMutesReachTheOtherRoomWithinASecond)
{
    LoopbackPeer &anna = join(QStringLiteral("u-anna"), QStringLiteral("Анна"));
    LoopbackPeer &boris = join(QStringLiteral("u-boris"), QStringLiteral("Борис"));

    test::waitFor(anna.room->publishTrack(microphone()));
    // Held by value, so the first sid is still at hand after that publication is removed, when the
    // replacement is compared with it.
    const auto published = anna.room->localParticipant()->audioPublications();
    ASSERT_EQ(published.size(), 1);
    EXPECT_TRUE(published.first().sid.startsWith(QStringLiteral("TR_")));
    EXPECT_EQ(anna.count(Kind::localTrackPublished), 1);
    // Fetches the remote participant afresh on each poll. The size check comes before the calls to
    // first(), which must not run on an empty list. Comparing the sid makes sure that a mute
    // changes the existing publication instead of putting another in its place.
    const auto seen = [&](bool muted) {
        const auto remote = boris.remote(QStringLiteral("u-anna"));
        return remote && remote->audioPublications().size() == 1
               && remote->audioPublications().first().muted == muted
               && remote->audioPublications().first().sid == published.first().sid;
    };
    // The limit of 1000 milliseconds is the second promised in the test's name; the later waits
    // for Boris in this test use it too.
    ASSERT_TRUE(runUntil([&] { return seen(false); }, 1000));
    EXPECT_EQ(boris.remote(QStringLiteral("u-anna"))->audioPublications().first().source,
              MediaTrackSource::microphone);

    test::waitFor(anna.room->switchMicrophoneOff());
    EXPECT_TRUE(anna.room->localParticipant()->audioPublications().first().muted);
    ASSERT_TRUE(runUntil([&] { return seen(true); }, 1000));
    EXPECT_EQ(boris.count(Kind::trackMuted), 1);

    // On again as the call room does it: the muted publication goes, a new track is published.
    test::waitFor(anna.room->removePublication(published.first().sid));
    test::waitFor(anna.room->publishTrack(microphone()));
    // Holds once both the removal and the new publication have arrived. While the old entry is
    // still there, either the size is not 1 or the sid matches the first one, so the polling goes
    // on.
    ASSERT_TRUE(runUntil([&] {
        const auto remote = boris.remote(QStringLiteral("u-anna"));
        return remote && remote->audioPublications().size() == 1
               && !remote->audioPublications().first().muted
               && remote->audioPublications().first().sid != published.first().sid;
    }, 1000));
}

TEST_F(MediaSignallingLoopbackTest, TheServersMuteRequestMutesTheLocalTrack)
{
    LoopbackPeer &anna = join(QStringLiteral("u-anna"), QStringLiteral("Анна"));
    LoopbackPeer &boris = join(QStringLiteral("u-boris"), QStringLiteral("Борис"));
    test::waitFor(anna.room->publishTrack(microphone()));

    // Anna's room makes no mute call of its own here; the change has to come in from the server
    // and be applied to her local publication.
    server.command(QStringLiteral("mute"), {{"identity", "u-anna"}, {"muted", true}});
    ASSERT_TRUE(runUntil([&] {
        return anna.room->localParticipant()->audioPublications().first().muted;
    }));
    EXPECT_EQ(anna.count(Kind::trackMuted), 1);
    // Boris may not have heard of the publication yet, so the list is checked for being empty
    // before first() is called.
    ASSERT_TRUE(runUntil([&] {
        const auto remote = boris.remote(QStringLiteral("u-anna"));
        return remote && !remote->audioPublications().isEmpty()
               && remote->audioPublications().first().muted;
    }));
}

TEST_F(MediaSignallingLoopbackTest, SpeakingFollowsTheServersSpeakerUpdates)
{
    LoopbackPeer &anna = join(QStringLiteral("u-anna"), QStringLiteral("Анна"));
    LoopbackPeer &boris = join(QStringLiteral("u-boris"), QStringLiteral("Борис"));

    server.command(QStringLiteral("speaking"), {{"identity", "u-boris"}, {"active", true}});
    ASSERT_TRUE(runUntil([&] {
        const auto remote = anna.remote(QStringLiteral("u-boris"));
        return remote && remote->speaking;
    }));
    // Boris's own room must mark its local participant as speaking too, not just the remote copy
    // that Anna holds.
    ASSERT_TRUE(runUntil([&] { return boris.room->localParticipant()->speaking; }));
    // A lower bound, because the number of speaker updates is not part of what is tested.
    EXPECT_GE(anna.count(Kind::activeSpeakersChanged), 1);

    server.command(QStringLiteral("speaking"), {{"identity", "u-boris"}, {"active", false}});
    ASSERT_TRUE(runUntil([&] { return !anna.remote(QStringLiteral("u-boris"))->speaking; }));
}

TEST_F(MediaSignallingLoopbackTest, TheServersLeaveEndsTheRoomWithItsReason)
{
    LoopbackPeer &anna = join(QStringLiteral("u-anna"), QStringLiteral("Анна"));
    test::waitFor(anna.room->publishTrack(microphone()));
    // Taken before the leave, because afterwards the local participant is gone and the track could
    // no longer be reached through the room.
    const auto track = anna.room->localParticipant()->audioPublications().first().track;

    server.command(QStringLiteral("leave"), {{"identity", "u-anna"}, {"reason", "ROOM_DELETED"}});
    ASSERT_TRUE(runUntil([&] { return anna.count(Kind::disconnected) == 1; }));
    EXPECT_EQ(anna.events.last().disconnectReason, QStringLiteral("roomDeleted"));
    EXPECT_FALSE(anna.room->localParticipant());
    EXPECT_FALSE(track->isActive());
    // A leave without an action is final: the room must not try to come back before it reports the
    // end.
    EXPECT_EQ(anna.count(Kind::reconnecting), 0);
}

// Two causes, one after the other on the same room, must lead to the same resume. The event counts
// add up over the test, so the second round expects 2 where the first expected 1.
TEST_F(MediaSignallingLoopbackTest, ADroppedSocketOrALeaveAskingToResumeResumes)
{
    LoopbackPeer &anna = join(QStringLiteral("u-anna"), QStringLiteral("Анна"));
    LoopbackPeer &boris = join(QStringLiteral("u-boris"), QStringLiteral("Борис"));
    test::waitFor(anna.room->publishTrack(microphone()));

    server.command(QStringLiteral("close"), {{"identity", "u-anna"}});
    ASSERT_TRUE(runUntil([&] { return anna.count(Kind::reconnected) == 1; }, 15'000));
    EXPECT_EQ(anna.count(Kind::reconnecting), 1);
    EXPECT_EQ(anna.count(Kind::disconnected), 0);
    // The same participant, with its publication, still in the room for the other.
    EXPECT_EQ(anna.room->localParticipant()->audioPublications().size(), 1);
    ASSERT_TRUE(anna.remote(QStringLiteral("u-boris")));
    // Boris must not notice the drop: Anna stays in his list and no participantDisconnected is
    // recorded for him.
    EXPECT_EQ(boris.room->remoteParticipants().size(), 1);
    EXPECT_EQ(boris.count(Kind::participantDisconnected), 0);

    // The action makes the difference. The leave in the previous test carried none and ended the
    // room, while this one names RESUME and must lead to another reconnect.
    server.command(QStringLiteral("leave"),
                   {{"identity", "u-anna"}, {"reason", "UNKNOWN_REASON"}, {"action", "RESUME"}});
    ASSERT_TRUE(runUntil([&] { return anna.count(Kind::reconnected) == 2; }, 15'000));
    EXPECT_EQ(anna.count(Kind::reconnecting), 2);

    // Still live: a mute after the resumes reaches the other room.
    test::waitFor(anna.room->switchMicrophoneOff());
    ASSERT_TRUE(runUntil([&] {
        const auto remote = boris.remote(QStringLiteral("u-anna"));
        return remote && remote->audioPublications().first().muted;
    }));
    expectNoSecretsLogged();
}

// Covers two layers. The call's own room class turns an expired token into its own exception type,
// while a room made directly by the client reports a refusal as a MediaConnectException with
// status code and reason.
TEST_F(MediaSignallingLoopbackTest, TokensTheServerRefuses)
{
    LiveKitGazeboMediaRoom expired(client, clock);
    // The negative lifetime puts the end of the token's validity sixty seconds in the past;
    // identity, name and room are the same as in the token used below.
    const QString expiredToken = server.token(QStringLiteral("u-anna"), QStringLiteral("Анна"),
                                              QStringLiteral("gazebo-1"),
                                              std::chrono::seconds(-60));
    EXPECT_THROW(test::waitFor(expired.connect(server.url(), expiredToken)),
                 GazeboExpiredTicketAdmission);

    auto room = client.createRoom(LiveKitGazeboMediaRoom::roomOptions());
    QString wrong = server.token(QStringLiteral("u-anna"), QStringLiteral("Анна"),
                                 QStringLiteral("gazebo-1"));
    // Replaces the last three characters, so the token keeps its length and the rest of its text
    // but no longer matches what the server issued.
    wrong.chop(3);
    wrong += QStringLiteral("AAA");
    try {
        test::waitFor(room->connectToRoom(server.url(), wrong));
        // Without this, a connect that returned normally would skip the catch block and the test
        // would pass without checking anything.
        ADD_FAILURE() << "connected with a wrong token";
    } catch (const MediaConnectException &failure) {
        EXPECT_EQ(failure.statusCode(), 401);
        EXPECT_EQ(failure.reason(), MediaConnectFailureReason::notAllowed);
        // A 401 by itself must not count as an expired ticket, or a forged token would be treated
        // like one that has merely run out.
        EXPECT_FALSE(LiveKitGazeboMediaRoom::isExpiredTicketAdmission(
            failure.statusCode(), failure.reason(), failure.message()));
        EXPECT_FALSE(failure.message().contains(wrong));
    }
    EXPECT_FALSE(room->localParticipant());
    for (const QString &line : log.lines()) {
        EXPECT_FALSE(line.contains(expiredToken)) << line.toStdString();
        EXPECT_FALSE(line.contains(wrong)) << line.toStdString();
    }
}

TEST_F(MediaSignallingLoopbackTest, AServerThatIsNotThereIsUnreachable)
{
    const QString url = server.url();
    auto room = client.createRoom(LiveKitGazeboMediaRoom::roomOptions());
    // A port nobody listens on: the server's own port, once it is gone.
    QString deadUrl = QStringLiteral("ws://127.0.0.1:1");
    try {
        test::waitFor(room->connectToRoom(deadUrl, QStringLiteral("t")));
        ADD_FAILURE() << "connected";
    } catch (const MediaConnectException &failure) {
        // No server answered, so there is no status to report. The empty optional sets this case
        // apart from a refusal, which carries 401.
        EXPECT_FALSE(failure.statusCode().has_value());
        EXPECT_EQ(failure.reason(), MediaConnectFailureReason::serverUnreachable);
    }
    Q_UNUSED(url);
}

} // namespace
} // namespace quillora::test
