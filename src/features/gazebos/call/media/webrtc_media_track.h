#pragma once
// The tracks of the production media client.
//
// - WebRtcLocalTrack: a capture of this machine (the microphone or a screen) with the client's
//   id of the track (`cid`, the id its media carries in the session description). Its media
//   comes from a LocalCapture, which the media engine provides; `stop` stops the capture once.
// - WebRtcRemoteTrack: what a subscription receives: the track of another participant, known
//   by the server's track sid; audio plays through the client's mixer, video frames go to its
//   GazeboVideoTrack. It is active until the subscription ends.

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
    // Sends silence (or nothing) while muted; the capture keeps running.
    virtual void setMuted(bool muted) = 0;
    // The level (0..1) of the processed capture; none before the first frame, or for video.
    virtual std::optional<double> level() const = 0;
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

    const QString &sid() const { return m_sid; }
    void setSource(MediaTrackSource source) { m_source = source; }
    void end() { m_active = false; }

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
    bool m_active = true;
};

} // namespace quillora
