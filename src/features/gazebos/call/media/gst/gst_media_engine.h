#pragma once
// The media engine of the production client on GStreamer: audio captures fed by an
// AudioCaptureSource, screen shares captured on X11 (GstScreenCapture), and one
// GstPeerSession per room connection, whose received audio goes to the playback sink. Each
// microphone capture is processed by a VoiceProcessor whose echo reference is what the
// playback sink plays.

#include "features/gazebos/call/media/audio_io.h"
#include "features/gazebos/call/media/media_engine.h"

namespace quillora {

class GstMediaEngine final : public MediaEngine {
public:
    GstMediaEngine(AudioCaptureFactory captureFactory,
                   std::shared_ptr<AudioPlaybackSink> playback);
    ~GstMediaEngine() override;

    std::unique_ptr<MediaPeerSession>
    createSession(const QList<media::signal::ICEServer> &iceServers,
                  const MediaRoomOptions &options) override;
    QCoro::Task<std::shared_ptr<WebRtcLocalTrack>>
    captureAudio(AudioCaptureOptions options) override;
    QCoro::Task<std::shared_ptr<WebRtcLocalTrack>>
    captureScreen(ScreenShareCaptureOptions options) override;
    void switchAudioOutput(const std::optional<QString> &deviceId) override;
    void setPlaybackVolume(double volume) override;

    // The X11 display screens are captured from (empty: the environment's DISPLAY).
    void setX11Display(QString display) { m_x11Display = std::move(display); }

    // Initialises GStreamer once for the process.
    static void ensureInitialised();

private:
    struct EchoReferences;
    AudioCaptureFactory m_captureFactory;
    std::shared_ptr<EchoReferences> m_echoReferences;
    std::shared_ptr<AudioPlaybackSink> m_playback;
    QString m_x11Display;
};

} // namespace quillora
