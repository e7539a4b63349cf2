// Two rooms of the production client carry each other's voice over WebRTC through the loopback
// media server: a generated tone goes in on one side and is measured where the other plays.

#include "media_engine_fixture.h"

namespace quillora::test {
namespace {

using Kind = MediaClientEventKind;
using MediaAudioLoopbackTest = MediaEngineFixture;

using Sink = MeasuringPlaybackSink;

TEST_F(MediaAudioLoopbackTest, EachHearsTheOthersToneAndNotItsOwn)
{
    AudioPeer &annaAudio = mediaPeer(440);
    AudioPeer &borisAudio = mediaPeer(660);
    LoopbackPeer &anna = joinWith(annaAudio, QStringLiteral("u-anna"), QStringLiteral("Анна"));
    LoopbackPeer &boris = joinWith(borisAudio, QStringLiteral("u-boris"), QStringLiteral("Борис"));
    publishMicrophone(annaAudio, anna);
    publishMicrophone(borisAudio, boris);

    // What each heard at one moment, so every comparison reads the same audio.
    std::vector<int16_t> borisHeard, annaHeard;
    const auto bothHear = [&] {
        borisHeard = borisAudio.sink->recent();
        annaHeard = annaAudio.sink->recent();
        return Sink::powerAt(borisHeard, 440) > kHeard && Sink::powerAt(annaHeard, 660) > kHeard;
    };
    ASSERT_TRUE(runUntil(bothHear, 20'000))
        << server.state().dump() << "\n" << server.errors().toStdString()
        << "boris hears 440: " << Sink::powerAt(borisHeard, 440)
        << ", anna hears 660: " << Sink::powerAt(annaHeard, 660);
    // Once a whole window of the voice has played (past the onset's click), each hears its
    // own pitch far below the other's (only what the codec smears across).
    const qint64 borisPlayed = borisAudio.sink->samplesPlayed();
    const qint64 annaPlayed = annaAudio.sink->samplesPlayed();
    ASSERT_TRUE(runUntil([&] {
        return borisAudio.sink->samplesPlayed() > borisPlayed + kCallSampleRate / 4
               && annaAudio.sink->samplesPlayed() > annaPlayed + kCallSampleRate / 4
               && bothHear();
    }, 10'000));
    EXPECT_LT(Sink::powerAt(borisHeard, 660), Sink::powerAt(borisHeard, 440) / 20);
    EXPECT_LT(Sink::powerAt(annaHeard, 440), Sink::powerAt(annaHeard, 660) / 20);
    EXPECT_GE(anna.count(Kind::trackSubscribed), 1);

    // The microphone off: muted within a second on the other side, and silence.
    test::waitFor(anna.room->switchMicrophoneOff());
    ASSERT_TRUE(runUntil([&] {
        const auto remote = boris.remote(QStringLiteral("u-anna"));
        return remote && remote->audioPublications().first().muted;
    }, 1000));
    ASSERT_TRUE(runUntil([&] { return borisAudio.sink->powerAt(440) < kHeard / 10; }, 5000))
        << "boris hears 440: " << borisAudio.sink->powerAt(440);
    // Boris still hears nothing of her a while later: the sender stays paused.
    EXPECT_FALSE(runUntil([&] { return borisAudio.sink->powerAt(440) > kHeard / 10; }, 500));

    // On again, the way the call room does it: the muted publication goes and a new capture is
    // published, replacing it. Boris sees her microphone live within a second and hears her
    // again, and she still hears him.
    const QString mutedSid = anna.room->localParticipant()->publications.first().sid;
    test::waitFor(anna.room->removePublication(mutedSid));
    publishMicrophone(annaAudio, anna);
    ASSERT_TRUE(runUntil([&] {
        const auto remote = boris.remote(QStringLiteral("u-anna"));
        return remote && remote->audioPublications().size() == 1
               && !remote->audioPublications().first().muted;
    }, 1000));
    ASSERT_TRUE(runUntil([&] { return borisAudio.sink->powerAt(440) > kHeard; }, 10'000))
        << "boris hears 440: " << borisAudio.sink->powerAt(440) << "\n"
        << server.state().dump() << server.errors().toStdString();
    const qint64 annaLater = annaAudio.sink->samplesPlayed();
    ASSERT_TRUE(runUntil([&] {
        return annaAudio.sink->samplesPlayed() > annaLater + kCallSampleRate / 4
               && annaAudio.sink->powerAt(660) > kHeard;
    }, 5000));
    expectNoSecretsLogged();
}

} // namespace
} // namespace quillora::test

namespace quillora::test {
namespace {

TEST_F(MediaAudioLoopbackTest, TheSpeakerFollowsTheToneAndMediaSurvivesAResume)
{
    AudioPeer &annaAudio = mediaPeer(440);
    AudioPeer &borisAudio = mediaPeer(660, /*silent=*/true);
    LoopbackPeer &anna = joinWith(annaAudio, QStringLiteral("u-anna"), QStringLiteral("Анна"));
    LoopbackPeer &boris = joinWith(borisAudio, QStringLiteral("u-boris"), QStringLiteral("Борис"));
    publishMicrophone(annaAudio, anna);
    publishMicrophone(borisAudio, boris);

    const auto speaking = [](LoopbackPeer &peer, const QString &identity) {
        const auto remote = peer.remote(identity);
        return remote && remote->speaking;
    };
    ASSERT_TRUE(runUntil([&] { return speaking(boris, QStringLiteral("u-anna")); }, 20'000))
        << server.errors().toStdString();
    EXPECT_FALSE(speaking(anna, QStringLiteral("u-boris")));

    // Anna falls silent and Boris speaks: the mark moves to him.
    annaAudio.tone->setSilent(true);
    borisAudio.tone->setSilent(false);
    ASSERT_TRUE(runUntil([&] {
        return speaking(anna, QStringLiteral("u-boris")) && !speaking(boris, QStringLiteral("u-anna"));
    }, 10'000));

    // A dropped socket: the room resumes, and Boris's voice still reaches Anna afterwards.
    server.command(QStringLiteral("close"), {{"identity", "u-anna"}});
    ASSERT_TRUE(runUntil([&] { return anna.count(Kind::reconnected) == 1; }, 15'000));
    EXPECT_EQ(anna.count(Kind::reconnecting), 1);
    const qint64 before = annaAudio.sink->samplesPlayed();
    ASSERT_TRUE(runUntil([&] {
        return annaAudio.sink->samplesPlayed() > before + kCallSampleRate / 2
               && annaAudio.sink->powerAt(660) > kHeard;
    }, 10'000));
    expectNoSecretsLogged();
}

} // namespace
} // namespace quillora::test
