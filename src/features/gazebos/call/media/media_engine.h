#pragma once
// The WebRTC side of the media client, behind two interfaces so the signalling room runs
// without it (and tests of the signalling need no media stack):
//
// - MediaEngine makes the captures of local tracks and one MediaPeerSession per room
//   connection.
// - MediaPeerSession holds the two peer connections the server sets up: the publisher (this
//   client offers after its add-track requests are answered, the server answers) and the
//   subscriber (the server offers, this client answers). Its callbacks run on the UI thread:
//   local candidates to trickle with their target, each received track with the server's
//   track sid (the media stream track id of the subscriber's description), and a failure of
//   either connection's transport.

#include "features/gazebos/call/media/media_signal.pb.h"
#include "features/gazebos/call/media/webrtc_media_track.h"
#include "features/gazebos/call/media_room_options.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace quillora {

class MediaPeerSession {
public:
    virtual ~MediaPeerSession() = default;

    std::function<void(media::signal::SignalTarget, const QString &candidateJson)>
        onLocalCandidate;
    std::function<void(const QString &trackSid, std::shared_ptr<WebRtcRemoteTrack> track)>
        onRemoteTrack;
    // A connection's ICE transport failed while none was failed before.
    std::function<void()> onFailed;

    virtual void addTrack(std::shared_ptr<WebRtcLocalTrack> track) = 0;
    virtual void removeTrack(const QString &cid) = 0;
    // The publisher's offer with the current tracks (and new ICE credentials on a restart).
    virtual QCoro::Task<QString> createPublisherOffer(bool iceRestart) = 0;
    virtual QCoro::Task<> setPublisherAnswer(QString sdp) = 0;
    virtual QCoro::Task<QString> answerSubscriberOffer(QString sdp) = 0;
    virtual void addRemoteCandidate(media::signal::SignalTarget target,
                                    const QString &candidateJson) = 0;
    virtual void close() = 0;
    // Whether a connection's transport is failed now; it may come back on its own when its
    // connectivity checks succeed again.
    virtual bool transportFailed() const = 0;
};

class MediaEngine {
public:
    virtual ~MediaEngine() = default;

    virtual std::unique_ptr<MediaPeerSession>
    createSession(const QList<media::signal::ICEServer> &iceServers,
                  const MediaRoomOptions &options) = 0;
    // Start capturing; fail when the capture cannot start.
    virtual QCoro::Task<std::shared_ptr<WebRtcLocalTrack>>
    captureAudio(AudioCaptureOptions options) = 0;
    virtual QCoro::Task<std::shared_ptr<WebRtcLocalTrack>>
    captureScreen(ScreenShareCaptureOptions options) = 0;
    // Moves the received audio to another output (none: the system's default).
    virtual void switchAudioOutput(const std::optional<QString> &deviceId) { Q_UNUSED(deviceId); }
    // The loudness of the received audio, 0 to 1.
    virtual void setPlaybackVolume(double volume) { Q_UNUSED(volume); }
};

} // namespace quillora
