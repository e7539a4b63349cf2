// A playing call moves with the chosen devices, and a received track that ends leaves the
// mixer: two rooms of the production client on the loopback media server.

#include "media_engine_fixture.h"

namespace quillora::test {
namespace {

using Kind = MediaClientEventKind;
using MediaAudioDevicesLoopbackTest = MediaEngineFixture;

MediaDeviceInfo device(const QString &kind, const QString &id)
{
    MediaDeviceInfo info;
    info.kind = kind;
    info.deviceId = id;
    info.label = id;
    return info;
}

TEST_F(MediaAudioDevicesLoopbackTest, APlayingStreamMovesToTheChosenInputAndOutput)
{
    // Anna's second microphone hears a higher voice than her first.
    AudioPeer &annaAudio = mediaPeer(440, false, {{QStringLiteral("mic-2"), 550}});
    AudioPeer &borisAudio = mediaPeer(660, /*silent=*/true);
    LoopbackPeer &anna = joinWith(annaAudio, QStringLiteral("u-anna"), QStringLiteral("Анна"));
    LoopbackPeer &boris = joinWith(borisAudio, QStringLiteral("u-boris"), QStringLiteral("Борис"));
    publishMicrophone(annaAudio, anna);
    publishMicrophone(borisAudio, boris);
    const auto firstOutput = borisAudio.sink;
    ASSERT_TRUE(runUntil([&] { return firstOutput->powerAt(440) > kHeard; }, 20'000))
        << server.errors().toStdString();

    // The input moves while the microphone is live: Boris hears the second microphone only.
    test::waitFor(anna.room->switchAudioInput(device(MediaDeviceInfo::kAudioInput,
                                                     QStringLiteral("mic-2"))));
    EXPECT_EQ(anna.room->selectedAudioInputId(), QStringLiteral("mic-2"));
    std::vector<int16_t> heard;
    ASSERT_TRUE(runUntil([&] {
        heard = firstOutput->recent();
        return MeasuringPlaybackSink::powerAt(heard, 550) > kHeard
               && MeasuringPlaybackSink::powerAt(heard, 440) < kHeard / 10;
    }, 10'000)) << "550: " << MeasuringPlaybackSink::powerAt(heard, 550)
                << ", 440: " << MeasuringPlaybackSink::powerAt(heard, 440);

    // The output moves while it plays: the new one plays Anna, the old one falls silent.
    const auto secondOutput = borisAudio.outputs->output(QStringLiteral("speakers-2"));
    test::waitFor(boris.room->switchAudioOutput(device(MediaDeviceInfo::kAudioOutput,
                                                       QStringLiteral("speakers-2"))));
    EXPECT_EQ(boris.room->selectedAudioOutputId(), QStringLiteral("speakers-2"));
    ASSERT_TRUE(runUntil([&] {
        return secondOutput->powerAt(550) > kHeard && firstOutput->powerAt(550) < kHeard / 10;
    }, 10'000));
    EXPECT_EQ(anna.count(Kind::disconnected), 0);
}

TEST_F(MediaAudioDevicesLoopbackTest, TheTrackOfAParticipantWhoLeftEndsInTheMixer)
{
    AudioPeer &annaAudio = mediaPeer(440);
    AudioPeer &borisAudio = mediaPeer(660, /*silent=*/true);
    LoopbackPeer &anna = joinWith(annaAudio, QStringLiteral("u-anna"), QStringLiteral("Анна"));
    LoopbackPeer &boris = joinWith(borisAudio, QStringLiteral("u-boris"), QStringLiteral("Борис"));
    publishMicrophone(annaAudio, anna);
    publishMicrophone(borisAudio, boris);
    ASSERT_TRUE(runUntil([&] { return borisAudio.sink->powerAt(440) > kHeard; }, 20'000))
        << server.errors().toStdString();
    const auto remote = boris.remote(QStringLiteral("u-anna"));
    ASSERT_TRUE(remote && !remote->audioPublications().isEmpty());
    const QString annasTrack = remote->audioPublications().first().sid;
    EXPECT_TRUE(borisAudio.sink->endedTracks().isEmpty());

    test::waitFor(anna.room->disconnectFromRoom());
    ASSERT_TRUE(runUntil([&] { return !boris.remote(QStringLiteral("u-anna")); }, 10'000));
    EXPECT_EQ(borisAudio.sink->endedTracks(), QStringList{annasTrack});
    ASSERT_TRUE(runUntil([&] { return borisAudio.sink->powerAt(440) < kHeard / 10; }, 5000));
}

} // namespace
} // namespace quillora::test
