#pragma once
// Tracks, publications and participants of a media client room.
//
// A `MediaTrack` is a shared handle: the room compares tracks by pointer. A local track
// captures from the time it is created until `stop`; creating one does not publish it. A
// remote track receives while subscribed. Video tracks hand their frames to a
// GazeboVideoTrack for drawing.
//
// Publications and participants are snapshots taken when read: the room reads them again after
// every wait.

#include "features/gazebos/call/gazebo_video_track.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace quillora {

enum class MediaTrackKind { audio, video };

enum class MediaTrackSource { unknown, camera, microphone, screenShareVideo, screenShareAudio };

class MediaTrack {
public:
    virtual ~MediaTrack() = default;

    virtual MediaTrackKind kind() const = 0;
    virtual MediaTrackSource source() const = 0;
    virtual bool isLocal() const = 0;
    // A local track is active until stopped; a remote one while it receives.
    virtual bool isActive() const = 0;
    // Ends the capture of a local track (safe to call more than once).
    virtual QCoro::Task<> stop() = 0;
    // The frames of a video track; null for audio.
    virtual std::shared_ptr<GazeboVideoTrack> video() const = 0;
    // A local audio track: the audio level (0..1) of its media source in the sender
    // statistics; none when the statistics have none (yet), or for any other track.
    virtual QCoro::Task<std::optional<double>> senderAudioLevel() = 0;
};

struct MediaTrackPublication {
    QString sid;
    MediaTrackKind kind = MediaTrackKind::audio;
    MediaTrackSource source = MediaTrackSource::unknown;
    bool muted = false;
    std::shared_ptr<MediaTrack> track; // null while a remote track is not subscribed

    bool operator==(const MediaTrackPublication &) const = default;
};

struct MediaParticipant {
    QString identity;
    QString name;
    bool speaking = false; // the server's active-speaker mark
    QList<MediaTrackPublication> publications; // in publication order

    QList<MediaTrackPublication> audioPublications() const;
    QList<MediaTrackPublication> videoPublications() const;
    bool operator==(const MediaParticipant &) const = default;
};

} // namespace quillora
