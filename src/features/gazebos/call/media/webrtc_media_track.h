#pragma once
// The tracks of the production media client.
//
// - WebRtcLocalTrack: a capture of this machine (the microphone or a screen) with the client's
//   id of the track (`cid`, the id its media carries in the session description). Its media
//   comes from a LocalCapture, which the media engine provides; `stop` stops the capture once.
// - WebRtcRemoteTrack: what a subscription receives: the track of another participant, known
//   by the server's track sid; audio plays through the client's mixer, video frames go to its
//   GazeboVideoTrack. It is active until the subscription ends; its end runs the engine's
//   ending once (the mixer drops the track).

#include "features/gazebos/call/media_track.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quillora {

// The media of a local track, made by the media engine.
class LocalCapture {
public:
    virtual ~LocalCapture() = default;
    virtual void stop() = 0;
    // Sends nothing while muted and releases its input; unmuting takes the input again.
    virtual void setMuted(bool muted) = 0;
    // The level (0..1) of the processed capture; none before the first frame, or for video.
    virtual std::optional<double> level() const = 0;
    // Moves a microphone's capture to another input (none: the selected or default one), on
    // the UI thread; throws, keeping the input it had, when the new one cannot start.
    virtual void switchInput(const std::optional<QString> &deviceId) { Q_UNUSED(deviceId); }
};

class WebRtcLocalTrack final : public MediaTrack {
public:
    WebRtcLocalTrack(MediaTrackKind kind, MediaTrackSource source,
                     std::unique_ptr<LocalCapture> capture,
                     std::shared_ptr<GazeboVideoTrack> video = nullptr);
    ~WebRtcLocalTrack() override;

    const QString &cid() const { return m_cid; }
    LocalCapture *capture() const { return m_capture.get(); }

    MediaTrackKind kind() const override { return m_kind; }
    MediaTrackSource source() const override { return m_source; }
    bool isLocal() const override { return true; }
    bool isActive() const override { return !m_stopped; }
    QCoro::Task<> stop() override;
    std::shared_ptr<GazeboVideoTrack> video() const override { return m_video; }
    QCoro::Task<std::optional<double>> senderAudioLevel() override;

    void stopNow();

private:
    MediaTrackKind m_kind;
    MediaTrackSource m_source;
    QString m_cid;
    std::unique_ptr<LocalCapture> m_capture;
    std::shared_ptr<GazeboVideoTrack> m_video;
    bool m_stopped = false;
};

class WebRtcRemoteTrack final : public MediaTrack {
public:
    // A video track without `video` gets a GazeboVideoTrack of its own.
    WebRtcRemoteTrack(MediaTrackKind kind, MediaTrackSource source, QString sid,
                      std::shared_ptr<GazeboVideoTrack> video = nullptr);
    ~WebRtcRemoteTrack() override;

    const QString &sid() const { return m_sid; }
    void setSource(MediaTrackSource source) { m_source = source; }
    // What the media engine does when the track ends (run once, on the UI thread).
    void setOnEnded(std::function<void()> onEnded) { m_onEnded = std::move(onEnded); }
    void end();

    MediaTrackKind kind() const override { return m_kind; }
    MediaTrackSource source() const override { return m_source; }
    bool isLocal() const override { return false; }
    bool isActive() const override { return m_active; }
    QCoro::Task<> stop() override;
    std::shared_ptr<GazeboVideoTrack> video() const override { return m_video; }
    QCoro::Task<std::optional<double>> senderAudioLevel() override;

private:
    MediaTrackKind m_kind;
    MediaTrackSource m_source;
    QString m_sid;
    std::shared_ptr<GazeboVideoTrack> m_video;
    std::function<void()> m_onEnded;
    bool m_active = true;
};

} // namespace quillora
