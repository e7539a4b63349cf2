#pragma once
// Rooms of the production client with the GStreamer media engine on the loopback media
// server: each peer's microphone is a generated tone and its playback a measuring sink.

#include "media_loopback_fixture.h"

#include "audio_probes.h"
#include "features/gazebos/call/media/gst/gst_media_engine.h"

namespace quillora::test {

// The power at a pitch (MeasuringPlaybackSink::powerAt) of a voice that is heard.
inline constexpr double kHeard = 1e-3;

struct AudioPeer {
    std::shared_ptr<MeasuredOutputs> outputs = std::make_shared<MeasuredOutputs>();
    // What the default output plays.
    std::shared_ptr<MeasuringPlaybackSink> sink = outputs->output(QString());
    ToneCaptureSource *tone = nullptr;
    std::unique_ptr<GstMediaEngine> engine;
    std::unique_ptr<WebRtcMediaClient> client;
};

class MediaEngineFixture : public MediaLoopbackFixture {
protected:
    MediaEngineFixture() : MediaLoopbackFixture(TestMediaServerOptions{}) {}

    // A silent peer is silent from its first sample, so no stray burst of tone can mark it
    // as speaking before the test has started listening. An input named in `inputPitches`
    // sounds its own pitch; every other input sounds `pitch`.
    AudioPeer &mediaPeer(double pitch, bool silent = false,
                         QHash<QString, double> inputPitches = {})
    {
        auto audio = std::make_unique<AudioPeer>();
        AudioPeer *raw = audio.get();
        audio->engine = std::make_unique<GstMediaEngine>(
            [raw, pitch, silent, inputPitches](const std::optional<QString> &deviceId) {
                auto tone = std::make_unique<ToneCaptureSource>(
                    inputPitches.value(deviceId.value_or(QString()), pitch));
                tone->setSilent(silent);
                raw->tone = tone.get();
                return tone;
            },
            audio->outputs);
        audio->client =
            std::make_unique<WebRtcMediaClient>(network, clock, hardware, audio->engine.get());
        audioPeers.push_back(std::move(audio));
        return *raw;
    }

    LoopbackPeer &joinWith(AudioPeer &audio, const QString &identity, const QString &name)
    {
        auto peer = std::make_unique<LoopbackPeer>();
        peer->room = audio.client->createRoom(LiveKitGazeboMediaRoom::roomOptions());
        peer->token = server.token(identity, name, QStringLiteral("gazebo-1"));
        LoopbackPeer *raw = peer.get();
        QObject::connect(peer->room.get(), &MediaClientRoom::clientEvent,
                         [raw](const MediaClientEvent &event) { raw->events << event; });
        test::waitFor(peer->room->connectToRoom(server.url(), peer->token));
        peers.push_back(std::move(peer));
        return *raw;
    }

    void publishMicrophone(AudioPeer &audio, LoopbackPeer &peer)
    {
        auto track = test::waitFor(
            audio.client->createAudioTrack(peer.room->options().defaultAudioCapture));
        test::waitFor(peer.room->publishTrack(track));
    }

    ~MediaEngineFixture() override
    {
        peers.clear();
        test::drain();
        audioPeers.clear();
    }

    std::vector<std::unique_ptr<AudioPeer>> audioPeers;
};

} // namespace quillora::test
